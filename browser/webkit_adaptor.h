#pragma once

// Shared by the parts of the WebKitGTK adaptor; nothing outside it includes WebKit's headers.
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <set>
#include <string>

#include "browser/webkit_view.h"

namespace kivo {

struct WebEngine::State {
  State(Prompter& prompter, std::chrono::milliseconds warm_view_lifetime);
  ~State();

  // The warm view, no longer warm: the caller owns it. Null when there is none.
  WebKitWebView* TakeWarmView();

  Prompter& prompter;
  WebKitWebContext* context = nullptr;
  // A view loading the home page before any window asks for one, and the timeout that lets it
  // go; see Warm.
  WebKitWebView* warm_view = nullptr;
  std::chrono::milliseconds warm_view_lifetime;
  guint warm_view_timeout = 0;
  // Hosts whose untrusted certificate the user has been asked about (or is being asked).
  std::set<std::string> certificate_asked;
  bool save_dialog_open = false;
};

// What a download reports to the view it came from.
class DownloadObserver {
 public:
  virtual ~DownloadObserver() = default;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual Gtk::Window* TopWindow() = 0;
};

// The observer a WebKit view of the program belongs to, or null.
DownloadObserver* ObserverOf(WebKitWebView* view);
void SetObserver(WebKitWebView* view, DownloadObserver* observer);

// Takes over a download the engine has started: asks where to save it and writes it there
// only when it is complete.
void StartDownload(WebEngine::State& engine, WebKitDownload* download);

// A load failure in plain words, for the status line and the error page.
extern const char* const kRedirectLoop;
extern const char* const kRestrictedPort;
std::string FailureReason(const GError* error);
// What is wrong with a certificate, in plain words.
std::string CertificateReason(GTlsCertificateFlags errors);
// The built-in error page for an address that could not be opened.
std::string ErrorPage(const std::string& address, const std::string& reason);

}  // namespace kivo
