#include "platform/prompts.h"

#include <gtkmm/box.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>

namespace kivo {

std::string BoxCaption(const std::string& title) { return title.empty() ? kProgramTitle : title; }

Answer GtkPrompter::MessageBox(Gtk::Window* parent, const Message& message) {
  Gtk::MessageType type = Gtk::MESSAGE_OTHER;
  if (message.icon == MessageIcon::Information) type = Gtk::MESSAGE_INFO;
  if (message.icon == MessageIcon::Warning) type = Gtk::MESSAGE_WARNING;
  if (message.icon == MessageIcon::Error) type = Gtk::MESSAGE_ERROR;
  const bool yes_no = message.buttons == MessageButtons::YesNo;

  Gtk::MessageDialog dialog(message.text, false, type,
                            yes_no ? Gtk::BUTTONS_YES_NO : Gtk::BUTTONS_OK, true);
  dialog.set_title(BoxCaption(message.title));
  if (parent) dialog.set_transient_for(*parent);
  if (!yes_no) {
    dialog.set_default_response(Gtk::RESPONSE_OK);
  } else {
    dialog.set_default_response(message.default_answer == Answer::No ? Gtk::RESPONSE_NO : Gtk::RESPONSE_YES);
  }

  const int response = dialog.run();
  if (!yes_no) return Answer::Ok;
  return response == Gtk::RESPONSE_YES ? Answer::Yes : Answer::No;
}

std::string GtkPrompter::InputBox(Gtk::Window* parent, const std::string& prompt,
                                  const std::string& title) {
  Gtk::Dialog dialog(BoxCaption(title), true);
  if (parent) dialog.set_transient_for(*parent);
  dialog.set_resizable(false);
  dialog.add_button("OK", Gtk::RESPONSE_OK);
  dialog.add_button("Cancel", Gtk::RESPONSE_CANCEL);
  dialog.set_default_response(Gtk::RESPONSE_OK);

  Gtk::Label label(prompt);
  label.set_xalign(0);
  Gtk::Entry entry;
  entry.set_activates_default(true);
  entry.set_width_chars(40);
  Gtk::Box& area = *dialog.get_content_area();
  area.set_spacing(8);
  area.set_border_width(12);
  area.pack_start(label, Gtk::PACK_SHRINK);
  area.pack_start(entry, Gtk::PACK_SHRINK);
  dialog.show_all_children();

  return dialog.run() == Gtk::RESPONSE_OK ? entry.get_text().raw() : std::string();
}

std::string GtkPrompter::SaveFileBox(Gtk::Window* parent, const std::string& suggested_name,
                                     const std::string& folder) {
  auto chooser = Gtk::FileChooserNative::create("Save File", Gtk::FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  chooser->set_modal(true);
  if (parent) chooser->set_transient_for(*parent);
  chooser->set_do_overwrite_confirmation(true);
  chooser->set_current_folder(folder);
  chooser->set_current_name(suggested_name);
  return chooser->run() == Gtk::RESPONSE_ACCEPT ? chooser->get_filename() : std::string();
}

}  // namespace kivo
