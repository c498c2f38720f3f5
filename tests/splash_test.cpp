#include <gtest/gtest.h>
#include <glibmm/main.h>
#include <gtkmm/application.h>

#include <string>
#include <vector>

#include "app/splash_window.h"
#include "browser/browser_window.h"
#include "colours/colour_dialog.h"
#include "browser/program.h"
#include "platform/twips.h"
#include "support/fake_web_view.h"
#include "support/scripted_prompter.h"
#include "support/temp_folder.h"

namespace kivo {
namespace {

// Runs a whole program, splash first, with fake web views; `during` runs once the splash
// has been shown. What happens is recorded in order in `events`.
struct SplashRun {
  test::FakeWebViews views;
  test::ScriptedPrompter prompter;
  test::TempFolder folder;
  std::vector<std::string> events;
  bool primary_visible_when_splash_closed = false;
  std::vector<bool> navigated_while_mapped;  // of the primary window's web view
  Gdk::Rectangle splash_size;
  std::size_t windows_at_end = 0;

  void Run(const std::function<void(frmSplash&, Program&)>& during) {
    auto app = Gtk::Application::create("org.kivo.BrowserTest", Gio::APPLICATION_NON_UNIQUE);
    std::unique_ptr<Program> program;
    std::unique_ptr<frmSplash> splash;
    app->signal_activate().connect([&] {
      program = std::make_unique<Program>(ProgramSetup{[this] { return views.Make(); }, prompter, folder.path(), app});
      splash = std::make_unique<frmSplash>([&] {
        program->OpenPrimaryWindow();
        events.push_back("primary window shown");
      });
      splash->signal_hide().connect([&] {
        events.push_back("splash closed");
        primary_visible_when_splash_closed = program->Primary() && program->Primary()->get_mapped();
        if (!views.made.empty()) navigated_while_mapped = views.made[0]->navigated_while_mapped;
      });
      splash->signal_map().connect([&] {
        Glib::signal_idle().connect_once([&] {
          splash_size = Gdk::Rectangle(0, 0, splash->get_allocated_width(), splash->get_allocated_height());
          during(*splash, *program);
        });
      });
      app->add_window(*splash);
      splash->show();
    });
    app->run(0, nullptr);
    windows_at_end = program ? program->OpenBrowserWindows() : 0;
  }
};

// How long the splash stays is the benchmark's to measure; this test checks what happens in
// what order.
TEST(Splash, OpensThePrimaryWindowOnItsTimerThenCloses) {
  SplashRun run;
  bool waiting_after_click = false;
  run.Run([&run, &waiting_after_click](frmSplash& splash, Program& program) {
    // A click does not hurry it: it is handled, and the splash still waits for its timer.
    GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
    click->button.window = GDK_WINDOW(g_object_ref(splash.get_window()->gobj()));
    click->button.button = 1;
    gdk_event_set_device(click, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(click);
    gdk_event_free(click);
    auto context = Glib::MainContext::get_default();
    while (context->pending()) context->iteration(false);
    waiting_after_click = splash.get_visible() && !program.Primary();
    run.events.push_back("clicked");
    EXPECT_TRUE(splash.get_skip_taskbar_hint());
    EXPECT_FALSE(splash.get_decorated());
    // Once the browser window is up, close it so the program ends.
    Glib::signal_timeout().connect(
        [&program] {
          if (!program.Primary()) return true;
          program.Primary()->close();
          return false;
        },
        50);
  });
  EXPECT_EQ(run.splash_size.get_width(), ToPixels(4305));
  EXPECT_EQ(run.splash_size.get_height(), ToPixels(4575));
  EXPECT_TRUE(waiting_after_click) << "a click does not hurry the splash";
  EXPECT_EQ(run.events, (std::vector<std::string>{"clicked", "primary window shown", "splash closed"}));
  EXPECT_TRUE(run.primary_visible_when_splash_closed);
  ASSERT_EQ(run.views.made.size(), 1u);
  EXPECT_EQ(run.navigated_while_mapped, std::vector<bool>{false});
  EXPECT_EQ(run.windows_at_end, 0u);
}

TEST(Splash, AnOpenDialogKeepsTheProgramRunningUntilItCloses) {
  SplashRun run;
  bool running_with_dialog_only = false;
  run.Run([&running_with_dialog_only](frmSplash&, Program& program) {
    Glib::signal_timeout().connect(
        [&program, &running_with_dialog_only, step = 0]() mutable {
          if (!program.Primary() && step == 0) return true;  // the splash has not opened it yet
          switch (step++) {
            case 0:
              program.Primary()->Command7.clicked();  // the colour dialog
              program.Primary()->Quit.activate();
              return true;
            case 1:
              running_with_dialog_only = program.OpenBrowserWindows() == 0 && program.ColourDialog();
              program.ColourDialog()->Command7_Click();  // nothing left to recolour: no failure
              program.ColourDialog()->Command17.clicked();  // OK
              return false;
          }
          return false;
        },
        100);
  });
  EXPECT_TRUE(running_with_dialog_only);
  EXPECT_EQ(run.windows_at_end, 0u);
}

TEST(Splash, ClosedEarlyEndsTheProgramWithoutABrowserWindow) {
  SplashRun run;
  run.Run([](frmSplash& splash, Program&) { splash.close(); });
  EXPECT_EQ(run.events, std::vector<std::string>{"splash closed"});
  EXPECT_TRUE(run.views.made.empty());
}

}  // namespace
}  // namespace kivo
