// What the user sees of a page on the real engine: every row drawn in place, and the page
// painted again where a dialog or a menu covered it.
#include <gdk/gdk.h>
#include <gdkmm/monitor.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "colours/colour_dialog.h"
#include "platform/frame_size.h"
#include "support/engine_fixture.h"
#include "support/loopback_server.h"

namespace kivo {
namespace {

using test::kLoadTimeout;
using test::RunUntil;

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 170, 0}, kMagenta{255, 0, 255};

// The colour on screen at a point of the root window.
Rgb ScreenPixel(int x, int y) {
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (!pixbuf) return {-1, -1, -1};
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  Rgb colour{p[0], p[1], p[2]};
  g_object_unref(pixbuf);
  return colour;
}

// Twenty stripes of 4 px, red and blue in turn, a green field wider and taller than any
// window, and a magenta last row.
std::string StripedPage() {
  std::string rows;
  for (int i = 0; i < 20; ++i) rows += std::string("<div style='height:4px;background:") + (i % 2 ? "#00f" : "#f00") + "'></div>";
  return "<html><body style='margin:0'>" + rows +
         "<div style='height:3000px;width:4000px;background:#0a0'></div>"
         "<div style='height:4px;width:4000px;background:#f0f'></div></body></html>";
}

// The web view's top-left corner on the screen.
void ViewOrigin(Form1& w, int& x, int& y) {
  int ox = 0, oy = 0;
  w.WebBrowser1->widget().translate_coordinates(w, 0, 0, x, y);
  w.get_window()->get_origin(ox, oy);
  x += ox;
  y += oy;
}

class DrawingTest : public test::EngineFixture, public testing::WithParamInterface<bool> {
 protected:
  test::LoopbackServer server{{{"/stripes", StripedPage()}}};
};

TEST_P(DrawingTest, EveryRowIsOnScreenAndRepaintedAfterADialogOrMenu) {
  const bool maximised = GetParam();
  Form1& w = OpenHome();
  ASSERT_TRUE(RunUntil([&] { return w.WebViewSizeWhenMaximised().first > 0; }));
  const int maximised_height = w.get_allocated_height();
  if (!maximised) w.unmaximize();
  // The desktop tells of the restored state before it gives the window its restored size: the
  // page is measured once the window has that size.
  ASSERT_TRUE(RunUntil([&] {
    return static_cast<bool>(w.get_window()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) == maximised &&
           (maximised || (w.get_window()->get_height() != maximised_height &&
                          w.get_allocated_height() == w.get_window()->get_height()));
  }));
  Go(w, server.Url("/stripes"));
  ASSERT_TRUE(Loaded(w, server.Url("/stripes")));
  int x = 0, y = 0;
  ViewOrigin(w, x, y);
  const int height = w.WebBrowser1->widget().get_allocated_height();

  // The first stripe at the view's top edge, each stripe in place.
  ASSERT_TRUE(RunUntil([&] { return ScreenPixel(x + 40, y) == kRed; })) << ScreenPixel(x + 40, y);
  for (int row : {0, 3, 4, 7, 8, 16, 79}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(ScreenPixel(x + 40, y + row), (row / 4) % 2 ? kBlue : kRed);
  }
  EXPECT_EQ(ScreenPixel(x + 40, y + 80), kGreen);

  // Scrolled to the end, the last row is on screen above the horizontal scrollbar.
  ASSERT_TRUE(RunScript(w, "window.scrollTo(0, document.body.scrollHeight)"));
  auto last_row_shown = [&] {
    for (int row = height - 1; row > height - 40; --row) {
      if (ScreenPixel(x + 40, y + row) == kMagenta) return true;
    }
    return false;
  };
  EXPECT_TRUE(RunUntil(last_row_shown));

  // A dialog over the page, closed again: the page comes back where it was.
  program.ShowColourDialog();
  Form2& dialog = *program.ColourDialog();
  dialog.move(x + 100, y + 100);
  ASSERT_TRUE(RunUntil([&] { return dialog.get_mapped(); }));
  int dx = 0, dy = 0;
  ASSERT_TRUE(RunUntil([&] {
    dialog.get_window()->get_origin(dx, dy);
    return dx >= x + 100 && dy >= y + 100 && ScreenPixel(dx + 40, dy + 40) != kGreen;
  }));
  const int cx = dx + dialog.get_allocated_width() / 2, cy = dy + dialog.get_allocated_height() / 2;
  dialog.Command17.clicked();  // OK
  EXPECT_TRUE(RunUntil([&] { return ScreenPixel(cx, cy) == kGreen && ScreenPixel(dx + 20, dy + 20) == kGreen; }, 1000))
      << ScreenPixel(cx, cy) << ScreenPixel(dx + 20, dy + 20) << cx << "," << cy << " " << dx << "," << dy;

  // A menu over the page, closed again.
  w.menu_bar_.select_item(w.Navigate);
  ASSERT_TRUE(RunUntil([&] { return w.navigate_menu_.get_mapped(); }));
  int mx = 0, my = 0;
  ASSERT_TRUE(RunUntil([&] {
    w.navigate_menu_.get_window()->get_origin(mx, my);
    return ScreenPixel(mx + 10, my + w.navigate_menu_.get_allocated_height() - 3) != kGreen;
  }));
  const int under_menu_x = mx + 10, under_menu_y = my + w.navigate_menu_.get_allocated_height() - 3;
  ASSERT_GT(under_menu_y, y);  // over the page, scrolled into its green field
  w.menu_bar_.deactivate();
  EXPECT_TRUE(RunUntil([&] { return ScreenPixel(under_menu_x, under_menu_y) == kGreen; }, 1000))
      << ScreenPixel(under_menu_x, under_menu_y);
}

// Scrollbars that stay take their room beside the page, where fading ones would lie over it:
// the fading ones are drawn again and again for seconds as a download starts.
class ScrollbarTest : public test::EngineFixture {
 protected:
  test::LoopbackServer server{{{"/stripes", StripedPage()}}};
};

TEST_F(ScrollbarTest, APageLargerThanItsViewHasScrollbarsThatStay) {
  Form1& w = OpenHome();
  Go(w, server.Url("/stripes"));
  ASSERT_TRUE(Loaded(w, server.Url("/stripes")));
  // The part of the page in sight is narrower and lower than the view by the scrollbars.
  EXPECT_EQ(Evaluate(w, "innerWidth > visualViewport.width && innerHeight > visualViewport.height"),
            std::optional<std::string>("true"));
}

INSTANTIATE_TEST_SUITE_P(MaximisedAndRestored, DrawingTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Maximised" : "Restored"; });

using WarmViewDrawingTest = test::EngineFixture;

// The page is painted out of sight while the splash shows, before the primary window exists,
// at the size that window will give it: the size foreseen from the desktop's frame is the one
// the window gives, or the page would be painted again as the window shows.
TEST_F(WarmViewDrawingTest, ThePageSizeForeseenBeforeAnyWindowIsThePrimaryWindowsOwn) {
  std::optional<FrameSize> frame;
  MaximisedFrameQuestion question([&](FrameSize told) { frame = told; });
  ASSERT_TRUE(RunUntil([&] { return frame.has_value(); }));
  EXPECT_GT(frame->height, 0) << "the desktop told of no title bar";
  Form1& w = OpenHome();
  ASSERT_TRUE(RunUntil([&] { return w.WebViewSizeWhenMaximised().first > 0; }));
  Gdk::Rectangle work_area;
  w.get_display()->get_monitor_at_window(w.get_window())->get_workarea(work_area);
  EXPECT_EQ(Form1::WebViewSizeMaximisedIn(work_area.get_width() - frame->width, work_area.get_height() - frame->height),
            w.WebViewSizeWhenMaximised());
}

// A window that takes over the warm view shows the homepage it painted out of sight, however
// long the view waited for the window.
TEST_F(WarmViewDrawingTest, AWindowTakingOverAViewThatWaitedShowsItsPage) {
  Form1& w = OpenHome();
  ASSERT_TRUE(RunUntil([&] { return w.WebViewSizeWhenMaximised().first > 0; }));
  int x = 0, y = 0;
  ViewOrigin(w, x, y);
  // Points in the homepage's heading, its first section and its background, as the first
  // window shows them.
  const int points[][2] = {{x + 5, y + 5}, {x + w.WebBrowser1->widget().get_allocated_width() / 2, y + 160},
                           {x + 5, y + w.WebBrowser1->widget().get_allocated_height() - 5}};
  auto heading_shown = [&] {
    const Rgb top = ScreenPixel(points[0][0], points[0][1]);
    return top.blue > top.red + 60;
  };
  ASSERT_TRUE(RunUntil(heading_shown)) << ScreenPixel(points[0][0], points[0][1]);
  std::vector<Rgb> home;
  for (const auto& point : points) home.push_back(ScreenPixel(point[0], point[1]));

  const auto [width, height] = w.WebViewSizeWhenMaximised();
  engine.Warm(width, height);
  // The hidden page painted, the view waits on.
  auto painted_out_of_sight = [] {
    GtkWidget* hidden = WarmViewWindow();
    GdkPixbuf* picture = hidden ? gtk_offscreen_window_get_pixbuf(GTK_OFFSCREEN_WINDOW(hidden)) : nullptr;
    if (!picture) return false;
    const guchar* p = gdk_pixbuf_get_pixels(picture) + 5 * gdk_pixbuf_get_rowstride(picture) +
                      5 * gdk_pixbuf_get_n_channels(picture);
    const bool heading = p[2] > p[0] + 60;  // as heading_shown above
    g_object_unref(picture);
    return heading;
  };
  ASSERT_TRUE(RunUntil(painted_out_of_sight, kLoadTimeout));
  w.OpenNewWindow();
  Form1& opened = *program.BrowserWindows().back();
  ASSERT_TRUE(Loaded(opened, "kivo:home"));
  ASSERT_TRUE(RunUntil([&] { return opened.WebViewSizeWhenMaximised() == std::pair{width, height}; }));
  int ox = 0, oy = 0;
  ViewOrigin(opened, ox, oy);
  ASSERT_EQ(std::pair(ox, oy), std::pair(x, y)) << "the new window's page is not where the first one's is";
  auto shown = [&] {
    for (std::size_t i = 0; i < home.size(); ++i) {
      if (ScreenPixel(points[i][0], points[i][1]) != home[i]) return false;
    }
    return true;
  };
  EXPECT_TRUE(RunUntil(shown, 3000)) << ScreenPixel(points[0][0], points[0][1]);
}

}  // namespace
}  // namespace kivo
