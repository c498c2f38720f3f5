#include <gtest/gtest.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "colours/colour_dialog.h"
#include "colours/palette.h"
#include "platform/colour.h"
#include "support/program_fixture.h"

namespace kivo {
namespace {

using test::ProgramTest;
using test::RunUntil;

struct ToneRow {
  const char* name;
  Colour background;
  TextTone tone;
};

// Every palette entry and system colour, and the two greys on either side of the middle.
constexpr ToneRow kToneRows[] = {
    {"Red", 0x000000FF, TextTone::Dark},
    {"Green", 0x0000C000, TextTone::Dark},
    {"Yellow", 0x0000FFFF, TextTone::Dark},
    {"Black", 0x00000000, TextTone::Light},
    {"White", 0x00FFFFFF, TextTone::Dark},
    {"Blue", 0x00C00000, TextTone::Light},
    {"Default", kButtonFace, TextTone::Theme},
    {"ALS", 0x00FF8080, TextTone::Dark},
    {"window background", kWindowBackground, TextTone::Theme},
    {"grey just darker than the middle", 0x00757575, TextTone::Light},
    {"grey just lighter than the middle", 0x00767676, TextTone::Dark},
    {"bright blue, so blue is the high byte", 0x00FF0000, TextTone::Light},
};

TEST(TextTone, ReadableOnEachBackground) {
  for (const ToneRow& row : kToneRows) {
    EXPECT_EQ(TextToneOn(row.background), row.tone) << row.name;
  }
}

TEST(TextTone, TableCoversThePalette) {
  for (const PaletteEntry& entry : kPalette) {
    const bool listed = std::any_of(std::begin(kToneRows), std::end(kToneRows), [&](const ToneRow& row) {
      return row.name == std::string(entry.caption) && row.background == entry.colour;
    });
    EXPECT_TRUE(listed) << entry.caption;
  }
}

// Where a widget draws its text, within its allocation: an entry's text area, so that a
// neighbour drawn over its edge (the progress bar over the status line) is left out.
Gdk::Rectangle TextArea(Gtk::Widget& widget) {
  Gdk::Rectangle area(0, 0, widget.get_allocated_width(), widget.get_allocated_height());
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&widget)) gtk_entry_get_text_area(entry->gobj(), area.gobj());
  return area;
}

// The widget's text area as it is on screen.
Glib::RefPtr<Gdk::Pixbuf> Shot(Gtk::Widget& widget) {
  int ox = 0, oy = 0;
  widget.get_window()->get_origin(ox, oy);
  const Gdk::Rectangle a = widget.get_allocation();
  const Gdk::Rectangle text = TextArea(widget);
  return Gdk::Pixbuf::create(Gdk::Window::get_default_root_window(), ox + a.get_x() + text.get_x(),
                             oy + a.get_y() + text.get_y(), text.get_width(), text.get_height());
}

enum class Ink { Light, Dark };

// Whether the widget shows text of that ink, near white or near black, on the background
// (0x00BBGGRR): the background first, so that a look before the repaint does not count.
bool ShowsInkOn(Gtk::Widget& widget, Colour background, Ink ink) {
  auto shot = Shot(widget);
  const int channels = shot->get_n_channels();
  int plain = 0, inked = 0;
  for (int y = 0; y < shot->get_height(); ++y) {
    const guint8* row = shot->get_pixels() + y * shot->get_rowstride();
    for (int x = 0; x < shot->get_width(); ++x) {
      const guint8* p = row + x * channels;
      if (p[0] == (background & 0xFFu) && p[1] == ((background >> 8) & 0xFFu) && p[2] == ((background >> 16) & 0xFFu)) ++plain;
      const auto [lo, hi] = std::minmax({p[0], p[1], p[2]});
      if (ink == Ink::Light ? lo >= 200 : hi <= 60) ++inked;
    }
  }
  // Mostly background, and a few glyph strokes rather than a stray pixel of a border.
  return plain * 3 >= shot->get_width() * shot->get_height() && inked >= 10;
}

Gtk::Label* CaptionOf(Gtk::Widget& widget) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) return label;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Gtk::Label* label = CaptionOf(*child)) return label;
    }
  }
  return nullptr;
}

class ReadableColoursTest : public ProgramTest {
 protected:
  Form2& OpenColourDialog(Form1& window) {
    window.Command7.clicked();
    Form2& dialog = *program.ColourDialog();
    EXPECT_TRUE(RunUntil([&] { return dialog.get_mapped(); }));
    return dialog;
  }
};

struct InkRow {
  const char* entry;
  Gtk::Button Form2::*button;  // under "Button Color"
  Colour colour;
  Ink ink;
};

TEST_F(ReadableColoursTest, TextOnTheRecolouredControlsCanBeRead) {
  const InkRow rows[] = {
      {"Black", &Form2::Command12, 0x00000000, Ink::Light},
      {"Blue", &Form2::Command14, 0x00C00000, Ink::Light},
      {"Yellow", &Form2::Command11, 0x0000FFFF, Ink::Dark},
  };
  Form1& primary = OpenPrimary();
  primary.cboURL.get_entry()->set_text("WWW.MMM.WWW");
  primary.Text1.set_text("MMMM WWWW MMMM");
  Form2& dialog = OpenColourDialog(primary);
  Gtk::Label* caption = CaptionOf(primary.Command4);
  ASSERT_NE(caption, nullptr);
  for (const InkRow& row : rows) {
    SCOPED_TRACE(row.entry);
    (dialog.*row.button).clicked();
    primary.present();
    EXPECT_TRUE(RunUntil([&] { return ShowsInkOn(*primary.cboURL.get_entry(), row.colour, row.ink); }));
    EXPECT_TRUE(RunUntil([&] { return ShowsInkOn(primary.Text1, row.colour, row.ink); }));
    EXPECT_TRUE(RunUntil([&] { return ShowsInkOn(*caption, row.colour, row.ink); }));
  }
}

TEST_F(ReadableColoursTest, DefaultGivesBackTheThemesTextColour) {
  Form1& primary = OpenPrimary();
  // Styles are worked out again on the next frame, so wait for each change to show.
  const auto text = [&] { return primary.Text1.get_style_context()->get_color(); };
  const auto caption = [&] { return primary.Command4.get_style_context()->get_color(); };
  const Gdk::RGBA theme_text = text();
  const Gdk::RGBA theme_caption = caption();
  Form2& dialog = OpenColourDialog(primary);
  dialog.Command12.clicked();  // Button Color: Black
  ASSERT_TRUE(RunUntil([&] { return text() != theme_text && caption() != theme_caption; }));
  dialog.Command15.clicked();  // Button Color: Default
  EXPECT_TRUE(RunUntil([&] { return text() == theme_text && caption() == theme_caption; }));
  // The stored values are the references themselves, whatever the text shows.
  EXPECT_EQ(primary.BackColor(ColourElement::Text1), kWindowBackground);
  EXPECT_EQ(primary.BackColor(ColourElement::Command4), kButtonFace);
}

// How far apart two colours stand for the eye, from 1 (the same) to 21 (black on white), as
// the web's accessibility guidelines measure it; 3 is their least for a focus indicator.
double ContrastRatio(const guint8* a, const guint8* b) {
  const auto luminance = [](const guint8* p) {
    const auto linear = [](guint8 channel) {
      const double v = channel / 255.0;
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether the focused shot of a button shows a ring that stands out from its face: the pixels
// that changed with the focus go round the button, and nearly all of them contrast with the
// face (the shot's most common colour) at least 3 to 1, all but the smoothed corners and edges.
bool ShowsAContrastingRing(const Glib::RefPtr<Gdk::Pixbuf>& unfocused, const Glib::RefPtr<Gdk::Pixbuf>& focused) {
  const int channels = focused->get_n_channels();
  const auto pixel = [channels](const Glib::RefPtr<Gdk::Pixbuf>& shot, int x, int y) {
    return shot->get_pixels() + y * shot->get_rowstride() + x * channels;
  };
  std::map<guint32, int> counts;
  for (int y = 0; y < unfocused->get_height(); ++y) {
    for (int x = 0; x < unfocused->get_width(); ++x) {
      const guint8* p = pixel(unfocused, x, y);
      ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
    }
  }
  const guint32 face = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                         return a.second < b.second;
                       })->first;
  const guint8 face_rgb[] = {static_cast<guint8>(face >> 16), static_cast<guint8>(face >> 8), static_cast<guint8>(face)};
  int changed = 0, contrasting = 0;
  for (int y = 0; y < focused->get_height(); ++y) {
    for (int x = 0; x < focused->get_width(); ++x) {
      const guint8* before = pixel(unfocused, x, y);
      const guint8* after = pixel(focused, x, y);
      if (std::equal(before, before + 3, after)) continue;
      ++changed;
      if (ContrastRatio(after, face_rgb) >= 3) ++contrasting;
    }
  }
  // A ring round a 41 x 57 button is well over a hundred pixels.
  return changed >= 100 && contrasting * 5 >= changed * 4;
}

Glib::RefPtr<Gdk::Pixbuf> WholeShot(Gtk::Widget& widget) {
  int ox = 0, oy = 0;
  widget.get_window()->get_origin(ox, oy);
  const Gdk::Rectangle a = widget.get_allocation();
  return Gdk::Pixbuf::create(Gdk::Window::get_default_root_window(), ox + a.get_x(), oy + a.get_y(), a.get_width(),
                             a.get_height());
}

// Waits until the window has painted what it was told so far, and the display has it.
void WaitForPaint(Gtk::Window& window) {
  bool painted = false;
  GdkFrameClock* clock = gdk_window_get_frame_clock(window.get_window()->gobj());
  const gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }), &painted);
  window.queue_draw();
  EXPECT_TRUE(RunUntil([&] { return painted; }));
  g_signal_handler_disconnect(clock, handler);
  window.get_display()->sync();
}

// The widget as it shows once the theme's colour transitions have run: the same in two frames
// one after the other.
Glib::RefPtr<Gdk::Pixbuf> SettledShot(Gtk::Window& window, Gtk::Widget& widget) {
  Glib::RefPtr<Gdk::Pixbuf> shot = WholeShot(widget);
  for (int frame = 0; frame < 120; ++frame) {
    WaitForPaint(window);
    Glib::RefPtr<Gdk::Pixbuf> next = WholeShot(widget);
    const auto bytes = [](const Glib::RefPtr<Gdk::Pixbuf>& p) {
      return std::string(reinterpret_cast<const char*>(p->get_pixels()), p->get_byte_length());
    };
    if (bytes(next) == bytes(shot)) return next;
    shot = next;
  }
  ADD_FAILURE() << "the widget never settled";
  return shot;
}

TEST_F(ReadableColoursTest, TheFocusRingStandsOutOnEveryButtonColour) {
  Form1& primary = OpenPrimary();
  Form2& dialog = OpenColourDialog(primary);
  for (const Form2::Control& control : Form2::kControls) {
    if (control.palette_index < 0 || control.group != ColourGroup::ButtonColor) continue;
    SCOPED_TRACE(control.caption);
    static_cast<Gtk::Button&>(dialog.ControlWidget(control)).clicked();
    primary.present();
    ASSERT_TRUE(RunUntil([&] { return primary.is_active(); }));
    // As a keyboard user gets there: to the address box, then on to Back.
    test::PressKey(primary, GDK_KEY_l, Gdk::CONTROL_MASK);
    ASSERT_TRUE(RunUntil([&] { return primary.cboURL.get_entry()->has_focus(); }));
    const Glib::RefPtr<Gdk::Pixbuf> unfocused = SettledShot(primary, primary.Command1);
    test::PressKey(primary, GDK_KEY_Tab);
    ASSERT_TRUE(RunUntil([&] { return primary.Command1.has_focus(); }));
    EXPECT_TRUE(ShowsAContrastingRing(unfocused, SettledShot(primary, primary.Command1)));
  }
}

}  // namespace
}  // namespace kivo
