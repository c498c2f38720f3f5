#pragma once

#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// Whether a file name matches a pattern of "*" and "?" wildcards, ignoring the case of
// ASCII letters: "*.URL" matches "a.url" and "b.Url".
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The names of the files in a folder that match the pattern, sorted without regard to case:
// no folders and no hidden files. Throws std::runtime_error naming the reason.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern);

// A list of the files in one folder that match one pattern, with at most one selected.
class FileListBox : public Gtk::ScrolledWindow {
 public:
  FileListBox();

  void SetPattern(std::string pattern) { pattern_ = std::move(pattern); }
  // Lists the folder; throws std::runtime_error when it cannot be read.
  void SetPath(std::string folder);
  const std::string& Path() const { return folder_; }
  // Reads the folder again; throws std::runtime_error when it cannot be read.
  void Refresh();

  // The selected name, or an empty text when none is selected.
  std::string FileName() const;
  // Selects the entry with this name; false when there is none.
  bool Select(const std::string& name);
  std::vector<std::string> Names() const;

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() { add(name); }
    Gtk::TreeModelColumn<Glib::ustring> name;
  };

  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> store_;
  Gtk::TreeView view_;
  std::string folder_;
  std::string pattern_ = "*";
};

}  // namespace kivo
