// What a screen reader hears of a page: its object's name, role, states and place in its window's tree.
#include "webkit/page_accessible.h"

#include <gtk/gtk.h>

#include <string>

#include "webkit/pages.h"

namespace kivo {

namespace {

// As long as a title a window's title bar shows.
constexpr std::size_t kNameCharacters = 200;

AtkStateSet* (*engine_states)(AtkObject*) = nullptr;

// The page can be used as far as the place it is in can: the engine reports only whether it
// has the focus.
AtkStateSet* StatesOfPage(AtkObject* page) {
  AtkStateSet* states = engine_states(page);
  if (atk_state_set_contains_state(states, ATK_STATE_DEFUNCT)) return states;
  atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
  if (AtkObject* place = atk_object_get_parent(page)) {
    AtkStateSet* around = atk_object_ref_state_set(place);
    for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING}) {
      if (atk_state_set_contains_state(around, state)) atk_state_set_add_state(states, state);
    }
    g_object_unref(around);
  }
  return states;
}

// Every page's object is of the engine's one class, whose states are mended for all. The
// accessibility bridge puts its own reading of them in place each time a page's process joins
// (the states that process reports, which lack them too): they are mended again as the page
// takes the focus or is named, before a screen reader reads them.
void MendStates(AtkObject* page) {
  AtkObjectClass* kind = ATK_OBJECT_GET_CLASS(page);
  if (kind->ref_state_set == StatesOfPage) return;
  engine_states = kind->ref_state_set;
  kind->ref_state_set = StatesOfPage;
}

}  // namespace

PageAccessible::PageAccessible(WebKitWebView* view) : view_(WEBKIT_WEB_VIEW(g_object_ref(view))) {
  AtkObject* page = gtk_widget_get_accessible(GTK_WIDGET(view_));
  MendStates(page);
  atk_object_set_role(page, ATK_ROLE_DOCUMENT_FRAME);
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnPageNamed), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(OnPageNamed), this);
  g_signal_connect(view_, "parent-set", G_CALLBACK(OnPlaced), this);
  g_signal_connect(view_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
  Name();
}

PageAccessible::~PageAccessible() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void PageAccessible::OnPageNamed(WebKitWebView*, GParamSpec*, PageAccessible* self) { self->Name(); }

// A page that took the focus before it was in its window is announced once it is: the
// reader dropped the focus on an object it could not place.
void PageAccessible::OnPlaced(GtkWidget* view, GtkWidget*, PageAccessible*) {
  AtkObject* page = gtk_widget_get_accessible(view);
  GtkWidget* place = gtk_widget_get_parent(view);
  atk_object_set_parent(page, place ? gtk_widget_get_accessible(place) : nullptr);
  if (place && gtk_widget_has_focus(view)) atk_object_notify_state_change(page, ATK_STATE_FOCUSED, TRUE);
}

gboolean PageAccessible::OnFocusIn(GtkWidget* view, GdkEvent*, PageAccessible*) {
  MendStates(gtk_widget_get_accessible(view));
  return FALSE;
}

void PageAccessible::Name() {
  const char* title = webkit_web_view_get_title(view_);
  const char* uri = webkit_web_view_get_uri(view_);
  const char* name = title && *title ? title : uri ? uri : "";
  AtkObject* page = gtk_widget_get_accessible(GTK_WIDGET(view_));
  MendStates(page);
  const std::string readable = Readable(name, kNameCharacters);
  if (readable != (atk_object_get_name(page) ? atk_object_get_name(page) : "")) atk_object_set_name(page, readable.c_str());
}

}  // namespace kivo
