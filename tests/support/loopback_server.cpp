#include "support/loopback_server.h"

#include <libsoup/soup.h>

namespace kivo::test {

struct LoopbackServer::Impl {
  std::map<std::string, std::string> pages;
  SoupServer* server = nullptr;
  unsigned port = 0;

  static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto page = self->pages.find(path);
    if (page == self->pages.end()) {
      soup_server_message_set_status(message, 404, nullptr);
      return;
    }
    const std::string& body = page->second;
    if (body.rfind("redirect:", 0) == 0) {
      soup_server_message_set_redirect(message, 302, body.substr(9).c_str());
      return;
    }
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(), body.size());
  }
};

LoopbackServer::LoopbackServer(std::map<std::string, std::string> pages) : impl_(std::make_unique<Impl>()) {
  impl_->pages = std::move(pages);
  impl_->server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(impl_->server, nullptr, &Impl::Handle, impl_.get(), nullptr);
  soup_server_listen_local(impl_->server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
  GSList* uris = soup_server_get_uris(impl_->server);
  impl_->port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LoopbackServer::~LoopbackServer() {
  soup_server_disconnect(impl_->server);
  g_object_unref(impl_->server);
}

std::string LoopbackServer::Url(const std::string& path) const { return "http://" + Typed(path); }
std::string LoopbackServer::Typed(const std::string& path) const {
  return "127.0.0.1:" + std::to_string(impl_->port) + path;
}

}  // namespace kivo::test
