// How a page's own dialogs (alert, confirm, prompt, leave this page?) are shown, answered and ended.
#include "webkit/page_dialogs.h"

#include <utility>

#include "webkit/pages.h"

namespace kivo {

namespace {

PageDialogKind KindOf(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: return PageDialogKind::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: return PageDialogKind::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: return PageDialogKind::LeavePage;
  }
  return PageDialogKind::Alert;
}

// A page's text as a dialog shows it: however much the page sends, the dialog lays out a few
// thousand characters at once, and the window goes on answering.
std::string Shown(const char* text) { return Cut(text ? text : ""); }

}  // namespace

PageDialogs::PageDialogs(Prompter& prompter, std::function<Gtk::Window*()> parent)
    : prompter_(prompter), parent_(std::move(parent)) {}

PageDialogs::~PageDialogs() { EndOpen(); }

void PageDialogs::Show(WebKitScriptDialog* dialog, const std::string& site) {
  const PageDialogKind kind = KindOf(dialog);
  // A page that puts up dialog after dialog once the user has gone elsewhere is in a loop of
  // them; one now and then is a page at work.
  if (leaving_ && kind != PageDialogKind::LeavePage && ++refused_since_leaving_ == kTalkingLoop) KeepsAskingAfterUserLeft.emit();
  // A dialog not shown is answered as cancelled at once: the page goes on. Whether to leave a
  // page is always asked, as the user's typing may be at stake.
  if (open_ || ((silenced_ || leaving_) && kind != PageDialogKind::LeavePage)) return;
  open_ = webkit_script_dialog_ref(dialog);
  if (kind == PageDialogKind::LeavePage) ++leave_questions_;
  const bool again = kind != PageDialogKind::LeavePage && ++shown_ >= 2;
  close_ = prompter_.ShowPageDialog(
      parent_(),
      {kind, Shown(webkit_script_dialog_get_message(dialog)),
       kind == PageDialogKind::Prompt ? Shown(webkit_script_dialog_prompt_get_default_text(dialog)) : "", site, again},
      [this](const PageDialogAnswer& answer) { Answered(answer); });
}

void PageDialogs::Answered(const PageDialogAnswer& answer) {
  if (!open_) return;
  const bool stayed = webkit_script_dialog_get_dialog_type(open_) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM &&
                      !answer.accepted;
  switch (webkit_script_dialog_get_dialog_type(open_)) {
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // Staying on the page is no going elsewhere: it may speak again.
      if (!answer.accepted) leaving_ = false;
      [[fallthrough]];
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(open_, answer.accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      if (answer.accepted) webkit_script_dialog_prompt_set_text(open_, answer.text.c_str());
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT: break;
  }
  if (answer.silence) silenced_ = true;
  close_ = nullptr;  // the dialog has gone already
  EndOpen();
  if (stayed) Stayed.emit();
}

void PageDialogs::UserLeaves() {
  EndOpen();
  leaving_ = true;
  refused_since_leaving_ = 0;
}

void PageDialogs::NewPage() {
  EndOpen();
  silenced_ = leaving_ = false;
  shown_ = 0;
}

void PageDialogs::EndOpen() {
  if (!open_) return;
  if (close_) std::exchange(close_, nullptr)();
  WebKitScriptDialog* dialog = std::exchange(open_, nullptr);
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
}

}  // namespace kivo
