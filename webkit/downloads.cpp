// Where each download is written, when it counts as saved, and what becomes of its temporary file.
#include "webkit/downloads.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/window.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "webkit/pages.h"

namespace kivo {

namespace {

// The folder the save dialog starts in: the desktop's download folder, or the home folder.
std::string StartFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return Glib::get_home_dir();
}

std::string AddressOf(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

// A name for the file: the server's, else the last part of the address, never a path. The
// server's name is the engine's reading of Content-Disposition (WebKitGTK 2.50): it reads a
// filename*= in its charset and a percent-encoded name that is not UTF-8 as ISO-8859-1, but a
// raw byte that is not UTF-8 comes to it, and to the response's headers, already turned into
// U+FFFD by libsoup (3.2), which makes every header value valid UTF-8 as it reads it.
std::string SuggestedName(const char* suggested, WebKitDownload* download) {
  std::string name = suggested ? suggested : "";
  if (name.empty()) {
    const std::string uri = AddressOf(download);
    g_autoptr(GUri) parsed = uri.empty() ? nullptr : g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (parsed) name = Glib::path_get_basename(g_uri_get_path(parsed));
  }
  name = Glib::path_get_basename(name);
  return name.empty() || name == "/" || name == "." || name == ".." ? "download" : FittingFileName(name);
}

// None for a warm view still in the hidden window it drew in.
Gtk::Window* WindowOf(WebKitWebView* view) {
  GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  return top && GTK_IS_WINDOW(top) && !GTK_IS_OFFSCREEN_WINDOW(top) ? Glib::wrap(GTK_WINDOW(top)) : nullptr;
}

// Why a file could not be written, in words.
std::string WriteFailure(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EACCES:
    case EPERM:
    case EROFS: return "the folder cannot be written";
    case EFBIG: return "the file is too large for this disk";
    default: return g_strerror(error);
  }
}

// Why the engine gave a download up, in words: ours where we know the failure by name, else
// the engine's own, which says more than a guess.
std::string DownloadFailure(const GError* error) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return "cancelled";
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
    for (int known : {ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS}) {
      if (error->message && std::strstr(error->message, g_strerror(known))) return WriteFailure(known);
    }
  }
  if (error && error->message && *error->message) return error->message;
  return FailureReason(error);
}

// The length the server promised, counted in the bytes the download counts.
struct Promised {
  guint64 bytes = 0;       // 0 when the server named no length
  bool checkable = true;   // false when the length it named counts other bytes
};

Promised PromisedLength(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return {};
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding = headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  // A packed answer's length counts the packed bytes, the download the unpacked ones.
  if (encoding && g_ascii_strcasecmp(encoding, "identity") != 0) return {0, false};
  return {webkit_uri_response_get_content_length(response), true};
}

// Takes the file at `path` out of a download's way without losing it: to the desktop's Trash,
// or where that cannot take it, beside it under a name of its own. Says where it went, empty
// when nothing was there, nothing when it could not be kept.
std::optional<std::string> PutAside(const std::string& path) {
  GStatBuf there;
  if (g_lstat(path.c_str(), &there) != 0 && errno == ENOENT) return std::string();
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  if (g_file_trash(file, nullptr, nullptr)) return std::string("The file it replaced is in the Trash.");
  constexpr std::size_t kLongestMark = 10;  // " (old 100)"
  const std::string name = FittingFileName(Glib::path_get_basename(path), 255 - kLongestMark);
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
  for (int tried = 1; tried <= 100; ++tried) {
    const std::string aside = name.substr(0, stem) + (tried == 1 ? " (old)" : " (old " + std::to_string(tried) + ")") +
                              name.substr(stem);
    if (MoveWithoutReplacing(path, Glib::build_filename(Glib::path_get_dirname(path), aside)) == 0) {
      return "The Trash could not take the file it replaced: it was kept as " + aside + ".";
    }
    if (errno != EEXIST) break;
  }
  return std::nullopt;
}

constexpr const char* kTemporarySuffix = ".part";
// Where the engine writes what has arrived before it moves it to the destination it was given.
constexpr const char* kEngineSuffix = ".wkdownload";

std::string EnginesTemporary(const std::string& destination) { return destination + kEngineSuffix; }

}  // namespace

std::string FittingFileName(const std::string& name, std::size_t most) {
  if (name.size() <= most) return name;
  // The extension says what the file is: it stays, unless it is no real extension.
  constexpr std::size_t kLongestExtension = 16;
  const std::size_t dot = name.rfind('.');
  const std::string extension =
      dot != std::string::npos && dot > 0 && name.size() - dot <= kLongestExtension ? name.substr(dot) : "";
  std::size_t keep = most - extension.size();
  // Never half a character.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + extension;
}

std::string Grouped(std::uint64_t number) {
  std::string digits = std::to_string(number);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

Download::Download(Downloads& owner, WebKitDownload* download, pid_t network)
    : owner_(owner),
      download_(WEBKIT_DOWNLOAD(g_object_ref(download))),
      network_(network),
      name_(SuggestedName(nullptr, download)) {
  g_signal_connect(download_, "decide-destination", G_CALLBACK(OnDecideDestination), this);
  g_signal_connect(download_, "received-data", G_CALLBACK(OnReceivedData), this);
  g_signal_connect(download_, "failed", G_CALLBACK(OnFailed), this);
  g_signal_connect(download_, "finished", G_CALLBACK(OnFinished), this);
}

Download::~Download() {
  if (close_save_) close_save_();
  g_signal_handlers_disconnect_by_data(download_, this);
  // The program ends with the download unfinished: nothing of it stays in the folder. The
  // engine is not told: its network process ends with the program, and one that has already
  // ended would take the program with it.
  RemoveTemporaries();
  g_object_unref(download_);
}

void Download::RemoveTemporaries() {
  if (!temporary_.empty()) {
    g_remove(temporary_.c_str());
    g_remove(EnginesTemporary(temporary_).c_str());
    owner_.temporaries_.Remove(std::exchange(temporary_, ""));
  }
  if (lock_ >= 0) close(std::exchange(lock_, -1));
}

void Download::Refuse(const std::string& reason) {
  end_status_ = "Did not save " + name_ + ": " + reason;
  reason_ = reason;
  held_ = false;
  std::erase(owner_.turns_, this);
  CancelInEngine();
}

void Download::Release() {
  held_ = false;
  owner_.NextSaveDialog();
}

void Download::CancelInEngine() {
  owner_.LookAtNetwork();
  if (!network_stopped_) webkit_download_cancel(download_);
}

void Download::NetworkEnded(pid_t network) {
  if (ended_ || network != network_) return;
  network_stopped_ = true;
  g_signal_handlers_disconnect_by_data(download_, this);
  ended_ = true;
  Fail(kNetworkStopped);
  if (!asking_) End();
}

void Download::Cancel() {
  if (!ended_) Refuse("cancelled");
}

WebKitWebView* Download::View() const { return webkit_download_get_web_view(download_); }

std::string Download::Address() const { return AddressOf(download_); }

// The engine waits for the place before it goes on, however long the download waits for its
// turn (WebKitGTK 2.50 takes the destination at any time after decide-destination).
void Download::AskWhere() {
  owner_.turns_.push_back(this);
  owner_.NextSaveDialog();
}

void Download::OpenSaveDialog() {
  owner_.save_dialog_open_ = asking_ = true;
  close_save_ = owner_.prompter_.ShowSaveFileBox(WindowOf(View()), name_, StartFolder(),
                                                 [this](const std::string& path) { PlaceChosen(path); });
}

void Download::PlaceChosen(const std::string& path) {
  close_save_ = nullptr;
  owner_.save_dialog_open_ = asking_ = false;
  // The next one's turn, as soon as this one has done with its own dialog.
  Glib::signal_idle().connect_once(sigc::mem_fun(owner_, &Downloads::NextSaveDialog));
  // The download may have ended while the dialog was open; nothing is written then.
  if (ended_) return End();
  if (path.empty()) {
    end_status_ = "Did not save " + name_;
    CancelInEngine();
    return;
  }
  destination_ = path;
  name_ = Glib::path_get_basename(path);
  // Hidden and short enough for any file system, whatever length the chosen name has.
  const std::string stem = Glib::ustring(name_).substr(0, 64);
  std::string temporary =
      Glib::build_filename(Glib::path_get_dirname(path), "." + stem + ".XXXXXX" + kTemporarySuffix);
  const int fd = g_mkstemp_full(temporary.data(), O_WRONLY, 0666);
  if (fd < 0) {
    end_status_ = "Could not save " + name_ + ": " + WriteFailure(errno);
    CancelInEngine();
    return;
  }
  // Held open and locked while the download runs: another start of the program that looks for
  // what a crash left behind leaves a locked one alone. One that cannot be locked is not
  // listed: another start could not tell it from a leftover.
  lock_ = fd;
  temporary_ = temporary;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) owner_.temporaries_.Add(temporary_);
  window_ = std::make_unique<DownloadWindow>(
      WindowOf(View()), name_, [this] { Cancel(); }, [this] { Closed(); });
  window_->Appear();
  StatusChange.emit("Downloading " + name_ + "...");
  webkit_download_set_allow_overwrite(download_, TRUE);
  webkit_download_set_destination(download_, temporary_.c_str());
}

void Download::Fail(const std::string& reason) {
  failed_ = true;
  if (reason_.empty()) reason_ = reason;
  if (end_status_.empty()) end_status_ = "Could not save " + name_ + ": " + reason;
}

// Puts the complete file in its place, or leaves the folder as it was; then goes.
void Download::End() {
  std::optional<std::string> replaced;
  if (!failed_) replaced = PutAside(destination_);
  if (!failed_ && !replaced) Fail("the file it would replace could be neither put in the Trash nor kept aside");
  if (!failed_) {
    if (MoveWithoutReplacing(temporary_, destination_) == 0) {
      owner_.temporaries_.Remove(std::exchange(temporary_, ""));
      end_status_ = "Saved " + name_;
    } else {
      Fail(errno == EEXIST ? "another file took its name meanwhile" : WriteFailure(errno));
      // The old file is out of its place all the same: the user learns where it is.
      if (!replaced->empty()) reason_ += "\n" + *replaced;
    }
  }
  RemoveTemporaries();
  StatusChange.emit(end_status_);
  if (!window_) return owner_.Remove(this);
  if (failed_) {
    window_->Failed(reason_);
  } else {
    window_->Saved(destination_, *replaced);
  }
}

void Download::Closed() {
  if (ended_) owner_.Remove(this);
}

gboolean Download::OnDecideDestination(WebKitDownload* download, gchar* suggested, Download* self) {
  self->name_ = SuggestedName(suggested, download);
  // The engine waits for the place, which the save dialog's answer gives.
  self->AskWhere();
  return TRUE;
}

void Download::OnReceivedData(WebKitDownload* download, guint64, Download* self) {
  const Promised promised = PromisedLength(download);
  // The window shows how far it has come; the status line says only when it starts and ends,
  // since each status also rewrites the address box the user may be typing in.
  if (self->window_) {
    self->window_->Progress(webkit_download_get_received_data_length(download), promised.bytes, promised.checkable);
  }
}

void Download::OnFailed(WebKitDownload*, GError* error, Download* self) { self->Fail(DownloadFailure(error)); }

void Download::OnFinished(WebKitDownload* download, Download* self) {
  self->ended_ = true;
  // The engine calls a download finished when the connection closes, however much came.
  const guint64 promised = PromisedLength(download).bytes;
  const guint64 received = webkit_download_get_received_data_length(download);
  if (promised > 0 && received < promised) {
    self->Fail("the connection ended after " + Grouped(received) + " of " + Grouped(promised) + " bytes");
  }
  if (!self->asking_) self->End();
}

void TemporaryList::Add(const std::string& path) {
  Change([&](std::vector<std::string>& paths) { paths.push_back(path); });
}

void TemporaryList::Remove(const std::string& path) {
  Change([&](std::vector<std::string>& paths) { std::erase(paths, path); });
}

void TemporaryList::RemoveLeftovers() {
  Change([](std::vector<std::string>& paths) {
    std::erase_if(paths, [](const std::string& path) {
      const int fd = g_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
      if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A running start holds it, or the file system cannot tell: it stays.
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
      }
      g_remove(EnginesTemporary(path).c_str());
      g_remove(path.c_str());
      if (fd >= 0) close(fd);
      return true;
    });
  });
}

void TemporaryList::Change(const std::function<void(std::vector<std::string>&)>& change) {
  const std::string list = Glib::build_filename(folder_, "download-temporaries");
  g_mkdir_with_parents(folder_.c_str(), 0700);
  // The list itself is replaced whole at each change, so the lock is the folder's.
  const int lock = g_open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (lock < 0) return;
  if (flock(lock, LOCK_EX) != 0) {
    close(lock);
    return;
  }
  g_autofree char* text = nullptr;
  gsize size = 0;
  std::vector<std::string> paths;
  if (g_file_get_contents(list.c_str(), &text, &size, nullptr)) {
    // Each path ends in a NUL, the one byte no path holds.
    for (std::string_view rest(text, size); !rest.empty();) {
      const std::size_t end = std::min(rest.find('\0'), rest.size());
      if (end > 0) paths.emplace_back(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  change(paths);
  std::string written;
  for (const std::string& path : paths) written += path + '\0';
  // The list is there only while downloads run.
  if (written.empty()) {
    g_remove(list.c_str());
  } else {
    g_file_set_contents(list.c_str(), written.data(), static_cast<gssize>(written.size()), nullptr);
  }
  close(lock);
}

Downloads::Downloads(Prompter& prompter, const std::string& cache_folder)
    : prompter_(prompter), temporaries_(cache_folder) {
  // What a crash left behind goes, once the program has started (whether or not this engine
  // still runs then).
  Glib::signal_idle().connect_once([cache_folder] { TemporaryList(cache_folder).RemoveLeftovers(); });
}

void Downloads::Start(WebKitDownload* download, pid_t network) {
  Started.emit(*list_.emplace_back(std::make_unique<Download>(*this, download, network)));
}

void Downloads::NetworkEnded(pid_t network) {
  for (const auto& download : list_) download->NetworkEnded(network);
}

void Downloads::CancelAll() {
  for (const auto& download : list_) {
    if (download->Running()) download->Cancel();
  }
}

bool Downloads::AnyRunning() const {
  return std::any_of(list_.begin(), list_.end(), [](const auto& download) { return download->Running(); });
}

void Downloads::ReleaseHeld(WebKitWebView* view, const std::optional<std::string>& refusal) {
  for (const auto& download : list_) {
    if (!download->Held() || download->View() != view) continue;
    if (refusal) {
      download->Refuse(*refusal);
    } else {
      download->Release();
    }
  }
}

void Downloads::NextSaveDialog() {
  if (save_dialog_open_) return;
  const auto due = std::find_if(turns_.begin(), turns_.end(), [](Download* download) { return !download->Held(); });
  if (due == turns_.end()) return;
  Download* next = *due;
  turns_.erase(due);
  next->OpenSaveDialog();
}

void Downloads::Remove(Download* download) {
  std::erase(turns_, download);
  Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &Downloads::Drop), download));
}

void Downloads::Drop(Download* download) {
  list_.remove_if([download](const auto& held) { return held.get() == download; });
}

}  // namespace kivo
