#pragma once

#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include <functional>

namespace kivo {

// How many pixels across and down the desktop's frame (title bar, borders) takes from a window.
struct FrameSize {
  int width = 0;
  int height = 0;
};

// Asks the desktop what frame it will give a maximised window, before any window of the
// program's is on screen. `told` is called once, soon: with no frame when the desktop does
// not say within a moment, or cannot be asked (a desktop other than X11). A question
// destroyed first tells nothing.
class MaximisedFrameQuestion {
 public:
  explicit MaximisedFrameQuestion(std::function<void(FrameSize)> told);
  ~MaximisedFrameQuestion();
  MaximisedFrameQuestion(const MaximisedFrameQuestion&) = delete;
  MaximisedFrameQuestion& operator=(const MaximisedFrameQuestion&) = delete;

 private:
  bool Answered(GdkEventProperty* event);
  // Stops waiting and hands `frame` to the caller, once.
  void ReportOnce(FrameSize frame);

  std::function<void(FrameSize)> told_;
  // Never shown: the desktop foresees its frame from its properties.
  Gtk::Window window_;
  sigc::connection answer_;
  sigc::connection wait_;
};

}  // namespace kivo
