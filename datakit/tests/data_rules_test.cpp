// The validation rules of the data classes: path separators and folder ends,
// the clock and calendar limits with Gregorian leap years, the range rules,
// and the media tags' order and editing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/EnumMap.h"
#include "corekit/persist/TagMaps.h"
#include "datakit/testing/data_round_trip.h"
#include "datakit/MediaTags.h"
#include "datakit/NamedObject.h"
#include "datakit/PersistPath.h"
#include "datakit/PersistTime.h"
#include "datakit/PropertyList.h"
#include "uikit/storage/XmlPersistStorage.h"

namespace {

// --- Paths -----------------------------------------------------------------

struct PathCase {
  const char* given;
  const char* folder;     // CPersistPath, CDualPersistPath
  const char* file;       // CPersistFile2 and its subclasses
  const char* outFolder;  // CSaveDir2
};

// One input passes through the setters of six classes. Backslashes become forward slashes
// everywhere, and the folder classes also add a closing separator when it is missing: Video\Clips
// is stored as Video/Clips/ by CPersistPath but as Video/Clips by CPersistFile2. A closing
// separator given to a file path stays.
TEST(PathRules, SeparatorsAndFolderEnds) {
  // The fourth row shows that a folder class does not judge by the extension: b.avi is taken for a
  // folder and gets its separator. The last row keeps an empty path empty, since a lone separator
  // would turn "not set" into the root folder.
  const PathCase cases[] = {
      {"/media/Video", "/media/Video/", "/media/Video", "/media/Video/"},
      {"/media/Video/", "/media/Video/", "/media/Video/", "/media/Video/"},
      {"Video\\Clips", "Video/Clips/", "Video/Clips", "Video/Clips/"},
      {"C:\\a\\b.avi", "C:/a/b.avi/", "C:/a/b.avi", "C:/a/b.avi/"},
      {"D:/out\\", "D:/out/", "D:/out/", "D:/out/"},
      {"", "", "", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.given);
    CPersistPath folder;
    CDualPersistPath dual;
    CPersistFile2 file;
    CPersistMultiFile2 multi;
    CSaveFile2 save;
    CSaveDir2 dir;
    folder.SetFilePath(c.given);
    dual.SetFilePath(c.given);
    dual.SetFilePath2(c.given);
    file.SetFilePath(c.given);
    multi.SetFilePath(c.given);
    save.SetFilePath(c.given);
    dir.SetFilePath(c.given);
    EXPECT_EQ(folder.GetFilePath(), c.folder);
    EXPECT_EQ(dual.GetFilePath(), c.folder);
    EXPECT_EQ(dual.GetFilePath2(), c.folder);
    EXPECT_EQ(file.GetFilePath(), c.file);
    EXPECT_EQ(multi.GetFilePath(), c.file);
    EXPECT_EQ(save.GetFilePath(), c.file);
    EXPECT_EQ(dir.GetFilePath(), c.outFolder);
  }
}

// The names are longer than the 260 characters of the Windows MAX_PATH, so a fixed buffer of that
// size in a setter would cut them and fail here.
TEST(PathRules, LongPathsAreKeptWhole) {
  std::string longName(300, 'x');
  CPersistPath folder;
  CPersistFile2 file;
  folder.SetFilePath(("/m\\" + longName).c_str());
  file.SetFilePath(("/m/" + longName + ".avi").c_str());
  EXPECT_EQ(folder.GetFilePath(), ("/m/" + longName + "/").c_str());
  // 3 characters for "/m/", 300 for the name and 4 for ".avi" make 307.
  EXPECT_EQ(file.GetFilePath().GetLength(), 307);
}

// Whether a path changed is judged on the text after the rule, not on the text passed in. Both
// calls below come out as /media/Video/, which is already stored, so the setter returns false and
// observers hear nothing.
TEST(PathRules, AFolderThatOnlyGainsItsSeparatorIsUnchanged) {
  CPersistPath folder;
  folder.SetFilePath("/media/Video/");
  // Attached after the first set, so that the change made by the setup is not in the log.
  data_test::AttachedLog log(folder);
  EXPECT_FALSE(folder.SetFilePath("/media/Video"));
  EXPECT_FALSE(folder.SetFilePath("\\media\\Video\\"));
  EXPECT_TRUE(log.codes.empty());
}

// A subclass's folder rule applies to the second path too.
TEST(PathRules, TheSecondPathFollowsTheVirtualRule) {
  // The override builds on the base rule: /a\b first becomes /a/b/ and then /A/B/. The result
  // appears only if SetFilePath2 calls ValidateFilePath virtually.
  struct Upper : CDualPersistPath {
    CString ValidateFilePath(const char* path) override {
      CString p = CDualPersistPath::ValidateFilePath(path);
      p.MakeUpper();
      return p;
    }
  } dual;
  dual.SetFilePath2("/a\\b");
  EXPECT_EQ(dual.GetFilePath2(), "/A/B/");
}

// The three getters must cope with paths that never went through the setter. Only the last
// extension is cut, so clip.final.avi gives clip.final. GetPathOnly turns the separators and drops
// the closing one, and for a path without a folder it returns the whole text, clip.avi, rather
// than an empty one.
TEST(PathRules, PartsOfAFileAlsoOfAStoredPathWithBackslashes) {
  struct Case {
    const char* path;
    const char* name;
    const char* bare;
    const char* folder;
  } cases[] = {
      {"/v/clip.final.avi", "clip.final.avi", "clip.final", "/v"},
      {"C:\\v\\clip.avi", "clip.avi", "clip", "C:/v"},
      {"clip.avi", "clip.avi", "clip", "clip.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The path goes in through a document because SetFilePath would turn the backslashes before
    // the getters ever saw them.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Settings>\r\n<obj_ver>2500</obj_ver>\r\n<path>" +
                      std::string(c.path) + "</path>\r\n</Settings>\r\n";
    CXmlPersistReader reader(xml.c_str());
    CPersistFile2 file;
    file.Load("Settings", reader);
    EXPECT_EQ(file.GetFilePath(), c.path);  // loading applies no rule
    EXPECT_EQ(file.GetFileNameOnly(), c.name);
    EXPECT_EQ(file.GetFileNameWithoutExtension(), c.bare);
    EXPECT_EQ(file.GetPathOnly(), c.folder);
  }
}

// The extension may come with or without its dot: after "mp4", a call with ".mp4" yields the same
// path and counts as no change. An empty extension takes the dot away too, so /a/b.mp4 becomes
// /a/b.
TEST(PathRules, ReplaceExtension) {
  CPersistFile2 file;
  file.SetFilePath("/a/b.avi");
  data_test::AttachedLog log(file);
  EXPECT_TRUE(file.ReplaceExtension("mp4"));
  EXPECT_EQ(file.GetFilePath(), "/a/b.mp4");
  // Take hands out the codes gathered so far and empties the log, so each check sees just what
  // happened since the previous one.
  EXPECT_EQ(log.Take(), std::vector<LONG>{FourCC("psf3")});
  EXPECT_FALSE(file.ReplaceExtension(".mp4"));
  EXPECT_TRUE(file.ReplaceExtension(""));
  EXPECT_EQ(file.GetFilePath(), "/a/b");
  CPersistFile2 empty;
  // Without a path there is nothing to extend; the call must not leave a bare ".mp4" behind.
  EXPECT_FALSE(empty.ReplaceExtension("mp4"));
  EXPECT_EQ(empty.GetFilePath(), "");
}

// Join puts exactly one separator between the parts, whether the folder ends with one, the name
// begins with one, or neither does. An empty folder adds none, as "/a.mp4" would point to the root
// instead of a relative file.
TEST(PathRules, JoiningStoredNamesGivesNativePaths) {
  EXPECT_EQ(UDataPath::Join("/media/dev", "Video\\Clips"), "/media/dev/Video/Clips");
  EXPECT_EQ(UDataPath::Join("/media/dev/", "\\Video"), "/media/dev/Video");
  EXPECT_EQ(UDataPath::Join("C:\\out\\", "a.mp4"), "C:/out/a.mp4");
  EXPECT_EQ(UDataPath::Join("", "a.mp4"), "a.mp4");

  CSaveDir2 dir;
  dir.SetFilePath("/out");
  EXPECT_EQ(dir.MakeOutputPath("a.mp4", "/src/in.avi"), "/out/a.mp4");
  // With this flag the source's folder is used in place of the stored /out, which stays set but is
  // not consulted.
  dir.SetSameDirectory(true);
  EXPECT_EQ(dir.MakeOutputPath("a.mp4", "/src/in.avi"), "/src/a.mp4");
  EXPECT_EQ(dir.MakeOutputPath("a.mp4", "C:\\src\\in.avi"), "C:/src/a.mp4");
  // A source without a folder gives the bare name. GetPathOnly on a CPersistFile2 would answer
  // "in.avi" for such a path, and joining that would give in.avi/a.mp4.
  EXPECT_EQ(dir.MakeOutputPath("a.mp4", "in.avi"), "a.mp4");
}

// Validate returns null when the object is complete and otherwise a message for the user. The two
// output classes demand a path; the others accept an empty one.
TEST(PathRules, CompletenessMessages) {
  CSaveFile2 save;
  ASSERT_NE(save.Validate(false), nullptr);
  EXPECT_STREQ(save.Validate(false), "Please specify the output file name.");
  save.SetFilePath("/a.mp4");
  EXPECT_EQ(save.Validate(false), nullptr);

  CSaveDir2 dir;
  data_test::AttachedLog log(dir);
  ASSERT_NE(dir.Validate(true), nullptr);
  EXPECT_STREQ(dir.Validate(false), "Please specify the output directory path.");
  // Two failed calls leave a single code, so the argument decides whether a failure is also
  // announced to observers.
  EXPECT_EQ(log.Take(), std::vector<LONG>{kValidationFailedNotify});
  // Writing beside the source needs no directory, so the empty path is now acceptable. Once the
  // flag is off again, the path is required as before.
  dir.SetSameDirectory(true);
  EXPECT_EQ(dir.Validate(true), nullptr);
  dir.SetSameDirectory(false);
  dir.SetFilePath("/out");
  EXPECT_EQ(dir.Validate(false), nullptr);

  for (CPersistObject* o : std::initializer_list<CPersistObject*>{new CPersistPath, new CDualPersistPath,
                                                                  new CPersistFile2, new CPersistMultiFile2}) {
    // EXPECT does not leave the function on failure, so the delete below is reached for each
    // object.
    EXPECT_EQ(o->Validate(false), nullptr);
    delete o;
  }
}

TEST(PathRules, ReplacePolicyNames) {
  CSaveDir2 dir;
  CEnumMap map;
  // A field without named values answers false and adds nothing to the map, which is why the same
  // map can be used for the next call.
  EXPECT_FALSE(dir.GetEnumText("path", map));
  EXPECT_EQ(map.GetCount(), 0);
  ASSERT_TRUE(dir.GetEnumText("replace", map));
  ASSERT_EQ(map.GetCount(), 3);
  const char* names[] = {"Ask", "Overwrite", "Rename"};
  for (int i = 0; i < 3; ++i) {
    // The number stored for a policy equals its place in the list, 0 for Ask to 2 for Rename.
    // Saved documents hold that number, so reordering the names would change their meaning.
    EXPECT_EQ(map.GetAt(i)->GetValue(), i);
    EXPECT_STREQ(map.GetAt(i)->GetText(), names[i]);
  }
}

// AddSegment hands the object to the list, and RemoveSegment hands it back without deleting it. An
// index outside the list gives null instead of failing.
TEST(MultiFile, SegmentsAreOwnedAndLoadingReplacesThem) {
  CPersistMultiFile2 source;
  for (const char* p : {"/v/1.vob", "/v/2.vob", "/v/3.vob"}) {
    auto* s = new CPersistFile2;
    s->SetFilePath(p);
    source.AddSegment(s);
  }
  CPersistFile2* second = source.GetSegment(1);
  source.RemoveSegment(second);
  EXPECT_EQ(source.GetSegmentCount(), 2);
  EXPECT_EQ(second->GetFilePath(), "/v/2.vob");  // still alive, ours again
  // The removed segment belongs to the caller, who has to delete it.
  delete second;
  EXPECT_EQ(source.GetSegment(2), nullptr);
  EXPECT_EQ(source.GetSegment(-1), nullptr);

  // The target starts with a flag, a start and a segment that differ from the source, so anything
  // that loading merges or leaves behind shows up. The source has two segments and the target one:
  // merging would give three.
  CPersistMultiFile2 target;
  target.SetIsMultiFile(true);
  target.SetStart(3);
  target.AddSegment(new CPersistFile2);
  ASSERT_TRUE(BinaryRoundTrip(source, target));
  ASSERT_EQ(target.GetSegmentCount(), 2);
  EXPECT_EQ(target.GetSegment(0)->GetFilePath(), "/v/1.vob");
  EXPECT_EQ(target.GetSegment(1)->GetFilePath(), "/v/3.vob");
  EXPECT_FALSE(target.GetIsMultiFile());
  EXPECT_EQ(target.GetStart(), 0);

  std::unique_ptr<CPersistObject> clone(source.Clone());
  auto& copy = static_cast<CPersistMultiFile2&>(*clone);
  // A clone must own segments of its own; if the pointers were shared, both objects would delete
  // them and the edit below would reach the source.
  EXPECT_NE(copy.GetSegment(0), source.GetSegment(0));
  copy.GetSegment(0)->SetFilePath("/changed");
  EXPECT_EQ(source.GetSegment(0)->GetFilePath(), "/v/1.vob");
}

// The paths' other classes keep their fields when a document lacks a key.
TEST(PathRules, MissingKeysInADocument) {
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Settings>\r\n<obj_ver>2500</obj_ver>\r\n"
      "</Settings>\r\n";
  CSaveDir2 dir;
  dir.SetFilePath("/kept");
  // Any policy other than Ask would do here: the reset to 0 could not be seen if the field already
  // held 0.
  dir.SetFileReplace(kFileReplaceRename);
  CXmlPersistReader reader(xml);
  dir.Load("Settings", reader);
  EXPECT_EQ(dir.GetFilePath(), "/kept/");            // texts stay
  EXPECT_EQ(dir.GetFileReplace(), kFileReplaceAsk);  // numbers read as 0
}

// --- Times and dates ---------------------------------------------------------

TEST(TimeRules, ClockLimits) {
  // The two classes differ in the hour alone. A time of day ends at 23, while a length may hold
  // any 16-bit count, up to 65535; minutes and seconds stop at 59 in the checks on the length.
  CPersistTime time;
  CPersistDuration length;
  EXPECT_FALSE(time.SetHour(24));
  EXPECT_TRUE(time.SetHour(23));
  EXPECT_FALSE(time.SetHour(65535));
  // A refused value leaves the former one in place; it is not cut down to the limit.
  EXPECT_EQ(time.GetHour(), 23);
  EXPECT_TRUE(length.SetHour(24));
  EXPECT_TRUE(length.SetHour(65535));
  EXPECT_EQ(length.GetHour(), 65535);
  EXPECT_FALSE(length.SetMinute(60));
  EXPECT_FALSE(length.SetSecond(60));
  EXPECT_TRUE(length.SetSecond(59));

  time.SetMinute(10);
  time.SetSecond(20);
  time.Clear();
  EXPECT_EQ(time.GetHour() + time.GetMinute() + time.GetSecond(), 0);
}

// Years divisible by 4 are leap years, except full centuries that 400 does not divide: 1900 and
// 2100 are not, 2000 and 2400 are. Year 0 counts as divisible by 400.
TEST(TimeRules, LeapYearsAreGregorian) {
  struct Case {
    unsigned int year;
    bool leap;
  } cases[] = {{2024, true}, {2023, false}, {2000, true}, {1900, false}, {2100, false}, {2400, true}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(CPersistDateTime::IsLeapYear(c.year), c.leap);
    CPersistDateTime date;
    date.SetYear(static_cast<USHORT>(c.year));
    // The month comes before the day, since SetDay limits the day to the length of the month
    // already set. January allows the 31 that February then has to shorten.
    date.SetMonth(1);
    date.SetDay(31);
    data_test::AttachedLog log(date);
    EXPECT_TRUE(date.SetMonth(2));
    EXPECT_EQ(date.GetDay(), c.leap ? 29 : 28);
    // The code for the month precedes the one for the day it pulled in, so an observer hears of
    // the cause first.
    EXPECT_EQ(log.Take(), (std::vector<LONG>{FourCC("pdto"), FourCC("pdtp")}));
  }
}

// Changing the year or month can shorten the day. 29 February 2024 becomes 28 February when the
// year turns to 2023, and both changes are announced, the year first.
TEST(TimeRules, TheDayFollowsMonthAndYear) {
  CPersistDateTime date;
  date.SetYear(2024);
  date.SetMonth(2);
  date.SetDay(29);
  data_test::AttachedLog log(date);
  EXPECT_TRUE(date.SetYear(2023));
  EXPECT_EQ(date.GetDay(), 28);
  EXPECT_EQ(log.Take(), (std::vector<LONG>{FourCC("pdtn"), FourCC("pdtp")}));

  struct Case {
    unsigned char month, day, expected;
  } cases[] = {{4, 31, 30}, {6, 31, 30}, {9, 31, 30}, {11, 31, 30}, {1, 31, 31}, {12, 40, 31}, {3, 0, 1}};
  for (const Case& c : cases) {
    date.SetMonth(c.month);
    date.SetDay(c.day);
    // The casts print numbers; an unsigned char would be written to the stream as a character.
    EXPECT_EQ(date.GetDay(), c.expected) << int(c.month) << "/" << int(c.day);
  }
  // The day is announced even when it stays.
  log.Take();
  EXPECT_TRUE(date.SetDay(date.GetDay()));
  EXPECT_EQ(log.Take(), std::vector<LONG>{FourCC("pdtp")});
  // Unlike a day, a month out of range is refused outright, and nothing is announced.
  EXPECT_FALSE(date.SetMonth(13));
  EXPECT_TRUE(log.codes.empty());
}

// An hour alone does not make a date and time count as filled; setting the year does.
TEST(TimeRules, DateTimeEmptinessAndLoadingWithoutRules) {
  CPersistDateTime date;
  date.SetHour(5);
  EXPECT_TRUE(date.IsEmpty());
  date.SetYear(2006);
  EXPECT_FALSE(date.IsEmpty());

  // Stored values come back as they are, out of range or not.
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Settings>\r\n<obj_ver>2500</obj_ver>\r\n"
      "<hour>30</hour>\r\n<year>2023</year>\r\n<month>2</month>\r\n<day>31</day>\r\n</Settings>\r\n";
  // Hour 30 and 31 February pass through Load unchanged, though the setters would refuse the one
  // and shorten the other. Code that reads a loaded object cannot rely on the setters' limits. The
  // minute is missing from the document and reads as 0.
  CXmlPersistReader reader(xml);
  CPersistDateTime loaded;
  loaded.Load("Settings", reader);
  EXPECT_EQ(loaded.GetHour(), 30);
  EXPECT_EQ(loaded.GetDay(), 31);
  EXPECT_EQ(loaded.GetMinute(), 0);

  // The plain date has no such rules at all: month 13 and day 0 are accepted and kept.
  CPersistDate plain;
  EXPECT_TRUE(plain.SetMonth(13));
  EXPECT_TRUE(plain.SetDay(0));
  EXPECT_EQ(plain.GetMonth(), 13);
}

// --- Ranges ----------------------------------------------------------------

TEST(RangeRules, StartAndEndStayInsideTheLengthAndInOrder) {
  // No length is set yet, so nothing limits the end and 10 is accepted. The later length of 8
  // pulls the end from 10 to 8, which is why SetMax announces two codes.
  CDuration range;
  data_test::AttachedLog log(range);
  EXPECT_TRUE(range.SetEnd(10));
  EXPECT_TRUE(range.SetStart(5));
  log.Take();
  EXPECT_TRUE(range.SetMax(8));
  EXPECT_EQ(log.Take(), (std::vector<LONG>{FourCC("durb"), FourCC("durd")}));
  EXPECT_EQ(range.GetStart(), 5);
  EXPECT_EQ(range.GetEnd(), 8);

  // The steps run in order on one range, so each row's expected values start from the row before.
  // An invalid start falls back to 0, while an invalid end falls back to the current end or to the
  // length.
  struct Step {
    char what;  // s start, e end, m max
    double value;
    bool changed;
    double start, end;
  } steps[] = {
      {'e', 3, false, 5, 8},   // before the start: the current end
      {'e', 20, false, 5, 8},  // past the length: the length
      {'s', 9, true, 0, 8},    // past the length: 0
      {'s', 5, true, 5, 8},    //
      {'s', 12, true, 0, 8},   //
      {'s', -3, false, 0, 8},  // negative: 0
      {'m', 0, false, 0, 8},   //
      {'m', -1, false, 0, 8},  //
      {'e', 6, true, 0, 6},    //
      {'m', 4, true, 0, 4},    // a shorter length pulls the end in
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(1, s.what) + std::to_string(s.value));
    bool changed = s.what == 's'   ? range.SetStart(s.value)
                   : s.what == 'e' ? range.SetEnd(s.value)
                                   : range.SetMax(s.value);
    // The result tells whether the stored value changed, not whether the argument was accepted:
    // start 9 returns true because 5 became 0, and -3 returns false because the start was already
    // 0.
    EXPECT_EQ(changed, s.changed);
    EXPECT_EQ(range.GetStart(), s.start);
    EXPECT_EQ(range.GetEnd(), s.end);
  }
}

// An end of 0 stands for a range not yet closed. SetMax(60) moves such an end to 60, and only then
// does a start of 5 fit.
TEST(RangeRules, ALengthGivesAnOpenRangeItsEnd) {
  CDuration range;
  EXPECT_FALSE(range.SetStart(5));  // may not pass the end 0
  EXPECT_TRUE(range.SetMax(60));
  EXPECT_EQ(range.GetEnd(), 60);
  EXPECT_TRUE(range.SetStart(5));
  // The duration is counted from the start: 5 + 3 puts the end at 8. A duration of 100 would reach
  // 105 and is cut at the length, 60.
  EXPECT_TRUE(range.SetDuration(3));
  EXPECT_EQ(range.GetEnd(), 8);
  EXPECT_EQ(range.GetDuration(), 3);
  EXPECT_TRUE(range.SetDuration(100));
  EXPECT_EQ(range.GetEnd(), 60);
}

// Every ordered comparison with NaN is false, so a check written the wrong way round would let it
// through. The length and the end keep their values; the start treats it like any invalid start
// and falls back to 0.
TEST(RangeRules, NumbersThatDoNotCompareAreRefused) {
  CDuration range;
  // This also sets the end to 10, the value checked at the bottom.
  range.SetMax(10);
  range.SetStart(2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(range.SetMax(nan));
  EXPECT_TRUE(range.SetStart(nan));  // becomes 0
  EXPECT_EQ(range.GetStart(), 0);
  EXPECT_FALSE(range.SetEnd(nan));
  EXPECT_EQ(range.GetEnd(), 10);
}

// --- Named objects and property lists ----------------------------------------

TEST(NamedObjects, DataClonesOwnTheirBytes) {
  // The copy gets a text of another length, so shared storage would show in the size as well as in
  // the bytes. The data carries no terminator, hence memcmp with an explicit 3.
  CNamedData data;
  data.SetName("d");
  data.GetData().SetData("abc", 3);
  std::unique_ptr<CPersistObject> clone(data.Clone());
  auto& copy = static_cast<CNamedData&>(*clone);
  EXPECT_EQ(copy.GetName(), "d");
  copy.GetData().SetData("xyz!", 4);
  EXPECT_EQ(data.GetData().GetData().GetSize(), 3u);
  EXPECT_EQ(std::memcmp(data.GetData().GetData().GetBuffer(), "abc", 3), 0);
}

TEST(NamedObjects, AMissingValueKeepsWhatTheObjectHeld) {
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Settings>\r\n<obj_ver>2500</obj_ver>\r\n"
      "<name>n</name>\r\n</Settings>\r\n";
  // The document has a name but no value, so Load replaces the first and leaves "before" in the
  // second.
  CXmlPersistReader reader(xml);
  CNamedValue value;
  value.SetValue("before");
  data_test::AttachedLog log(value);
  value.Load("Settings", reader);
  EXPECT_EQ(value.GetName(), "n");
  EXPECT_EQ(value.GetValue(), "before");
  EXPECT_EQ(log.Take(), std::vector<LONG>{kObjectChangedNotify});  // once, for the whole object
}

// "b" is added before "a" and stays there, so the list does not sort. Removing an item gives it
// back to the caller alive, and the remaining items move up.
TEST(PropertyLists, KeepInsertionOrderAndHandOwnershipBack) {
  CPropertyList list;
  // The codes come from the inner list, so the log is attached there and not to the property list
  // itself.
  data_test::AttachedLog log(*list.GetValues());
  CPropertyValue* b = list.AddProperty("b", "2");
  CPropertyValue* a = list.AddProperty("a", "1");
  auto* untitled = new CPropertyValue;
  EXPECT_EQ(list.AddValue(untitled), 2);
  EXPECT_EQ(log.Take(), (std::vector<LONG>{FourCC("lisu"), FourCC("lisu"), FourCC("lisu")}));
  EXPECT_EQ(list.GetValue(0), b);
  EXPECT_EQ(list.GetValue(1), a);
  EXPECT_EQ(list.GetValue(3), nullptr);
  EXPECT_EQ(list.GetValue(-1), nullptr);
  EXPECT_EQ(b->GetValue(), "2");
  // A new property starts with the value "Untitled", and that text is saved like any other, as the
  // round trip below shows.
  EXPECT_EQ(untitled->GetValue(), "Untitled");

  list.RemoveValue(a);
  EXPECT_EQ(log.Take(), std::vector<LONG>{FourCC("lisv")});
  EXPECT_EQ(list.GetValueIndex(a), -1);
  EXPECT_EQ(list.GetValueCount(), 2);
  EXPECT_EQ(a->GetName(), "a");
  delete a;

  CPropertyList back;
  ASSERT_TRUE(BinaryRoundTrip(list, back));
  ASSERT_EQ(back.GetValueCount(), 2);
  EXPECT_EQ(back.GetValue(0)->GetName(), "b");
  EXPECT_EQ(back.GetValue(1)->GetValue(), "Untitled");
}

// --- Media tags --------------------------------------------------------------

std::vector<std::string> Ids(const CMediaTags& tags) {
  // Lists the ids in list order, so that a whole ordering can be compared at once.
  std::vector<std::string> ids;
  for (int i = 0; i < tags.GetValueCount(); ++i) ids.push_back(tags.GetValue(i)->GetName().c_str());
  return ids;
}

// An id occurs once: adding "TAL" again changes the existing item, which SetAlbum also uses, and
// an empty value removes it.
TEST(MediaTags, AlbumIsSetChangedAndRemoved) {
  CMediaTags tags;
  EXPECT_EQ(tags.GetAlbum(), "");
  tags.SetAlbum("First");
  ASSERT_EQ(tags.GetValueCount(), 1);
  EXPECT_EQ(tags.GetAlbum(), "First");
  data_test::AttachedLog itemLog(*tags.GetValue(0));
  tags.AddValue("TAL", "Second");
  EXPECT_EQ(tags.GetValueCount(), 1);
  // The code arrives from the item itself, which proves that it was edited in place and not
  // replaced.
  EXPECT_EQ(itemLog.Take(), std::vector<LONG>{FourCC("namp")});
  tags.SetAlbum("");
  EXPECT_EQ(tags.GetValueCount(), 0);
  EXPECT_EQ(tags.GetAlbum(), "");
  tags.AddValue("TAL", "");  // nothing to remove
  EXPECT_EQ(tags.GetValueCount(), 0);
}

TEST(MediaTags, WithoutTheNameTableTagsSortByTheirIds) {
  // The order depends on a global table, so this test needs a state in which no CTagMaps has been
  // set up.
  ASSERT_EQ(CTagMaps::sMaps, nullptr);
  CMediaTags tags;
  for (const char* id : {"TYE", "TAL", "TT2", "TP1"}) tags.AddValue(id, id);
  EXPECT_EQ(Ids(tags), (std::vector<std::string>{"TAL", "TP1", "TT2", "TYE"}));
}

TEST(MediaTags, WithTheNameTableTagsSortByFriendlyNames) {
  CTagMaps maps;
  // Creating the object makes it the table in use.
  ASSERT_EQ(CTagMaps::sMaps, &maps);
  std::vector<std::string> ids;
  for (const char* id : {"TT2", "TP1", "TAL", "TYE", "TCO"}) {
    // An id without a friendly name would sort as empty and spoil the comparison, so each one is
    // checked first.
    ASSERT_STRNE(maps.GetFriendlyText(id), "") << id;
    ids.push_back(id);
  }
  CMediaTags tags;
  for (const std::string& id : ids) tags.AddValue(id.c_str(), "x");
  // The expected order is computed from the table, so the test holds whatever the texts are.
  std::sort(ids.begin(), ids.end(), [&](const std::string& a, const std::string& b) {
    return std::string(maps.GetFriendlyText(a.c_str())) < std::string(maps.GetFriendlyText(b.c_str()));
  });
  EXPECT_EQ(Ids(tags), ids);

  // Unknown ids sort as the empty name, before the named ones, each after
  // those already there; removing one takes out exactly that one.
  auto* first = new CNamedValue;
  first->SetName("ZZ1");
  tags.AddValue(first);
  auto* second = new CNamedValue;
  second->SetName("AA1");
  tags.AddValue(second);
  // ZZ1 stays ahead of AA1 because both have the empty friendly name and ZZ1 came first; the ids
  // play no part.
  EXPECT_EQ(tags.GetValue(0), first);
  EXPECT_EQ(tags.GetValue(1), second);
  tags.RemoveValue(first);
  EXPECT_EQ(tags.GetValue(0), second);
  // The five named tags and AA1 remain.
  EXPECT_EQ(tags.GetValueCount(), static_cast<int>(ids.size()) + 1);
  delete first;

  // A saved list holds no item types and reads back in the same order.
  CMediaTags back;
  data_test::AttachedLog log(back);
  ASSERT_TRUE(BinaryRoundTrip(tags, back));
  EXPECT_EQ(Ids(back), Ids(tags));
  for (const std::string& key : data_test::SavedPaths(tags)) EXPECT_EQ(key.find("type"), std::string::npos) << key;
}

TEST(MediaTags, CopiesOwnTheirItems) {
  CMediaTags tags;
  tags.AddValue("TT2", "Title");
  CMediaTags copy(tags);
  CMediaTags assigned;
  // An item that assignment has to drop; if it were kept, the count below would be 2.
  assigned.AddValue("TAL", "old");
  assigned = tags;
  for (CMediaTags* other : {&copy, &assigned}) {
    ASSERT_EQ(other->GetValueCount(), 1);
    EXPECT_NE(other->GetValue(0), tags.GetValue(0));
    EXPECT_EQ(other->FindValue("TT2")->GetValue(), "Title");
  }
  copy.AddValue("TT2", "Changed");
  EXPECT_EQ(tags.FindValue("TT2")->GetValue(), "Title");
  EXPECT_EQ(tags.FindValue("tt2"), nullptr);  // ids match exactly
}

}  // namespace
