// The tag parsers on tags built byte by byte: ID3v2.2, 2.3 and 2.4 frames in
// every text encoding, sizes that lie, ID3v1 and the MPEG-4 item list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "datakit/MediaTags.h"
#include "graphengine/graph/TagReaders.h"
#include "graphengine/testing/id3_builder.h"

namespace {

using namespace id3test;

// "ID=value" of every tag, in list order, joined by "|".
std::string Listed(const CMediaTags& tags) {
  std::string out;
  for (int i = 0; i < tags.GetValueCount(); ++i) {
    if (!out.empty()) out += "|";
    out += tags.GetValue(i)->GetName().str() + "=" + tags.GetValue(i)->GetValue().str();
  }
  return out;
}

// Tags in list order (friendly-name order): Album Title, Artist, Comments,
// Genre, Title, Track Number, Year.
std::string ParseFile(const std::string& bytes) {
  CMediaTags tags;
  CMemoryTagInput input(bytes.data(), bytes.size());
  // The order decides which tag wins: ID3v1 is read last and replaces what ID3v2 gave, but only
  // where it has a text. Album "V2" becomes "V1", while an empty ID3v1 title leaves the long ID3v2
  // title in place.
  UTagParsers::ParseId3v2(input, tags);
  UTagParsers::ParseId3v1(input, tags);
  return Listed(tags);
}

class Tags : public ::testing::Test {
 protected:
  // The parsers look tags up through `CTagMaps::sMaps`, so a table has to be alive while they run.
  // The test at the end of the file does without the fixture, and there the same kind of bytes
  // gives an empty list.
  CTagMaps mMaps;
};

struct SCase {
  const char* what;
  std::string bytes;
  std::string expected;
};

// The length 4 is given because the last of these bytes is NUL and would be cut off. At 404 bytes
// the block is longer than the 128 bytes of an ID3v1 tag, so a search at its end meets only zeros.
std::string Audio() { return std::string("\xFF\xFB\x90\x00", 4) + std::string(400, '\0'); }

// Tags come out under the three-letter ids of 2.2 whatever the version, so TIT2 is listed as TT2.
// The order is that of the list, not of the file: the first row writes TT2, TP1, TAL and expects
// TAL, TP1, TT2. Frame flags are read by version too: 0x80 drops a frame in 2.3 but not in 2.4,
// where 0x04 does.
TEST_F(Tags, Id3v2FramesOfEachVersionAndEncodingBecomeUtf8Tags) {
  const std::string e = "\xC3\xA9";  // é in UTF-8
  // Literals with a NUL inside carry an explicit length. Frame sizes are plain big-endian in 2.3
  // but 7-bit groups in 2.4, hence the row with 200 characters: 200 is 01 48 in groups (128 + 72),
  // and read as plain bytes that would be 328. The extended headers differ likewise: size 6 stands
  // for 4 + 6 = 10 bytes in 2.3, but for 6 in all in 2.4. 0x0FFFFFFF is the largest size that four
  // 7-bit groups hold.
  const SCase cases[] = {
      {"2.2, three text frames",
       Tag(2).Frame("TT2", Latin1Text("Song")).Frame("TP1", Latin1Text("Band")).Frame("TAL", Latin1Text("LP")).Bytes() +
           Audio(),
       "TAL=LP|TP1=Band|TT2=Song"},
      {"2.3, Latin-1 beyond ASCII", Tag(3).Frame("TIT2", Latin1Text("Caf\xE9")).Bytes(), "TT2=Caf\xC3\xA9"},
      {"2.3, UTF-16 with a little-endian mark", Tag(3).Frame("TIT2", Utf16Text(u"Caf\u00e9\u266b", true)).Bytes(),
       "TT2=Caf\xC3\xA9\xE2\x99\xAB"},
      {"2.3, UTF-16 without a mark", Tag(3).Frame("TPE1", Utf16Text(u"Band", false)).Bytes(), "TP1=Band"},
      {"2.3, UTF-16 with a big-endian mark",
       Tag(3).Frame("TALB", std::string(1, '\1') + Utf16Bytes(u"Caf\u00e9", true, true)).Bytes(), "TAL=Caf\xC3\xA9"},
      {"2.4, UTF-16 big-endian and UTF-8, sizes in 7-bit groups",
       Tag(4).Frame("TIT2", Utf8Text(std::string(200, 'x'))).Frame("TPE1", Utf16BigEndianText(u"Caf\u00e9")).Bytes(),
       "TP1=Caf\xC3\xA9|TT2=" + std::string(200, 'x')},
      {"a text ends at its first NUL", Tag(3).Frame("TIT2", Latin1Text(std::string("One\0Two", 7))).Bytes(), "TT2=One"},
      {"UTF-16 ends at its first 16-bit NUL",
       Tag(3).Frame("TIT2", std::string(1, '\1') + Utf16Bytes(std::u16string(u"A\0B", 3), false, true)).Bytes(),
       "TT2=A"},
      {"a Latin-1 comment after its description",
       Tag(3).Frame("COMM", std::string("\0eng", 4) + std::string("desc\0Nice", 9)).Bytes(), "COM=Nice"},
      {"a UTF-16 comment",
       Tag(3)
           .Frame("COMM", std::string("\1eng", 4) + Utf16Bytes(u"d", false, true) + std::string(2, '\0') +
                              Utf16Bytes(u"Caf\u00e9", false, true))
           .Bytes(),
       "COM=Caf\xC3\xA9"},
      {"a comment without the end of its description", Tag(3).Frame("COMM", std::string("\0eng", 4) + "no end").Bytes(),
       ""},
      {"genres by number, by name, unknown", Tag(3).Frame("TCON", Latin1Text("(17)")).Bytes(), "TCO=Rock"},
      {"a known genre name", Tag(3).Frame("TCON", Latin1Text("Rock")).Bytes(), "TCO=Rock"},
      {"an unknown genre name adds nothing", Tag(3).Frame("TCON", Latin1Text("Nonsense")).Bytes(), ""},
      {"an unknown encoding adds nothing", Tag(3).Frame("TIT2", std::string("\x07Song", 5)).Bytes(), ""},
      {"compressed and encrypted frames are skipped",
       Tag(3)
           .Frame("TIT2", Latin1Text("Packed"), 0x80)
           .Frame("TPE1", Latin1Text("Secret"), 0x40)
           .Frame("TALB", Latin1Text("Plain"))
           .Bytes(),
       "TAL=Plain"},
      {"2.4 marks compression in other bits",
       Tag(4).Frame("TIT2", Latin1Text("Packed"), 0x04).Frame("TPE1", Latin1Text("Kept"), 0x80).Bytes(), "TP1=Kept"},
      {"frames the table does not know are skipped",
       Tag(3).Frame("APIC", std::string(50, 'p')).Frame("TIT2", Latin1Text("After")).Bytes(), "TT2=After"},
      {"a picture frame of 2.3 is the cover",
       Tag(3)
           .Frame("APIC", std::string("\0image/jpeg\0\3\0\xFF\xD8\xFF\xE0" "abc", 21))
           .Frame("TIT2", Latin1Text("After"))
           .Bytes(),
       "PIC=data:image/jpeg;base64,/9j/4GFiYw==|TT2=After"},
      {"a picture frame of 2.2 with a UTF-16 description is the cover",
       Tag(2).Frame("PIC", std::string("\1PNG\3\xFF\xFE" "d\0\0\0\x89PNG\r\n\x1A\n", 19)).Bytes(),
       "PIC=data:image/png;base64,iVBORw0KGgo="},
      {"2.3 extended header: its size does not count itself",
       Tag(3, 0x40).Raw(BigEndian(6, 4) + std::string(6, '\0')).Frame("TIT2", Latin1Text("Ext")).Bytes(), "TT2=Ext"},
      {"2.4 extended header: its size counts itself",
       Tag(4, 0x40).Raw(SyncSafe(6) + std::string(2, '\0')).Frame("TIT2", Latin1Text("Ext")).Bytes(), "TT2=Ext"},
      {"2.3 padding named by the extended header is not walked",
       Tag(3, 0x40)
           .Raw(BigEndian(10, 4) + std::string(2, '\0') + BigEndian(12, 4) + std::string(4, '\0'))
           .Frame("TIT2", Latin1Text("Ext"))
           .Raw(std::string(12, '\0'))
           .Bytes(),
       "TT2=Ext"},
      {"sizes 0 and 1 in 2.2: frames without a text are passed over",
       Tag(2).Frame("TT2", "").Frame("TP1", std::string(1, '\0')).Frame("TAL", Latin1Text("LP")).Bytes(), "TAL=LP"},
      {"sizes 1 and 0 in 2.3: an encoding byte alone gives nothing, size 0 ends the walk",
       Tag(3).Frame("TALB", std::string(1, '\0')).Frame("TPE1", "").Frame("TIT2", Latin1Text("Never")).Bytes(), ""},
      {"a frame reaching past the tag ends the walk",
       Tag(3).Frame("TPE1", Latin1Text("Kept")).Raw("TIT2" + BigEndian(1000, 4) + std::string(2, '\0') + "\0x").Bytes(),
       "TP1=Kept"},
      {"a tag size beyond the file is bounded by the file", Tag(3).Frame("TIT2", Latin1Text("Short")).Bytes(0x0FFFFFFF),
       "TT2=Short"},
      {"a header cut short", std::string("ID3\3\0\0", 6), ""},
      {"versions other than 2, 3 and 4 have no frames", Tag(5).Frame("TIT2", Latin1Text("Five")).Bytes(), ""},
      {"no tag at all", Audio(), ""},
  };
  for (const SCase& c : cases) EXPECT_EQ(ParseFile(c.bytes), c.expected) << c.what;
}

// The comment field has 30 bytes. A track number takes the last one and needs a zero before it, so
// 28 characters still leave room for track 7, while 30 fill the field and no track is reported.
// Genre 17 gives "Rock" just as "(17)" does in ID3v2; 255 stands for none.
TEST_F(Tags, Id3v1FieldsTrackAndGenreAndBothVersionsInOneFile) {
  const SCase cases[] = {
      {"a 28-character comment leaves room for the track",
       Audio() + Id3v1("Title", "Artist", "Album", "1999", std::string(28, 'c'), 7, 17),
       "TAL=Album|TP1=Artist|COM=" + std::string(28, 'c') + "|TCO=Rock|TT2=Title|TRK=7|TYE=1999"},
      {"a 30-character comment has no track", Audio() + Id3v1("T", "", "", "", std::string(30, 'c'), 0, 255),
       "COM=" + std::string(30, 'c') + "|TT2=T"},
      {"genre 255 adds nothing, Latin-1 becomes UTF-8", Audio() + Id3v1("Caf\xE9", "", "", "", "", 1, 255),
       "TT2=Caf\xC3\xA9|TRK=1"},
      {"ID3v2 first, then ID3v1 where it has a text",
       Tag(3).Frame("TIT2", Latin1Text("A long title of more than thirty characters"))
               .Frame("TALB", Latin1Text("V2"))
               .Bytes() +
           Audio() + Id3v1("", "", "V1", "", "", 2, 255),
       "TAL=V1|TT2=A long title of more than thirty characters|TRK=2"},
      {"no TAG", Audio() + std::string(128, 'x'), ""},
      {"shorter than a tag", std::string("TAG"), ""},
  };
  for (const SCase& c : cases) EXPECT_EQ(ParseFile(c.bytes), c.expected) << c.what;
  // ParseFile drops the parsers' results, so the false for a file without a tag is checked here on
  // its own.
  CMediaTags tags;
  std::string none = Audio();
  CMemoryTagInput input(none.data(), none.size());
  EXPECT_FALSE(UTagParsers::ParseId3v1(input, tags));
}

std::string ParseMovie(const std::string& bytes) {
  CMediaTags tags;
  CMemoryTagInput input(bytes.data(), bytes.size());
  UTagParsers::ParseMp4(input, tags);
  return Listed(tags);
}

TEST_F(Tags, TheMovieItemListGivesTextAndNumberItems) {
  const std::string title = Item("\xA9nam", 1, "Caf\xC3\xA9");
  // Track 5 of 12, each a 16-bit big-endian number, after two zero bytes. Only the 5 is expected
  // in the tag; the total is left out.
  const std::string track = Item("trkn", 0, std::string("\0\0\0\x05\0\x0C\0\0", 8));
  // "\xA9" and "alb" are separate literals because the hex escape would take the "a" as another
  // digit. An atom's header is 8 bytes, a size and a type, so size 4 cannot be stepped over and
  // the track after it is never reached. Size 1 puts the real size in the 8 bytes after the type,
  // which makes that header 16 bytes; size 0 means up to the end of the file. The four zero bytes
  // at the start of 'meta' are its version and flags; without them the list is not found.
  const SCase cases[] = {
      {"text and track number", Movie(title + track), "TT2=Caf\xC3\xA9|TRK=5"},
      {"an item whose first child is not 'data' is ignored",
       Movie(Atom("\xA9"
                  "alb",
                  Atom("name", std::string(12, 'x'))) +
             title),
       "TT2=Caf\xC3\xA9"},
      {"a type indicator other than 0 and 1 is skipped", Movie(Item("\xA9nam", 13, "jpeg")), ""},
      {"a number too short for its item gives no tag", Movie(Item("trkn", 0, std::string(2, '\0'))), ""},
      {"an atom smaller than its header ends the walk", Movie(title + BigEndian(4, 4) + "trkn" + track),
       "TT2=Caf\xC3\xA9"},
      {"an item reaching past its list ends the walk",
       Movie(title + BigEndian(4000, 4) +
             "\xA9"
             "alb"),
       "TT2=Caf\xC3\xA9"},
      {"a 'data' atom larger than its item is not read",
       Movie(Atom("\xA9nam", BigEndian(400, 4) + "data" + std::string(8, '\0') + "x")), ""},
      {"a 'meta' atom without version and flags is skipped",
       Atom("moov", Atom("udta", Atom("meta", Atom("ilst", title)))), ""},
      {"a movie atom with a 64-bit size",
       BigEndian(1, 4) + "moov" + BigEndian(0, 4) +
           BigEndian(uint32_t(16 + Atom("udta", Atom("meta", std::string(4, '\0') + Atom("ilst", title))).size()), 4) +
           Atom("udta", Atom("meta", std::string(4, '\0') + Atom("ilst", title))),
       "TT2=Caf\xC3\xA9"},
      {"a movie atom of size 0 reaches the end of the file",
       BigEndian(0, 4) + "moov" + Atom("udta", Atom("meta", std::string(4, '\0') + Atom("ilst", title))),
       "TT2=Caf\xC3\xA9"},
      {"no movie", Atom("ftyp", "isom") + Atom("mdat", std::string(100, '\0')), ""},
  };
  for (const SCase& c : cases) EXPECT_EQ(ParseMovie(c.bytes), c.expected) << c.what;
}

TEST(TagsWithoutTables, NothingIsReadWithoutTheTagTable) {
  // Holds only when no `CTagMaps` is alive, which is why this test stands outside the fixture and
  // why each fixture has to take its table away again when it ends.
  ASSERT_EQ(CTagMaps::sMaps, nullptr);
  EXPECT_EQ(ParseFile(Tag(3).Frame("TIT2", Latin1Text("Song")).Bytes()), "");
  EXPECT_EQ(ParseMovie(Movie(Item("\xA9nam", 1, "Song"))), "");
  // A genre number needs the table as well; with it the same text gave "Rock".
  EXPECT_EQ(UTagParsers::MapGenre("(17)"), "");
}

}  // namespace
