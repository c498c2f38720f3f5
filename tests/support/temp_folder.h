#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <string>

namespace kivo::test {

// A folder of its own for one test, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    gchar* path = g_dir_make_tmp("kivo-test-XXXXXX", nullptr);
    path_ = path;
    g_free(path);
  }
  ~TempFolder() {
    const std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    [[maybe_unused]] int ignored = std::system(command.c_str());
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    g_file_set_contents((*this / name).c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  }
  std::string Read(const std::string& name) const {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents((*this / name).c_str(), &contents, &length, nullptr)) return "<missing>";
    std::string result(contents, length);
    g_free(contents);
    return result;
  }

 private:
  std::string path_;
};

}  // namespace kivo::test
