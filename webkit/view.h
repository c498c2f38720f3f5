#pragma once

#include <gtkmm/eventbox.h>
#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "web/web_view.h"
#include "webkit/engine_state.h"
#include "webkit/load_state.h"
#include "webkit/page_commands.h"
#include "webkit/page_dialogs.h"
#include "webkit/questions.h"

namespace kivo {

struct ViewSignals;

// A web view of the engine: owns its WebKitWebView and hands the engine's signals to the
// parts that decide about them.
class WebKitView : public WebView, public sigc::trackable {
 public:
  // The scale of the progress the view reports.
  static constexpr std::int32_t kProgressScale = 10000;

  // `warm`, when given, is the engine's warm view, which this one takes over with its page.
  WebKitView(WebEngine::State& engine, WebEngine::State::WarmView warm);
  ~WebKitView() override;

  Gtk::Widget& widget() override { return *widget_; }
  Gtk::Widget& area() override { return area_; }
  void Navigate(const std::string& address) override;
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void Stop() override;
  void Refresh() override;
  std::string LocationURL() const override { return location_; }
  bool Loading() const override { return webkit_web_view_is_loading(view_); }
  void Find() override { finder_.Find(); }
  void FindNext() override { finder_.Next(); }
  void FindPrevious() override { finder_.Previous(); }
  double ZoomLevel() const override { return webkit_web_view_get_zoom_level(view_); }
  void SetZoomLevel(double level) override { webkit_web_view_set_zoom_level(view_, level); }
  void Print() override { PrintPage(view_, TopWindow()); }
  void ToggleCaretBrowsing() override;
  void TryClose() override;

 private:
  friend struct ViewSignals;

  void MoveIn();
  bool TabComing(GdkEventKey* event);
  void FocusMoving(Gtk::Widget* focus);
  bool UserActed();
  // The user takes the view elsewhere.
  void Leaving();
  void Commanded(void (*load)(WebKitWebView*));
  void Load(std::function<void()> load);
  void EndTalkingPage();
  void AllowClose();
  Gtk::Window* TopWindow();
  void SetStatus(const std::string& text);
  void ShowErrorPage(const std::string& uri, const std::string& reason);
  // Hands an address the engine cannot open to the desktop's program for it, after asking.
  void OpenElsewhere(const std::string& uri, const std::string& scheme);
  void AskAboutCertificate(const std::string& uri, GTlsCertificate* certificate, GTlsCertificateFlags errors);
  void AskPermission(WebKitPermissionRequest* request);
  void DownloadStarted(Download& download);

  WebEngine::State& engine_;
  WebKitWebView* view_;
  // The view came warm from the engine, its page loaded out of sight, and no address has been
  // asked of it yet; see Navigate.
  bool warm_;
  sigc::connection warm_load_;
  GtkWidget* warm_window_;  // the hidden window the warm view drew in, until it moves in
  sigc::connection moving_in_;
  // The Tab the page was last given, until the focus leaves it.
  struct KeyPress {
    guint32 time;
    guint keyval;
    guint state;
  };
  std::optional<KeyPress> tab_;
  sigc::connection handed_back_tab_;  // the window is about to get a Tab the page has acted on
  sigc::connection focus_moves_;      // where the focus goes in the window the page is in
  Gtk::Window* focus_watched_ = nullptr;
  sigc::connection leaving_;  // the page leaves its place as the place leaves its window
  Gtk::Widget* widget_ = nullptr;
  Gtk::EventBox area_;
  Questions questions_;
  Finder finder_;
  PageDialogs page_dialogs_;
  LoadState load_;
  std::string location_;
  std::string page_;           // the address of the page shown, as it committed
  std::uint64_t pages_shown_ = 0;
  std::string status_;
  bool over_link_ = false;
  bool commanded_load_ = false;    // the next navigation is one the window asked for
  std::uint64_t loading_for_ = 0;  // the user's action the load under way serves, or 0
  sigc::connection closing_;       // the window waits for the page to let it go
  std::function<void()> going_;    // the user's load, until its page is in or it has failed
  sigc::connection ending_page_;   // the page's process is about to be ended
  bool ended_for_user_ = false;    // ... and has been, for the user's sake
};

}  // namespace kivo
