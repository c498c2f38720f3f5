// Real work in web pages on the real engine: where the keyboard goes after the user's load,
// the address box after the page's own questions, windows a page opens, a server's errors.
// Keys come from the X server, as a user's do, through the whole toolkit and the engine.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/x_keys.h"
#include "webkit/page_window.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::Page;
using test::RunUntil;

using test::XKey;
using test::XType;

Page Answer(int status, std::string type, std::string disposition, std::string body) {
  Page page(std::move(body));
  page.status = status;
  page.content_type = std::move(type);
  page.disposition = std::move(disposition);
  return page;
}

// A second of silence as a WAV file: 8 kHz, 8 bits, one channel.
std::string SilentWav() {
  auto little = [](std::uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return text;
  };
  const std::uint32_t samples = 8000;
  return "RIFF" + little(36 + samples, 4) + "WAVEfmt " + little(16, 4) + little(1, 2) + little(1, 2) +
         little(8000, 4) + little(8000, 4) + little(1, 2) + little(8, 2) + "data" + little(samples, 4) +
         std::string(samples, '\x80');
}

class PageWorkTest : public test::EngineFixture {
 protected:
  // The window in front with the focus in its address box, its text selected, as Ctrl+L
  // leaves it.
  testing::AssertionResult InAddressBox(Form1& w) {
    w.present();
    if (!RunUntil([&] { return w.is_active(); })) return testing::AssertionFailure() << "the window is not in front";
    XKey(GDK_KEY_F6);
    if (RunUntil([&] { return w.cboURL.get_entry()->has_focus(); })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the address box did not get the focus";
  }

  // Types an address into the address box and presses Enter.
  testing::AssertionResult TypeAddress(Form1& w, const std::string& address) {
    if (testing::AssertionResult ready = InAddressBox(w); !ready) return ready;
    XType(address);
    XKey(GDK_KEY_Return);
    return testing::AssertionSuccess();
  }

  test::LoopbackServer server{{
      {"/login", "<html><body><form action='/welcome'><input name='user' autofocus></form></body></html>"},
      {"/welcome", "<html><body>welcome</body></html>"},
      {"/long", "<html><body><div style='height:20000px'>long</div><p>end</p></body></html>"},
      {"/slow", test::Late("<html><body>slow</body></html>", 3000)},
      {"/typing", "<html><body><textarea id='t'></textarea><script>"
                  "addEventListener('beforeunload', e => { if (document.getElementById('t').value) "
                  "{ e.preventDefault(); e.returnValue = ''; } })</script></body></html>"},
      {"/show", "<html><body>shown</body></html>"},
      {"/link", "<html><body style='margin:0'><a href='/show' target='_blank' "
                "style='display:block;width:400px;height:300px'>new window</a></body></html>"},
      {"/opener", test::ButtonPage("window.addEventListener('message', e => document.title = e.data);"
                                   "const w = window.open('', '_blank'); w.location.href = '/child'")},
      {"/child", "<html><body><script>opener.postMessage('hello from ' + location.pathname, '*')</script></body></html>"},
      {"/two-at-once", test::ButtonPage("window.open('/show'); window.open('/show')")},
      {"/err500.zip", Answer(500, "application/zip", "attachment; filename=err500.zip", "PK not a file")},
      {"/missing", Answer(404, "text/html", "attachment; filename=missing.html",
                          "<html><body>the server's own words</body></html>")},
      {"/sound.wav", Answer(200, "audio/wav", "", SilentWav())},
      {"/unasked-loading", "<html><body><script>window.open('/show')</script></body></html>"},
      {"/unasked", "<html><body><script>onload = () => setTimeout(() => window.open('/show'), 0)</script></body></html>"},
  }};
};

TEST_F(PageWorkTest, AfterEnterTheKeysGoToThePageAndItsAutofocusField) {
  Form1& w = OpenHome();
  ASSERT_TRUE(TypeAddress(w, server.Url("/login")));
  ASSERT_TRUE(Loaded(w, server.Url("/login")));
  ASSERT_TRUE(RunUntil([&] { return w.WebBrowser1->widget().has_focus(); })) << "the keyboard stayed in the box";
  // As the user sees the caret in the field: the engine puts it there once the page has drawn.
  ASSERT_TRUE(RunUntil([&] { return Evaluate(w, "document.activeElement.name") == "user"; }));
  XType("admin");
  XKey(GDK_KEY_Return);
  EXPECT_TRUE(Loaded(w, server.Url("/welcome?user=admin")));
}

TEST_F(PageWorkTest, AfterEnterEndScrollsTheLongPage) {
  Form1& w = OpenHome();
  ASSERT_TRUE(TypeAddress(w, server.Url("/long")));
  ASSERT_TRUE(Loaded(w, server.Url("/long")));
  ASSERT_TRUE(RunUntil([&] { return w.WebBrowser1->widget().has_focus(); }));
  XKey(GDK_KEY_End);
  EXPECT_TRUE(RunUntil([&] { return Evaluate(w, "scrollY > 10000") == "true"; }, kLoadTimeout));
}

// The user who typed on while the page was coming keeps the keyboard where it was.
TEST_F(PageWorkTest, TypingAgainWhileThePageComesKeepsTheKeyboardInTheBox) {
  Form1& w = OpenHome();
  ASSERT_TRUE(TypeAddress(w, server.Url("/slow")));
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().find("Opening page") == 0; }));
  XKey(GDK_KEY_End);
  ASSERT_TRUE(Loaded(w, server.Url("/slow")));
  EXPECT_TRUE(w.cboURL.get_entry()->has_focus());
}

TEST_F(PageWorkTest, EscapeInTheAddressBoxStopsTheLoad) {
  Form1& w = OpenHome();
  ASSERT_TRUE(TypeAddress(w, server.Url("/slow")));
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().find("Opening page") == 0; }));
  XKey(GDK_KEY_Escape);
  EXPECT_TRUE(Says(w, "Stopped"));
  EXPECT_TRUE(ProgressAtStart(w));
}

// Stay puts the box back at the page shown; the same address again, then Leave, shows the new
// page, and the box names it although the engine named that address already.
TEST_F(PageWorkTest, AfterStayThenLeaveTheBoxNamesThePageThatCameIn) {
  Form1& w = OpenHome();
  Go(w, server.Url("/typing"));
  ASSERT_TRUE(Loaded(w, server.Url("/typing")));
  ASSERT_TRUE(RunScript(w, "document.getElementById('t').value = 'draft'"));
  prompter.page_answers = {{false, "", false}};  // Stay
  Go(w, server.Url("/show"));
  ASSERT_TRUE(RunUntil([&] { return !prompter.page_dialogs.empty() && !prompter.page_dialogs.back()->open; },
                       kLoadTimeout));
  ASSERT_TRUE(RunUntil([&] { return w.AddressText() == server.Url("/typing"); }));
  prompter.page_answers = {{true, "", false}};  // Leave
  Go(w, server.Url("/show"));
  EXPECT_TRUE(Loaded(w, server.Url("/show")));
  EXPECT_EQ(Evaluate(w, "document.body.textContent"), "shown");
}

// A link with a target opens a window of its own; the user's page stays.
TEST_F(PageWorkTest, ALinkToANewWindowOpensItWithItsRealAddressAbove) {
  Form1& w = OpenHome();
  Go(w, server.Url("/link"));
  ASSERT_TRUE(Loaded(w, server.Url("/link")));
  ASSERT_TRUE(ClickButton(w));
  ASSERT_TRUE(RunUntil([&] { return Showing<PageWindow>().size() == 1; }, kLoadTimeout));
  PageWindow& page = *Showing<PageWindow>().front();
  EXPECT_TRUE(RunUntil([&] { return page.AddressText() == server.Url("/show"); }, kLoadTimeout)) << page.AddressText();
  EXPECT_EQ(w.AddressText(), server.Url("/link"));
  EXPECT_EQ(program.OpenBrowserWindows(), 1u);
  page.close();  // its close box
  EXPECT_TRUE(RunUntil([&] { return Showing<PageWindow>().empty(); }, kLoadTimeout));
}

// As a notebook server's New does: a blank window first, filled in by the opener, which the
// new page talks back to; the page closes its window itself.
TEST_F(PageWorkTest, APageFillsTheWindowItOpenedTalksToItAndItClosesItself) {
  Form1& w = OpenHome();
  Go(w, server.Url("/opener"));
  ASSERT_TRUE(Loaded(w, server.Url("/opener")));
  ASSERT_TRUE(ClickButton(w));
  EXPECT_TRUE(RunUntil([&] { return Title(w) == "hello from /child"; }, kLoadTimeout)) << Title(w);
  ASSERT_EQ(Showing<PageWindow>().size(), 1u);
  PageWindow& page = *Showing<PageWindow>().front();
  EXPECT_TRUE(RunUntil([&] { return page.AddressText() == server.Url("/child"); }, kLoadTimeout)) << page.AddressText();
  webkit_web_view_evaluate_javascript(page.EngineView(), "window.close()", -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  EXPECT_TRUE(RunUntil([&] { return Showing<PageWindow>().empty(); }, kLoadTimeout));
}

TEST_F(PageWorkTest, APageOpensAtMostOneWindowForAClickAndNoneByItself) {
  Form1& w = OpenHome();
  Go(w, server.Url("/two-at-once"));
  ASSERT_TRUE(Loaded(w, server.Url("/two-at-once")));
  ASSERT_TRUE(ClickButton(w));
  ASSERT_TRUE(RunUntil([&] { return Showing<PageWindow>().size() == 1; }, kLoadTimeout));
  EXPECT_TRUE(Says(w, "The page tried to open a window; it was blocked."));
  Showing<PageWindow>().front()->close();
  ASSERT_TRUE(RunUntil([&] { return Showing<PageWindow>().empty(); }, kLoadTimeout));

  // While the page loads, and after.
  Go(w, server.Url("/unasked-loading"));
  EXPECT_TRUE(Shows(w, server.Url("/unasked-loading"), "Done. The page tried to open a window; it was blocked."));
  Go(w, server.Url("/unasked"));
  EXPECT_TRUE(Says(w, "The page tried to open a window; it was blocked."));
  // The page's own work is over once it has loaded all of itself, and the program's answer to
  // it has had its idle moment.
  ASSERT_TRUE(PageComplete(w));
  test::RunPastIdle();
  EXPECT_TRUE(Showing<PageWindow>().empty());
}

// A server's error answer is the server's word on the address, never a file to save.
TEST_F(PageWorkTest, AServersErrorAnswerIsShownOrNamedNeverSaved) {
  Form1& w = OpenHome();
  Go(w, server.Url("/err500.zip"));
  EXPECT_TRUE(Shows(w, server.Url("/err500.zip"),
                    "Cannot open " + server.Url("/err500.zip") + ": the server answered 500 Internal Server Error"));
  EXPECT_TRUE(RunUntil([&] { return Title(w) == "Cannot open the page"; }));
  EXPECT_TRUE(ProgressAtStart(w));

  Go(w, server.Url("/missing"));
  EXPECT_TRUE(Loaded(w, server.Url("/missing")));
  EXPECT_EQ(Evaluate(w, "document.body.textContent"), "the server's own words");
  EXPECT_TRUE(prompter.asked.empty()) << prompter.asked.front().text;
}

// The engine shows no page of its own for a WAV file, but plays it in a media element.
TEST_F(PageWorkTest, ASoundFileTheEngineOnlyPlaysInAnElementOpensInThePlayer) {
  Form1& w = OpenHome();
  Go(w, server.Url("/sound.wav"));
  ASSERT_TRUE(Loaded(w, server.Url("/sound.wav")));
  EXPECT_TRUE(RunUntil([&] {
    return Evaluate(w, "(a => a ? a.readyState >= 1 && !a.error : false)(document.querySelector('audio'))") == "true";
  }, kLoadTimeout));
  EXPECT_EQ(Title(w), "sound.wav");
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_TRUE(ProgressAtStart(w));
}

}  // namespace
}  // namespace kivo
