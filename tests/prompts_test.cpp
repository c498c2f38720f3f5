#include <gtest/gtest.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/messagedialog.h>

#include <glibmm/main.h>

#include "platform/prompts.h"
#include "support/gtk_helpers.h"

namespace kivo {
namespace {

// Finds the box that is waiting and answers it from outside, as a user would.
void AnswerWhenShown(std::function<void(Gtk::Dialog&)> answer) {
  Glib::signal_timeout().connect(
      [answer] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          auto* dialog = dynamic_cast<Gtk::Dialog*>(window);
          if (dialog && dialog->get_mapped()) {
            answer(*dialog);
            return false;
          }
        }
        return true;
      },
      20);
}

TEST(GtkPrompter, RealBoxesWaitForTheirAnswer) {
  GtkPrompter prompter;
  std::string caption;
  AnswerWhenShown([&](Gtk::Dialog& d) {
    caption = d.get_title();
    d.response(Gtk::RESPONSE_YES);
  });
  EXPECT_EQ(prompter.MessageBox(nullptr, {"Delete?", "Are you sure?", MessageButtons::YesNo, MessageIcon::Information}),
            Answer::Yes);
  EXPECT_EQ(caption, "Are you sure?");

  AnswerWhenShown([&](Gtk::Dialog& d) {
    caption = d.get_title();
    d.response(Gtk::RESPONSE_OK);
  });
  EXPECT_EQ(prompter.MessageBox(nullptr, {"line one\r\nline two", ""}), Answer::Ok);
  EXPECT_EQ(caption, "Kivo Browser");

  AnswerWhenShown([&](Gtk::Dialog& d) {
    std::vector<Gtk::Widget*> children = d.get_content_area()->get_children();
    for (Gtk::Widget* child : children) {
      if (auto* entry = dynamic_cast<Gtk::Entry*>(child)) entry->set_text("typed name");
    }
    d.response(Gtk::RESPONSE_OK);
  });
  EXPECT_EQ(prompter.InputBox(nullptr, "What?", "Add Favorite"), "typed name");

  AnswerWhenShown([&](Gtk::Dialog& d) { d.response(Gtk::RESPONSE_CANCEL); });
  EXPECT_EQ(prompter.InputBox(nullptr, "What?", ""), "");
}

}  // namespace
}  // namespace kivo
