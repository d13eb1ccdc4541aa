// One table over every data class of the library: registry, type answers,
// saved keys and their order, copies and clones, and round trips through the
// binary store and the XML storage, alone and as list items.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "corekit/persist/StringBuffer.h"
#include "datakit/testing/data_round_trip.h"
#include "datakit/MediaTags.h"
#include "datakit/NamedObject.h"
#include "datakit/PersistPath.h"
#include "datakit/PersistTime.h"
#include "datakit/PropertyList.h"
#include "datakit/Scheduler.h"

using data_test::SavedPaths;
using data_test::Stream;

namespace {

// One row describes a class to the DataClasses tests. Its functions work on CPersistObject, so the
// tests never name the concrete class.
struct ClassRow {
  const char* name;
  LONG type;
  // Ids the class must answer to besides its own type; any other id the test tries must be denied.
  std::vector<LONG> ancestors;
  // Returns a new object that the caller owns.
  std::function<CPersistObject*()> make;
  std::function<CPersistObject*(CPersistObject&)> copy;
  std::function<void(CPersistObject&, CPersistObject&)> assign;
  std::function<void(CPersistObject&)> fill;  // non-default values through the setters
  std::vector<std::string> keys;              // saved by a filled object, after "object/"
};

// Wraps functions written for T so that they take the base class. The static_casts are valid only
// because a row's functions are given objects of that same row's class.
template <typename T>
ClassRow Row(const char* name, LONG type, std::vector<LONG> ancestors, std::function<void(T&)> fill,
             std::vector<std::string> keys) {
  ClassRow row;
  row.name = name;
  row.type = type;
  row.ancestors = std::move(ancestors);
  row.make = [] { return new T; };
  row.copy = [](CPersistObject& o) { return new T(static_cast<T&>(o)); };
  row.assign = [](CPersistObject& to, CPersistObject& from) { static_cast<T&>(to) = static_cast<T&>(from); };
  // Captures fill by value, since the stored function outlives this call.
  row.fill = [fill](CPersistObject& o) { fill(static_cast<T&>(o)); };
  // Each object saves its version first, so the rows leave "obj ver" out for the outer object and
  // list it only for nested ones.
  row.keys = {"obj ver"};
  for (auto& k : keys) row.keys.push_back(k);
  return row;
}

// The table behind the DataClasses suite. A class added here gets the whole set of tests, and its
// id also joins the ones that the other classes must deny unless they list it as an ancestor.
std::vector<ClassRow> Rows() {
  const LONG name = FourCC("name"), ptim = FourCC("ptim"), psf2 = FourCC("psf2"), svf2 = FourCC("svf2");
  return {
      Row<CNamedObject>("CNamedObject", FourCC("name"), {},
                        [](CNamedObject& o) { o.SetName("Clip \xC3\xA9t\xC3\xA9"); }, {"name"}),
      Row<CNamedData>("CNamedData", FourCC("namd"), {name},
                      [](CNamedData& o) {
                        o.SetName("blob");
                        // The size has to be passed, because the data starts with a zero byte that
                        // would end a C string at once.
                        o.GetData().SetData("\x00\x01\xFF", 3);
                      },
                      // the storage writes a handle as its size and its bytes
                      {"name", "data/obj ver", "data/data size", "data/data data"}),
      Row<CNamedValue>("CNamedValue", FourCC("namo"), {name},
                       [](CNamedValue& o) {
                         o.SetName("TT2");
                         // The angle brackets and the ampersand are markup in XML, so they come
                         // back unchanged only if the storage escapes them.
                         o.SetValue("A <title> & more");
                       },
                       {"name", "value"}),
      Row<CPropertyValue>("CPropertyValue", FourCC("prpv"), {name},
                          [](CPropertyValue& o) {
                            // The leading spaces must survive saving and loading too.
                            o.SetName("  Width");
                            o.SetValue("720");
                          },
                          {"name", "Value"}),
      Row<CPropertyList>("CPropertyList", FourCC("plst"), {},
                         [](CPropertyList& o) {
                           // Added out of alphabetical order. The expected keys number the items
                           // without naming them, so the round trips, not the key list, compare
                           // the contents.
                           o.AddProperty("b", "2");
                           o.AddProperty("a", "1");
                         },
                         {"Values/obj ver", "Values/count", "Values/type 0", "Values/item 0/obj ver",
                          "Values/item 0/name", "Values/item 0/Value", "Values/type 1", "Values/item 1/obj ver",
                          "Values/item 1/name", "Values/item 1/Value"}),
      Row<CPersistPath>("CPersistPath", FourCC("pspa"), {}, [](CPersistPath& o) { o.SetFilePath("/media/video"); },
                        {"path"}),
      Row<CDualPersistPath>("CDualPersistPath", FourCC("dpsf"), {},
                            [](CDualPersistPath& o) {
                              o.SetFilePath("/a");
                              o.SetFilePath2("/b");
                            },
                            {"path", "dppa"}),
      Row<CPersistFile2>("CPersistFile2", FourCC("psf2"), {}, [](CPersistFile2& o) { o.SetFilePath("/v/clip.avi"); },
                         {"path"}),
      Row<CPersistMultiFile2>("CPersistMultiFile2", FourCC("pmf2"), {psf2},
                              [](CPersistMultiFile2& o) {
                                o.SetFilePath("/v/VTS_01_1.VOB");
                                o.SetIsMultiFile(true);
                                o.SetStart(5);
                                // Needs more than 32 bits, so an end cut to 32 bits would be
                                // noticed. The cast comes before the shift because shifting a
                                // plain int by 40 is undefined.
                                o.SetEnd(static_cast<__int64>(1) << 40);
                                // A segment is an object of its own, saved inside the list with
                                // its type, version and path.
                                auto* s = new CPersistFile2;
                                s->SetFilePath("/v/VTS_01_2.VOB");
                                o.AddSegment(s);
                              },
                              {"path", "multi file", "start", "end", "segments/obj ver", "segments/count",
                               "segments/type 0", "segments/item 0/obj ver", "segments/item 0/path"}),
      Row<CSaveFile2>("CSaveFile2", FourCC("svf2"), {psf2},
                      [](CSaveFile2& o) {
                        o.SetFilePath("/out/a.mp4");
                        o.SetAutoNaming(true);
                        // Not kFileReplaceAsk, which is the default and would leave this field
                        // untested.
                        o.SetFileReplace(kFileReplaceRename);
                      },
                      {"path", "auto rename", "replace"}),
      Row<CSaveDir2>("CSaveDir2", FourCC("svd2"), {svf2, psf2},
                     [](CSaveDir2& o) {
                       // The keys inherited from the file classes come first, and "same dir"
                       // follows them.
                       o.SetFilePath("/out");
                       o.SetAutoNaming(true);
                       o.SetFileReplace(kFileReplaceOverwrite);
                       o.SetSameDirectory(true);
                     },
                     {"path", "auto rename", "replace", "same dir"}),
      Row<CPersistTime>("CPersistTime", FourCC("ptim"), {},
                        [](CPersistTime& o) {
                          // 23 and 59 are the largest hour and minute the class accepts; 24 and 60
                          // are refused in a test below.
                          o.SetHour(23);
                          o.SetMinute(59);
                          o.SetSecond(58);
                        },
                        {"hour", "minute", "second"}),
      Row<CPersistDuration>("CPersistDuration", FourCC("pdur"), {ptim},
                            [](CPersistDuration& o) {
                              // A duration takes hours past 23, so 300 is kept here, while
                              // CPersistTime refuses 24.
                              o.SetHour(300);
                              o.SetMinute(1);
                              o.SetSecond(2);
                            },
                            {"hour", "minute", "second"}),
      Row<CPersistDateTime>("CPersistDateTime", FourCC("pdtm"), {ptim},
                            [](CPersistDateTime& o) {
                              // 2024 is a leap year, so 29 February is a real date. The keys of
                              // the time part are saved before those of the date part.
                              o.SetYear(2024);
                              o.SetMonth(2);
                              o.SetDay(29);
                              o.SetHour(13);
                              o.SetMinute(14);
                              o.SetSecond(15);
                            },
                            {"hour", "minute", "second", "year", "month", "day"}),
      Row<CPersistDate>("CPersistDate", FourCC("pdat"), {},
                        [](CPersistDate& o) {
                          // CPersistDate does not check ranges: month 13 and day 0 are stored as
                          // given and must come back the same. CPersistDateTime refuses month 13.
                          o.SetYear(1999);
                          o.SetMonth(13);
                          o.SetDay(0);
                        },
                        {"year", "month", "day"}),
      Row<CDuration>("CDuration", FourCC("dura"), {},
                     [](CDuration& o) {
                       // The order counts. The start may not pass the end, which begins at 0, so
                       // the end is set before it. SetMax also announces the end's code, so it
                       // goes ahead of SetEnd. The three numbers are exact in binary, which keeps
                       // rounding out of the comparison.
                       o.SetMax(100.5);
                       o.SetEnd(80.25);
                       o.SetStart(10.125);
                     },
                     {"max", "start", "end"}),
      // The stored keys cross the members' names: "start time" holds the
      // stop flag and "stop" the start date.
      Row<CScheduler>("CScheduler", FourCC("scdl"), {},
                      [](CScheduler& o) {
                        // The stop flag stays off, yet its key "start time" is still expected:
                        // fields are saved whether or not they differ from the default.
                        o.SetStartOn(true);
                        o.GetStartTime().SetYear(2026);
                        o.GetStartTime().SetHour(7);
                        o.GetStopTime().SetMonth(12);
                        o.GetStopTime().SetSecond(9);
                      },
                      {"start", "start time", "stop/obj ver", "stop/hour", "stop/minute", "stop/second", "stop/year",
                       "stop/month", "stop/day", "stop time/obj ver", "stop time/hour", "stop time/minute",
                       "stop time/second", "stop time/year", "stop time/month", "stop time/day"}),
      Row<CMediaTags>("CMediaTags", FourCC("tagv"), {},
                      [](CMediaTags& o) {
                        // Unlike the property list and the segments, this list saves no "type" key
                        // for its items, only their version, name and value.
                        o.AddValue("TT2", "Title");
                        o.AddValue("TAL", "Album");
                      },
                      {"values/obj ver", "values/count", "values/item 0/obj ver", "values/item 0/name",
                       "values/item 0/value", "values/item 1/obj ver", "values/item 1/name", "values/item 1/value"}),
  };
}

// Runs each test below once per row, with GetParam() giving the row.
class DataClasses : public ::testing::TestWithParam<ClassRow> {
 protected:
  // Builds a fresh object on each call, with the same contents for the same row; the caller owns
  // it.
  std::unique_ptr<CPersistObject> Filled() {
    std::unique_ptr<CPersistObject> o(GetParam().make());
    GetParam().fill(*o);
    return o;
  }
};

TEST_P(DataClasses, RegisteredUnderItsTypeId) {
  const ClassRow& row = GetParam();
  std::unique_ptr<CPersistObject> made(CMetaClassController::CreateOne(row.type));
  ASSERT_NE(made, nullptr);
  std::unique_ptr<CPersistObject> plain(row.make());
  // typeid looks at the dereferenced objects and so compares their real classes, not the base type
  // of the pointers.
  EXPECT_EQ(typeid(*made), typeid(*plain));
  EXPECT_EQ(made->GetObjectType(), row.type);
  EXPECT_EQ(Stream(*made), Stream(*plain));  // the factory gives the defaults
}

TEST_P(DataClasses, AnswersItsOwnAndTheListedAncestorIdsOnly) {
  const ClassRow& row = GetParam();
  std::unique_ptr<CPersistObject> o(row.make());
  // Adds ids that no row has, among them 0, so that a class which simply answers yes would fail.
  std::vector<LONG> everyId = {FourCC("list"), FourCC("pshd"), 0};
  for (const ClassRow& other : Rows()) everyId.push_back(other.type);
  for (LONG id : everyId) {
    // Yes is expected for the row's own type or a listed ancestor; for CSaveDir2 that makes
    // "svd2", "svf2" and "psf2", and no for the rest.
    bool expected = id == row.type;
    for (LONG a : row.ancestors) expected = expected || a == id;
    EXPECT_EQ(o->IsInstanceOf(id), expected) << UStringBuffer::TextFromFourcc(id);
  }
}

TEST_P(DataClasses, SavesTheKeysInOrder) {
  const ClassRow& row = GetParam();
  std::vector<std::string> expected;
  for (const std::string& k : row.keys) expected.push_back("object/" + k);
  // Compares whole vectors, so a missing key, an extra key or a changed order fails alike.
  EXPECT_EQ(SavedPaths(*Filled()), expected);
}

TEST_P(DataClasses, CopyAssignmentAndCloneCopyEveryFieldButNoListeners) {
  const ClassRow& row = GetParam();
  auto source = Filled();
  // Gives the source a listener, so that a copy which took the listener list along would show a
  // count of 1 below.
  data_test::AttachedLog log(*source);
  std::vector<unsigned char> bytes = Stream(*source);
  // Without this check a fill that changed nothing would let the comparisons below pass with
  // default objects.
  ASSERT_NE(bytes, Stream(*std::unique_ptr<CPersistObject>(row.make())));  // the fill changed something

  std::unique_ptr<CPersistObject> copy(row.copy(*source));
  std::unique_ptr<CPersistObject> clone(source->Clone());
  std::unique_ptr<CPersistObject> assigned(row.make());
  // Attached before the assignment, so the count of 1 further down shows that assigning neither
  // clears the target's listeners nor adds the source's.
  data_test::AttachedLog assignedLog(*assigned);
  row.assign(*assigned, *source);
  for (CPersistObject* o : {copy.get(), clone.get(), assigned.get()}) {
    // A derived class that forgot its own Clone would hand back its base class and fail here.
    EXPECT_EQ(typeid(*o), typeid(*source));
    EXPECT_EQ(Stream(*o), bytes);
  }
  EXPECT_EQ(copy->GetListenerCount(), 0);
  EXPECT_EQ(clone->GetListenerCount(), 0);
  EXPECT_EQ(assigned->GetListenerCount(), 1);  // keeps its own
  // Assignment of plain fields announces nothing (lists announce their items).
  for (LONG code : assignedLog.codes) EXPECT_TRUE(code == FourCC("lisu") || code == FourCC("lisv"));
  // Being copied from must not make the source announce anything either.
  EXPECT_TRUE(log.codes.empty());
}

TEST_P(DataClasses, RoundTripsThroughTheBinaryStore) {
  auto source = Filled();
  std::unique_ptr<CPersistObject> back(GetParam().make());
  ASSERT_TRUE(BinaryRoundTrip(*source, *back));
  // The objects are compared by their saved bytes, so no class needs a comparison of its own, but
  // a field that is never saved would not be noticed.
  EXPECT_EQ(Stream(*back), Stream(*source));
}

TEST_P(DataClasses, RoundTripsThroughTheXmlStorage) {
  // A temporary home of its own keeps the XML file of one row apart from the others.
  win32::testing::TempHome home;
  auto source = Filled();
  std::unique_ptr<CPersistObject> back(GetParam().make());
  ASSERT_TRUE(data_test::XmlRoundTrip(home, *source, *back));
  EXPECT_EQ(Stream(*back), Stream(*source));
}

TEST_P(DataClasses, ComesBackAsItsOwnClassFromAStoredList) {
  win32::testing::TempHome home;
  CPersistList list;
  // release() lets go of the filled object, so that only the list holds it from here on.
  list.Add(Filled().release());
  // The second item stays at its defaults, so both a filled and a plain object go through the
  // list.
  list.Add(GetParam().make());
  CPersistList fromBinary, fromXml;
  ASSERT_TRUE(BinaryRoundTrip(list, fromBinary));
  ASSERT_TRUE(data_test::XmlRoundTrip(home, list, fromXml));
  for (CPersistList* back : {&fromBinary, &fromXml}) {
    ASSERT_EQ(back->GetItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
      // On loading, the list has to create the objects itself, so this shows that the right class
      // was chosen for a stored item.
      EXPECT_EQ(typeid(*back->GetAt(i)), typeid(*list.GetAt(i)));
      EXPECT_EQ(Stream(*back->GetAt(i)), Stream(*list.GetAt(i)));
    }
  }
}

// The row's name becomes part of the test name. Google Test wants such names unique and made of
// letters and digits, so a row cannot carry free text there.
INSTANTIATE_TEST_SUITE_P(All, DataClasses, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<ClassRow>& info) { return std::string(info.param.name); });

// The setters of every property: a new value is stored, announced once with
// the property's code (plus the codes of the side effects), and answered true;
// the same value again is answered false and announces nothing.
struct SetterRow {
  const char* name;
  std::function<CPersistObject*()> make;
  // Passes on the setter's own answer, true for a change.
  std::function<bool(CPersistObject&)> set;
  // The codes one successful call must send, in this order.
  std::vector<LONG> codes;
};

// The optional prepare runs inside the factory, before a log is attached, so its own announcements
// are not counted. The functions are captured by value because they outlive this call.
template <typename T>
SetterRow Setter(const char* name, std::function<bool(T&)> set, std::vector<LONG> codes,
                 std::function<void(T&)> prepare = nullptr) {
  return {name,
          [prepare] {
            T* o = new T;
            if (prepare) prepare(*o);
            return o;
          },
          [set](CPersistObject& o) { return set(static_cast<T&>(o)); }, std::move(codes)};
}

// A row's value must differ from the default, or the first call would answer false. CPersistDate
// starts in 2006, for example, so its year row uses 2007.
std::vector<SetterRow> SetterRows() {
  // Some setters send two codes: SetYear and SetMonth of CPersistDateTime add "pdtp" to their own,
  // and SetMax adds the end's "durd". Minute and second share "ptio". The "Start" row first sets
  // the end to 10, because a start of 5 would be refused while the end is 0.
  return {
      Setter<CNamedObject>("Name", [](CNamedObject& o) { return o.SetName("n"); }, {FourCC("namf")}),
      Setter<CNamedData>("DataName", [](CNamedData& o) { return o.SetName("n"); }, {FourCC("namf")}),
      Setter<CNamedValue>("NamedValue", [](CNamedValue& o) { return o.SetValue("v"); }, {FourCC("namp")}),
      Setter<CPropertyValue>("PropertyName", [](CPropertyValue& o) { return o.SetName("n"); }, {FourCC("namf")}),
      Setter<CPropertyValue>("PropertyValue", [](CPropertyValue& o) { return o.SetValue("v"); }, {FourCC("prpw")}),
      Setter<CPersistPath>("FolderPath", [](CPersistPath& o) { return o.SetFilePath("/a"); }, {FourCC("pspb")}),
      Setter<CDualPersistPath>("DualFirst", [](CDualPersistPath& o) { return o.SetFilePath("/a"); }, {FourCC("pspb")}),
      Setter<CDualPersistPath>("DualSecond", [](CDualPersistPath& o) { return o.SetFilePath2("/a"); },
                               {FourCC("dpsg")}),
      Setter<CPersistFile2>("FilePath", [](CPersistFile2& o) { return o.SetFilePath("/a.avi"); }, {FourCC("psf3")}),
      Setter<CPersistMultiFile2>("MultiPath", [](CPersistMultiFile2& o) { return o.SetFilePath("/a"); },
                                 {FourCC("psf3")}),
      Setter<CPersistMultiFile2>("IsMultiFile", [](CPersistMultiFile2& o) { return o.SetIsMultiFile(true); },
                                 {FourCC("pmf3")}),
      Setter<CPersistMultiFile2>("MultiStart", [](CPersistMultiFile2& o) { return o.SetStart(-7); }, {FourCC("pmf4")}),
      Setter<CPersistMultiFile2>("MultiEnd", [](CPersistMultiFile2& o) { return o.SetEnd(9); }, {FourCC("pmf5")}),
      Setter<CSaveFile2>("AutoNaming", [](CSaveFile2& o) { return o.SetAutoNaming(true); }, {FourCC("svf4")}),
      Setter<CSaveFile2>("FileReplace", [](CSaveFile2& o) { return o.SetFileReplace(kFileReplaceRename); },
                         {FourCC("svf5")}),
      Setter<CSaveDir2>("DirPath", [](CSaveDir2& o) { return o.SetFilePath("/out"); }, {FourCC("psf3")}),
      Setter<CSaveDir2>("DirReplace", [](CSaveDir2& o) { return o.SetFileReplace(kFileReplaceOverwrite); },
                        {FourCC("svf5")}),
      Setter<CSaveDir2>("SameDirectory", [](CSaveDir2& o) { return o.SetSameDirectory(true); }, {FourCC("svd4")}),
      Setter<CPersistTime>("Hour", [](CPersistTime& o) { return o.SetHour(23); }, {FourCC("ptin")}),
      Setter<CPersistTime>("Minute", [](CPersistTime& o) { return o.SetMinute(59); }, {FourCC("ptio")}),
      Setter<CPersistTime>("Second", [](CPersistTime& o) { return o.SetSecond(30); }, {FourCC("ptio")}),
      Setter<CPersistDuration>("DurationHour", [](CPersistDuration& o) { return o.SetHour(24); }, {FourCC("ptin")}),
      Setter<CPersistDateTime>("Year", [](CPersistDateTime& o) { return o.SetYear(2023); },
                               {FourCC("pdtn"), FourCC("pdtp")}),
      Setter<CPersistDateTime>("Month", [](CPersistDateTime& o) { return o.SetMonth(4); },
                               {FourCC("pdto"), FourCC("pdtp")}),
      Setter<CPersistDateTime>("DateTimeHour", [](CPersistDateTime& o) { return o.SetHour(1); }, {FourCC("ptin")}),
      Setter<CPersistDate>("DateYear", [](CPersistDate& o) { return o.SetYear(2007); }, {FourCC("pdau")}),
      Setter<CPersistDate>("DateMonth", [](CPersistDate& o) { return o.SetMonth(13); }, {FourCC("pdav")}),
      Setter<CPersistDate>("DateDay", [](CPersistDate& o) { return o.SetDay(0); }, {FourCC("pdaw")}),
      Setter<CScheduler>("StartOn", [](CScheduler& o) { return o.SetStartOn(true); }, {FourCC("scdm")}),
      Setter<CScheduler>("StopOn", [](CScheduler& o) { return o.SetStopOn(true); }, {FourCC("scdn")}),
      Setter<CDuration>("Max", [](CDuration& o) { return o.SetMax(8); }, {FourCC("durb"), FourCC("durd")}),
      Setter<CDuration>("End", [](CDuration& o) { return o.SetEnd(10); }, {FourCC("durd")}),
      Setter<CDuration>(
          "Start", [](CDuration& o) { return o.SetStart(5); }, {FourCC("durc")}, [](CDuration& o) { o.SetEnd(10); }),
  };
}

class DataSetters : public ::testing::TestWithParam<SetterRow> {};

TEST_P(DataSetters, AnnounceOnlyChanges) {
  const SetterRow& row = GetParam();
  std::unique_ptr<CPersistObject> o(row.make());
  // Attached after the factory is done, so only the setter calls below are recorded.
  data_test::AttachedLog log(*o);
  std::vector<unsigned char> before = Stream(*o);
  EXPECT_TRUE(row.set(*o));
  // Taking the codes also empties the log, so the check after the second call sees only that call.
  EXPECT_EQ(log.Take(), row.codes);
  // The new value must show in the saved bytes, so a setter that announces but stores nothing
  // fails.
  EXPECT_NE(Stream(*o), before);
  std::vector<unsigned char> after = Stream(*o);
  // Runs the same call again: the value is now the current one, so it must count as no change.
  EXPECT_FALSE(row.set(*o));
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(Stream(*o), after);
}

INSTANTIATE_TEST_SUITE_P(All, DataSetters, ::testing::ValuesIn(SetterRows()),
                         [](const ::testing::TestParamInfo<SetterRow>& info) { return std::string(info.param.name); });

// Setters that refuse a value keep the field, answer false and announce nothing.
TEST(DataSetters, RefusedValuesAnnounceNothing) {
  CPersistTime time;
  CPersistDateTime date;
  CDuration range;
  CNamedObject named;
  CPropertyValue property;
  CPersistPath folder;
  data_test::AttachedLog a(time), b(date), c(range), d(named), e(property), f(folder);
  // One past the largest values that the setter rows accept, 23 for the hour and 59 for the
  // minute.
  EXPECT_FALSE(time.SetHour(24));
  EXPECT_FALSE(time.SetMinute(60));
  EXPECT_FALSE(time.SetSecond(60));
  EXPECT_FALSE(date.SetMonth(0));
  // Refused here, although CPersistDate takes the same 13.
  EXPECT_FALSE(date.SetMonth(13));
  EXPECT_FALSE(range.SetMax(0));
  EXPECT_FALSE(range.SetMax(-1));
  EXPECT_FALSE(range.SetStart(5));  // may not pass the end 0
  // A new name is already empty, as a new folder path is, so an empty text changes nothing.
  EXPECT_FALSE(named.SetName(""));
  // "Untitled" is what a new property value already holds, so this is the case of setting the same
  // value again.
  EXPECT_FALSE(property.SetValue("Untitled"));
  EXPECT_FALSE(folder.SetFilePath(""));
  for (auto* log : {&a, &b, &c, &d, &e, &f}) EXPECT_TRUE(log->codes.empty());
  EXPECT_EQ(time.GetHour(), 0);
  EXPECT_EQ(date.GetMonth(), 0);
}

// The setter rows and the fills rely on these values: if a default moves onto a value used there,
// those tests fail as well.
TEST(DataDefaults, AreTheDocumentedOnes) {
  EXPECT_EQ(CNamedObject().GetName(), "");
  EXPECT_EQ(CNamedValue().GetValue(), "");
  EXPECT_EQ(CPropertyValue().GetValue(), "Untitled");
  EXPECT_EQ(CNamedData().GetData().GetData().GetSize(), 0u);
  EXPECT_EQ(CPropertyList().GetValueCount(), 0);
  EXPECT_EQ(CPersistPath().GetFilePath(), "");
  EXPECT_EQ(CDualPersistPath().GetFilePath2(), "");
  CPersistMultiFile2 multi;
  EXPECT_FALSE(multi.GetIsMultiFile());
  EXPECT_EQ(multi.GetStart(), 0);
  EXPECT_EQ(multi.GetEnd(), 0);
  EXPECT_EQ(multi.GetSegmentCount(), 0);
  CSaveDir2 dir;
  EXPECT_FALSE(dir.GetAutoNaming());
  // Asking is the default, so replacing or renaming has to be chosen first.
  EXPECT_EQ(dir.GetFileReplace(), kFileReplaceAsk);
  EXPECT_FALSE(dir.GetSameDirectory());
  CPersistDateTime dateTime;
  EXPECT_TRUE(dateTime.IsEmpty());
  // Adding the parts checks them in one go; the sum is 0 when none of them has been set.
  EXPECT_EQ(dateTime.GetHour() + dateTime.GetMinute() + dateTime.GetSecond(), 0);
  CPersistDate date;
  // A new CPersistDate holds a fixed day, 20 August 2006, whereas a new CPersistDateTime is empty.
  EXPECT_EQ(date.GetYear(), 2006);
  EXPECT_EQ(date.GetMonth(), 8);
  EXPECT_EQ(date.GetDay(), 20);
  CDuration range;
  EXPECT_EQ(range.GetMax() + range.GetStart() + range.GetEnd(), 0);
  EXPECT_EQ(CMediaTags().GetValueCount(), 0);
}

// The schedule's dates announce their own changes; the schedule sends nothing.
// A start flag alone is stored under "start", its date under "stop".
TEST(Scheduler, DatesAnnounceThemselvesAndTheKeysStayCrossed) {
  CScheduler schedule;
  // Two separate logs, one on the schedule and one on its start date, show which object does the
  // announcing.
  data_test::AttachedLog own(schedule), start(schedule.GetStartTime());
  EXPECT_TRUE(schedule.GetStartTime().SetHour(6));
  EXPECT_TRUE(own.codes.empty());
  EXPECT_EQ(start.codes, std::vector<LONG>{FourCC("ptin")});
  schedule.SetStartOn(true);
  // Keeps the values by key, so the names can be checked without going through the XML file.
  KeyedStorage stored;
  schedule.Save("object", stored);
  CScheduler back;
  BinaryRoundTrip(schedule, back);
  // Saving and loading cross the names in the same way, so the flag and the hour return to the
  // start side and the stop side stays at its defaults.
  EXPECT_TRUE(back.GetStartOn());
  EXPECT_FALSE(back.GetStopOn());
  EXPECT_EQ(back.GetStartTime().GetHour(), 6);
  EXPECT_EQ(back.GetStopTime().GetHour(), 0);
  EXPECT_TRUE(stored.Has("object/start"));
  EXPECT_TRUE(stored.Has("object/stop/hour"));
  // "start time" is the key of a plain flag, so nothing may be stored beneath it.
  EXPECT_FALSE(stored.Has("object/start time/hour"));
}

// A past start is kept as it was stored.
TEST(Scheduler, LoadsAPastStartUnchanged) {
  win32::testing::TempHome home;
  CScheduler schedule, back;
  // Only the stop flag is on, so flags swapped in saving or loading would show up in the two
  // checks after the round trip.
  schedule.SetStopOn(true);
  // Start and stop get different years, so swapped dates would be noticed as well.
  schedule.GetStartTime().SetYear(2007);
  schedule.GetStartTime().SetMonth(1);
  schedule.GetStopTime().SetYear(2008);
  ASSERT_TRUE(data_test::XmlRoundTrip(home, schedule, back));
  EXPECT_FALSE(back.GetStartOn());
  EXPECT_TRUE(back.GetStopOn());
  EXPECT_EQ(back.GetStartTime().GetYear(), 2007);
  EXPECT_EQ(back.GetStartTime().GetMonth(), 1);
  EXPECT_EQ(back.GetStopTime().GetYear(), 2008);
}

}  // namespace
