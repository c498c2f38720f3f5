/*
 * Serves fixed pages from a libsoup server that runs in the test's own event loop, so requests are
 * answered only while that loop turns. Handle counts a request, looks up its path and passes the
 * page to Answer, at once or from a timeout. Answer fills in a normal response or leaves raw bytes
 * to AnswerRaw and Trickle, which take the connection away from libsoup. The timeouts hold plain
 * pointers into the Impl, so the destructor removes them before anything else goes.
 */
#include "support/loopback_server.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <stdexcept>
#include <vector>

namespace kivo::test {

// The handler and the timeouts keep the address of this object and of pages in its map, so it must
// stay in place, and `pages` must not change once the server listens.
struct LoopbackServer::Impl {
  std::map<std::string, Page> pages;
  // Keyed by method and path. Requests for paths without a page are counted too.
  std::map<std::pair<std::string, std::string>, int> requests;
  SoupServer* server = nullptr;
  unsigned port = 0;
  bool tls = false;
  // Holds ids of live sources only: a timeout that ends takes its own id out, because
  // g_source_remove complains about an id that no longer exists.
  std::vector<guint> delayed;  // answers still to come, and bytes still to trickle
  // Each entry owns a reference, which the destructor gives up.
  std::vector<GIOStream*> stalled;  // connections kept open and silent

  // Writes the bytes as the whole answer and hangs up, or stalls.
  void AnswerRaw(SoupServerMessage* message, const std::string& bytes, bool stall = false) {
    // From here on libsoup sends nothing on this connection, so the client gets exactly these
    // bytes, and the stream is ours to close and release.
    GIOStream* connection = soup_server_message_steal_connection(message);
    g_output_stream_write_all(g_io_stream_get_output_stream(connection), bytes.data(), bytes.size(), nullptr,
                              nullptr, nullptr);
    if (stall) {
      stalled.push_back(connection);
      return;
    }
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
  }

  // The raw answer, then the body's bytes one at a time, round and round, while the server runs.
  void Trickle(SoupServerMessage* message, const Page& page) {
    AnswerRaw(message, page.raw, true);
    struct Bytes {
      Impl* server;
      GOutputStream* out;
      const std::string* body;
      std::size_t next = 0;
      guint source = 0;
    };
    // AnswerRaw has just pushed this connection, so back() is the right one. The stream and the
    // body are borrowed; the timeout's destroy notify frees only the struct.
    auto* bytes = new Bytes{this, g_io_stream_get_output_stream(stalled.back()), &page.body};
    bytes->source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(page.trickle_ms),
        [](gpointer data) -> gboolean {
          auto* bytes = static_cast<Bytes*>(data);
          // `next` only grows and the remainder wraps it: a body of "abc" goes out as a, b, c, a
          // and so on. The body must not be empty, since its size is the divisor.
          const char byte = (*bytes->body)[bytes->next++ % bytes->body->size()];
          if (g_output_stream_write_all(bytes->out, &byte, 1, nullptr, nullptr, nullptr)) return G_SOURCE_CONTINUE;
          std::erase(bytes->server->delayed, bytes->source);  // the browser hung up
          return G_SOURCE_REMOVE;
        },
        bytes, [](gpointer data) { delete static_cast<Bytes*>(data); });
    delayed.push_back(bytes->source);
  }

  // The first case that applies wins: a redirect goes before raw bytes, and those before cut_off.
  // With raw bytes, trickle_ms goes before stalls. The status and the further headers count only
  // in the last case.
  void Answer(SoupServerMessage* message, const Page& page) {
    if (!page.redirect.empty()) {
      soup_server_message_set_redirect(message, 302, page.redirect.c_str());
      return;
    }
    if (!page.raw.empty() && page.trickle_ms > 0) return Trickle(message, page);
    if (!page.raw.empty()) return AnswerRaw(message, page.raw, page.stalls);
    // For a body of 20 bytes the header promises 20 * 100 + 100000 = 102000, so the client is
    // still waiting for more when the connection closes.
    if (page.cut_off) {
      // Headers promising far more than comes, the body, and then the connection closes.
      return AnswerRaw(message, "HTTP/1.1 200 OK\r\nContent-Type: " + page.content_type +
                                    (page.disposition.empty() ? "" : "\r\nContent-Disposition: " + page.disposition) +
                                    "\r\nContent-Length: " + std::to_string(page.body.size() * 100 + 100000) +
                                    "\r\n\r\n" + page.body);
    }
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    if (!page.disposition.empty()) soup_message_headers_replace(headers, "Content-Disposition", page.disposition.c_str());
    // Appended rather than replaced, so that one name can come several times, as Set-Cookie may.
    for (const auto& [name, value] : page.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    std::string body = page.body;
    if (page.shows_cookies) {
      const char* cookie =
          soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
      body = "<html><head><title>" + std::string(cookie ? cookie : "none") + "</title></head><body></body></html>";
    }
    soup_server_message_set_status(message, page.status, nullptr);
    // The body is a local string, so libsoup has to take a copy.
    soup_server_message_set_response(message, page.content_type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
  }

  static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // libsoup passes the query separately from the path, so "/a?x=1" is counted as "/a" and finds
    // the page of "/a".
    ++self->requests[{soup_server_message_get_method(message), path}];
    auto found = self->pages.find(path);
    if (found == self->pages.end()) {
      soup_server_message_set_status(message, 404, nullptr);
      return;
    }
    const Page& page = found->second;
    if (page.delay_ms == 0) {
      self->Answer(message, page);
      return;
    }
    // Without the pause libsoup would send the response as soon as this handler returns, before
    // Answer has filled it in.
    soup_server_message_pause(message);
    struct Later {
      Impl* server;
      SoupServerMessage* message;
      const Page* page;
      guint source = 0;
    };
    auto* later = new Later{self, message, &page};
    later->source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(page.delay_ms),
        [](gpointer data) -> gboolean {
          auto* later = static_cast<Later*>(data);
          std::erase(later->server->delayed, later->source);
          later->server->Answer(later->message, *later->page);
          soup_server_message_unpause(later->message);
          return G_SOURCE_REMOVE;
        },
        later, [](gpointer data) { delete static_cast<Later*>(data); });
    self->delayed.push_back(later->source);
  }
};

LoopbackServer::LoopbackServer(std::map<std::string, Page> pages, Kind kind) : impl_(std::make_unique<Impl>()) {
  // A body of "redirect:/next" becomes a redirect to "/next"; 9 is the length of the prefix. This
  // changes the pages in place, so it comes before they are moved into the Impl.
  for (auto& [path, page] : pages) {
    if (page.body.rfind("redirect:", 0) == 0) page.redirect = page.body.substr(9);
  }
  impl_->pages = std::move(pages);
  impl_->tls = kind == Kind::SelfSigned;
  GTlsCertificate* certificate = nullptr;
  if (impl_->tls) {
    GError* error = nullptr;
    certificate = g_tls_certificate_new_from_files(KIVO_TEST_FIXTURES "/loopback-cert.pem",
                                                   KIVO_TEST_FIXTURES "/loopback-key.pem", &error);
    if (!certificate) throw std::runtime_error(error->message);
  }
  impl_->server = soup_server_new("tls-certificate", certificate, nullptr);
  // The server holds its own reference to the certificate.
  if (certificate) g_object_unref(certificate);
  // A null path registers the handler for every path, so unknown ones reach Handle as well and get
  // their 404 there.
  soup_server_add_handler(impl_->server, nullptr, &Impl::Handle, impl_.get(), nullptr);
  const int options = SOUP_SERVER_LISTEN_IPV4_ONLY | (impl_->tls ? SOUP_SERVER_LISTEN_HTTPS : 0);
  // Port 0 lets the system pick a free port, so servers running side by side do not collide. The
  // port chosen is read back below for the addresses.
  soup_server_listen_local(impl_->server, 0, static_cast<SoupServerListenOptions>(options), nullptr);
  GSList* uris = soup_server_get_uris(impl_->server);
  impl_->port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  // A second host on the same port, for what differs from one site to another.
  g_autoptr(GSocketAddress) second = g_inet_socket_address_new_from_string(kSecondHost, impl_->port);
  // The IPv4 flag is for calls that choose the address family themselves; here the address settles
  // it. The HTTPS flag stays, so both hosts speak the same scheme.
  soup_server_listen(impl_->server, second, static_cast<SoupServerListenOptions>(options & ~SOUP_SERVER_LISTEN_IPV4_ONLY),
                     nullptr);
}

LoopbackServer::~LoopbackServer() {
  // An answer still to come would reach a message the server has freed.
  for (guint source : impl_->delayed) g_source_remove(source);
  // These connections were taken from libsoup, so disconnecting the server would not close them.
  for (GIOStream* connection : impl_->stalled) {
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  soup_server_disconnect(impl_->server);
  g_object_unref(impl_->server);
}

std::string LoopbackServer::Url(const std::string& path) const {
  return (impl_->tls ? "https://" : "http://") + Typed(path);
}

std::string LoopbackServer::OtherHostUrl(const std::string& path) const {
  return (impl_->tls ? "https://" : "http://") + std::string(kSecondHost) + ":" + std::to_string(impl_->port) + path;
}

std::string LoopbackServer::Typed(const std::string& path) const {
  return "127.0.0.1:" + std::to_string(impl_->port) + path;
}

// A request that never came gives 0, and asking adds no entry.
int LoopbackServer::Requests(const std::string& method, const std::string& path) const {
  auto found = impl_->requests.find({method, path});
  return found == impl_->requests.end() ? 0 : found->second;
}

Page Late(std::string body, int delay_ms) {
  Page page(std::move(body));
  page.delay_ms = delay_ms;
  return page;
}

// The script lands inside a double-quoted attribute, so it must not contain double quotes itself;
// single quotes are fine.
std::string ButtonPage(const std::string& script) {
  return "<html><body style='margin:0'><button style='width:400px;height:300px' onclick=\"" + script +
         "\">go</button></body></html>";
}

std::string ScriptPage(const std::string& script) {
  return "<html><body>script<script>" + script + "</script></body></html>";
}

std::string RefusingUrl() {
  // A port that was free a moment ago and has nobody listening now.
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
  // The socket is bound but never listens. Binding to port 0 makes the system choose the port, and
  // closing the socket gives it back.
  g_socket_bind(socket, any_port, FALSE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
  const guint16 port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(any_port);
  g_object_unref(loopback);
  g_socket_close(socket, nullptr);
  g_object_unref(socket);
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

}  // namespace kivo::test
