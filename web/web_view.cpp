/*
 * Input on the page's widget is translated into page commands, which run through the view's
 * virtual operations. ConnectPageInput installs the handlers, RunIfAny tells GTK whether the event
 * was used up, and RunPageCommand does the work. Keys get two chances, before and after the
 * widget's own handling, so the page can keep most keys for itself.
 */
#include "web/web_view.h"

namespace kivo {

void WebView::RunPageCommand(PageCommand command) {
  try {
    switch (command) {
      case PageCommand::Refresh: Refresh(); break;
      case PageCommand::Back: GoBack(); break;
      case PageCommand::Forward: GoForward(); break;
      case PageCommand::Stop:
        if (Loading()) Stop();
        break;
      case PageCommand::Find: Find(); break;
      case PageCommand::FindNext: FindNext(); break;
      case PageCommand::FindPrevious: FindPrevious(); break;
      case PageCommand::ZoomIn: Zoom(NextZoomLevel(ZoomLevel(), true)); break;
      case PageCommand::ZoomOut: Zoom(NextZoomLevel(ZoomLevel(), false)); break;
      case PageCommand::ZoomReset: Zoom(1.0); break;
      case PageCommand::Print: Print(); break;
      case PageCommand::CaretBrowsing: ToggleCaretBrowsing(); break;
    }
  } catch (const WebViewRefused&) {
    // No earlier or later page: the keys and buttons do nothing then.
  }
}

// Told also when the level stays, at either end of the scale: the user learns it is the end.
void WebView::Zoom(double level) {
  SetZoomLevel(level);
  // The level is read back from the view, so listeners hear what it holds rather than what was
  // asked for.
  ZoomChange.emit(ZoomLevel());
}

// True stops the event from going further, even when the command had no effect, such as Back with
// no earlier page.
bool WebView::RunIfAny(std::optional<PageCommand> command) {
  if (!command) return false;
  RunPageCommand(*command);
  return true;
}

void WebView::ConnectPageInput(Gtk::Widget& page) {
  page.add_events(Gdk::KEY_PRESS_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  page.signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        const auto state = static_cast<GdkModifierType>(event->state);
        // A page that does not answer would never hand a key back, so the full set of commands is
        // tried here instead of only Back and Forward.
        if (!PageAnswers()) return RunIfAny(PageCommandForKey(event->keyval, state));
        return RunIfAny(BrowserCommandForKey(event->keyval, state));
      },
      false);
  // After the view's own handling: a key reaches this only when the page did not take it.
  page.signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        return RunIfAny(PageCommandForKey(event->keyval, static_cast<GdkModifierType>(event->state)));
      },
      true);
  page.signal_button_press_event().connect(
      [this](GdkEventButton* event) {
        // GDK adds a separate double-click event to the two plain presses; counting it too would
        // go back one page too many.
        return RunIfAny(event->type == GDK_BUTTON_PRESS ? PageCommandForButton(event->button) : std::nullopt);
      },
      false);
  page.signal_scroll_event().connect(
      [this](GdkEventScroll* event) {
        if (!(event->state & GDK_CONTROL_MASK)) return false;
        bool in = event->direction == GDK_SCROLL_UP;
        if (event->direction == GDK_SCROLL_SMOOTH) {
          // No vertical movement, so no zoom; without this test it would count as zooming out.
          if (event->delta_y == 0) return true;
          in = event->delta_y < 0;
        } else if (event->direction != GDK_SCROLL_UP && event->direction != GDK_SCROLL_DOWN) {
          // Sideways scrolling is left to the page.
          return false;
        }
        RunPageCommand(in ? PageCommand::ZoomIn : PageCommand::ZoomOut);
        return true;
      },
      false);
}

}  // namespace kivo
