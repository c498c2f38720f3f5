#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>

#include <memory>
#include <string>
#include <vector>

#include "web/web_view.h"

namespace kivo::test {

// A web view that records each request instead of loading pages.
class FakeWebView : public WebView {
 public:
  // Every request made of this view, in order: "Navigate(text)", "GoBack", "Width(123)", ...
  // Kept apart from the view, so that it can still be read once the view's window is gone.
  const std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  // Whether the window was already on screen when each Navigate came.
  std::vector<bool> navigated_while_mapped;
  bool can_go_back = false;
  bool can_go_forward = false;
  std::string location;
  bool loading = false;
  double zoom_level = 1.0;
  // Keys the page takes for itself, as a text field or a web application does.
  std::vector<guint> page_keys;
  // The page's process is there; without it the engine's widget takes every key and the page
  // never answers for one.
  bool page_answers = true;

  FakeWebView();

  Gtk::Widget& widget() override { return page_; }
  Gtk::Widget& area() override { return area_; }
  void Navigate(const std::string& address) override;
  void GoBack() override;
  void GoForward() override;
  void GoHome() override { log->push_back("GoHome"); }
  void Stop() override { log->push_back("Stop"); }
  void Refresh() override { log->push_back("Refresh"); }
  std::string LocationURL() const override { return location; }
  bool Loading() const override { return loading; }
  bool PageAnswers() const override { return page_answers; }
  void Find() override { log->push_back("Find"); }
  void FindNext() override { log->push_back("FindNext"); }
  void FindPrevious() override { log->push_back("FindPrevious"); }
  double ZoomLevel() const override { return zoom_level; }
  void SetZoomLevel(double level) override;
  void Print() override { log->push_back("Print"); }
  void ToggleCaretBrowsing() override { log->push_back("ToggleCaretBrowsing"); }
  void SetWidth(float twips) override;
  void SetHeight(float twips) override;
  // The size last set, before any clamping.
  float RawWidth() const { return raw_width_; }
  float RawHeight() const { return raw_height_; }

 private:
  // The page: like the engine's widget, it offers each key to the page in its own handler
  // and lets the key go on when the page leaves it.
  class Page : public Gtk::DrawingArea {
   public:
    Page(const std::vector<guint>& keys, const bool& answers) : keys_(keys), answers_(answers) {}

   protected:
    bool on_key_press_event(GdkEventKey* event) override;

   private:
    const std::vector<guint>& keys_;
    const bool& answers_;
  };

  Page page_{page_keys, page_answers};
  // The page's place in the window, as the engine's view has one.
  Gtk::EventBox area_;
  float raw_width_ = 0;
  float raw_height_ = 0;
};

// Makes fake web views and keeps each one's log. A view goes with its window; its log stays.
struct FakeWebViews {
  std::vector<std::shared_ptr<std::vector<std::string>>> logs;  // in the order the views were made
  std::vector<FakeWebView*> made;  // the same order; each valid while its window is open
  std::unique_ptr<WebView> Make();
  void ClearLogs();
};

}  // namespace kivo::test
