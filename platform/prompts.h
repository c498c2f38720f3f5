#pragma once

#include <string>

namespace Gtk {
class Window;
}

namespace kivo {

// The caption of a message or input box that has none of its own.
inline constexpr const char* kProgramTitle = "Kivo Browser";

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Information, Error };
enum class Answer { Ok, Yes, No };

struct Message {
  std::string text;
  std::string title;  // empty: the program title
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
};

// Modal message and input boxes: each call waits for the user's answer inside the handler
// that asks. Tests answer through their own implementation.
class Prompter {
 public:
  virtual ~Prompter() = default;
  // With Yes and No, Yes is the default button.
  virtual Answer MessageBox(Gtk::Window* parent, const Message& message) = 0;
  // The typed text, or an empty text when the box is cancelled.
  virtual std::string InputBox(Gtk::Window* parent, const std::string& prompt,
                               const std::string& title) = 0;
};

// The real boxes: modal GTK dialogs.
class GtkPrompter : public Prompter {
 public:
  Answer MessageBox(Gtk::Window* parent, const Message& message) override;
  std::string InputBox(Gtk::Window* parent, const std::string& prompt,
                       const std::string& title) override;
};

// The caption a box shows: its own title, or the program title when it has none.
std::string BoxCaption(const std::string& title);

}  // namespace kivo
