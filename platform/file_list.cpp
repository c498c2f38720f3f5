#include "platform/file_list.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace kivo {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Lower(x) < Lower(y); });
}

bool IsRegularFile(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
  struct stat info {};
  const std::string path = folder + "/" + entry.d_name;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match: on a mismatch, let the last "*" swallow one more character.
  std::size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) throw std::runtime_error(std::strerror(errno));
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // hidden files, and the folder's own entries
    if (!MatchesPattern(entry->d_name, pattern) || !IsRegularFile(folder, *entry)) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

FileListBox::FileListBox() : store_(Gtk::ListStore::create(columns_)), view_(store_) {
  view_.append_column("", columns_.name);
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
  const std::vector<std::string> names = ListFiles(folder_, pattern_);
  // Filled while detached, so the view does not follow each of thousands of rows.
  view_.unset_model();
  store_->clear();
  for (const std::string& name : names) {
    // A name that is not UTF-8 cannot be shown; show it as GLib would display it.
    gchar* shown = g_filename_display_name(name.c_str());
    (*store_->append())[columns_.name] = shown;
    g_free(shown);
  }
  view_.set_model(store_);
  // A tree view selects the row under its cursor when it gains the focus; a file list
  // starts with nothing selected, so park the cursor without a selection.
  if (!store_->children().empty()) {
    view_.set_cursor(Gtk::TreePath("0"));
    view_.get_selection()->unselect_all();
  }
}

std::string FileListBox::FileName() const {
  auto selected = const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
  return selected ? Glib::ustring((*selected)[columns_.name]).raw() : std::string();
}

bool FileListBox::Select(const std::string& name) {
  for (const auto& row : store_->children()) {
    if (Glib::ustring(row[columns_.name]).raw() == name) {
      view_.get_selection()->select(row);
      return true;
    }
  }
  return false;
}

std::vector<std::string> FileListBox::Names() const {
  std::vector<std::string> names;
  for (const auto& row : store_->children()) names.push_back(Glib::ustring(row[columns_.name]).raw());
  return names;
}

}  // namespace kivo
