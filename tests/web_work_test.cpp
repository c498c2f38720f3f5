// The browser's everyday work on the real engine: downloads, failed loads, Stop, untrusted
// certificates, forms sent again and addresses for other programs.
#include <gdk/gdkkeysyms.h>
#include <giomm/appinfo.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <set>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/x_keys.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::Page;
using test::RunUntil;

// The disposition header makes the engine download the body instead of showing it, and suggests
// test.zip whatever the address is: /cut.zip is offered under that name too.
Page Attachment(std::string body) {
  Page page(std::move(body));
  page.content_type = "application/zip";
  page.disposition = "attachment; filename=test.zip";
  return page;
}

Page CutOff(Page page) {
  page.cut_off = true;
  return page;
}

// Has no disposition header, so the content type alone turns it into a download and the suggested
// name has to come from the address.
Page Binary(std::string body) {
  Page page(std::move(body));
  page.content_type = "application/octet-stream";
  return page;
}

class WebWorkTest : public test::EngineFixture {
 protected:
  // Lists whatever is in the folder, hidden or temporary files included, so comparing it with an
  // exact set also shows that a download left nothing extra behind.
  std::set<std::string> FolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(downloads.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Opens a page with a link to `path` and follows the link.
  void FollowLinkTo(Form1& w, const std::string& path) {
    // The download starts from an ordinary page, which gives the tests a known address that should
    // still be shown afterwards.
    Go(w, server.Url("/links"));
    ASSERT_TRUE(Loaded(w, server.Url("/links")));
    const std::string script = "location.href = '" + path + "'";
    // No callback is passed: the script's result does not matter, and the caller waits for the
    // status text that the navigation leads to.
    webkit_web_view_evaluate_javascript(EngineView(w), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  }

  test::TempFolder downloads;
  const std::string refusing = test::RefusingUrl();  // before the pages that link to it
  test::LoopbackServer server{{
      {"/links", "<html><body>links</body></html>"},
      {"/test.zip", Attachment("new bytes")},
      {"/cut.zip", CutOff(Attachment(std::string(4000, 'x')))},
      {"/files/data.bin", Binary("binary bytes")},
      {"/slow", test::Late("<html><body>slow</body></html>", 4000)},
      {"/stopper", test::ScriptPage("setInterval(() => window.stop(), 200)")},
      {"/loop", "redirect:/loop"},
      {"/form", "<html><body><form method='post' action='/result'><input name='a' value='1'></form></body></html>"},
      {"/result", "<html><body>sent</body></html>"},
      {"/notify", test::ButtonPage("Notification.requestPermission().then(p => document.title = p)")},
      {"/where", test::ButtonPage("navigator.geolocation.getCurrentPosition(() => document.title = 'located', "
                         "e => document.title = 'refused ' + e.code)")},
      {"/clipboard", test::ButtonPage("navigator.clipboard.readText().then(() => document.title = 'read', "
                             "() => document.title = 'denied')")},
      {"/words", "<html><body><p>kiwi apple Kiwi</p><p>pear KIWI</p><input id='field'></body></html>"},
      {"/to-blank", LinkPage("about:blank")},
      {"/to-nowhere", LinkPage(refusing)},
      {"/parts", LinkPage("#part", "<p id='part' style='margin-top:3000px'>part</p>")},
  }};
  // The same page from another origin: another port of the same host.
  test::LoopbackServer other_port{{
      {"/where", test::ButtonPage("navigator.geolocation.getCurrentPosition(() => document.title = 'located', "
                         "e => document.title = 'refused ' + e.code)")},
  }};

  // A page whose top left corner, 400 x 200 pixels, is one link to `address`, `more` below it.
  static std::string LinkPage(const std::string& address, const std::string& more = "") {
    return "<html><body style='margin:0'><a href='" + address +
           "' style='display:block;width:400px;height:200px'>go</a>" + more + "</body></html>";
  }
};

TEST_F(WebWorkTest, AnAttachmentReplacesAFileOnlyOnceTheUserAgreed) {
  Form1& w = OpenHome();
  downloads.Write("test.zip", "old bytes");
  prompter.save_paths = {downloads / "test.zip"};
  std::string while_asked;
  // Runs while the save box is open, so it captures the file's content before the user has agreed
  // to anything.
  prompter.while_asking = [&] { while_asked = downloads.Read("test.zip"); };

  FollowLinkTo(w, "/test.zip");
  ASSERT_TRUE(Says(w, "Saved test.zip"));
  EXPECT_EQ(while_asked, "old bytes");
  EXPECT_EQ(downloads.Read("test.zip"), "new bytes");
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"test.zip"}));  // no temporary file left
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].kind, "save");
  EXPECT_EQ(prompter.asked[0].text, "test.zip");
  // The page that was shown stays, and the progress bar is back at its start.
  EXPECT_TRUE(Shows(w, server.Url("/links"), "Saved test.zip"));
  EXPECT_TRUE(ProgressAtStart(w));
}

TEST_F(WebWorkTest, ACancelledDownloadLeavesTheFolderAsItWas) {
  Form1& w = OpenHome();
  downloads.Write("test.zip", "old bytes");
  prompter.save_paths = {""};
  FollowLinkTo(w, "/test.zip");
  ASSERT_TRUE(Says(w, "Did not save test.zip"));
  // The next download, saved elsewhere, ends only after what the first left had its turn.
  prompter.save_paths = {folder / "second.zip"};
  FollowLinkTo(w, "/test.zip");
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().rfind("Saved ", 0) == 0; }, kLoadTimeout)) << w.Text1.get_text();
  EXPECT_EQ(downloads.Read("test.zip"), "old bytes");
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"test.zip"}));
  EXPECT_TRUE(ProgressAtStart(w));
}

TEST_F(WebWorkTest, ADownloadTheServerCutsOffLeavesNoPartialFile) {
  Form1& w = OpenHome();
  downloads.Write("test.zip", "old bytes");
  prompter.save_paths = {downloads / "test.zip"};
  // The server's suggested name and the chosen path are both test.zip, so the broken download aims
  // at a file that already exists and must survive.
  FollowLinkTo(w, "/cut.zip");
  // Only the start of the message is compared, since the reason after the colon is not fixed here.
  // find() == 0 ties the match to the beginning of the text.
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().find("Could not save test.zip: ") == 0; }, kLoadTimeout))
      << w.Text1.get_text();
  EXPECT_EQ(downloads.Read("test.zip"), "old bytes");
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"test.zip"}));
}

TEST_F(WebWorkTest, AFileTheEngineCannotShowIsSavedUnderTheAddressName) {
  Form1& w = OpenHome();
  prompter.save_paths = {downloads / "data.bin"};
  FollowLinkTo(w, "/files/data.bin");
  ASSERT_TRUE(Says(w, "Saved data.bin"));
  ASSERT_FALSE(prompter.asked.empty());
  // The name is the last segment of /files/data.bin.
  EXPECT_EQ(prompter.asked[0].text, "data.bin");
  EXPECT_EQ(downloads.Read("data.bin"), "binary bytes");
}

TEST_F(WebWorkTest, AFailedLoadSaysWhyAndShowsTheErrorPage) {
  Form1& w = OpenHome();
  const struct {
    const char* name;
    std::string address;
    std::string reason;
  } rows[] = {
      {"refused", test::RefusingUrl(), "the server refused the connection"},
      {"redirect loop", server.Url("/loop"), "the site sends the browser round in a circle"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Go(w, row.address);
    const std::string status = "Cannot open " + row.address + ": " + row.reason;
    ASSERT_TRUE(Shows(w, row.address, status));
    EXPECT_TRUE(RunUntil([&] { return Title(w) == "Cannot open the page"; })) << Title(w);
    EXPECT_TRUE(ProgressAtStart(w));
    ASSERT_TRUE(PageComplete(w));
    test::RunPastFrame(w);
    EXPECT_EQ(w.Text1.get_text(), status);  // no "Done" follows
  }

  // Refresh tries the address again; Back leaves the error page.
  std::vector<std::string> statuses;
  w.WebBrowser1->StatusTextChange.connect([&](const std::string& text) { statuses.push_back(text); });
  w.Command6.clicked();
  ASSERT_TRUE(RunUntil([&] { return !statuses.empty() && statuses.back().find("Cannot open") == 0 &&
                                    !webkit_web_view_is_loading(EngineView(w)); },
                       kLoadTimeout));
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Redirecting to " + server.Url("/loop") + "..."),
            statuses.end());
  w.Command1.clicked();
  EXPECT_TRUE(RunUntil([&] { return w.AddressText() != server.Url("/loop") && !webkit_web_view_is_loading(EngineView(w)); },
                       kLoadTimeout));
  EXPECT_EQ(w.AddressText(), rows[0].address);

  // A page the server sends for a missing address is a page all the same.
  Go(w, server.Url("/missing"));
  EXPECT_TRUE(Loaded(w, server.Url("/missing")));
}

TEST_F(WebWorkTest, AnAddressOnAPortTheEngineKeepsClosedFails) {
  Form1& w = OpenHome();
  // The engine shows a blank page for it and reports nothing.
  const std::string address = "http://127.0.0.1:1/";
  Go(w, address);
  ASSERT_TRUE(Shows(w, address, "Cannot open " + address + ": the address uses a port that browsers keep closed for safety"));
  EXPECT_TRUE(RunUntil([&] { return Title(w) == "Cannot open the page"; })) << Title(w);
  ASSERT_TRUE(PageComplete(w));
  test::RunPastFrame(w);
  EXPECT_NE(w.Text1.get_text(), "Done");

  // Back to it from the next page, the address fails again, as it says.
  Go(w, server.Url("/"));
  ASSERT_TRUE(Loaded(w, server.Url("/")));
  w.Command1.clicked();
  EXPECT_TRUE(Shows(w, address, "Cannot open " + address + ": the address uses a port that browsers keep closed for safety"));
}

// A page served from a port is left for a link to the blank page: the engine still names the
// page being left as that load starts, and the blank page is no sign of a closed port.
TEST_F(WebWorkTest, ALinkToTheBlankPageFromAPageOnAPortOpensIt) {
  Form1& w = OpenHome();
  Go(w, server.Url("/to-blank"));
  ASSERT_TRUE(Loaded(w, server.Url("/to-blank")));
  ASSERT_TRUE(FocusPage(w));
  test::ClickAt(w.WebBrowser1->widget(), 100, 100);
  EXPECT_TRUE(Loaded(w, "about:blank"));
  EXPECT_NE(Title(w), "Cannot open the page");
}

// The status line names the link under the pointer and, once the pointer leaves it, says
// again how the load ended: a failure stays said while its error page shows.
TEST_F(WebWorkTest, TheLinkUnderThePointerLeavesTheLoadsWordsAlone) {
  Form1& w = OpenHome();
  Go(w, server.Url("/to-nowhere"));
  ASSERT_TRUE(Loaded(w, server.Url("/to-nowhere")));
  ASSERT_TRUE(FocusPage(w));
  // Whether the pointer is over a link, as the engine says after the view's own handler heard it.
  bool on_link = false;
  g_signal_connect(EngineView(w), "mouse-target-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitHitTestResult* hit, guint, bool* link) {
                     *link = webkit_hit_test_result_context_is_link(hit);
                   }),
                   &on_link);
  test::XPointerTo(w.WebBrowser1->widget(), 100, 100);
  ASSERT_TRUE(Says(w, refusing));
  test::XClick();
  const std::string failed = "Cannot open " + refusing + ": the server refused the connection";
  ASSERT_TRUE(RunUntil([&] { return Title(w) == "Cannot open the page"; }, kLoadTimeout)) << Title(w);
  // The pointer is still over the link's place; off it, the failure is said again.
  test::XPointerTo(w.WebBrowser1->widget(), 600, 400);
  ASSERT_TRUE(RunUntil([&] { return !on_link; }, kLoadTimeout));
  EXPECT_TRUE(Shows(w, refusing, failed));
  g_signal_handlers_disconnect_by_data(EngineView(w), &on_link);
}

TEST_F(WebWorkTest, StopEndsTheLoad) {
  Form1& w = OpenHome();
  Go(w, server.Url("/slow"));
  ASSERT_TRUE(Says(w, "Opening page " + server.Url("/slow") + "..."));
  w.Command3.clicked();
  ASSERT_TRUE(Says(w, "Stopped"));
  EXPECT_TRUE(RunUntil([&] { return ProgressAtStart(w) && !webkit_web_view_is_loading(EngineView(w)); }));
  // A script's answer from the page comes after every word the engine had for the stopped load.
  ASSERT_TRUE(RunScript(w, "1"));
  test::RunPastFrame(w);
  EXPECT_EQ(w.Text1.get_text(), "Stopped");
  EXPECT_TRUE(ProgressAtStart(w));
}

// The engine reports no load for a step through the history between two addresses of one page:
// each ends as a load does all the same.
TEST_F(WebWorkTest, BackAndForwardWithinAPageEndAsALoadDoes) {
  Form1& w = OpenHome();
  const std::string page = server.Url("/parts");
  Go(w, page);
  ASSERT_TRUE(Loaded(w, page));
  ASSERT_TRUE(FocusPage(w));
  test::XPointerTo(w.WebBrowser1->widget(), 100, 100);
  test::XClick();
  ASSERT_TRUE(RunUntil([&] { return w.AddressText() == page + "#part"; }, kLoadTimeout)) << w.AddressText();
  // Off the link, whose address would show over the load's words as the page goes back up.
  test::XPointerTo(w.WebBrowser1->widget(), 600, 100);
  const struct {
    const char* name;
    std::function<void()> step;
    std::string address;
  } steps[] = {
      {"Back from a part of the page", [&] { w.Command1.clicked(); }, page},
      {"Forward to it", [&] { w.Command2.clicked(); }, page + "#part"},
      {"an address the page gave itself", [&] { ASSERT_TRUE(RunScript(w, "history.pushState({}, '', '/parts/moved')")); },
       server.Url("/parts/moved")},
      {"Back from it", [&] { w.Back.activate(); }, page + "#part"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.step();
    EXPECT_TRUE(Loaded(w, step.address));
    EXPECT_TRUE(ProgressAtStart(w));
  }
}

// A load the user started is cancelled by something other than Stop or another load (here the
// page left behind, which the engine lets stop it): it is tried twice more, then named as failed.
TEST_F(WebWorkTest, AUserLoadCancelledBehindTheUsersBackIsTriedAgainThenSaidToHaveFailed) {
  Form1& w = OpenHome();
  Go(w, server.Url("/stopper"));
  ASSERT_TRUE(Loaded(w, server.Url("/stopper")));
  Go(w, server.Url("/slow"));
  const std::string failed = "Cannot open " + server.Url("/slow") + ": the load was cancelled";
  EXPECT_TRUE(Shows(w, server.Url("/slow"), failed));
  EXPECT_EQ(server.Requests("GET", "/slow"), 3);
  // A further try would start from an idle moment after the engine's report of the load's
  // end, which comes before the page answers a script sent after it.
  ASSERT_TRUE(RunScript(w, "1"));
  test::RunPastIdle();
  test::RunPastFrame(w);
  EXPECT_FALSE(webkit_web_view_is_loading(EngineView(w)));
  EXPECT_EQ(w.Text1.get_text(), failed);
}

// The user's last command stayed within its page (Back to a part of it): a load the page then
// starts and stops itself is the page's own, and nothing of the user's is run again.
TEST_F(WebWorkTest, APagesOwnLoadItStopsIsNotTakenForTheUsers) {
  Form1& w = OpenHome();
  Go(w, server.Url("/links"));
  ASSERT_TRUE(Loaded(w, server.Url("/links")));
  Go(w, server.Url("/links#part"));
  ASSERT_TRUE(Loaded(w, server.Url("/links#part")));
  w.Command1.clicked();
  ASSERT_TRUE(Loaded(w, server.Url("/links")));
  ASSERT_TRUE(RunScript(w, "location = '/slow'; setTimeout(() => { window.stop(); document.title = 'stopped'; }, 300)"));
  ASSERT_TRUE(RunUntil([&] { return server.Requests("GET", "/slow") == 1; }, kLoadTimeout));
  // The page says when it has stopped its load; a try again would go out from an idle moment
  // after the engine's report, and the page answers a script only after that report.
  ASSERT_TRUE(RunUntil([&] { return Title(w) == "stopped"; }, kLoadTimeout)) << Title(w);
  ASSERT_TRUE(RunScript(w, "1"));
  test::RunPastIdle();
  test::RunPastFrame(w);
  EXPECT_FALSE(webkit_web_view_is_loading(EngineView(w)));
  EXPECT_EQ(w.AddressText(), server.Url("/links"));
  EXPECT_EQ(server.Requests("GET", "/slow"), 1);
  EXPECT_EQ(w.Text1.get_text().find("Cannot open"), std::string::npos) << w.Text1.get_text();
}

TEST_F(WebWorkTest, RefreshAsksBeforeSendingAFormAgain) {
  Form1& w = OpenHome();
  Go(w, server.Url("/form"));
  ASSERT_TRUE(Loaded(w, server.Url("/form")));
  webkit_web_view_evaluate_javascript(EngineView(w), "document.forms[0].submit()", -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  ASSERT_TRUE(Loaded(w, server.Url("/result")));
  ASSERT_EQ(server.Requests("POST", "/result"), 1);

  prompter.answers = {Answer::No};
  w.Command6.clicked();
  ASSERT_TRUE(RunUntil([&] { return !prompter.asked.empty(); }, kLoadTimeout));
  // The answer comes from an idle moment, and a request the page makes after it reaches the
  // server after any the answer sent.
  test::RunPastIdle();
  ASSERT_TRUE(RunScript(w, "fetch('/links'); 1"));
  ASSERT_TRUE(RunUntil([&] { return server.Requests("GET", "/links") == 1; }, kLoadTimeout));
  EXPECT_EQ(server.Requests("POST", "/result"), 1);
  EXPECT_EQ(w.AddressText(), server.Url("/result"));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "This page was sent with form data. Send it again?");
  EXPECT_EQ(prompter.asked[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(prompter.asked[0].default_answer, Answer::No);

  prompter.answers = {Answer::Yes};
  w.Command6.clicked();
  ASSERT_TRUE(RunUntil([&] { return server.Requests("POST", "/result") == 2; }, kLoadTimeout));
  EXPECT_TRUE(Loaded(w, server.Url("/result")));
}

TEST_F(WebWorkTest, AnAddressNoProgramOpensLeavesThePage) {
  Form1& w = OpenHome();
  Go(w, "tel:+4930123");
  ASSERT_TRUE(Says(w, "No program on this computer opens tel:+4930123"));
  // The address goes back to the page still shown, and no box comes up: the status line alone
  // tells the user.
  EXPECT_EQ(w.AddressText(), "kivo:home");
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(WebWorkTest, OnlyTheProgramsATestInstallsOpenOtherAddresses) {
  // Handlers installed by earlier tests may still be registered, so the check is on the id's
  // prefix and not on an empty list. rfind with position 0 tests only the start of the string.
  for (const auto& program : Gio::AppInfo::get_all()) {
    EXPECT_EQ(program->get_id().rfind("kivo-test-", 0), 0u) << program->get_id();
  }
  Form1& w = OpenHome();
  Go(w, "ftp://b");
  EXPECT_TRUE(Says(w, "No program on this computer opens ftp://b"));
  EXPECT_TRUE(prompter.asked.empty());
}

// Asked once per site and kind while the program runs; reading the clipboard is never allowed.
TEST_F(WebWorkTest, APageAsksBeforeUsingWhatIsTheUsers) {
  Form1& w = OpenHome();
  const struct {
    const char* name;
    std::string path;
    Answer answer;
    std::string question, title;
  } rows[] = {
      {"notifications allowed", "/notify", Answer::Yes, "Let " + server.Typed("") + " show notifications?", "granted"},
      {"location refused", "/where", Answer::No, "Let " + server.Typed("") + " know your location?", "refused 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    prompter.asked.clear();
    prompter.answers = {row.answer};
    Go(w, server.Url(row.path));
    ASSERT_TRUE(Loaded(w, server.Url(row.path)));
    ASSERT_TRUE(FocusPage(w));
    test::ClickAt(w.WebBrowser1->widget(), 60, 60);
    ASSERT_TRUE(RunUntil([&] { return Title(w) == row.title; }, kLoadTimeout)) << Title(w);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, row.question);
    EXPECT_EQ(prompter.asked[0].default_answer, Answer::No);
    // The answer holds for the site while the program runs.
    w.Command6.clicked();
    ASSERT_TRUE(RunUntil([&] { return Title(w).empty(); }, kLoadTimeout));
    ASSERT_TRUE(Loaded(w, server.Url(row.path)));
    test::ClickAt(w.WebBrowser1->widget(), 60, 60);
    ASSERT_TRUE(RunUntil([&] { return Title(w) == row.title; }, kLoadTimeout)) << Title(w);
    EXPECT_EQ(prompter.asked.size(), 1u);
  }
  // An answer belongs to its origin: the same host on another port is asked again.
  prompter.asked.clear();
  prompter.answers = {Answer::No};
  Go(w, other_port.Url("/where"));
  ASSERT_TRUE(Loaded(w, other_port.Url("/where")));
  test::ClickAt(w.WebBrowser1->widget(), 60, 60);
  ASSERT_TRUE(RunUntil([&] { return Title(w) == "refused 1"; }, kLoadTimeout)) << Title(w);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "Let " + other_port.Typed("") + " know your location?");

  prompter.asked.clear();
  Go(w, server.Url("/clipboard"));
  ASSERT_TRUE(Loaded(w, server.Url("/clipboard")));
  test::ClickAt(w.WebBrowser1->widget(), 60, 60);
  ASSERT_TRUE(RunUntil([&] { return Title(w) == "denied"; }, kLoadTimeout)) << Title(w);
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(WebWorkTest, ThePagesOwnKeysFindAndZoom) {
  Form1& w = OpenHome();
  Go(w, server.Url("/words"));
  ASSERT_TRUE(Loaded(w, server.Url("/words")));
  ASSERT_TRUE(FocusPage(w));

  // What a search found is told to a user who cannot see the status line too.
  std::vector<std::string> notices;
  w.WebBrowser1->StatusNotice.connect([&](const std::string& text) { notices.push_back(text); });
  prompter.inputs = {"kiwi"};
  test::PressKey(w, GDK_KEY_f, Gdk::CONTROL_MASK);
  ASSERT_TRUE(Says(w, "3 matches for kiwi"));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "Find in page:");
  EXPECT_EQ(prompter.asked[0].title, "");
  prompter.inputs = {"plum"};
  test::PressKey(w, GDK_KEY_f, Gdk::CONTROL_MASK);
  ASSERT_TRUE(Says(w, "plum not found"));
  EXPECT_EQ(prompter.asked[1].default_text, "kiwi");  // the last search
  // The engine answers searches in turn: once the next is told, all of the last has been.
  prompter.inputs = {"kiwi"};
  test::PressKey(w, GDK_KEY_f, Gdk::CONTROL_MASK);
  ASSERT_TRUE(Says(w, "3 matches for kiwi"));
  EXPECT_EQ(notices, (std::vector<std::string>{"3 matches for kiwi", "plum not found", "3 matches for kiwi"}));

  test::PressKey(w, GDK_KEY_plus, Gdk::CONTROL_MASK | Gdk::SHIFT_MASK);
  EXPECT_TRUE(RunUntil([&] { return webkit_web_view_get_zoom_level(EngineView(w)) > 1.05; }));
  test::PressKey(w, GDK_KEY_0, Gdk::CONTROL_MASK);
  EXPECT_TRUE(RunUntil([&] { return webkit_web_view_get_zoom_level(EngineView(w)) == 1.0; }));

  // A key that a text field in the page takes stays the page's.
  ASSERT_TRUE(RunScript(w, "document.getElementById('field').focus()"));
  const std::size_t asked = prompter.asked.size();
  ASSERT_TRUE(RunScript(
      w, "document.addEventListener('keydown', e => { if (e.key == 'F5') { e.preventDefault(); document.title = 'kept'; } })"));
  std::vector<std::string> statuses;
  w.WebBrowser1->StatusTextChange.connect([&](const std::string& text) { statuses.push_back(text); });
  test::PressKey(w, GDK_KEY_F5);
  // The page had the key; the engine tells whether the page took it before it answers a script
  // sent after, and a load of the page the key started would reach the server before the
  // page's own request sent after it.
  ASSERT_TRUE(RunUntil([&] { return Title(w) == "kept"; }, kLoadTimeout)) << Title(w);
  ASSERT_TRUE(RunScript(w, "fetch('/links'); 1"));
  ASSERT_TRUE(RunUntil([&] { return server.Requests("GET", "/links") == 1; }, kLoadTimeout));
  EXPECT_TRUE(statuses.empty()) << statuses.front();
  EXPECT_EQ(server.Requests("GET", "/words"), 1);
  EXPECT_EQ(prompter.asked.size(), asked);
}

class CertificateTest : public test::EngineFixture {
 protected:
  static std::string Question() {
    return "The certificate of 127.0.0.1 cannot be trusted: it is not signed by an authority this computer trusts "
           "(it may be self-signed). Someone may be pretending to be this site. Open it anyway?";
  }
  // What the status line says of a page of `secure` not opened for its certificate.
  std::string Refused(const std::string& path) const {
    return "Cannot open " + secure.Url(path) +
           ": the certificate of 127.0.0.1 cannot be trusted: it is not signed by an authority this computer trusts (it "
           "may be self-signed)";
  }
  test::LoopbackServer secure{{{"/", "<html><body>secure</body></html>"}, {"/other", "<html><body>other</body></html>"}},
                              test::LoopbackServer::Kind::SelfSigned};
};

TEST_F(CertificateTest, NoShowsTheErrorPageAndIsNotAskedAgain) {
  Form1& w = OpenHome();
  prompter.answers = {Answer::No};
  Go(w, secure.Url("/"));
  ASSERT_TRUE(Shows(w, secure.Url("/"), Refused("/")));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, Question());
  EXPECT_EQ(prompter.asked[0].default_answer, Answer::No);
  EXPECT_TRUE(RunUntil([&] { return Title(w) == "Cannot open the page"; })) << Title(w);

  Go(w, secure.Url("/other"));
  ASSERT_TRUE(Shows(w, secure.Url("/other"), Refused("/other")));
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(secure.Requests("GET", "/other"), 0);
}

// Each page of the site says, as it ends, that it came under the certificate the user let
// through; a page of another site ends as usual.
TEST_F(CertificateTest, YesOpensTheSiteWhileTheProgramRunsAndEachOfItsPagesSaysSo) {
  Form1& w = OpenHome();
  prompter.answers = {Answer::Yes};
  Go(w, secure.Url("/"));
  ASSERT_TRUE(LoadedUntrusted(w, secure.Url("/"), "127.0.0.1"));
  Go(w, secure.Url("/other"));
  ASSERT_TRUE(LoadedUntrusted(w, secure.Url("/other"), "127.0.0.1"));
  EXPECT_EQ(prompter.asked.size(), 1u);
  Go(w, "kivo:home");
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  w.Command1.clicked();  // Back
  EXPECT_TRUE(LoadedUntrusted(w, secure.Url("/other"), "127.0.0.1"));
  EXPECT_EQ(prompter.asked.size(), 1u);
}

// A second site's question due while the first is open is dropped, and the site counts as not
// asked: the next time the user goes there, the question comes.
TEST_F(CertificateTest, AHostIsAnsweredOnlyWhenTheUserAnswered) {
  Form1& w = OpenHome();
  const std::string other = secure.OtherHostUrl("/");
  prompter.answers = {Answer::No, Answer::Yes};
  prompter.while_asking = [&] {
    if (prompter.asked.size() != 1) return;
    bool started = false;
    sigc::connection watch = w.WebBrowser1->StatusTextChange.connect(
        [&](const std::string& text) { started = started || text == "Opening page " + other + "..."; });
    w.WebBrowser1->Navigate(other);
    // Its load ends while the first question is open. Now and then the engine reports such a
    // load as cancelled rather than untrusted; either way nobody was asked about the site.
    EXPECT_TRUE(RunUntil([&] { return started && !webkit_web_view_is_loading(EngineView(w)); }, kLoadTimeout))
        << w.Text1.get_text();
    watch.disconnect();
    EXPECT_EQ(prompter.asked.size(), 1u);
  };
  Go(w, secure.Url("/"));
  // The error page of the site answered No, not the one of the load that ended while asked.
  ASSERT_TRUE(RunUntil([&] { return w.AddressText() == secure.Url("/") && !webkit_web_view_is_loading(EngineView(w)) &&
                                    Title(w) == "Cannot open the page"; },
                       kLoadTimeout))
      << w.AddressText() << " " << Title(w);
  ASSERT_TRUE(PageComplete(w));
  test::RunPastIdle();
  ASSERT_EQ(prompter.asked.size(), 1u);

  Go(w, other);
  ASSERT_TRUE(LoadedUntrusted(w, other, "127.0.0.2"));
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_NE(prompter.asked[1].text.find("The certificate of 127.0.0.2 cannot be trusted"), std::string::npos);
}

}  // namespace
}  // namespace kivo
