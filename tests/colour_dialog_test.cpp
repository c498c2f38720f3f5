#include <gtest/gtest.h>
#include <gdkmm/pixbuf.h>

#include "colours/colour_dialog.h"
#include "platform/placement.h"
#include "platform/twips.h"
#include "support/program_fixture.h"

namespace kivo {
namespace {

using test::ProgramTest;
using test::RunUntil;

using ColourDialogTest = ProgramTest;

// The colour on screen at a point of the window's client area.
guint32 PixelAt(Gtk::Widget& widget, int x, int y) {
  auto window = widget.get_window();
  int ox = 0, oy = 0;
  window->get_origin(ox, oy);
  const Gdk::Rectangle a = widget.get_allocation();
  auto root = Gdk::Window::get_default_root_window();
  auto pixbuf = Gdk::Pixbuf::create(root, ox + a.get_x() + x, oy + a.get_y() + y, 1, 1);
  const guint8* p = pixbuf->get_pixels();
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

TEST_F(ColourDialogTest, LayoutAndFocus) {
  Form1& w = OpenPrimary();
  w.Command7.clicked();
  Form2& d = *program.ColourDialog();
  ASSERT_TRUE(RunUntil([&] { return d.get_mapped() && d.client_.get_allocated_width() > 1; }));
  EXPECT_EQ(d.get_title(), "Colors");
  EXPECT_FALSE(d.get_resizable());
  EXPECT_TRUE(d.get_skip_taskbar_hint());
  EXPECT_EQ(ToTwips(d.client_.get_allocated_width()), 2700);
  EXPECT_EQ(ToTwips(d.client_.get_allocated_height()), 4050);
  EXPECT_EQ(d.get_focus(), &d.Command1);
  const std::vector<Gtk::Widget*> chain = TabOrder(d.client_);
  ASSERT_EQ(chain.size(), 19u);
  EXPECT_EQ(chain[0], &d.Command1);
  EXPECT_EQ(chain[15], &d.Command16);
  EXPECT_EQ(chain[16], &d.Frame1);
  EXPECT_EQ(chain[18], &d.Command17);
  EXPECT_EQ(d.Command15.get_label(), "Default");
  EXPECT_EQ(d.Command16.get_label(), "ALS");
  EXPECT_EQ(d.Command16.get_allocation().get_x(), ToPixels(1440));
  EXPECT_EQ(d.Command16.get_allocation().get_y(), ToPixels(3000));
  EXPECT_EQ(d.Command16.get_allocation().get_width(), ToPixels(855));
  EXPECT_EQ(d.Command16.get_allocation().get_height(), ToPixels(375));
  EXPECT_EQ(d.Frame2.get_label(), "Button Color");
}

TEST_F(ColourDialogTest, RecoloursOnlyThePrimaryWindowAndPaintsAtOnce) {
  Form1& primary = OpenPrimary();
  Form1& second = program.OpenBrowserWindow();
  ASSERT_TRUE(RunUntil([&] { return second.get_mapped(); }));
  second.Command7.clicked();
  Form2& d = *program.ColourDialog();

  d.Command14.clicked();  // Button Color: Blue
  d.Command2.clicked();   // Main Color: Green
  for (ColourElement e : kColourElements) {
    EXPECT_EQ(primary.BackColor(e), e == ColourElement::Form ? 0x0000C000u : 0x00C00000u);
    EXPECT_EQ(second.BackColor(e), (e == ColourElement::cboURL || e == ColourElement::Text1) ? kWindowBackground : kButtonFace);
  }

  primary.present();
  test::RunFor(300);
  // A spot of button face away from picture and caption, and a spot of bare client area.
  EXPECT_EQ(PixelAt(primary.Command4, 3, 3), 0x0000C0u);
  EXPECT_EQ(PixelAt(primary.client_, ToPixels(11900), ToPixels(600)), 0x00C000u);

  d.Command15.clicked();  // Button Color: Default
  EXPECT_EQ(primary.BackColor(ColourElement::Command11), kButtonFace);
  EXPECT_EQ(primary.BackColor(ColourElement::cboURL), kWindowBackground);
  EXPECT_EQ(primary.BackColor(ColourElement::Form), 0x0000C000u);
  d.Command17.clicked();
  EXPECT_TRUE(RunUntil([&] { return program.ColourDialog() == nullptr; }));
}

}  // namespace
}  // namespace kivo
