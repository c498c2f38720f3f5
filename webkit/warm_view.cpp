// When a view is readied out of sight for the next window, and how a window takes it over.
#include "webkit/warm_view.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <utility>

#include "web/addresses.h"

namespace kivo {

WarmView::WarmView(WebKitWebContext* context, std::chrono::milliseconds lifetime)
    : context_(context), lifetime_(lifetime) {}

WarmView::~WarmView() {
  lifetime_end_.disconnect();
  LetGo();
}

void WarmView::Prepare(int width, int height) {
  if (!waiting_) {
    auto* view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(context_)));
    GtkWidget* hidden = nullptr;
    if (width > 0 && height > 0) {
      hidden = gtk_offscreen_window_new();
      // Never on screen, it is no window of the user's: screen readers leave it out.
      atk_object_set_role(gtk_widget_get_accessible(hidden), ATK_ROLE_REDUNDANT_OBJECT);
      gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
      gtk_container_add(GTK_CONTAINER(hidden), GTK_WIDGET(view));
      gtk_widget_show_all(hidden);
    }
    waiting_.reset(new Handover(view, hidden));
    g_signal_connect(view, "load-changed", G_CALLBACK(Handover::OnLoadChanged), waiting_.get());
    webkit_web_view_load_uri(view, kProductHomepage);
  }
  lifetime_end_.disconnect();
  lifetime_end_ = Glib::signal_timeout().connect(
      [this] {
        LetGo();
        return false;
      },
      static_cast<unsigned>(lifetime_.count()));
}

std::unique_ptr<WarmView::Handover> WarmView::Take() {
  lifetime_end_.disconnect();
  // From now on its new owner hears the news itself.
  if (waiting_) g_signal_handlers_disconnect_by_data(waiting_->view(), waiting_.get());
  return std::move(waiting_);
}

void WarmView::LetGo() {
  const std::unique_ptr<Handover> gone = std::move(waiting_);
  if (!gone) return;
  g_signal_handlers_disconnect_by_data(gone->view(), gone.get());
  gtk_widget_destroy(GTK_WIDGET(gone->view()));
  g_object_unref(gone->view());
}

WarmView::Handover::Handover(WebKitWebView* view, GtkWidget* hidden_window)
    : view_(view), hidden_window_(hidden_window) {}

void WarmView::Handover::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, Handover* self) {
  self->load_news_.push_back(event);
}

WarmView::Handover::~Handover() {
  place_realized_.disconnect();
  shown_.disconnect();
  if (hidden_window_) gtk_widget_destroy(hidden_window_);
}

// The page area is realized as it first shows, at the size the window opens at: the page,
// laid out and painted at that size, moves in then, and is never laid out at the sizes the
// window passes through on its way there.
void WarmView::Handover::MoveInto(Gtk::Container& place) {
  if (!hidden_window_) {
    gtk_container_add(GTK_CONTAINER(place.gobj()), GTK_WIDGET(view_));
    return;
  }
  place_realized_ = place.signal_realize().connect([this, &place] { MoveOutOfHiding(place); }, true);
}

void WarmView::Handover::MoveOutOfHiding(Gtk::Container& place) {
  place_realized_.disconnect();
  GtkWidget* view = GTK_WIDGET(view_);
  // Moved realized, the view keeps the picture it painted, and the window shows it as soon as
  // it maps. gtk_widget_reparent, deprecated, stays for that: it is GTK's one move that keeps
  // a widget realized, and only between realized parents, hence the move as the place is
  // realized. Taken out and put in, the view is unrealized and paints again; its engine then
  // keeps some 12 MiB more once another view has come and gone.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_reparent(view, GTK_WIDGET(place.gobj()));
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_set_size_request(view, -1, -1);
  gtk_widget_destroy(std::exchange(hidden_window_, nullptr));
  // The window gave the page the focus before the page was in it, and the page took it in
  // the hidden window instead.
  auto* window = dynamic_cast<Gtk::Window*>(place.get_toplevel());
  Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  if (focus && focus->gobj() == view) gtk_widget_grab_focus(view);
}

bool WarmView::Handover::Serves(const std::string& uri, const std::function<void(WebKitLoadEvent)>& replay,
                                std::function<void()> shown) {
  shown_.disconnect();
  const char* page = webkit_web_view_get_uri(view_);
  if (std::exchange(asked_, true) || !page || uri != page) return false;
  if (webkit_web_view_is_loading(view_)) {
    for (WebKitLoadEvent news : load_news_) replay(news);
    return true;
  }
  shown_ = Glib::signal_idle().connect([shown = std::move(shown)] {
    shown();
    return false;
  });
  return true;
}

}  // namespace kivo
