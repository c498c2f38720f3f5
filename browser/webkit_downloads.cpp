#include <fcntl.h>
#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "browser/webkit_adaptor.h"

namespace kivo {

namespace {

// The folder the save dialog starts in: the desktop's download folder, or the home folder.
std::string StartFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return Glib::get_home_dir();
}

// A name for the file: the server's, else the last part of the address, never a path.
std::string SuggestedName(const char* suggested, WebKitDownload* download) {
  std::string name = suggested ? suggested : "";
  if (name.empty()) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri) {
      if (GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr)) {
        name = Glib::path_get_basename(g_uri_get_path(parsed));
        g_uri_unref(parsed);
      }
    }
  }
  name = Glib::path_get_basename(name);
  return name.empty() || name == "/" || name == "." || name == ".." ? "download" : name;
}

// One download. It is written to a temporary file beside the place the user chose and renamed
// over it only once complete, so a file already there is never emptied or lost by a download
// that fails, is cancelled or is refused.
class Download {
 public:
  Download(WebEngine::State& engine, WebKitDownload* download)
      : engine_(engine), download_(WEBKIT_DOWNLOAD(g_object_ref(download))) {
    g_signal_connect(download_, "decide-destination", G_CALLBACK(OnDecideDestination), this);
    g_signal_connect(download_, "received-data", G_CALLBACK(OnReceivedData), this);
    g_signal_connect(download_, "failed", G_CALLBACK(OnFailed), this);
    g_signal_connect(download_, "finished", G_CALLBACK(OnFinished), this);
  }

  ~Download() {
    g_signal_handlers_disconnect_by_data(download_, this);
    g_object_unref(download_);
  }

 private:
  DownloadObserver* Observer() const { return ObserverOf(webkit_download_get_web_view(download_)); }

  void ShowStatus(const std::string& text) const {
    if (DownloadObserver* observer = Observer()) observer->ShowStatus(text);
  }

  // Asks where to save; the engine waits for the answer before it goes on.
  void AskWhere() {
    DownloadObserver* observer = Observer();
    const std::string path =
        engine_.prompter.SaveFileBox(observer ? observer->TopWindow() : nullptr, name_, StartFolder());
    if (path.empty()) {
      end_status_ = "Did not save " + name_;
      webkit_download_cancel(download_);
      return;
    }
    destination_ = path;
    name_ = Glib::path_get_basename(path);
    std::string temporary = Glib::build_filename(Glib::path_get_dirname(path), "." + name_ + ".XXXXXX.part");
    const int fd = g_mkstemp_full(temporary.data(), O_WRONLY, 0666);
    if (fd < 0) {
      end_status_ = "Could not save " + name_ + ": " + g_strerror(errno);
      webkit_download_cancel(download_);
      return;
    }
    close(fd);
    temporary_ = temporary;
    ShowStatus("Downloading " + name_ + "...");
    webkit_download_set_allow_overwrite(download_, TRUE);
    webkit_download_set_destination(download_, temporary_.c_str());
  }

  static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, Download* self) {
    self->name_ = SuggestedName(suggested, download);
    // A dialog of its own, outside the engine's signal.
    Glib::signal_idle().connect_once([self] { self->AskWhere(); });
    return TRUE;
  }

  static void OnReceivedData(WebKitDownload* download, guint64, Download* self) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    if (!response || webkit_uri_response_get_content_length(response) == 0) return;
    const int share = static_cast<int>(std::floor(webkit_download_get_estimated_progress(download) * 100));
    if (share == self->share_shown_) return;
    self->share_shown_ = share;
    self->ShowStatus("Downloading " + self->name_ + "... " + std::to_string(share) + "%");
  }

  static void OnFailed(WebKitDownload*, GError* error, Download* self) {
    self->failed_ = true;
    if (self->end_status_.empty()) self->end_status_ = "Could not save " + self->name_ + ": " + FailureReason(error);
  }

  static void OnFinished(WebKitDownload*, Download* self) {
    if (!self->failed_) {
      if (g_rename(self->temporary_.c_str(), self->destination_.c_str()) == 0) {
        self->temporary_.clear();
        self->end_status_ = "Saved " + self->name_;
      } else {
        self->end_status_ = "Could not save " + self->name_ + ": " + g_strerror(errno);
      }
    }
    if (!self->temporary_.empty()) g_remove(self->temporary_.c_str());
    self->ShowStatus(self->end_status_);
    Glib::signal_idle().connect_once([self] { delete self; });
  }

  WebEngine::State& engine_;
  WebKitDownload* download_;
  std::string name_;
  std::string destination_;
  std::string temporary_;  // empty until made, and again once renamed
  std::string end_status_;
  bool failed_ = false;
  int share_shown_ = -1;
};

}  // namespace

void StartDownload(WebEngine::State& engine, WebKitDownload* download) { new Download(engine, download); }

}  // namespace kivo
