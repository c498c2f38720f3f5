#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <sigc++/connection.h>

#include "platform/prompts.h"

namespace Gtk {
class Window;
}

namespace kivo {

// The questions one browser window puts to its user, one at a time: a page cannot stack
// them. A question due while another is open or waiting is dropped, and so is one still
// waiting when the window's view goes. A page's own doing asks nothing: a question comes from
// something the user did (a click, a key, a typed address, a command), at most one for each.
class Questions {
 public:
  Questions(Prompter& prompter, std::function<Gtk::Window*()> parent);
  ~Questions();
  Questions(const Questions&) = delete;
  Questions& operator=(const Questions&) = delete;

  // Asks at once, inside the user's own action; No when another question is open.
  Answer Ask(const std::string& text, MessageIcon icon = MessageIcon::Information);
  // The user acted on the window's page or gave it a command: a new action begins.
  void UserActed() { ++actions_; }
  // The action under way; 0 is the page's own doing.
  std::uint64_t Action() const { return actions_; }
  // A page may save a file, and open a window, once for each action of the user's: these
  // use up the action's allowance, and say whether there was one.
  bool TakeSaveAllowance() { return TakeAllowance(saved_for_); }
  bool TakeWindowAllowance() { return TakeAllowance(window_for_); }

  // Asks, for the user's `action`, once the engine's signal that made the question due has
  // returned; `answered` runs with the answer unless the view has gone meanwhile. False when
  // the question was dropped.
  bool AskLater(std::uint64_t action, std::string text, MessageIcon icon, std::function<void(Answer)> answered);
  // The same for what a page may ask of its own accord (a permission): one at a time still.
  bool AskForPage(std::string text, MessageIcon icon, std::function<void(Answer)> answered);
  // A question is open or waiting.
  bool Busy() const { return open_ || waiting_.connected(); }

  Prompter& prompter() const { return prompter_; }
  Gtk::Window* Parent() const { return parent_(); }

 private:
  bool TakeAllowance(std::uint64_t& taken_for) { return std::exchange(taken_for, actions_) != actions_; }

  Prompter& prompter_;
  std::function<Gtk::Window*()> parent_;
  sigc::connection waiting_;
  bool open_ = false;
  std::uint64_t actions_ = 1;
  std::uint64_t asked_for_ = 0;  // the action the last question came from
  std::uint64_t saved_for_ = 0;   // the action the last file saved came from
  std::uint64_t window_for_ = 0;  // the action the last window opened came from
  // Gone with this object: a box's nested loop may outlive the view that asked.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kivo
