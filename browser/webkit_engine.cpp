/*
 * Owns the web context that views are made from, answers addresses of the "kivo" scheme from
 * resources built into the program, and words load failures for the user. State holds the context
 * and at most one warm view: Warm fills that slot, and MakeView, the timeout or the destructor
 * empties it through TakeWarmView. Whoever empties it must destroy the view. FailureReason and
 * CertificateReason supply the sentences that end up in ErrorPage's template.
 */
#include <gio/gio.h>
#include <glibmm/markup.h>
#include <glibmm/ustring.h>
#include <libsoup/soup.h>

#include <array>
#include <string_view>
#include <utility>

#include "browser/settings.h"
#include "browser/webkit_adaptor.h"

namespace kivo {

// With a null related view the new one is made straight from the engine's context; otherwise it is
// created as related to that view and shares its web process.
std::unique_ptr<WebView> MakeWebKitView(WebEngine::State& engine, WebKitWebView* related);

namespace {

struct BuiltInPage {
  std::string_view path;
  const char* resource;
  const char* mime_type;
};

constexpr std::array<BuiltInPage, 2> kBuiltInPages{{
    {"home", "/org/kivo/browser/pages/home.html", "text/html"},
    {"logo", "/org/kivo/browser/icons/kivo-browser-128.png", "image/png"},
}};

// A request is finished once, either with a stream or with an error. A known path whose resource
// cannot be found leaves the loop and gets the same "not found" answer as an unknown path.
void ServeBuiltInPage(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  for (const BuiltInPage& page : kBuiltInPages) {
    // The null test comes first because comparing a string_view with a null pointer is undefined.
    if (path && page.path == path) {
      g_autoptr(GBytes) bytes = g_resources_lookup_data(page.resource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
      if (!bytes) break;
      // The stream takes its own reference to the bytes, and the request its own to the stream, so
      // both may be released here while WebKit is still reading.
      g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
      webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                       page.mime_type);
      return;
    }
  }
  g_autoptr(GError) error =
      g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No built-in page \"%s\"", path ? path : "");
  webkit_uri_scheme_request_finish_error(request, error);
}

// The signal belongs to the context, so a download begun in any of its views arrives here.
void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, WebEngine::State* engine) {
  StartDownload(*engine, download);
}

// The page with each mark replaced once, in one pass: a value can never be taken for a mark.
std::string Fill(std::string_view page, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  // Each round takes the mark that comes first in the page, not first in the list. With page
  // "a@X@b" and value "1" the mark is at 1, so filled becomes "a1", done becomes 1 + 3 = 4, and
  // the tail "b" follows. Marks must not be empty: one would be found at done again and again, and
  // the loop would never end.
  std::string filled;
  std::size_t done = 0;
  while (true) {
    // npos is the largest value of its type, so a mark that is not found fails the comparison
    // below and found stays null.
    std::size_t next = std::string_view::npos;
    const std::pair<std::string_view, std::string>* found = nullptr;
    for (const auto& value : values) {
      const std::size_t at = page.find(value.first, done);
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

// Invalid bytes are replaced first because the escaping expects UTF-8. A "<" in an address then
// becomes "&lt;" and is shown as text instead of starting a tag.
std::string Escaped(const std::string& text) { return Glib::Markup::escape_text(Glib::ustring(text).make_valid()); }

// Destroying the widget does not free it while a reference is held; the unref drops the one Warm
// took. Null is accepted because TakeWarmView returns it when nothing is waiting.
void Destroy(WebKitWebView* view) {
  if (!view) return;
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
}

}  // namespace

WebEngine::State::State(Prompter& prompter, std::chrono::milliseconds warm_view_lifetime)
    : prompter(prompter), context(webkit_web_context_new()), warm_view_lifetime(warm_view_lifetime) {
  // The sandbox setting has to be made before the context starts its first web process.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "kivo", ServeBuiltInPage, nullptr, nullptr);
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), this);
}

WebEngine::State::~State() {
  // The handler holds a plain pointer to this State, so it goes first. The warm view is then
  // destroyed while the context is still held.
  g_signal_handlers_disconnect_by_data(context, this);
  Destroy(TakeWarmView());
  g_object_unref(context);
}

// Passes the view's reference to the caller and cancels the timeout, which could otherwise fire
// later and destroy a view made by a later Warm.
WebKitWebView* WebEngine::State::TakeWarmView() {
  if (warm_view_timeout) g_source_remove(warm_view_timeout);
  warm_view_timeout = 0;
  return std::exchange(warm_view, nullptr);
}

WebEngine::WebEngine(Prompter& prompter, std::chrono::milliseconds warm_view_lifetime)
    : state_(std::make_unique<State>(prompter, warm_view_lifetime)) {}
WebEngine::~WebEngine() = default;

void WebEngine::Warm() {
  // A second call while a view is waiting changes nothing, and does not extend its lifetime
  // either.
  if (state_->warm_view) return;
  // A new widget has a floating reference. No container will adopt this one, so it is sunk here
  // and held by State.
  state_->warm_view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(state_->context)));
  webkit_web_view_load_uri(state_->warm_view, kProductHomepage);
  // The source keeps a plain pointer to State. That holds because the destructor goes through
  // TakeWarmView, which removes the source.
  state_->warm_view_timeout = g_timeout_add(
      static_cast<guint>(state_->warm_view_lifetime.count()),
      [](gpointer state) -> gboolean {
        auto* engine = static_cast<State*>(state);
        engine->warm_view_timeout = 0;  // GLib removes the source as this returns
        Destroy(engine->TakeWarmView());
        return G_SOURCE_REMOVE;
      },
      state_.get());
}

std::unique_ptr<WebView> WebEngine::MakeView() {
  // Null when Warm was not called or its view has expired; the new view then starts without a
  // related one.
  WebKitWebView* warm = state_->TakeWarmView();
  std::unique_ptr<WebView> view = MakeWebKitView(*state_, warm);
  // The warm view has done its work once its process is shared with the new one.
  Destroy(warm);
  return view;
}

// These two are named because the view also uses them directly, for failures where the engine
// gives no reason of its own.
const char* const kRedirectLoop = "the site sends the browser round in a circle";
const char* const kRestrictedPort = "the address uses a port that browsers keep closed for safety";

// Goes from the particular to the general: an exact row, then any TLS error, then the error's own
// message, then "unknown error". G_IO_ERROR_NOT_FOUND, for one, has no row and shows its own
// message. A null error matches no row and ends at "unknown error".
std::string FailureReason(const GError* error) {
  struct Known {
    GQuark domain;
    int code;
    const char* reason;
  };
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
  for (const Known& row : known) {
    if (g_error_matches(error, row.domain, row.code)) return row.reason;
  }
  if (error && error->domain == G_TLS_ERROR) return "the secure connection failed";
  return error && error->message ? error->message : "unknown error";
}

// Several flags can be set at once; their texts are joined in table order. Unknown authority plus
// expired gives both sentences with "; " between them, while a flag without a row, such as
// G_TLS_CERTIFICATE_GENERIC_ERROR, alone gives "it is not valid".
std::string CertificateReason(GTlsCertificateFlags errors) {
  const std::pair<GTlsCertificateFlags, const char*> known[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "it is not signed by an authority this computer trusts (it may be self-signed)"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "it was made for another site's name"},
      {G_TLS_CERTIFICATE_EXPIRED, "it has expired"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "it is not valid yet"},
      {G_TLS_CERTIFICATE_REVOKED, "it has been revoked"},
      {G_TLS_CERTIFICATE_INSECURE, "it uses an insecure algorithm"},
  };
  std::string reason;
  for (const auto& [flag, text] : known) {
    if (!(errors & flag)) continue;
    if (!reason.empty()) reason += "; ";
    reason += text;
  }
  return reason.empty() ? "it is not valid" : reason;
}

std::string ErrorPage(const std::string& address, const std::string& reason) {
  g_autoptr(GBytes) bytes =
      g_resources_lookup_data("/org/kivo/browser/pages/error.html", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  // Stays 0 if the template cannot be found, which makes the result an empty page. Otherwise the
  // length is needed because the bytes need not end in a null.
  gsize size = 0;
  const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : "";
  return Fill(std::string_view(data, size), {{"@ADDRESS@", Escaped(address)}, {"@REASON@", Escaped(reason)}});
}

}  // namespace kivo
