/*
 * Shows a folder of favourite files as a list, and hands the address in a chosen one to the
 * primary browser window. The constructor builds the controls from one table, then Form_Load
 * creates the folder and points File1 at it. Handlers that need the browser window ask primary_
 * for it at each click, since it can close while the dialog is open. Both ways of adding meet in
 * AddFavourite, which refreshes the list afterwards.
 */
#include "favourites/favourites_dialog.h"

#include <gdkmm/pixbuf.h>
#include <giomm/file.h>
#include <glibmm/miscutils.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

// Applied to the typed name before ".url" is added: "News" passes, "a/b" and "c:x" do not. Without
// separators the name cannot lead out of folder_ when FavouritePath joins the two.
bool IsUsableFavouriteName(std::string_view name) {
  // A hidden file would be written and never listed: the favourite could be neither opened
  // nor deleted.
  return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos && !IsHiddenFileName(name);
}

// A button row needs both a caption and a handler, as the constructor uses them unchecked. The
// lowest button ends at 3480 + 375 = 3855 twips, just inside the client height of 3885.
const std::array<Form3::Control, 6> Form3::kControls{{
    {&Form3::File1, nullptr, 0, 0, 2535, 2430, 0},
    {&Form3::Command1, "OK", 120, 2520, 1095, 375, 1, &Form3::Command1_Click},
    {&Form3::Command2, "Cancel", 1320, 2520, 1095, 375, 2, &Form3::Command2_Click},
    {&Form3::Command3, "Add Current", 120, 3000, 1095, 375, 3, &Form3::Command3_Click},
    {&Form3::Command4, "Delete", 1320, 3000, 1095, 375, 4, &Form3::Command4_Click},
    {&Form3::Command5, "Add Custom", 720, 3480, 1095, 375, 5, &Form3::Command5_Click},
}};

Form3::Form3(std::function<FavouritesTarget*()> primary, Prompter& prompter, std::string folder)
    : primary_(std::move(primary)), prompter_(prompter), folder_(std::move(folder)) {
  set_title("Favorites");
  MakeFixedDialog(*this);
  set_icon(Gdk::Pixbuf::create_from_resource("/org/kivo/browser/buttons/favorites.png"));
  SetSizeTwips(client_, 2550, 3885);
  // Static gravity makes move() place the client area itself, not the window manager's frame
  // around it.
  set_gravity(Gdk::GRAVITY_STATIC);
  move(ToPixels(kClientLeft), ToPixels(kClientTop));

  std::vector<ControlPlace> places;
  for (const Control& control : kControls) {
    places.push_back({&ControlWidget(control), control.left, control.top, control.width, control.height,
                      control.tab_index});
    if (const auto* member = std::get_if<Gtk::Button Form3::*>(&control.member)) {
      Gtk::Button& button = this->**member;
      button.set_label(control.caption);
      button.get_style_context()->add_class("kivo-plain");
      button.signal_clicked().connect(sigc::mem_fun(*this, control.handler));
    }
  }
  PlaceControls(client_, places);
  File1.SetAccessibleName("Favorites");
  add(client_);
  client_.show_all();
  // The browser window may be gone before the dialog is even built, so the closed state is also
  // set here.
  if (!primary_()) PrimaryWindowClosed();
}

void Form3::PrimaryWindowClosed() {
  // A parent on Label1 marks the notice as already placed, so a repeated call changes nothing.
  if (Label1.get_parent()) return;
  Command1.set_sensitive(false);
  Command3.set_sensitive(false);
  ShowNoticeLine(client_, Label1, kFirstWindowClosed);
}

Gtk::Widget& Form3::ControlWidget(const Control& control) {
  return std::visit([this](auto member) -> Gtk::Widget& { return this->*member; }, control.member);
}

std::string Form3::FavouritePath(const std::string& name) const { return Glib::build_filename(folder_, name); }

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
    // Copied first, because building the message strings could overwrite errno.
    const int reason = errno;
    ReportFailure("The favourites folder " + folder_ + " cannot be created.", std::strerror(reason));
  }
  try {
    File1.SetPath(folder_);
  } catch (const std::exception& error) {
    ReportFailure("The favourites folder " + folder_ + " cannot be read.", error.what());
  }
}

// Closes the dialog on every path: after opening, after a reported failure, and when nothing is
// chosen or the browser window is gone.
void Form3::Command1_Click() {
  const std::string name = File1.FileName();
  FavouritesTarget* window = primary_();
  if (!name.empty() && window) {
    const std::string cannot_open = "The favourite \"" + name + "\" cannot be opened.";
    try {
      const std::string address = ReadFavourite(Glib::build_filename(File1.Path(), File1.FileNameOnDisk()));
      if (const std::string scheme = RefusedFavouriteScheme(address); !scheme.empty()) {
        ReportFailure(cannot_open, "Its address is a script (" + scheme + "), which the browser does not run from a favourite.");
      } else {
        window->SetAddressText(address);
        // Navigates to the text read back from the window, so the web view is asked for what the
        // address box now holds.
        window->NavigateWebView(window->AddressText());
      }
    } catch (const FavouriteError& error) {
      ReportFailure(cannot_open, error.what());
    }
  }
  close();
}

void Form3::Command2_Click() { close(); }

void Form3::AddFavourite(const std::string& name, const std::function<std::string()>& address) {
  if (IsUsableFavouriteName(name)) {
    try {
      // The address is fetched only once the name is accepted. An existing favourite whose name
      // differs just in case is replaced: "News" overwrites "news.url" and keeps that spelling.
      WriteFavourite(FavouritePath(name + ".url"), address());
    } catch (const FavouriteError& error) {
      ReportFailure("The favourite \"" + name + "\" cannot be saved.", error.what());
    }
  }
  RefreshList();
}

void Form3::Command3_Click() {
  const std::string name = prompter_.InputBox(this, kNamePrompt, kNameTitle, "");
  // The address is read only now that the name is in: the user may have changed it meanwhile.
  FavouritesTarget* window = primary_();
  if (!window) {
    RefreshList();
    return;
  }
  // The bare pointer is fetched after the prompt and used within this call, before a failure
  // message could let the window close.
  AddFavourite(name, [window] { return window->AddressText(); });
}

void Form3::Command5_Click() {
  const std::string address = prompter_.InputBox(this, kAddressPrompt, "", "");
  if (address.empty()) {
    RefreshList();
    return;
  }
  // Capturing the local by reference is sound because AddFavourite calls the function before it
  // returns and does not keep it.
  AddFavourite(prompter_.InputBox(this, kNamePrompt, kNameTitle, ""), [&address] { return address; });
}

void Form3::Command4_Click() {
  const std::string name = File1.FileName();
  if (name.empty()) return;
  // The file asked about is the one deleted, whatever happens to the list meanwhile.
  const std::string path = FavouritePath(File1.FileNameOnDisk());
  const Message question{"Are you sure you want to delete " + name, "Are you sure?",
                         MessageButtons::YesNo, MessageIcon::Information};
  if (prompter_.MessageBox(this, question) == Answer::Yes) {
    try {
      Gio::File::create_for_path(path)->remove();
    } catch (const Glib::Error& error) {
      ReportFailure("The favourite \"" + name + "\" cannot be deleted.", error.what());
    }
  }
  // Runs after a No or a failed delete too, so the list shows what the folder holds now.
  RefreshList();
}

}  // namespace kivo
