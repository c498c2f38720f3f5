/*
 * Gives a test a fresh, uniquely named directory and lets it write, read and list files there by
 * bare name. The path is set once at construction and the helpers build on it. The destructor
 * deletes the whole tree, so the object must outlive whatever uses its files.
 */
#pragma once

#include <glib.h>
#include <glibmm/fileutils.h>
#include <glibmm/utility.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kivo::test {

// A folder of its own for one test, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() : path_(Glib::convert_return_gchar_ptr_to_stdstring(g_dir_make_tmp("kivo-test-XXXXXX", nullptr))) {}
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

  void Write(const std::string& name, const std::string& bytes) const { Glib::file_set_contents(*this / name, bytes); }
  std::string Read(const std::string& name) const {
    try {
      return Glib::file_get_contents(*this / name);
    } catch (const Glib::FileError&) {
      // A failed read becomes plain text, so a test can compare it directly.
      return "<missing>";
    }
  }
  // The names in the folder itself, sorted.
  std::vector<std::string> Entries() const {
    // directory_iterator promises no order, hence the sort.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace kivo::test
