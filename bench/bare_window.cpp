// The baseline: a bare WebKitGTK window, with none of the program's code but its pictures and
// home page, served under the same scheme.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "children.h"
#include "measure.h"
#include "platform/resources.h"

namespace kivo::bench {

namespace {

// Path "home" of the scheme gives the page and any other path gives the icon, so the page's
// picture comes through here as well. The lookup relies on RunBare having called RegisterResources
// before the first load.
void Serve(WebKitURISchemeRequest* request, gpointer) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  const std::string resource = path == "home" ? "/org/kivo/browser/pages/home.html"
                                              : "/org/kivo/browser/icons/kivo-browser-128.png";
  GBytes* bytes = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                   path == "home" ? "text/html" : "image/png");
  // The request and the stream hold references of their own, so both of these are given up here.
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// What the signal handlers write and RunBare's waits read. It lives on the heap because the
// handlers keep its address after OpenWindow has returned.
struct BareWindow {
  GtkWidget* window;
  WebKitWebView* view;
  // Stays true once set: whoever starts another load must clear it first.
  bool loaded = false;
  std::int64_t loaded_at = 0;  // the moment of the last load's end
  bool mapped = false;
};

BareWindow* OpenWindow(const char* uri) {
  auto* bare = new BareWindow;
  bare->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_maximize(GTK_WINDOW(bare->window));  // as large as the program's window
  bare->view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(bare->window), GTK_WIDGET(bare->view));
  // The signal comes at several stages of a load and only the last one counts. WebKit also sends
  // that stage after a load that failed.
  g_signal_connect(bare->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, BareWindow* self) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     self->loaded = true;
                     // Stamped here rather than after the wait, so that other work in the same
                     // turn of the main loop is not counted as loading.
                     self->loaded_at = Now();
                   }), bare);
  g_signal_connect(bare->window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, BareWindow* self) {
                     self->mapped = true;
                     // FALSE lets GTK's other handlers see the event too.
                     return FALSE;
                   }), bare);
  webkit_web_view_load_uri(bare->view, uri);
  gtk_widget_show_all(bare->window);
  return bare;
}

}  // namespace

int RunBare(const std::string& scenario, const std::string& address) {
  gtk_init(nullptr, nullptr);
  RegisterResources();
  WebKitWebContext* context = webkit_web_context_get_default();
  // WebKit accepts this setting only before the first web process exists, so it comes ahead of any
  // view.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "kivo", Serve, nullptr, nullptr);

  BareWindow* first = OpenWindow("kivo:home");
  RunUntil([&] { return first->mapped; });
  Report("mapped " + std::to_string(Now()));
  // The load may have ended during the wait for the map; "loaded" is then stamped after "mapped"
  // and not with loaded_at.
  RunUntil([&] { return first->loaded; });
  Report("loaded " + std::to_string(Now()));

  if (const BenchPages* pages = PagesOf(scenario)) {
    Pause(kSettleMs);
    PageServer server;
    std::map<std::string, double> before;
    for (int i = 0; i < pages->loads; ++i) {
      // Taken once the warm-up loads are over, so the CPU difference covers pages->loads less
      // kWarmUpLoads, the number the parent divides by.
      if (i == kWarmUpLoads) before = TreeCpuMsByRole(getpid());
      // The two pages alternate (i = 0, 1, 2 gives paths 0, 1, 0), so no load repeats the address
      // just shown.
      const std::string url = server.Url(pages->paths[i % 2]);
      // Without this the wait below would end at once on the previous load's flag.
      first->loaded = false;
      const std::int64_t start = Now();
      webkit_web_view_load_uri(first->view, url.c_str());
      RunUntil([&] { return first->loaded; });
      Report("nav " + std::to_string(first->loaded_at - start));
    }
    ReportCpu(before, TreeCpuMsByRole(getpid()));
    Report("ready");
  } else if (scenario == "pauses") {
    Pause(kSettleMs);
    PageServer server;
    bool reported = false;
    const gulong watch = g_signal_connect(first->view, "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, bool* reported) {
      const char* title = webkit_web_view_get_title(view);
      *reported = *reported || (title && ReportPauses(title));
    }), &reported);
    webkit_web_view_load_uri(first->view, server.Url("/pauses").c_str());
    if (!RunUntil([&] { return reported; }, kPauseWatchMs + 20000)) Report("error: the page never said its pauses");
    // The handler writes to `reported`, which ends with this block, while the main loop may still
    // run after it.
    g_signal_handler_disconnect(first->view, watch);
    Report("ready");
  } else if (scenario == "windows") {
    Pause(1500);
    Report("ready 1");
    // The parent answers "ready" only after reading the process tree's memory; a window opened
    // earlier would count in the one-window figure.
    WaitForQuit();
    std::vector<BareWindow*> more;
    // Four more make the five that "ready 5" names; the parent divides the growth from "1" to "5"
    // by 4.
    for (int i = 0; i < 4; ++i) {
      more.push_back(OpenWindow("kivo:home"));
      RunUntil([&] { return more.back()->loaded; });
    }
    Pause(1500);
    Report("ready 5");
  } else if (scenario == "download") {
    // Saved in the home folder as soon as the engine asks where.
    struct Saving {
      std::int64_t chosen = 0;
      std::map<std::string, double> before;
      bool done = false;
    } saving;
    g_signal_connect(context, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, Saving* self) {
      g_signal_connect(download, "decide-destination", G_CALLBACK(+[](WebKitDownload* d, gchar* name, Saving* self) {
        // The CPU times are read before the clock, so that reading them adds nothing to the
        // download's time.
        self->before = TreeCpuMsByRole(getpid());
        self->chosen = Now();
        const std::string path = std::string(g_get_home_dir()) + "/" + name;
        webkit_download_set_destination(d, path.c_str());
        return TRUE;
      }), self);
      // WebKit sends "finished" after "failed" too, so a failed download reports its error and
      // still ends the wait below.
      g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, Saving* self) { self->done = true; }), self);
      g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, Saving*) {
        Report(std::string("error: ") + error->message);
      }), self);
    }), &saving);
    webkit_web_view_load_uri(first->view, address.c_str());
    if (!RunUntil([&] { return saving.done; }, 120000)) Report("error: the download did not end");
    Report("download " + std::to_string(Now() - saving.chosen));
    ReportCpu(saving.before, TreeCpuMsByRole(getpid()));
    Report("ready");
  } else if (scenario == "screen" || scenario == "reference") {
    // The parent watches the screen for the page, and takes its picture once it has settled.
    Pause(1500);
    int x = 0, y = 0, origin_x = 0, origin_y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(first->view), first->window, 0, 0, &x, &y);
    // The origin is the top-level window's and x, y the view's offset in it. With the window at
    // 10, 40 and the view at 0, 5 inside it, the page area starts at 10, 45.
    gdk_window_get_origin(gtk_widget_get_window(first->window), &origin_x, &origin_y);
    // The parent reads the numbers in this order: x, y, width, height.
    AskParent("view " + std::to_string(origin_x + x) + " " + std::to_string(origin_y + y) + " " +
              std::to_string(gtk_widget_get_allocated_width(GTK_WIDGET(first->view))) + " " +
              std::to_string(gtk_widget_get_allocated_height(GTK_WIDGET(first->view))));
    Report("ready");
  } else {
    Pause(1000);
    Report("ready");
  }
  WaitForQuit();
  // The parent stops reading at this line, even where another process still holds the pipe open.
  Report("end");
  return 0;
}

}  // namespace kivo::bench
