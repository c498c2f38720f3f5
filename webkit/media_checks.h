// Whether sound or video the engine shows no page for plays in a player page of ours or is saved.
#pragma once

#include <webkit2/webkit2.h>

#include "webkit/page_script.h"
#include "webkit/user_load.h"

namespace kivo {

// The engine shows no page for some sound and video files its media element plays: the
// response's decision waits while the element is asked whether it plays the type. A file it
// plays comes in a player page in place of the load, any other is saved.
class MediaChecks {
 public:
  MediaChecks(WebKitWebView* view, UserLoad& user_load) : view_(view), user_load_(user_load), script_(view) {}
  MediaChecks(const MediaChecks&) = delete;
  MediaChecks& operator=(const MediaChecks&) = delete;

  // Decides the main page's response once the media element has answered.
  void Decide(WebKitResponsePolicyDecision* decision);

 private:
  WebKitWebView* const view_;
  UserLoad& user_load_;
  PageScript script_;
};

}  // namespace kivo
