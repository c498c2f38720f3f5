// How the engine is set up for the program: its context, sandbox, limits, website data and views.
#include "webkit/engine.h"

#include <glibmm/miscutils.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "webkit/cookie_file.h"
#include "webkit/engine_state.h"
#include "webkit/pages.h"
#include "webkit/view.h"

namespace kivo {

namespace {

// The id is read as the download starts and kept with it, so the end of a different network
// process leaves this download alone.
void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, WebEngine::State* engine) {
  engine->downloads.Start(download, engine->processes.NetworkProcess());
}

// How often a page's process looks at its own memory: the engine's own default.
constexpr std::chrono::duration<double> kEngineMemoryLook{30};

unsigned PageMemoryLimit(const EngineSettings& settings) {
  return settings.memory_limit_mib ? settings.memory_limit_mib : DefaultMemoryLimit();
}

// Limits in bytes, multiplied in 64 bits because 4096 MiB would overflow 32. With 512 MiB for
// pages and 0 for the network, both come to 536,870,912.
ProcessWatch::Limits WatchedLimits(const EngineSettings& settings) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const unsigned network = settings.network_memory_limit_mib;
  return {PageMemoryLimit(settings) * kMiB, (network ? network : PageMemoryLimit(settings)) * kMiB,
          settings.memory_check_interval};
}

std::string WebsiteDataFolder(const EngineSettings& settings) {
  return settings.website_data_folder.empty() ? Glib::build_filename(Glib::get_user_data_dir(), "kivo-browser")
                                              : settings.website_data_folder;
}

std::string CookieFile(const EngineSettings& settings) {
  return Glib::build_filename(WebsiteDataFolder(settings), "cookies.sqlite");
}

// The engine's cache and the list of temporary files both take their folder from here, so they
// stay together.
std::string CacheFolder(const EngineSettings& settings) {
  return settings.cache_folder.empty() ? Glib::build_filename(Glib::get_user_cache_dir(), "kivo-browser")
                                       : settings.cache_folder;
}

// A context whose pages' processes are ended when they pass the memory limit, and whose
// website data, cookies too, outlives the program, in the program's own data and cache
// folders, within its shares of their volume.
WebKitWebContext* NewContext(const EngineSettings& settings) {
  // Pages get scrollbars that stay. As a download starts from a page taller than its view, the
  // engine's fading ones are drawn again and again for some three seconds (WebKitGTK 2.50): at
  // 60 frames a second, painted in software where there is no GPU, that takes more CPU than
  // the download itself, and slows it down on a machine of few cores. GTK keeps the setting for
  // the whole program: its own lists follow it too.
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  const std::string data = WebsiteDataFolder(settings);
  const std::string cache = CacheFolder(settings);
  g_autoptr(WebKitWebsiteDataManager) data_manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), "origin-storage-ratio",
      settings.site_storage_share, "total-storage-ratio", settings.storage_share, nullptr);
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, PageMemoryLimit(settings));
  // The engine's own look at a page's memory, which frees what it can as the page nears the
  // limit and ends it at the limit itself, reads the process's whole memory map (some 40,000
  // lines) on the page's thread: the page stops for 15-30 ms each time. It looks only as often
  // as the engine would by itself; the limit is held from outside at each of our checks.
  webkit_memory_pressure_settings_set_poll_interval(memory, kEngineMemoryLook.count());
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                                  "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  // Session cookies still end with the program.
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                               CookieFile(settings).c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return context;
}

}  // namespace

// With 8 GiB this gives 2048, from 16 GiB up 4096, and 4096 too when the system cannot tell.
unsigned DefaultMemoryLimit() {
  constexpr std::uint64_t kMiB = 1024 * 1024, kMost = 4096;
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return kMost;
  const std::uint64_t quarter = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) / kMiB / 4;
  return static_cast<unsigned>(std::min(kMost, quarter));
}

WebEngine::State::State(Prompter& prompter, const EngineSettings& settings)
    : prompter(prompter),
      settings(settings),
      cookies_set_aside(SetAsideUnreadableCookies(CookieFile(settings))),
      processes(WatchedLimits(settings), [this](pid_t network) { downloads.NetworkEnded(network); }),
      context(NewContext(settings)),
      downloads(prompter, CacheFolder(settings)) {
  downloads.LookAtNetwork = [this] { processes.LookNow(); };
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "kivo", ServeBuiltInPage, nullptr, nullptr);
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), this);
}

// Something else may still hold the context, whose signal would then reach a destroyed state.
WebEngine::State::~State() {
  g_signal_handlers_disconnect_by_data(context, this);
  g_object_unref(context);
}

WebEngine::WebEngine(Prompter& prompter, EngineSettings settings)
    : state_(std::make_unique<State>(prompter, settings)) {}
// Defined here, where State is a complete type, as its unique_ptr needs.
WebEngine::~WebEngine() = default;

void WebEngine::Warm(int width, int height) { state_->warm.Prepare(width, height); }

std::string WebEngine::StartNotice() const {
  if (!state_->cookies_set_aside) return "";
  return "The file that keeps your logins to sites could not be read. It was set aside as " +
         *state_->cookies_set_aside +
         " and a new one started: sites you were logged in to will ask you to log in again.";
}

bool WebEngine::DownloadsRunning() const { return state_->downloads.AnyRunning(); }

void WebEngine::CancelDownloads() { state_->downloads.CancelAll(); }

// A new view's floating reference is sunk into one we own.
std::unique_ptr<WebView> WebEngine::MakeView() {
  std::unique_ptr<WarmView::Handover> warm = state_->warm.Take();
  WebKitWebView* view = warm ? warm->view()
                             : WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(state_->context)));
  return std::make_unique<WebKitView>(*state_, view, std::move(warm));
}

}  // namespace kivo
