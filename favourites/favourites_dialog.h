#pragma once

#include <gtkmm/button.h>
#include <gtkmm/layout.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <string_view>

#include "favourites/favourites_target.h"
#include "platform/form.h"
#include "platform/file_list.h"
#include "platform/prompts.h"

namespace kivo {

// Whether a typed favourite name can become a file name in the favourites folder: it is not
// empty and holds no path separator, drive colon or ".." component.
bool IsUsableFavouriteName(std::string_view name);

// The favourites dialog: lists the favourites folder, opens a favourite in the primary
// browser window, adds and deletes favourites.
class Form3 : public Form {
 public:
  // `primary` gives the primary browser window, or null once it has closed.
  Form3(std::function<FavouritesTarget*()> primary, Prompter& prompter, std::string folder);

  ~Form3() override;

  void Form_Load() override;
  void Command1_Click();  // OK
  void Command2_Click();  // Cancel
  void Command3_Click();  // Add Current
  void Command4_Click();  // Delete
  void Command5_Click();  // Add Custom

  Gtk::Layout client_;
  FileListBox File1;
  Gtk::Button Command1, Command2, Command3, Command4, Command5;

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
