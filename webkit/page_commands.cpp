#include "webkit/page_commands.h"

#include <gtkmm/window.h>

namespace kivo {

namespace {

constexpr guint32 kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

}  // namespace

Finder::Finder(WebKitWebView* view, Questions& questions, std::function<void(const std::string&)> status)
    : controller_(WEBKIT_FIND_CONTROLLER(g_object_ref(webkit_web_view_get_find_controller(view)))),
      questions_(questions),
      status_(std::move(status)) {
  g_signal_connect(controller_, "counted-matches", G_CALLBACK(OnCountedMatches), this);
  g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(OnNotFound), this);
}

Finder::~Finder() {
  g_signal_handlers_disconnect_by_data(controller_, this);
  g_object_unref(controller_);
}

// One box at a time, with the browser's other questions: Ctrl+F again while it is open leaves
// it as it is.
void Finder::Find() {
  questions_.AskText("Find in page:", last_search_, [this](const std::string& text) { Search(text); });
}

void Finder::Search(const std::string& text) {
  if (text.empty()) return;
  last_search_ = text;
  webkit_find_controller_count_matches(controller_, text.c_str(), kFindOptions, G_MAXUINT);
  webkit_find_controller_search(controller_, text.c_str(), kFindOptions, G_MAXUINT);
}

void Finder::Next() {
  if (!last_search_.empty()) webkit_find_controller_search_next(controller_);
}

void Finder::Previous() {
  if (!last_search_.empty()) webkit_find_controller_search_previous(controller_);
}

void Finder::OnCountedMatches(WebKitFindController*, guint matches, Finder* self) {
  if (matches == 0) return OnNotFound(nullptr, self);
  self->status_(std::to_string(matches) + (matches == 1 ? " match for " : " matches for ") + self->last_search_);
}

void Finder::OnNotFound(WebKitFindController*, Finder* self) { self->status_(self->last_search_ + " not found"); }

void PrintPage(WebKitWebView* view, Gtk::Window* parent) {
  WebKitPrintOperation* print = webkit_print_operation_new(view);
  if (webkit_print_operation_run_dialog(print, parent ? parent->gobj() : nullptr) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    // The operation lives until the page has gone to the printer.
    g_signal_connect(print, "finished", G_CALLBACK(g_object_unref), nullptr);
  } else {
    g_object_unref(print);
  }
}

}  // namespace kivo
