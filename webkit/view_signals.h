/*
 * Turns WebKitGTK's C signals into calls on one WebKitView, whose private methods are open to it
 * as a friend. Connect passes the view as a bare pointer, so it must be alive whenever a handler
 * runs. In handlers that return gboolean, TRUE stops WebKit's default handling and FALSE lets it
 * go on. The two asynchronous answers own the record in their data and check its cancellable
 * before touching the view.
 */
#pragma once

// The engine's signals of one view, each forwarded to the part of the view that decides about
// it.
#include <webkit2/webkit2.h>

#include "webkit/policy.h"

namespace kivo {

class WebKitView;

struct ViewSignals {
  static void Connect(WebKitView* self);
  // A 200x100 clip at the corner of an 800x600 view queues a full draw; that one covers the view
  // and queues nothing, so the repeat ends.
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer);
  static void OnUri(WebKitWebView* view, GParamSpec*, WebKitView* self);
  static void OnLoading(WebKitWebView*, GParamSpec*, WebKitView* self);
  static void OnResponsive(WebKitWebView*, GParamSpec*, WebKitView* self);
  // Progress of 0.5 goes out as 5000 of 10000.
  static void OnProgress(WebKitWebView* view, GParamSpec*, WebKitView* self);
  // Addresses for other programs are sorted out before Navigating is asked, so they never count as
  // navigations of the view.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 WebKitView* self);
  static bool LeftToOtherPrograms(WebKitView* self, const NavigationRequest& request);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitView* self);
  // TRUE also for cancelled loads, else WebKit would put up its own error page.
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, WebKitView* self);
  static gboolean OnCertificateFailed(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                                      GTlsCertificateFlags errors, WebKitView* self);
  static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, WebKitView* self);
  // Null means no window opens.
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, WebKitView* self);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer);
  static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebKitView* self);
  static gboolean OnEnterFullScreen(WebKitWebView*, WebKitView* self);
  static gboolean OnLeaveFullScreen(WebKitWebView*, WebKitView* self);
  static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, WebKitView* self);
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, WebKitView* self);
  static void OnClose(WebKitWebView*, WebKitView* self);
  // The page's process answered a ping.
  static void OnPingAnswered(GObject* source, GAsyncResult* result, gpointer ping);
  // The engine's media element said whether it plays a response's type.
  static void OnMediaChecked(GObject* source, GAsyncResult* result, gpointer check);
};

}  // namespace kivo
