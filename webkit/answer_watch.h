// Whether a page's process answers the user, and when a page that does not is ended.
#pragma once

#include <gio/gio.h>
#include <sigc++/connection.h>
#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "webkit/load_state.h"
#include "webkit/page_script.h"

namespace kivo {

// A page whose script is busy for good, or goes on putting up dialog after dialog once the
// user has gone elsewhere, holds its process up, and the engine never gets to what the user
// asked for, nor to Stop: the page's process is asked whether it answers, and is ended when it
// does not, so that the user's load goes on in a new one.
class AnswerWatch : public sigc::trackable {
 public:
  // `others_asking` tells whether a window of the same process asks its user something,
  // which holds the process up too.
  AnswerWatch(WebKitWebView* view, const LoadState& load, std::chrono::milliseconds wait,
              std::function<bool()> others_asking);
  ~AnswerWatch();
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;

  // Which page is ended if the process leaves the user's Stop or load unanswered.
  enum class Unanswered {
    EndsPageLeft,  // after a typed address: never the page the user's load brought in meanwhile
    EndsAnyPage,   // after Stop: whatever page holds the process
  };
  // The page's process must answer in a while.
  void Expect(Unanswered end);
  // Ends the page whose process left the question unanswered, once its time is up and the
  // engine finds the process unresponsive too: a page that is only slow, or busy in another
  // process the engine moved to, is left alone. Asked again as the engine's view of the
  // process changes.
  void Check();
  // Ends the page's process for the user's sake, unless another page has come in meanwhile.
  void EndPageForUser();
  // The page's process ended for the user's sake; asked once.
  bool TakeEndedForUser() { return std::exchange(ended_for_user_, false); }

 private:
  struct Awaited {
    std::uint64_t ping;
    Unanswered end;
    std::uint64_t page;   // the page shown as it was sent
    bool waited = false;  // its time is up
  };
  void Wait();

  WebKitWebView* const view_;
  const LoadState& load_;
  const std::chrono::milliseconds wait_;
  std::function<bool()> others_asking_;
  PageScript script_;
  std::uint64_t pings_ = 0, answered_ = 0;    // the pings sent and the last one answered
  std::optional<Awaited> awaited_;
  sigc::connection waiting_;
  sigc::connection ending_page_;  // the page's process is about to be ended
  bool ended_for_user_ = false;   // ... and has been, for the user's sake
};

}  // namespace kivo
