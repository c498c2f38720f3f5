// How the engine is set up for the program: its context, sandbox, limits, website data and views.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "web/web_view.h"
#include "platform/prompts.h"

namespace kivo {

// One site may keep a tenth of the disk and all sites together half of it, as desktop browsers
// share it out: all sites half of the free disk and one site a fifth of that, or all sites and
// one alike three fifths of the disk. The engine's own default, 1 GiB for a site and no limit
// for all, is more than a small home folder holds.
inline constexpr double kSiteStorageShare = 0.1;
inline constexpr double kStorageShare = 0.5;

// How the engine runs; tests shorten the times and lower the limits.
struct EngineSettings {
  // How long a warm view waits for a window to take it over before it is let go.
  std::chrono::milliseconds warm_view_lifetime{5000};
  // How long a closing window waits for a page that does not say whether it lets the window
  // go before it closes all the same.
  std::chrono::milliseconds close_wait{2000};
  // The most memory a page's process may use before it is ended; 0 for a share of this
  // machine's memory (see DefaultMemoryLimit).
  unsigned memory_limit_mib = 0;
  // The same for the network process; 0 for the pages' limit.
  unsigned network_memory_limit_mib = 0;
  // How often the memory of the engine's processes is looked at, from outside them.
  std::chrono::milliseconds memory_check_interval{1000};
  // How long a page's process may leave the user's Stop or typed address unanswered before it
  // is ended, so that a busy script cannot hold the window.
  std::chrono::milliseconds unanswered_wait{3000};
  // A server that sends nothing this long in the middle of a load is said to be silent, and
  // after the limit the load fails.
  std::chrono::milliseconds server_silence_notice{30000};
  std::chrono::milliseconds server_silence_limit{300000};
  // Where website data (cookies, site storage) and the cache (with the list of the downloads'
  // temporary files) are kept; empty for the program's own folders under the XDG data and
  // cache folders.
  std::string website_data_folder = {};
  std::string cache_folder = {};
  // The shares of the volume holding the website data that one site's storage (IndexedDB, the
  // Cache API, local storage) and all sites' together may take: past its own share a site's
  // writes fail, and past the whole share the engine removes what the sites used least lately
  // keep. The engine decides, and (WebKitGTK 2.50) counts a Blob stored in IndexedDB by its
  // address alone, not its bytes: blobs are not held by these shares.
  double site_storage_share = kSiteStorageShare;
  double storage_share = kStorageShare;
};

// A quarter of this machine's memory, at most 4 GiB: a page cannot take the memory other
// programs need.
unsigned DefaultMemoryLimit();

// The program's web engine on WebKitGTK: its own web context (the web process sandbox on, a
// memory limit for each page's process and for the network process, held from outside them,
// website data kept on disk within its shares of it, the built-in pages under the "kivo"
// scheme), its downloads and what the user has decided about untrusted certificates while the
// program runs. Made once and handed to the views; it must outlive them. Questions and save
// dialogs go through `prompter`.
class WebEngine {
 public:
  explicit WebEngine(Prompter& prompter, EngineSettings settings = {});
  ~WebEngine();
  WebEngine(const WebEngine&) = delete;
  WebEngine& operator=(const WebEngine&) = delete;

  // Readies the next browser window's view out of sight, its home page loaded and, given the
  // size in pixels the view will have in that window, painted at that size: the next view
  // made is that one, if it comes within the warm view's lifetime. See WarmView.
  void Warm(int width = 0, int height = 0);

  // What the engine found at its start and mended that the user should hear of once: a cookie
  // file it could not read, set aside. Empty when there is nothing to say.
  std::string StartNotice() const;

  bool DownloadsRunning() const;
  // Cancels every download under way; nothing of them stays in their folders.
  void CancelDownloads();

  // A web view of this engine with a web process of its own, or the warm view.
  std::unique_ptr<WebView> MakeView();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kivo
