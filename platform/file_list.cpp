#include "platform/file_list.h"

#include <giomm/file.h>
#include <giomm/fileenumerator.h>
#include <glibmm/convert.h>
#include <glibmm/pattern.h>
#include <glibmm/utility.h>

#include <algorithm>

namespace kivo {

namespace {

std::string SortKey(const Glib::ustring& folded) {
  return Glib::convert_return_gchar_ptr_to_stdstring(g_utf8_collate_key_for_filename(folded.c_str(), -1));
}

}  // namespace

Glib::ustring ShownFileName(const std::string& on_disk) {
  if (g_utf8_validate(on_disk.c_str(), static_cast<gssize>(on_disk.size()), nullptr)) return on_disk;
  try {
    return Glib::convert(on_disk, "UTF-8", "WINDOWS-1252");
  } catch (const Glib::ConvertError&) {
    return Glib::filename_display_name(on_disk);
  }
}

std::vector<ListedFile> ListFiles(const std::string& folder, const Glib::ustring& pattern) {
  const Glib::PatternSpec matches(pattern.casefold());
  std::vector<std::pair<std::string, ListedFile>> sorted;
  try {
    // Name and type alone come from the folder itself, without a stat of each file; GIO's
    // own hidden flag would stat each one and read the folder's ".hidden" list, which
    // costs most of the time over thousands of favourites.
    auto children = Gio::File::create_for_path(folder)->enumerate_children(
        G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_TYPE);
    while (auto info = children->next_file()) {
      if (info->get_file_type() != Gio::FILE_TYPE_REGULAR || info->get_name().starts_with('.')) continue;
      ListedFile file{ShownFileName(info->get_name()), info->get_name()};
      const Glib::ustring folded = file.shown.casefold();
      if (matches.match(folded)) sorted.emplace_back(SortKey(folded), std::move(file));
    }
  } catch (const Glib::Error& error) {
    throw std::runtime_error(error.what());
  }
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ListedFile> files;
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
    Gtk::TreeRow row = *store_->append();
    row[columns_.shown] = file.shown;
    row[columns_.on_disk] = file.on_disk;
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
  return const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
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

std::vector<std::string> FileListBox::Names() const {
  std::vector<std::string> names;
  for (const auto& row : store_->children()) names.push_back(Glib::ustring(row[columns_.shown]).raw());
  return names;
}

}  // namespace kivo
