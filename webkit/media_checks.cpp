// Whether sound or video the engine shows no page for plays in a player page of ours or is saved.
#include "webkit/media_checks.h"

#include <memory>
#include <string>

#include "webkit/pages.h"
#include "webkit/policy.h"

namespace kivo {

void MediaChecks::Decide(WebKitResponsePolicyDecision* response_decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  const std::string type = TextOf(webkit_uri_response_get_mime_type(response));
  std::shared_ptr<WebKitPolicyDecision> decision(WEBKIT_POLICY_DECISION(g_object_ref(response_decision)),
                                                 g_object_unref);
  auto checked = [this, decision, uri = TextOf(webkit_uri_response_get_uri(response)),
                  video = type.starts_with("video/"), turn = user_load_.Turn()](const auto& answer) {
    // Another load has started since, or the user went elsewhere: this one's page is not wanted.
    if (turn != user_load_.Turn()) return webkit_policy_decision_ignore(decision.get());
    // An answer that did not come says the engine does not play it.
    if (!answer || answer->empty()) return webkit_policy_decision_download(decision.get());
    user_load_.Instead([this, uri, video] {
      webkit_web_view_load_alternate_html(view_, PlayerPage(uri, video).c_str(), uri.c_str(), nullptr);
    });
    webkit_policy_decision_ignore(decision.get());
  };
  script_.Ask(MediaCheckScript(type), "kivo-media-check", std::move(checked));
}

}  // namespace kivo
