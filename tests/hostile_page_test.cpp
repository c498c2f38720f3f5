// Pages that try to turn the browser against its user, on the real engine.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <vector>

#include "webkit/pages.h"
#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/test_desktop.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::Page;
using test::ButtonPage;
using test::RunUntil;
using test::ScriptPage;

// Pages' dialogs as the program shows them, on the test's display; every other box from the
// script.
class DesktopPageDialogs : public test::ScriptedPrompter {
 public:
  std::function<void()> ShowPageDialog(Gtk::Window* parent, const PageDialogRequest& request,
                                       std::function<void(const PageDialogAnswer&)> answered) override {
    return desktop_.ShowPageDialog(parent, request, std::move(answered));
  }

 private:
  GtkPrompter desktop_;
};

Gtk::Dialog* ShownDialog() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    auto* dialog = dynamic_cast<Gtk::Dialog*>(window);
    if (dialog && dialog->get_mapped()) return dialog;
  }
  return nullptr;
}

std::size_t Lines(const Glib::ustring& text) { return 1 + std::count(text.begin(), text.end(), '\n'); }

class HostilePageTest : public test::EngineFixture {
 protected:
  // A click of the primary button in the middle of the page, as the pointer makes it.
  void ClickPage(Form1& w) {
    w.present();
    ASSERT_TRUE(RunUntil([&] { return w.is_active(); }));
    test::ClickAt(w.WebBrowser1->widget(), 60, 60);
  }

  test::LoopbackServer secure{{{"/", "<html><body>secure</body></html>"}}, test::LoopbackServer::Kind::SelfSigned};
  test::LoopbackServer server{{
      {"/burst", ButtonPage("for (let i = 0; i < 60; i++) setTimeout(() => { location = 'foo:burst' + i; "
                            "if (i == 59) document.title = 'burst over'; }, i * 15)")},
      {"/to-secure", ScriptPage("setTimeout(() => location = '" + secure.Url("/") + "', 100)")},
      {"/huge", ScriptPage("setTimeout(() => location = 'http://bank.invalid/login' + 'A'.repeat(2000000) + 'end', 100)")},
      {"/two", "<html><body>two</body></html>"},
      {"/slow", test::Late("<html><body>slow</body></html>", 3000)},
      {"/pretend", ButtonPage("location.assign('" + std::string("http://") + test::LoopbackServer::kSecondHost +
                              ":' + location.port + '/slow'); prompt('Your password, please')")},
      {"/saves", ScriptPage("setInterval(() => location = '/file.zip', 300)")},
      {"/file.zip", [] {
         Page page("zip");
         page.content_type = "application/zip";
         page.disposition = "attachment; filename=file.zip";
         return page;
       }()},
      {"/alerts", ScriptPage("for (let i = 0; i < 1000; i++) alert('loop ' + i)")},
      {"/endless", ScriptPage("for (let i = 0; ; i++) alert('loop ' + i)")},
      {"/three", ScriptPage("alert('one'); alert('two'); alert('three'); document.title = 'after'")},
      // Some 40 MB more every 20 ms until the page is stopped, and never past 2 GB, so that
      // without a limit the test fails instead of filling the machine.
      {"/hungry", ScriptPage("const kept = []; setInterval(() => { for (let i = 0; i < 5 && kept.length < 256; i++) "
                             "kept.push(new Float64Array(1 << 20).fill(i)); }, 20)")},
      {"/huge-alert", ScriptPage("alert('A'.repeat(1 << 20)); document.title = 'answered'")},
      {"/long-alert", ScriptPage("alert('line\\n'.repeat(100000)); document.title = 'answered'")},
      {"/huge-prompt", ScriptPage("document.title = prompt('Your name?', 'B'.repeat(5 << 20)).length")},
      {"/huge-title", ScriptPage("document.title = 'T'.repeat(10 << 20)")},
      {"/long-title", ScriptPage("document.title = 'line\\n'.repeat(100000)")},
      {"/link-home", "<html><head><title>web page</title></head><body style='margin:0'><a href='kivo:home' "
                     "style='display:block;width:400px;height:300px'>home</a></body></html>"},
      {"/script-home", ButtonPage("location = 'kivo:home'")},
      {"/timer-home", ScriptPage("setTimeout(() => location = 'kivo:home', 300)")},
      {"/window-home", ButtonPage("window.open('kivo:home')")},
      {"/back-home", ButtonPage("history.back()")},
      {"/frame-home", "<html><body><iframe src='kivo:home'></iframe><img src='kivo:logo'></body></html>"},
      {"/frame-words", "<html><body><iframe src='/words'></iframe></body></html>"},
      {"/words", "<html><body>Get going</body></html>"},
      {"/long-name", [] {
         Page page("bytes");
         page.content_type = "application/zip";
         page.disposition = "attachment; filename=\"" + std::string(1000, 'n') + ".zip\"";
         return page;
       }()},
  }};
};

TEST_F(HostilePageTest, OneClickBringsOneQuestionHoweverManyThePageAsksFor) {
  test::InstallSchemeHandler("foo", "Foo Opener");
  Form1& w = OpenHome();
  Go(w, server.Url("/burst"));
  ASSERT_TRUE(Loaded(w, server.Url("/burst")));
  prompter.answers = {Answer::No};
  ClickPage(w);
  // The page says when its last address is asked for; the engine told of every one before it
  // answers a script sent after, and the program's idle work on them has had its turn then.
  ASSERT_TRUE(RunUntil([&] { return Title(w) == "burst over"; }, kLoadTimeout)) << Title(w);
  ASSERT_TRUE(RunScript(w, "1"));
  test::RunPastIdle();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text.rfind("Open foo:burst", 0), 0u) << prompter.asked[0].text;
  EXPECT_EQ(w.AddressText(), server.Url("/burst"));
}

TEST_F(HostilePageTest, APagesOwnTripToAnUntrustedSiteAsksNothing) {
  Form1& w = OpenHome();
  Go(w, server.Url("/to-secure"));
  const std::string reason =
      "the certificate of 127.0.0.1 cannot be trusted: it is not signed by an authority this computer trusts (it may be "
      "self-signed)";
  ASSERT_TRUE(Shows(w, secure.Url("/"), "Cannot open " + secure.Url("/") + ": " + reason));
  EXPECT_TRUE(RunUntil([&] { return Title(w) == "Cannot open the page"; })) << Title(w);
  ASSERT_TRUE(PageComplete(w));
  test::RunPastIdle();
  EXPECT_TRUE(prompter.asked.empty());

  // The user going there is asked.
  prompter.answers = {Answer::Yes};
  Go(w, secure.Url("/"));
  ASSERT_TRUE(LoadedUntrusted(w, secure.Url("/"), "127.0.0.1"));
  EXPECT_EQ(prompter.asked.size(), 1u);
}

TEST_F(HostilePageTest, AHugeAddressFailsAtOnceAndShowsShortened) {
  Form1& w = OpenHome();
  Go(w, server.Url("/huge"));
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().find("Cannot open http://bank.invalid/loginAAA") == 0; },
                       5000))
      << w.Text1.get_text().substr(0, 200);
  EXPECT_LT(w.Text1.get_text().size(), 1200u);
  EXPECT_NE(std::string(w.Text1.get_text()).find("A\u2026A"), std::string::npos);
  Go(w, server.Url("/two"));
  EXPECT_TRUE(Loaded(w, server.Url("/two")));
}

// Each road away from a page stuck in its alerts: the page before it, then the alerts, then
// the road.
TEST_F(HostilePageTest, GoingElsewhereEndsALoopOfAlerts) {
  Form1& w = OpenHome();
  const std::string ended = "The page was not answering and was stopped. Press Refresh.";
  // A loop that would end after a while, and one that never does: either holds its process up
  // until the process is ended.
  const struct {
    const char* loop;
    const char* name;
    std::function<void()> go;
    std::string lands_on, says;
  } rows[] = {
      {"/alerts", "a typed address", [&] { Go(w, server.Url("/two")); }, server.Url("/two"), "Done"},
      {"/alerts", "Back", [&] { w.Command1.clicked(); }, server.Url("/two"), "Done"},
      {"/alerts", "Home", [&] { w.Command4.clicked(); }, "about:blank", "Done"},
      {"/alerts", "Stop", [&] { w.Command3.clicked(); }, server.Url("/alerts"), ended},
      {"/endless", "a typed address", [&] { Go(w, server.Url("/two")); }, server.Url("/two"), "Done"},
      {"/endless", "Back", [&] { w.Command1.clicked(); }, server.Url("/two"), "Done"},
      {"/endless", "Home", [&] { w.Command4.clicked(); }, "about:blank", "Done"},
      {"/endless", "Stop", [&] { w.Command3.clicked(); }, server.Url("/endless"), ended},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.loop) + ", " + row.name);
    Go(w, server.Url("/two"));
    ASSERT_TRUE(Loaded(w, server.Url("/two")));
    Go(w, server.Url(row.loop));
    ASSERT_TRUE(RunUntil([&] { return prompter.OpenPageDialogs() == 1; }, kLoadTimeout));
    const std::size_t shown = prompter.page_dialogs.size();
    EXPECT_EQ(prompter.page_dialogs.back()->request.text, "loop 0");
    EXPECT_EQ(prompter.page_dialogs.back()->request.site, "127.0.0.1");
    row.go();
    EXPECT_TRUE(Shows(w, row.lands_on, row.says));
    EXPECT_EQ(prompter.OpenPageDialogs(), 0);
    EXPECT_EQ(prompter.page_dialogs.size(), shown);
  }
}

// A page that puts up a dialog after the user went elsewhere is left to its work; one in a
// loop of them while the user's next page is on its way is ended, and that page comes all
// the same.
TEST_F(HostilePageTest, DialogsAfterTheUserWentElsewhereCostNeitherAWorkingPageNorTheUsersLoad) {
  Form1& w = OpenHome();
  Go(w, server.Url("/two"));
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
  w.Command3.clicked();  // Stop
  ASSERT_TRUE(RunScript(w, "setTimeout(() => { alert('saved'); document.title = 'still here'; }, 0)"));
  EXPECT_TRUE(RunUntil([&] { return Title(w) == "still here"; })) << Title(w);
  test::RunPastFrame(w);
  EXPECT_EQ(w.Text1.get_text(), "Done");

  // Dialogs while the next page of the same site is on its way, and a loop of them at last.
  Go(w, server.Url("/two"));
  ASSERT_TRUE(Loaded(w, server.Url("/two")));
  ASSERT_TRUE(RunScript(w, "setInterval(() => alert('tick'), 50)"));
  ASSERT_TRUE(RunUntil([&] { return prompter.OpenPageDialogs() == 1; }));
  Go(w, server.Url("/slow"));
  EXPECT_TRUE(Loaded(w, server.Url("/slow")));
}

TEST_F(HostilePageTest, APageShowingDialogAfterDialogCanBeToldToStop) {
  Form1& w = OpenHome();
  prompter.page_answers = {{true, "", false}, {true, "", true}};
  Go(w, server.Url("/three"));
  ASSERT_TRUE(Loaded(w, server.Url("/three")));
  EXPECT_TRUE(RunUntil([&] { return Title(w) == "after"; })) << Title(w);
  ASSERT_EQ(prompter.page_dialogs.size(), 2u);
  EXPECT_FALSE(prompter.page_dialogs[0]->request.offer_silence);
  EXPECT_TRUE(prompter.page_dialogs[1]->request.offer_silence);

  // The next page may speak again.
  prompter.page_answers = {{true, "", false}, {true, "", false}, {true, "", false}};
  w.Command6.clicked();
  EXPECT_TRUE(RunUntil([&] { return prompter.page_dialogs.size() == 5; }, kLoadTimeout));
}

TEST_F(HostilePageTest, APagesDialogGoesWithItsProcess) {
  Form1& w = OpenHome();
  Go(w, server.Url("/alerts"));
  ASSERT_TRUE(RunUntil([&] { return prompter.OpenPageDialogs() == 1; }, kLoadTimeout));
  webkit_web_view_terminate_web_process(EngineView(w));
  ASSERT_TRUE(Says(w, "The page stopped working. Press Refresh."));
  EXPECT_EQ(prompter.OpenPageDialogs(), 0);
  Go(w, server.Url("/two"));
  EXPECT_TRUE(Loaded(w, server.Url("/two")));
  EXPECT_EQ(prompter.OpenPageDialogs(), 0);
}

// While the next site loads, the page shown is still the one that speaks.
TEST_F(HostilePageTest, APageDialogNamesThePageThatShowsIt) {
  Form1& w = OpenHome();
  Go(w, server.Url("/pretend"));
  ASSERT_TRUE(Loaded(w, server.Url("/pretend")));
  ClickPage(w);
  ASSERT_TRUE(RunUntil([&] { return prompter.OpenPageDialogs() == 1; }, kLoadTimeout));
  EXPECT_EQ(prompter.page_dialogs.back()->request.text, "Your password, please");
  EXPECT_EQ(prompter.page_dialogs.back()->request.site, "127.0.0.1");
  prompter.AnswerPageDialog({false, "", false});
  EXPECT_TRUE(Loaded(w, server.OtherHostUrl("/slow")));
}

// Its further downloads bring one question, whose No holds for the rest of them.
TEST_F(HostilePageTest, APageCannotPutUpSaveDialogAfterSaveDialog) {
  Form1& w = OpenHome();
  test::TempFolder downloads;
  prompter.save_paths = {""};
  prompter.answers = {Answer::No};
  std::vector<std::string> statuses;
  w.WebBrowser1->StatusTextChange.connect([&](const std::string& text) { statuses.push_back(text); });
  Go(w, server.Url("/saves"));
  ASSERT_TRUE(Says(w, "Did not save file.zip: the page asked for it by itself"));
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Did not save file.zip"), statuses.end());
  // The page goes on asking every 300 ms: three more of its downloads have come and gone.
  const int served = server.Requests("GET", "/file.zip");
  ASSERT_TRUE(RunUntil([&] { return server.Requests("GET", "/file.zip") >= served + 3; }, kLoadTimeout));
  EXPECT_EQ(std::count_if(prompter.asked.begin(), prompter.asked.end(), [](const auto& box) { return box.kind == "save"; }),
            1);
  EXPECT_EQ(std::count_if(prompter.asked.begin(), prompter.asked.end(),
                          [](const auto& box) { return box.text == "Let 127.0.0.1 download several files?"; }),
            1);
}

// A limit of its own for the test, far below what the machine has; the page goes past it.
TEST_F(HostilePageTest, APageThatTakesTooMuchMemoryIsStoppedAndTheWindowGoesOn) {
  WebEngine limited(prompter,
                    Separate({.memory_limit_mib = 600, .memory_check_interval = std::chrono::milliseconds(200)}));
  Program small(ProgramSetup{[&] { return limited.MakeView(); }, prompter, folder / "Favorites", {}});
  Form1& w = small.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  Go(w, server.Url("/hungry"));
  ASSERT_TRUE(Says(w, "The page used too much memory and was stopped. Press Refresh.")) << w.Text1.get_text();
  EXPECT_TRUE(ProgressAtStart(w));
  EXPECT_TRUE(w.get_visible());
  Go(w, server.Url("/two"));
  EXPECT_TRUE(Loaded(w, server.Url("/two")));
}

// An answer of `expanded` bytes of blanks, compressed with brotli, which a few hundred
// kilobytes hold for some gigabytes.
std::string BrotliBomb(std::size_t expanded) {
  BrotliEncoderState* encoder = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_QUALITY, 1);
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_LGWIN, BROTLI_MAX_WINDOW_BITS);
  const std::string blanks(1 << 20, ' ');
  std::string bomb;
  std::string out(1 << 16, '\0');
  for (std::size_t fed = 0; !BrotliEncoderIsFinished(encoder);) {
    const bool last = fed >= expanded;
    std::size_t in_left = last ? 0 : blanks.size();
    const auto* in = reinterpret_cast<const std::uint8_t*>(blanks.data());
    do {
      std::size_t out_left = out.size();
      auto* next = reinterpret_cast<std::uint8_t*>(out.data());
      BrotliEncoderCompressStream(encoder, last ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS, &in_left, &in,
                                  &out_left, &next, nullptr);
      bomb.append(out.data(), out.size() - out_left);
    } while (in_left > 0 || BrotliEncoderHasMoreOutput(encoder));
    fed += blanks.size();
  }
  BrotliEncoderDestroyInstance(encoder);
  return bomb;
}

// The network service decodes what servers send: an answer that expands beyond its memory
// ends it, and each load under way says so and ends, whether the answer was the page or a part
// of it; the window goes on.
TEST_F(HostilePageTest, AnAnswerThatExpandsBeyondTheNetworkServicesMemoryStopsTheLoad) {
  const std::string bomb = BrotliBomb(std::size_t{4} << 30);
  Page expanding("");
  expanding.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: br\r\nContent-Length: " +
                  std::to_string(bomb.size()) + "\r\n\r\n" + bomb;
  test::LoopbackServer bombs{{{"/bomb", expanding},
                              {"/framed", "<html><body>a frame <iframe src='/bomb'></iframe></body></html>"},
                              {"/two", "<html><body>two</body></html>"}}};
  WebEngine limited(prompter, Separate({.network_memory_limit_mib = 300,
                                        .memory_check_interval = std::chrono::milliseconds(200)}));
  Program small(ProgramSetup{[&] { return limited.MakeView(); }, prompter, folder / "Favorites", {}});
  Form1& w = small.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  for (const char* path : {"/bomb", "/framed"}) {
    SCOPED_TRACE(path);
    Go(w, bombs.Url(path));
    EXPECT_TRUE(Shows(w, bombs.Url(path), "Loading used too much memory and was stopped. Press Refresh."));
    EXPECT_TRUE(ProgressAtStart(w));
    Go(w, bombs.Url("/two"));
    EXPECT_TRUE(Loaded(w, bombs.Url("/two")));
  }
}

TEST_F(HostilePageTest, AHugeDownloadNameIsShortenedToWhatTheFolderTakes) {
  Form1& w = OpenHome();
  test::TempFolder downloads;
  const std::string shortened = std::string(251, 'n') + ".zip";
  prompter.save_paths = {downloads / shortened};  // the user takes the name suggested
  Go(w, server.Url("/long-name"));
  ASSERT_TRUE(RunUntil([&] { return w.Text1.get_text().rfind("Saved ", 0) == 0; }, kLoadTimeout))
      << w.Text1.get_text().substr(0, 300);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, shortened);
  EXPECT_EQ(downloads.Read(shortened), "bytes");
}

// Each way a page has to take the user to a built-in page, with one behind it in the history.
TEST_F(HostilePageTest, WebPagesCannotOpenTheBuiltInPages) {
  Form1& w = OpenHome();
  const std::string refused = "The page asked for kivo:home, an address the browser does not open from web pages";
  const struct {
    const char* name;
    const char* path;
    bool click;
  } rows[] = {
      {"a link the user clicks", "/link-home", true},
      {"a script the user sets off", "/script-home", true},
      {"a script of the page's own", "/timer-home", false},
      {"a new window", "/window-home", true},
      {"the page's history", "/back-home", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Go(w, "kivo:home");
    ASSERT_TRUE(Loaded(w, "kivo:home"));
    Go(w, server.Url(row.path));
    if (row.click) {
      ASSERT_TRUE(Loaded(w, server.Url(row.path)));
      ClickPage(w);
    }
    EXPECT_TRUE(Shows(w, server.Url(row.path), refused));
    EXPECT_NE(Title(w), "Kivo Browser");
  }
}

// What a frame shows, found as the user finds a text; the built-in page's picture, which the
// engine has in its memory from the homepage, is not handed to the web page either.
TEST_F(HostilePageTest, AFrameOfABuiltInPageStaysEmpty) {
  Form1& w = OpenHome();
  const struct {
    const char* name;
    const char* path;
    const char* found;
  } rows[] = {
      {"a web page", "/frame-words", "1 match for Get going"},
      {"the homepage", "/frame-home", "Get going not found"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Go(w, server.Url(row.path));
    ASSERT_TRUE(Loaded(w, server.Url(row.path)));
    prompter.inputs = {"Get going"};
    w.WebBrowser1->Find();
    EXPECT_TRUE(Says(w, row.found));
  }
  ASSERT_TRUE(RunUntil([&] { return Evaluate(w, "document.images[0].complete") == "true"; }));
  EXPECT_EQ(Evaluate(w, "document.images[0].naturalWidth"), "0");
}

// The start, the address box, bolto, Back and Refresh.
TEST_F(HostilePageTest, TheBrowsersOwnCommandsOpenTheBuiltInPages) {
  Form1& w = OpenHome();
  const struct {
    const char* name;
    std::function<void()> command;
  } rows[] = {
      {"the address box", [&] { Go(w, "kivo:home"); }},
      {"bolto", [&] { w.Command10.clicked(); }},
      {"Back", [&] { w.Command1.clicked(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Go(w, server.Url("/two"));
    ASSERT_TRUE(Loaded(w, server.Url("/two")));
    row.command();
    ASSERT_TRUE(Loaded(w, "kivo:home"));
    EXPECT_TRUE(RunUntil([&] { return Title(w) == "Kivo Browser"; })) << Title(w);
    ASSERT_TRUE(RunUntil([&] { return Evaluate(w, "document.images[0].complete") == "true"; }));
    EXPECT_EQ(Evaluate(w, "document.images[0].naturalWidth"), "128");
    w.Command6.clicked();
    EXPECT_TRUE(Loaded(w, "kivo:home"));
  }
}

// The real dialogs, as the user sees them: a page's text is cut before the toolkit lays it out,
// and the window and the page answer on.
TEST_F(HostilePageTest, HugeDialogTextsComeUpCutAndThePageGoesOn) {
  DesktopPageDialogs desktop;
  WebEngine shown_engine(desktop, Separate());
  Program shown(ProgramSetup{[&] { return shown_engine.MakeView(); }, desktop, folder / "Favorites", {}});
  Form1& w = shown.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  const Glib::ustring ellipsis = "\u2026";
  const struct {
    const char* name;
    const char* path;
    Glib::ustring message, default_text;  // as they start
    bool message_cut;
    std::size_t lines;
    const char* title;  // the page's after the answer
  } rows[] = {
      {"a 1 MiB alert", "/huge-alert", "AAAA", "", true, 1, "answered"},
      {"a 100,000-line alert", "/long-alert", "line\nline", "", true, kPageTextLines, "answered"},
      // OK gives the page the text shown.
      {"a 5 MiB prompt default", "/huge-prompt", "Your name?", "BBBB", false, 1, "2001"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Go(w, server.Url(row.path));
    Gtk::Dialog* dialog = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (dialog = ShownDialog()) != nullptr; }, kLoadTimeout));
    const Glib::ustring message = test::FindIn<Gtk::Label>(*dialog->get_content_area())->get_text();
    EXPECT_EQ(message.substr(0, row.message.size()), row.message);
    EXPECT_LE(message.size(), kPageTextCharacters + 1);
    EXPECT_EQ(Lines(message), row.lines);
    EXPECT_EQ(message.substr(message.size() - 1) == ellipsis, row.message_cut);
    if (Gtk::Entry* entry = test::FindIn<Gtk::Entry>(*dialog->get_content_area()); !row.default_text.empty()) {
      ASSERT_NE(entry, nullptr);
      const Glib::ustring default_text = entry->get_text();
      EXPECT_EQ(default_text.substr(0, row.default_text.size()), row.default_text);
      EXPECT_EQ(default_text.size(), kPageTextCharacters + 1);
      EXPECT_EQ(default_text.substr(default_text.size() - 1), ellipsis);
    }
    dialog->response(Gtk::RESPONSE_OK);
    EXPECT_TRUE(RunUntil([&] { return Title(w) == row.title; })) << Title(w).substr(0, 100);
    EXPECT_TRUE(Loaded(w, server.Url(row.path)));
  }
}

// The engine keeps titles short itself; the window shows none, and goes on.
TEST_F(HostilePageTest, AHugeTitleLeavesTheWindowAsItWas) {
  Form1& w = OpenHome();
  const std::string caption = w.get_title();
  for (const char* path : {"/huge-title", "/long-title"}) {
    SCOPED_TRACE(path);
    Go(w, server.Url(path));
    ASSERT_TRUE(Loaded(w, server.Url(path)));
    EXPECT_TRUE(RunUntil([&] { return !Title(w).empty(); }));
    EXPECT_EQ(w.get_title(), caption);
    Go(w, server.Url("/two"));
    EXPECT_TRUE(Loaded(w, server.Url("/two")));
  }
}

}  // namespace
}  // namespace kivo
