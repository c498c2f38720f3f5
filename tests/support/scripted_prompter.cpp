#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kivo::test {

Answer ScriptedPrompter::MessageBox(Gtk::Window*, const Message& message) {
  asked.push_back({"message", message.text, message.title, message.buttons, message.icon, message.default_answer});
  if (while_asking) while_asking();
  if (message.buttons == MessageButtons::Ok) return Answer::Ok;
  if (answers.empty()) throw std::logic_error("unscripted question: " + message.text);
  const Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

std::string ScriptedPrompter::InputBox(Gtk::Window*, const std::string& prompt, const std::string& title) {
  asked.push_back({"input", prompt, title});
  if (while_asking) while_asking();
  if (inputs.empty()) throw std::logic_error("unscripted input box: " + prompt);
  std::string text = inputs.front();
  inputs.pop_front();
  return text;
}

std::string ScriptedPrompter::SaveFileBox(Gtk::Window*, const std::string& suggested_name,
                                          const std::string& folder) {
  asked.push_back({"save", suggested_name, folder});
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
