#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace kivo::test {

// Answers message and input boxes from a script and records what was asked. A box asked
// beyond its script fails the test and is answered as cancelled.
class ScriptedPrompter : public Prompter {
 public:
  struct Asked {
    std::string kind;  // "message" or "input"
    std::string text;  // message text or prompt
    std::string title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    Answer default_answer = Answer::Yes;
    std::string default_text;  // an input box's
  };

  std::deque<std::string> inputs;  // answers to input boxes, in order; "" cancels
  std::deque<Answer> answers;      // answers to Yes/No questions
  std::deque<std::string> save_paths;  // answers to save dialogs; "" cancels
  std::vector<Asked> asked;
  // Runs inside each box, while it waits for its answer: inside the loop of a box that has one,
  // from the main loop for the others once the box is up. The answer is the script's as the box
  // was shown.
  std::function<void()> while_asking;

  // A page dialog shown; answered from `page_answers` while any are left, else left open.
  struct PageDialog {
    PageDialogRequest request;
    std::function<void(const PageDialogAnswer&)> answered;
    bool open = true;
  };
  std::vector<std::shared_ptr<PageDialog>> page_dialogs;
  std::deque<PageDialogAnswer> page_answers;
  // The page dialogs open now.
  int OpenPageDialogs() const;
  // Answers the newest open page dialog as its user would.
  void AnswerPageDialog(const PageDialogAnswer& answer);

  Answer MessageBox(Gtk::Window* parent, const Message& message) override;
  std::string InputBox(Gtk::Window* parent, const std::string& prompt, const std::string& title,
                       const std::string& default_text) override;
  // Answered as a user would, after the box has come up.
  std::function<void()> ShowInputBox(Gtk::Window* parent, const std::string& prompt, const std::string& title,
                                     const std::string& default_text,
                                     std::function<void(const std::string&)> typed) override;
  std::function<void()> ShowQuestion(Gtk::Window* parent, const Message& message,
                                     std::function<void(Answer)> answered) override;
  // Records the suggested name as the text and the folder as the title.
  std::function<void()> ShowSaveFileBox(Gtk::Window* parent, const std::string& suggested_name,
                                        const std::string& folder,
                                        std::function<void(const std::string&)> chosen) override;
  std::function<void()> ShowPageDialog(Gtk::Window* parent, const PageDialogRequest& request,
                                       std::function<void(const PageDialogAnswer&)> answered) override;

 private:
  void Record(Asked box);
  void WhileAsking();
  // The next scripted answer, or `cancel` and the failure `unscripted` when the script has run
  // out.
  template <typename T>
  T Next(std::deque<T>& script, T cancel, const std::string& unscripted);
  // Answers after the box has come up, unless it was closed first; the closer.
  template <typename T>
  std::function<void()> AnswerLater(T answer, std::function<void(T)> answered);
};

}  // namespace kivo::test
