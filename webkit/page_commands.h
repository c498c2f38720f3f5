#pragma once

// The commands a view carries out on its page by itself: find and print.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "webkit/questions.h"

namespace kivo {

// Finds a text in one view's page and says in the status line how it went.
class Finder {
 public:
  Finder(WebKitWebView* view, Questions& questions, std::function<void(const std::string&)> status);
  ~Finder();
  Finder(const Finder&) = delete;
  Finder& operator=(const Finder&) = delete;

  // Asks for a text and shows its matches in the page, once the user has typed it.
  void Find();
  // Next and previous match of the last search; nothing when there was none.
  void Next();
  void Previous();

 private:
  void Search(const std::string& text);
  static void OnCountedMatches(WebKitFindController*, guint matches, Finder* self);
  static void OnNotFound(WebKitFindController*, Finder* self);

  WebKitFindController* controller_;
  Questions& questions_;
  std::function<void(const std::string&)> status_;
  std::string last_search_;
};

// The desktop's print dialog for the view's page.
void PrintPage(WebKitWebView* view, Gtk::Window* parent);

}  // namespace kivo
