#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "favourites/favourite_file.h"
#include "support/temp_folder.h"

namespace kivo {
namespace {

using test::TempFolder;

TEST(FavouriteText, ProgramsOwnFormToTheByte) {
  EXPECT_EQ(FavouriteText("http://example.com/"),
            "[Kivo Browser v1.8 usage only]\r\nhttp://example.com/\r\n");
  EXPECT_EQ(kFavouriteHeader.size(), 30u);
  EXPECT_EQ(FavouriteText("").size(), 34u);
  EXPECT_EQ(FavouriteText("héllo").size(), 34u + 6u);  // UTF-8 bytes, no byte-order mark
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  const char* address;  // null: the file ends too early
};

const ReaderCase kReaderCases[] = {
    {"own form", "[Kivo Browser v1.8 usage only]\r\nhttp://a.example/\r\n", "http://a.example/"},
    {"own form keeps = and commas", "[Kivo Browser v1.8 usage only]\r\nhttp://a/?q=1,2&r=3\r\n",
     "http://a/?q=1,2&r=3"},
    {"own form, empty address", "[Kivo Browser v1.8 usage only]\r\n\r\n", ""},
    {"system shortcut", "[InternetShortcut]\r\nURL=http://b.example/\r\nIconIndex=0\r\n", "http://b.example/"},
    {"system shortcut keeps later = and commas", "[InternetShortcut]\r\nURL=http://b/?x=1,2\r\n", "http://b/?x=1,2"},
    {"section ahead of the URL section", "[DEFAULT]\r\nBASEURL=http://c.example/\r\n[InternetShortcut]\r\nURL=http://d/\r\n",
     "http://c.example/"},
    {"key with nothing after =", "[InternetShortcut]\r\nURL=\r\n", ""},
    {"URL line third gives the second line", "[InternetShortcut]\r\nIconIndex=1\r\nURL=http://e/\r\n", "1"},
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
    {"empty file", "", nullptr},
};

TEST(FavouriteAddress, Table) {
  for (const ReaderCase& row : kReaderCases) {
    SCOPED_TRACE(row.name);
    const auto address = FavouriteAddress(row.bytes);
    if (row.address) {
      ASSERT_TRUE(address.has_value());
      EXPECT_EQ(*address, row.address);
    } else {
      EXPECT_FALSE(address.has_value());
    }
  }
}

TEST(FavouriteFile, WriteReadAndReplace) {
  TempFolder folder;
  WriteFavourite(folder / "a.url", "http://first/");
  WriteFavourite(folder / "a.url", "http://second/?a=b,c");
  EXPECT_EQ(folder.Read("a.url"), "[Kivo Browser v1.8 usage only]\r\nhttp://second/?a=b,c\r\n");
  EXPECT_EQ(ReadFavourite(folder / "a.url"), "http://second/?a=b,c");
}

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
  EXPECT_THROW(ReadFavourite(folder / "short.url"), FavouriteError);
}

TEST(FavouriteFile, FailedWriteKeepsTheOldFavourite) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempFolder folder;
  WriteFavourite(folder / "keep.url", "http://kept/");
  ASSERT_EQ(chmod(folder.path().c_str(), 0500), 0);
  EXPECT_THROW(WriteFavourite(folder / "keep.url", "http://lost/"), FavouriteError);
  EXPECT_EQ(folder.Read("keep.url"), FavouriteText("http://kept/"));
}

}  // namespace
}  // namespace kivo
