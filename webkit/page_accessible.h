// What a screen reader hears of a page: its object's name, role, states and place in its window's tree.
#pragma once

#include <webkit2/webkit2.h>

namespace kivo {

// What a screen reader says as the focus enters the page: the page's title, or its address
// while it has none, and that it is a document; and again as the title changes while the
// page has the focus. The engine leaves the page's place in the window nameless, with no
// role a reader speaks and without the states of a control one can use, so that a reader
// says only "grayed"; nor does it tell the page's object where it is in the window, and a
// reader cannot place an object that has no parent.
class PageAccessible {
 public:
  explicit PageAccessible(WebKitWebView* view);
  ~PageAccessible();
  PageAccessible(const PageAccessible&) = delete;
  PageAccessible& operator=(const PageAccessible&) = delete;

 private:
  static void OnPageNamed(WebKitWebView* view, GParamSpec*, PageAccessible* self);
  static void OnPlaced(GtkWidget* view, GtkWidget* old_parent, PageAccessible* self);
  static gboolean OnFocusIn(GtkWidget* view, GdkEvent*, PageAccessible*);
  void Name();

  WebKitWebView* view_;  // held: the view's owner may let it go first
};

}  // namespace kivo
