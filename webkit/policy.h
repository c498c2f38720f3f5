#pragma once

// What a view lets the engine do with navigations, responses, new-window requests and the
// page's context menu.
#include <webkit2/webkit2.h>

#include <string>

namespace kivo {

// A navigation as the engine asks about it.
struct NavigationRequest {
  std::string uri;
  bool user_gesture = false;  // a click or key of the user's, not the page's own script
  bool sends_form = false;
  bool redirect = false;  // the server sent the navigation on
};
NavigationRequest RequestOf(WebKitNavigationAction* action);

// The host an address names, or empty.
std::string HostOf(const std::string& uri);
// A text the engine may give as null.
inline std::string TextOf(const char* text) { return text ? text : ""; }

// The scheme of an address the engine does not open itself, or null: such an address goes to
// the desktop's program for it.
const char* ForeignScheme(const std::string& uri);

// Whether a page's request for a new window may open the address: a web or built-in page, or
// a blank one the page fills itself; a page could not open a file or data address itself.
bool NewWindowMayOpen(const std::string& uri);

// Whether the main page's response is a file to save rather than a page to show.
bool IsDownload(WebKitResponsePolicyDecision* decision);

// What a page asks to be allowed, as the question to its user puts it ("know your location"),
// or empty for what is always refused (reading the clipboard, among others).
std::string PermissionAsked(WebKitPermissionRequest* request);

void Decide(WebKitPermissionRequest* request, bool allowed);

// Takes out the items that would open another window: windows open only for a page's own
// request during the user's click or key.
void RemoveNewWindowItems(WebKitContextMenu* menu);

}  // namespace kivo
