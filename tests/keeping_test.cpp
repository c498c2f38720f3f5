// What the browser keeps for the user on the real engine: files a download would replace,
// logins across restarts, and pages that play instead of failing.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <set>

#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include "support/engine_fixture.h"
#include "webkit/download_window.h"
#include "support/download_windows.h"
#include "support/loopback_server.h"
#include "webkit/downloads.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::Page;
using test::RunUntil;
using test::ShownDownload;

Page Raw(std::string bytes) {
  Page page("");
  page.raw = std::move(bytes);
  return page;
}

Page WithCookies(std::vector<std::pair<std::string, std::string>> headers) {
  Page page("<html><body>cookies set</body></html>");
  page.headers = std::move(headers);
  return page;
}

Page CookieEcho() {
  Page page("");
  page.shows_cookies = true;
  return page;
}

// An MP3 file of about a second of silence: frames of 128 kbit/s at 44.1 kHz whose audio
// data is all zero.
std::string Silence() {
  const std::string header{char(0xFF), char(0xFB), char(0x90), char(0x64)};
  std::string frames;
  for (int i = 0; i < 40; ++i) frames += header + std::string(413, '\0');
  return frames;
}

Page Sound() {
  Page page(Silence());
  page.content_type = "audio/mpeg";
  return page;
}

const std::string kAttachmentHead =
    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"keep.bin\"\r\nConnection: close\r\n";

class KeepingTest : public test::EngineFixture {
 protected:
  // What an answer just given brings has had its turn: the scripted answers come from an idle
  // moment, and the engine tells of what the page did before it answers a script sent after.
  static testing::AssertionResult NothingMore(Form1& w) {
    test::RunPastIdle();
    if (!RunScript(w, "1")) return testing::AssertionFailure() << "the page did not answer";
    test::RunPastIdle();
    return testing::AssertionSuccess();
  }

  // One start of the program over this test's website data, as the entry point makes it: after
  // `visit`, the site's page is sent `cookies`.
  testing::AssertionResult StartSends(const std::string& visit, const std::string& cookies) {
    WebEngine engine(prompter, Separate());
    Program started(ProgramSetup{[&] { return engine.MakeView(); }, prompter, folder / "Favorites", {}, {}, {}, {},
                                 engine.StartNotice()});
    Form1& w = started.OpenPrimaryWindow();
    for (const std::string& address : {std::string("kivo:home"), server.Url(visit), server.Url("/show")}) {
      if (address != "kivo:home") Go(w, address);
      if (testing::AssertionResult loaded = Loaded(w, address); !loaded) return loaded << " at " << address;
    }
    // The engine names the page's title a moment after the page is done.
    if (RunUntil([&] { return Title(w) == cookies; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the page got \"" << Title(w) << "\"";
  }

  // Waits until a download window shows `amount`.
  testing::AssertionResult ShowsAmount(const std::string& amount) {
    if (RunUntil([&] { return ShownDownload() && ShownDownload()->Amount.get_text() == amount; }, kLoadTimeout)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << (ShownDownload() ? ShownDownload()->Amount.get_text() : "no window");
  }

  std::set<std::string> FolderNames() const {
    const auto entries = downloads.Entries();
    return {entries.begin(), entries.end()};
  }

  test::TempFolder downloads;
  test::LoopbackServer server{{
      {"/links", "<html><body>links</body></html>"},
      {"/short.bin", Raw(kAttachmentHead + "Content-Length: 1000000\r\n\r\n" + std::string(1000, 'n'))},
      {"/set", WithCookies({{"Set-Cookie", "login=kept; Max-Age=86400; Path=/"},
                            {"Set-Cookie", "visit=once; Path=/"}})},
      {"/show", CookieEcho()},
      {"/silence.mp3", Sound()},
      {"/endless.bin", [] {
         Page page = Raw(kAttachmentHead + "Content-Length: 200000000\r\n\r\n" + std::string(100000, 'e'));
         page.stalls = true;
         return page;
       }()},
      {"/unsized.bin", [] {
         Page page = Raw(kAttachmentHead + "\r\n" + std::string(100000, 'u'));
         page.stalls = true;
         return page;
       }()},
      {"/whole.bin", Raw(kAttachmentHead + "Content-Length: 5\r\n\r\nwhole")},
      {"/typing", "<html><body><textarea id='t' autofocus></textarea><script>"
                  "addEventListener('beforeunload', e => { if (document.getElementById('t').value) "
                  "{ e.preventDefault(); e.returnValue = ''; } })</script></body></html>"},

  }};
};

// The server promises a million bytes, sends a thousand and hangs up; the engine calls that
// finished.
TEST_F(KeepingTest, ADownloadThatEndsEarlyFailsAndLeavesTheFileThere) {
  Form1& w = OpenHome();
  downloads.Write("keep.bin", "the user's own file");
  prompter.save_paths = {downloads / "keep.bin"};
  Go(w, server.Url("/short.bin"));
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().find("Could not save") == 0; }, kLoadTimeout))
      << w.Text1.get_text();
  EXPECT_EQ(w.Text1.get_text(), "Could not save keep.bin: the connection ended after 1,000 of 1,000,000 bytes");
  // The next download, saved elsewhere, ends only after what the first left had its turn.
  prompter.save_paths = {folder / "whole.bin"};
  Go(w, server.Url("/whole.bin"));
  ASSERT_TRUE(Says(w, "Saved whole.bin"));
  EXPECT_EQ(downloads.Read("keep.bin"), "the user's own file");
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"keep.bin"}));
}

TEST_F(KeepingTest, ClosingTheWindowLetsThePageKeepWhatWasTyped) {
  Form1& w = OpenHome();
  Go(w, server.Url("/typing"));
  ASSERT_TRUE(Loaded(w, server.Url("/typing")));
  ASSERT_TRUE(FocusPage(w));
  ASSERT_TRUE(RunScript(w, "document.getElementById('t').focus()"));
  for (unsigned key : {GDK_KEY_h, GDK_KEY_i}) test::PressKey(w, key);
  ASSERT_TRUE(RunUntil([&] { return Evaluate(w, "document.getElementById('t').value") == "hi"; }));

  const struct {
    const char* name;
    std::function<void()> close;
  } roads[] = {{"the close box", [&] { w.close(); }}, {"Quit", [&] { w.Quit.activate(); }}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    const std::size_t asked = prompter.page_dialogs.size();
    prompter.page_answers = {{false, "", false}};  // Stay
    road.close();
    ASSERT_TRUE(RunUntil([&] { return prompter.page_dialogs.size() == asked + 1 && !prompter.page_dialogs.back()->open; },
                         kLoadTimeout));
    EXPECT_EQ(prompter.page_dialogs.back()->request.kind, PageDialogKind::LeavePage);
    // Past the window's wait for the page, started as it was asked to close.
    test::RunPast(EngineSettings{}.close_wait);
    EXPECT_TRUE(w.get_visible());
    EXPECT_EQ(Evaluate(w, "document.getElementById('t').value"), "hi");
  }

  // Going elsewhere asks too; after Stay the page is as before and may speak again.
  prompter.page_answers = {{false, "", false}};
  Go(w, server.Url("/show"));
  ASSERT_TRUE(RunUntil([&] { return prompter.page_dialogs.back()->request.kind == PageDialogKind::LeavePage &&
                                    !prompter.page_dialogs.back()->open; },
                       kLoadTimeout));
  EXPECT_TRUE(NothingMore(w));
  EXPECT_EQ(server.Requests("GET", "/show"), 0);
  EXPECT_EQ(w.WebBrowser1->LocationURL(), server.Url("/typing"));
  EXPECT_EQ(w.AddressText(), server.Url("/typing"));
  test::RunPastFrame(w);
  EXPECT_EQ(w.Text1.get_text(), "Done");
  EXPECT_TRUE(ProgressAtStart(w));
  const std::size_t shown = prompter.page_dialogs.size();
  ASSERT_TRUE(RunScript(w, "setTimeout(() => alert('still here'), 0)"));
  ASSERT_TRUE(RunUntil([&] { return prompter.page_dialogs.size() == shown + 1; }));
  EXPECT_EQ(prompter.page_dialogs.back()->request.text, "still here");
  prompter.AnswerPageDialog({true, "", false});

  prompter.page_answers = {{true, "", false}};  // Leave
  w.close();
  EXPECT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == 0; }, kLoadTimeout));
}

TEST_F(KeepingTest, ClosingTheLastWindowAsksBeforeEndingADownload) {
  WebEngine engine(prompter, Separate());
  Program program(ProgramSetup{[&] { return engine.MakeView(); }, prompter, folder / "Favorites", {}, {},
                               [&] { return engine.DownloadsRunning(); }, [&] { engine.CancelDownloads(); }});
  Form1& w = program.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  prompter.save_paths = {downloads / "keep.bin"};
  Go(w, server.Url("/endless.bin"));
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().rfind("Downloading keep.bin", 0) == 0; }, kLoadTimeout))
      << w.Text1.get_text();
  ASSERT_TRUE(engine.DownloadsRunning());

  prompter.answers = {Answer::No};
  w.close();
  ASSERT_TRUE(RunUntil([&] { return prompter.asked.size() >= 2; }, kLoadTimeout));
  EXPECT_TRUE(NothingMore(w));
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[1].text, "Downloads are still under way. Closing this window cancels them. Close it anyway?");
  EXPECT_EQ(prompter.asked[1].default_answer, Answer::No);
  EXPECT_TRUE(w.get_visible());
  EXPECT_TRUE(engine.DownloadsRunning());
  EXPECT_FALSE(downloads.Entries().empty());  // its temporaries, still being written

  prompter.answers = {Answer::Yes};
  w.close();
  ASSERT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == 0; }, kLoadTimeout));
  EXPECT_TRUE(RunUntil([&] { return !engine.DownloadsRunning() && downloads.Entries().empty(); }, kLoadTimeout))
      << downloads.Entries().size();
}

TEST_F(KeepingTest, EachDownloadHasAWindowThatCancelsItAndSaysHowItEnded) {
  Form1& w = OpenHome();
  // Under way with a known length; Cancel ends it and leaves nothing behind.
  prompter.save_paths = {downloads / "keep.bin"};
  Go(w, server.Url("/endless.bin"));
  ASSERT_TRUE(ShowsAmount("100.0 KB of 200.0 MB"));
  DownloadWindow& first = *ShownDownload();
  EXPECT_EQ(first.Name.get_text(), "keep.bin");
  EXPECT_TRUE(first.Cancel.get_visible());
  EXPECT_GT(first.Bar.get_fraction(), 0.0);
  EXPECT_TRUE(RunUntil([&] { return first.Pace.get_text().raw().find("/s") != std::string::npos; }))
      << first.Pace.get_text();
  first.Cancel.clicked();
  ASSERT_TRUE(Says(w, "Did not save keep.bin: cancelled"));
  EXPECT_EQ(first.Pace.get_text(), "Not saved: cancelled");
  EXPECT_FALSE(first.Cancel.get_visible());
  EXPECT_TRUE(RunUntil([&] { return downloads.Entries().empty(); })) << downloads.Entries().size();
  first.Close.clicked();
  EXPECT_TRUE(RunUntil([] { return ShownDownload() == nullptr; }));

  // Without a length the bar pulses and the amount stands alone.
  prompter.save_paths = {downloads / "unsized.bin"};
  Go(w, server.Url("/unsized.bin"));
  ASSERT_TRUE(ShowsAmount("100.0 KB"));
  ShownDownload()->Cancel.clicked();
  ASSERT_TRUE(Says(w, "Did not save unsized.bin: cancelled"));
  ShownDownload()->Close.clicked();

  // At the end: how much came, and where the file went or why it failed, in words.
  const struct {
    const char* name;
    std::string path, amount, pace;
  } ends[] = {
      {"saved", "/whole.bin", "5 bytes of 5 bytes", "Saved to " + downloads / "keep.bin"},
      {"cut short", "/short.bin", "1.0 KB of 1.0 MB", "Not saved: the connection ended after 1,000 of 1,000,000 bytes"},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    prompter.save_paths = {downloads / "keep.bin"};
    Go(w, server.Url(end.path));
    ASSERT_TRUE(RunUntil([&] { return ShownDownload() && !ShownDownload()->Cancel.get_visible(); }, kLoadTimeout));
    EXPECT_EQ(ShownDownload()->Amount.get_text(), end.amount);
    EXPECT_EQ(ShownDownload()->Pace.get_text(), end.pace);
    EXPECT_EQ(ShownDownload()->OpenFolder.get_visible(), std::string(end.name) == "saved");
    ShownDownload()->Close.clicked();
    EXPECT_TRUE(RunUntil([] { return ShownDownload() == nullptr; }));
  }
  EXPECT_EQ(downloads.Read("keep.bin"), "whole");
}

// What came while the user chose where to save the file says nothing of the pace since; the
// pace falls while nothing comes; the end shows all that came.
TEST(DownloadWindowText, ThePaceCountsWhatCameWhileTheWindowShowedAndTheEndShowsAll) {
  auto now = std::chrono::steady_clock::time_point{};
  DownloadWindow window(nullptr, "big.bin", [] {}, [] {}, [&] { return now; });
  window.Progress(4'000'000, 10'000'000);
  EXPECT_EQ(window.Pace.get_text(), "");  // no pace yet
  now += std::chrono::milliseconds(1300);
  // The next writings of the figures.
  EXPECT_TRUE(RunUntil([&] { return window.Pace.get_text() == "0 bytes/s"; })) << window.Pace.get_text();
  window.Progress(4'100'000, 10'000'000);
  EXPECT_TRUE(RunUntil([&] { return window.Pace.get_text().raw().find(" KB/s, ") != std::string::npos; }))
      << window.Pace.get_text();
  // The last figures are shown at the end, however soon it comes.
  window.Progress(10'000'000, 10'000'000);
  window.Saved("/tmp/big.bin");
  EXPECT_EQ(window.Amount.get_text(), "10.0 MB of 10.0 MB");
  EXPECT_EQ(window.Bar.get_fraction(), 1.0);

  // Without a length, a full bar at the end all the same.
  DownloadWindow unsized(nullptr, "unsized.bin", [] {}, [] {});
  unsized.Progress(500, 0);
  unsized.Progress(800, 0);
  unsized.Saved("/tmp/unsized.bin");
  EXPECT_EQ(unsized.Amount.get_text(), "800 bytes");
  EXPECT_EQ(unsized.Bar.get_fraction(), 1.0);
}

// The test's desktop has no program for folders.
TEST(DownloadWindowText, AFolderThatCannotBeOpenedIsSaidSoBesideWhereTheFileIs) {
  DownloadWindow window(nullptr, "big.bin", [] {}, [] {});
  window.Saved("/tmp/big.bin");
  window.OpenFolder.clicked();
  EXPECT_EQ(window.Pace.get_text(),
            "Saved to /tmp/big.bin\nThe folder could not be opened: No application is registered as handling this file");
  EXPECT_FALSE(window.OpenFolder.get_visible());
  EXPECT_TRUE(window.Close.get_visible());
}

TEST(DownloadWindowText, SizesAndTimesReadAsPeopleSayThem) {
  const std::pair<std::uint64_t, const char*> sizes[] = {
      {0, "0 bytes"}, {1, "1 byte"}, {999, "999 bytes"}, {1000, "1.0 KB"}, {1500000, "1.5 MB"},
      {999960, "1.0 MB"}, {200000000, "200.0 MB"}, {3000000000000, "3.0 TB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(ReadableSize(bytes), text) << bytes;
  const std::pair<int, const char*> times[] = {
      {0, "1 s left"}, {59, "59 s left"}, {60, "1 min left"}, {61, "2 min left"}, {3600, "1 h left"}, {3601, "2 h left"}};
  for (const auto& [seconds, text] : times) EXPECT_EQ(TimeLeft(std::chrono::seconds(seconds)), text) << seconds;
}

TEST_F(KeepingTest, WhatACrashLeftGoesAtTheNextStartWhereverItWasSaved) {
  const std::string left = downloads / ".big.iso.Q1w2E3.part";
  for (const std::string& path : {left, left + ".wkdownload"}) Glib::file_set_contents(path, "half");
  downloads.Write("big.iso", "the user's own");
  // As a start that crashed while downloading left its list.
  TemporaryList(Separate().cache_folder).Add(left);
  {
    WebEngine next_start(prompter, Separate());
    EXPECT_TRUE(RunUntil([&] { return FolderNames() == std::set<std::string>{"big.iso"}; }))
        << downloads.Entries().size();
  }
  EXPECT_EQ(downloads.Read("big.iso"), "the user's own");
}

// Each start of the program is an engine of its own over the same website data.
TEST_F(KeepingTest, LoginsOutliveTheProgramAndSessionCookiesDoNot) {
  const struct {
    const char* name;
    std::string visit;
    std::string cookies;
  } starts[] = {
      {"the first start sets both", "/set", "login=kept; visit=once"},
      {"the next start has the login alone", "/show", "login=kept"},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    EXPECT_TRUE(StartSends(start.visit, start.cookies));
  }
  EXPECT_TRUE(prompter.asked.empty());
}

// A cookie file the engine cannot read would keep no login, and say so only on the error
// output: it is set aside whole, a new one takes its place, and the user hears of it once.
TEST_F(KeepingTest, AnUnreadableCookieFileIsSetAsideAndLoginsAreKeptAgain) {
  const std::string cookies = Glib::build_filename(Separate().website_data_folder, "cookies.sqlite");
  ASSERT_EQ(g_mkdir_with_parents(Separate().website_data_folder.c_str(), 0700), 0);
  const std::string garbage = "no database at all " + std::string(4096, 'x');
  Glib::file_set_contents(cookies, garbage);
  ASSERT_TRUE(StartSends("/set", "login=kept; visit=once"));
  EXPECT_EQ(Glib::file_get_contents(cookies + ".corrupt"), garbage);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].text.find("set aside as " + cookies + ".corrupt"), std::string::npos)
      << prompter.asked[0].text;
  EXPECT_TRUE(StartSends("/show", "login=kept"));
  EXPECT_EQ(prompter.asked.size(), 1u) << "said again: " << prompter.asked.back().text;
  EXPECT_EQ(Glib::file_get_contents(cookies + ".corrupt"), garbage);
}

TEST_F(KeepingTest, ASoundFilePlaysInTheView) {
  Form1& w = OpenHome();
  Go(w, server.Url("/silence.mp3"));
  ASSERT_TRUE(Loaded(w, server.Url("/silence.mp3")));
  // The engine's own player has the file, and reads it without an error.
  EXPECT_TRUE(RunUntil([&] {
    return Evaluate(w, "(v => v ? v.readyState >= 1 && !v.error : false)(document.querySelector('video, audio'))") ==
           "true";
  }, kLoadTimeout));
  test::RunPastFrame(w);
  EXPECT_EQ(w.Text1.get_text(), "Done");
  EXPECT_NE(Title(w), "Cannot open the page");
  EXPECT_TRUE(ProgressAtStart(w));
}

}  // namespace
}  // namespace kivo
