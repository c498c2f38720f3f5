#include "app/start.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/application.h>

#include <malloc.h>

#include <memory>
#include <string>

#include "app/splash_window.h"
#include "browser/browser_window.h"
#include "browser/program.h"
#include "webkit/engine.h"
#include "platform/frame_size.h"
#include "platform/prompts.h"
#include "platform/resources.h"
#include "platform/style.h"

namespace kivo {

namespace {

std::string DefaultFavouritesFolder() {
  return Glib::build_filename(Glib::get_user_data_dir(), "kivo-browser", "Favorites");
}

}  // namespace

int RunKivoBrowser(int argc, char** argv, const std::function<void(Program&, Form1&)>& primary_opened) {
  // No single-instance hand-over: a second start is a second program.
  auto app = Gtk::Application::create("org.kivo.Browser", Gio::APPLICATION_NON_UNIQUE);
  GtkPrompter prompter;
  std::unique_ptr<WebEngine> engine;
  std::unique_ptr<Program> program;
  std::unique_ptr<frmSplash> splash;
  std::unique_ptr<MaximisedFrameQuestion> frame_question;
  sigc::connection splash_gone;

  app->signal_activate().connect([&] {
    // Docks match windows to the desktop entry by the window's class: the program's name, not
    // the capitalised form GTK makes of it when it starts.
    gdk_set_program_class("kivo-browser");
    RegisterResources();
    InstallStyle();
    engine = std::make_unique<WebEngine>(prompter);
    program = std::make_unique<Program>(ProgramSetup{
        [&] { return engine->MakeView(); }, prompter, DefaultFavouritesFolder(), app,
        [&](int width, int height) { engine->Warm(width, height); }, [&] { return engine->DownloadsRunning(); },
        [&] { engine->CancelDownloads(); }, engine->StartNotice()});
    splash = std::make_unique<frmSplash>([&] {
      frame_question.reset();  // too late to be of use
      Form1& primary = program->OpenPrimaryWindow();
      if (primary_opened) primary_opened(*program, primary);
      // The splash shows once: it goes as soon as it has closed, its picture with it. What the
      // start freed (the splash, the decoded pictures, the window the page was painted in out
      // of sight) then goes back to the system: the allocator keeps freed memory otherwise, for
      // as long as the program runs.
      splash_gone = Glib::signal_idle().connect([&] {
        splash.reset();
        malloc_trim(0);
        return false;
      });
    });
    app->add_window(*splash);
    splash->show();
    // While the splash shows, the engine loads and paints the home page out of sight, at the
    // size the primary window, maximised, will give it: the work area less the desktop's frame.
    Gdk::Rectangle work_area;
    splash->get_display()->get_monitor_at_window(splash->get_window())->get_workarea(work_area);
    frame_question = std::make_unique<MaximisedFrameQuestion>([&, work_area](FrameSize frame) {
      const auto [width, height] = Form1::WebViewSizeMaximisedIn(work_area.get_width() - frame.width,
                                                                 work_area.get_height() - frame.height);
      engine->Warm(width, height);
    });
  });
  // The program reads no command line: only the program name goes to GTK.
  const int status = app->run(argc > 0 ? 1 : 0, argv);
  frame_question.reset();
  splash_gone.disconnect();
  splash.reset();
  program.reset();
  engine.reset();
  return status;
}

}  // namespace kivo
