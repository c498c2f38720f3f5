// The program itself, started as its entry point starts it, watched from inside.
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "app/start.h"
#include "browser/browser_window.h"
#include "browser/program.h"
#include "children.h"
#include "measure.h"

namespace kivo::bench {

namespace {

// Waits until the window's web view reports that the load it starts has finished: "Done"
// after an "Opening page" text. Returns the moment "Done" came, or -1 where it never did:
// what else the main loop runs in the same turn, after it, is no part of the load.
std::int64_t WaitForDone(Form1& window, const std::function<void()>& start) {
  bool opening = false;
  std::int64_t done = -1;
  sigc::connection watch = window.WebBrowser1->StatusTextChange.connect([&](const std::string& text) {
    if (text.rfind("Opening page", 0) == 0) opening = true;
    if (text == "Done" && opening && done < 0) done = Now();
  });
  start();
  RunUntil([&] { return done >= 0; });
  watch.disconnect();
  return done;
}

void Navigate(Form1& window, const BenchPages& pages) {
  RunUntil([&] { return window.get_mapped(); });
  Pause(kSettleMs);
  PageServer server;
  std::map<std::string, double> before;
  for (int i = 0; i < pages.loads; ++i) {
    if (i == kWarmUpLoads) before = TreeCpuMsByRole(getpid());
    // Typed first: the time is Enter's.
    window.SetAddressText(server.Url(pages.paths[i % 2]));
    const std::int64_t start = Now();
    const std::int64_t done = WaitForDone(window, [&] { window.cboURL_KeyDown(13, 0); });
    Report(done < 0 ? "error: a load never said Done" : "nav " + std::to_string(done - start));
  }
  ReportCpu(before, TreeCpuMsByRole(getpid()));
}

// The /pauses page typed and Entered in a settled window; its script times its own timer.
void WatchPauses(Form1& window) {
  RunUntil([&] { return window.get_mapped(); });
  Pause(kSettleMs);
  PageServer server;
  bool reported = false;
  sigc::connection watch =
      window.WebBrowser1->TitleChange.connect([&](const std::string& title) { reported = reported || ReportPauses(title); });
  window.SetAddressText(server.Url("/pauses"));
  window.cboURL_KeyDown(13, 0);
  if (!RunUntil([&] { return reported; }, kPauseWatchMs + 20000)) Report("error: the page never said its pauses");
  watch.disconnect();
}

// The desktop's save dialog (GTK's own, where no portal answers) is up and has the keyboard.
bool SaveDialogHasTheKeyboard() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(window->gobj()) && window->is_active()) return true;
  }
  return false;
}

// The address of a large file typed and Entered; once the save dialog, in the home folder, has
// come, the parent presses Enter in it. From that key to "Saved".
void SaveFile(Form1& window, const std::string& address) {
  bool saved = false;
  sigc::connection watch = window.WebBrowser1->StatusTextChange.connect([&](const std::string& text) {
    if (text.rfind("Saved ", 0) == 0) saved = true;
    if (text.rfind("Could not save", 0) == 0) Report("error: " + text);
  });
  window.SetAddressText(address);
  window.cboURL_KeyDown(13, 0);
  if (!RunUntil(SaveDialogHasTheKeyboard)) Report("error: no save dialog");
  const auto before = TreeCpuMsByRole(getpid());
  const std::int64_t chosen = Now();
  AskParent("save");
  if (!RunUntil([&] { return saved; }, 120000)) Report("error: the download did not end");
  Report("download " + std::to_string(Now() - chosen));
  ReportCpu(before, TreeCpuMsByRole(getpid()));
  watch.disconnect();
}

// How long a user's pointer rests on New before the click.
constexpr int kHoverMs = 400;

// The pointer enters the window's New button, as it does on its way to a click.
void PointAtNew(Form1& window) {
  GdkEvent* enter = gdk_event_new(GDK_ENTER_NOTIFY);
  enter->crossing.window = GDK_WINDOW(g_object_ref(gtk_button_get_event_window(window.Command8.gobj())));
  enter->crossing.send_event = TRUE;
  enter->crossing.time = GDK_CURRENT_TIME;
  enter->crossing.mode = GDK_CROSSING_NORMAL;
  enter->crossing.detail = GDK_NOTIFY_ANCESTOR;
  gdk_event_set_device(enter, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(enter);
  gdk_event_free(enter);
}

void OpenWindows(Program& program) {
  Pause(1500);
  Report("ready 1");
  WaitForQuit();
  // Pointed at but not pressed: whatever New warms must be let go again.
  PointAtNew(*program.BrowserWindows().back());
  Pause(6500);
  Report("ready idle");
  WaitForQuit();
  for (int i = 0; i < 4; ++i) {
    Form1& opener = *program.BrowserWindows().back();
    PointAtNew(opener);
    Pause(kHoverMs);
    const std::int64_t pressed = Now();
    opener.Command8.clicked();
    RunUntil([&] { return program.BrowserWindows().back()->Text1.get_text() == "Done"; });
    Report("new " + std::to_string(Now() - pressed));
    Pause(500);
  }
  Pause(1500);
  Report("ready 5");
}

// Where a widget's point is on the screen, in root-window pixels.
void RootPoint(Gtk::Widget& widget, int x, int y, int& root_x, int& root_y) {
  Gtk::Widget& top = *widget.get_toplevel();
  int in_top_x = 0, in_top_y = 0, origin_x = 0, origin_y = 0;
  widget.translate_coordinates(top, x, y, in_top_x, in_top_y);
  top.get_window()->get_origin(origin_x, origin_y);
  root_x = origin_x + in_top_x;
  root_y = origin_y + in_top_y;
}

// Where a widget is on the screen: "X Y WIDTH HEIGHT".
std::string AreaOf(Gtk::Widget& widget) {
  int x = 0, y = 0;
  RootPoint(widget, 0, 0, x, y);
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(widget.get_allocated_width()) + " " +
         std::to_string(widget.get_allocated_height());
}

// A widget's middle on the screen: "X Y".
std::string MiddleOf(Gtk::Widget& widget) {
  int x = 0, y = 0;
  RootPoint(widget, widget.get_allocated_width() / 2, widget.get_allocated_height() / 2, x, y);
  return std::to_string(x) + " " + std::to_string(y);
}

// The parent watches the screen: the homepage settles in the primary window, and the parent
// takes its picture or compares it with the one it took. Then a window is opened by each
// road a user takes to New, Ctrl+N, Tab and Enter, the File menu and the mouse (the
// pointer left on New last, where the window that opens would find it), each from a primary
// window showing a blank page, so that only the new window's homepage matches the picture.
void OnScreen(Program& program, Form1& primary, bool reference) {
  Pause(1500);
  AskParent("view " + AreaOf(primary.WebBrowser1->widget()));
  if (reference) return;

  // The new window's homepage comes up in the place of the primary window's; each window is
  // closed again before the next road.
  auto open_by = [&](const std::function<void()>& act) {
    WaitForDone(primary, [&] { primary.NavigateWebView("about:blank"); });
    primary.present();
    Pause(500);
    act();
    if (program.OpenBrowserWindows() != 2) {
      Report("error: no window opened");
      return;
    }
    Form1& opened = *program.BrowserWindows().back();
    if (AreaOf(opened.WebBrowser1->widget()) != AreaOf(primary.WebBrowser1->widget())) {
      Report("error: the new window's page is not where the primary window's is");
    }
    opened.close();
    RunUntil([&] { return program.OpenBrowserWindows() == 1; });
  };

  // First, while nothing has had the pointer or the focus on New: the page has the focus.
  open_by([&] {
    primary.WebBrowser1->widget().grab_focus();
    Pause(100);
    AskParent("new-by-shortcut");
  });
  open_by([&] {
    // The focus comes to New with Tab from the control before it, the status line.
    primary.Text1.grab_focus();
    Pause(100);
    bool from_focus = false;
    sigc::connection clicked = primary.Command8.signal_clicked().connect([&] { from_focus = primary.Command8.is_focus(); });
    AskParent("new-by-key");
    clicked.disconnect();
    if (!from_focus) Report("error: the keys did not reach New");
  });
  open_by([&] {
    AskParent("click " + MiddleOf(primary.File));
    if (!RunUntil([&] { return primary.New.get_mapped(); }, 5000)) {
      Report("error: the File menu did not open");
      return;
    }
    Pause(50);
    AskParent("new-by-menu " + MiddleOf(primary.New));
  });
  open_by([&] { AskParent("new-by-mouse " + MiddleOf(primary.Command8)); });
}

// Opens and closes windows many times over; memory should come back.
void Churn(Program& program) {
  Pause(1500);
  Report("ready before");
  WaitForQuit();
  for (int i = 0; i < 100; ++i) {
    Form1& opener = *program.BrowserWindows().front();
    opener.OpenNewWindow();
    Form1& opened = *program.BrowserWindows().back();
    RunUntil([&] { return opened.Text1.get_text() == "Done"; });
    opened.Quit_Click(4);
    RunUntil([&] { return program.OpenBrowserWindows() == 1; });
  }
  Pause(3000);
  Report("ready after");
}

}  // namespace

int RunApp(const std::string& scenario, const std::string& address) {
  char name[] = "kivo-browser";
  char* argv[] = {name, nullptr};
  return RunKivoBrowser(1, argv, [scenario, address](Program& program, Form1& primary) {
    primary.signal_map_event().connect(
        [](GdkEventAny*) {
          Report("mapped " + std::to_string(Now()));
          return false;
        },
        false);
    auto done = std::make_shared<sigc::connection>();
    *done = primary.WebBrowser1->StatusTextChange.connect([&program, &primary, scenario, address,
                                                           done](const std::string& text) {
      if (text != "Done") return;
      Report("loaded " + std::to_string(Now()));
      done->disconnect();
      Glib::signal_idle().connect_once([&program, &primary, scenario, address] {
        if (const BenchPages* pages = PagesOf(scenario)) {
          Navigate(primary, *pages);
          Report("ready");
        } else if (scenario == "pauses") {
          WatchPauses(primary);
          Report("ready");
        } else if (scenario == "windows") {
          OpenWindows(program);
        } else if (scenario == "download") {
          SaveFile(primary, address);
          Report("ready");
        } else if (scenario == "churn") {
          Churn(program);
        } else if (scenario == "screen" || scenario == "reference") {
          OnScreen(program, primary, scenario == "reference");
          Report("ready");
        } else {
          Pause(1000);
          Report("ready");
        }
        WaitForQuit();
        Report("end");
        for (Form1* window : program.BrowserWindows()) window->close();
      });
    });
  });
}

}  // namespace kivo::bench
