// The favourites dialog's Load with a large folder, and reading one favourite.
#include <glib.h>
#include <glibmm/utility.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "children.h"
#include "favourites/favourite_file.h"
#include "favourites/favourites_dialog.h"
#include "measure.h"
#include "platform/resources.h"
#include "platform/style.h"

namespace kivo::bench {

namespace {

// Stands in for the user so that no prompt can hold up a run: questions get No, text boxes an
// empty string, and the Show functions drop their callbacks uncalled and return a function that
// does nothing.
class SilentPrompter : public Prompter {
 public:
  Answer MessageBox(Gtk::Window*, const Message&) override { return Answer::No; }
  std::string InputBox(Gtk::Window*, const std::string&, const std::string&, const std::string&) override { return ""; }
  std::function<void()> ShowInputBox(Gtk::Window*, const std::string&, const std::string&, const std::string&,
                                     std::function<void(const std::string&)>) override {
    return [] {};
  }
  std::function<void()> ShowQuestion(Gtk::Window*, const Message&, std::function<void(Answer)>) override {
    return [] {};
  }
  std::function<void()> ShowSaveFileBox(Gtk::Window*, const std::string&, const std::string&,
                                        std::function<void(const std::string&)>) override {
    return [] {};
  }
  std::function<void()> ShowPageDialog(Gtk::Window*, const PageDialogRequest&,
                                       std::function<void(const PageDialogAnswer&)>) override {
    return [] {};
  }
};

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; for an
// even count the upper middle is taken, so 1000 values give index 500.
std::int64_t Median(std::vector<std::int64_t> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int RunFavourites() {
  gtk_init(nullptr, nullptr);
  // No Gtk::Main or Gtk::Application object is made here, so gtkmm's type wrappers must be set up
  // by hand before a gtkmm widget exists.
  Gtk::Main::init_gtkmm_internals();
  RegisterResources();
  InstallStyle();

  const std::string folder = Glib::convert_return_gchar_ptr_to_stdstring(g_dir_make_tmp("kivo-bench-XXXXXX", nullptr));
  constexpr int kFavourites = 10000;
  for (int i = 0; i < kFavourites; ++i) {
    WriteFavourite(folder + "/Favourite " + std::to_string(i) + ".url", "http://example.org/" + std::to_string(i));
  }

  SilentPrompter prompter;
  std::vector<std::int64_t> loads;
  for (int run = 0; run < 5; ++run) {
    // A fresh dialog for each run makes each one list the folder anew. The target function returns
    // null, as there is no browser window.
    Form3 dialog([]() -> FavouritesTarget* { return nullptr; }, prompter, folder);
    const std::int64_t start = Now();
    dialog.show();  // Load lists the folder
    // Taken before the wait below, so the figure covers show() alone and not the time until the
    // window is mapped.
    const std::int64_t loaded = Now();
    RunUntil([&] { return dialog.get_mapped(); });
    loads.push_back(loaded - start);
    if (dialog.File1.Names().size() != kFavourites) Report("error: the list is short");
  }
  Report("favourites-load " + std::to_string(Median(loads)));

  std::vector<std::int64_t> reads;
  const std::string one = folder + "/Favourite 5000.url";
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t start = Now();
    const std::string address = ReadFavourite(one);
    // The clock stops before the check for an empty address.
    reads.push_back(Now() - start);
    if (address.empty()) Report("error: empty address");
  }
  // Both figures are in microseconds; the parent turns only the load figure into milliseconds.
  Report("favourite-read " + std::to_string(Median(reads)));

  Report("end");
  std::error_code failed;
  // Comes after the timings and "end", so clearing 10,000 files counts in no figure. With an error
  // code it does not throw on a file system error; failure shows in the exit status.
  std::filesystem::remove_all(folder, failed);
  return failed ? 1 : 0;
}

}  // namespace kivo::bench
