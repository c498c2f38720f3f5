// The built-in pages, and the words for loads that end without a page of their own.
#include "webkit/pages.h"

#include <glibmm/markup.h>
#include <glibmm/ustring.h>
#include <libsoup/soup.h>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "webkit/load_state.h"

namespace kivo {

namespace {

// Answers requests for the "kivo" scheme from the program's resources, builds the error and player
// pages, and puts load errors and certificate faults into words. A request is first judged by the
// address its view shows, then looked up in a fixed table, and ends in one answer, data or error.
// The error and player pages start as templates in the resources: their values are shortened where
// needed, escaped, and put in place of the marks. The rest are plain functions of their arguments,
// with no state kept between calls.
struct BuiltInPage {
  std::string_view path;
  const char* resource;
  const char* mime_type;
};

// The path is compared exactly, so "home" answers "kivo:home" and no other spelling of it. The
// array's size is written out and has to grow with a new row.
constexpr std::array<BuiltInPage, 2> kBuiltInPages{{
    {"home", "/org/kivo/browser/pages/home.html", "text/html"},
    {"logo", "/org/kivo/browser/icons/kivo-browser-128.png", "image/png"},
}};

constexpr const char* kBuiltInScheme = "kivo";

// Compares the whole scheme, not a prefix: "KIVO:home" counts, "kivox:home" does not. A null
// address, or text without a scheme, is not built in.
bool IsBuiltIn(const char* uri) {
  const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;  // interned, lower case
  return scheme && g_str_equal(scheme, kBuiltInScheme);
}

// How much of an address the error page shows: enough to tell one site's pages apart.
constexpr std::size_t kErrorPageAddressLength = 300;

// The page with each mark replaced once, in one pass: a value can never be taken for a mark.
std::string Fill(std::string_view page, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  // For the page "<b>@NAME@</b>" and the value "x", the mark is found at 3, "<b>" and "x" are
  // appended and done becomes 3 + 6 = 9; the next turn finds nothing and the tail "</b>" follows.
  // Only the template is searched, never filled. A mark that occurs twice is filled both times. A
  // mark must not be empty, or done would stand still and the loop would not end.
  std::string filled;
  std::size_t done = 0;
  while (true) {
    std::size_t next = std::string_view::npos;
    const std::pair<std::string_view, std::string>* found = nullptr;
    for (const auto& value : values) {
      const std::size_t at = page.find(value.first, done);
      // npos is the largest value, so a mark that is not found can never win here, and the
      // earliest mark in the page does.
      if (at < next) {
        next = at;
        found = &value;
      }
    }
    if (!found) break;
    filled.append(page.substr(done, next - done)).append(found->second);
    done = next + found->first.size();
  }
  return filled.append(page.substr(done));
}

}  // namespace

void ServeBuiltInPage(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // What the view shows decides, not the kind of request: a view without an address is treated
  // like a web page.
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  // A frame, a picture or a script of a web page's: it gets nothing.
  if (!view || !IsBuiltIn(webkit_web_view_get_uri(view))) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                                                  "the browser does not open its own pages from web pages");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  for (const BuiltInPage& page : kBuiltInPages) {
    if (path && page.path == path) {
      g_autoptr(GBytes) bytes = g_resources_lookup_data(page.resource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
      // A listed page whose resource is absent ends in the same "not found" answer as an unknown
      // path.
      if (!bytes) break;
      g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
      g_autoptr(WebKitURISchemeResponse) response =
          webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
      webkit_uri_scheme_response_set_content_type(response, page.mime_type);
      // Kept in the engine's memory, a built-in picture would be handed to a web page that asks
      // for it without a word to this handler.
      SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
      soup_message_headers_append(headers, "Cache-Control", "no-store");
      // The response takes the headers over, which is why they alone have no g_autoptr here.
      webkit_uri_scheme_response_set_http_headers(response, headers);
      webkit_uri_scheme_request_finish_with_response(request, response);
      return;
    }
  }
  g_autoptr(GError) error =
      g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No built-in page \"%s\"", path ? path : "");
  webkit_uri_scheme_request_finish_error(request, error);
}

// True only for a step from outside to inside: from an https page to "kivo:home" it holds, from
// "kivo:home" to "kivo:logo" it does not. A view with no address yet counts as outside.
bool KeptFromWebPages(WebKitWebView* view, const std::string& uri) {
  return IsBuiltIn(uri.c_str()) && !IsBuiltIn(webkit_web_view_get_uri(view));
}

std::string AskedForClosedAddress(const std::string& uri) {
  return "The page asked for " + uri + ", an address the browser does not open from web pages";
}

// Both domain and code must match, since different domains reuse the same numbers. A null error
// matches nothing and comes out as Failed, as does any error not named here.
FailedLoad KindOfFailure(const GError* error) {
  // A load replaced by a newer one is cancelled in the engine (its own code) or in the network
  // layer below it (GIO's), depending on how far it had come.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return FailedLoad::Cancelled;
  }
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return FailedLoad::LetGo;
  }
  if (g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) return FailedLoad::TakenOver;
  return FailedLoad::Failed;
}

std::optional<std::string> KnownFailure(const GError* error) {
  struct Known {
    GQuark domain;
    int code;
    const char* reason;
  };
  // The domains are looked up by function calls at run time, so the table cannot be constexpr.
  const Known known[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "the server refused the connection"},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "the server did not answer in time"},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "the connection was closed before everything arrived"},
      {G_IO_ERROR, G_IO_ERROR_BROKEN_PIPE, "the connection was closed before everything arrived"},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, "the connection was closed before everything arrived"},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, "the network cannot be reached"},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, "the server cannot be reached"},
      {G_IO_ERROR, G_IO_ERROR_NO_SPACE, "the disk is full"},
      {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "permission denied"},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "no server is known by that name"},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, "the server's name could not be looked up"},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, kRedirectLoop},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_REDIRECT_BAD_URI, "the site sends the browser to a bad address"},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, "the server's answer could not be understood"},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_ENCODING, "the server's answer could not be understood"},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "there is no such file"},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, "the browser does not know this kind of address"},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, "the browser cannot show this address"},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, kRestrictedPort},
      {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION, "the file could not be written"},
  };
  // The first matching row wins. GIO gives CONNECTION_CLOSED and BROKEN_PIPE the same number, so
  // those two rows need the same words.
  for (const Known& row : known) {
    if (g_error_matches(error, row.domain, row.code)) return row.reason;
  }
  // Any code of the TLS domain gets this one sentence. A null error passes through the table
  // unmatched, so it has to be tested before its domain is read.
  if (error && error->domain == G_TLS_ERROR) return "the secure connection failed";
  return std::nullopt;
}

// The engine's message is used only where KnownFailure has no words; a null error or a null
// message gives "unknown error".
std::string FailureReason(const GError* error) {
  return KnownFailure(error).value_or(error && error->message ? error->message : "unknown error");
}



std::string CertificateReason(GTlsCertificateFlags errors) {
  const std::pair<GTlsCertificateFlags, const char*> known[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "it is not signed by an authority this computer trusts (it may be self-signed)"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "it was made for another site's name"},
      {G_TLS_CERTIFICATE_EXPIRED, "it has expired"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "it is not valid yet"},
      {G_TLS_CERTIFICATE_REVOKED, "it has been revoked"},
      {G_TLS_CERTIFICATE_INSECURE, "it uses an insecure algorithm"},
  };
  // Several flags can be set at once, and their texts are joined in the table's order: expired and
  // bad identity together give "it was made for another site's name; it has expired".
  std::string reason;
  for (const auto& [flag, text] : known) {
    if (!(errors & flag)) continue;
    if (!reason.empty()) reason += "; ";
    reason += text;
  }
  // Reached with an empty text when no flag is set, or only flags the table does not list.
  return reason.empty() ? "it is not valid" : reason;
}

std::string Readable(const std::string& text, std::size_t limit) {
  // Made valid first, because the sizes and cuts below count characters, not bytes, and need
  // well-formed UTF-8 to step through.
  const Glib::ustring valid = Glib::ustring(text).make_valid();
  if (valid.size() <= limit) return valid;
  // A quarter goes to the end: a limit of 300 keeps the first 225 and the last 75 characters, 301
  // with the ellipsis.
  const std::size_t end = limit / 4;
  return valid.substr(0, limit - end) + "\u2026" + valid.substr(valid.size() - end);
}

std::string Cut(std::string_view text, std::size_t characters, std::size_t lines) {
  std::string kept;
  std::size_t count = 0, breaks = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    // Tested only while text is left, so a text of exactly `characters` characters comes back
    // whole, without an ellipsis.
    if (count == characters) return kept + "\u2026";
    // The remaining length is passed because a string_view need not end in a zero byte; a
    // character broken off by the end of the text is reported as -2, a bad byte as -1.
    const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      kept += "\ufffd";  // a byte that is no character, shown as such
      // Moves on by one byte, so that a good character right after a bad byte is still found. The
      // loop's ++count also runs on continue, so each bad byte counts as a character.
      ++at;
      continue;
    }
    const std::size_t next = static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - text.data());
    // A text display breaks lines at each of these; "\r\n" is one break.
    const bool breaks_line = c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
    // The order of the tests matters: breaks grows only for a real break, not for the "\n" of a
    // "\r\n". With lines at 2, "a\r\nb\nc" reaches 2 at the second "\n" and gives "a\r\nb" and an
    // ellipsis.
    if (breaks_line && !(c == '\n' && at > 0 && text[at - 1] == '\r') && ++breaks == lines) {
      // Cut at the break, with an ellipsis only where something follows it.
      std::size_t rest = next;
      // Without this, a text ending in "\r\n" would seem to have something after its last break.
      if (c == '\r' && rest < text.size() && text[rest] == '\n') ++rest;
      return rest < text.size() ? kept + "\u2026" : kept;
    }
    kept.append(text.substr(at, next - at));
    at = next;
  }
  return kept;
}

namespace {

// A built-in page from the resources, its marks filled in.
std::string BuiltInPage(const char* path, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  // From here on the plain name BuiltInPage means this function, which hides the struct of the
  // same name.
  g_autoptr(GBytes) bytes = g_resources_lookup_data(path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  gsize size = 0;
  // An absent resource gives an empty page, as size stays 0.
  const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : "";
  // The view points into bytes, which live until Fill has returned its own copy.
  return Fill(std::string_view(data, size), values);
}

// Escapes both kinds of quotes as well as the angle brackets and the ampersand, so a value can
// also stand in a quoted attribute.
std::string Escaped(const std::string& text) { return Glib::Markup::escape_text(text); }

}  // namespace

std::string ErrorPage(const std::string& address, const std::string& reason) {
  // Shortened first and escaped after: the other way round, the cut could split an entity, and the
  // limit would count entities instead of characters.
  return BuiltInPage("/org/kivo/browser/pages/error.html",
                     {{"@ADDRESS@", Escaped(Readable(address, kErrorPageAddressLength))},
                      {"@REASON@", Escaped(Readable(reason, kErrorPageAddressLength))}});
}

// The player names the file by the last part of its address.
std::string PlayerPage(const std::string& address, bool video) {
  // Splits at slashes only, so a query stays in the name: "/music/song.mp3?x=1" gives
  // "song.mp3?x=1".
  g_autofree char* name = g_path_get_basename(address.c_str());
  // The name is shortened for display, but the address goes in whole, since an ellipsis inside it
  // would make it another address.
  return BuiltInPage("/org/kivo/browser/pages/player.html",
                     {{"@NAME@", Escaped(Readable(name, kErrorPageAddressLength))},
                      {"@ELEMENT@", video ? "video" : "audio"},
                      {"@ADDRESS@", Escaped(address)}});
}

}  // namespace kivo
