// Where each download is written, when it counts as saved, and what becomes of its temporary file.
#pragma once

#include <sigc++/signal.h>
#include <sigc++/connection.h>
#include <sigc++/trackable.h>
#include <sys/types.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/prompts.h"
#include "webkit/download_window.h"

namespace kivo {

class Downloads;

// A file name of at most `most` bytes, as file systems take: a longer one loses the end of its
// stem, keeping its extension and whole characters.
std::string FittingFileName(const std::string& name, std::size_t most = 255);

// The temporary files of the downloads under way in every running start of the program,
// listed in a file of the cache folder, so that a start after a crash or a power cut removes
// exactly what was left, wherever the user saved, and nothing else.
class TemporaryList {
 public:
  explicit TemporaryList(std::string folder) : folder_(std::move(folder)) {}

  void Add(const std::string& path);
  void Remove(const std::string& path);
  // Removes the listed files, and the engine's beside each, that no running start holds
  // locked.
  void RemoveLeftovers();

 private:
  // Changes the list under the lock that every start takes for it, and writes it whole.
  void Change(const std::function<void(std::vector<std::string>&)>& change);

  std::string folder_;
};

// A count of bytes as people read it: 1,000,000.
std::string Grouped(std::uint64_t number);

// One download. It is written to a temporary file beside the place the user chose and takes
// the chosen name only once complete, so a file already there is never emptied or lost by a
// download that fails, is cancelled or is refused; a file it replaces goes to the Trash, so
// not even a download cut short in a way the engine cannot see loses it.
class Download {
 public:
  // `network` is the engine's network process that fetches it, 0 when not known.
  Download(Downloads& owner, WebKitDownload* download, pid_t network);
  ~Download();
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  // The view whose page started it; null once that has gone.
  WebKitWebView* View() const;
  // The address it comes from.
  std::string Address() const;
  bool Running() const { return !ended_; }
  void Cancel();
  // Cancels it for `reason`, which the status line and its window give.
  void Refuse(const std::string& reason);
  // It waits for the user's leave before its save dialog, which Release gives; Refuse ends it.
  void Hold() { held_ = true; }
  bool Held() const { return held_; }
  void Release();
  // The engine's network process `network` has ended: a download under way that it fetched
  // fails, and the engine is never asked about it again.
  void NetworkEnded(pid_t network);

  // What the status line of the view it came from says about it.
  sigc::signal<void(const std::string&)> StatusChange;

 private:
  friend class Downloads;  // which gives each download its turn at the save dialog
  // Its place is wanted: the save dialog comes in its turn.
  void AskWhere();
  void OpenSaveDialog();
  // The user chose where to save it, or cancelled (an empty path).
  void PlaceChosen(const std::string& path);
  void CancelInEngine();
  void End();
  void Fail(const std::string& reason);
  void RemoveTemporaries();
  // The record goes once the engine is done with the download and its window is closed.
  void Closed();
  static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, Download* self);
  static void OnReceivedData(WebKitDownload* download, guint64, Download* self);
  static void OnFailed(WebKitDownload*, GError* error, Download* self);
  static void OnFinished(WebKitDownload*, Download* self);

  Downloads& owner_;
  WebKitDownload* download_;
  pid_t network_;
  std::string name_;
  std::string destination_;
  std::string temporary_;  // empty until made, and again once renamed
  int lock_ = -1;          // the temporary file, open and locked while the download runs
  std::string end_status_;
  std::string reason_;  // why it failed, in words
  std::unique_ptr<DownloadWindow> window_;  // from the moment the user chose the place
  std::function<void()> close_save_;  // closes the save dialog while it is open
  bool asking_ = false;   // the save dialog is open
  bool held_ = false;     // waits for the user's leave
  bool ended_ = false;    // the engine is done with the download
  bool failed_ = false;
  // The engine's download died with its network process: cancelling it then ends the program.
  bool network_stopped_ = false;
};

// The engine's downloads, each from the moment the engine starts it until it has ended.
class Downloads : public sigc::trackable {
 public:
  // The list of temporaries is kept in `cache_folder`.
  Downloads(Prompter& prompter, const std::string& cache_folder);

  // Takes over a download the engine has started with its network process `network` (0 when
  // not known): asks where to save it and writes it there only when it is complete.
  void Start(WebKitDownload* download, pid_t network);
  // The engine's network process `network` has ended, and the downloads it fetched with it.
  void NetworkEnded(pid_t network);
  // Looks whether the network process has ended since it was last looked at (telling
  // NetworkEnded if so): the engine must never be asked to cancel a download of an ended one.
  std::function<void()> LookAtNetwork = [] {};
  bool AnyRunning() const;
  void CancelAll();
  // The user answered for the held downloads of `view`: they go on to their save dialogs, or
  // are refused for `refusal`.
  void ReleaseHeld(WebKitWebView* view, const std::optional<std::string>& refusal);

  // A download has started; its view may listen to it.
  sigc::signal<void(Download&)> Started;

 private:
  friend class Download;
  // Lets the download go once the engine's signal that ended it has returned.
  void Remove(Download* download);
  void Drop(Download* download);
  // Opens the save dialog of the first download whose turn it is, unless one is open.
  void NextSaveDialog();

  Prompter& prompter_;
  TemporaryList temporaries_;
  std::list<std::unique_ptr<Download>> list_;
  // The downloads that wait for their save dialog, first come first: one dialog at a time, so
  // that a page cannot pile them up, and none of them is dropped for it.
  std::deque<Download*> turns_;
  bool save_dialog_open_ = false;
};

}  // namespace kivo
