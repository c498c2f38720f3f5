/*
 * Stands in for a web view without an engine: calls that drive it are written as text, in order,
 * to a log that tests compare, and the factory at the end notes each view it makes together with
 * its log.
 */
#include "support/fake_web_view.h"

#include <gtkmm/container.h>

#include <algorithm>
#include <sstream>


namespace kivo::test {

namespace {

// Default stream formatting drops trailing zeros and keeps six significant digits: 1.5f gives
// "1.5", 4305.0f gives "4305".
std::string Number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

FakeWebView::FakeWebView() {
  page_.set_can_focus(true);
  ConnectPageInput(page_);
  area_.set_visible_window(false);
  area_.add(page_);
}

// True ends GTK's handling of the key here. With `answers_` false that holds for every key,
// otherwise only for those in `keys_`.
bool FakeWebView::Page::on_key_press_event(GdkEventKey* event) {
  return !answers_ || std::find(keys_.begin(), keys_.end(), event->keyval) != keys_.end();
}

void FakeWebView::SetZoomLevel(double level) {
  zoom_level = level;
  log->push_back("Zoom(" + Number(static_cast<float>(level)) + ")");
}

void FakeWebView::Navigate(const std::string& address) {
  Gtk::Container* top = page_.get_toplevel();
  navigated_while_mapped.push_back(top && top->get_mapped());
  log->push_back("Navigate(" + address + ")");
}

// Logged before the check, so a refused call leaves its entry too.
void FakeWebView::GoBack() {
  log->push_back("GoBack");
  if (!can_go_back) throw WebViewRefused("no earlier page");
}

void FakeWebView::GoForward() {
  log->push_back("GoForward");
  if (!can_go_forward) throw WebViewRefused("no later page");
}

void FakeWebView::SetWidth(float twips) {
  raw_width_ = twips;
  log->push_back("Width(" + Number(twips) + ")");
  WebView::SetWidth(twips);
}

void FakeWebView::SetHeight(float twips) {
  raw_height_ = twips;
  log->push_back("Height(" + Number(twips) + ")");
  WebView::SetHeight(twips);
}

// The caller owns the view; the pointer in `made` dangles once it is destroyed.
std::unique_ptr<WebView> FakeWebViews::Make() {
  auto view = std::make_unique<FakeWebView>();
  logs.push_back(view->log);
  made.push_back(view.get());
  return view;
}

void FakeWebViews::ClearLogs() {
  for (const auto& log : logs) log->clear();
}

}  // namespace kivo::test
