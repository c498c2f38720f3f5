#include "browser/browser_window.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/accellabel.h>
#include <gdkmm/pixbuf.h>
#include <glibmm/main.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "web/page_keys.h"
#include "browser/program.h"
#include "web/progress.h"
#include "browser/settings.h"
#include "platform/keys.h"
#include "platform/placement.h"
#include "platform/prompts.h"
#include "platform/style.h"
#include "platform/twips.h"

namespace kivo {

namespace {

// Restored client area and its place on the screen, in twips.
constexpr int kClientWidth = 6690;
constexpr int kClientHeight = 6450;
constexpr int kClientLeft = 1950;
constexpr int kClientTop = 1905;

// The web view's place, and how much narrower and lower than the client area it is.
constexpr int kWebViewLeft = 120;
constexpr int kWebViewTop = 1200;
constexpr int kWebViewWidth = 11775;
constexpr int kWebViewHeight = 6975;
constexpr float kWebViewMarginWidth = 200;
constexpr float kWebViewMarginHeight = 950;

// What a screen reader calls the status line, before what it says.
constexpr const char* kStatusLineName = "Status";

// How long a notice shows over the page: the zoom level for a moment after the user changed
// it; full screen long enough to read who has the screen and how to leave it. Where, from the
// page's top-left corner, in pixels.
constexpr unsigned kZoomShownFor = 1500;        // ms
constexpr unsigned kFullScreenShownFor = 4000;  // ms
constexpr int kNoticeShownAt = 12;

// How long after its map a window waits for the desktop to maximise it before it shows its
// page at the size it has.
constexpr unsigned kMaximiseWait = 500;  // ms

// How many pixels of the web view, `place` and `size` twips along one side of a client area
// `client` pixels long, lie inside that client area.
int VisibleExtent(int client, int place, float size) {
  return std::clamp(client - ToPixels(place), 0, ToPixels(std::max(size, 0.0f)));
}

}  // namespace

namespace {

template <auto member>
Gtk::Widget& Field(Form1& window) {
  return window.*member;
}

Gtk::Widget& WebViewArea(Form1& window) { return window.WebBrowser1->area(); }

const Form1::Control& ControlNamed(std::string_view name) {
  const auto found = std::find_if(Form1::kControls.begin(), Form1::kControls.end(),
                                  [name](const Form1::Control& control) { return control.name == name; });
  if (found == Form1::kControls.end()) throw std::logic_error("no control named " + std::string(name));
  return *found;
}

// Whether the control's last row of pixels, and no other, lies under `over`, across the
// control's whole width; in pixels as the controls are placed.
bool OnlyLastRowUnder(const Form1::Control& control, const Form1::Control& over) {
  const int bottom = ToPixels(control.top) + ToPixels(control.height);
  const int right = ToPixels(control.left) + ToPixels(control.width);
  return bottom - 1 == ToPixels(over.top) && ToPixels(control.left) >= ToPixels(over.left) &&
         right <= ToPixels(over.left) + ToPixels(over.width);
}

}  // namespace

const std::array<Form1::Control, 15> Form1::kControls{{
    {"Command1", &Field<&Form1::Command1>, 120, 0, 615, 855, 2, "Back", "back", &Form1::Command1_Click, 1,
     "Go Back", nullptr, ColourElement::Command1},
    {"Command2", &Field<&Form1::Command2>, 720, 0, 735, 855, 3, "Forward", "forward", &Form1::Command2_Click, 2,
     "Go Forward", nullptr, ColourElement::Command2},
    {"Command3", &Field<&Form1::Command3>, 1440, 0, 735, 855, 4, "Stop", "stop", &Form1::Command3_Click, 3,
     "Stop loading page", nullptr, ColourElement::Command3},
    {"Command6", &Field<&Form1::Command6>, 2160, 0, 735, 855, 7, "Refresh", "refresh", &Form1::Command6_Click, 4,
     "Refresh the page", nullptr, ColourElement::Command6},
    {"Command4", &Field<&Form1::Command4>, 2880, 0, 735, 855, 5, "Home", "home", &Form1::Command4_Click, 5,
     "Go to your homepage", nullptr, ColourElement::Command4},
    {"Command5", &Field<&Form1::Command5>, 3600, 0, 735, 855, 6, "Search", "search", &Form1::Command5_Click, 6,
     "Find something on the web", nullptr, ColourElement::Command5},
    {"Command7", &Field<&Form1::Command7>, 4320, 0, 735, 855, 8, "Color", "color", &Form1::Command7_Click, 7,
     "Change the colours", nullptr, ColourElement::Command7},
    {"Command8", &Field<&Form1::Command8>, 5040, 0, 735, 855, 11, "New", "new", &Form1::Command8_Click, 8,
     "Open a New Window", nullptr, ColourElement::Command8},
    {"Command11", &Field<&Form1::Command11>, 5760, 0, 855, 855, 14, "Favorites", "favorites",
     &Form1::Command11_Click, 11, "Add/Goto/Delete a Favorite Site", nullptr, ColourElement::Command11},
    {"Text1", &Field<&Form1::Text1>, 6720, 0, 5055, 285, 10, nullptr, nullptr, nullptr, 0, nullptr, kStatusLineName,
     ColourElement::Text1},
    {"ProgressBar1", &Field<&Form1::ProgressBar1>, 6720, 240, 5055, 255, 9, nullptr, nullptr, nullptr, 0, nullptr,
     "Page loading progress", std::nullopt},
    {"cboURL", &Field<&Form1::cboURL>, 120, 840, 10335, 315, 1, nullptr, nullptr, nullptr, 12,
     "Type in the site address here", "Address", ColourElement::cboURL},
    {"Command9", &Field<&Form1::Command9>, 10560, 480, 615, 735, 12, "Go", "go", &Form1::Command9_Click, 9,
     "Go to web address", nullptr, ColourElement::Command9},
    {"Command10", &Field<&Form1::Command10>, 11160, 480, 615, 735, 13, "bolto", "bolto", &Form1::Command10_Click, 10,
     "Go to Kivo Browser's Homepage", nullptr, ColourElement::Command10},
    {"WebBrowser1", &WebViewArea, kWebViewLeft, kWebViewTop, kWebViewWidth, kWebViewHeight, 0, nullptr, nullptr,
     nullptr, 0, nullptr, nullptr, std::nullopt},
}};

const std::array<Form1::MenuEntry, 10> Form1::kMenu{{
    {nullptr, &Form1::File},
    {&Form1::file_menu_, &Form1::New, &Form1::New_Click, GDK_KEY_n, Gdk::CONTROL_MASK},
    {&Form1::file_menu_, &Form1::About, &Form1::About_Click},
    {&Form1::file_menu_, &Form1::Quit, &Form1::Quit_Click, GDK_KEY_w, Gdk::CONTROL_MASK},
    {nullptr, &Form1::Navigate},
    {&Form1::navigate_menu_, &Form1::Back, &Form1::Back_Click, GDK_KEY_Left, Gdk::MOD1_MASK,
     ShortcutScope::OutsideThePage},
    {&Form1::navigate_menu_, &Form1::Forward, &Form1::Forward_Click, GDK_KEY_Right, Gdk::MOD1_MASK,
     ShortcutScope::OutsideThePage},
    {&Form1::navigate_menu_, &Form1::Stop, &Form1::Stop_Click, GDK_KEY_Escape, {},
     ShortcutScope::OutsideThePageAndAddressBox},
    {&Form1::navigate_menu_, &Form1::Refresh, &Form1::Refresh_Click, GDK_KEY_F5, {}, ShortcutScope::OutsideThePage},
    {&Form1::navigate_menu_, &Form1::Home, &Form1::Home_Click},
}};

Form1::Form1(Program& program, std::unique_ptr<WebView> web_view)
    : WebBrowser1(std::move(web_view)), File("File", false), New("New", false), About("About", false),
      Quit("Quit", false), Navigate("Navigate", false), Back("Back", false), Forward("Forward", false),
      Stop("Stop", false), Refresh("Refresh", false), Home("Home", false), program_(program) {
  set_title(kWindowCaption);
  set_icon_list(ProgramIcons());

  // Menus. Each item's handler receives the item's index, counted over titles and items.
  int index = 1;
  for (const MenuEntry& entry : kMenu) {
    Gtk::MenuItem& item = this->*entry.item;
    if (!entry.menu) {
      menu_bar_.append(item);
    } else {
      (this->*entry.menu).append(item);
      item.signal_activate().connect(sigc::bind(sigc::mem_fun(*this, entry.handler), index));
      if (entry.key) static_cast<Gtk::AccelLabel*>(item.get_child())->set_accel(entry.key, entry.modifiers);
    }
    ++index;
  }
  File.set_submenu(file_menu_);
  Navigate.set_submenu(navigate_menu_);

  Text1.set_editable(false);
  Text1.get_style_context()->add_class("kivo-small");
  cboURL.get_style_context()->add_class("kivo-small");
  SetAddressText(kDefaultAddressText);
  ProgressBar1.get_style_context()->add_class("kivo-small");

  back_colours_[static_cast<std::size_t>(ColourElement::Form)].emplace(client_, "*", kButtonFace);
  std::vector<ControlPlace> places;
  const Control& address_box = ControlNamed("cboURL");
  for (const Control& control : kControls) {
    Gtk::Widget& widget = control.widget(*this);
    places.push_back({&widget, control.left, control.top, control.width, control.height, control.tab_index});
    if (control.picture) {
      auto& button = static_cast<Gtk::Button&>(widget);
      MakePictureButton(button, control.caption, std::string("/org/kivo/browser/buttons/") + control.picture + ".png");
      // The address box, placed after the toolbar's buttons, is drawn over their last row.
      if (OnlyLastRowUnder(control, address_box)) LeaveLastRowUndrawn(button);
      button.signal_clicked().connect(sigc::mem_fun(*this, control.click));
    }
    // The address box's colour and name are its text field's, which has the keyboard: a
    // screen reader reads the field by its own name, and says the box it is in by its role
    // alone; a name on the box as well would be said twice.
    Gtk::Widget& field = &widget == &cboURL ? address_field_ : widget;
    if (control.accessible_name) field.get_accessible()->set_name(control.accessible_name);
    if (control.colour) {
      const bool button = control.picture != nullptr;
      back_colours_[static_cast<std::size_t>(*control.colour)].emplace(field, button ? "button" : "entry",
                                                                       button ? kButtonFace : kWindowBackground);
    }
  }
  PlaceControls(client_, places);
  client_.put(StatusNotice, 0, 0);
  PageNotice.get_style_context()->add_class("kivo-notice");
  notice_box_.add(PageNotice);
  notice_box_.set_no_show_all();
  PageNotice.show();
  client_.put(notice_box_, 0, 0);
  // The pointer or the focus on New, an open File menu, or Ctrl going down (as it does a
  // moment before the N of Ctrl+N) means a window may be wanted: its web view starts now, and
  // the window comes up as quickly as the first one did.
  Command8.signal_enter_notify_event().connect([this](GdkEventCrossing*) {
    program_.WarmWebView();
    return false;
  });
  Command8.signal_focus_in_event().connect([this](GdkEventFocus*) {
    program_.WarmWebView();
    return false;
  });
  file_menu_.signal_show().connect([this] { program_.WarmWebView(); });
  signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (event->keyval == GDK_KEY_Control_L || event->keyval == GDK_KEY_Control_R) program_.WarmWebView();
        return false;
      },
      false);
  WebBrowser1->SetWidth(kWebViewWidth);
  WebBrowser1->SetHeight(kWebViewHeight);

  frame_.pack_start(menu_bar_, Gtk::PACK_SHRINK);
  frame_.pack_start(client_, Gtk::PACK_EXPAND_WIDGET);
  add(frame_);
  Text1.get_accessible()->set_role(Atk::ROLE_STATUSBAR);  // once in the window, which resets it; for screen readers
  frame_.show_all();
  // Windows of the page's own, downloads, come over the page, off the menu bar and toolbar.
  SetCoverableArea(*this, WebBrowser1->area());
  // The page area stays out of sight, and unsized, until the window has the size it opens at;
  // see ShowWebViewOnceSized.
  WebBrowser1->area().hide();

  // The restored size and place are those of the client area; the menu bar sits above it.
  int menu_minimum = 0, menu_natural = 0;
  menu_bar_.get_preferred_height(menu_minimum, menu_natural);
  set_default_size(ToPixels(kClientWidth), ToPixels(kClientHeight) + menu_natural);
  set_gravity(Gdk::GRAVITY_STATIC);
  move(ToPixels(kClientLeft), ToPixels(kClientTop) - menu_natural);
  maximize();
  set_focus(WebBrowser1->widget());

  address_field_.signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        cboURL_KeyDown(KeyCode(event->keyval), ShiftState(event->state));
        return false;  // the key goes on to the box's own handling
      },
      false);
  address_field_.signal_grab_focus().connect(sigc::mem_fun(*this, &Form1::cboURL_GrabFocus), false);
  signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (RunFullScreenKey(*event) || RunMenuShortcut(*event)) return true;
        if (!IsAddressBoxKey(event->keyval, static_cast<GdkModifierType>(event->state))) return false;
        address_field_.grab_focus();
        return true;
      },
      false);
  Text1.set_has_tooltip(true);
  Text1.signal_query_tooltip().connect(sigc::mem_fun(*this, &Form1::Text1_QueryTooltip));
  WebBrowser1->StatusTextChange.connect(sigc::mem_fun(*this, &Form1::WebBrowser1_StatusTextChange));
  WebBrowser1->StatusNotice.connect(sigc::mem_fun(*this, &Form1::WebBrowser1_StatusNotice));
  WebBrowser1->ProgressChange.connect(sigc::mem_fun(*this, &Form1::WebBrowser1_ProgressChange));
  WebBrowser1->CloseAllowed.connect(sigc::mem_fun(*this, &Form1::WebBrowser1_CloseAllowed));
  WebBrowser1->FullScreenChange.connect(sigc::mem_fun(*this, &Form1::WebBrowser1_FullScreenChange));
  WebBrowser1->TitleChange.connect(sigc::mem_fun(*this, &Form1::WebBrowser1_TitleChange));
  WebBrowser1->ZoomChange.connect(sigc::mem_fun(*this, &Form1::WebBrowser1_ZoomChange));
  signal_delete_event().connect(sigc::mem_fun(*this, &Form1::Form_QueryUnload), false);
  // A layout draws only its children; the window's own colour is painted beneath them.
  client_.signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        client_.get_style_context()->render_background(cr, 0, 0, client_.get_allocated_width(),
                                                       client_.get_allocated_height());
        return false;
      },
      false);
  client_.signal_size_allocate().connect(
      [this](Gtk::Allocation& allocation) { TrackResize(allocation.get_width(), allocation.get_height()); });
  signal_window_state_event().connect([this](GdkEventWindowState* event) {
    iconified_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (iconified_) ShowLoad();
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) Form_Resize();
    if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) {
      FullScreenStateChange((event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
    }
    ShowWebViewOnceSized();
    return false;
  });
  // A desktop that does not maximise windows leaves the window at its restored size.
  signal_map_event().connect(
      [this](GdkEventAny*) {
        // A member slot: it goes with the window when the window goes first.
        Glib::signal_timeout().connect_once(sigc::mem_fun(*this, &Form1::ShowWebView), kMaximiseWait);
        return false;
      },
      false);
}

Form1::~Form1() {
  notice_hiding_.disconnect();
  if (load_tick_ != 0) remove_tick_callback(load_tick_);
  // The controls go before the window itself: let the window forget its focus first, and
  // take the web view, which outlives them, out of the client area.
  unset_focus();
  client_.remove(WebBrowser1->area());
}

BackColour& Form1::BackColourOf(ColourElement element) const {
  return *back_colours_[static_cast<std::size_t>(element)];
}

Colour Form1::BackColor(ColourElement element) const { return BackColourOf(element).Get(); }
void Form1::SetBackColor(ColourElement element, Colour colour) { BackColourOf(element).Set(colour); }

std::string Form1::AddressText() const { return address_field_.get_text(); }
// A box that has the keyboard stays as the user left it when the page's address changes: all
// of it selected, to be typed over, or the caret at its end, to be typed onto.
void Form1::SetAddressText(const std::string& text) {
  address_given_ = text;
  Gtk::Entry& field = address_field_;
  if (field.get_text().raw() == text) return;
  int start = 0, end = 0;
  const int length = field.get_text_length();
  const bool all_selected = field.get_selection_bounds(start, end) && start == 0 && end == length;
  const bool at_end = field.get_position() == length;
  field.set_text(text);
  if (!field.has_focus()) return;
  if (all_selected) {
    field.select_region(0, -1);
  } else if (at_end) {
    field.set_position(-1);
  }
}
void Form1::NavigateWebView(const std::string& address) {
  AddressBoxFollowsUserLoad();
  WebBrowser1->Navigate(address);
}

// Whether the window is in front or not: a user who looks something up in another window
// comes back to what they typed.
bool Form1::AddressBeingEdited() const {
  return address_field_.is_focus() && AddressText() != address_given_;
}

void Form1::AddressBoxFollowsUserLoad() { address_given_ = AddressText(); }

void Form1::OpenNewWindow() {
  Form1& window = program_.OpenBrowserWindow();
  for (ColourElement element : kColourElements) window.SetBackColor(element, BackColor(element));
}

void Form1::Form_Load() {
  std::vector<const Control*> tooltips;
  for (const Control& control : kControls) {
    if (control.tooltip_order > 0) tooltips.push_back(&control);
  }
  std::sort(tooltips.begin(), tooltips.end(),
            [](const Control* a, const Control* b) { return a->tooltip_order < b->tooltip_order; });
  for (const Control* control : tooltips) control->widget(*this).set_tooltip_text(control->tooltip);
  WebBrowser1->Navigate(kProductHomepage);
}

int Form1::ScaleWidth() const { return ToTwips(client_width_); }
int Form1::ScaleHeight() const { return ToTwips(client_height_); }

void Form1::TrackResize(int width, int height) {
  if (width == client_width_ && height == client_height_) return;
  client_width_ = width;
  client_height_ = height;
  Form_Resize();
  ShowWebViewOnceSized();
  PlaceWebView();
}

void Form1::PlaceWebView() {
  // GTK takes no new size request while it places widgets, and the layout has just placed
  // the web view at its old size: place it again at the size just set.
  int view_width = 0, view_height = 0;
  WebBrowser1->area().get_size_request(view_width, view_height);
  WebBrowser1->area().size_allocate(Gtk::Allocation(WebViewLeft(), WebViewTop(), view_width, view_height));
}

int Form1::WebViewLeft() const { return full_screen_ != FullScreenBy::Nobody ? 0 : ToPixels(kWebViewLeft); }
int Form1::WebViewTop() const { return full_screen_ != FullScreenBy::Nobody ? 0 : ToPixels(kWebViewTop); }

// The engine lays out and paints the page at every size its view is given, and shows the
// last one it painted until the next is ready: a view sized on the window's way from its
// restored size to maximised would show the page small inside the maximised window for a
// while. So the page area comes up once the window is maximised and placed at that size.
void Form1::ShowWebViewOnceSized() {
  Gtk::Widget& view = WebBrowser1->area();
  if (view.get_visible() || !get_realized()) return;
  const bool maximised = (get_window()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) != 0;
  const bool placed = get_allocated_width() == get_window()->get_width() &&
                      get_allocated_height() == get_window()->get_height() &&
                      (client_width_ != ToPixels(kClientWidth) || client_height_ != ToPixels(kClientHeight));
  if (maximised && placed) ShowWebView();
}

std::pair<int, int> Form1::WebViewSizeMaximisedIn(int width, int height) {
  // The client area is the room under the menu bar.
  Gtk::MenuBar menu_bar;
  Gtk::MenuItem file("File", false);
  menu_bar.append(file);
  menu_bar.show_all();
  int menu_minimum = 0, menu_natural = 0;
  menu_bar.get_preferred_height(menu_minimum, menu_natural);
  const int client_width = width, client_height = height - menu_natural;
  // As Form_Resize places the view in that client area.
  return {VisibleExtent(client_width, kWebViewLeft, static_cast<float>(ToTwips(client_width)) - kWebViewMarginWidth),
          VisibleExtent(client_height, kWebViewTop,
                        static_cast<float>(ToTwips(client_height)) - kWebViewMarginHeight)};
}

void Form1::ShowWebView() {
  if (WebBrowser1->area().get_visible()) return;
  WebBrowser1->area().show();
  PlaceWebView();
}

std::pair<int, int> Form1::WebViewSizeWhenMaximised() const {
  if (!get_realized() || !(get_window()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) ||
      !WebBrowser1->area().get_visible()) {
    return {0, 0};
  }
  return {WebBrowser1->area().get_allocated_width(), WebBrowser1->area().get_allocated_height()};
}

void Form1::Form_Resize() {
  if (full_screen_ != FullScreenBy::Nobody) {
    WebBrowser1->area().set_size_request(client_width_, client_height_);
    return;
  }
  if (iconified_) {
    WebBrowser1->SetWidth(0);
    WebBrowser1->SetHeight(0);
  } else {
    WebBrowser1->SetWidth(static_cast<float>(ScaleWidth()) - kWebViewMarginWidth);
    WebBrowser1->SetHeight(static_cast<float>(ScaleHeight()) - kWebViewMarginHeight);
  }
  // The engine paints a view taller than its visible part with its top rows missing, and the
  // web view's lowest strip would hide the page's bottom edge and scrollbar: the page area
  // gets only the part of the web view that lies inside the client area.
  WebBrowser1->area().set_size_request(VisibleExtent(client_width_, kWebViewLeft, WebBrowser1->Width()),
                                       VisibleExtent(client_height_, kWebViewTop, WebBrowser1->Height()));
}

bool Form1::FocusInPage() const {
  const Gtk::Widget* focus = get_focus();
  return focus && (focus == &WebBrowser1->area() || focus->is_ancestor(WebBrowser1->area()));
}

// Before the menus' keys: in full screen Escape leaves it rather than stopping a load.
bool Form1::RunFullScreenKey(const GdkEventKey& event) {
  const std::optional<FullScreenKey> key = FullScreenKeyFor(event.keyval, static_cast<GdkModifierType>(event.state));
  if (!key) return false;
  switch (full_screen_) {
    case FullScreenBy::Nobody:
      if (*key != FullScreenKey::GoOrLeave) return false;  // Escape as ever
      fullscreen();
      return true;
    case FullScreenBy::Page:
      // The engine takes the page out of its full screen on the Escape it is given, the page
      // having the keyboard, and as the window leaves full screen (WebKitGTK 2.50); a page
      // that does not answer cannot, and the window leaves for it.
      if (*key == FullScreenKey::Leave && WebBrowser1->PageAnswers()) return false;
      unfullscreen();
      return true;
    case FullScreenBy::User:
      unfullscreen();
      return true;
  }
  return false;
}

bool Form1::RunMenuShortcut(const GdkEventKey& event) {
  const auto modifiers = static_cast<Gdk::ModifierType>(event.state) &
                         (Gdk::CONTROL_MASK | Gdk::SHIFT_MASK | Gdk::MOD1_MASK);
  const unsigned key = gdk_keyval_to_lower(event.keyval);
  Gtk::Widget* focus = get_focus();
  const bool in_page = FocusInPage();
  const bool in_box = focus == &address_field_;
  for (const MenuEntry& entry : kMenu) {
    if (!entry.key || entry.key != key || entry.modifiers != modifiers) continue;
    if (in_page && entry.scope != ShortcutScope::Window) return false;
    if (in_box && entry.scope == ShortcutScope::OutsideThePageAndAddressBox) return false;
    (this->*entry.item).activate();
    return true;
  }
  return false;
}

// A refused step brings no page: what the user typed stays theirs.
void Form1::RunUserLoad(void (WebView::*load)()) {
  const std::string given = address_given_;
  AddressBoxFollowsUserLoad();
  try {
    ((*WebBrowser1).*load)();
  } catch (const WebViewRefused&) {
    address_given_ = given;
  }
}

void Form1::Command1_Click() { RunUserLoad(&WebView::GoBack); }
void Form1::Command2_Click() { RunUserLoad(&WebView::GoForward); }
void Form1::Command3_Click() { WebBrowser1->Stop(); }
void Form1::Command4_Click() { RunUserLoad(&WebView::GoHome); }
void Form1::Command5_Click() { NavigateWebView(kSearchPortal); }
void Form1::Command6_Click() { RunUserLoad(&WebView::Refresh); }
void Form1::Command7_Click() { program_.ShowColourDialog(); }
void Form1::Command8_Click() { OpenNewWindow(); }
void Form1::Command9_Click() { NavigateWebView(AddressText()); }
void Form1::Command10_Click() { NavigateWebView(kProductHomepage); }
void Form1::Command11_Click() { program_.ShowFavouritesDialog(); }

void Form1::cboURL_KeyDown(int key_code, int /*shift*/) {
  if (key_code == kKeyEnter) NavigateWebView(AddressText());
  if (key_code != kKeyEscape) return;
  // The page's address back in place of what was typed, ready to be typed over.
  SetAddressText(WebBrowser1->LocationURL());
  address_field_.select_region(0, -1);
  // As Stop does.
  if (WebBrowser1->Loading()) WebBrowser1->Stop();
}

void Form1::WebBrowser1_StatusTextChange(const std::string& text) {
  if (!AddressBeingEdited()) SetAddressText(WebBrowser1->LocationURL());
  status_due_ = text;
  ShowLoadAtNextFrame();
}

// GTK lays the status line's words out as they are set, a tenth of a millisecond in the middle
// of the engine's work, and the bar tells screen readers of every step it takes; a quick load
// changes both several times between two frames, and only what a frame draws is ever seen. A
// window that draws no frames shows them at once.
void Form1::ShowLoadAtNextFrame() {
  if (!get_mapped() || iconified_) return ShowLoad();
  if (load_tick_ != 0) return;
  load_tick_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
    load_tick_ = 0;
    ShowLoad();
    return false;
  });
}

void Form1::ShowLoad() {
  if (load_tick_ != 0) remove_tick_callback(std::exchange(load_tick_, 0));
  if (const auto progress = std::exchange(progress_due_, std::nullopt)) {
    ShowProgress(ProgressBar1, progress->first, progress->second);
  }
  const std::optional<std::string> text = std::exchange(status_due_, std::nullopt);
  // The same words again, as the address moves on: nothing for a screen reader to hear again.
  if (!text || Text1.get_text().raw() == *text) return;
  Text1.set_text(*text);
  // A screen reader reads a status bar by its name, not by its text, as it gets the keyboard
  // and when the user asks where they are.
  Text1.get_accessible()->set_name(text->empty() ? kStatusLineName : std::string(kStatusLineName) + ": " + *text);
}

// A text longer than the status line can show is there whole for the pointer. It is measured
// only as the pointer asks: laid out at each change, it held up every load by half a
// millisecond, for texts that mostly change again before they are drawn.
bool Form1::Text1_QueryTooltip(int, int, bool, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
  GdkRectangle area{};
  gtk_entry_get_text_area(Text1.gobj(), &area);
  int width = 0, height = 0;
  Text1.get_layout()->get_pixel_size(width, height);
  if (width <= area.width) return false;
  tooltip->set_text(Text1.get_text());
  return true;
}

// The keyboard coming to the address box selects its whole text, whatever the desktop's
// select-on-focus setting says, so that what is typed next replaces it; a click puts the caret
// where it is. The text is selected before the box takes the focus: GTK tells screen readers
// of the focus twice, and a selection in between makes a reader say only the text, not the
// box it is in.
void Form1::cboURL_GrabFocus() {
  Gtk::Entry& field = address_field_;
  g_signal_stop_emission_by_name(field.gobj(), "grab-focus");
  GdkEvent* current = gtk_get_current_event();
  const bool click = current && current->type == GDK_BUTTON_PRESS;
  if (current) gdk_event_free(current);
  // A screen reader takes a caret moving in a field that has the keyboard for the keyboard
  // coming there, and says only the field's text: the caret stays at the end it is at.
  const int length = field.get_text_length();
  if (!click) field.get_position() == 0 ? field.select_region(length, 0) : field.select_region(0, length);
  gtk_entry_grab_focus_without_selecting(field.gobj());
}

void Form1::WebBrowser1_StatusNotice(const std::string& text) { StatusNotice.Announce(text); }

void Form1::WebBrowser1_ProgressChange(std::int32_t progress, std::int32_t progress_max) {
  progress_due_ = {progress, progress_max};
  ShowLoadAtNextFrame();
}

void Form1::New_Click(int) { OpenNewWindow(); }
void Form1::About_Click(int) {
  program_.prompter().MessageBox(this, {AboutText(), "", MessageButtons::Ok, MessageIcon::None});
}
void Form1::Quit_Click(int) { close(); }

// The page is asked first, since it may hold the user's typing; the page closes the window
// itself once the user lets it go.
bool Form1::Form_QueryUnload(GdkEventAny*) {
  if (!page_lets_go_) {
    asking_page_ = true;
    WebBrowser1->TryClose();
    asking_page_ = false;
    if (!page_lets_go_) return true;
  }
  page_lets_go_ = false;
  return program_.OpenBrowserWindows() == 1 && !program_.MayEndDownloads(*this);
}

// A page that fills the screen can draw an address box and toolbar of its own: the window says
// over it whose page it is and how to leave. It takes over the user's full screen, if on, and
// leaving it leaves full screen.
void Form1::WebBrowser1_FullScreenChange(bool full_screen, const std::string& site) {
  const bool shown_alone = full_screen_ != FullScreenBy::Nobody;
  full_screen_ = full_screen ? FullScreenBy::Page : FullScreenBy::Nobody;
  if (full_screen != shown_alone) ShowPageAlone(full_screen);
  if (full_screen) {
    ShowOverPage((site.empty() ? std::string("This page") : site) + " is now full screen. Press Escape to leave.",
                 kFullScreenShownFor);
  }
}

// The window's own full screen: F11, or the desktop's key for it. A page's full screen has set
// its own state already, and this is the window following it.
void Form1::FullScreenStateChange(bool full_screen) {
  if (full_screen == (full_screen_ != FullScreenBy::Nobody)) return;
  full_screen_ = full_screen ? FullScreenBy::User : FullScreenBy::Nobody;
  ShowPageAlone(full_screen);
  if (full_screen) ShowOverPage("Full screen. Press F11 or Escape to leave.", kFullScreenShownFor);
}

// Alone, the page fills the window; afterwards every control is back where it was and the web
// view where the resize rule puts it.
void Form1::ShowPageAlone(bool alone) {
  menu_bar_.set_visible(!alone);
  for (const Control& control : kControls) {
    Gtk::Widget& widget = control.widget(*this);
    if (&widget != &WebBrowser1->area()) widget.set_visible(!alone);
  }
  client_.move(WebBrowser1->area(), WebViewLeft(), WebViewTop());
  Form_Resize();
  if (alone) {
    // A control that had the keyboard has gone from sight, and the keyboard with it: the page
    // takes it, so that its keys work.
    if (!FocusInPage()) WebBrowser1->widget().grab_focus();
  } else {
    // What it said of full screen holds no more.
    notice_hiding_.disconnect();
    notice_box_.hide();
  }
}

// Every browser window has the one caption: a screen reader tells them apart by their pages.
void Form1::WebBrowser1_TitleChange(const std::string& title) { accessible_->set_description(title); }

// Shown over the page for a moment, as the page changes size under it.
void Form1::WebBrowser1_ZoomChange(double level) {
  ShowOverPage("Zoom " + std::to_string(std::lround(level * 100)) + " %", kZoomShownFor);
}

void Form1::ShowOverPage(const std::string& text, unsigned shown_for) {
  PageNotice.set_text(text);
  client_.move(notice_box_, WebViewLeft() + kNoticeShownAt, WebViewTop() + kNoticeShownAt);
  notice_box_.show();
  // Over the engine's window, whichever came up last.
  if (const Glib::RefPtr<Gdk::Window> window = notice_box_.get_window()) window->raise();
  StatusNotice.Announce(text);
  notice_hiding_.disconnect();
  notice_hiding_ = Glib::signal_timeout().connect(
      [this] {
        notice_box_.hide();
        return false;
      },
      shown_for);
}

void Form1::WebBrowser1_CloseAllowed() {
  page_lets_go_ = true;
  if (!asking_page_) close();
}
void Form1::Back_Click(int) { RunUserLoad(&WebView::GoBack); }
void Form1::Forward_Click(int) { RunUserLoad(&WebView::GoForward); }
void Form1::Stop_Click(int) { WebBrowser1->Stop(); }
void Form1::Refresh_Click(int) { RunUserLoad(&WebView::Refresh); }
void Form1::Home_Click(int) { RunUserLoad(&WebView::GoHome); }

}  // namespace kivo
