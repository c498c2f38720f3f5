#pragma once

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "web/web_view.h"
#include "colours/colour_target.h"
#include "favourites/favourites_target.h"
#include "platform/announcer.h"
#include "platform/colour.h"
#include "platform/form.h"
#include "platform/progress_bar.h"

namespace kivo {

class Program;

// The browser window: toolbar, address row, status line, progress bar, menu bar and web view.
class Form1 : public Form, public ColourTarget, public FavouritesTarget {
 public:
  // One row of the window's controls: the control, its place and size in twips, its place in
  // the keyboard order counted from 0; for a picture button its caption, picture and Click
  // handler; its tooltip and where Load sets it (1 first, 0 for none); the name a screen
  // reader gives a control without a caption; the background colour it carries.
  struct Control {
    const char* name;
    Gtk::Widget& (*widget)(Form1&);
    int left, top, width, height, tab_index;
    const char* caption = nullptr;
    const char* picture = nullptr;
    void (Form1::*click)() = nullptr;
    int tooltip_order = 0;
    const char* tooltip = nullptr;
    const char* accessible_name = nullptr;
    std::optional<ColourElement> colour;
  };
  static const std::array<Control, 15> kControls;

  // Where a menu item's shortcut works: the page and the address box take some keys
  // themselves while they have the focus.
  enum class ShortcutScope { Window, OutsideThePage, OutsideThePageAndAddressBox };
  // One row of the menu bar: a title (no menu) or an item with its Click handler and its
  // shortcut, which the item shows beside its caption.
  struct MenuEntry {
    Gtk::Menu Form1::*menu;
    Gtk::MenuItem Form1::*item;
    void (Form1::*handler)(int) = nullptr;
    unsigned key = 0;  // none
    Gdk::ModifierType modifiers{};
    ShortcutScope scope = ShortcutScope::Window;
  };
  static const std::array<MenuEntry, 10> kMenu;

  Form1(Program& program, std::unique_ptr<WebView> web_view);
  ~Form1() override;

  // ColourTarget
  Colour BackColor(ColourElement element) const override;
  void SetBackColor(ColourElement element, Colour colour) override;

  // FavouritesTarget
  std::string AddressText() const override;
  void SetAddressText(const std::string& text) override;
  void NavigateWebView(const std::string& address) override;

  // Opens a further browser window in this window's colours.
  void OpenNewWindow();

  // The page area's size while the window is maximised and shows its page, as every
  // new window opens; (0, 0) otherwise.
  std::pair<int, int> WebViewSizeWhenMaximised() const;
  // The same, foreseen for a window maximised with this much room inside the desktop's frame.
  static std::pair<int, int> WebViewSizeMaximisedIn(int width, int height);

  // Window events
  void Form_Load() override;
  void Form_Resize();
  // The window is asked to close (its close box, Quit): true keeps it open.
  bool Form_QueryUnload(GdkEventAny* event);

  // Control events
  void Command1_Click();   // Back
  void Command2_Click();   // Forward
  void Command3_Click();   // Stop
  void Command4_Click();   // Home
  void Command5_Click();   // Search
  void Command6_Click();   // Refresh
  void Command7_Click();   // Color
  void Command8_Click();   // New
  void Command9_Click();   // Go
  void Command10_Click();  // product homepage
  void Command11_Click();  // Favorites
  void cboURL_KeyDown(int key_code, int shift);
  void cboURL_GrabFocus();
  void WebBrowser1_StatusTextChange(const std::string& text);
  bool Text1_QueryTooltip(int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip);
  void WebBrowser1_StatusNotice(const std::string& text);
  void WebBrowser1_ProgressChange(std::int32_t progress, std::int32_t progress_max);
  void WebBrowser1_CloseAllowed();
  void WebBrowser1_FullScreenChange(bool full_screen, const std::string& site);
  void WebBrowser1_TitleChange(const std::string& title);
  void WebBrowser1_ZoomChange(double level);

  // Menu events; each receives its item's index.
  void New_Click(int index);
  void About_Click(int index);
  void Quit_Click(int index);
  void Back_Click(int index);
  void Forward_Click(int index);
  void Stop_Click(int index);
  void Refresh_Click(int index);
  void Home_Click(int index);

  // The client area's size in twips.
  int ScaleWidth() const;
  int ScaleHeight() const;

  const std::unique_ptr<WebView> WebBrowser1;  // the web view

  Gtk::MenuBar menu_bar_;
  Gtk::Menu file_menu_, navigate_menu_;
  Gtk::MenuItem File, New, About, Quit;
  Gtk::MenuItem Navigate, Back, Forward, Stop, Refresh, Home;
  Gtk::Layout client_;  // the client area

  Gtk::Button Command1, Command2, Command3, Command4, Command5, Command6;
  Gtk::Button Command7, Command8, Command9, Command10, Command11;
  Gtk::Entry Text1;  // status line
  Announcer StatusNotice;  // ... and what a screen reader says of it at once
  ProgressBar ProgressBar1;
  Gtk::ComboBoxText cboURL{true};  // address box
  // What the window says over the page for a moment: the zoom level, or that the page fills
  // the screen and how to leave.
  Gtk::Label PageNotice;

 private:
  // Runs the menu item whose shortcut the key is, where it works; whether it ran.
  bool RunMenuShortcut(const GdkEventKey& event);
  // The keyboard is in the page.
  bool FocusInPage() const;
  // Runs a load of the user's (a step in the history, Home, Refresh); a refused step is no
  // news.
  void RunUserLoad(void (WebView::*load)());
  // The user is editing the address box: it has the keyboard and holds another text than the
  // one the browser last put there. Status changes leave it alone meanwhile.
  bool AddressBeingEdited() const;
  // The user starts a load of their own: the page it brings takes the address box over,
  // whatever the user typed there.
  void AddressBoxFollowsUserLoad();
  void TrackResize(int width, int height);
  // The user's own full screen of the page on F11, and out of any full screen on F11 or
  // Escape; whether the key was one of those.
  bool RunFullScreenKey(const GdkEventKey& event);
  // The window went to full screen or left it, whoever asked.
  void FullScreenStateChange(bool full_screen);
  // The page alone, filling the window, or every control back where it was.
  void ShowPageAlone(bool alone);
  // Shows the text over the page's top-left corner for `shown_for` ms and tells a screen
  // reader at once.
  void ShowOverPage(const std::string& text, unsigned shown_for);
  // Where the web view's widget stands in the client area.
  int WebViewLeft() const;
  int WebViewTop() const;
  void PlaceWebView();
  void ShowWebViewOnceSized();
  void ShowWebView();
  // The status line and the progress bar show the load's latest words and progress as the
  // window draws its next frame.
  void ShowLoadAtNextFrame();
  void ShowLoad();
  BackColour& BackColourOf(ColourElement element) const;

  Program& program_;
  Gtk::Box frame_{Gtk::ORIENTATION_VERTICAL};
  // One per colour element, in the elements' order.
  mutable std::array<std::optional<BackColour>, kColourElements.size()> back_colours_;
  bool iconified_ = false;
  // Who took the window to full screen, where the page alone fills it.
  enum class FullScreenBy { Nobody, Page, User };
  FullScreenBy full_screen_ = FullScreenBy::Nobody;
  // The notice's place over the page: a window of its own, over the engine's.
  Gtk::EventBox notice_box_;
  sigc::connection notice_hiding_;
  bool page_lets_go_ = false;  // the page has agreed to the window closing
  bool asking_page_ = false;   // ... and is being asked now
  std::string address_given_;  // the text the browser last put into the address box
  // Looked up once: GTK's C++ binding finds each anew, at each status change and title.
  Gtk::Entry& address_field_ = *cboURL.get_entry();
  const Glib::RefPtr<Atk::Object> accessible_ = get_accessible();
  std::optional<std::string> status_due_;
  std::optional<std::pair<std::int32_t, std::int32_t>> progress_due_;  // progress, its maximum
  guint load_tick_ = 0;
  // The client area's size in pixels as last placed.
  int client_width_ = 0;
  int client_height_ = 0;
};

}  // namespace kivo
