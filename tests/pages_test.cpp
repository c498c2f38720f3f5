// How the adaptor reads the engine's load failures, and how it shortens and cuts long texts.
#include <glibmm/ustring.h>
#include <gtest/gtest.h>

#include <string>

#include "webkit/pages.h"

namespace kivo {
namespace {

// An error is told apart by its domain and code together: two domains have their own code for a
// cancelled load, while the policy domain yields both LetGo and Failed. The message plays no part
// in the expected kind.
TEST(Pages, EachFailureIsReadForWhatItIs) {
  const struct {
    const char* name;
    GQuark domain;
    int code;
    FailedLoad kind;
  } rows[] = {
      {"the engine cancelled it", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, FailedLoad::Cancelled},
      // A first load replaced while the network layer had it: a newer load is under way.
      {"the network layer cancelled it", G_IO_ERROR, G_IO_ERROR_CANCELLED, FailedLoad::Cancelled},
      {"let go for a download", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
       FailedLoad::LetGo},
      {"the media viewer took it", WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, FailedLoad::TakenOver},
      {"refused", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, FailedLoad::Failed},
      {"a restricted port", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, FailedLoad::Failed},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // g_autoptr frees the error at the end of each pass.
    g_autoptr(GError) error = g_error_new_literal(row.domain, row.code, "message");
    EXPECT_EQ(KindOfFailure(error), row.kind);
  }
}

TEST(Pages, LongTextsKeepTheirStartAndEnd) {
  const std::string address = "http://bank.invalid/login" + std::string(2000000, 'A') + "end";
  const std::string shown = Readable(address, 100);
  // The limit of 100 does not include the ellipsis, hence 101. Glib::ustring counts characters;
  // std::string would count the ellipsis as three bytes.
  EXPECT_EQ(Glib::ustring(shown).size(), 101u);
  EXPECT_EQ(shown.rfind("http://bank.invalid/login", 0), 0u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "end");
  EXPECT_NE(shown.find("\u2026"), std::string::npos);
  EXPECT_EQ(Readable("short", 100), "short");
  // A byte that is not valid UTF-8 is replaced, even in a text short enough to keep whole.
  EXPECT_EQ(Readable("bad \xff byte", 100), Glib::ustring("bad \xff byte").make_valid());

  // The tag sits at the end of the address, the part that shortening keeps, so its absence from
  // the page shows that it was escaped. The size limit shows that the two million characters were
  // not copied in.
  const std::string page = ErrorPage(address + "<script>", "a <b> reason");
  EXPECT_LT(page.size(), 5000u);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("a &lt;b&gt; reason"), std::string::npos);
}

TEST(Pages, ThePlayerNamesItsFileAndHoldsNothingOfTheAddressButText) {
  const std::string page = PlayerPage("http://example.invalid/a/song.wav?\"><script>alert(1)</script>", false);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("<audio controls"), std::string::npos);
  // The quote has to become &quot;, or it would end the src attribute and let the rest of the
  // address be read as markup.
  EXPECT_NE(page.find("src=\"http://example.invalid/a/song.wav?&quot;&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_NE(PlayerPage("http://example.invalid/film.webm", true).find("<title>film.webm</title>"), std::string::npos);
}

TEST(Pages, PageTextsAreCutOnWholeCharactersAndLines) {
  const std::string ellipsis = "\u2026";
  // Repeats whole strings, since std::string's fill constructor takes a single byte and these
  // characters have several.
  auto repeat = [](const std::string& part, std::size_t times) {
    std::string whole;
    for (std::size_t i = 0; i < times; ++i) whole += part;
    return whole;
  };
  // The ellipsis comes on top of the character limit and appears only when text was cut, so a
  // final line break is dropped without one. Each invalid byte counts as one character and becomes
  // U+FFFD. Nine line breaks with a limit of three lines leave three empty lines, that is two
  // breaks. The stray-byte literal is split because \xff would otherwise take the following b and
  // c as hex digits.
  const struct {
    const char* name;
    std::string text;
    std::size_t characters, lines;
    std::string shown;
  } rows[] = {
      {"empty", "", 5, 3, ""},
      {"short", "short", 5, 3, "short"},
      {"one character too many", "shorts", 5, 3, "short" + ellipsis},
      {"a huge text", std::string(20 << 20, 'A'), 5, 3, "AAAAA" + ellipsis},
      {"two-byte characters", repeat("\u00e9", 9), 5, 3, repeat("\u00e9", 5) + ellipsis},
      {"four-byte characters", repeat("\U0001F600", 9), 2, 3, repeat("\U0001F600", 2) + ellipsis},
      {"a stray byte is one character", "a\xff" "bc", 3, 3, "a\ufffdb" + ellipsis},
      {"a character cut off at the end", "ab\xe2\x82", 5, 3, "ab\ufffd\ufffd"},
      {"as many lines as allowed", "1\n2\n3", 99, 3, "1\n2\n3"},
      {"a trailing break cuts nothing", "1\n2\n3\n", 99, 3, "1\n2\n3"},
      {"a line too many", "1\n2\n3\n4", 99, 3, "1\n2\n3" + ellipsis},
      {"a hundred thousand lines", repeat("line\n", 100000), 99, 3, "line\nline\nline" + ellipsis},
      {"CR LF is one break", "1\r\n2\r\n3\r\n4", 99, 3, "1\r\n2\r\n3" + ellipsis},
      {"lone CRs break lines", "1\r2\r3\r4", 99, 3, "1\r2\r3" + ellipsis},
      {"paragraph separators break lines", "1\u20292\u20283\u20294", 99, 3, "1\u20292\u20283" + ellipsis},
      {"blank lines count", repeat("\n", 9), 99, 3, "\n\n" + ellipsis},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Cut(row.text, row.characters, row.lines), row.shown);
  }
  // Whatever a page sends, the toolkit is handed valid text of the size it is meant to be.
  const std::string cut = Cut(repeat("\u00e9\xff", 1 << 20));
  EXPECT_TRUE(Glib::ustring(cut).validate());
  // The input has no line break, so the default character limit alone does the cutting; the extra
  // one is the ellipsis.
  EXPECT_EQ(Glib::ustring(cut).size(), kPageTextCharacters + 1);
}

}  // namespace
}  // namespace kivo
