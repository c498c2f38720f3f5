// Pages that would leave the browser saying nothing true for good: addresses it does not open
// for them, servers that stop answering, scripts that go from address to address by
// themselves. Each road ends with a status line that says what happened.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::Page;
using test::RunUntil;
using test::ScriptPage;

// Tells the server, and waits for its answer, before it keeps its process busy for a minute.
constexpr const char* kBusy =
    "const began = new XMLHttpRequest(); began.open('GET', '/began', false); began.send(); "
    "for (const end = Date.now() + 60000; Date.now() < end;) {}";

// An answer that promises a thousand bytes of `type` and sends `start`, keeping the connection
// open: silent after that, or with a byte every `trickle_ms`.
Page Hanging(const std::string& type, const std::string& start, int trickle_ms = 0) {
  Page page(" ");
  page.raw = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: 1000\r\n\r\n" + start;
  page.stalls = true;
  page.trickle_ms = trickle_ms;
  return page;
}

class RunawayPageTest : public test::EngineFixture {
 protected:
  test::LoopbackServer server{{
      {"/to-data", ScriptPage("setTimeout(() => location = 'data:text/html,<p>hi</p>', 100)")},
      {"/hop", ScriptPage("location.replace('/hop?' + (Number(location.search.slice(1)) + 1))")},
      {"/two", "<html><body>two</body></html>"},
      // Busy for a minute once it is in, and while it loads; the server hears when it begins.
      {"/busy", ScriptPage("setTimeout(() => { " + std::string(kBusy) + " }, 100)")},
      {"/busy-loading", ScriptPage(kBusy)},
      {"/began", "began"},
      {"/silent", Hanging("text/html", "<html><body>")},
      {"/trickling", Hanging("text/html", "<html><body>", 100)},
      {"/silent-picture", "<html><body>a picture <img src='/silent.png'></body></html>"},
      {"/trickling-picture", "<html><body>a picture <img src='/trickling.png'></body></html>"},
      {"/silent.png", Hanging("image/png", "")},
      {"/trickling.png", Hanging("image/png", "", 100)},
  }};
};

TEST_F(RunawayPageTest, APagesOwnTripToADataAddressSaysTheBrowserDoesNotOpenIt) {
  Form1& w = OpenHome();
  Go(w, server.Url("/to-data"));
  EXPECT_TRUE(Says(w, "The page asked for data:text/html,<p>hi</p>, an address the browser does not open from "
                      "web pages"));
  EXPECT_TRUE(ProgressAtStart(w));
  EXPECT_EQ(w.AddressText(), server.Url("/to-data"));
  // The user's own data address still opens.
  Go(w, "data:text/html,typed");
  EXPECT_TRUE(Loaded(w, "data:text/html,typed"));
}

TEST_F(RunawayPageTest, APageGoingFromAddressToAddressByItselfIsStoppedTillTheUserActs) {
  Form1& w = OpenHome();
  Go(w, server.Url("/hop"));
  ASSERT_TRUE(Says(w, "The page was stopped: it went from address to address by itself."));
  EXPECT_TRUE(ProgressAtStart(w));
  // A hop on its way as the page was stopped may still come in; none after it.
  ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(EngineView(w)); }));
  const int hops = server.Requests("GET", "/hop");
  // A further hop would be told of before the page answers a script sent after it.
  ASSERT_TRUE(RunScript(w, "1"));
  test::RunPastIdle();
  test::RunPastFrame(w);
  EXPECT_EQ(w.Text1.get_text(), "The page was stopped: it went from address to address by itself.");
  Go(w, server.Url("/two"));
  EXPECT_TRUE(Loaded(w, server.Url("/two")));
  // The next page's request reached the server after any hop sent before it.
  EXPECT_EQ(server.Requests("GET", "/hop"), hops);
}

// A page's script that keeps its process busy would hold the window for good: the process is
// ended when it does not answer the user's typed address or Stop.
TEST_F(RunawayPageTest, ABusyPageDoesNotKeepTheUserFromGoingElsewhereOrStopping) {
  WebEngine quick(prompter, Separate({.unanswered_wait = std::chrono::milliseconds(500)}));
  Program program(ProgramSetup{[&] { return quick.MakeView(); }, prompter, folder / "Favorites", {}});
  Form1& w = program.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  Go(w, server.Url("/busy"));
  ASSERT_TRUE(Loaded(w, server.Url("/busy")));
  ASSERT_TRUE(RunUntil([&] { return server.Requests("GET", "/began") == 1; }));
  Go(w, server.Url("/two"));
  EXPECT_TRUE(Loaded(w, server.Url("/two")));

  Go(w, server.Url("/busy-loading"));
  ASSERT_TRUE(RunUntil([&] { return server.Requests("GET", "/began") == 2; }));
  w.Command3.clicked();  // Stop
  EXPECT_TRUE(Says(w, "The page was not answering and was stopped. Press Refresh."));
  EXPECT_TRUE(ProgressAtStart(w));
}

TEST_F(RunawayPageTest, ASilentServerIsSaidToBeAndItsLoadFailsInTheEnd) {
  WebEngine patient(prompter, Separate({.server_silence_notice = std::chrono::milliseconds(500),
                                        .server_silence_limit = std::chrono::milliseconds(2000)}));
  Program program(ProgramSetup{[&] { return patient.MakeView(); }, prompter, folder / "Favorites", {}});
  Form1& w = program.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  Go(w, server.Url("/silent"));
  EXPECT_TRUE(Says(w, "Waiting for 127.0.0.1: the server is not answering..."));
  EXPECT_TRUE(Shows(w, server.Url("/silent"), "Cannot open " + server.Url("/silent") + ": the server stopped answering"));
  EXPECT_TRUE(RunUntil([&] { return Title(w) == "Cannot open the page"; }));
  EXPECT_TRUE(ProgressAtStart(w));
}

// The engine tells of no bytes that come for a part of the page, nor of a page's first few
// hundred bytes, which it reads before it shows anything: a server sending a byte now and then
// answers all the same, slowly, and its load is not given up; a silent one is said to be so.
TEST_F(RunawayPageTest, AServerSendingAByteNowAndThenIsSaidToAnswerSlowly) {
  const EngineSettings settings{.server_silence_notice = std::chrono::milliseconds(500),
                                .server_silence_limit = std::chrono::milliseconds(2000)};
  WebEngine patient(prompter, Separate(settings));
  Program program(ProgramSetup{[&] { return patient.MakeView(); }, prompter, folder / "Favorites", {}});
  Form1& w = program.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  const std::string stopped = "Stopped: a part of the page never came, its server stopped answering";
  const struct {
    const char* path;
    std::string waiting;
    std::string after_the_limit;  // empty: the load goes on
  } rows[] = {
      {"/trickling", "Waiting for 127.0.0.1: the server is answering slowly...", ""},
      {"/trickling-picture", "Waiting for the rest of the page: a server is answering slowly...", ""},
      {"/silent-picture", "Waiting for the rest of the page: a server is not answering...", stopped},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    Go(w, server.Url(row.path));
    EXPECT_TRUE(Says(w, row.waiting));
    if (row.after_the_limit.empty()) {
      test::RunPast(settings.server_silence_limit);
      EXPECT_EQ(w.Text1.get_text(), row.waiting);
      EXPECT_TRUE(webkit_web_view_is_loading(EngineView(w)));
    } else {
      EXPECT_TRUE(Says(w, row.after_the_limit));
      EXPECT_TRUE(ProgressAtStart(w));
    }
  }
}

}  // namespace
}  // namespace kivo
