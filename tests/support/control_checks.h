#pragma once

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "platform/twips.h"

namespace kivo::test {

// Checks a control's real allocation against its place and size in twips, and that a
// button's whole caption is drawn inside it.
template <typename Control>
void ExpectPlacedAsInItsRow(Gtk::Widget& widget, const Control& row) {
  const Gdk::Rectangle a = widget.get_allocation();
  EXPECT_EQ(a.get_x(), ToPixels(row.left));
  EXPECT_EQ(a.get_y(), ToPixels(row.top));
  EXPECT_EQ(a.get_width(), ToPixels(row.width));
  EXPECT_EQ(a.get_height(), ToPixels(row.height));
  auto* button = dynamic_cast<Gtk::Button*>(&widget);
  if (!button) return;
  EXPECT_EQ(button->get_label(), row.caption);
  auto* label = dynamic_cast<Gtk::Label*>(button->get_child());
  ASSERT_NE(label, nullptr);
  int minimum = 0, natural = 0;
  label->get_preferred_width(minimum, natural);
  EXPECT_GE(label->get_allocated_width(), natural) << "the caption is cut";
  const Gdk::Rectangle l = label->get_allocation();
  EXPECT_GE(l.get_x(), a.get_x());
  EXPECT_LE(l.get_x() + l.get_width(), a.get_x() + a.get_width());
  EXPECT_GE(l.get_y(), a.get_y());
  EXPECT_LE(l.get_y() + l.get_height(), a.get_y() + a.get_height());
}

}  // namespace kivo::test
