#include "support/scripted_prompter.h"

#include <stdexcept>

namespace kivo::test {

Answer ScriptedPrompter::MessageBox(Gtk::Window*, const Message& message) {
  asked.push_back({"message", message.text, message.title, message.buttons, message.icon});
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

}  // namespace kivo::test
