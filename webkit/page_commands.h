// The commands a view carries out on its page by itself: find, print, the text cursor.
#pragma once

#include <glibmm/refptr.h>
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "webkit/questions.h"

namespace Gtk {
class PageSetup;
class PrintSettings;
class PrintUnixDialog;
}  // namespace Gtk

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
  void Tell(const std::string& text);
  static void OnCountedMatches(WebKitFindController*, guint matches, Finder* self);
  static void OnNotFound(WebKitFindController*, Finder* self);

  WebKitFindController* controller_;
  Questions& questions_;
  std::function<void(const std::string&)> status_;
  std::string last_search_;
  bool told_ = false;  // the user was told how the last search or step went
};

// Prints one view's page through the desktop's print dialog: for the user's command, and for
// the page's own print() once for each action of the user's, one dialog at a time. The dialog
// answers through its response, never in a loop of its own inside a handler, where anything
// (the page closing its window) could take the view away; it closes as the view goes.
class Printer {
 public:
  // `action` tells the user's action under way, as Questions counts them; `status` says what
  // became of a print.
  Printer(WebKitWebView* view, std::function<Gtk::Window*()> parent, std::function<std::uint64_t()> action,
          std::function<void(const std::string&)> status);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // The user's command: the dialog, or the one open brought to the front.
  void Print();
  // The page's own print(). True: the engine shows no dialog of its own.
  bool WebView_Print();
  // The engine is through with a print, or could not print; `error` says why not.
  void Operation_Failed(WebKitPrintOperation* operation, const GError* error);
  void Operation_Finished(WebKitPrintOperation* operation);

 private:
  void ShowDialog();
  void Dialog_Response(int response);
  void CloseDialog();
  // Sends the page to the printer with the settings the user chose.
  void Send();

  WebKitWebView* view_;
  std::function<Gtk::Window*()> parent_;
  std::function<std::uint64_t()> action_;
  std::function<void(const std::string&)> status_;
  std::unique_ptr<Gtk::PrintUnixDialog> dialog_;
  std::uint64_t shown_for_ = 0;    // the user's action the last dialog came for
  std::uint64_t refused_for_ = 0;  // ... and the last the page was refused a dialog for
  // As the user chose them last, for the next print of this view; the defaults at first.
  Glib::RefPtr<Gtk::PrintSettings> settings_;
  Glib::RefPtr<Gtk::PageSetup> page_setup_;
  sigc::connection response_;
  struct Sent {
    std::string printer;
    bool failed = false;
  };
  std::map<WebKitPrintOperation*, Sent> sent_;  // prints the engine is not through with
};

// The commands one view carries out on its page by itself, saying in the status line how they
// went: `announce` for what the user asked to know, `remark` for what the page was refused.
class PageCommands {
 public:
  PageCommands(WebKitWebView* view, Questions& questions, std::function<Gtk::Window*()> parent,
               std::function<void(const std::string&)> announce, std::function<void(const std::string&)> remark);

  Finder& finder() { return finder_; }
  Printer& printer() { return printer_; }
  // A text cursor in the page, moved by the arrow keys, on or off.
  void ToggleCaretBrowsing();

 private:
  WebKitWebView* const view_;
  std::function<void(const std::string&)> announce_;
  Finder finder_;
  Printer printer_;
};

}  // namespace kivo
