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
      : engine_(engine), download_(WEBKIT_DOWNLOAD(g_object_ref(download))), name_(SuggestedName(nullptr, download)) {
    g_signal_connect(download_, "decide-destination", G_CALLBACK(OnDecideDestination), this);
    g_signal_connect(download_, "received-data", G_CALLBACK(OnReceivedData), this);
    g_signal_connect(download_, "failed", G_CALLBACK(OnFailed), this);
    g_signal_connect(download_, "finished", G_CALLBACK(OnFinished), this);
  }

  ~Download() {
    ask_.disconnect();
    g_signal_handlers_disconnect_by_data(download_, this);
    g_object_unref(download_);
  }

 private:
  DownloadObserver* Observer() const { return ObserverOf(webkit_download_get_web_view(download_)); }

  void ShowStatus(const std::string& text) const {
    if (DownloadObserver* observer = Observer()) observer->ShowStatus(text);
  }

  // Asks where to save; the engine waits for the answer before it goes on. One save dialog at
  // a time: a page cannot pile them up.
  void AskWhere() {
    if (engine_.save_dialog_open) {
      end_status_ = "Did not save " + name_ + ": another download is waiting for its place";
      webkit_download_cancel(download_);
      return;
    }
    DownloadObserver* observer = Observer();
    engine_.save_dialog_open = asking_ = true;
    const std::string path =
        engine_.prompter.SaveFileBox(observer ? observer->TopWindow() : nullptr, name_, StartFolder());
    engine_.save_dialog_open = asking_ = false;
    // The download may have ended while the dialog was open; nothing is written then.
    if (ended_) return End();
    if (path.empty()) {
      end_status_ = "Did not save " + name_;
      webkit_download_cancel(download_);
      return;
    }
    destination_ = path;
    name_ = Glib::path_get_basename(path);
    // Hidden and short enough for any file system, whatever length the chosen name has.
    const std::string stem = Glib::ustring(name_).substr(0, 64);
    std::string temporary = Glib::build_filename(Glib::path_get_dirname(path), "." + stem + ".XXXXXX.part");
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

  // Puts the complete file in its place, or leaves the folder as it was; then goes.
  void End() {
    if (!failed_) {
      if (g_rename(temporary_.c_str(), destination_.c_str()) == 0) {
        temporary_.clear();
        end_status_ = "Saved " + name_;
      } else {
        end_status_ = "Could not save " + name_ + ": " + g_strerror(errno);
      }
    }
    if (!temporary_.empty()) g_remove(temporary_.c_str());
    ShowStatus(end_status_);
    Glib::signal_idle().connect_once([this] { delete this; });
  }

  static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, Download* self) {
    self->name_ = SuggestedName(suggested, download);
    // A dialog of its own, outside the engine's signal.
    self->ask_ = Glib::signal_idle().connect([self] {
      self->AskWhere();
      return false;
    });
    return TRUE;
  }

  static void OnReceivedData(WebKitDownload* download, guint64, Download* self) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    if (!response || webkit_uri_response_get_content_length(response) == 0) return;
    // In steps of ten: each status change also rewrites the address box the user may type in.
    const int share = static_cast<int>(std::floor(webkit_download_get_estimated_progress(download) * 10)) * 10;
    if (share == self->share_shown_) return;
    self->share_shown_ = share;
    self->ShowStatus("Downloading " + self->name_ + "... " + std::to_string(share) + "%");
  }

  static void OnFailed(WebKitDownload*, GError* error, Download* self) {
    self->failed_ = true;
    if (self->end_status_.empty()) self->end_status_ = "Could not save " + self->name_ + ": " + FailureReason(error);
  }

  static void OnFinished(WebKitDownload*, Download* self) {
    self->ask_.disconnect();
    self->ended_ = true;
    if (!self->asking_) self->End();
  }

  WebEngine::State& engine_;
  WebKitDownload* download_;
  std::string name_;
  std::string destination_;
  std::string temporary_;  // empty until made, and again once renamed
  std::string end_status_;
  sigc::connection ask_;  // the save dialog still to come
  bool asking_ = false;   // the save dialog is open
  bool ended_ = false;    // the engine is done with the download
  bool failed_ = false;
  int share_shown_ = -1;
};

}  // namespace

void StartDownload(WebEngine::State& engine, WebKitDownload* download) { new Download(engine, download); }

}  // namespace kivo
