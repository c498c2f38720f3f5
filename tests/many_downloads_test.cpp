// Several downloads on the real engine: each waits its turn at the save dialog, a page's burst
// is asked about once, and a download window neither takes the keyboard from the address box
// nor comes up twice to a screen reader.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/filechooser.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/download_windows.h"
#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/screen_reader.h"
#include "support/x_keys.h"
#include "platform/prompts.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::Page;
using test::RunUntil;
using test::ShownDownload;
using test::XKey;
using test::XKeyWith;
using test::XType;

Page Attachment(const std::string& name) {
  Page page("bytes of " + name);
  page.content_type = "application/octet-stream";
  page.disposition = "attachment; filename=" + name;
  return page;
}

class ManyDownloadsTest : public test::EngineFixture {
 protected:
  static std::string Name(int i) { return "f" + std::to_string(i) + ".txt"; }

  int Asked(const std::string& kind) const {
    return static_cast<int>(
        std::count_if(prompter.asked.begin(), prompter.asked.end(), [&](const auto& box) { return box.kind == kind; }));
  }

  // Ctrl+L from inside the page, as the user takes the keyboard to the address box.
  static void AddressBoxKeys(Form1& w) {
    w.present();
    ASSERT_TRUE(RunUntil([&] { return w.is_active(); }));
    w.WebBrowser1->widget().grab_focus();
    ASSERT_TRUE(RunUntil([&] { return w.WebBrowser1->widget().has_focus(); }));
    XKeyWith(GDK_KEY_Control_L, GDK_KEY_l);
    ASSERT_TRUE(RunUntil([&] { return w.cboURL.get_entry()->has_focus(); }));
  }

  test::TempFolder downloads;
  test::LoopbackServer server{{
      // Comes on and on, so that its window stays as it opened.
      {"/slow.bin", [] {
         Page page("");
         page.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 1000000\r\n\r\n" +
                    std::string(4096, 'x');
         page.stalls = true;
         return page;
       }()},
      {"/", "<html><body>page</body></html>"},
      // Four downloads, 400 ms apart, of the page's own accord once it has loaded: links it
      // clicks itself, each a download of its own beside the page.
      {"/four", test::ScriptPage("for (let i = 0; i < 4; i++) setTimeout(() => { const link = document.createElement('a'); "
                                 "link.href = '/f' + i + '.txt'; link.download = ''; document.body.append(link); "
                                 "link.click(); }, i * 400)")},
      {"/f0.txt", Attachment("f0.txt")},
      {"/f1.txt", Attachment("f1.txt")},
      {"/f2.txt", Attachment("f2.txt")},
      {"/f3.txt", Attachment("f3.txt")},
  }};
};

TEST_F(ManyDownloadsTest, APagesFourDownloadsAllComeOnceTheUserLetsIt) {
  Form1& w = OpenHome();
  for (int i = 0; i < 4; ++i) prompter.save_paths.push_back(downloads / Name(i));
  prompter.answers = {Answer::Yes};
  Go(w, server.Url("/four"));
  ASSERT_TRUE(RunUntil([&] { return downloads.Read(Name(3)) == "bytes of " + Name(3); }, kLoadTimeout))
      << w.Text1.get_text();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(downloads.Read(Name(i)), "bytes of " + Name(i)) << i;
  EXPECT_EQ(Asked("save"), 4);
  ASSERT_EQ(Asked("message"), 1);
  const auto question = std::find_if(prompter.asked.begin(), prompter.asked.end(),
                                     [](const auto& box) { return box.kind == "message"; });
  EXPECT_EQ(question->text, "Let 127.0.0.1 download several files?");
  EXPECT_TRUE(Says(w, "Saved " + Name(3)));
}

TEST_F(ManyDownloadsTest, NoToAPagesFurtherDownloadsDropsThemAndSaysSo) {
  Form1& w = OpenHome();
  prompter.save_paths = {downloads / Name(0)};
  prompter.answers = {Answer::No};
  std::vector<std::string> statuses;
  w.WebBrowser1->StatusTextChange.connect([&](const std::string& text) { statuses.push_back(text); });
  Go(w, server.Url("/four"));
  ASSERT_TRUE(Says(w, "Did not save " + Name(3) + ": the page asked for it by itself")) << w.Text1.get_text();
  for (int i = 1; i < 3; ++i) {
    const std::string refused = "Did not save " + Name(i) + ": the page asked for it by itself";
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), refused), statuses.end()) << refused;
  }
  EXPECT_TRUE(RunUntil([&] { return downloads.Read(Name(0)) == "bytes of " + Name(0); }, kLoadTimeout));
  EXPECT_EQ(downloads.Entries(), std::vector<std::string>{Name(0)});
  EXPECT_EQ(Asked("save"), 1);
  EXPECT_EQ(Asked("message"), 1);
}

// Each address typed and sent with Enter while the download windows of the ones before come
// up; the keyboard stays with the browser window throughout.
TEST_F(ManyDownloadsTest, FourDownloadsFromTheAddressBoxOneAfterAnotherAllStart) {
  Form1& w = OpenHome();
  for (int i = 0; i < 4; ++i) prompter.save_paths.push_back(downloads / Name(i));
  AddressBoxKeys(w);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    XType(server.Typed("/" + Name(i)));
    XKey(GDK_KEY_Return);
    ASSERT_TRUE(RunUntil([&] { return downloads.Read(Name(i)) == "bytes of " + Name(i); }, kLoadTimeout))
        << w.Text1.get_text();
    ASSERT_TRUE(RunUntil([] { return ShownDownload() && ShownDownload()->get_mapped(); }));
    XKeyWith(GDK_KEY_Control_L, GDK_KEY_l);
    ASSERT_TRUE(RunUntil([&] { return w.cboURL.get_entry()->has_focus() && w.is_active(); }));
  }
  EXPECT_EQ(Asked("save"), 4);
  EXPECT_EQ(Asked("message"), 0);
}

TEST_F(ManyDownloadsTest, TypingInTheAddressBoxWhileADownloadWindowOpensKeepsEveryKey) {
  Form1& w = OpenHome();
  Go(w, server.Url("/"));
  ASSERT_TRUE(Loaded(w, server.Url("/")));
  prompter.save_paths = {downloads / Name(0)};
  AddressBoxKeys(w);
  XType("abc");
  ASSERT_TRUE(RunUntil([&] { return w.AddressText() == "abc"; })) << w.AddressText();
  // The page the user loaded starts the download by itself.
  ASSERT_TRUE(RunScript(w, "location = '/" + Name(0) + "'"));
  ASSERT_TRUE(RunUntil([] { return ShownDownload() && ShownDownload()->get_mapped(); }, kLoadTimeout));
  XType("def");
  EXPECT_TRUE(RunUntil([&] { return w.AddressText() == "abcdef"; })) << w.AddressText();
  ASSERT_TRUE(Says(w, "Saved " + Name(0)));
  XType("ghi");
  EXPECT_TRUE(RunUntil([&] { return w.AddressText() == "abcdefghi"; })) << w.AddressText();
  EXPECT_TRUE(w.is_active());
  EXPECT_TRUE(w.cboURL.get_entry()->has_focus());
}

// The save dialog as the program shows it, on the test's display; every other box from the
// script.
class DesktopSaveDialog : public test::ScriptedPrompter {
 public:
  std::function<void()> ShowSaveFileBox(Gtk::Window* parent, const std::string& suggested_name,
                                        const std::string& folder,
                                        std::function<void(const std::string&)> chosen) override {
    return desktop_.ShowSaveFileBox(parent, suggested_name, folder, std::move(chosen));
  }

 private:
  GtkPrompter desktop_;
};

// The desktop activates the window once as it opens, and a screen reader names it once.
TEST_F(ManyDownloadsTest, AScreenReaderHearsADownloadWindowOpenOnce) {
  test::ScreenReader reader;
  DesktopSaveDialog boxes;
  WebEngine saving(boxes, Separate());
  Program real_dialog(ProgramSetup{[&] { return saving.MakeView(); }, boxes, folder / "Favorites", {}});
  Form1& w = real_dialog.OpenPrimaryWindow();
  ASSERT_TRUE(Loaded(w, "kivo:home"));
  Go(w, server.Url("/"));
  ASSERT_TRUE(Loaded(w, server.Url("/")));
  ASSERT_TRUE(FocusPage(w));
  ASSERT_TRUE(RunScript(w, "location = '/slow.bin'"));
  // The user takes the name and folder the dialog offers.
  ASSERT_TRUE(RunUntil(
      [&] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          if (dynamic_cast<Gtk::FileChooser*>(window) && window->is_active()) return true;
        }
        return false;
      },
      kLoadTimeout));
  XKey(GDK_KEY_Return);
  ASSERT_TRUE(RunUntil([] { return ShownDownload() && ShownDownload()->is_active(); }, kLoadTimeout))
      << w.Text1.get_text();
  const std::string title = ShownDownload()->get_title();
  // The browser window comes to the front again, which it can only if the download window kept
  // the keyboard; the reader hears that after anything the download window's opening brought.
  const int before = reader.Activations(w.get_title());
  w.present();
  ASSERT_TRUE(RunUntil([&] { return reader.Activations(w.get_title()) > before; }));
  EXPECT_EQ(reader.Activations(title), 1);
  ShownDownload()->Cancel.clicked();
  EXPECT_TRUE(Says(w, "Did not save slow.bin: cancelled"));
}

}  // namespace
}  // namespace kivo
