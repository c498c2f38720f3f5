// How a window a page opened for the user's click shows its page and closes.
#include "webkit/page_window.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <glibmm/main.h>

#include <algorithm>

#include "platform/style.h"
#include "webkit/pages.h"
#include "webkit/policy.h"
#include "webkit/view.h"

namespace kivo {

namespace {

// A page that names no size for its window gets this one; one that names a size gets it
// within these bounds, so that it can neither hide on the screen nor cover it all.
constexpr int kDefaultWidth = 800, kDefaultHeight = 600;
constexpr int kLeastWidth = 200, kLeastHeight = 150;
constexpr std::size_t kTitleLength = 200;

void OnReadyToShow(WebKitWebView*, PageWindow* window);
void OnClose(WebKitWebView*, PageWindow* window);
void OnTitle(WebKitWebView*, GParamSpec*, PageWindow* window);

}  // namespace

PageWindow::PageWindow(PageWindows& owner, std::unique_ptr<WebKitView> view) : owner_(owner), view_(std::move(view)) {
  set_icon_list(ProgramIcons());
  address_.set_editable(false);
  address_.get_accessible()->set_name("Address");
  top_.pack_start(address_, Gtk::PACK_EXPAND_WIDGET);
  top_.pack_start(notice_, Gtk::PACK_SHRINK);
  frame_.pack_start(top_, Gtk::PACK_SHRINK);
  frame_.pack_start(view_->area(), Gtk::PACK_EXPAND_WIDGET);
  add(frame_);
  frame_.show_all();
  set_default_size(kDefaultWidth, kDefaultHeight);
  set_position(Gtk::WIN_POS_CENTER);
  // The text itself is not used here: its change is the cue to read the address and title again.
  view_->StatusTextChange.connect([this](const std::string&) { WebView_TitleChange(); });
  view_->StatusNotice.connect(sigc::mem_fun(notice_, &Announcer::Announce));
  view_->CloseAllowed.connect([this] { owner_.Close(*this); });
  signal_delete_event().connect(sigc::mem_fun(*this, &PageWindow::Form_QueryUnload), false);
  g_signal_connect(EngineView(), "ready-to-show", G_CALLBACK(OnReadyToShow), this);
  g_signal_connect(EngineView(), "close", G_CALLBACK(OnClose), this);
  g_signal_connect(EngineView(), "notify::title", G_CALLBACK(OnTitle), this);
}

// The view outlives the window's controls: it leaves them first.
PageWindow::~PageWindow() {
  g_signal_handlers_disconnect_by_data(EngineView(), this);
  frame_.remove(view_->area());
}

WebKitWebView* PageWindow::EngineView() const { return WEBKIT_WEB_VIEW(view_->widget().gobj()); }
bool PageWindow::PageDialogOpen() const { return view_->PageDialogOpen(); }

void PageWindow::WebView_ReadyToShow() {
  GdkRectangle wanted{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(EngineView()), &wanted);
  // Both sides must be named: with a width alone, the window keeps 800 by 600.
  if (wanted.width > 0 && wanted.height > 0) {
    Glib::RefPtr<Gdk::Display> display = get_display();
    Glib::RefPtr<Gdk::Monitor> monitor = display->get_primary_monitor();
    if (!monitor) monitor = display->get_monitor(0);
    Gdk::Rectangle room(0, 0, kDefaultWidth, kDefaultHeight);
    if (monitor) monitor->get_workarea(room);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With a work area of 1920 by 1040, a wish for 100 by 5000 gives 200 by 1040.
    set_default_size(std::clamp(wanted.width, kLeastWidth, std::max(kLeastWidth, room.get_width())),
                     std::clamp(wanted.height, kLeastHeight, std::max(kLeastHeight, room.get_height())));
  }
  WebView_TitleChange();
  present();
  view_->widget().grab_focus();
}

// The page asks first, as in a browser window: it may hold the user's typing.
bool PageWindow::Form_QueryUnload(GdkEventAny*) {
  // Returning true keeps GTK from destroying the window now; it closes when the view emits
  // CloseAllowed.
  view_->TryClose();
  return true;
}

void PageWindow::WebView_Close() { owner_.Close(*this); }

// The title bar names the page by its title, or by its address while it has none.
void PageWindow::WebView_TitleChange() {
  address_.set_text(view_->LocationURL());
  const std::string title = TextOf(webkit_web_view_get_title(EngineView()));
  set_title(Readable(title.empty() ? view_->LocationURL() : title, kTitleLength));
}

namespace {

void OnReadyToShow(WebKitWebView*, PageWindow* window) { window->WebView_ReadyToShow(); }
void OnClose(WebKitWebView*, PageWindow* window) { window->WebView_Close(); }
void OnTitle(WebKitWebView*, GParamSpec*, PageWindow* window) { window->WebView_TitleChange(); }

}  // namespace

PageWindows::PageWindows() = default;
// The pending idle callback holds a pointer to this list.
PageWindows::~PageWindows() { tidying_.disconnect(); }

PageWindow& PageWindows::Open(std::unique_ptr<WebKitView> view) {
  return *windows_.emplace_back(std::make_unique<PageWindow>(*this, std::move(view)));
}

bool PageWindows::AnyAsking() const {
  return std::any_of(windows_.begin(), windows_.end(), [](const auto& window) { return window->PageDialogOpen(); });
}

// The call can come from a signal of the window's own view, so destroying the window here would
// free objects still in use further up the stack. One idle run removes all windows closed before
// it.
void PageWindows::Close(PageWindow& window) {
  window.hide();
  closed_.insert(&window);
  if (tidying_.connected()) return;
  tidying_ = Glib::signal_idle().connect([this] {
    windows_.remove_if([&](const std::unique_ptr<PageWindow>& open) { return closed_.contains(open.get()); });
    // Emptied with the removal, or a later window allocated at the same address would count as
    // closed.
    closed_.clear();
    return false;
  });
}

}  // namespace kivo
