/*
 * Points the process at a throwaway home and XDG folders, so that what tests register lands there
 * and the machine's installed programs stay out of sight. The constructor takes what it needs from
 * the real environment before overriding it; the destructor deletes the folder but leaves the
 * variables set. The handler installer finds its folders through GLib, which remembers them after
 * first use, so the desktop object has to be made before anything asks GLib for them.
 */
#include "support/test_desktop.h"

#include <giomm/appinfo.h>
#include <glib.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <glibmm/utility.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "support/gtk_helpers.h"

namespace kivo::test {

namespace {

namespace fs = std::filesystem;

// A folder holding every entry of the machine's shared data folders but their programs, as
// links: icons, themes, fonts and schemas stay, the installed programs do not.
void LinkSharedDataWithoutPrograms(const fs::path& into) {
  fs::create_directories(into);
  const char* dirs = g_getenv("XDG_DATA_DIRS");
  // An unset or empty variable means these two folders under the XDG base directory rules.
  std::istringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
  std::string dir;
  while (std::getline(list, dir, ':')) {
    // A listed folder that cannot be opened yields an empty iteration instead of an exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
      const fs::path name = entry.path().filename();
      // The first folder listed wins a name clash, matching XDG precedence. symlink_status looks
      // at the link itself, so a dangling link also counts as taken.
      if (name == "applications" || fs::exists(fs::symlink_status(into / name))) continue;
      fs::create_directory_symlink(entry.path(), into / name, error);
    }
  }
}

}  // namespace

TestDesktop::TestDesktop()
    : home_(Glib::convert_return_gchar_ptr_to_stdstring(g_dir_make_tmp("kivo-desktop-XXXXXX", nullptr))) {
  if (home_.empty()) throw std::runtime_error("no folder for the tests' desktop");
  const fs::path home(home_);
  // The display's key stays where it was found, under the real home.
  const char* real_home = g_getenv("HOME");
  // X clients fall back to .Xauthority under HOME, which is about to change.
  if (!g_getenv("XAUTHORITY") && real_home) g_setenv("XAUTHORITY", (fs::path(real_home) / ".Xauthority").c_str(), TRUE);
  // Has to run before the loop below, which replaces the XDG_DATA_DIRS it reads.
  LinkSharedDataWithoutPrograms(home / "shared");
  const std::pair<const char*, fs::path> folders[] = {
      {"HOME", home},
      {"XDG_DATA_HOME", home / ".local/share"},
      {"XDG_CONFIG_HOME", home / ".config"},
      {"XDG_CACHE_HOME", home / ".cache"},
      {"XDG_CONFIG_DIRS", home / "system-config"},
      {"XDG_DATA_DIRS", home / "shared"},
  };
  for (const auto& [variable, folder] : folders) {
    fs::create_directories(folder);
    g_setenv(variable, folder.c_str(), TRUE);
  }
  // Handlers are written here later, and writing a file does not create its folder.
  fs::create_directories(home / ".local/share/applications");
}

TestDesktop::~TestDesktop() {
  std::error_code ignored;
  fs::remove_all(home_, ignored);
}

void InstallSchemeHandler(const std::string& scheme, const std::string& name, const std::string& command) {
  const std::string id = "kivo-test-" + scheme + ".desktop";
  const std::string applications = Glib::build_filename(Glib::get_user_data_dir(), "applications");
  Glib::file_set_contents(Glib::build_filename(applications, id),
                          "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + command +
                              " %u\nMimeType=x-scheme-handler/" + scheme + ";\nNoDisplay=true\n");
  const std::string defaults = Glib::build_filename(Glib::get_user_config_dir(), "mimeapps.list");
  const std::string known = Glib::file_test(defaults, Glib::FILE_TEST_EXISTS) ? Glib::file_get_contents(defaults)
                                                                              : "[Default Applications]\n";
  // Appending works because the file's only section is the one these lines belong to.
  Glib::file_set_contents(defaults, known + "x-scheme-handler/" + scheme + "=" + id + "\n");
  // The desktop's list of programs follows its folders through a file monitor.
  RunUntil([&] { return static_cast<bool>(Gio::AppInfo::get_default_for_uri_scheme(scheme)); });
}

}  // namespace kivo::test
