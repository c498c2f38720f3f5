/*
 * Checks how a favourite's address becomes the bytes of a .url file and how such bytes, whoever
 * wrote them, become an address again. The pure functions are driven by tables of input and
 * expected result; then the same rules run through real files in a temporary folder, where writes
 * replace, are refused or fail halfway. The last tests follow what an interrupted save leaves
 * behind: LeftoverOf judges one file by its name and bytes, and ClearFavouriteLeftovers acts on a
 * whole folder.
 */
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <glibmm/miscutils.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <filesystem>

#include "favourites/favourite_file.h"
#include "favourites/leftovers.h"
#include "platform/encoding.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace kivo {
namespace {

using test::TempFolder;

TEST(FavouriteText, ProgramsOwnFormToTheByte) {
  // The form is spelled out literally because many other tests compare files with FavouriteText
  // itself and would not notice if it changed.
  EXPECT_EQ(FavouriteText("http://example.com/"),
            "[Kivo Browser v1.8 usage only]\r\nhttp://example.com/\r\n");
  // The fixed part of a file is the 30-byte header, its CR LF and the CR LF after the address: 30
  // + 2 + 2 = 34 bytes, the size for an empty address.
  EXPECT_EQ(kFavouriteHeader.size(), 30u);
  EXPECT_EQ(FavouriteText("").size(), 34u);
  EXPECT_EQ(FavouriteText("héllo").size(), 34u + 6u);  // UTF-8 bytes, no byte-order mark
}

// A null address and an empty one are different results: null expects the reader to return no
// value, "" expects a value that is empty, as from a file whose second line is blank.
struct ReaderCase {
  const char* name;
  std::string bytes;
  const char* address;  // null: the file ends too early
};

// The text in UTF-16 with its byte-order mark, as some systems save shortcut files.
std::string Utf16(std::u16string_view text, bool big_endian = false) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // Goes by code units, not characters, so a surrogate pair passes as two units and a lone
  // surrogate can be built too. U+00E9 becomes E9 00 in little-endian order and 00 E9 in
  // big-endian.
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    // The list form of append takes both chars as they are, including the zero byte of an ASCII
    // unit, where a C string would end.
    bytes.append({big_endian ? high : low, big_endian ? low : high});
  }
  return bytes;
}

// The rows add up to an order of choice. Under the program's own header, line two is the address
// as it stands. Otherwise the URL key of [InternetShortcut] counts. Failing that, line two is
// taken from after its =, or whole if it has none: "IconIndex=1" gives "1" although a later
// section has a URL. A single line gives nothing. The row with a NUL passes its length, 37,
// because the literal would otherwise end at the NUL.
const ReaderCase kReaderCases[] = {
    {"own form", "[Kivo Browser v1.8 usage only]\r\nhttp://a.example/\r\n", "http://a.example/"},
    {"own form keeps = and commas", "[Kivo Browser v1.8 usage only]\r\nhttp://a/?q=1,2&r=3\r\n",
     "http://a/?q=1,2&r=3"},
    {"own form, empty address", "[Kivo Browser v1.8 usage only]\r\n\r\n", ""},
    {"own form wins over a URL key", "[Kivo Browser v1.8 usage only]\r\nhttp://own/\r\n[InternetShortcut]\r\nURL=http://other/\r\n",
     "http://own/"},
    {"own form with a UTF-8 mark", "\xEF\xBB\xBF[Kivo Browser v1.8 usage only]\r\nhttp://a/?q=1\r\n", "http://a/?q=1"},
    {"system shortcut", "[InternetShortcut]\r\nURL=http://b.example/\r\nIconIndex=0\r\n", "http://b.example/"},
    {"system shortcut keeps later = and commas", "[InternetShortcut]\r\nURL=http://b/?x=1,2\r\n", "http://b/?x=1,2"},
    {"keys after URL", "[InternetShortcut]\r\nURL=http://after/\r\nIconIndex=1\r\nHotKey=0\r\nIDList=\r\n", "http://after/"},
    {"keys ahead of URL", "[InternetShortcut]\r\nIconIndex=1\r\nURL=http://e/\r\n", "http://e/"},
    {"property section first",
     "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n[InternetShortcut]\r\nIDList=\r\n"
     "URL=http://www.example.org/page?a=1\r\nIconIndex=1\r\n",
     "http://www.example.org/page?a=1"},
    {"DEFAULT with BASEURL first", "[DEFAULT]\r\nBASEURL=http://c.example/\r\n[InternetShortcut]\r\nURL=http://d/\r\n",
     "http://d/"},
    {"lower-case section and key", "[internetshortcut]\r\nurl=http://lower/\r\n", "http://lower/"},
    {"blanks around the key, value as it stands", "[InternetShortcut]\r\nName=x\r\n\t URL =http://b/ x\r\n",
     "http://b/ x"},
    {"URL of a later section only", "[InternetShortcut]\r\nIconIndex=1\r\n[Other]\r\nURL=http://other/\r\n", "1"},
    {"no InternetShortcut section", "[Other]\r\nName=x\r\nURL=http://other/\r\n", "x"},
    {"InternetShortcut without URL", "[InternetShortcut]\r\nIconIndex=3\r\nHotKey=0\r\n", "3"},
    {"UTF-16LE with its mark", Utf16(u"[InternetShortcut]\r\nURL=http://wide/caf\u00E9\r\n"),
     "http://wide/caf\xC3\xA9"},
    {"UTF-16BE with its mark", Utf16(u"[Kivo Browser v1.8 usage only]\r\nhttp://big/?a=\U0001F600\r\n", true),
     "http://big/?a=\xF0\x9F\x98\x80"},
    {"UTF-16 lone surrogate", Utf16(u"[InternetShortcut]\r\nURL=x\xD800y\r\n"), "x\xEF\xBF\xBDy"},
    {"key with nothing after =", "[InternetShortcut]\r\nURL=\r\n", ""},
    {"no = gives the whole line", "anything\r\nhttp://f.example/\r\n", "http://f.example/"},
    {"first line never matters", "[Kivo Browser v1.7]\r\nhttp://g/\r\n", "http://g/"},
    {"LF line ends", "[Kivo Browser v1.8 usage only]\nhttp://h/\n", "http://h/"},
    {"lone CR line ends", "[InternetShortcut]\rURL=http://i/\r", "http://i/"},
    {"last line without its end", "[InternetShortcut]\r\nURL=http://j/", "http://j/"},
    {"empty second line", "x\r\n\r\nmore\r\n", ""},
    {"Windows-1252 bytes", "[InternetShortcut]\r\nURL=http://k/caf\xE9\x80\r\n", "http://k/caf\xC3\xA9\xE2\x82\xAC"},
    {"NUL bytes dropped", std::string("[InternetShortcut]\r\nURL=http://l/\0x\r\n", 37), "http://l/x"},
    {"one line only", "[InternetShortcut]\r\n", nullptr},
    {"one line without end", "[InternetShortcut]", nullptr},
    {"UTF-16 mark alone", "\xFF\xFE", nullptr},
    {"empty file", "", nullptr},
};

TEST(FavouriteAddress, Table) {
  for (const ReaderCase& row : kReaderCases) {
    SCOPED_TRACE(row.name);
    const auto address = FavouriteAddress(row.bytes);
    if (row.address) {
      // A failed ASSERT leaves the test, so the line below does not dereference an empty optional;
      // the rows after it then go unchecked.
      ASSERT_TRUE(address.has_value());
      EXPECT_EQ(*address, row.address);
    } else {
      EXPECT_FALSE(address.has_value());
    }
  }
}

// The result is the refused scheme in lower case with its colon, or an empty string. The colon
// must come straight after the scheme: in "javascript.example:8080/" the part before it is a host
// name. Blanks and controls ahead of the scheme, and tabs or line breaks inside it, are passed
// over as web browsers do, so "java\tscr\nipt:x" still counts as "javascript:".
TEST(RefusedFavouriteScheme, Table) {
  struct Row {
    const char* name;
    const char* address;
    const char* refused;
  };
  const Row rows[] = {
      {"web address", "http://example.com/", ""},
      {"address without a scheme", "example.com", ""},
      {"host and port", "javascript.example:8080/", ""},
      {"words", "javascript is fun", ""},
      {"built-in page", "kivo:home", ""},
      {"script", "javascript:alert(1)", "javascript:"},
      {"script in capitals", "JavaScript:alert('a b')", "javascript:"},
      {"blanks and controls before it", " \t\x01javascript:void(0)", "javascript:"},
      {"tab and line break inside the scheme", "java\tscr\nipt:x", "javascript:"},
      {"old script scheme", "vbscript:msgbox", "vbscript:"},
      {"script scheme without a colon", "javascript", ""},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RefusedFavouriteScheme(row.address), row.refused);
  }
}

TEST(FavouriteFile, WriteReadAndReplace) {
  TempFolder folder;
  WriteFavourite(folder / "a.url", "http://first/");
  // Must replace the first text, not follow it. The raw bytes are compared below because reading
  // the address back would not show extra lines after it.
  WriteFavourite(folder / "a.url", "http://second/?a=b,c");
  EXPECT_EQ(folder.Read("a.url"), "[Kivo Browser v1.8 usage only]\r\nhttp://second/?a=b,c\r\n");
  EXPECT_EQ(ReadFavourite(folder / "a.url"), "http://second/?a=b,c");
}

// The write goes to the existing file whose name differs only in case, so the folder does not end
// up with two entries for one favourite. Read gives "<missing>" for a file that is not there.
TEST(FavouriteFile, CaseTwinReplacesTheExistingFileUnderItsName) {
  TempFolder folder;
  folder.Write("News.URL", "[InternetShortcut]\r\nURL=http://old/\r\n");
  WriteFavourite(folder / "news.url", "http://new/");
  EXPECT_EQ(folder.Read("News.URL"), FavouriteText("http://new/"));
  EXPECT_EQ(folder.Read("news.url"), "<missing>");
}

TEST(FavouriteFile, Failures) {
  TempFolder folder;
  EXPECT_THROW(WriteFavourite(folder / "x.url", "http://a/\nhttp://b/"), FavouriteError);
  EXPECT_EQ(folder.Read("x.url"), "<missing>");
  EXPECT_THROW(ReadFavourite(folder / "missing.url"), FavouriteError);
  folder.Write("short.url", "[InternetShortcut]\r\n");
  // One line gives no address, which is reported as an exception and so cannot be mistaken for an
  // empty address.
  EXPECT_THROW(ReadFavourite(folder / "short.url"), FavouriteError);
}

TEST(FavouriteFile, AHugeFileIsNoFavourite) {
  TempFolder folder;
  // Two gigabytes, sparse: the reader must not read it whole.
  folder.Write("huge.url", FavouriteText("http://a/"));
  // The 2 is widened first because 2 << 30 is 2,147,483,648, one more than a 32-bit int holds.
  std::filesystem::resize_file(folder / "huge.url", std::uintmax_t{2} << 30);
  try {
    ReadFavourite(folder / "huge.url");
    ADD_FAILURE() << "a huge file was read";
  } catch (const FavouriteError& error) {
    EXPECT_STREQ(error.what(), "The file is larger than 64 KiB, far more than a favourite holds.");
  }
  // The largest that is taken.
  folder.Write("full.url", FavouriteText("http://a/" + std::string(kLargestFavourite - 40, 'a')));
  // The text just written is 34 + 9 + (kLargestFavourite - 40) bytes, three over the limit.
  // Resizing cuts the last a and the CR LF, so the file lies exactly on the limit.
  std::filesystem::resize_file(folder / "full.url", kLargestFavourite);
  EXPECT_EQ(ReadFavourite(folder / "full.url").rfind("http://a/aaa", 0), 0u);
}

TEST(FavouriteFile, FailedWriteKeepsTheOldFavourite) {
  TempFolder folder;
  WriteFavourite(folder / "keep.url", "http://kept/");
  {
    // The limit lasts as long as this object, so the braces lift it before the checks below. The
    // new text would take 34 + 12 = 46 bytes.
    test::FileSizeLimit limit(16);
    EXPECT_THROW(WriteFavourite(folder / "keep.url", "http://lost/"), FavouriteError);
    // The other case leads to the same file by way of the case twin, and that way must keep the
    // old bytes as well.
    EXPECT_THROW(WriteFavourite(folder / "KEEP.URL", "http://lost/"), FavouriteError);
  }
  EXPECT_EQ(folder.Read("keep.url"), FavouriteText("http://kept/"));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"keep.url"}) << "no half-written file is left";
}

// One decoder reads old files and old names alike: GLib's, with the bytes it cannot read
// standing for what web browsers read them as.
TEST(Encodings, AnyBytesComeOutAsTheTextTheyStandFor) {
  // Texts with NUL bytes are given with their length; the bool chooses big-endian. The pair D83D
  // DE00 stands for 0x10000 + 0xF400 + 0x200 = 0x1F600. Bytes that Windows-1252 leaves undefined
  // become the control character of the same number, 0x81 giving U+0081, while a lone surrogate
  // becomes U+FFFD and an odd last byte is dropped.
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } rows[] = {
      {"Windows-1252", FromWindows1252("caf\xE9 \x80\x92"), "caf\u00E9 \u20AC\u2019"},
      {"its undefined bytes", FromWindows1252("\x81\x8D\x8F\x90\x9D!"), "\u0081\u008D\u008F\u0090\u009D!"},
      {"UTF-16LE", FromUtf16(std::string("h\0\xE9\0", 4), false), "h\u00E9"},
      {"UTF-16BE, a pair of surrogates", FromUtf16(std::string("\xD8\x3D\xDE\x00", 4), true), "\U0001F600"},
      {"UTF-16, a surrogate left alone at the end", FromUtf16(std::string("a\0\x00\xD8", 4), false), "a\uFFFD"},
      {"UTF-16, an odd last byte", FromUtf16(std::string("a\0b", 3), false), "a"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text, row.expected);
  }
}

TEST(LeftoverOf, Table) {
  const std::string whole = FavouriteText("http://example.com/");
  const std::string header = std::string(kFavouriteHeader) + "\r\n";
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
    Leftover leftover;
  } rows[] = {
      {"cut before a byte was written", "News.url.Ab3xY9", "", Leftover::Cut},
      {"cut in the header", "News.url.Ab3xY9", header.substr(0, 10), Leftover::Cut},
      {"cut in the address", "News.url.Ab3xY9", header + "http://exa", Leftover::Cut},
      {"cut in the last line end", "News.url.Ab3xY9", whole.substr(0, whole.size() - 1), Leftover::Cut},
      {"whole, cut before its rename", "News.url.Ab3xY9", whole, Leftover::Whole},
      {"of a copied shortcut's name", "News.URL.0aZ9bY", whole, Leftover::Whole},
      {"the favourite itself", "News.url", whole, Leftover::None},
      {"a user's copy of a system shortcut", "News.url.backup", "[InternetShortcut]\r\nURL=http://a/\r\n",
       Leftover::None},
      {"more than the writer writes", "News.url.Ab3xY9", whole + "more\r\n", Leftover::None},
      {"a lone LF", "News.url.Ab3xY9", header + "http://a/\n", Leftover::None},
      {"another header", "News.url.Ab3xY9", "[Other v1]\r\n", Leftover::None},
      {"five after the dot", "News.url.Ab3xY", whole, Leftover::None},
      {"seven after the dot", "News.url.Ab3xY9z", whole, Leftover::None},
      {"a sign after the dot", "News.url.Ab3-Y9", whole, Leftover::None},
      {"no name before the extension", ".url.Ab3xY9", whole, Leftover::None},
      {"a hidden file", ".News.url.Ab3xY9", whole, Leftover::None},
      {"another extension", "News.txt.Ab3xY9", whole, Leftover::None},
      {"no dot before the extension", "Newsurl.Ab3xY9", whole, Leftover::None},
      {"a download's temporary", "News.url.Ab3xY9.part", whole, Leftover::None},
      {"larger than a favourite", "News.url.Ab3xY9", header + std::string(kLargestFavourite, 'a') + "\r\n",
       Leftover::None},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LeftoverOf(row.file, row.bytes), row.leftover);
  }
  // Takes off the dot and the six characters after it and leaves the case alone.
  EXPECT_EQ(FavouriteOfLeftover("News.URL.0aZ9bY"), "News.URL");
}

// The names GLib's atomic write really makes, as the writer's temporaries are made.
TEST(LeftoverOf, TheWritersOwnTemporaryNames) {
  TempFolder folder;
  // The six characters are chosen at random, so one name would prove little.
  for (int i = 0; i < 20; ++i) {
    std::string path = folder / "News.url.XXXXXX";
    // Creates the file and overwrites the six X in the buffer, so path holds the real name
    // afterwards.
    const int fd = g_mkstemp(path.data());
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(LeftoverOf(Glib::path_get_basename(path), ""), Leftover::Cut) << path;
  }
}

TEST(ClearFavouriteLeftovers, LeftoversGoToTheTrashWholeOnesAreKeptAndNothingElseIsTouched) {
  TempFolder folder;
  const std::string whole = FavouriteText("http://saved.example/");
  // An old, cut file goes to the Trash. An old, whole one takes the favourite's name if that is
  // free, as for Saved.url, and goes to the Trash if it is taken, as for Kept.url. A recent one
  // stays, since its save may still be running. "backup" has six letters and fits the name
  // pattern, so it is the bytes that keep Notes.url.backup in place.
  const struct {
    const char* file;
    std::string bytes;
    bool old;
  } files[] = {
      {"Cut.url.Ab3xY9", "[Kivo Brow", true},
      {"Saved.url.Qw8rT1", whole, true},
      {"Kept.url", FavouriteText("http://kept.example/"), true},
      {"Kept.url.Zx1cV2", whole, true},
      {"Young.url.Mn4bV5", "", false},
      {"Notes.url.backup", "the user's own", true},
      {"Other.txt", "", true},
  };
  const auto now = std::chrono::system_clock::now();
  for (const auto& file : files) {
    folder.Write(file.file, file.bytes);
    // The ages are counted from the same now that is passed to the clearing below, so they do not
    // depend on how long this loop takes.
    const auto when = std::chrono::system_clock::to_time_t(now - (file.old ? std::chrono::hours(1) : std::chrono::seconds(0)));
    const utimbuf times{when, when};
    ASSERT_EQ(utime((folder / file.file).c_str(), &times), 0) << file.file;
  }
  ClearFavouriteLeftovers(folder.path(), now);
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{"Kept.url", "Notes.url.backup", "Other.txt", "Saved.url", "Young.url.Mn4bV5"}));
  EXPECT_EQ(folder.Read("Saved.url"), whole);
  EXPECT_EQ(folder.Read("Kept.url"), FavouriteText("http://kept.example/"));
  // The save that could not take its name, and the one cut short, are in the Trash, not lost:
  // a name alone cannot prove that nobody made the file.
  const auto trashed = [](const char* file) {
    // Throws if the file is not there, so a leftover that was deleted outright fails the test.
    return Glib::file_get_contents(Glib::build_filename(Glib::get_user_data_dir(), "Trash", "files", file));
  };
  EXPECT_EQ(trashed("Kept.url.Zx1cV2"), whole);
  EXPECT_EQ(trashed("Cut.url.Ab3xY9"), "[Kivo Brow");
  EXPECT_EQ(folder.Read("Notes.url.backup"), "the user's own");
}

TEST(ClearFavouriteLeftovers, AMissingFolderIsNoMatter) {
  TempFolder folder;
  // The call must neither throw nor create the folder, hence the empty listing.
  ClearFavouriteLeftovers(folder / "Favorites", std::chrono::system_clock::now());
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace kivo
