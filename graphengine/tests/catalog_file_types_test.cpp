// The file-type database and its cache "File Types.xml": look-ups and the
// find-or-append rule, the built-in tables on a first start, the merge that
// keeps what the user changed, filters of unknown classes, and a file that
// was not read staying as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "corekit/persist/GuidUtils.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/com/com.h"
#include "uikit/storage/CrashGuard.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "winkit/Registry.h"

namespace {

// Exercises how CSplitterInfo fills its CFileFilterData from the built-in tables and a stored XML
// file, and what it writes back when it is destroyed. The fixture tests model program runs as
// scopes: construction loads and merges, the body inspects or edits the data, and the closing
// brace saves. File contents are therefore compared after such a scope has ended. The Describe
// helpers flatten filter trees into text, so one expectation covers names, order and nesting
// together. The later tests work on the data classes, user chains and chain validation without the
// FileTypes fixture.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Uses a non-fatal expectation because the function returns a value, and gtest's fatal assertions
// need a void function. After an unknown name the test goes on with whatever id holds, so a later
// mismatch may just be a consequence of this failure.
GUID Id(const char* name) {
  GUID id = GUID_NULL;
  EXPECT_TRUE(CSplitterInfo::GetBuiltInFilterId(name, id)) << name;
  return id;
}

// "A>B>C" for a chain, "A>(B,C)" for several next filters.
std::string Describe(const CFilterData& filter) {
  // Recurses depth first. A filter without next filters ends the text, a single one continues it
  // with '>', and several are put in parentheses. A File Source leading to an AVI Splitter that
  // leads to a DV Splitter gives "File Source>AVI Splitter>DV Splitter".
  std::string text = filter.GetName().c_str();
  int count = filter.GetNextFilterCount();
  if (count == 0) return text;
  text += '>';
  if (count > 1) text += '(';
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + Describe(*filter.GetNextFilter(i));
  if (count > 1) text += ')';
  return text;
}

std::string Describe(const CFileExtensionFilterData& extension) {
  // Candidates keep their stored order, so a changed priority shows up as a changed string. The
  // first one follows a space and later ones " / "; an extension without candidates ends at the
  // colon, as in "xyz:".
  std::string text = std::string(extension.GetExtension().c_str()) + ":";
  for (int i = 0; i < extension.GetFilterCount(); ++i) text += (i ? " / " : " ") + Describe(*extension.GetFilter(i));
  return text;
}

std::vector<std::string> DescribeExtensions(CFileFilterData& data) {
  std::vector<std::string> lines;
  for (int i = 0; i < data.GetFileExtensionCount(); ++i) lines.push_back(Describe(*data.GetFileExtension(i)));
  return lines;
}

// Compared whole; a difference is reported at its first line.
void ExpectSameLines(const std::string& actual, const std::string& expected) {
  if (actual == expected) return;
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  size_t line = static_cast<size_t>(std::count(actual.begin(), actual.begin() + static_cast<long>(at), '\n')) + 1;
  // The backward search starts one character before the difference. If it started at the
  // difference itself and that character were a newline, the search would find the end of the line
  // to be shown instead of its beginning.
  size_t start = actual.rfind('\n', at == 0 ? 0 : at - 1);
  start = start == std::string::npos ? 0 : start + 1;
  // When the last line has no newline, or actual is just a shorter prefix of expected, find
  // returns npos. The length is then huge and substr cuts it at the end of the text.
  ADD_FAILURE() << "differs at line " << line << ": \"" << actual.substr(start, actual.find('\n', at) - start) << "\" ("
                << actual.size() << " bytes, expected " << expected.size() << ")";
}

// The file the program writes (the user's copy), which it also reads first.
std::string FilePath() { return UPersistStorage::GetDefaultPath(CSplitterInfo::kFileName).c_str(); }

class FileTypes : public ::testing::Test {
 protected:
  // StartRun comes before a test creates its first CSplitterInfo, so the guard has begun a run by
  // the time the file is loaded. mHome is already constructed here, because gtest builds the
  // fixture's members before it calls SetUp.
  void SetUp() override { StCrashGuard::StartRun(); }
  // A first start that writes the file at its end, then the file edited.
  template <typename Edit>
  void StoreEdited(Edit edit) {
    // The edit works on the live database, and info is destroyed on return, which is when the file
    // is written. An ASSERT that fails inside the edit leaves just the lambda; the half-edited
    // database is still saved and the test carries on.
    CSplitterInfo info;
    edit(info.GetFilterData());
  }
  win32::testing::TempHome mHome;
};

// The extensions with their candidates, in the order of the built-in table.
const char* const kDefaultExtensions[] = {
    "ac3: File Source>AC-3 Splitter / ffMpeg Decoder",
    "3gp: QuickTime Decoder / ffMpeg Decoder",
    "3gpp: QuickTime Decoder / ffMpeg Decoder",
    "3g2: QuickTime Decoder / ffMpeg Decoder",
    "aif: File Source>WAV Parse / QuickTime Decoder / ffMpeg Decoder",
    "aifc: QuickTime Decoder / File Source>WAV Parse / ffMpeg Decoder",
    "aiff: File Source>WAV Parse / QuickTime Decoder / ffMpeg Decoder",
    "ape: RadLight APE Decoder / ffMpeg Decoder",
    "asf: ASF Reader / WM Media Source>(ASF ACM Handler,ASF ICM Handler) / ffMpeg Decoder",
    "asx: ASF Reader / WM Media Source>(ASF ACM Handler,ASF ICM Handler) / ffMpeg Decoder",
    "au: File Source>WAV Parse / QuickTime Decoder / ffMpeg Decoder",
    "avi: File Source>AVI Splitter>DV Splitter / ffMpeg Decoder",
    "cda: Audio CD Reader / ffMpeg Decoder",
    "dat: File Source>(MPEG-1 Splitter,MPEG-2 Demultiplexer,MPEG-2 Splitter,Elecard MPEG-2 Splitter,"
    "MainConcept MPEG-2 Splitter,Pixela MPEG-2 Splitter) / ffMpeg Decoder",
    "divx: File Source>AVI Splitter / ffMpeg Decoder",
    "dv: QuickTime Decoder / ffMpeg Decoder",
    "dvr-ms: DVR Source>Decryptor",
    "flac: Core FLAC / ffMpeg Decoder",
    "flc: QuickTime Decoder / ffMpeg Decoder",
    "fli: QuickTime Decoder / ffMpeg Decoder",
    "flv: File Source>FLV Splitter / ffMpeg Decoder",
    "gif: QuickTime Decoder / ffMpeg Decoder",
    "ivf: File Source>AVI Splitter / ffMpeg Decoder",
    "ivt: File Source>AVI Splitter / ffMpeg Decoder",
    "m4a: QuickTime Decoder / File Source>3ivx Splitter / ffMpeg Decoder",
    "mka: File Source>Mastroka Splitter / ffMpeg Decoder",
    "mkv: File Source>Mastroka Splitter / ffMpeg Decoder",
    "mov: QuickTime Decoder / File Source>3ivx Splitter / ffMpeg Decoder",
    "mp1: File Source>MPEG-1 Splitter / ffMpeg Decoder",
    "mp2: File Source>MPEG-1 Splitter / ffMpeg Decoder",
    "mp3: File Source>MPEG-1 Splitter / QuickTime Decoder / ffMpeg Decoder",
    "mp4: QuickTime Decoder / File Source>3ivx Splitter / ffMpeg Decoder",
    "mpa: File Source>MPEG-1 Splitter / ffMpeg Decoder",
    "mpc: RadLight MPC Decoder / ffMpeg Decoder",
    "mpg: File Source>(MPEG-1 Splitter,MPEG-2 Demultiplexer,MPEG-2 Splitter,Elecard MPEG-2 Splitter,"
    "MainConcept MPEG-2 Splitter,Pixela MPEG-2 Splitter) / ffMpeg Decoder",
    "mpv: File Source>(MPEG-1 Splitter,MPEG-2 Demultiplexer,MPEG-2 Splitter,Elecard MPEG-2 Splitter,"
    "MainConcept MPEG-2 Splitter,Pixela MPEG-2 Splitter) / ffMpeg Decoder",
    "ofr: RadLight OptimFROG Decoder / ffMpeg Decoder",
    "ogg: File Source>(Radlight OGG Splitter,OGG Splitter) / ffMpeg Decoder",
    "ogm: File Source>(Radlight OGG Splitter,OGG Splitter) / ffMpeg Decoder",
    "ra: File Source>RealMedia Splitter / ffMpeg Decoder",
    "ram: File Source>RealMedia Splitter / ffMpeg Decoder",
    "rm: File Source>RealMedia Splitter / ffMpeg Decoder",
    "sd2: QuickTime Decoder / ffMpeg Decoder",
    "shn: File Source>SHN Decoder / ffMpeg Decoder",
    "snd: File Source>WAV Parser / QuickTime Decoder / ffMpeg Decoder",
    "tta: RadLight TTA Decoder / ffMpeg Decoder",
    "vob: File Source>(MPEG-2 Demultiplexer,MPEG-2 Splitter,MPEG-1 Splitter,Elecard MPEG-2 Splitter,"
    "MainConcept MPEG-2 Splitter,Pixela MPEG-2 Splitter) / ffMpeg Decoder",
    "wav: File Source>WAV Parse / ffMpeg Decoder",
    "wma: WM Media Source / ASF Reader>(ASF ACM Handler,ASF ICM Handler) / ffMpeg Decoder",
    "wmv: WM Media Source / ASF Reader>(ASF ACM Handler,ASF ICM Handler) / ffMpeg Decoder",
    "wv: File Source>WavPack Splitter / ffMpeg Decoder",
    "xvid: File Source>AVI Splitter / ffMpeg Decoder",
};

TEST_F(FileTypes, FirstStartHoldsTheBuiltInTablesAndWritesThemAtExit) {
  {
    // The inner scope matters: the file is written when info is destroyed, and the comparison at
    // the end of the test reads it from disk.
    CSplitterInfo info;
    EXPECT_EQ(CSplitterInfo::sSplitterInfo, &info);
    CFileFilterData& data = info.GetFilterData();
    // Compares the whole list, so a missing extension, an extra one, a different order or a
    // changed chain each fail here. The table has 52 entries, the count the merge tests rely on.
    EXPECT_EQ(DescribeExtensions(data),
              std::vector<std::string>(std::begin(kDefaultExtensions), std::end(kDefaultExtensions)));
    // Fatal, because the lines below dereference fixed positions up to index 10 without a null
    // check.
    ASSERT_EQ(data.GetFileSourceCount(), 11);
    EXPECT_EQ(Describe(*data.GetFileSource(0)),
              "File Source>(AVI Splitter>DV Splitter,WAV Parse,RealMedia Splitter,Mastroka Splitter,"
              "Radlight OGG Splitter,OGG Splitter,AC-3 Splitter,FLV Splitter,MPEG-1 Splitter,MPEG-2 Demultiplexer,"
              "MPEG-2 Splitter,Elecard MPEG-2 Splitter,MainConcept MPEG-2 Splitter,Pixela MPEG-2 Splitter,"
              "3ivx Splitter)");
    EXPECT_EQ(Describe(*data.GetFileSource(3)), "WM Media Source>(ASF ACM Handler,ASF ICM Handler)");
    EXPECT_EQ(Describe(*data.GetFileSource(10)), "DVR Source>Decryptor");
    // GUID_NULL is a real key in this database: "File Source" carries it as its id. Code that
    // takes a null id to mean "no filter" would lose the most used source.
    EXPECT_EQ(data.GetFileSource(0)->GetId(), GUID_NULL);
    // Compares addresses, not contents: the look-up has to return the stored object itself, since
    // callers edit filters through the returned pointer.
    EXPECT_EQ(data.FindFileSource(Id("WM Media Source")), data.GetFileSource(3));

    ASSERT_EQ(data.GetFileTypeCount(), 40);
    CFileTypeData* flic = data.FindFileType("FLIC - Flic Animation");
    ASSERT_NE(flic, nullptr);
    EXPECT_EQ(data.GetFileType(28), flic);
    EXPECT_TRUE(flic->GetAllowVideo());
    EXPECT_FALSE(flic->GetAllowAudio());
    EXPECT_EQ(flic->GetExtensionCount(), 2);
    // The second extension of the type, after "flc"; the order within a type is kept as well.
    EXPECT_STREQ(flic->GetExtension(1)->GetExtension().c_str(), "fli");
    EXPECT_STREQ(data.GetFileType(39)->GetName().c_str(), "XVID - Xvid Video");
    EXPECT_FALSE(data.GetFileType(0)->GetAllowVideo());
  }
  const std::filesystem::path expected =
      std::filesystem::path(LYRA_TEST_SOURCE_DIR) / "data" / "File Types.default.xml";
  // Byte for byte, so a change in formatting, key order or line endings fails as surely as a
  // changed value. A deliberate change to the built-in tables needs the stored default file to be
  // updated with it.
  ExpectSameLines(ReadText(FilePath()), ReadText(expected.string()));
}

TEST_F(FileTypes, TheMergeKeepsWhatTheUserChanged) {
  StoreEdited([](CFileFilterData& data) {
    // "ffMpeg Decoder" of "avi" moved to the front; a "wmv" candidate renamed;
    // the QuickTime candidate of "mov" removed; a video type's flag changed.
    CFileExtensionFilterData* avi = data.FindExtension("avi");
    // Found by id, not by position or name, so the edit does not depend on where the built-in
    // table puts the candidate.
    CFilterData* ff = avi->FindFilter(Id("ffMpeg Decoder"));
    // RemoveFilter detaches the filter without destroying it. The same pointer can go back in at
    // index 0, and from then on the extension owns it again.
    avi->RemoveFilter(ff);
    ASSERT_TRUE(avi->AddFilter(ff, 0));
    // Changes the name while the id stays. The merge has to match by id: matching by name would
    // miss "My ASF reader" and add a second ASF Reader beside it.
    data.FindExtension("wmv")->FindFilter(Id("ASF Reader"))->SetName("My ASF reader");
    CFileExtensionFilterData* mov = data.FindExtension("mov");
    CFilterData* qt = mov->FindFilter(Id("QuickTime Decoder"));
    mov->RemoveFilter(qt);
    // A removed filter that is not put back belongs to the caller, so it is deleted here.
    delete qt;
    data.FindFileType("GIF - Animated GIF")->SetAllowAudio(true);
  });
  // Two starts, because the first one also saves its merged result when it ends. The second reads
  // that result and has to arrive at the same state; a merge that added something on each start
  // would show up in the second pass.
  for (int start = 0; start < 2; ++start) {
    CSplitterInfo info;
    CFileFilterData& data = info.GetFilterData();
    EXPECT_EQ(Describe(*data.FindExtension("avi")), "avi: ffMpeg Decoder / File Source>AVI Splitter>DV Splitter");
    EXPECT_EQ(Describe(*data.FindExtension("wmv")),
              "wmv: WM Media Source / My ASF reader>(ASF ACM Handler,ASF ICM Handler) / ffMpeg Decoder");
    // A built-in candidate removed from an extension that still exists stays removed. That differs
    // from an extension missing as a whole, which the next test expects to come back.
    EXPECT_EQ(Describe(*data.FindExtension("mov")), "mov: File Source>3ivx Splitter / ffMpeg Decoder") << start;
    EXPECT_TRUE(data.FindFileType("GIF - Animated GIF")->GetAllowAudio());
    // The counts equal those of a first start, so the merge matched the stored entries with the
    // built-in ones and appended no duplicates.
    EXPECT_EQ(data.GetFileExtensionCount(), 52);
    EXPECT_EQ(data.GetFileTypeCount(), 40);
    EXPECT_EQ(data.GetFileSourceCount(), 11);
  }
}

TEST_F(FileTypes, BuiltInEntriesTheFileLacksAreAddedAtTheEnd) {
  StoreEdited([](CFileFilterData& data) {
    CFileExtensionFilterData* ac3 = data.FindExtension("ac3");
    data.RemoveFileExtension(ac3);
    delete ac3;
    CFilterData* source = data.GetFileSource(0);
    // With the first source gone, the others move up by one: WM Media Source goes from index 3 to
    // 2. That is why it is looked up by id below.
    data.RemoveFileSource(source);
    delete source;
    CFilterData* wm = data.FindFileSource(Id("WM Media Source"));
    CFilterData* acm = wm->GetNextFilter(0);
    wm->RemoveNextFilter(acm);
    delete acm;
  });
  CSplitterInfo info;
  CFileFilterData& data = info.GetFilterData();
  ASSERT_EQ(data.GetFileExtensionCount(), 52);
  // "ac3" was first in the built-in table and now follows the other 51. Restored entries go to the
  // end, so the order found in the file is left as it was.
  EXPECT_EQ(Describe(*data.GetFileExtension(51)), "ac3: File Source>AC-3 Splitter / ffMpeg Decoder");
  ASSERT_EQ(data.GetFileSourceCount(), 11);
  EXPECT_EQ(data.GetFileSource(10)->GetId(), GUID_NULL);
  // The merge also descends into next filters. ASF ACM Handler was taken out of first place and
  // comes back behind ASF ICM Handler, which reverses the built-in order.
  EXPECT_EQ(Describe(*data.GetFileSource(2)), "WM Media Source>(ASF ICM Handler,ASF ACM Handler)");
}

// The graph layer creates the filters the file names; a class that neither
// the built-in tables nor a registration of this system knows is not kept.
TEST_F(FileTypes, FiltersOfUnknownClassesAreSkipped) {
  const GUID unknown = UGuidUtils::GuidFromString("0BADF00D-0000-4000-8000-000000000001");
  const GUID registered = UGuidUtils::GuidFromString("0BADF00D-0000-4000-8000-000000000002");
  // The factory only fails, which is enough here: a class counts as known because it is
  // registered, not because an object of it can be created.
  ASSERT_TRUE(com::RegisterClass(registered, [](IUnknown*, HRESULT* result) -> IUnknown* {
    *result = E_NOTIMPL;
    return nullptr;
  }));
  StoreEdited([&](CFileFilterData& data) {
    CFileExtensionFilterData* avi = data.FindExtension("avi");
    avi->AddFilter("Planted", unknown);
    avi->AddFilter("Ours", registered);
    // Candidate 0 of "avi" is the File Source, so this plants the unknown class one level down,
    // next to AVI Splitter. The expected text below has no parentheses after "File Source", which
    // shows that the planted branch was dropped there too.
    avi->GetFilter(0)->AddNextFilter("Planted splitter", unknown);
    // The next filter is a registered class under an unknown source. It goes together with its
    // parent, and the number of sources is back at 11.
    data.AddFileSource("Planted source", unknown)->AddNextFilter("Ours", registered);
    data.AddExtension("xyz")->AddFilter("Planted", unknown);
  });
  CSplitterInfo info;
  CFileFilterData& data = info.GetFilterData();
  EXPECT_EQ(Describe(*data.FindExtension("avi")), "avi: File Source>AVI Splitter>DV Splitter / ffMpeg Decoder / Ours");
  EXPECT_EQ(data.FindFileSource(unknown), nullptr);
  EXPECT_EQ(data.GetFileSourceCount(), 11);
  // Only the filter is dropped. The extension the user added stays, with an empty candidate list.
  EXPECT_EQ(data.FindExtension("xyz")->GetFilterCount(), 0);
  EXPECT_FALSE(CSplitterInfo::IsKnownFilter(unknown));
  EXPECT_TRUE(CSplitterInfo::IsKnownFilter(GUID_NULL));
  // The registration does not belong to info or to the fixture, so it is taken back by hand, or
  // later tests in this process would still find the class.
  com::UnregisterClass(registered);
}

// After a run that died while loading the file, or with a file that cannot be
// read, this run works with the defaults and leaves the file alone.
TEST_F(FileTypes, AFileThatWasNotReadIsNotSavedOver) {
  StoreEdited([](CFileFilterData& data) { data.FindExtension("avi")->GetFilter(0)->SetName("Mine"); });
  const std::string stored = ReadText(FilePath());

  // Plants what a run that died while loading would leave behind: the running mark and the path of
  // the file it was busy with. Both must be in place before StartRun, which is the call that
  // begins the new run.
  CRegistry(StCrashGuard::kSection, StCrashGuard::kRunningValue).SetValue(1);
  CRegistry(StCrashGuard::kSection, StCrashGuard::kFileValue)
      .SetTextValue(UPersistStorage::GetSystemPath(CSplitterInfo::kFileName).c_str());
  StCrashGuard::StartRun();
  {
    CSplitterInfo info;
    // Entry 11 of the table is "avi" with its built-in names. Had the stored file been read, the
    // first candidate would be called "Mine".
    EXPECT_EQ(Describe(*info.GetFilterData().FindExtension("avi")), kDefaultExtensions[11]);
  }
  // The destructor of info has run by now. Saving the defaults here would have wiped out the
  // user's edit.
  EXPECT_EQ(ReadText(FilePath()), stored);
  {
    CSplitterInfo info;  // the next run reads it again
    EXPECT_STREQ(info.GetFilterData().FindExtension("avi")->GetFilter(0)->GetName().c_str(), "Mine");
  }

  // Half of the text leaves the XML without its closing tags, so it cannot be parsed.
  std::string cut = stored.substr(0, stored.size() / 2);
  // The stream is a temporary that flushes and closes at the end of this statement, before the
  // next load opens the file.
  std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << cut;
  {
    CSplitterInfo info;
    EXPECT_EQ(info.GetFilterData().GetFileExtensionCount(), 52);
  }
  EXPECT_EQ(ReadText(FilePath()), cut);
}

TEST(FileTypeDatabase, LookUpsAndFindOrAppend) {
  CFileFilterData data;
  // Extensions are stored in lower case and found in either case, but a leading dot is not
  // stripped: ".mp3" finds nothing.
  CFileExtensionFilterData* mp3 = data.AddExtension("MP3");
  EXPECT_STREQ(mp3->GetExtension().c_str(), "mp3");
  EXPECT_EQ(data.FindExtension("Mp3"), mp3);
  EXPECT_EQ(data.FindExtension(".mp3"), nullptr);
  // False means that nothing changed: "MP3" becomes "mp3", which is already the value.
  EXPECT_FALSE(mp3->SetExtension("MP3"));

  const GUID a = UGuidUtils::GuidFromString("00000000-0000-0000-0000-0000000000AA");
  CFilterData* first = mp3->AddFilter("A", a);
  CFilterData* source = mp3->AddFilter("File Source", GUID_NULL);
  // The id alone decides. The existing filter is returned with its old name, and the name passed
  // in is ignored.
  EXPECT_EQ(mp3->AddFilter("Other name", a), first);
  EXPECT_STREQ(first->GetName().c_str(), "A");
  EXPECT_EQ(mp3->AddFilter("File Source", GUID_NULL), source);
  EXPECT_EQ(mp3->GetFilterCount(), 2);
  EXPECT_EQ(mp3->FindFilter(GUID_NULL), source);

  auto* front = new CFilterData;
  ASSERT_TRUE(mp3->AddFilter(front, 0));
  EXPECT_EQ(mp3->GetFilterIndex(front), 0);
  // After front went in there are three filters, so 3 equals the count, 9 lies beyond it and -1 is
  // negative. Each of them means "append" and none is an error.
  for (int index : {3, 9, -1}) {
    auto* back = new CFilterData;
    ASSERT_TRUE(mp3->AddFilter(back, index));
    EXPECT_EQ(mp3->GetFilterIndex(back), mp3->GetFilterCount() - 1) << index;
  }
  EXPECT_EQ(mp3->GetFilter(-1), nullptr);
  EXPECT_EQ(mp3->GetFilter(mp3->GetFilterCount()), nullptr);

  CFileTypeData* type = data.AddFileType("T", false, true);
  // Types are found by name, and the flags of the second call are ignored. Unlike extensions, type
  // names are case-sensitive, so "t" does not find "T".
  EXPECT_EQ(data.AddFileType("T", true, true), type);
  EXPECT_FALSE(type->GetAllowVideo());
  EXPECT_EQ(data.FindFileType("t"), nullptr);

  // Deep copies.
  CFileFilterData copy(data);
  EXPECT_NE(copy.FindExtension("mp3"), mp3);
  EXPECT_EQ(copy.FindExtension("mp3")->GetFilterCount(), mp3->GetFilterCount());
}

TEST(FileTypeDatabase, SavedDatabaseKeepsOrderAndEmptyOptions) {
  win32::testing::TempHome home;
  CFileFilterData data;
  // The order b, a, c is deliberately not alphabetical; a reader or writer that sorted the entries
  // would fail the position checks below.
  for (const char* extension : {"b", "a", "c"}) data.AddExtension(extension)->AddFilter("F", GUID_NULL);
  data.AddFileType("T", true, false)->AddExtension("b");
  CFileFilterData back;
  ASSERT_TRUE(catalog_test::XmlRoundTrip(home, data, back));
  ASSERT_EQ(back.GetFileExtensionCount(), 3);
  EXPECT_STREQ(back.GetFileExtension(0)->GetExtension().c_str(), "b");
  EXPECT_STREQ(back.GetFileExtension(2)->GetExtension().c_str(), "c");
  EXPECT_EQ(back.FindFileType("T")->FindExtension("B")->GetObjectType(), CFileExtensionData::kType);
  EXPECT_EQ(catalog_test::OwnKeys(*back.GetFileExtension(0)),
            (std::vector<std::string>{"obj ver", "extension", "options", "filters"}));
}

TEST(FileTypeDatabase, UserChains) {
  win32::testing::TempHome home;
  // Declared after home and therefore destroyed before it, so the save at the end of info still
  // happens while the temporary home exists.
  CSplitterInfo info;
  const GUID s1 = UGuidUtils::GuidFromString("00000000-0000-0000-0000-0000000000B1");
  const GUID s2 = UGuidUtils::GuidFromString("00000000-0000-0000-0000-0000000000B2");
  // The source is a candidate already: only the splitters are added.
  CFileExtensionFilterData* avi = info.AddExtension("AVI", "Renamed", GUID_NULL, "S1", s1, "S2", s2);
  // "AVI" matches the existing extension, and GUID_NULL matches its File Source, so "Renamed" is
  // ignored. S1 becomes a second branch beside AVI Splitter, and S2 hangs below S1.
  EXPECT_EQ(Describe(*avi), "avi: File Source>(AVI Splitter>DV Splitter,S1>S2) / ffMpeg Decoder");
  // No first splitter: the source alone.
  CFileExtensionFilterData* xyz = info.AddExtension("xyz", "Reader", s1, "", GUID_NULL, "S2", s2);
  // A null id for the first splitter ends the chain: S2 is dropped although its own id and name
  // are valid.
  EXPECT_EQ(Describe(*xyz), "xyz: Reader");
  EXPECT_EQ(CSplitterInfo::AddSplitter(nullptr, "x", s1), nullptr);
  EXPECT_EQ(CSplitterInfo::AddExtensionFilter(nullptr, "x", s1), nullptr);
  EXPECT_EQ(CSplitterInfo::AddExtension(nullptr, "x"), nullptr);
}

TEST(FileTypeDatabase, ChainValidation) {
  const GUID id = UGuidUtils::GuidFromString("00000000-0000-0000-0000-0000000000C1");
  // For each part, one flag says whether its id is set and one whether its name is set. A null
  // message stands for a valid chain.
  struct Case {
    bool source, sourceNamed, splitter1, splitter1Named, splitter2, splitter2Named;
    const char* message;
  };
  // The rows pair a missing part with the message it must produce. A reader and an additional
  // splitter without the first splitter, for example, ask for the splitter, while the additional
  // splitter alone asks for either the reader or the splitter.
  const Case cases[] = {
      {true, false, false, false, false, false, "Please enter a name for the reader."},
      {false, false, true, false, false, false, "Please enter a name for the splitter."},
      {false, false, false, false, true, true, "Please specify either the reader or the splitter."},
      {true, true, false, false, true, true, "Please specify the splitter."},
      {true, true, true, true, true, false, "Please enter a name for the additional splitter."},
      {true, true, true, true, true, true, nullptr},
      {false, false, true, true, false, false, nullptr},
  };
  for (const Case& c : cases) {
    // A new chain for each case, since the setters below only add parts and would otherwise carry
    // over from the row before.
    CFileExtensionChain chain;
    if (c.source) chain.SetFileSourceId(id);
    if (c.sourceNamed) chain.SetFileSourceName("R");
    if (c.splitter1) chain.SetSplitter1Id(id);
    if (c.splitter1Named) chain.SetSplitter1Name("S");
    if (c.splitter2) chain.SetSplitter2Id(id);
    if (c.splitter2Named) chain.SetSplitter2Name("S2");
    const char* message = chain.ValidateSelf();
    if (c.message)
      EXPECT_STREQ(message, c.message);
    else
      EXPECT_EQ(message, nullptr) << message;
  }
  CFileExtensionChain chain;
  EXPECT_TRUE(chain.SetExtension("MKV"));
  EXPECT_STREQ(chain.GetExtension().c_str(), "mkv");
  // The extension was set just above and still is not among the keys: a chain writes its object
  // version and none of its own fields.
  EXPECT_EQ(catalog_test::OwnKeys(chain), std::vector<std::string>{"obj ver"});
}

}  // namespace
