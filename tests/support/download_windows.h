#pragma once

#include <gtkmm/window.h>

#include "webkit/download_window.h"

namespace kivo::test {

// The window of the download under way or just ended; null until there is one.
inline DownloadWindow* ShownDownload() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (auto* download = dynamic_cast<DownloadWindow*>(window); download && download->get_visible()) return download;
  }
  return nullptr;
}

}  // namespace kivo::test
