#include "favourites/favourites_dialog.h"

#include <gdkmm/pixbuf.h>
#include <glib.h>
#include <cstdio>

#include <cerrno>
#include <cstring>

#include "favourites/favourite_file.h"
#include "platform/placement.h"
#include "platform/style.h"
#include "platform/twips.h"

namespace kivo {

namespace {

constexpr const char* kNamePrompt = "What do you want to call your favorite?";
constexpr const char* kNameTitle = "Add Favorite";
constexpr const char* kAddressPrompt = "What is the URL?";

// Where the dialog's client area opens on the screen, in twips.
constexpr int kClientLeft = 2760;
constexpr int kClientTop = 3750;

}  // namespace

bool IsUsableFavouriteName(std::string_view name) {
  return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos && name != "..";
}

Form3::Form3(std::function<FavouritesTarget*()> primary, Prompter& prompter, std::string folder)
    : Command1("OK"), Command2("Cancel"), Command3("Add Current"), Command4("Delete"),
      Command5("Add Custom"), primary_(std::move(primary)), prompter_(prompter),
      folder_(std::move(folder)) {
  set_title("Favorites");
  MakeFixedDialog(*this);
  set_icon(Gdk::Pixbuf::create_from_resource("/org/kivo/browser/buttons/favorites.png"));
  SetSizeTwips(client_, 2550, 3885);
  set_gravity(Gdk::GRAVITY_STATIC);
  move(ToPixels(kClientLeft), ToPixels(kClientTop));

  const ControlPlace places[] = {
      {&File1, 0, 0, 2535, 2430, 0},
      {&Command1, 120, 2520, 1095, 375, 1},
      {&Command2, 1320, 2520, 1095, 375, 2},
      {&Command3, 120, 3000, 1095, 375, 3},
      {&Command4, 1320, 3000, 1095, 375, 4},
      {&Command5, 720, 3480, 1095, 375, 5},
  };
  PlaceControls(client_, places);
  const std::pair<Gtk::Button*, void (Form3::*)()> buttons[] = {
      {&Command1, &Form3::Command1_Click}, {&Command2, &Form3::Command2_Click},
      {&Command3, &Form3::Command3_Click}, {&Command4, &Form3::Command4_Click},
      {&Command5, &Form3::Command5_Click},
  };
  for (auto [button, handler] : buttons) {
    button->get_style_context()->add_class("kivo-plain");
    button->signal_clicked().connect(sigc::mem_fun(*this, handler));
  }
  add(client_);
  client_.show_all();
}

std::string Form3::FavouritePath(const std::string& name) const { return folder_ + "/" + name; }

// GTK would otherwise hand the focus on from a control that is already gone.
Form3::~Form3() { unset_focus(); }

void Form3::ReportFailure(const std::string& what, const std::string& reason) {
  prompter_.MessageBox(this, {what + "\n\n" + reason, "", MessageButtons::Ok, MessageIcon::Error});
}

void Form3::RefreshList() {
  try {
    File1.Refresh();
  } catch (const std::exception& error) {
    ReportFailure("The favourites folder " + folder_ + " cannot be read.", error.what());
  }
}

void Form3::Form_Load() {
  File1.SetPattern("*.URL");
  if (g_mkdir_with_parents(folder_.c_str(), 0700) != 0) {
    const int reason = errno;
    ReportFailure("The favourites folder " + folder_ + " cannot be created.", std::strerror(reason));
  }
  try {
    File1.SetPath(folder_);
  } catch (const std::exception& error) {
    ReportFailure("The favourites folder " + folder_ + " cannot be read.", error.what());
  }
}

void Form3::Command1_Click() {
  const std::string name = File1.FileName();
  FavouritesTarget* window = primary_();
  if (!name.empty() && window) {
    try {
      window->SetAddressText(ReadFavourite(File1.Path() + "/" + name));
    } catch (const FavouriteError& error) {
      ReportFailure("The favourite \"" + name + "\" cannot be opened.", error.what());
      return;
    }
    window->NavigateWebView(window->AddressText());
  }
  close();
}

void Form3::Command2_Click() { close(); }

void Form3::AddFavourite(const std::string& name, const std::function<std::string()>& address) {
  if (IsUsableFavouriteName(name)) {
    try {
      WriteFavourite(FavouritePath(name + ".url"), address());
    } catch (const FavouriteError& error) {
      ReportFailure("The favourite \"" + name + "\" cannot be saved.", error.what());
    }
  }
  RefreshList();
}

void Form3::Command3_Click() {
  const std::string name = prompter_.InputBox(this, kNamePrompt, kNameTitle);
  // The address is read only now that the name is in: the user may have changed it meanwhile.
  FavouritesTarget* window = primary_();
  if (!window) {
    RefreshList();
    return;
  }
  AddFavourite(name, [window] { return window->AddressText(); });
}

void Form3::Command5_Click() {
  const std::string address = prompter_.InputBox(this, kAddressPrompt, "");
  if (address.empty()) {
    RefreshList();
    return;
  }
  AddFavourite(prompter_.InputBox(this, kNamePrompt, kNameTitle), [&address] { return address; });
}

void Form3::Command4_Click() {
  const std::string name = File1.FileName();
  if (name.empty()) return;
  const Message question{"Are you sure you want to delete " + name, "Are you sure?",
                         MessageButtons::YesNo, MessageIcon::Information};
  if (prompter_.MessageBox(this, question) == Answer::Yes && std::remove(FavouritePath(name).c_str()) != 0) {
    const int reason = errno;
    ReportFailure("The favourite \"" + name + "\" cannot be deleted.", std::strerror(reason));
  }
  RefreshList();
}

}  // namespace kivo
