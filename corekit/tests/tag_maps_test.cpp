/*
 * Checks CTagMaps, and the CLookupList and CTextPair containers, against a second copy of the tag
 * table (kRows) and the genre list (kGenres) kept here. The table tests walk kRows in both
 * directions: each name must lead to its row's key, and each key to the names of the first row
 * that fills the column. The registry tests share the static CTagMaps::sMaps with all other tables
 * in the process, so they depend on no table being alive when they start. The call to Registered()
 * in the last test leaves a table registered, so tests that need sMaps null must run before it.
 */
#include "corekit/persist/TagMaps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An atom written as its four characters, first character most significant.
LONG Atom(const char* chars) {
  // Zero stands for no atom, the same value the maps return when a key has none.
  if (!chars) return 0;
  DWORD v = 0;
  // Exactly four characters are read, with no check for an earlier terminator. The unsigned char
  // cast matters for 0xA9: as a negative char it would set the high bits of v. "trkn" gives
  // 0x74726B6E.
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(chars[i]);
  // Atoms that begin with 0xA9 exceed the positive range of LONG and come out negative, so
  // expected values must be cast to LONG as well.
  return static_cast<LONG>(v);
}

// One expected table entry. Row order is part of the expectation, because it decides which name a
// repeated key gives back and the index of each list entry.
struct Row {
  // Not unique: COM and TCO each have two rows, and the second row of each has neither display nor
  // id3.
  const char* key;
  const char* display;  // null: the row has none
  const char* id3;
  // Filled in every row and never repeated, so the tests use it without a null check and as the
  // trace label.
  const char* wm;
  // The literals are split after "\xA9" because a hex escape swallows any hex digits that follow,
  // such as the c of "cpy".
  const char* qt;
  const char* mp4;
};

// The tag table, row by row.
const Row kRows[] = {
    {"TP1", "Artist", "TPE1", "Author",
     "\xA9"
     "aut",
     "\xA9"
     "ART"},
    {"TCR", "Copyright", "TCOP", "Copyright",
     "\xA9"
     "cpy",
     "\xA9"
     "cpy"},
    {"WCP", "Copyright URL", "WCOP", "CopyrightURL", nullptr, nullptr},
    {"COM", "Comments", "COMM", "Description",
     "\xA9"
     "cmt",
     "\xA9"
     "cmt"},
    {"TT2", "Title", "TIT2", "Title",
     "\xA9"
     "nam",
     "\xA9"
     "nam"},
    {"TP2", "Album Artist", "TPE2", "WM/AlbumArtist",
     "\xA9"
     "ART",
     "aART"},
    {"TAL", "Album Title", "TALB", "WM/AlbumTitle",
     "\xA9"
     "alb",
     "\xA9"
     "alb"},
    {"WAF", "Audio File URL", "WOAF", "WM/AudioFileURL",
     "\xA9"
     "url",
     "\xA9"
     "url"},
    {"WAS", "Audio Source URL", "WOAS", "WM/AudioSourceURL", nullptr, nullptr},
    {"WAR", "Arist URL", "WOAR", "WM/AuthorURL", nullptr, nullptr},
    {"COM", nullptr, nullptr, "WM/Comments",
     "\xA9"
     "des",
     "\xA9"
     "des"},
    {"TCM", "Composer", "TCOM", "WM/Composer",
     "\xA9"
     "com",
     "\xA9"
     "com"},
    {"TP3", "Conductor", "TPE3", "WM/Conductor", nullptr, nullptr},
    {"TT1", "Content Group", "TIT1", "WM/ContentGroupDescription", nullptr, nullptr},
    {"TCO", "Genre", "TCON", "WM/Genre",
     "\xA9"
     "gen",
     "\xA9"
     "gen"},
    {"TCO", nullptr, nullptr, "WM/GenreID", "genr", "genr"},
    {"TLA", "Language", "TLAN", "WM/Language", nullptr, nullptr},
    {"TOT", "Original Album", "TOAL", "WM/OriginalAlbumTitle",
     "\xA9"
     "src",
     "\xA9"
     "src"},
    {"TOA", "Original Artist", "TOPE", "WM/OriginalArtist",
     "\xA9"
     "ope",
     "\xA9"
     "ope"},
    {"TOF", "Original File", "TOFN", "WM/OriginalFilename", nullptr, nullptr},
    {"TOL", "Original Lyricist", "TOLY", "WM/OriginalLyricist", nullptr, nullptr},
    {"TOR", "Original Release Year", "TORY", "WM/OriginalReleaseYear", nullptr, nullptr},
    {"TPA", "Part of Set", "TPOS", "WM/PartOfSet", nullptr, "disk"},
    {"TPB", "Publisher", "TPUB", "WM/Publisher", nullptr, nullptr},
    {"TRN", "Radio Station", "TRSN", "WM/RadioStationName", nullptr, nullptr},
    {"TRO", "Radio Station Owner", "TRSO", "WM/RadioStationOwner", nullptr, nullptr},
    {"TT3", "Sub Title", "TIT3", "WM/SubTitle", nullptr, nullptr},
    {"TRK", "Track Number", "TRCK", "WM/TrackNumber",
     "\xA9"
     "trk",
     "trkn"},
    {"TXT", "Writer", "TEXT", "WM/Writer",
     "\xA9"
     "wrt",
     "\xA9"
     "wrt"},
    {"TYE", "Year", "TYER", "WM/Year",
     "\xA9"
     "day",
     "\xA9"
     "day"},
};

// The index is the genre number. Names are compared character by character, so a spelling changed
// in the table must be changed here too. They must also stay distinct, since the test looks up
// each id by its name.
const char* const kGenres[128] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "Acapella",
    "Euro-House",
    "Dance Hall",
    "Remix",
    "Cover",
};

// The first row that carries a name in the given column for the key.
const Row* FirstRowWith(const char* key, const char* Row::*column) {
  // The column is a pointer to member, so one search serves all five name columns. Rows of the key
  // with a null column are passed over: for TCO and qt the first row answers with its gen atom,
  // not the second with "genr".
  for (const Row& r : kRows)
    if (std::string(r.key) == key && r.*column) return &r;
  // Reached for a key whose rows all leave the column empty, such as TPA with qt.
  return nullptr;
}

// Google Test builds a new fixture for each test, so each starts with a freshly filled table, and
// that table's registration ends with the test.
class TagMapsTest : public ::testing::Test {
 protected:
  CTagMaps maps;
};

// Names to keys. Several names may share a key: "Description" and "WM/Comments" both give COM.
// Null columns are skipped because there is no name to look up.
TEST_F(TagMapsTest, EveryNameTranslatesToItsKey) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.wm);
    if (r.display) {
      EXPECT_STREQ(maps.GetTagFromFriendly(r.display), r.key);
    }
    if (r.id3) {
      EXPECT_STREQ(maps.GetTagFromId3(r.id3), r.key);
    }
    EXPECT_STREQ(maps.GetTagFromWm(r.wm), r.key);
    if (r.qt) {
      EXPECT_STREQ(maps.GetTagFromQt(Atom(r.qt)), r.key);
    }
    if (r.mp4) {
      EXPECT_STREQ(maps.GetTagFromMp4(Atom(r.mp4)), r.key);
    }
  }
}

// Keys to names. A repeated key is checked on both of its rows with the same expectation, so the
// second COM row still expects "Description", not its own "WM/Comments".
TEST_F(TagMapsTest, EveryKeyTranslatesToItsFirstRowsNames) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.key);
    const Row* first = FirstRowWith(r.key, &Row::wm);
    // The result is used without a null check here and for display and id3, which holds only while
    // each key has at least one row filling those columns. A new key without them would crash the
    // test.
    EXPECT_STREQ(maps.GetWmText(r.key), first->wm);
    const Row* display = FirstRowWith(r.key, &Row::display);
    EXPECT_STREQ(maps.GetFriendlyText(r.key), display->display);
    EXPECT_STREQ(maps.GetId3Text(r.key), FirstRowWith(r.key, &Row::id3)->id3);
    const Row* qt = FirstRowWith(r.key, &Row::qt);
    // A key without an atom must give 0: TPA has no qt atom but does have the mp4 atom "disk".
    EXPECT_EQ(maps.GetQtTag(r.key), qt ? Atom(qt->qt) : 0);
    const Row* mp4 = FirstRowWith(r.key, &Row::mp4);
    EXPECT_EQ(maps.GetMp4Tag(r.key), mp4 ? Atom(mp4->mp4) : 0);
    // kRows has no column for this name, so the built-in table must answer with empty text for
    // each key.
    EXPECT_STREQ(maps.GetRmText(r.key), "");
  }
}

// A row without a name takes no place in that list, so each counter advances only on filled
// columns. The 30 rows give 28 display names, 16 qt atoms and 17 mp4 atoms.
TEST_F(TagMapsTest, ListsKeepTableOrder) {
  int display = 0, qt = 0, mp4 = 0;
  for (const Row& r : kRows) {
    if (r.display) {
      EXPECT_STREQ(maps.GetFriendly(display++), r.display);
    }
    if (r.qt) {
      // An int argument selects the overload that returns the pair at that index; a text argument
      // returns the atom for a key.
      CTextPair* pair = maps.GetQtTag(qt++);
      ASSERT_NE(pair, nullptr);
      EXPECT_EQ(pair->GetFourccName(), Atom(r.qt));
      EXPECT_STREQ(pair->GetValue(), r.key);
    }
    if (r.mp4) {
      CTextPair* pair = maps.GetMp4Tag(mp4++);
      ASSERT_NE(pair, nullptr);
      EXPECT_EQ(pair->GetFourccName(), Atom(r.mp4));
    }
  }
  EXPECT_EQ(maps.GetFriendlyCount(), display);
  EXPECT_EQ(maps.GetQtTagCount(), qt);
  EXPECT_EQ(maps.GetMp4TagCount(), mp4);
  // Indexes outside the list, whether one past the end or negative, give a null pair, while the
  // display list gives empty text.
  EXPECT_EQ(maps.GetQtTag(qt), nullptr);
  EXPECT_EQ(maps.GetMp4Tag(-1), nullptr);
  EXPECT_STREQ(maps.GetFriendly(display), "");
}

TEST_F(TagMapsTest, NamedExamples) {
  EXPECT_STREQ(maps.GetTagFromId3("TPE1"), "TP1");
  EXPECT_STREQ(maps.GetId3Text("TP1"), "TPE1");
  EXPECT_STREQ(maps.GetTagFromWm("WM/Comments"), "COM");
  EXPECT_STREQ(maps.GetWmText("COM"), "Description");
  // 0xA9 followed by c, m, t: the first COM row wins over the later one with "des".
  EXPECT_EQ(maps.GetQtTag("COM"), static_cast<LONG>(0xA9636D74));
  EXPECT_EQ(maps.GetQtTag("TCO"), static_cast<LONG>(0xA967656E));
  EXPECT_EQ(maps.GetQtTag("TRK"), static_cast<LONG>(0xA974726B));
  // No cast is needed here, because the first byte is below 0x80 and the value fits a positive
  // LONG.
  EXPECT_EQ(maps.GetMp4Tag("TRK"), 0x74726B6E);
  EXPECT_STREQ(maps.GetTagFromMp4(0x74726B6E), "TRK");
}

TEST_F(TagMapsTest, UnknownAndNullGiveEmptyTextOrZero) {
  EXPECT_STREQ(maps.GetTagFromId3("XXXX"), "");
  EXPECT_STREQ(maps.GetTagFromId3(nullptr), "");
  EXPECT_STREQ(maps.GetTagFromQt(0), "");
  EXPECT_STREQ(maps.GetTagFromMp4(0x12345678), "");
  EXPECT_STREQ(maps.GetFriendlyText(nullptr), "");
  EXPECT_EQ(maps.GetQtTag("ZZZ"), 0);
  // nullptr cannot convert to int, so this reaches the overload that takes a key.
  EXPECT_EQ(maps.GetMp4Tag(nullptr), 0);
  // The text form looks up an id, and genre 126 has the id "RX", so "126" is unknown. The int form
  // takes an index, for which 126 would be valid.
  EXPECT_STREQ(maps.GetGenre("126"), "");
  EXPECT_STREQ(maps.GetGenreId(nullptr), "");
  EXPECT_STREQ(maps.GetGenre(128), "");
}

TEST_F(TagMapsTest, GenresInOrder) {
  // An assertion, because the loop below indexes up to 127.
  ASSERT_EQ(maps.GetGenreCount(), 128);
  for (int i = 0; i < 128; ++i) {
    EXPECT_STREQ(maps.GetGenre(i), kGenres[i]) << i;
    // Ids are the decimal index except for the last two: 126 is "RX" (Remix) and 127 is "CR"
    // (Cover).
    std::string id = i == 126 ? "RX" : i == 127 ? "CR" : std::to_string(i);
    EXPECT_STREQ(maps.GetGenre(id.c_str()), kGenres[i]);
    EXPECT_STREQ(maps.GetGenreId(kGenres[i]), id.c_str());
  }
  EXPECT_STREQ(maps.GetGenre("17"), "Rock");
  EXPECT_STREQ(maps.GetGenreId("Cover"), "CR");
}

TEST(TagMapsRegistryTest, FirstTableRegistersUntilDestroyed) {
  // A table still registered from earlier would keep the registration and make the checks below
  // fail.
  ASSERT_EQ(CTagMaps::sMaps, nullptr);
  {
    CTagMaps first;
    EXPECT_EQ(CTagMaps::sMaps, &first);
    {
      // A table built while another is registered neither replaces it nor, when destroyed, clears
      // the registration.
      CTagMaps second;
      EXPECT_EQ(CTagMaps::sMaps, &first);
    }
    EXPECT_EQ(CTagMaps::sMaps, &first);
  }
  EXPECT_EQ(CTagMaps::sMaps, nullptr);
}

TEST(TagMapsRowTest, AddTagSkipsMissingNamesAndKeys) {
  CTagMaps maps;
  int friendly = maps.GetFriendlyCount();
  // A null key drops the whole row, even though all its names are given.
  maps.AddTag(nullptr, "Nobody", "XNOB", "WM/Nobody", 1, 1, "rm");
  EXPECT_EQ(maps.GetFriendlyCount(), friendly);
  EXPECT_STREQ(maps.GetTagFromWm("WM/Nobody"), "");
  // With a key present, each null name or zero atom is skipped on its own, so only the last name
  // is stored.
  maps.AddTag("XYZ", nullptr, nullptr, nullptr, 0, 0, "Real Name");
  EXPECT_EQ(maps.GetFriendlyCount(), friendly);
  EXPECT_STREQ(maps.GetTagFromRm("Real Name"), "XYZ");
  EXPECT_STREQ(maps.GetRmText("XYZ"), "Real Name");
  // A genre needs both id and name; with either one null the count stays at 128.
  maps.AddGenre("200", nullptr);
  maps.AddGenre(nullptr, "Nothing");
  EXPECT_EQ(maps.GetGenreCount(), 128);
}

TEST(LookupListTest, AddReplacesByNameAndFindsByValue) {
  CLookupList list;
  list.AddLookup("a", "1");
  list.AddLookup("b", "2");
  list.AddLookup("c", "1");
  // Adding a name again overwrites its value in place of adding an entry. The value "1" then
  // belongs to "c" alone, which is why the search by value below gives "c".
  list.AddLookup("a", "3");
  EXPECT_EQ(list.GetLookupCount(), 3);
  EXPECT_STREQ(list.GetValue("a"), "3");
  EXPECT_EQ(list.GetValue("A"), nullptr);  // case-sensitive
  EXPECT_STREQ(list.GetName("1"), "c");
  EXPECT_EQ(list.GetName("9"), nullptr);
  EXPECT_EQ(list.GetLookup(3), nullptr);
  EXPECT_EQ(list.GetLookup(-1), nullptr);

  // An entry named by an atom goes into the same list as those named by text, bringing the count
  // to four.
  list.AddLookup(static_cast<LONG>(0x74726B6E), "TRK");
  EXPECT_EQ(list.GetFourcc("TRK"), 0x74726B6E);
  ASSERT_NE(list.Find(static_cast<LONG>(0x74726B6E)), nullptr);
  EXPECT_EQ(list.GetFourcc("none"), 0);

  // The copy must hold its own entries, since they have to survive the reset of the original.
  CLookupList copy(list);
  list.Reset();
  EXPECT_EQ(list.GetLookupCount(), 0);
  EXPECT_EQ(copy.GetLookupCount(), 4);
  EXPECT_STREQ(copy.GetValue("b"), "2");
}

TEST(LookupListTest, TextPairKeepsCopies) {
  std::string name = "name";
  CTextPair pair;
  EXPECT_STREQ(pair.GetName(), "");
  EXPECT_STREQ(pair.GetValue(), "");
  pair.SetName(name.c_str());
  // Changing the source string shows that the pair does not merely keep the pointer it was given.
  name[0] = 'X';
  EXPECT_STREQ(pair.GetName(), "name");
  pair.SetFourccName(0x74726B6E);
  EXPECT_EQ(pair.GetFourccName(), 0x74726B6E);
}

// Registered gives the registered table; while none is, a shared one that
// stays registered whatever other tables come and go (a filter's own table
// used to take the registration with it when the filter went).
TEST(TagMapsRegistryTest, RegisteredGivesTheRegisteredTableElseOneThatStays) {
  {
    CTagMaps host;
    EXPECT_EQ(&CTagMaps::Registered(), &host);
  }
  ASSERT_EQ(CTagMaps::sMaps, nullptr);
  // With no table registered this call supplies one, and sMaps stays set for the rest of the run.
  CTagMaps& shared = CTagMaps::Registered();
  EXPECT_EQ(CTagMaps::sMaps, &shared);
  {
    CTagMaps other;
    EXPECT_EQ(&CTagMaps::Registered(), &shared);
  }
  EXPECT_EQ(CTagMaps::sMaps, &shared);
  EXPECT_STREQ(shared.GetGenre("17"), "Rock");
}

}  // namespace
