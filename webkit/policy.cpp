// What the engine may do with a navigation, a response, a new window, a permission and the context menu.
#include "webkit/policy.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "web/schemes.h"

namespace kivo {

namespace {

// Turns what the engine reports about a navigation, a response or a permission into a plain answer
// for the caller, and carries out two of the decisions itself: answering a permission request and
// thinning the context menu. Addresses are judged by their scheme, looked up with SchemeNamed. A
// main page's response is sorted by UseOf, while AnswerReason and MediaCheckScript supply the
// words or the script for its error and media cases. No state is kept between calls.
constexpr std::array<WebKitContextMenuAction, 5> kNewWindowItems{
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW};

// Compares with ==, so the item may be of another type than the list's, such as a std::string
// among string_views.
template <typename List, typename Item>
bool Holds(const List& list, const Item& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  g_autofree char* disposition = nullptr;
  // Gives the bare disposition without its parameters, so "attachment; filename=a.zip" compares as
  // "attachment". A response without headers, or without this one, is no attachment.
  if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  return g_ascii_strcasecmp(disposition, "attachment") == 0;
}

}  // namespace

NavigationRequest RequestOf(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  const char* method = request ? webkit_uri_request_get_http_method(request) : nullptr;
  // The values are matched to the struct's fields by position, and three of them are bools, so a
  // swap would still compile. Only a POST counts as sending a form; a form sent with GET looks
  // like any other navigation.
  return {uri ? uri : "", webkit_navigation_action_is_user_gesture(action) != FALSE,
          method && g_ascii_strcasecmp(method, "POST") == 0, webkit_navigation_action_is_redirect(action) != FALSE};
}

std::string HostOf(const std::string& uri) {
  // An address that cannot be parsed and one without a host, such as a mailto address, both end as
  // an empty text.
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  return TextOf(parsed ? g_uri_get_host(parsed) : nullptr);
}

const char* ForeignScheme(const std::string& uri) {
  const char* scheme = g_uri_peek_scheme(uri.c_str());  // interned, lower case
  if (!scheme) return nullptr;
  const Scheme* known = SchemeNamed(scheme);
  // A scheme the table does not know is foreign too. The returned text is interned, so it outlives
  // `uri`.
  return known && known->engine ? nullptr : scheme;
}

bool NewWindowMayOpen(const std::string& uri) {
  if (uri.empty()) return true;
  const char* scheme = g_uri_peek_scheme(uri.c_str());
  const Scheme* known = scheme ? SchemeNamed(scheme) : nullptr;
  // Stricter than ForeignScheme about the unknown: no scheme, or one missing from the table, means
  // no window.
  return known && known->window;
}

// A main page's answer with an error status is the server's word on the address, never a
// file: the engine shows the server's page where it can.
ResponseUse UseOf(WebKitResponsePolicyDecision* decision) {
  // Frames, pictures and scripts leave here, so the status and attachment tests below apply to the
  // main page alone.
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return ResponseUse::Engine;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  const bool shown = webkit_response_policy_decision_is_mime_type_supported(decision);
  // Tested before the attachment: a 404 that calls itself an attachment is shown, not saved. The
  // bound is 400.
  if (webkit_uri_response_get_status_code(response) >= SOUP_STATUS_BAD_REQUEST) {
    return shown ? ResponseUse::Show : ResponseUse::ErrorAnswer;
  }
  if (IsAttachment(response)) return ResponseUse::Save;
  if (shown) return ResponseUse::Engine;
  const std::string type = TextOf(webkit_uri_response_get_mime_type(response));
  // Reached only for a type the engine cannot show and that is no attachment: "audio/ogg" becomes
  // Media, "application/zip" Save.
  return type.starts_with("audio/") || type.starts_with("video/") ? ResponseUse::Media : ResponseUse::Save;
}

// 404 gives "the server answered 404 Not Found"; a status without a standard name gives the number
// alone.
std::string AnswerReason(WebKitURIResponse* response) {
  const guint status = webkit_uri_response_get_status_code(response);
  const char* phrase = soup_status_get_phrase(status);
  std::string reason = "the server answered " + std::to_string(status);
  // libsoup names the standard answers; others it calls "Unknown Error".
  if (phrase && g_strcmp0(phrase, "Unknown Error") != 0) reason += std::string(" ") + phrase;
  return reason;
}

std::string MediaCheckScript(const std::string& mime_type) {
  // The engine names a WAV file audio/wave, which its media element knows as audio/wav.
  constexpr std::array<std::string_view, 3> kWav{"audio/wave", "audio/x-wav", "audio/vnd.wave"};
  const std::string type = Holds(kWav, mime_type) ? "audio/wav" : mime_type;
  // A type is a token, a slash and a token; anything else could not be a type.
  const bool token = std::all_of(type.begin(), type.end(), [](char c) {
    return g_ascii_isalnum(c) || std::string_view("/.+-_").find(c) != std::string_view::npos;
  });
  // The type is put between quotes in a script, and the characters let through cannot end that
  // text. A type with parameters, such as "audio/ogg; codecs=opus", fails on the semicolon and
  // gets a script whose value is empty, the same as a "no".
  if (!token) return "''";
  const char* element = type.starts_with("video/") ? "video" : "audio";
  return std::string("document.createElement('") + element + "').canPlayType('" + type + "')";
}

std::string PermissionAsked(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return "know your location";
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return "show notifications";
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return "";
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  // Asked before the camera and microphone, so a request for the screen is named as that whatever
  // else it includes.
  if (webkit_user_media_permission_is_for_display_device(media)) return "see your screen";
  const bool camera = webkit_user_media_permission_is_for_video_device(media);
  const bool microphone = webkit_user_media_permission_is_for_audio_device(media);
  if (camera && microphone) return "use your camera and microphone";
  if (camera) return "use your camera";
  return microphone ? "use your microphone" : "";
}

void Decide(WebKitPermissionRequest* request, bool allowed) {
  if (allowed) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

void RemoveNewWindowItems(WebKitContextMenu* menu) {
  // Walks a copy, because removing an item changes the menu's own list. The copy holds just the
  // links: the items stay the menu's, and g_list_free leaves them alone.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* item = items; item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (Holds(kNewWindowItems, webkit_context_menu_item_get_stock_action(entry))) {
      webkit_context_menu_remove(menu, entry);
    }
  }
  g_list_free(items);
}

}  // namespace kivo
