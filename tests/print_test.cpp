// Printing on the real engine: the desktop's print dialog for the user's Ctrl+P and for a
// page's own print(), the page going to GTK's file printer, a page that asks again and again,
// and a page window that closes itself under its dialog.
#include <gdk/gdkkeysyms.h>
#include <glibmm/convert.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/printer.h>
#include <gtkmm/printsettings.h>
#include <gtkmm/printunixdialog.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/loopback_server.h"
#include "support/x_keys.h"
#include "webkit/page_window.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::RunUntil;
using test::XKey;

constexpr const char* kFilePrinter = "Print to File";
constexpr const char* kRefused = "The page asked to print again; it was refused.";

class PrintTest : public test::EngineFixture {
 protected:
  // A print dialog that runs a loop of its own would hold the test inside that loop for good:
  // the watch answers it Cancel from within, and the test fails.
  PrintTest() {
    watch_ = Glib::signal_timeout().connect(
        [this] {
          if (g_main_depth() > 1 && !PrintDialogs().empty()) {
            looped_ = true;
            Cancel(*PrintDialogs().front());
          }
          return true;
        },
        100);
  }
  ~PrintTest() override { watch_.disconnect(); }

  // A screen reader's side of the toolkit keeps the accessible objects of a closed dialog for
  // some 15 s, and a GTK 3 entry's object, its entry gone, answers a reader that starts then
  // with a toolkit critical: the next test's reader must not meet them.
  void TearDown() override {
    EXPECT_FALSE(looped_) << "a print dialog ran a loop of its own";
    EXPECT_TRUE(RunUntil([this] { return std::all_of(kept_.begin(), kept_.end(), [](gpointer o) { return !o; }); },
                         60000));
    for (gpointer& object : kept_) {
      if (object) g_object_remove_weak_pointer(G_OBJECT(object), &object);
    }
  }

  void WatchAccessibles(GtkWidget* widget) {
    gpointer& object = kept_.emplace_back(gtk_widget_get_accessible(widget));
    g_object_add_weak_pointer(G_OBJECT(object), &object);
    if (!GTK_IS_CONTAINER(widget)) return;
    auto watch = [](GtkWidget* child, gpointer self) { static_cast<PrintTest*>(self)->WatchAccessibles(child); };
    gtk_container_forall(GTK_CONTAINER(widget), watch, this);
  }

  static std::vector<Gtk::PrintUnixDialog*> PrintDialogs() { return Showing<Gtk::PrintUnixDialog>(); }

  testing::AssertionResult OneDialog() {
    if (!RunUntil([] { return PrintDialogs().size() == 1; }, kLoadTimeout)) {
      return testing::AssertionFailure() << PrintDialogs().size() << " print dialogs show";
    }
    WatchAccessibles(GTK_WIDGET(PrintDialogs().front()->gobj()));
    return testing::AssertionSuccess();
  }

  // Ctrl+P from the keyboard, in the window's page.
  static testing::AssertionResult PressCtrlP(Gtk::Window& window, Gtk::Widget& page) {
    window.present();
    page.grab_focus();
    if (!RunUntil([&] { return window.is_active() && page.has_focus(); })) {
      return testing::AssertionFailure() << "the page did not get the focus";
    }
    test::XKeyWith(GDK_KEY_Control_L, GDK_KEY_p);
    return testing::AssertionSuccess();
  }

  static void Cancel(Gtk::PrintUnixDialog& dialog) { dialog.response(Gtk::RESPONSE_CANCEL); }

  sigc::connection watch_;
  bool looped_ = false;
  std::list<gpointer> kept_;  // the accessible objects of the print dialogs shown, until they go
  test::LoopbackServer server{{
      {"/letter", "<html><body><h1>A letter</h1><p>to be printed</p></body></html>"},
      {"/show", "<html><body>shown</body></html>"},
      {"/print-loop", test::ButtonPage("let i = 0; for (; i < 50; i++) print(); document.title = 'asked ' + i")},
      {"/opener", test::ButtonPage("window.open('/letter')")},
  }};
};

// The user's Ctrl+P, the file printer chosen in the dialog and Print: the page comes out as a
// PDF file where the user said.
TEST_F(PrintTest, CtrlPThenPrintToFileWritesThePage) {
  Form1& w = OpenHome();
  Go(w, server.Url("/letter"));
  ASSERT_TRUE(Loaded(w, server.Url("/letter")));
  ASSERT_TRUE(PressCtrlP(w, w.WebBrowser1->widget()));
  ASSERT_TRUE(OneDialog());
  Gtk::PrintUnixDialog& dialog = *PrintDialogs().front();
  EXPECT_EQ(dialog.get_transient_for(), &w);

  const std::string pdf = folder / "letter.pdf";
  auto settings = Gtk::PrintSettings::create();
  settings->set_printer(kFilePrinter);
  settings->set(GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  settings->set(GTK_PRINT_SETTINGS_OUTPUT_URI, Glib::filename_to_uri(pdf));
  settings->set(GTK_PRINT_SETTINGS_OUTPUT_DIR, Glib::filename_to_uri(folder.path()));
  settings->set(GTK_PRINT_SETTINGS_OUTPUT_BASENAME, "letter");
  dialog.set_settings(settings);
  // The dialog picks the printer the settings name once its list has it.
  ASSERT_TRUE(RunUntil([&] {
    Glib::RefPtr<Gtk::Printer> printer = dialog.get_selected_printer();
    return printer && printer->get_name() == kFilePrinter;
  }, kLoadTimeout));
  dialog.response(Gtk::RESPONSE_OK);

  EXPECT_TRUE(Says(w, std::string("The page went to ") + kFilePrinter + "."));
  EXPECT_TRUE(PrintDialogs().empty());
  const std::string written = folder.Read("letter.pdf");
  EXPECT_EQ(written.substr(0, 5), "%PDF-");
  EXPECT_GT(written.size(), 1000u);
}

// One click, fifty print() calls: one dialog, the others refused at once, and the program goes
// on meanwhile. The next click may print again.
TEST_F(PrintTest, APageAskingToPrintInALoopGetsOneDialogForAClick) {
  Form1& w = OpenHome();
  Go(w, server.Url("/print-loop"));
  ASSERT_TRUE(Loaded(w, server.Url("/print-loop")));
  ASSERT_TRUE(ClickButton(w));
  ASSERT_TRUE(RunUntil([&] { return Title(w) == "asked 50"; }, kLoadTimeout)) << Title(w);
  ASSERT_TRUE(OneDialog());
  EXPECT_TRUE(Says(w, kRefused));

  Form1& other = program.OpenBrowserWindow();
  Go(other, server.Url("/show"));
  EXPECT_TRUE(Loaded(other, server.Url("/show")));
  EXPECT_EQ(PrintDialogs().size(), 1u);

  Cancel(*PrintDialogs().front());
  ASSERT_TRUE(RunUntil([] { return PrintDialogs().empty(); }));
  ASSERT_TRUE(RunScript(w, "document.title = ''"));
  ASSERT_TRUE(ClickButton(w));
  ASSERT_TRUE(RunUntil([&] { return Title(w) == "asked 50"; }, kLoadTimeout)) << Title(w);
  EXPECT_TRUE(OneDialog());
  Cancel(*PrintDialogs().front());
  EXPECT_TRUE(RunUntil([] { return PrintDialogs().empty(); }));
}

// The page's window goes while its print dialog is open: the dialog goes with it, and the
// program goes on.
TEST_F(PrintTest, APageWindowClosingItselfTakesItsPrintDialogWithIt) {
  Form1& w = OpenHome();
  Go(w, server.Url("/opener"));
  ASSERT_TRUE(Loaded(w, server.Url("/opener")));
  ASSERT_TRUE(ClickButton(w));
  ASSERT_TRUE(RunUntil([&] { return Showing<PageWindow>().size() == 1; }, kLoadTimeout));
  PageWindow& page = *Showing<PageWindow>().front();
  ASSERT_TRUE(RunUntil([&] { return page.AddressText() == server.Url("/letter"); }, kLoadTimeout));
  ASSERT_TRUE(PressCtrlP(page, *Glib::wrap(GTK_WIDGET(page.EngineView()))));
  ASSERT_TRUE(OneDialog());
  GtkWidget* dialog = GTK_WIDGET(PrintDialogs().front()->gobj());
  EXPECT_EQ(PrintDialogs().front()->get_transient_for(), &page);
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));

  webkit_web_view_evaluate_javascript(page.EngineView(), "window.close()", -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  EXPECT_TRUE(RunUntil([&] { return Showing<PageWindow>().empty() && dialog == nullptr; }, kLoadTimeout));
  if (dialog) g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
  Go(w, server.Url("/show"));
  EXPECT_TRUE(Loaded(w, server.Url("/show")));
}

}  // namespace
}  // namespace kivo
