#pragma once

#include <functional>
#include <string>

namespace Gtk {
class Window;
}

namespace kivo {

// The caption of a message or input box that has none of its own.
inline constexpr const char* kProgramTitle = "Kivo Browser";

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Information, Warning, Error };
enum class Answer { Ok, Yes, No };

struct Message {
  std::string text;
  std::string title;  // empty: the program title
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
  // With Yes and No: the button Enter presses.
  Answer default_answer = Answer::Yes;
};

// A dialog a web page asks for (alert, confirm, prompt), or the question whether to leave a
// page that asks to be kept.
enum class PageDialogKind { Alert, Confirm, Prompt, LeavePage };

struct PageDialogRequest {
  PageDialogKind kind = PageDialogKind::Alert;
  std::string text;
  std::string default_text;  // a prompt's
  std::string site;          // who asks, for the caption
  bool offer_silence = false;  // offer to stop the page showing more dialogs
};

struct PageDialogAnswer {
  bool accepted = false;  // OK, or Leave
  std::string text;       // what a prompt was given
  bool silence = false;   // the page is to show no more dialogs
};

// Modal message and input boxes: each call waits for the user's answer inside the handler
// that asks. Questions, save dialogs and page dialogs do not: each returns at once and its
// answer comes later, so that no nested loop runs under the code that asked. Tests answer
// through their own implementation.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual Answer MessageBox(Gtk::Window* parent, const Message& message) = 0;
  // The typed text, or an empty text when the box is cancelled. The box starts with
  // `default_text`.
  virtual std::string InputBox(Gtk::Window* parent, const std::string& prompt, const std::string& title,
                               const std::string& default_text) = 0;
  // The same input box, returning at once: `typed` runs once with the text when the user
  // answers (empty when cancelled); the function returned closes the box unanswered.
  virtual std::function<void()> ShowInputBox(Gtk::Window* parent, const std::string& prompt, const std::string& title,
                                             const std::string& default_text,
                                             std::function<void(const std::string&)> typed) = 0;
  // A modal Yes/No question beside `parent`. `answered` runs once, when the user answers (No
  // when the box is closed); the function returned closes the box unanswered.
  virtual std::function<void()> ShowQuestion(Gtk::Window* parent, const Message& message,
                                             std::function<void(Answer)> answered) = 0;
  // The desktop's save dialog, starting in `folder` with `suggested_name`. `chosen` runs once
  // with the path chosen, or an empty text when cancelled; an existing file is chosen only
  // after the dialog's own question whether to replace it was answered yes. The function
  // returned closes the dialog unanswered.
  virtual std::function<void()> ShowSaveFileBox(Gtk::Window* parent, const std::string& suggested_name,
                                                const std::string& folder,
                                                std::function<void(const std::string&)> chosen) = 0;
  // Shows a page's dialog beside `parent` and returns at once. `answered` runs once, when the
  // user answers; the function returned closes the dialog unanswered.
  virtual std::function<void()> ShowPageDialog(Gtk::Window* parent, const PageDialogRequest& request,
                                               std::function<void(const PageDialogAnswer&)> answered) = 0;
};

// The real boxes: modal GTK dialogs.
class GtkPrompter : public Prompter {
 public:
  Answer MessageBox(Gtk::Window* parent, const Message& message) override;
  std::string InputBox(Gtk::Window* parent, const std::string& prompt, const std::string& title,
                       const std::string& default_text) override;
  std::function<void()> ShowInputBox(Gtk::Window* parent, const std::string& prompt, const std::string& title,
                                     const std::string& default_text,
                                     std::function<void(const std::string&)> typed) override;
  std::function<void()> ShowQuestion(Gtk::Window* parent, const Message& message,
                                     std::function<void(Answer)> answered) override;
  std::function<void()> ShowSaveFileBox(Gtk::Window* parent, const std::string& suggested_name,
                                        const std::string& folder,
                                        std::function<void(const std::string&)> chosen) override;
  std::function<void()> ShowPageDialog(Gtk::Window* parent, const PageDialogRequest& request,
                                       std::function<void(const PageDialogAnswer&)> answered) override;
};

// The caption a box shows: its own title, or the program title when it has none.
std::string BoxCaption(const std::string& title);

}  // namespace kivo
