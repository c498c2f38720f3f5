#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

namespace kivo::test {

// A box the test did not script fails the test and is answered as a cancel: throwing would
// cross GTK's handlers, which end the whole test program.
Answer ScriptedPrompter::MessageBox(Gtk::Window*, const Message& message) {
  asked.push_back({.kind = "message",
                   .text = message.text,
                   .title = message.title,
                   .buttons = message.buttons,
                   .icon = message.icon,
                   .default_answer = message.default_answer,
                   .default_text = {}});
  if (while_asking) while_asking();
  if (message.buttons == MessageButtons::Ok) return Answer::Ok;
  if (answers.empty()) {
    ADD_FAILURE() << "unscripted question: " << message.text;
    return Answer::No;
  }
  const Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

std::string ScriptedPrompter::InputBox(Gtk::Window*, const std::string& prompt, const std::string& title,
                                       const std::string& default_text) {
  asked.push_back({.kind = "input",
                   .text = prompt,
                   .title = title,
                   .buttons = MessageButtons::Ok,
                   .icon = MessageIcon::None,
                   .default_answer = Answer::Yes,
                   .default_text = default_text});
  if (while_asking) while_asking();
  if (inputs.empty()) {
    ADD_FAILURE() << "unscripted input box: " << prompt;
    return "";
  }
  std::string text = inputs.front();
  inputs.pop_front();
  return text;
}

std::string ScriptedPrompter::SaveFileBox(Gtk::Window*, const std::string& suggested_name,
                                          const std::string& folder) {
  asked.push_back({.kind = "save",
                   .text = suggested_name,
                   .title = folder,
                   .buttons = MessageButtons::Ok,
                   .icon = MessageIcon::None,
                   .default_answer = Answer::Yes,
                   .default_text = {}});
  if (while_asking) while_asking();
  if (save_paths.empty()) {
    ADD_FAILURE() << "unscripted save dialog for " << suggested_name;
    return "";
  }
  std::string path = save_paths.front();
  save_paths.pop_front();
  return path;
}

}  // namespace kivo::test
