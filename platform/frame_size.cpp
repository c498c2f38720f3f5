#include "platform/frame_size.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glibmm/main.h>

#include <utility>

namespace kivo {

namespace {

// Desktops answer within a few milliseconds; one that has not answered by then never will.
constexpr unsigned kAnswerWait = 200;  // ms

}  // namespace

// The desktop's standard way (_NET_REQUEST_FRAME_EXTENTS): a window not yet on screen asks, and
// the desktop writes the frame it would give that window into the window's _NET_FRAME_EXTENTS.
// The window says it is maximised, and a desktop that reads that (openbox does) answers with
// the maximised frame, mostly a title bar; one that does not answers with its usual frame.
MaximisedFrameQuestion::MaximisedFrameQuestion(std::function<void(FrameSize)> told) : told_(std::move(told)) {
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display)) {
    wait_ = Glib::signal_idle().connect([this] {
      ReportOnce({});
      return false;
    });
    return;
  }
  window_.add_events(Gdk::PROPERTY_CHANGE_MASK);
  gtk_widget_realize(GTK_WIDGET(window_.gobj()));
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const Window id = GDK_WINDOW_XID(window_.get_window()->gobj());
  const Atom maximised[] = {XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                            XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
  XChangeProperty(x, id, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(maximised), 2);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = id;
  request.xclient.message_type = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(x);
  answer_ = window_.signal_property_notify_event().connect(sigc::mem_fun(*this, &MaximisedFrameQuestion::Answered));
  wait_ = Glib::signal_timeout().connect(
      [this] {
        ReportOnce({});
        return false;
      },
      kAnswerWait);
}

MaximisedFrameQuestion::~MaximisedFrameQuestion() {
  answer_.disconnect();
  wait_.disconnect();
}

bool MaximisedFrameQuestion::Answered(GdkEventProperty* event) {
  if (event->atom != gdk_atom_intern_static_string("_NET_FRAME_EXTENTS") || event->state != GDK_PROPERTY_NEW_VALUE) {
    return false;
  }
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left_over = 0;
  unsigned char* data = nullptr;
  const int read = XGetWindowProperty(x, GDK_WINDOW_XID(window_.get_window()->gobj()),
                                      XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                                      &format, &count, &left_over, &data);
  FrameSize frame;
  if (read == Success && type == XA_CARDINAL && format == 32 && count == 4) {
    // Left, right, top and bottom; 32-bit items come as longs.
    const auto* sides = reinterpret_cast<const long*>(data);
    frame = {static_cast<int>(sides[0] + sides[1]), static_cast<int>(sides[2] + sides[3])};
  }
  if (data) XFree(data);
  ReportOnce(frame);
  return true;
}

void MaximisedFrameQuestion::ReportOnce(FrameSize frame) {
  answer_.disconnect();
  wait_.disconnect();
  if (auto told = std::exchange(told_, nullptr)) told(frame);
}

}  // namespace kivo
