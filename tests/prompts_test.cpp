/*
 * Drives GtkPrompter's real GTK dialogs and checks what they show, where the focus lands and which
 * answer comes back. A box that waits for its answer holds up the test, so a timer is set before
 * the box opens; it runs inside the box's own main loop, notes the dialog into a Shown and answers
 * it. Page dialogs hand back control at once, so their tests look for the dialog themselves, send
 * it keys and run the loop until the callback has filled an optional. Dialogs are found by
 * scanning the toplevel windows, so one must be gone before the next is looked for.
 */
#include <gtest/gtest.h>
#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>

#include <glibmm/main.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/prompts.h"
#include "support/gtk_helpers.h"

namespace kivo {
namespace {

using test::FindIn;

// What the user is shown, and how the user answers.
struct Shown {
  // Empty until a dialog has been seen; the icon also stays empty for a box without an image.
  std::string caption, accessible_name, icon;
  // True when the focused widget is also the window's default widget, the one Enter activates.
  bool default_has_focus = false;
};

// Finds the box that is waiting, notes what it shows and answers it from outside, as a user
// would.
void AnswerWhenShown(Shown& shown, std::function<void(Gtk::Dialog&)> answer) {
  // Call this before opening the box, as the call that opens it may not return until it is
  // answered. The answer is copied into the timer, which outlives this call, while `shown` is held
  // by reference and must live until the timer has fired for a dialog.
  Glib::signal_timeout().connect(
      [&shown, answer] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          auto* dialog = dynamic_cast<Gtk::Dialog*>(window);
          // The timer can fire before the box is on screen, and the program's other windows are in
          // the list too.
          if (!dialog || !dialog->get_mapped()) continue;
          // Everything is read before answering, since the answer may close the dialog.
          shown.caption = dialog->get_title();
          shown.accessible_name = dialog->get_accessible()->get_name();
          Gtk::Image* image = FindIn<Gtk::Image>(*dialog->get_content_area());
          shown.icon = image ? image->property_icon_name().get_value().raw() : "";
          Gtk::Widget* focus = dialog->get_focus();
          shown.default_has_focus = focus && focus->has_default();
          answer(*dialog);
          // False removes the timer, so one call answers one dialog.
          return false;
        }
        // Nothing is mapped yet: look again in 20 ms.
        return true;
      },
      20);
}

void Respond(Gtk::Dialog& dialog, int response) { dialog.response(response); }
void PressEnter(Gtk::Dialog& dialog) { test::PressKey(dialog, GDK_KEY_Return); }
void TypeAndPressEnter(Gtk::Dialog& dialog) {
  Gtk::Entry* entry = FindIn<Gtk::Entry>(*dialog.get_content_area());
  ASSERT_NE(entry, nullptr);
  entry->set_text("typed name");
  // Enter goes to the focused widget, so this checks that Enter typed in the field itself accepts
  // the box.
  entry->grab_focus();
  test::PressKey(dialog, GDK_KEY_Return);
}

TEST(GtkPrompter, RealBoxesShowTheirCaptionAndWaitForTheirAnswer) {
  struct Case {
    const char* name;
    std::function<std::string(Prompter&)> ask;
    std::function<void(Gtk::Dialog&)> answer;
    const char* caption;
    const char* icon;
    const char* result;
    bool focus_on_default;  // a message box's default button; an input box's entry
  };
  // Anything but Yes and No reads as "OK".
  auto text_of = [](Answer a) { return a == Answer::Yes ? "Yes" : a == Answer::No ? "No" : "OK"; };
  const Message question{"Are you sure you want to delete Gone.url", "Are you sure?", MessageButtons::YesNo,
                         MessageIcon::Information};
  const Case cases[] = {
      {"question, Enter answers Yes", [&](Prompter& p) { return text_of(p.MessageBox(nullptr, question)); },
       PressEnter, "Are you sure?", "dialog-information", "Yes", true},
      {"question answered No", [&](Prompter& p) { return text_of(p.MessageBox(nullptr, question)); },
       [](Gtk::Dialog& d) { Respond(d, Gtk::RESPONSE_NO); }, "Are you sure?", "dialog-information", "No", true},
      {"warning whose Enter answers No",
       [&](Prompter& p) {
         // The last field makes No the default, so the same Enter that answers Yes in the first
         // row answers No here. The empty title falls back to "Kivo Browser".
         return text_of(p.MessageBox(nullptr, {"Open it anyway?", "", MessageButtons::YesNo, MessageIcon::Warning, Answer::No}));
       },
       PressEnter, "Kivo Browser", "dialog-warning", "No", true},
      {"failure message under the program title",
       [&](Prompter& p) { return text_of(p.MessageBox(nullptr, {"line one\r\nline two", "", MessageButtons::Ok, MessageIcon::Error})); },
       PressEnter, "Kivo Browser", "dialog-error", "OK", true},
      {"plain message", [&](Prompter& p) { return text_of(p.MessageBox(nullptr, {"text", "Own title"})); },
       [](Gtk::Dialog& d) { Respond(d, Gtk::RESPONSE_OK); }, "Own title", "", "OK", true},
      {"input box, typed and Enter", [](Prompter& p) { return p.InputBox(nullptr, "What?", "Add Favorite", ""); },
       TypeAndPressEnter, "Add Favorite", "", "typed name", false},
      {"input box cancelled, under the program title", [](Prompter& p) { return p.InputBox(nullptr, "What is the URL?", "", ""); },
       [](Gtk::Dialog& d) { Respond(d, Gtk::RESPONSE_CANCEL); }, "Kivo Browser", "", "", false},
      // The boxes that return at once answer the same, later.
      {"question answered later",
       [&](Prompter& p) {
         std::optional<Answer> answer;
         p.ShowQuestion(nullptr, question, [&](Answer given) { answer = given; });
         // The callback writes to a local, so wait for it before returning; the answering timer
         // runs in this same loop.
         test::RunUntil([&] { return answer.has_value(); });
         return answer ? text_of(*answer) : "none";
       },
       PressEnter, "Are you sure?", "dialog-information", "Yes", true},
      {"input box answered later",
       [](Prompter& p) {
         std::optional<std::string> typed;
         p.ShowInputBox(nullptr, "Find in page:", "", "", [&](const std::string& text) { typed = text; });
         test::RunUntil([&] { return typed.has_value(); });
         // "none" tells a callback that didn't come from one that gave an empty text.
         return typed.value_or("none");
       },
       TypeAndPressEnter, "Kivo Browser", "", "typed name", false},
  };
  GtkPrompter prompter;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Shown shown;
    AnswerWhenShown(shown, row.answer);
    // `shown` is filled while this call runs, so the checks on it have to follow.
    EXPECT_EQ(row.ask(prompter), row.result);
    EXPECT_EQ(shown.caption, row.caption);
    EXPECT_EQ(shown.accessible_name, row.caption);
    EXPECT_EQ(shown.icon, row.icon);
    EXPECT_EQ(shown.default_has_focus, row.focus_on_default);
  }
}

// A dialog the page asks for, once it is in front.
Gtk::Dialog* ShownPageDialog() {
  // Stays null when no dialog is mapped before the wait gives up, so callers check it.
  Gtk::Dialog* dialog = nullptr;
  test::RunUntil([&] {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (auto* d = dynamic_cast<Gtk::Dialog*>(window); d && d->get_mapped()) dialog = d;
    }
    // Being mapped is not enough: the callers go on to send keys, so the window must be active
    // too.
    return dialog && dialog->is_active();
  });
  return dialog;
}

// The user types the answer at once, over the default; a screen reader reads the question with
// the dialog and with its field.
TEST(GtkPrompter, APromptOpensInItsFieldWithItsDefaultSelectedAndItsMessageRead) {
  GtkPrompter prompter;
  // The flag is the request's offer to silence further dialogs; the focus must start in the field
  // with or without it.
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "second prompt" : "first prompt");
    std::optional<PageDialogAnswer> answer;
    const auto close = prompter.ShowPageDialog(nullptr, {PageDialogKind::Prompt, "Your name?", "guest", "site.example",
                                                         second},
                                               [&](const PageDialogAnswer& a) { answer = a; });
    Gtk::Dialog* dialog = ShownPageDialog();
    ASSERT_NE(dialog, nullptr);
    auto* field = dynamic_cast<Gtk::Entry*>(dialog->get_focus());
    ASSERT_NE(field, nullptr) << "the focus is not in the field";
    EXPECT_EQ(field->get_text(), "guest");
    int start = 0, end = 0;
    EXPECT_TRUE(field->get_selection_bounds(start, end));
    // "guest" has five characters, so 0 to 5 is the whole text.
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 5));
    EXPECT_EQ(dialog->get_accessible()->get_description(), "Your name?");
    EXPECT_EQ(field->get_accessible()->get_name(), "Your name?");
    const std::vector<AtkObject*> labels = test::RelationTargets(field->get_accessible()->gobj(), ATK_RELATION_LABELLED_BY);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_STREQ(atk_object_get_name(labels.front()), "Your name?");
    // Typing replaces the selection, so the answer is "a"; with the caret merely at the end it
    // would be "guesta".
    test::PressKey(*dialog, GDK_KEY_a);
    test::PressKey(*dialog, GDK_KEY_Return);
    ASSERT_TRUE(test::RunUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->accepted);
    EXPECT_EQ(answer->text, "a");
    // Otherwise the next round's search could pick up this dialog while it is still mapped.
    ASSERT_TRUE(test::RunUntil([&] { return !dialog->get_mapped(); }));
  }
}

TEST(GtkPrompter, APageDialogStartsOnTheButtonEnterPresses) {
  struct Row {
    const char* name;
    PageDialogKind kind;
    bool offer_silence;
    const char* focused;
    bool accepted;  // by Space on the focused button
  };
  // Leaving a page starts on "Stay", so a hasty key press keeps the user there: Space gives
  // `accepted` false.
  const Row rows[] = {
      {"second alert", PageDialogKind::Alert, true, "OK", true},
      {"second confirm", PageDialogKind::Confirm, true, "OK", true},
      {"first confirm", PageDialogKind::Confirm, false, "OK", true},
      {"leave this page", PageDialogKind::LeavePage, false, "Stay", false},
  };
  GtkPrompter prompter;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<PageDialogAnswer> answer;
    const auto close = prompter.ShowPageDialog(nullptr, {row.kind, "Hello", "", "site.example", row.offer_silence},
                                               [&](const PageDialogAnswer& a) { answer = a; });
    Gtk::Dialog* dialog = ShownPageDialog();
    ASSERT_NE(dialog, nullptr);
    auto* focused = dynamic_cast<Gtk::Button*>(dialog->get_focus());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->get_label(), row.focused);
    // Space presses the button that has the focus, whichever one is the default, so the answer
    // shows what that button does.
    test::PressKey(*dialog, GDK_KEY_space);
    ASSERT_TRUE(test::RunUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->accepted, row.accepted);
    // Holds for the rows that offer silence too: offering it doesn't choose it.
    EXPECT_FALSE(answer->silence);
    ASSERT_TRUE(test::RunUntil([&] { return !dialog->get_mapped(); }));
  }
}

}  // namespace
}  // namespace kivo
