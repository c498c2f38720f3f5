/*
 * Drives the favourites dialog, Form3, through its buttons and checks the outcome on disk, in its
 * list and in the browser windows. A test opens the dialog from a Form1, queues replies in
 * prompter.inputs or prompter.answers, clicks, and then looks at prompter.asked, the folder and
 * the logged view requests. Replies must be queued before the click, because the boxes are
 * answered while it is handled. The dialog acts on the primary window whichever window opened it,
 * so several tests open a second one. Opening and closing need the main loop to run, which Open
 * and Closed see to.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atkmm/object.h>

#include <chrono>
#include <filesystem>

#include "favourites/favourite_file.h"
#include "favourites/favourites_dialog.h"
#include "platform/twips.h"
#include "support/control_checks.h"
#include "support/file_size_limit.h"
#include "support/program_fixture.h"

namespace kivo {
namespace {

using test::RunUntil;
namespace fs = std::filesystem;

// The program, the scripted prompter, the views and the temporary folder come from ProgramTest.
// The helpers work on its "Favorites" subfolder, where the program keeps its favourites.
class FavouritesDialogTest : public test::ProgramTest {
 protected:
  std::string Favourites() const { return folder / "Favorites"; }
  std::string Read(const std::string& name) const { return folder.Read("Favorites/" + name); }
  void Write(const std::string& name, const std::string& bytes) const {
    // Tests write files before the dialog has been opened and made the folder; if it exists
    // already, this does nothing.
    fs::create_directories(Favourites());
    folder.Write("Favorites/" + name, bytes);
  }

  // Waits until the dialog is mapped, since sizes and positions mean little before that. The
  // reference is good only until the dialog closes: after Closed, a test calls Open again and uses
  // the new one.
  Form3& Open(Form1& from) {
    from.Command11.clicked();
    Form3* dialog = program.FavouritesDialog();
    EXPECT_NE(dialog, nullptr);
    EXPECT_TRUE(RunUntil([&] { return dialog->get_mapped(); }));
    return *dialog;
  }
  // A click that closes the dialog returns before the program has let go of it, so the main loop
  // runs until the pointer is null.
  bool Closed() { return RunUntil([&] { return program.FavouritesDialog() == nullptr; }); }
};

TEST(FavouriteName, Rule) {
  struct Case {
    const char* name;
    bool usable;
  };
  // The name becomes part of a path, so slashes, backslashes and colons are refused. So is a dot
  // in front, which would make a hidden file that the list leaves out. Dots elsewhere do no harm,
  // and blanks are allowed.
  const Case cases[] = {{"News", true},    {" spaced ", true},  {"a.url", true},   {"a..b", true},
                        {"", false},       {"a\\b", false},     {"a/b", false},    {"c:", false},
                        {"..", false},     {".", false},        {".secret", false}, {"a.", true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsUsableFavouriteName(row.name), row.usable);
  }
}

TEST_F(FavouritesDialogTest, LoadCreatesTheFolderAndListsShortcutsOnly) {
  Form1& w = OpenPrimary();
  Form3& d = Open(w);
  EXPECT_TRUE(fs::is_directory(Favourites()));
  EXPECT_TRUE(d.File1.Names().empty());
  EXPECT_EQ(d.get_title(), "Favorites");
  EXPECT_TRUE(d.get_skip_taskbar_hint());
  EXPECT_EQ(ToTwips(d.client_.get_allocated_width()), 2550);
  EXPECT_EQ(ToTwips(d.client_.get_allocated_height()), 3885);
  for (const Form3::Control& control : Form3::kControls) {
    // The list has no caption, and its null pointer is replaced by a name for the trace.
    SCOPED_TRACE(control.caption ? control.caption : "File1");
    test::ExpectPlacedAsInItsRow(d.ControlWidget(control), control);
  }
  // A screen reader names the list (a table in the scrolled box), and finds it in the dialog.
  AtkObject* scrolled = d.File1.get_accessible()->gobj();
  AtkObject* list = nullptr;
  // Stops at the first table. The call below hands over a reference, which is given back for a
  // table and for other children alike.
  for (int i = 0; i < atk_object_get_n_accessible_children(scrolled) && !list; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(scrolled, i);
    if (atk_object_get_role(child) == ATK_ROLE_TABLE) list = child;
    g_object_unref(child);  // the view keeps it
  }
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(atk_object_get_name(list), "Favorites");
  // Climbs from the list through its parents. The climb ends at the dialog or, if the list hangs
  // outside it, at null.
  AtkObject* up = list;
  while (up && up != d.get_accessible()->gobj()) up = atk_object_get_parent(up);
  EXPECT_NE(up, nullptr) << "the list is part of the dialog for a screen reader";

  d.Command2.clicked();
  ASSERT_TRUE(Closed());

  // The extension counts in any case, while the text file and the hidden file stay out. The
  // expected order a, B, c ignores case; by byte value B.URL would come first.
  for (const char* name : {"a.url", "B.URL", "c.Url", "d.txt", ".e.url"}) Write(name, "x\r\ny\r\n");
  // A folder is left out even if its name ends in .url.
  fs::create_directory(Favourites() + "/sub.url");
  Form3& again = Open(w);
  EXPECT_EQ(again.File1.Names(), (std::vector<std::string>{"a.url", "B.URL", "c.Url"}));
}

// As after a start that was ended in the middle of a save.
TEST_F(FavouritesDialogTest, ASaveCutShortIsGoneAtTheNextStart) {
  Write("News.url", FavouriteText("http://news.example/"));
  Write("News.url.Ab3xY9", "[Kivo Brow");
  // The leftover is made an hour old because a recent one is left alone, as its save may still be
  // running.
  fs::last_write_time(Favourites() + "/News.url.Ab3xY9", fs::file_time_type::clock::now() - std::chrono::hours(1));
  // Constructing a second Program on the same folder is enough to clear the leftover; no window or
  // dialog is opened.
  Program next_start(ProgramSetup{[this] { return views.Make(); }, prompter, Favourites(), {}});
  EXPECT_FALSE(fs::exists(Favourites() + "/News.url.Ab3xY9"));
  EXPECT_EQ(Read("News.url"), FavouriteText("http://news.example/"));
}

TEST_F(FavouritesDialogTest, OkOpensTheFavouriteInThePrimaryWindow) {
  Form1& primary = OpenPrimary();
  Form1& second = program.OpenBrowserWindow();
  // A shortcut of the kind newer systems save, its address well after the second line.
  Write("Site.url", "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n"
                    "[InternetShortcut]\r\nURL=http://site.example/?a=b\r\n");

  // No selection: only closes.
  Form3& d = Open(second);
  // Forgets the requests made while the windows opened, so an empty log after the click means that
  // OK asked for nothing.
  views.ClearLogs();
  d.Command1.clicked();
  ASSERT_TRUE(Closed());
  EXPECT_TRUE(AllRequests().empty());

  Form3& d2 = Open(second);
  ASSERT_TRUE(d2.File1.Select("Site.url"));
  views.ClearLogs();
  d2.Command1.clicked();
  ASSERT_TRUE(Closed());
  EXPECT_EQ(primary.AddressText(), "http://site.example/?a=b");
  EXPECT_EQ(Requests(primary), std::vector<std::string>{"Navigate(http://site.example/?a=b)"});
  EXPECT_TRUE(Requests(second).empty());
  EXPECT_EQ(ViewOf(primary).navigated_while_mapped.size(), 2u);
  EXPECT_EQ(second.AddressText(), "http://");
}

TEST_F(FavouritesDialogTest, AddCurrentSavesThePrimaryWindowsAddress) {
  Form1& primary = OpenPrimary();
  Form1& second = program.OpenBrowserWindow();
  primary.SetAddressText("http://primary.example/?q=1,2");
  second.SetAddressText("http://second.example/");
  Form3& d = Open(second);

  // The address is read after the name has been typed.
  prompter.inputs = {"Mine"};
  // Runs while the name is being asked for. Had the address been read before the question, the
  // file would hold the primary.example address.
  prompter.while_asking = [&] { primary.SetAddressText("http://changed.example/"); };
  d.Command3.clicked();
  // Left in place, this would change the address during later questions too, and the empty address
  // further down would not be saved as empty.
  prompter.while_asking = nullptr;
  EXPECT_EQ(Read("Mine.url"), FavouriteText("http://changed.example/"));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "What do you want to call your favorite?");
  EXPECT_EQ(prompter.asked[0].title, "Add Favorite");
  EXPECT_EQ(d.File1.Names(), std::vector<std::string>{"Mine.url"});

  // Empty, cancelled (also empty) and rule-breaking names write nothing, ask nothing more,
  // and still refresh the list.
  Write("Other.url", "x\r\ny\r\n");
  prompter.asked.clear();
  prompter.inputs = {"", "a/b", "..", "c:d", ".secret"};
  for (int i = 0; i < 5; ++i) d.Command3.clicked();
  // Five clicks and five boxes: a name that is refused brings no message of its own.
  EXPECT_EQ(prompter.asked.size(), 5u);
  EXPECT_EQ(Read(".secret.url"), "<missing>");
  // Other.url was written behind the dialog's back, so it is listed only because the folder was
  // read again.
  EXPECT_EQ(d.File1.Names(), (std::vector<std::string>{"Mine.url", "Other.url"}));

  // An empty address box saves an empty address; a case twin replaces the file.
  primary.SetAddressText("");
  // MINE.url differs from the existing Mine.url only in case, so that file gets the new text and
  // the list keeps its two names. With an empty address just the 34 fixed bytes remain.
  prompter.inputs = {"MINE"};
  d.Command3.clicked();
  EXPECT_EQ(Read("Mine.url"), FavouriteText(""));
  EXPECT_EQ(Read("Mine.url").size(), 34u);
  EXPECT_EQ(d.File1.Names(), (std::vector<std::string>{"Mine.url", "Other.url"}));
}

TEST_F(FavouritesDialogTest, AddCustomAsksForTheAddressThenTheName) {
  Form1& w = OpenPrimary();
  Form3& d = Open(w);
  // An empty address ends the command at once, without asking for a name.
  prompter.inputs = {""};
  d.Command5.clicked();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "What is the URL?");
  EXPECT_EQ(prompter.asked[0].title, "");  // shows the program title

  // Here the address is given but the name is empty, and again nothing is saved.
  prompter.inputs = {"http://custom.example/", ""};
  d.Command5.clicked();
  EXPECT_TRUE(d.File1.Names().empty());

  // Nothing is tidied: the blanks around the address reach the file, and the extension is added to
  // a name that already has it, giving Custom.url.url.
  prompter.inputs = {" http://custom.example/ ", "Custom.url"};
  d.Command5.clicked();
  EXPECT_EQ(Read("Custom.url.url"), FavouriteText(" http://custom.example/ "));

  // The line break is refused when the file is written, after both questions, and the failure
  // comes back as an error box with the favourite's name.
  prompter.inputs = {"http://a/\nhttp://b/", "Broken"};
  d.Command5.clicked();
  EXPECT_EQ(Read("Broken.url"), "<missing>");
  EXPECT_EQ(prompter.asked.back().icon, MessageIcon::Error);
  EXPECT_NE(prompter.asked.back().text.find("Broken"), std::string::npos);
}

TEST_F(FavouritesDialogTest, DeleteAsksFirst) {
  Form1& w = OpenPrimary();
  Write("Gone.url", "x\r\ny\r\n");
  Form3& d = Open(w);

  d.Command4.clicked();  // nothing selected: nothing at all
  EXPECT_TRUE(prompter.asked.empty());

  ASSERT_TRUE(d.File1.Select("Gone.url"));
  prompter.answers = {Answer::No};
  d.Command4.clicked();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "Are you sure you want to delete Gone.url");
  EXPECT_EQ(prompter.asked[0].title, "Are you sure?");
  EXPECT_EQ(prompter.asked[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(prompter.asked[0].icon, MessageIcon::Information);
  EXPECT_NE(Read("Gone.url"), "<missing>");
  EXPECT_EQ(d.File1.FileName(), "") << "the list was read again";

  // Needed again because the list lost its selection when it was read after No; without it the
  // next click would do nothing, like the first one in this test.
  ASSERT_TRUE(d.File1.Select("Gone.url"));
  prompter.answers = {Answer::Yes};
  d.Command4.clicked();
  EXPECT_EQ(Read("Gone.url"), "<missing>");
  EXPECT_TRUE(d.File1.Names().empty());
  // Delete leaves the dialog open, unlike OK.
  EXPECT_TRUE(d.get_visible());
}

TEST_F(FavouritesDialogTest, FailuresAreReportedAndLoseNothing) {
  Form1& w = OpenPrimary();
  // A file of one line holds no address, so reading it fails.
  Write("Short.url", "only one line\r\n");
  Write("Keep.url", FavouriteText("http://kept/"));

  // OK reports the file it cannot read, then closes as always; the window stays as it was.
  Form3& first = Open(w);
  ASSERT_TRUE(first.File1.Select("Short.url"));
  views.ClearLogs();
  first.Command1.clicked();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].text.find("Short.url"), std::string::npos);
  EXPECT_EQ(prompter.asked[0].icon, MessageIcon::Error);
  ASSERT_TRUE(Closed());
  EXPECT_EQ(w.AddressText(), "http://");
  EXPECT_TRUE(AllRequests().empty());

  Form3& d = Open(w);
  {
    // "Keep" names an existing favourite, whose text a failed write could destroy. The new text
    // needs 46 bytes against the limit of 16, and the braces lift the limit before the rest of the
    // test writes files.
    test::FileSizeLimit limit(16);
    prompter.inputs = {"Keep"};
    w.SetAddressText("http://lost/");
    d.Command3.clicked();
  }
  EXPECT_EQ(prompter.asked.back().icon, MessageIcon::Error);
  EXPECT_NE(prompter.asked.back().text.find("Keep"), std::string::npos);
  EXPECT_EQ(Read("Keep.url"), FavouriteText("http://kept/"));
  EXPECT_EQ(d.File1.Names(), (std::vector<std::string>{"Keep.url", "Short.url"}));

  // A name the file system cannot take: a folder stands where the file would go.
  fs::create_directory(Favourites() + "/Taken.url");
  prompter.inputs = {"Taken"};
  d.Command3.clicked();
  EXPECT_EQ(prompter.asked.back().icon, MessageIcon::Error);
  EXPECT_NE(prompter.asked.back().text.find("Taken"), std::string::npos);
  // The folder must not be replaced to make room for the file.
  EXPECT_TRUE(fs::is_directory(Favourites() + "/Taken.url"));
  fs::remove(Favourites() + "/Taken.url");
  d.close();
  ASSERT_TRUE(Closed());

  // The folder is a plain file.
  fs::remove_all(Favourites());
  // The folder can now be neither created nor listed. The dialog must still open, with an empty
  // list and at least one message, and must leave the file alone.
  folder.Write("Favorites", "not a folder");
  prompter.asked.clear();
  Form3& broken = Open(w);
  EXPECT_GE(prompter.asked.size(), 1u);
  EXPECT_TRUE(broken.File1.Names().empty());
  EXPECT_EQ(folder.Read("Favorites"), "not a folder");
}

TEST_F(FavouritesDialogTest, AHugeFileIsReportedByItsFavouritesName) {
  Form1& w = OpenPrimary();
  Write("Huge.url", FavouriteText("http://huge/"));
  fs::resize_file(Favourites() + "/Huge.url", std::uintmax_t{2} << 30);  // sparse
  Form3& d = Open(w);
  ASSERT_TRUE(d.File1.Select("Huge.url"));
  views.ClearLogs();
  d.Command1.clicked();
  ASSERT_EQ(prompter.asked.size(), 1u);
  // The box joins two parts: the name as the list shows it and the reader's own reason, checked on
  // the next line.
  EXPECT_NE(prompter.asked[0].text.find("\"Huge.url\" cannot be opened"), std::string::npos) << prompter.asked[0].text;
  EXPECT_NE(prompter.asked[0].text.find("larger than 64 KiB"), std::string::npos) << prompter.asked[0].text;
  EXPECT_EQ(w.AddressText(), "http://");
  EXPECT_TRUE(AllRequests().empty());
}

TEST_F(FavouritesDialogTest, ANameThatIsNotUtf8IsOpenedAndDeletedByItsNameOnDisk) {
  Form1& w = OpenPrimary();
  // The byte E9 before the dot is not valid UTF-8, so the list shows it converted to C3 A9. The
  // dialog has to find its way back to the name on disk, since no file has the name that is shown.
  const std::string on_disk = "caf\xE9.url", shown = "caf\xC3\xA9.url";  // Windows-1252, as shown
  Write(on_disk, "[InternetShortcut]\r\nURL=http://cafe.example/\r\n");
  Form3& d = Open(w);
  EXPECT_EQ(d.File1.Names(), std::vector<std::string>{shown});
  ASSERT_TRUE(d.File1.Select(shown));
  d.Command1.clicked();
  ASSERT_TRUE(Closed());
  // The text after << is evaluated only if the check fails, so asked[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(prompter.asked.empty()) << prompter.asked[0].text;
  EXPECT_EQ(w.AddressText(), "http://cafe.example/");

  Form3& again = Open(w);
  ASSERT_TRUE(again.File1.Select(shown));
  prompter.answers = {Answer::Yes};
  again.Command4.clicked();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "Are you sure you want to delete " + shown);
  // The question uses the name as shown, but the file that goes is the one with the raw byte in
  // its name.
  EXPECT_EQ(Read(on_disk), "<missing>");
  EXPECT_TRUE(again.File1.Names().empty());
}

// The scripted boxes themselves: a box the test forgot to script fails that test, and the
// dialog goes on as after a cancel instead of taking the whole test program down.
TEST_F(FavouritesDialogTest, AnUnscriptedBoxFailsTheTestAndCountsAsCancelled) {
  Form1& w = OpenPrimary();
  Write("Kept.url", FavouriteText("http://kept/"));
  Form3& d = Open(w);
  testing::TestPartResultArray failures;
  {
    // While this object lives, failures on this thread are collected in the array and do not fail
    // the test. The braces end it before the checks below, whose own failures must count.
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    d.Command3.clicked();  // Add Current: the name is not scripted
    ASSERT_TRUE(d.File1.Select("Kept.url"));
    d.Command4.clicked();  // Delete: the question is not scripted
  }
  // Stops the test if the number is wrong, because the two results are then read by index, in the
  // order of the clicks.
  ASSERT_EQ(failures.size(), 2);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("unscripted input box"), std::string::npos);
  EXPECT_NE(std::string(failures.GetTestPartResult(1).message()).find("unscripted question"), std::string::npos);
  // The cancelled name created no file, and the unanswered question deleted none.
  EXPECT_EQ(d.File1.Names(), std::vector<std::string>{"Kept.url"});
  EXPECT_EQ(Read("Kept.url"), FavouriteText("http://kept/"));
  EXPECT_TRUE(d.get_visible());
}

TEST_F(FavouritesDialogTest, AScriptFavouriteIsRefusedByNameAndNeverSearchedFor) {
  Form1& w = OpenPrimary();
  // With the blank in it the address could pass for search words. The empty request log below
  // shows that it is neither opened nor searched for.
  Write("Bookmarklet.url", "[InternetShortcut]\r\nURL=javascript:alert('hello there')\r\n");
  Form3& d = Open(w);
  ASSERT_TRUE(d.File1.Select("Bookmarklet.url"));
  views.ClearLogs();
  d.Command1.clicked();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].icon, MessageIcon::Error);
  EXPECT_NE(prompter.asked[0].text.find("\"Bookmarklet.url\" cannot be opened"), std::string::npos) << prompter.asked[0].text;
  EXPECT_NE(prompter.asked[0].text.find("javascript:"), std::string::npos) << prompter.asked[0].text;
  EXPECT_TRUE(AllRequests().empty());
  EXPECT_EQ(w.AddressText(), "http://");
  // OK closes the dialog after a refusal too.
  EXPECT_TRUE(Closed());
}

TEST_F(FavouritesDialogTest, AfterThePrimaryWindowHasClosed) {
  Form1& primary = OpenPrimary();
  Form1& second = program.OpenBrowserWindow();
  Write("Site.url", FavouriteText("http://site/"));
  Form3& d = Open(second);
  // Measured while the primary window is still open, as the height that the extra line must exceed
  // later.
  const int height_before = d.client_.get_allocated_height();
  EXPECT_FALSE(d.Label1.get_visible());
  primary.close();
  // Waits for both: the primary window is gone and the second is still counted as open.
  ASSERT_TRUE(RunUntil([&] { return program.Primary() == nullptr && program.OpenBrowserWindows() == 1; }));

  // The commands that act on the primary window show they cannot; the others still work, and
  // the dialog says why, in a line below its buttons that grows it.
  EXPECT_FALSE(d.Command1.get_sensitive());
  EXPECT_FALSE(d.Command3.get_sensitive());
  // Closing, deleting and adding a typed address need no browser window.
  for (Gtk::Button* works : {&d.Command2, &d.Command4, &d.Command5}) EXPECT_TRUE(works->get_sensitive());
  EXPECT_EQ(d.Label1.get_text(), "First browser window closed.");
  // The label gets its place in a later layout pass, so its position is not measured until it is
  // mapped and the dialog has grown.
  ASSERT_TRUE(RunUntil([&] { return d.Label1.get_mapped() && d.client_.get_allocated_height() > height_before; }));
  EXPECT_EQ(d.Label1.get_layout()->get_line_count(), 1) << "one line, whole";
  // 3885 twips is the dialog's usual inner height, so the line starts below everything placed
  // there; the next check keeps its lower edge inside the grown dialog.
  EXPECT_GE(d.Label1.get_allocation().get_y(), ToPixels(3885));
  EXPECT_LE(d.Label1.get_allocation().get_y() + d.Label1.get_allocation().get_height(),
            d.client_.get_allocated_height());
  prompter.inputs = {"http://custom/", "Custom"};
  d.Command5.clicked();
  EXPECT_EQ(Read("Custom.url"), FavouriteText("http://custom/"));

  prompter.inputs = {"New"};
  // clicked() sends the signal even from an insensitive button, so this reaches the handler, which
  // must save nothing without a primary window.
  d.Command3.clicked();
  EXPECT_EQ(Read("New.url"), "<missing>");
  ASSERT_TRUE(d.File1.Select("Site.url"));
  views.ClearLogs();
  d.Command1.clicked();
  // OK still closes the dialog, and the favourite is not sent to the second window instead.
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(AllRequests().empty());
  EXPECT_EQ(second.AddressText(), "http://");

  // Opened again from the window opened by New, it says so from the start.
  Form3& again = Open(second);
  // This dialog was not there when the primary window closed, so it has to take its state from the
  // program on opening.
  EXPECT_FALSE(again.Command1.get_sensitive());
  EXPECT_FALSE(again.Command3.get_sensitive());
  EXPECT_TRUE(again.Label1.get_visible());

  // Quit in the last browser window leaves the dialog open.
  second.Quit.activate();
  ASSERT_TRUE(RunUntil([&] { return program.OpenBrowserWindows() == 0; }));
  // The same object as before, not one opened anew.
  EXPECT_EQ(program.FavouritesDialog(), &again);
  EXPECT_TRUE(again.get_visible());
}

}  // namespace
}  // namespace kivo
