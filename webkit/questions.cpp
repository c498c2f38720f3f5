// Which of the browser's questions may be put to the user, one at a time and one for each action.
#include "webkit/questions.h"

#include <memory>
#include <utility>

namespace kivo {

Questions::Questions(Prompter& prompter, std::function<Gtk::Window*()> parent)
    : prompter_(prompter), parent_(std::move(parent)) {}

// A question still open when the view goes is closed unanswered: its answer would find
// nobody to act for.
Questions::~Questions() {
  if (close_) close_();
}

bool Questions::AskFor(std::uint64_t action, std::string text, MessageIcon icon,
                       std::function<void(Answer)> answered) {
  if (Busy() || action == 0 || action == asked_for_) return false;
  asked_for_ = action;
  return Ask(std::move(text), icon, std::move(answered));
}

bool Questions::Ask(std::string text, MessageIcon icon, std::function<void(Answer)> answered) {
  return Open([&](std::function<void()> done) {
    return prompter_.ShowQuestion(Parent(), {std::move(text), "", MessageButtons::YesNo, icon, Answer::No},
                                  [done = std::move(done), answered = std::move(answered)](Answer answer) {
                                    done();
                                    answered(answer);
                                  });
  });
}

bool Questions::AskText(std::string prompt, std::string default_text, std::function<void(const std::string&)> typed) {
  return Open([&](std::function<void()> done) {
    return prompter_.ShowInputBox(Parent(), prompt, "", default_text,
                                  [done = std::move(done), typed = std::move(typed)](const std::string& text) {
                                    done();
                                    typed(text);
                                  });
  });
}

bool Questions::Open(const std::function<std::function<void()>(std::function<void()> answered)>& show) {
  if (Busy()) return false;
  // Open from now, also while the box comes up; an answer at once leaves nothing open.
  close_ = [] {};
  auto open = std::make_shared<bool>(true);
  auto close = show([this, open] {
    *open = false;
    close_ = nullptr;  // the answer may bring the next question
  });
  if (*open) close_ = std::move(close);
  return true;
}

}  // namespace kivo
