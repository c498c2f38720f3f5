// Whether a page's process answers the user, and when a page that does not is ended.
#include "webkit/answer_watch.h"

#include <glibmm/main.h>

#include <algorithm>
#include <utility>

#include "webkit/page_script.h"

namespace kivo {

AnswerWatch::AnswerWatch(WebKitWebView* view, const LoadState& load, std::chrono::milliseconds wait,
                         std::function<bool()> others_asking)
    : view_(view), load_(load), wait_(wait), others_asking_(std::move(others_asking)), script_(view) {}

AnswerWatch::~AnswerWatch() {
  waiting_.disconnect();
  ending_page_.disconnect();
}

void AnswerWatch::Expect(Unanswered end) {
  const std::uint64_t ping = ++pings_;
  // Any end but the view's going is an answer: the process, or the page it moved to, spoke.
  script_.Ping([this, ping] { answered_ = std::max(answered_, ping); });
  awaited_ = Awaited{ping, end, load_.PagesShown()};
  Wait();
}

void AnswerWatch::Wait() {
  waiting_.disconnect();
  waiting_ = Glib::signal_timeout().connect(
      [this] {
        if (!awaited_) return false;  // answered, or another page came in, meanwhile
        awaited_->waited = true;
        Check();
        return false;
      },
      static_cast<unsigned>(wait_.count()));
}

void AnswerWatch::Check() {
  if (!awaited_) return;
  const bool ends = awaited_->end == Unanswered::EndsAnyPage || load_.PagesShown() == awaited_->page;
  if (answered_ >= awaited_->ping || !ends) return awaited_.reset();
  if (!awaited_->waited) return;
  // Asked again later: the engine need not say the process's state again.
  if (webkit_web_view_get_is_web_process_responsive(view_) || others_asking_()) {
    if (!waiting_.connected()) Wait();
    return;
  }
  awaited_.reset();
  EndPageForUser();
}

void AnswerWatch::EndPageForUser() {
  if (ending_page_.connected()) return;
  ending_page_ = Glib::signal_idle().connect([this, page = load_.PagesShown()] {
    // Another page may have come in the meantime.
    if (load_.PagesShown() != page) return false;
    ended_for_user_ = true;
    webkit_web_view_terminate_web_process(view_);
    return false;
  });
}

}  // namespace kivo
