// How a page's own dialogs (alert, confirm, prompt, leave this page?) are shown, answered and ended.
#pragma once

#include <webkit2/webkit2.h>

#include <sigc++/signal.h>

#include <functional>
#include <string>

#include "platform/prompts.h"

namespace kivo {

// The dialogs one view's pages show (alert, confirm, prompt, leave this page?), beside the
// window and never over it: the user can always go elsewhere, and going elsewhere ends them.
// From the second dialog of a page on, the user may tell the page to show no more.
class PageDialogs {
 public:
  PageDialogs(Prompter& prompter, std::function<Gtk::Window*()> parent);
  ~PageDialogs();
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;

  // The engine's script-dialog signal; the dialog is answered here, at once or later.
  void Show(WebKitScriptDialog* dialog, const std::string& site);
  // The user goes elsewhere: the open dialog ends unanswered and the page shows no more, unless
  // the user stays after all (the page asked whether to leave, or the page became a download).
  void UserLeaves();
  void UserStays() { leaving_ = false; }
  // Another page is in the view: the last page's dialog ends, and the new page may show
  // dialogs.
  void NewPage();
  // The page's process has ended, and its dialog with it.
  void ProcessEnded() { EndOpen(); }
  bool Open() const { return open_ != nullptr; }
  // The user chose to stay on a page that asked whether to leave it.
  sigc::signal<void()> Stayed;
  // The page went on asking for dialog after dialog once the user went elsewhere.
  sigc::signal<void()> KeepsAskingAfterUserLeft;
  // How many times a page has asked whether to let its user leave.
  int LeaveQuestions() const { return leave_questions_; }

 private:
  void Answered(const PageDialogAnswer& answer);
  void EndOpen();

  Prompter& prompter_;
  std::function<Gtk::Window*()> parent_;
  WebKitScriptDialog* open_ = nullptr;
  std::function<void()> close_;
  int shown_ = 0;  // on this page
  bool silenced_ = false;  // the user told the page to show no more
  bool leaving_ = false;   // the user is taking the view elsewhere
  static constexpr int kTalkingLoop = 20;  // dialogs after the user left that make a loop
  int refused_since_leaving_ = 0;
  int leave_questions_ = 0;
};

}  // namespace kivo
