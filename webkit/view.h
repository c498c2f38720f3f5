// Which part of a web view hears each of the engine's signals about its page.
#pragma once

#include <gtkmm/eventbox.h>
#include <sigc++/connection.h>
#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "web/web_view.h"
#include "webkit/engine_signals.h"
#include "webkit/engine_state.h"
#include "webkit/load_state.h"
#include "webkit/media_checks.h"
#include "webkit/page_accessible.h"
#include "webkit/answer_watch.h"
#include "webkit/page_commands.h"
#include "webkit/page_dialogs.h"
#include "webkit/page_keyboard.h"
#include "webkit/questions.h"
#include "webkit/site_questions.h"
#include "webkit/user_load.h"
#include "webkit/warm_view.h"

namespace kivo {

// The engine's view of a web view, owned: as a base, it goes after every part that uses it.
class OwnedEngineView {
 protected:
  explicit OwnedEngineView(WebKitWebView* view) : view_(view) {}
  // WebKitGTK 2.50 still runs work it queued for the view (for a page leaving full screen as
  // its window closed) from the main loop after the view is destroyed, and crashes on a view
  // already finalized: the view is let go once the main loop has run what was due.
  ~OwnedEngineView() {
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer view) {
          g_object_unref(view);
          return G_SOURCE_REMOVE;
        },
        view_, nullptr);
  }
  OwnedEngineView(const OwnedEngineView&) = delete;
  OwnedEngineView& operator=(const OwnedEngineView&) = delete;

  WebKitWebView* const view_;
};

// A web view of the engine: owns its WebKitWebView, carries out the window's commands and
// hands each of the engine's signals to the one part that decides about it.
class WebKitView : private OwnedEngineView, public WebView, public sigc::trackable {
 public:
  // The scale of the progress the view reports.
  static constexpr std::int32_t kProgressScale = 10000;

  // A view on the engine's `view`, which it owns from now on; `warm`, when given, is the
  // warm view's hand-over, `view` being the warm view with its page.
  WebKitView(WebEngine::State& engine, WebKitWebView* view, std::unique_ptr<WarmView::Handover> warm = nullptr);
  ~WebKitView() override;
  // A view for the window the page of `opener` asks for, related to it as the engine needs
  // for the two pages to talk.
  static std::unique_ptr<WebKitView> RelatedTo(WebEngine::State& engine, WebKitWebView* opener);

  Gtk::Widget& widget() override { return *Glib::wrap(GTK_WIDGET(view_)); }
  Gtk::Widget& area() override { return area_; }
  void Navigate(const std::string& address) override;
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void Stop() override;
  void Refresh() override;
  std::string LocationURL() const override { return load_.Location(); }
  bool Loading() const override { return webkit_web_view_is_loading(view_); }
  bool PageAnswers() const override {
    return !load_.ProcessGone() && webkit_web_view_get_is_web_process_responsive(view_);
  }
  void Find() override { commands_.finder().Find(); }
  void FindNext() override { commands_.finder().Next(); }
  void FindPrevious() override { commands_.finder().Previous(); }
  double ZoomLevel() const override { return webkit_web_view_get_zoom_level(view_); }
  void SetZoomLevel(double level) override { webkit_web_view_set_zoom_level(view_, level); }
  void Print() override { commands_.printer().Print(); }
  void ToggleCaretBrowsing() override { commands_.ToggleCaretBrowsing(); }
  void TryClose() override;
  // The page has a dialog of its own open (alert, confirm, prompt, leave this page?).
  bool PageDialogOpen() const { return page_dialogs_.Open(); }

 private:
  void ConnectEngineSignals();
  bool UserActed();
  // The user takes the view elsewhere.
  void UserGoesElsewhere();
  void RunUserCommand(void (*load)(WebKitWebView*));
  void Reload();
  bool DecideNavigation(WebKitNavigationPolicyDecision* decision);
  bool DecideResponse(WebKitResponsePolicyDecision* decision);
  // The address is one the engine does not open itself; a link the user clicked goes to the
  // desktop's program for it, a script's request nowhere.
  bool LeftToOtherPrograms(const NavigationRequest& request);
  // The engine's widget for the new page's window, or null where none may open.
  GtkWidget* OpenPageWindow(WebKitNavigationAction* action);
  void ProcessEnded(WebKitWebProcessTerminationReason reason);
  // The page's own window.close().
  void PageAsksToClose();
  void AllowClose();
  void LeaveWindow();
  void DownloadStarted(Download& download);
  Gtk::Window* TopWindow();

  WebEngine::State& engine_;
  Gtk::EventBox area_;
  std::unique_ptr<WarmView::Handover> warm_;  // how a warm view came out of hiding
  Questions questions_;
  PageCommands commands_;
  PageAccessible accessible_;
  PageDialogs page_dialogs_;
  LoadState load_;
  UserLoad user_load_;
  AnswerWatch answers_;
  SiteQuestions site_questions_;
  MediaChecks media_;
  PageKeyboard keyboard_;
  sigc::connection closing_;  // the window waits for the page to let it go
  // Last, so that no signal of the engine's reaches the parts as they go.
  EngineSignals signals_{view_};
};

}  // namespace kivo
