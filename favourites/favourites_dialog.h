#pragma once

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/window.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "favourites/favourites_target.h"
#include "platform/form.h"
#include "platform/file_list.h"
#include "platform/prompts.h"

namespace kivo {

// Whether a typed favourite name can become a file name in the favourites folder that its
// list shows: it is not empty, holds no path separator or drive colon, and is no hidden
// file's name (which also rules out a ".." component).
bool IsUsableFavouriteName(std::string_view name);

// The favourites dialog: lists the favourites folder, opens a favourite in the primary
// browser window, adds and deletes favourites.
class Form3 : public Form {
 public:
  // One row of the dialog's controls: caption, place and size in twips, keyboard order
  // counted from 0 and the Click handler.
  struct Control {
    std::variant<FileListBox Form3::*, Gtk::Button Form3::*> member;
    const char* caption;  // null: the file list
    int left, top, width, height, tab_index;
    void (Form3::*handler)() = nullptr;
  };
  static const std::array<Control, 6> kControls;

  // `primary` gives the primary browser window, or null once it has closed.
  Form3(std::function<FavouritesTarget*()> primary, Prompter& prompter, std::string folder);

  ~Form3() override;

  // The window the dialog acts on has closed: OK and Add Current show they cannot act.
  void PrimaryWindowClosed();

  Gtk::Widget& ControlWidget(const Control& control);

  void Form_Load() override;
  void Command1_Click();  // OK
  void Command2_Click();  // Cancel
  void Command3_Click();  // Add Current
  void Command4_Click();  // Delete
  void Command5_Click();  // Add Custom

  Gtk::Layout client_;
  FileListBox File1;
  Gtk::Button Command1;  // OK
  Gtk::Button Command2;  // Cancel
  Gtk::Button Command3;  // Add Current
  Gtk::Button Command4;  // Delete
  Gtk::Button Command5;  // Add Custom
  Gtk::Label Label1;     // says the first browser window is closed

 private:
  std::string FavouritePath(const std::string& name) const;
  // Writes the favourite unless the name is unusable; reports a failure.
  void AddFavourite(const std::string& name, const std::function<std::string()>& address);
  void RefreshList();
  void ReportFailure(const std::string& what, const std::string& reason);

  std::function<FavouritesTarget*()> primary_;
  Prompter& prompter_;
  std::string folder_;
};

}  // namespace kivo
