#include "platform/prompts.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace kivo {

namespace {

// A box's frame: its caption both as title and as the name a screen reader announces, which
// GTK would otherwise take from the kind of message.
void FrameBox(Gtk::Dialog& dialog, Gtk::Window* parent, const std::string& caption) {
  dialog.set_title(caption);
  dialog.get_accessible()->set_name(caption);
  if (parent) dialog.set_transient_for(*parent);
  dialog.set_resizable(false);
  Gtk::Box& area = *dialog.get_content_area();
  area.set_spacing(8);
  area.set_border_width(12);
}

// A message label that wraps, also where a long address has no blanks to break at.
void SetUpMessage(Gtk::Label& label) {
  label.set_xalign(0);
  label.set_line_wrap(true);
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label.set_max_width_chars(60);
}

const char* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return "dialog-information";
    case MessageIcon::Warning: return "dialog-warning";
    case MessageIcon::Error: return "dialog-error";
    case MessageIcon::None: break;
  }
  return nullptr;
}

}  // namespace

std::string BoxCaption(const std::string& title) { return title.empty() ? kProgramTitle : title; }

namespace {

// A message box's parts, built by SetUpMessageBox.
struct MessageParts {
  explicit MessageParts(bool modal) : dialog("", modal) {}
  Gtk::Dialog dialog;
  Gtk::Box row{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Image image;
  Gtk::Label label;
};

void SetUpMessageBox(MessageParts& box, Gtk::Window* parent, const Message& message) {
  FrameBox(box.dialog, parent, BoxCaption(message.title));
  if (const char* icon = IconName(message.icon)) {
    box.image.set_from_icon_name(icon, Gtk::ICON_SIZE_DIALOG);
    box.image.set_valign(Gtk::ALIGN_START);
    box.row.pack_start(box.image, Gtk::PACK_SHRINK);
  }
  box.label.set_text(message.text);
  SetUpMessage(box.label);
  box.row.pack_start(box.label);
  box.dialog.get_content_area()->pack_start(box.row);

  const bool yes_no = message.buttons == MessageButtons::YesNo;
  const Gtk::ResponseType first = yes_no ? Gtk::RESPONSE_YES : Gtk::RESPONSE_OK;
  Gtk::Button* default_button = box.dialog.add_button(yes_no ? "Yes" : "OK", first);
  Gtk::Button* no_button = yes_no ? box.dialog.add_button("No", Gtk::RESPONSE_NO) : nullptr;
  if (no_button && message.default_answer == Answer::No) default_button = no_button;
  box.dialog.set_default_response(default_button == no_button ? Gtk::RESPONSE_NO : first);
  box.dialog.show_all_children();
  // Enter answers with the default button, wherever the box would put the focus first.
  default_button->grab_focus();
}

Answer AnswerOf(const Message& message, int response) {
  if (message.buttons != MessageButtons::YesNo) return Answer::Ok;
  return response == Gtk::RESPONSE_YES ? Answer::Yes : Answer::No;
}

// Hides the dialog and lets it go once the handler that ends it has run to its end.
template <typename Open>
void LetGo(std::shared_ptr<Open>& open) {
  open->dialog.hide();
  Glib::signal_idle().connect_once([held = std::exchange(open, nullptr)] {});
}

// A box answered from the keyboard gives the keyboard back to the window it was over. Window
// managers give it, as the box goes, to the last window that had it before, and some pass
// over a window kept out of the taskbar, as the dialogs are: the user would type on in a
// window behind the one they see.
int RunHandingBack(Gtk::Dialog& box, Gtk::Window* parent) {
  const int response = box.run();
  const bool had_keyboard = box.is_active();
  box.hide();
  if (had_keyboard && parent) parent->present();
  return response;
}

}  // namespace

Answer GtkPrompter::MessageBox(Gtk::Window* parent, const Message& message) {
  MessageParts box(true);
  SetUpMessageBox(box, parent, message);
  return AnswerOf(message, RunHandingBack(box.dialog, parent));
}

std::function<void()> GtkPrompter::ShowQuestion(Gtk::Window* parent, const Message& message,
                                                std::function<void(Answer)> answered) {
  // Held by the box's handler and by the closer; let go by whichever comes first.
  auto open = std::make_shared<std::shared_ptr<MessageParts>>(std::make_shared<MessageParts>(true));
  SetUpMessageBox(**open, parent, message);
  (*open)->dialog.signal_response().connect([open, message, answered](int response) {
    if (!*open) return;
    LetGo(*open);
    answered(AnswerOf(message, response));
  });
  (*open)->dialog.show();
  return [open] {
    if (*open) LetGo(*open);
  };
}

namespace {

// An input box's parts, built by SetUpInputBox.
struct InputParts {
  Gtk::Dialog dialog{"", true};
  Gtk::Label label;
  Gtk::Entry entry;
};

void SetUpInputBox(InputParts& box, Gtk::Window* parent, const std::string& prompt, const std::string& title,
                   const std::string& default_text) {
  FrameBox(box.dialog, parent, BoxCaption(title));
  box.dialog.add_button("OK", Gtk::RESPONSE_OK);
  box.dialog.add_button("Cancel", Gtk::RESPONSE_CANCEL);
  box.dialog.set_default_response(Gtk::RESPONSE_OK);
  box.label.set_text(prompt);
  box.label.set_xalign(0);
  box.entry.set_activates_default(true);
  box.entry.set_width_chars(40);
  box.entry.set_text(default_text);
  box.label.set_mnemonic_widget(box.entry);  // a screen reader names the entry by its prompt
  Gtk::Box& area = *box.dialog.get_content_area();
  area.pack_start(box.label, Gtk::PACK_SHRINK);
  area.pack_start(box.entry, Gtk::PACK_SHRINK);
  box.dialog.show_all_children();
}

std::string TypedText(InputParts& box, int response) {
  return response == Gtk::RESPONSE_OK ? box.entry.get_text().raw() : std::string();
}

}  // namespace

std::string GtkPrompter::InputBox(Gtk::Window* parent, const std::string& prompt, const std::string& title,
                                  const std::string& default_text) {
  InputParts box;
  SetUpInputBox(box, parent, prompt, title, default_text);
  return TypedText(box, RunHandingBack(box.dialog, parent));
}

std::function<void()> GtkPrompter::ShowInputBox(Gtk::Window* parent, const std::string& prompt,
                                                const std::string& title, const std::string& default_text,
                                                std::function<void(const std::string&)> typed) {
  auto open = std::make_shared<std::shared_ptr<InputParts>>(std::make_shared<InputParts>());
  SetUpInputBox(**open, parent, prompt, title, default_text);
  (*open)->dialog.signal_response().connect([open, typed](int response) {
    if (!*open) return;
    const std::string text = TypedText(**open, response);
    LetGo(*open);
    typed(text);
  });
  (*open)->dialog.show();
  return [open] {
    if (*open) LetGo(*open);
  };
}

std::function<void()> GtkPrompter::ShowSaveFileBox(Gtk::Window* parent, const std::string& suggested_name,
                                                   const std::string& folder,
                                                   std::function<void(const std::string&)> chosen) {
  auto chooser = Gtk::FileChooserNative::create("Save File", Gtk::FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  chooser->set_modal(true);
  if (parent) chooser->set_transient_for(*parent);
  chooser->set_do_overwrite_confirmation(true);
  chooser->set_current_folder(folder);
  chooser->set_current_name(suggested_name);
  // The dialog holds itself through its handler until the user answers or it is closed.
  auto held = std::make_shared<Glib::RefPtr<Gtk::FileChooserNative>>(chooser);
  chooser->signal_response().connect([held, chosen](int response) {
    if (!*held) return;
    const std::string path = response == Gtk::RESPONSE_ACCEPT ? (*held)->get_filename() : std::string();
    Glib::signal_idle().connect_once([done = std::exchange(*held, {})] {});
    chosen(path);
  });
  chooser->show();
  return [held] {
    if (!*held) return;
    (*held)->hide();
    Glib::signal_idle().connect_once([done = std::exchange(*held, {})] {});
  };
}

// The page's own dialog: not modal, so that the user can still go elsewhere while it is open.
std::function<void()> GtkPrompter::ShowPageDialog(Gtk::Window* parent, const PageDialogRequest& request,
                                                  std::function<void(const PageDialogAnswer&)> answered) {
  struct Open {
    Gtk::Dialog dialog{"", false};
    Gtk::Label label;
    Gtk::Entry entry;
    Gtk::CheckButton silence{"Don't let this page show more dialogs"};
  };
  // Held by the dialog's handler and by the closer; let go by whichever comes first.
  auto open = std::make_shared<std::shared_ptr<Open>>(std::make_shared<Open>());
  Open& o = **open;
  FrameBox(o.dialog, parent, BoxCaption(request.site));
  o.label.set_text(request.kind == PageDialogKind::LeavePage
                       ? "Leave this page? What you entered on it may be lost."
                       : request.text);
  SetUpMessage(o.label);
  Gtk::Box& area = *o.dialog.get_content_area();
  area.pack_start(o.label, Gtk::PACK_SHRINK);
  if (request.kind == PageDialogKind::Prompt) {
    o.entry.set_text(request.default_text);
    o.entry.set_activates_default(true);
    o.label.set_mnemonic_widget(o.entry);
    area.pack_start(o.entry, Gtk::PACK_SHRINK);
  }
  if (request.offer_silence) area.pack_start(o.silence, Gtk::PACK_SHRINK);
  const bool leave = request.kind == PageDialogKind::LeavePage;
  o.dialog.add_button(leave ? "Leave" : "OK", Gtk::RESPONSE_OK);
  if (request.kind != PageDialogKind::Alert) o.dialog.add_button(leave ? "Stay" : "Cancel", Gtk::RESPONSE_CANCEL);
  // Staying keeps what the user typed: it is the button Enter presses.
  o.dialog.set_default_response(leave ? Gtk::RESPONSE_CANCEL : Gtk::RESPONSE_OK);
  o.dialog.signal_response().connect([open, answered](int response) {
    if (!*open) return;
    const PageDialogAnswer answer{response == Gtk::RESPONSE_OK, (*open)->entry.get_text(),
                                  (*open)->silence.get_active()};
    LetGo(*open);
    answered(answer);
  });
  // A screen reader reads the message with the dialog, and with the field it asks to fill.
  o.dialog.get_accessible()->set_description(o.label.get_text());
  if (request.kind == PageDialogKind::Prompt) {
    // The prompt opens in its field, the default text selected so that typing replaces it.
    // Selected before the field takes the focus: a reader told of a selection between GTK's
    // two focus notices says only the text, not the field it is in.
    o.entry.select_region(0, -1);
    gtk_entry_grab_focus_without_selecting(o.entry.gobj());
    // Named by the message too, for readers that go by names alone.
    o.entry.get_accessible()->set_name(o.label.get_text());
  } else {
    // The focus starts on the button Enter presses, never on the check box a Space would tick.
    o.dialog.get_widget_for_response(leave ? Gtk::RESPONSE_CANCEL : Gtk::RESPONSE_OK)->grab_focus();
  }
  o.dialog.show_all();
  return [open] {
    if (*open) LetGo(*open);
  };
}

}  // namespace kivo
