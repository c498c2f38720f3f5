// Which of the browser's questions may be put to the user, one at a time and one for each action.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/prompts.h"

namespace Gtk {
class Window;
}

namespace kivo {

// The questions one browser window puts to its user, one at a time: a page cannot stack
// them. A question due while another is open is dropped, and one still open when the window's
// view goes is closed unanswered. A page's own doing asks nothing: a question comes from
// something the user did (a click, a key, a typed address, a command), at most one for each.
// Each returns at once; its answer comes when the user gives it.
class Questions {
 public:
  Questions(Prompter& prompter, std::function<Gtk::Window*()> parent);
  ~Questions();
  Questions(const Questions&) = delete;
  Questions& operator=(const Questions&) = delete;

  // The user acted on the window's page or gave it a command: a new action begins.
  void UserActed() { ++actions_; }
  // The action under way; 0 is the page's own doing.
  std::uint64_t Action() const { return actions_; }
  // A page may save a file, and open a window, once for each action of the user's: these
  // use up the action's allowance, and say whether there was one.
  bool TakeSaveAllowance() { return TakeAllowance(saved_for_); }
  bool TakeWindowAllowance() { return TakeAllowance(window_for_); }

  // Asks for the user's `action`, once for each; `answered` runs with the answer unless the
  // view has gone meanwhile. False when the question was dropped.
  bool AskFor(std::uint64_t action, std::string text, MessageIcon icon, std::function<void(Answer)> answered);
  // The same for what a page may ask of its own accord (a permission): one at a time still.
  bool Ask(std::string text, MessageIcon icon, std::function<void(Answer)> answered);
  // A text the user asked to give (what to find), under the same rule: false when another
  // question is open. `typed` gets the text, empty when the user cancelled.
  bool AskText(std::string prompt, std::string default_text, std::function<void(const std::string&)> typed);
  // A question is open.
  bool Busy() const { return static_cast<bool>(close_); }

  Prompter& prompter() const { return prompter_; }
  Gtk::Window* Parent() const { return parent_(); }

 private:
  bool TakeAllowance(std::uint64_t& taken_for) { return std::exchange(taken_for, actions_) != actions_; }
  // Opens a box through `show`, which gets what to run as the user answers and gives back
  // what closes the box unanswered; false when a question is open already.
  bool Open(const std::function<std::function<void()>(std::function<void()> answered)>& show);

  Prompter& prompter_;
  std::function<Gtk::Window*()> parent_;
  std::function<void()> close_;  // closes the question open now
  std::uint64_t actions_ = 1;
  std::uint64_t asked_for_ = 0;   // the action the last question came from
  std::uint64_t saved_for_ = 0;   // the action the last file saved came from
  std::uint64_t window_for_ = 0;  // the action the last window opened came from
};

}  // namespace kivo
