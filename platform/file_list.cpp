#include "platform/file_list.h"

#include <atkmm/object.h>
#include <dirent.h>
#include <glibmm/pattern.h>
#include <glibmm/utility.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "platform/encoding.h"

namespace kivo {

namespace {

std::string SortKey(const Glib::ustring& folded) {
  return Glib::convert_return_gchar_ptr_to_stdstring(g_utf8_collate_key_for_filename(folded.c_str(), -1));
}

// Most names are plain ASCII, whose case folding is its lower case: much quicker than
// Unicode's over thousands of names.
Glib::ustring Folded(const Glib::ustring& name) {
  const std::string& bytes = name.raw();
  if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return name.casefold();
  }
  std::string lower(bytes);
  for (char& c : lower) c = g_ascii_tolower(c);
  return lower;
}

// The names on disk of the folder's regular files and links to one. The directory entries
// carry their type: only a link (or an entry of a file system that keeps no types) costs a
// look at the file itself, where a GIO enumeration made an object for every entry.
std::vector<std::string> RegularFileNames(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) throw std::runtime_error(g_strerror(errno));
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      regular = fstatat(dirfd(dir.get()), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
    }
    if (regular) names.emplace_back(entry->d_name);
    errno = 0;  // readdir tells its own failure only through errno
  }
  if (errno != 0) throw std::runtime_error(g_strerror(errno));
  return names;
}

}  // namespace

bool IsHiddenFileName(std::string_view name) { return name.starts_with('.'); }

Glib::ustring ShownFileName(const std::string& on_disk) {
  if (g_utf8_validate(on_disk.c_str(), static_cast<gssize>(on_disk.size()), nullptr)) return on_disk;
  return FromWindows1252(on_disk);
}

std::vector<ListedFile> ListFiles(const std::string& folder, const Glib::ustring& pattern) {
  const Glib::PatternSpec matches(pattern.casefold());
  std::vector<std::pair<std::string, ListedFile>> sorted;
  for (std::string& name : RegularFileNames(folder)) {
    if (IsHiddenFileName(name)) continue;
    Glib::ustring shown = ShownFileName(name);
    const Glib::ustring folded = Folded(shown);
    if (matches.match(folded)) sorted.emplace_back(SortKey(folded), ListedFile{std::move(shown), std::move(name)});
  }
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ListedFile> files;
  files.reserve(sorted.size());
  for (auto& [key, file] : sorted) files.push_back(std::move(file));
  return files;
}

FileListBox::FileListBox() : store_(Gtk::ListStore::create(columns_)), view_(store_) {
  view_.append_column("", columns_.shown);
  view_.set_headers_visible(false);
  view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);
  add(view_);
}

void FileListBox::SetPath(std::string folder) {
  folder_ = std::move(folder);
  Refresh();
}

void FileListBox::Refresh() {
  const std::vector<ListedFile> files = ListFiles(folder_, pattern_);
  // Filled while detached, so the view does not follow each of thousands of rows.
  view_.unset_model();
  store_->clear();
  for (const ListedFile& file : files) {
    // One call a row: the store reports each row once, not once per column.
    gtk_list_store_insert_with_values(store_->gobj(), nullptr, -1, columns_.shown.index(), file.shown.c_str(),
                                      columns_.on_disk.index(), file.on_disk.c_str(), -1);
  }
  view_.set_model(store_);
  // A tree view selects the row under its cursor when it gains the focus; a file list
  // starts with nothing selected, so park the cursor without a selection.
  if (!store_->children().empty()) {
    view_.set_cursor(Gtk::TreePath("0"));
    view_.get_selection()->unselect_all();
  }
}

Gtk::TreeIter FileListBox::SelectedRow() const {
  return const_cast<View&>(view_).get_selection()->get_selected();
}

std::string FileListBox::FileName() const {
  auto row = SelectedRow();
  return row ? Glib::ustring((*row)[columns_.shown]).raw() : std::string();
}

std::string FileListBox::FileNameOnDisk() const {
  auto row = SelectedRow();
  return row ? std::string((*row)[columns_.on_disk]) : std::string();
}

bool FileListBox::Select(const std::string& name) {
  for (const auto& row : store_->children()) {
    if (Glib::ustring(row[columns_.shown]).raw() == name) {
      view_.get_selection()->select(row);
      return true;
    }
  }
  return false;
}

void FileListBox::SetAccessibleName(const Glib::ustring& name) { view_.SetAccessibleName(name); }

std::vector<std::string> FileListBox::Names() const {
  std::vector<std::string> names;
  for (const auto& row : store_->children()) names.push_back(Glib::ustring(row[columns_.shown]).raw());
  return names;
}

void FileListBox::View::SetAccessibleName(const Glib::ustring& name) {
  accessible_name_ = name;
  if (accessible_made_) get_accessible()->set_name(name);
}

Glib::RefPtr<Atk::Object> FileListBox::View::get_accessible_vfunc() {
  Glib::RefPtr<Atk::Object> accessible = Gtk::TreeView::get_accessible_vfunc();
  if (!std::exchange(accessible_made_, true) && !accessible_name_.empty()) accessible->set_name(accessible_name_);
  return accessible;
}

}  // namespace kivo
