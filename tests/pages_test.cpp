// How the adaptor reads the engine's load failures, and how it shortens long texts.
#include <glibmm/ustring.h>
#include <gtest/gtest.h>

#include <string>

#include "webkit/pages.h"

namespace kivo {
namespace {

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
    g_autoptr(GError) error = g_error_new_literal(row.domain, row.code, "message");
    EXPECT_EQ(KindOfFailure(error), row.kind);
  }
}

TEST(Pages, LongTextsKeepTheirStartAndEnd) {
  const std::string address = "http://bank.invalid/login" + std::string(2000000, 'A') + "end";
  const std::string shown = Readable(address, 100);
  EXPECT_EQ(Glib::ustring(shown).size(), 101u);
  EXPECT_EQ(shown.rfind("http://bank.invalid/login", 0), 0u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "end");
  EXPECT_NE(shown.find("\u2026"), std::string::npos);
  EXPECT_EQ(Readable("short", 100), "short");
  EXPECT_EQ(Readable("bad \xff byte", 100), Glib::ustring("bad \xff byte").make_valid());

  const std::string page = ErrorPage(address + "<script>", "a <b> reason");
  EXPECT_LT(page.size(), 5000u);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("a &lt;b&gt; reason"), std::string::npos);
}

TEST(Pages, ThePlayerNamesItsFileAndHoldsNothingOfTheAddressButText) {
  const std::string page = PlayerPage("http://example.invalid/a/song.wav?\"><script>alert(1)</script>", false);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("<audio controls"), std::string::npos);
  EXPECT_NE(page.find("src=\"http://example.invalid/a/song.wav?&quot;&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_NE(PlayerPage("http://example.invalid/film.webm", true).find("<title>film.webm</title>"), std::string::npos);
}

}  // namespace
}  // namespace kivo
