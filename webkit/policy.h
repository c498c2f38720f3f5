// What the engine may do with a navigation, a response, a new window, a permission and the context menu.
#pragma once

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

// What becomes of the main page's response.
enum class ResponseUse {
  Engine,       // the engine shows it as it always does
  Show,         // a server's error page, shown though it calls itself an attachment
  Save,         // a file to save
  ErrorAnswer,  // a server's error answer the engine cannot show: the load fails, naming it
  Media,        // sound or video the engine shows no page for: a player, if the engine plays it
};
ResponseUse UseOf(WebKitResponsePolicyDecision* decision);
// The server's error answer in words: "the server answered 500 Internal Server Error".
std::string AnswerReason(WebKitURIResponse* response);
// A script that asks a media element whether the engine plays a response of `mime_type`:
// its value is empty when it does not.
std::string MediaCheckScript(const std::string& mime_type);

// What a page asks to be allowed, as the question to its user puts it ("know your location"),
// or empty for what is always refused (reading the clipboard, among others).
std::string PermissionAsked(WebKitPermissionRequest* request);

void Decide(WebKitPermissionRequest* request, bool allowed);

// Takes out the items that would open another window: windows open only for a page's own
// request during the user's click or key.
void RemoveNewWindowItems(WebKitContextMenu* menu);

}  // namespace kivo
