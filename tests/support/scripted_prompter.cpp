/*
 * Plays the user for code that asks through a Prompter. Message, input and save boxes are noted in
 * `asked` and answered from the front of a queue: MessageBox and InputBox before they return, the
 * Show functions from an idle callback, handing back a closer that stops an answer not yet given.
 * Page dialogs go into `page_dialogs` instead and stay open until a queued answer, the closer or
 * AnswerPageDialog ends them. The prompter must outlive its waiting answers, whose callbacks use
 * `this`.
 */
#include "support/scripted_prompter.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace kivo::test {

// A box the test did not script fails the test and is answered as a cancel: throwing would
// cross GTK's handlers, which end the whole test program.
void ScriptedPrompter::Record(Asked box) { asked.push_back(std::move(box)); }

void ScriptedPrompter::WhileAsking() {
  // Calling an empty std::function throws, so this test is what makes the hook optional.
  if (while_asking) while_asking();
}

template <typename T>
T ScriptedPrompter::Next(std::deque<T>& script, T cancel, const std::string& unscripted) {
  if (script.empty()) {
    ADD_FAILURE() << unscripted;
    return cancel;
  }
  T answer = std::move(script.front());
  script.pop_front();
  return answer;
}

namespace {

ScriptedPrompter::Asked MessageAsked(const Message& message) {
  ScriptedPrompter::Asked box;
  box.kind = "message";
  box.text = message.text;
  box.title = message.title;
  box.buttons = message.buttons;
  box.icon = message.icon;
  box.default_answer = message.default_answer;
  return box;
}

}  // namespace

// The box waits from the main loop, as a box shown without a loop of its own leaves it: not
// inside whatever handler showed the box.
template <typename T>
std::function<void()> ScriptedPrompter::AnswerLater(T answer, std::function<void(T)> answered) {
  // One flag shared by the idle callback and the closer, since both outlive this call.
  auto open = std::make_shared<bool>(true);
  Glib::signal_idle().connect_once([this, open, answer = std::move(answer), answered = std::move(answered)] {
    if (!*open) return;
    WhileAsking();
    // Looked at again because the hook may have closed the box. The flag falls before `answered`
    // runs, so a closer called from there changes nothing.
    if (std::exchange(*open, false)) answered(answer);
  });
  return [open] { *open = false; };
}

Answer ScriptedPrompter::MessageBox(Gtk::Window*, const Message& message) {
  Record(MessageAsked(message));
  WhileAsking();
  // A box with only an Ok button uses up no answer: with Yes queued, an Ok message and then a
  // question gives Yes to the question.
  return message.buttons == MessageButtons::Ok ? Answer::Ok : Next(answers, Answer::No, "unscripted question: " + message.text);
}

std::function<void()> ScriptedPrompter::ShowQuestion(Gtk::Window*, const Message& message,
                                                     std::function<void(Answer)> answered) {
  Record(MessageAsked(message));
  // The answer leaves the queue as the box is shown, so boxes waiting together get theirs in the
  // order shown; closing one does not put its answer back.
  return AnswerLater(Next(answers, Answer::No, "unscripted question: " + message.text), std::move(answered));
}

namespace {

ScriptedPrompter::Asked InputAsked(const std::string& prompt, const std::string& title, const std::string& default_text) {
  ScriptedPrompter::Asked box;
  box.kind = "input";
  box.text = prompt;
  box.title = title;
  box.default_text = default_text;
  return box;
}

}  // namespace

std::string ScriptedPrompter::InputBox(Gtk::Window*, const std::string& prompt, const std::string& title,
                                       const std::string& default_text) {
  Record(InputAsked(prompt, title, default_text));
  WhileAsking();
  return Next(inputs, std::string(), "unscripted input box: " + prompt);
}

std::function<void()> ScriptedPrompter::ShowInputBox(Gtk::Window*, const std::string& prompt, const std::string& title,
                                                     const std::string& default_text,
                                                     std::function<void(const std::string&)> typed) {
  Record(InputAsked(prompt, title, default_text));
  // T is deduced from both arguments and must be std::string in each, hence the wrapper around a
  // callback that takes a reference.
  return AnswerLater(Next(inputs, std::string(), "unscripted input box: " + prompt),
                     std::function<void(std::string)>([typed](std::string text) { typed(text); }));
}

std::function<void()> ScriptedPrompter::ShowSaveFileBox(Gtk::Window*, const std::string& suggested_name,
                                                        const std::string& folder,
                                                        std::function<void(const std::string&)> chosen) {
  Asked box;
  box.kind = "save";
  box.text = suggested_name;
  box.title = folder;
  Record(std::move(box));
  return AnswerLater(Next(save_paths, std::string(), "unscripted save dialog for " + suggested_name),
                     std::function<void(std::string)>([chosen](std::string path) { chosen(path); }));
}

std::function<void()> ScriptedPrompter::ShowPageDialog(Gtk::Window*, const PageDialogRequest& request,
                                                       std::function<void(const PageDialogAnswer&)> answered) {
  auto shown = std::make_shared<PageDialog>(PageDialog{request, std::move(answered)});
  page_dialogs.push_back(shown);
  if (!page_answers.empty()) {
    // As a user answers: after the dialog has come up.
    Glib::signal_idle().connect_once([this, shown, answer = page_answers.front()] {
      // Closed or answered in the meantime, the dialog gets nothing, though its answer has already
      // left the queue.
      if (shown->open) {
        shown->open = false;
        shown->answered(answer);
      }
    });
    page_answers.pop_front();
  }
  return [shown] { shown->open = false; };
}

int ScriptedPrompter::OpenPageDialogs() const {
  return static_cast<int>(std::count_if(page_dialogs.begin(), page_dialogs.end(),
                                        [](const auto& shown) { return shown->open; }));
}

void ScriptedPrompter::AnswerPageDialog(const PageDialogAnswer& answer) {
  for (auto it = page_dialogs.rbegin(); it != page_dialogs.rend(); ++it) {
    if (!(*it)->open) continue;
    (*it)->open = false;
    (*it)->answered(answer);
    // `answered` may show another dialog, whose push_back can invalidate `it`, so the loop must
    // not go on.
    return;
  }
  ADD_FAILURE() << "no page dialog is open";
}

}  // namespace kivo::test
