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
  g_signal_connect(view, "notify::is-loading", G_CALLBACK(OnLoading), self);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsive), self);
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
  // While a web process restarts WebKit reports no address; the last one known stays.
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && *uri) self->load_.LocationChanged(uri);
}

void ViewSignals::OnLoading(WebKitWebView*, GParamSpec*, WebKitView* self) { self->LoadNews(); }

void ViewSignals::OnResponsive(WebKitWebView*, GParamSpec*, WebKitView* self) { self->CheckAnswer(); }

void ViewSignals::OnProgress(WebKitWebView* view, GParamSpec*, WebKitView* self) {
  self->LoadNews();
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
    if (KeptFromWebPages(self->view_, request.uri)) {
      webkit_policy_decision_ignore(decision);
      self->SetStatus(AskedForClosedAddress(request.uri));
      return TRUE;
    }
    if (!self->Navigating(request)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return self->DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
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
    case WEBKIT_LOAD_STARTED: self->LoadStarted(uri); break;
    case WEBKIT_LOAD_REDIRECTED: self->load_.Redirected(uri); break;
    case WEBKIT_LOAD_COMMITTED: self->PageCommitted(uri, OriginalOfCurrent(view)); break;
    case WEBKIT_LOAD_FINISHED: self->load_.Finished(webkit_web_view_is_loading(view)); break;
  }
  self->LoadNews();
}

gboolean ViewSignals::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, WebKitView* self) {
  switch (KindOfFailure(error)) {
    case FailedLoad::Failed:
      self->EngineFailedLoad(TextOf(uri), FailureReason(error), !KnownFailure(error).has_value());
      break;
    case FailedLoad::LetGo: self->LoadLetGo(); break;
    case FailedLoad::Cancelled: self->LoadCancelled(TextOf(uri)); break;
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
  self->PointerOver(webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr);
}

GtkWidget* ViewSignals::OnCreate(WebKitWebView* view, WebKitNavigationAction* action, WebKitView* self) {
  const NavigationRequest request = RequestOf(action);
  if (KeptFromWebPages(view, request.uri)) {
    self->SetStatus(AskedForClosedAddress(request.uri));
    return nullptr;
  }
  if (LeftToOtherPrograms(self, request)) return nullptr;
  return self->OpenPageWindow(request);
}

gboolean ViewSignals::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                    gpointer) {
  RemoveNewWindowItems(menu);
  return FALSE;
}

void ViewSignals::OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebKitView* self) {
  self->ProcessEnded(reason);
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
  self->ShowPageDialog(dialog);
  return TRUE;
}

void ViewSignals::OnClose(WebKitWebView*, WebKitView* self) { self->PageAsksToClose(); }

void ViewSignals::OnPingAnswered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Ping> ping(static_cast<Ping*>(data));
  g_autoptr(GError) error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  // Any end but the view's going is an answer: the process, or the page it moved to, spoke.
  if (!g_cancellable_is_cancelled(ping->gone)) ping->view->PageAnswered(ping->number);
  g_object_unref(ping->gone);
}

void ViewSignals::OnMediaChecked(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<MediaCheck> check(static_cast<MediaCheck*>(data));
  g_autoptr(GError) error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  g_autofree char* answer = value ? jsc_value_to_string(value) : nullptr;
  if (value) g_object_unref(value);
  // Unless the view has gone, an answer that did not come says the engine does not play it.
  if (!g_cancellable_is_cancelled(check->gone)) check->view->MediaChecked(*check, answer && *answer);
  g_object_unref(check->decision);
  g_object_unref(check->gone);
}

}  // namespace kivo
