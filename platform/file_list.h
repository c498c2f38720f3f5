#pragma once

#include <atkmm/object.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// A file as the list shows it and as the file system names it: the two differ where the
// name on disk is not UTF-8 (an old system's Windows-1252 name).
struct ListedFile {
  Glib::ustring shown;
  std::string on_disk;
};

// Whether a file list leaves the file out as hidden: its name starts with ".".
bool IsHiddenFileName(std::string_view name);

// The name a file is shown by: its own where it is UTF-8, otherwise read as Windows-1252, as
// old shortcut files are, or as GLib would display it.
Glib::ustring ShownFileName(const std::string& on_disk);

// The files of a folder that match a pattern of "*" and "?" wildcards whatever the case of
// their letters ("*.URL" matches "a.url" and "b.Url"), in the order a file manager sorts
// them ("9" before "10", case ignored): no folders and no hidden files (names starting with
// "."). Throws std::runtime_error naming the reason.
std::vector<ListedFile> ListFiles(const std::string& folder, const Glib::ustring& pattern);

// A list of the files in one folder that match one pattern, with at most one selected.
class FileListBox : public Gtk::ScrolledWindow {
 public:
  FileListBox();

  void SetPattern(Glib::ustring pattern) { pattern_ = std::move(pattern); }
  // Lists the folder; throws std::runtime_error when it cannot be read.
  void SetPath(std::string folder);
  const std::string& Path() const { return folder_; }
  // Reads the folder again; throws std::runtime_error when it cannot be read.
  void Refresh();

  // The selected file's shown name, or an empty text when none is selected.
  std::string FileName() const;
  // The selected file's name on disk, to open or delete it by, or an empty text.
  std::string FileNameOnDisk() const;
  // Selects the entry with this shown name; false when there is none.
  bool Select(const std::string& name);
  std::vector<std::string> Names() const;
  // The name a screen reader gives the list.
  void SetAccessibleName(const Glib::ustring& name);

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(shown);
      add(on_disk);
    }
    Gtk::TreeModelColumn<Glib::ustring> shown;
    Gtk::TreeModelColumn<std::string> on_disk;  // never displayed
  };

  // A view that takes its name for screen readers as its accessible object is made, by the
  // first that asks for it. Made before the list fills, the object would be told of each of
  // the thousands of rows a folder may hold, and tell the accessibility bus of each.
  class View : public Gtk::TreeView {
   public:
    using Gtk::TreeView::TreeView;
    void SetAccessibleName(const Glib::ustring& name);

   private:
    Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;
    Glib::ustring accessible_name_;
    bool accessible_made_ = false;
  };

  Gtk::TreeIter SelectedRow() const;

  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> store_;
  View view_;
  std::string folder_;
  Glib::ustring pattern_ = "*";
};

}  // namespace kivo
