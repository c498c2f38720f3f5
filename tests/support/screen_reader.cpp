/*
 * Runs the screen reader client as a child process and collects the lines it prints, so that a
 * test can check what was announced. The constructor waits for "ready"; a watch on the child's
 * output calls Read from the main loop, which turns the other lines into announcements. Announces
 * runs that loop while it waits, but Activations only counts what has been read so far.
 */
#include "support/screen_reader.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "support/gtk_helpers.h"

namespace kivo::test {

namespace {

constexpr int kListenTimeout = 10000;
constexpr int kAnnounceTimeout = 20000;

}  // namespace

ScreenReader::ScreenReader() {
  char* argv[] = {const_cast<char*>(KIVO_SCREEN_READER), const_cast<char*>("--focus"), nullptr};
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, nullptr,
                                &output_, nullptr, &error)) {
    ADD_FAILURE() << "the screen reader did not start: " << error->message;
    g_error_free(error);
    return;
  }
  // Read goes on until the pipe is empty; on a blocking descriptor its last read would hang the
  // test.
  fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
  watch_ = g_unix_fd_add(
      output_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](int, GIOCondition, gpointer reader) -> gboolean {
        auto* self = static_cast<ScreenReader*>(reader);
        if (self->Read()) return G_SOURCE_CONTINUE;
        // Returning G_SOURCE_REMOVE destroys the source, so the destructor must not remove it
        // again. The zero also ends the constructor's wait when the child stops early.
        self->watch_ = 0;
        return G_SOURCE_REMOVE;
      },
      this);
  if (!RunUntil([this] { return ready_ || !watch_; }, kListenTimeout) || !ready_) {
    ADD_FAILURE() << "the screen reader found no accessibility bus: run these tests through ctest";
  }
}

ScreenReader::~ScreenReader() {
  if (watch_) g_source_remove(watch_);
  if (output_ >= 0) close(output_);
  if (pid_) {
    // In focus mode the client listens until it is stopped, so the signal has to come before the
    // wait.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    g_spawn_close_pid(pid_);
  }
}

// Takes in what the reader wrote; false once it has stopped writing.
bool ScreenReader::Read() {
  char buffer[4096];
  ssize_t count = 0;
  while ((count = read(output_, buffer, sizeof buffer)) > 0) pending_.append(buffer, static_cast<std::size_t>(count));
  // Only whole lines are taken. After "ready\nfra" the "fra" stays in `pending_` until the rest of
  // its line arrives.
  for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
    const std::string line = pending_.substr(0, end);
    if (line == "ready") {
      ready_ = true;
      continue;
    }
    // A window activation has just two fields, so its window and path stay empty.
    std::istringstream in(line);
    Announcement heard;
    std::getline(in, heard.role, '\t');
    std::getline(in, heard.name, '\t');
    std::getline(in, heard.window, '\t');
    std::getline(in, heard.path);
    heard_.push_back(heard);
  }
  // `count` is 0 at the end of the output, but -1 when the pipe is merely empty for now, which
  // must keep the watch going.
  return count != 0;
}

testing::AssertionResult ScreenReader::Announces(const std::string& role, const std::string& name,
                                                 const std::string& window) {
  auto matches = [&](const Announcement& heard) { return heard.role == role && heard.name == name; };
  auto announced = [&] {
    for (const Announcement& heard : heard_) {
      if (matches(heard)) return true;
    }
    return false;
  };
  testing::AssertionResult result = testing::AssertionSuccess();
  if (!RunUntil(announced, kAnnounceTimeout)) result = testing::AssertionFailure() << "never announced";
  // Every match is checked, so one placed in the wrong window fails the check even if another was
  // placed correctly.
  for (const Announcement& heard : heard_) {
    if (matches(heard) && heard.window != window) {
      result = testing::AssertionFailure() << "placed in \"" << heard.window << "\"";
    }
  }
  if (result) return result;
  result << "; " << role << " \"" << name << "\" in \"" << window << "\" expected, the reader said:";
  for (const Announcement& heard : heard_) {
    result << "\n  " << heard.role << " \"" << heard.name << "\" in \"" << heard.window << "\": " << heard.path;
  }
  return result;
}

int ScreenReader::Activations(const std::string& name) const {
  return static_cast<int>(std::count_if(heard_.begin(), heard_.end(), [&](const Announcement& heard) {
    return heard.role == "window:activate" && heard.name == name;
  }));
}

}  // namespace kivo::test
