// What the status line and the progress bar say for sequences of the engine's load events,
// and when a page's own loads run away with the window.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "webkit/load_state.h"
#include "webkit/load_watch.h"

namespace kivo {
namespace {

using Step = std::function<void(LoadState&)>;

// Every step copies its arguments into the closure, so a table can hold it and run it later on
// whatever LoadState it is given. The form flag is what PageFromForm reports once the page has
// come in.
Step Navigating(std::string uri, bool form = false) {
  return [=](LoadState& s) { s.Navigating(uri, form); };
}
// An empty address stands for the pointer leaving the link, which brings back the words the link
// had covered.
Step PointingAt(std::string uri) {
  return [=](LoadState& s) { s.PointingAt(uri); };
}
Step Started(std::string uri) {
  return [=](LoadState& s) { s.Started(uri); };
}
Step Redirected(std::string uri) {
  return [=](LoadState& s) { s.Redirected(uri); };
}
Step Committed(std::string uri, std::string original = {}, bool untrusted_certificate = false) {
  return [=](LoadState& s) { s.Committed(uri, original, untrusted_certificate); };
}
Step CommittedUntrusted(std::string uri) { return Committed(uri, {}, true); }
// With newer set, the end belongs to a load that another has replaced, so the row using it expects
// neither a status nor an end of progress.
Step Finished(bool newer = false) {
  return [=](LoadState& s) { s.Finished(newer); };
}
// A failure does not end the progress by itself: rows whose last load step is Failed expect no
// progress end, and where Finished follows it is Finished that adds one.
Step Failed(std::string uri, std::string reason) {
  return [=](LoadState& s) { s.Failed(uri, reason); };
}
Step Stopping() {
  return [](LoadState& s) { s.Stopping(true); };
}
// A remark made during a load is shown at once and then joined to the load's end, as "Done.
// Blocked."; one made after the end stands alone and goes out as a notice straight away.
Step Remark(std::string status) {
  return [=](LoadState& s) { s.Remark(status); };
}
// Separate from Started and Finished. Loading(false) ends in "Done" only when no load of its own
// is under way; otherwise the words wait for Finished or Failed.
Step Loading(bool loading) {
  return [=](LoadState& s) { s.LoadingChanged(loading); };
}
Step ProcessEnded() {
  return [](LoadState& s) { s.ProcessEnded(LoadState::ProcessEnd::Crashed); };
}

std::vector<Step> Redirects(int count, const std::string& uri) {
  return std::vector<Step>(count, Redirected(uri));
}

// One row is a run of steps and everything LoadState is expected to send out during it. The lists
// are compared whole and in order, so an extra or repeated message fails the row just as a missing
// one does.
struct LoadCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> statuses;
  std::vector<std::string> error_pages;  // "address: reason"
  // Counts the ends signalled, which need not match the statuses: a failure followed by its error
  // page has two Finished steps and expects 2, though the second adds no words.
  int progress_ends;
  // A row that leaves this out still checks it: the default means that no notice may be sent.
  std::vector<std::string> notices = {};  // what a screen reader is told at once
};

const std::string kA = "http://a.test/";
// Names the host of kA, so it only fits rows whose untrusted page is at that address.
const std::string kUntrusted = "The certificate of a.test cannot be trusted; you chose to open the site anyway.";

// Rows share no state, even those whose names begin with "...", so each must bring its own steps
// from the start. The row "... and again the next time" runs loading on and off twice and expects
// "Done" once but two progress ends, because the same words are not announced again.
std::vector<LoadCase> Cases() {
  // The number of redirects is taken from the engine limit, so the row still reaches it if the
  // constant changes. The reason handed to Failed is not the one expected: after that many
  // redirects the status and the error page carry kRedirectLoop instead.
  std::vector<Step> loop{Started(kA)};
  for (const Step& step : Redirects(LoadState::kEngineRedirectLimit, kA)) loop.push_back(step);
  loop.push_back(Failed(kA, "too many redirects"));
  return {
      {"a load ends in Done", {Started(kA), Committed(kA), Finished()}, {"Opening page " + kA + "...", "Done"}, {}, 1},
      {"loading that ends before the load's own end says nothing yet",
       {Loading(true), Started(kA), Committed(kA), Loading(false), Finished()}, {"Opening page " + kA + "...", "Done"},
       {}, 1},
      {"a failure's error page says nothing more as it is loading",
       {Loading(true), Started(kA), Loading(false), Failed(kA, "refused"), Loading(true), Started(kA), Committed(kA),
        Loading(false), Finished()},
       {"Opening page " + kA + "...", "Cannot open " + kA + ": refused"}, {kA + ": refused"}, 1,
       {"Cannot open " + kA + ": refused"}},
      {"loading with no load of its own, as for Back within a page, ends in Done",
       {Started(kA), Committed(kA), Finished(), PointingAt("http://b.test/"), Remark("Blocked."), PointingAt(""),
        Loading(true), [](LoadState& s) { s.LocationChanged(kA + "#part"); }, Loading(false)},
       {"Opening page " + kA + "...", "Done", "http://b.test/", "Blocked.", "Done"}, {}, 2, {"Blocked."}},
      {"... and again the next time",
       {Loading(true), Loading(false), Loading(true), Loading(false)}, {"Done"}, {}, 2},
      {"a page under a certificate the user let through says so as it ends",
       {Started(kA), CommittedUntrusted(kA), Finished()}, {"Opening page " + kA + "...", "Done. " + kUntrusted}, {},
       1, {"Done. " + kUntrusted}},
      {"... after what it was kept from, and again as it moves within itself",
       {Started(kA), Remark("Blocked."), CommittedUntrusted(kA), Finished(), Loading(true), Loading(false)},
       {"Opening page " + kA + "...", "Blocked.", "Done. Blocked. " + kUntrusted, "Done. " + kUntrusted}, {}, 2,
       {"Done. Blocked. " + kUntrusted, "Done. " + kUntrusted}},
      {"... but not when stopped, nor for the next page, trusted",
       {Started(kA), CommittedUntrusted(kA), Stopping(), Finished(), Started("http://b.test/"),
        Committed("http://b.test/"), Finished()},
       {"Opening page " + kA + "...", "Stopped", "Opening page http://b.test/...", "Done"}, {}, 2, {"Stopped"}},
      {"a load stopped before it began ends in Stopped",
       {Loading(true), Stopping(), Loading(false)}, {"Stopped"}, {}, 1, {"Stopped"}},
      {"a followed link names its target, not the page left",
       {Navigating("http://b.test/"), Started(kA), Committed("http://b.test/"), Finished()},
       {"Opening page http://b.test/...", "Done"}, {}, 1},
      {"stopped", {Started(kA), Stopping(), Finished()}, {"Opening page " + kA + "...", "Stopped"}, {}, 1, {"Stopped"}},
      {"the end of a replaced load says nothing", {Started(kA), Finished(true)}, {"Opening page " + kA + "..."}, {}, 0},
      {"a failure keeps its reason through its error page",
       {Started(kA), Failed(kA, "refused"), Finished(), Started(kA), Committed(kA), Finished()},
       {"Opening page " + kA + "...", "Cannot open " + kA + ": refused"}, {kA + ": refused"}, 2,
       {"Cannot open " + kA + ": refused"}},
      {"a redirect loop is named",
       loop,
       [] {
         // Three statuses are expected however many redirects the loop holds: the opening, one
         // redirect and the failure.
         std::vector<std::string> said{"Opening page " + kA + "..."};
         said.push_back("Redirecting to " + kA + "...");  // the same words again are no news
         said.push_back("Cannot open " + kA + ": " + kRedirectLoop);
         return said;
       }(),
       {kA + ": " + kRedirectLoop}, 0, {"Cannot open " + kA + ": " + kRedirectLoop}},
      {"a blank page for a port the engine keeps closed is a failure",
       {Navigating("http://a.test:1/"), Started("http://a.test:1/"), Committed("about:blank")},
       {"Opening page http://a.test:1/...", "Cannot open http://a.test:1/: " + std::string(kRestrictedPort)},
       {"http://a.test:1/: " + std::string(kRestrictedPort)}, 0, {"Cannot open http://a.test:1/: " + std::string(kRestrictedPort)}},
      {"back to the blank page the engine kept for such a port, with the address as its original",
       {Started("about:blank"), Committed("about:blank", "http://a.test:1/")},
       {"Opening page about:blank...", "Cannot open http://a.test:1/: " + std::string(kRestrictedPort)},
       {"http://a.test:1/: " + std::string(kRestrictedPort)}, 0, {"Cannot open http://a.test:1/: " + std::string(kRestrictedPort)}},
      {"a link to the blank page from a page on a port is no failure, though the engine names the page left",
       {Navigating("about:blank"), Started("http://a.test:8080/x"), Committed("about:blank", "about:blank"), Finished()},
       {"Opening page about:blank...", "Done"}, {}, 1},
      {"the link under the pointer is shown over the load's words, which come back after",
       {Started(kA), Failed(kA, "refused"), PointingAt("http://b.test/"), PointingAt("")},
       {"Opening page " + kA + "...", "Cannot open " + kA + ": refused", "http://b.test/",
        "Cannot open " + kA + ": refused"},
       {kA + ": refused"}, 0, {"Cannot open " + kA + ": refused"}},
      {"words said while the pointer is on a link show once it leaves",
       {PointingAt("http://b.test/"), Started(kA), Committed(kA), Finished(), PointingAt("")},
       {"http://b.test/", "Done"}, {}, 1},
      {"a navigation the user stayed from is not the next load's",
       {Navigating("http://b.test:1/"), [](LoadState& s) { s.Stayed(); }, Started(kA), Committed("about:blank")},
       {"Opening page " + kA + "..."}, {}, 1},
      {"the blank page itself is no failure",
       {Started("about:blank"), Committed("about:blank", "about:blank"), Finished()},
       {"Opening page about:blank...", "Done"}, {}, 1},
      {"a site on a port of its own that redirects to a blank page is no failure",
       {Started("http://a.test:8080/x"), Redirected("about:blank"), Committed("about:blank"), Finished()},
       {"Opening page http://a.test:8080/x...", "Redirecting to about:blank...", "Done"}, {}, 1},
      {"the end of the page's process ends the load",
       {Started(kA), ProcessEnded(), Finished()},
       {"Opening page " + kA + "...", "The page stopped working. Press Refresh."}, {}, 2,
       {"The page stopped working. Press Refresh."}},
      {"what the page was kept from while loading is said with the load's end",
       {Started(kA), Remark("Blocked."), Committed(kA), Finished()},
       {"Opening page " + kA + "...", "Blocked.", "Done. Blocked."}, {}, 1, {"Done. Blocked."}},
      {"what the page was kept from afterwards is said at once",
       {Started(kA), Committed(kA), Finished(), Remark("Blocked.")},
       {"Opening page " + kA + "...", "Done", "Blocked."}, {}, 1, {"Blocked."}},
  };
}

TEST(LoadState, EachLoadEndsInOneTruthfulState) {
  for (const LoadCase& row : Cases()) {
    SCOPED_TRACE(row.name);
    // A fresh state for each row, with the handlers connected before the first step so that
    // nothing sent is missed.
    LoadState state;
    std::vector<std::string> statuses, error_pages;
    int progress_ends = 0;
    // Each status said; a change of the address alone says no new one.
    std::string location;
    state.Changed.connect([&] {
      // exchange stores the new address and hands back the old one, so the test is whether the
      // address moved since the last signal. Started(kA) leaves it empty and its status is
      // recorded; Committed(kA) moves it from empty to kA and is skipped. A status arriving in the
      // same signal as a new address is therefore not recorded.
      if (state.Location() != std::exchange(location, state.Location())) return;
      statuses.push_back(state.Status());
    });
    // Joined in the same "address: reason" form that the rows use.
    state.ErrorPageDue.connect(
        [&](const std::string& uri, const std::string& reason) { error_pages.push_back(uri + ": " + reason); });
    state.ProgressEnd.connect([&] { ++progress_ends; });
    std::vector<std::string> notices;
    state.Notice.connect([&](const std::string& text) { notices.push_back(text); });
    for (const Step& step : row.steps) step(state);
    // EXPECT rather than ASSERT, so a failing row reports all its mismatches and the rows after it
    // still run.
    EXPECT_EQ(notices, row.notices);
    EXPECT_EQ(statuses, row.statuses);
    EXPECT_EQ(error_pages, row.error_pages);
    EXPECT_EQ(progress_ends, row.progress_ends);
  }
}

// The window hears once of each change of the status line or the address, and the address
// follows the page that came in.
TEST(LoadState, EachChangeIsToldOnce) {
  // One state runs through all the rows, unlike the table above, so their order matters: each
  // starts from the address and status that the row before left.
  LoadState state;
  int told = 0;
  state.Changed.connect([&] { ++told; });
  const struct {
    const char* name;
    Step step;
    // Signals sent by this step alone, since the count is set back to zero before each row.
    int told;
    // The address after the step. It stays empty while a load has only started, and an empty
    // address reported later does not clear it.
    std::string location;
  } rows[] = {
      {"a load starts", Started(kA), 1, ""},
      {"its page comes in", Committed(kA), 1, kA},
      {"it ends", Finished(), 1, kA},
      {"the same address again says nothing", [](LoadState& s) { s.LocationChanged(kA); }, 0, kA},
      {"no address says nothing", [](LoadState& s) { s.LocationChanged(""); }, 0, kA},
      {"a move within the page", [](LoadState& s) { s.LocationChanged(kA + "#part"); }, 1, kA + "#part"},
      {"a page shown already", [](LoadState& s) { s.ShownAlready("kivo:home"); }, 1, "kivo:home"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    told = 0;
    row.step(state);
    EXPECT_EQ(told, row.told);
    EXPECT_EQ(state.Location(), row.location);
  }
  // Neither the move within the page nor the page shown already leaves other words in place of the
  // finished load's.
  EXPECT_EQ(state.Status(), "Done");
}

TEST(LoadState, RefreshKnowsAFormResultAndAnEndedProcess) {
  LoadState state;
  // The same address is loaded twice, first as a form result and then plainly, so the answer has
  // to come from the latest navigation and not from the address.
  for (const Step& step : {Navigating(kA, true), Started(kA), Committed(kA), Finished()}) step(state);
  EXPECT_TRUE(state.PageFromForm());
  for (const Step& step : {Navigating(kA), Started(kA), Committed(kA), Finished()}) step(state);
  EXPECT_FALSE(state.PageFromForm());
  // The first call builds the step and the second runs it on the state.
  ProcessEnded()(state);
  EXPECT_TRUE(state.ProcessGone());
  // Starting a load is enough to clear the mark; no page has to come in first.
  Started(kA)(state);
  EXPECT_FALSE(state.ProcessGone());
}

TEST(RunawayLoads, AHundredLoadsOfThePagesOwnWithinTenSecondsRunAway) {
  using Clock = RunawayLoads::Clock;
  // Times are worked out from a fixed point and passed in, so the test never waits.
  const Clock::time_point start{};
  const struct {
    const char* name;
    std::chrono::milliseconds apart;
    bool ran_away;
  } rows[] = {
      {"a hundred in under ten seconds", std::chrono::milliseconds(50), true},
      {"a hundred, one every tenth of a second and a bit", std::chrono::milliseconds(102), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RunawayLoads loads;
    bool ran_away = false;
    // Only the answer to the last load is kept. With a hundred loads there are 99 gaps: 99 x 50 ms
    // is 4.95 s, inside the ten seconds, while 99 x 102 ms is 10.098 s, just outside.
    for (std::size_t i = 0; i < RunawayLoads::kMost; ++i) ran_away = loads.PageStarted(start + i * row.apart);
    EXPECT_EQ(ran_away, row.ran_away);
  }
  RunawayLoads loads;
  // Stops one load short of the number that runs away, all at the same instant. The user's act
  // then has to wipe the count, or the next load would complete it.
  for (std::size_t i = 0; i + 1 < RunawayLoads::kMost; ++i) loads.PageStarted(start);
  loads.UserActed();
  EXPECT_FALSE(loads.PageStarted(start));
}

// News keeps a load from being called silent however often it comes; without news the
// notice comes a notice time after the last of it, and the end a limit after it. News heard as
// the watch gives up starts a wait of its own.
TEST(SilenceWatch, TheNoticeAndTheEndCountFromTheLastNews) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  // Both times count from the last news, so giving up is due at 240 ms and not at 80 + 240.
  constexpr auto kNotice = 80ms, kLimit = 240ms;
  SilenceWatch watch(kNotice, kLimit, [](std::chrono::milliseconds) { return false; });
  std::vector<std::pair<std::string, Clock::duration>> told;
  // Set just before each call to Heard, so the times measured here do not come out shorter than
  // the watch's own wait.
  Clock::time_point last_news;
  const auto since = [&] { return Clock::now() - last_news; };
  bool heard_at_the_end = false;
  watch.Silent.connect([&] { told.emplace_back("silent", since()); });
  watch.GaveUp.connect([&] {
    told.emplace_back("gave up", since());
    // The first giving up is answered with news, which starts a second round; the second returns
    // here, or the rounds would go on without end. The time is recorded before last_news moves, so
    // it belongs to the round that just ended.
    if (std::exchange(heard_at_the_end, true)) return;
    last_news = Clock::now();
    watch.Heard();
  });
  const auto run_for = [](Clock::duration time) {
    // Turns the main loop without blocking, so the watch's timers can fire while the clock decides
    // when to stop.
    for (const auto end = Clock::now() + time; Clock::now() < end;) g_main_context_iteration(nullptr, FALSE);
  };
  // Twelve pieces of news 20 ms apart last 240 ms, three times the notice time, yet no single gap
  // comes near 80 ms.
  for (int i = 0; i < 12; ++i) {
    last_news = Clock::now();
    watch.Heard();
    run_for(kNotice / 4);
  }
  EXPECT_TRUE(told.empty());
  // Two rounds of 240 ms and 160 ms to spare.
  run_for(2 * kLimit + kNotice * 2);
  // Must stop the test on a mismatch, because the loop below indexes kinds by the entries of told.
  ASSERT_EQ(told.size(), 4u);
  const char* const kinds[] = {"silent", "gave up", "silent", "gave up"};
  for (std::size_t i = 0; i < told.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(told[i].first, kinds[i]);
    // Even entries are notices, due from 78 ms to under 160 ms; odd ones are endings, due from 238
    // ms to under 320 ms. A limit counted from the notice instead of the news would come at 320 ms
    // and fail.
    EXPECT_GE(told[i].second, (i % 2 == 0 ? kNotice : kLimit) - 2ms);
    EXPECT_LT(told[i].second, (i % 2 == 0 ? kNotice : kLimit) + kNotice);
  }
  watch.Ended();
}

}  // namespace
}  // namespace kivo
