#include "webkit/questions.h"

#include <glibmm/main.h>

namespace kivo {

Questions::Questions(Prompter& prompter, std::function<Gtk::Window*()> parent)
    : prompter_(prompter), parent_(std::move(parent)) {}

Questions::~Questions() { waiting_.disconnect(); }

Answer Questions::Ask(const std::string& text, MessageIcon icon) {
  if (open_) return Answer::No;
  std::weak_ptr<bool> alive = alive_;
  open_ = true;
  const Answer answer = prompter_.MessageBox(Parent(), {text, "", MessageButtons::YesNo, icon, Answer::No});
  if (!alive.expired()) open_ = false;
  return answer;
}

bool Questions::AskLater(std::uint64_t action, std::string text, MessageIcon icon,
                         std::function<void(Answer)> answered) {
  if (Busy() || action == 0 || action == asked_for_) return false;
  asked_for_ = action;
  return AskForPage(std::move(text), icon, std::move(answered));
}

bool Questions::AskForPage(std::string text, MessageIcon icon, std::function<void(Answer)> answered) {
  if (Busy()) return false;
  waiting_ = Glib::signal_idle().connect([this, text = std::move(text), icon, answered = std::move(answered)] {
    // Copied out of the source, which the view going away during the box may destroy.
    std::weak_ptr<bool> alive = alive_;
    const auto then = answered;
    const Answer answer = Ask(std::string(text), icon);
    if (!alive.expired()) then(answer);
    return false;
  });
  return true;
}

}  // namespace kivo
