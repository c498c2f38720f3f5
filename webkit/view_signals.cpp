#include "webkit/view_signals.h"

#include <string>
#include <utility>

#include "webkit/pages.h"
#include "webkit/view.h"

namespace kivo {

void ViewSignals::Connect(WebKitView* self) {
  WebKitWebView* view = self->view_;
  g_signal_connect(view, "notify::uri", G_CALLBACK(OnUri), self);
  g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(OnProgress), self);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), self);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), self);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateFailed), self);
  g_signal_connect(view, "mouse-target-changed", G_CALLBACK(OnMouseTarget), self);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), self);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessEnded), self);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), self);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), self);
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), self);
  g_signal_connect(view, "close", G_CALLBACK(OnClose), self);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(OnEnterFullScreen), self);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(OnLeaveFullScreen), self);
  g_signal_connect(view, "draw", G_CALLBACK(OnDraw), nullptr);
}

// The engine's renderer paints nothing for a draw of only part of the view, as when a menu
// or a window that covered the page goes away; the area would stay blank until the page
// changes. A draw of the whole view paints its last frame: ask for one.
gboolean ViewSignals::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer) {
  GdkRectangle clip{};
  if (gdk_cairo_get_clip_rectangle(cr, &clip) &&
      (clip.x > 0 || clip.y > 0 || clip.x + clip.width < gtk_widget_get_allocated_width(widget) ||
       clip.y + clip.height < gtk_widget_get_allocated_height(widget))) {
    gtk_widget_queue_draw(widget);
  }
  return FALSE;
}

void ViewSignals::OnUri(WebKitWebView* view, GParamSpec*, WebKitView* self) {
  // While a web process restarts WebKit reports no address; keep the last one known.
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !*uri) return;
  self->location_ = uri;
  self->StatusTextChange.emit(self->status_);
}

void ViewSignals::OnProgress(WebKitWebView* view, GParamSpec*, WebKitView* self) {
  // WebKit sets the progress to full once a load has ended, also a stopped or failed one:
  // the bar shows its start value then.
  if (!webkit_web_view_is_loading(view)) return;
  const double progress = webkit_web_view_get_estimated_load_progress(view);
  constexpr std::int32_t kScale = WebKitView::kProgressScale;
  self->ProgressChange.emit(static_cast<std::int32_t>(progress * kScale), kScale);
}

gboolean ViewSignals::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     WebKitView* self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    const NavigationRequest request = RequestOf(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    if (LeftToOtherPrograms(self, request)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // A load the user asked for, through the window or the page, may bring one question.
    // A frame's own navigation, reported here too, takes nothing from the user's load.
    if (!request.redirect && (std::exchange(self->commanded_load_, false) || request.user_gesture)) {
      self->loading_for_ = self->questions_.Action();
    }
    self->load_.Navigating(request.uri, request.sends_form);
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
             IsDownload(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  return FALSE;  // WebKit decides as it always does
}

// Whether the address is one the engine does not open itself; a link the user clicked goes
// to the desktop's program for it, a script's request nowhere.
bool ViewSignals::LeftToOtherPrograms(WebKitView* self, const NavigationRequest& request) {
  const char* scheme = ForeignScheme(request.uri);
  if (!scheme) return false;
  if (request.user_gesture) self->OpenElsewhere(request.uri, scheme);
  return true;
}

namespace {

std::string OriginalOfCurrent(WebKitWebView* view) {
  WebKitBackForwardListItem* item = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  return item ? TextOf(webkit_back_forward_list_item_get_original_uri(item)) : std::string();
}

}  // namespace

void ViewSignals::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitView* self) {
  const std::string uri = TextOf(webkit_web_view_get_uri(view));
  switch (event) {
    case WEBKIT_LOAD_STARTED: self->load_.Started(uri); break;
    case WEBKIT_LOAD_REDIRECTED: self->load_.Redirected(uri); break;
    case WEBKIT_LOAD_COMMITTED:
      self->going_ = nullptr;
      self->page_ = uri;
      ++self->pages_shown_;
      self->loading_for_ = 0;  // what the page does next is its own
      self->page_dialogs_.NewPage();
      self->load_.Committed(uri, OriginalOfCurrent(view));
      break;
    case WEBKIT_LOAD_FINISHED: self->load_.Finished(webkit_web_view_is_loading(view)); break;
  }
}

gboolean ViewSignals::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, WebKitView* self) {
  switch (KindOfFailure(error)) {
    case FailedLoad::Failed: self->load_.Failed(TextOf(uri), FailureReason(error)); break;
    case FailedLoad::BecameDownload:
      self->going_ = nullptr;  // no page comes
      self->page_dialogs_.UserStays();
      self->load_.EndedAsSaid();
      break;
    case FailedLoad::Cancelled:
    case FailedLoad::TakenOver: break;
  }
  return TRUE;
}

gboolean ViewSignals::OnCertificateFailed(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                                          GTlsCertificateFlags errors, WebKitView* self) {
  self->AskAboutCertificate(TextOf(uri), certificate, errors);
  return TRUE;
}

void ViewSignals::OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, WebKitView* self) {
  if (webkit_hit_test_result_context_is_link(hit)) {
    self->over_link_ = true;
    self->SetStatus(TextOf(webkit_hit_test_result_get_link_uri(hit)));
  } else if (self->over_link_) {
    self->over_link_ = false;
    self->SetStatus("");
  }
}

// A page asking for a new window gets its page in this one.
GtkWidget* ViewSignals::OnCreate(WebKitWebView* view, WebKitNavigationAction* action, WebKitView* self) {
  const NavigationRequest request = RequestOf(action);
  if (!LeftToOtherPrograms(self, request) && NewWindowMayOpen(request.uri)) {
    self->commanded_load_ = request.user_gesture;
    webkit_web_view_load_uri(view, request.uri.c_str());
  }
  return nullptr;
}

gboolean ViewSignals::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                    gpointer) {
  RemoveNewWindowItems(menu);
  return FALSE;
}

void ViewSignals::OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebKitView* self) {
  self->page_dialogs_.ProcessEnded();
  const bool for_user = std::exchange(self->ended_for_user_, false) && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
  // The user's load waited for the page that was ended: it goes on, and there is nothing to
  // say of the page left behind.
  if (for_user && self->going_ && !self->closing_.connected()) {
    auto load = self->going_;
    load();
    return;
  }
  self->load_.ProcessEnded(self->engine_.processes.TakePageEndedForMemory() ||
                           reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT);
  if (self->closing_.connected()) self->AllowClose();
}

// The engine puts the window itself in full screen and takes it out; the window shows the
// page alone meanwhile.
gboolean ViewSignals::OnEnterFullScreen(WebKitWebView*, WebKitView* self) {
  self->FullScreenChange.emit(true);
  return FALSE;
}

gboolean ViewSignals::OnLeaveFullScreen(WebKitWebView*, WebKitView* self) {
  self->FullScreenChange.emit(false);
  return FALSE;
}

gboolean ViewSignals::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, WebKitView* self) {
  self->AskPermission(request);
  return TRUE;
}

gboolean ViewSignals::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, WebKitView* self) {
  self->page_dialogs_.Show(dialog, HostOf(self->page_));
  return TRUE;
}

// The page's own window.close() closes nothing: only the window's own close is let through.
void ViewSignals::OnClose(WebKitWebView*, WebKitView* self) {
  if (self->closing_.connected()) self->AllowClose();
}

}  // namespace kivo
