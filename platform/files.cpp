// How a file takes another name without ever replacing a file that has it.
#include "platform/files.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace kivo {

int MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  if (link(from.c_str(), to.c_str()) == 0) return g_remove(from.c_str()) == 0 || errno == ENOENT ? 0 : -1;
  if (errno == EEXIST) return -1;
  GStatBuf there;
  if (g_lstat(to.c_str(), &there) == 0) {
    errno = EEXIST;
    return -1;
  }
  return g_rename(from.c_str(), to.c_str());
}

}  // namespace kivo
