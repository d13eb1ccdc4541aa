// The built-in format rows against the writer table and the format facts as
// the descriptions give them: each row's writer maker makes a wrapper of the
// family the row names, and every fact the graph and the run-time ask about
// a format reads the row the descriptions would give it.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "corekit/persist/ApplicationId.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/QuickTimeCodecs.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileWriters.h"
#include "graphengine/graph/FilterUtils2.h"
#include "graphengine/graph/QuickTimeWriters.h"
#include "graphengine/graph/WmFileWriters.h"
#include "platform/dshow/runtime.h"

namespace {

// A namespace-scope object, so it is built during static initialization and exists before gtest
// enters a test body. No test here names it.
StApplicationId gApplication(34921);

using F = EWriterFamily;

// The writer table: every type that has a writer, and its family.
const std::map<int, F> kWriterTable = {
    {100, F::kStandardFile},
    {110, F::kStandardFile},
    {120, F::kStandardFile},
    {130, F::kStandardFile},
    {190, F::kStandardFile},
    {350, F::kStandardFile},
    {421, F::kStandardFile},
    {500, F::kStandardFile},
    {700, F::kStandardFile},
    {1100, F::kStandardFile},
    {1200, F::kStandardFile},
    {1400, F::kStandardFile},
    {1600, F::kStandardFile},
    {200, F::kWmCodec},
    {250, F::kWmProfile},
    {251, F::kWmProfileResizing},
    {252, F::kWmProfileResizingWithBitrate},
    {300, F::kHalvindMpeg},
    {310, F::kHalvindMpeg},
    {400, F::kHalvindMpeg},
    {410, F::kHalvindMpeg},
    {420, F::kHalvindMpeg},
    {600, F::kQuickTimeFile},
    {601, F::kQuickTimeExport},
    {610, F::kQuickTimeExport},
    {611, F::kQuickTimeExport},
    {620, F::kQuickTimeFlc},
    {630, F::kQuickTimeExport},
    {631, F::kQuickTimeExport},
    {640, F::kQuickTimeExport},
    {650, F::kQuickTimeAif},
    {660, F::kQuickTimeExport},
    {661, F::kQuickTimeExport},
    {662, F::kQuickTimeExport},
    {670, F::kQuickTimeExport},
    {900, F::kOwnFile},
    {1000, F::kRealMedia},
    {1300, F::kFlash},
    {1700, F::kImageFiles},
    {1800, F::kFtpUpload},
    {2000, F::kff},
    {2001, F::kff},
    {2010, F::kff},
    {2011, F::kff},
    {2012, F::kff},
    {2022, F::kff},
    {2040, F::kff},
    {2041, F::kff},
};

// Whether a wrapper belongs to a family: its exact class, or for the
// exporters and the ffmpeg writers the class their members share.
bool OfFamily(COutputFilter* w, F family) {
  // The typeid cases want the exact class, so a wrapper of a derived class does not pass. They
  // also dereference w, and typeid on a null polymorphic pointer throws, so callers check for null
  // first.
  switch (family) {
    // No wrapper can belong to kNone, so a row that makes a writer has to name a real family.
    case F::kNone:
      return false;
    case F::kStandardFile:
      return typeid(*w) == typeid(CStandardFileWriter);
    case F::kOwnFile:
      return typeid(*w) == typeid(CFileWriter);
    case F::kWmCodec:
      return typeid(*w) == typeid(CWmCodecFileWriter2);
    case F::kWmProfile:
      return typeid(*w) == typeid(CWmProfileFileWriter2);
    case F::kWmProfileResizing:
      return typeid(*w) == typeid(CWmProfileResizingFileWriter2);
    case F::kWmProfileResizingWithBitrate:
      return typeid(*w) == typeid(CWmProfileResizingWithBitrateFileWriter2);
    case F::kHalvindMpeg:
      return typeid(*w) == typeid(CHalvindMpegWriter);
    case F::kQuickTimeFile:
      return typeid(*w) == typeid(CQuickTimeFileWriter);
    case F::kQuickTimeFlc:
      return typeid(*w) == typeid(CQuickTimeFlcExportWriter);
    case F::kQuickTimeAif:
      return typeid(*w) == typeid(CQuickTimeAifExportWriter);
    case F::kQuickTimeExport:
      // A cast rather than a typeid comparison, because the types of this family may each make
      // their own class. Anything derived from CQtExportFilterWriter passes.
      return dynamic_cast<CQtExportFilterWriter*>(w) != nullptr;
    case F::kRealMedia:
      return typeid(*w) == typeid(CRealFileWriter);
    case F::kFlash:
      return typeid(*w) == typeid(CFlashWriter);
    case F::kImageFiles:
      return typeid(*w) == typeid(CImageFileWriter);
    case F::kFtpUpload:
      return typeid(*w) == typeid(CFtpFileWriter);
    case F::kff:
      // Every type of this family must make CffWriter itself. What tells 2000 from 2041 is the
      // writer's id, which the family test compares separately.
      return typeid(*w) == typeid(CffWriter);
  }
  // The switch has no default label, so a compiler that warns about switches can point out an
  // enumerator without a case. A value outside the enumerators matches nothing.
  return false;
}

// Each fact and the types that have it.
struct Fact {
  const char* name;
  // A pointer to member, so one loop can read a different bool of the row for each fact, as
  // row.*fact.field.
  bool SFormatRow::*field;
  // The complete set, compared for equality with the rows that have the flag. A row that gains or
  // loses the flag must be added or removed here too.
  std::set<int> types;
};
// The facts overlap without following from each other. Of the profile types, 250 both keeps the
// input size and needs an even frame size, 251 only keeps the size, and 252 only needs the even
// frame.
const Fact kFacts[] = {
    {"Windows Media", &SFormatRow::windowsMedia, {200, 250, 251, 252}},
    {"Windows Media profile", &SFormatRow::windowsMediaProfile, {250, 251, 252}},
    {"keeps the input size", &SFormatRow::keepsInputSize, {250, 251}},
    {"even frame size", &SFormatRow::evenFrameSize, {250, 252}},
    {"DV output", &SFormatRow::dvOutput, {100, 110, 900, 1100, 1200}},
    {"carries DV", &SFormatRow::carriesDv, {110, 900}},
    {"QuickTime engine", &SFormatRow::quickTimeEngine, {601, 610, 611, 620, 630, 631, 640, 650, 660, 661, 662}},
    {"exact export settings", &SFormatRow::exactExportSettings, {640, 660, 661, 662}},
    {"plain PCM", &SFormatRow::plainPcm, {100, 110, 120, 130, 190, 400, 500, 900, 1100, 1200}},
    {"numbered player files", &SFormatRow::numberedPlayerFiles, {2022}},
    {"not offered", &SFormatRow::notOffered, {251, 421, 1800}},
    {"remux", &SFormatRow::allowsRemux, {100, 120, 130, 350, 500, 900, 1100, 1200}},
    {"loops", &SFormatRow::allowLoop, {1600}},
    {"MP3 warning", &SFormatRow::mp3Warning, {100, 120, 130, 190}},
};

// The per-format values the descriptions give, for the types that have any;
// every other type has the defaults.
struct Values {
  // Compared as a vector, so the order of the names counts as well as the names.
  std::vector<std::string> videoCodecs;
  // The number of a format type, or 0 for none. Type 200 names itself and 252 names 200, with the
  // same codec lists as 200.
  int videoCodecsOf;
  std::vector<std::string> audioCodecs;
  EQtExportFile exportFile;
  std::array<int, 3> streamCodes;  // neither, NTSC, PAL
  // A set, so the order of the codes in the row and any repeats make no difference. The same holds
  // for the video codes.
  std::set<ULONG> copyAudio;
  std::set<ULONG> copyVideo;
};
// The extensions a device copy takes as they are: audio-only, video.
const std::map<int, std::pair<std::vector<std::string>, std::vector<std::string>>> kCopyExtensions = {
    {200, {{"wma"}, {"wmv"}}},
    {640, {{"m4a"}, {"m4v", "mp4"}}},
};
// These lists are copied into kDefaults and kValues during static initialization, which runs from
// top to bottom within one source file. They must stay above both, or the copies would read
// vectors that are not built yet.
const std::vector<std::string> kVideo1 = {"Video 1"};
const std::vector<std::string> kMpeg4Video = {"MPEG-4 Video"};
const std::vector<std::string> kWmvCodecs = {"Windows Media Video 9", "Windows Media Video 8", "Windows Media Video"};
const std::vector<std::string> kWmaCodecs = {"Windows Media Audio 9", "Windows Media Audio 8", "Windows Media Audio"};
// The expectation for a type without stream codes: GetStreamCode gives -1 for it whatever the TV
// standard.
constexpr std::array<int, 3> kNoCode = {-1, -1, -1};
using E = EQtExportFile;
// Filled by position, so the order here and in kValues must follow the fields of Values.
const Values kDefaults = {kVideo1, 0, {}, E::kNone, kNoCode, {}, {}};
// An entry replaces kDefaults as a whole and is not merged with it. That is why 350, which differs
// only in its audio codec and one copy code, still spells out kVideo1 and kNoCode.
const std::map<int, Values> kValues = {
    {200, {kWmvCodecs, 200, kWmaCodecs, E::kNone, kNoCode, {0x160, 0x161},
           {MAKEFOURCC('W', 'M', 'V', '1'), MAKEFOURCC('W', 'M', 'V', '2'), MAKEFOURCC('W', 'M', 'V', '3')}}},
    {252, {kWmvCodecs, 200, kWmaCodecs, E::kNone, kNoCode, {}, {}}},
    {300, {kVideo1, 0, {}, E::kNone, {0, 0, 0}, {}, {}}},
    {310, {kVideo1, 0, {}, E::kNone, {-1, 5, 1}, {}, {}}},
    {350, {kVideo1, 0, {"Lame_enc.dll"}, E::kNone, kNoCode, {0x55}, {}}},
    {400, {kVideo1, 0, {}, E::kNone, {2, 2, 2}, {}, {}}},
    {410, {kVideo1, 0, {}, E::kNone, {-1, 6, 3}, {}, {}}},
    {420, {kVideo1, 0, {}, E::kNone, {-1, 7, 4}, {}, {}}},
    {600, {kMpeg4Video, 0, {"IMA 4:1"}, E::kNone, kNoCode, {}, {}}},
    {601, {kMpeg4Video, 0, {}, E::kMovie, kNoCode, {}, {}}},
    {610, {kVideo1, 0, {}, E::kDv, kNoCode, {}, {}}},
    {611, {kVideo1, 0, {}, E::kDvPro, kNoCode, {}, {}}},
    {630, {kMpeg4Video, 0, {}, E::k3gp, kNoCode, {}, {}}},
    {631, {kMpeg4Video, 0, {}, E::k3g2, kNoCode, {}, {}}},
    {640, {kMpeg4Video, 0, {}, E::kMp4, kNoCode, {0xFF},
           {MAKEFOURCC('H', '2', '6', '4'), MAKEFOURCC('A', 'V', 'C', '1'), MAKEFOURCC('M', 'P', '4', 'V')}}},
    {670, {kVideo1, 0, {}, E::kAvi, kNoCode, {}, {}}},
    {1100, {kVideo1, 0, {"Vorbis Encoder"}, E::kNone, kNoCode, {}, {}}},
    {1700, {{"JPG"}, 0, {}, E::kNone, kNoCode, {}, {}}},
    {1800, {{"JPG"}, 0, {}, E::kNone, kNoCode, {}, {}}},
};

// Turns a row's fixed-size array into a list of its real length by dropping null slots wherever
// they stand. {"JPG", nullptr} becomes {"JPG"}, and an array of nulls becomes an empty list.
template <size_t N>
std::vector<std::string> Names(const std::array<const char*, N>& names) {
  std::vector<std::string> out;
  for (const char* name : names)
    if (name) out.emplace_back(name);
  return out;
}

// Zero marks an unused slot and is left out, so an array of zeros compares equal to the empty sets
// in kDefaults.
template <size_t N>
std::set<ULONG> Codes(const std::array<ULONG, N>& codes) {
  std::set<ULONG> out;
  for (ULONG code : codes)
    if (code) out.insert(code);
  return out;
}

// gtest builds a new fixture for each test, so each one gets its own graph. The graph is a member
// and therefore outlives the writers that the test body makes with it.
class FormatRows : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. ASSERT_TRUE returns from the function on
  // failure, which is why the function must be void.
  static void SetUpTestSuite() { ASSERT_TRUE(dshow::LinkRuntime()); }
  CDirectShowGraph graph;
};

TEST_F(FormatRows, EachRowMakesTheWriterOfItsFamily) {
  // Serves two checks: a failed insert shows a type described twice, and the finished set shows at
  // the end whether each type of the writer table had a row.
  std::set<int> seen;
  for (const SFormatRow& row : CFormatTypes::BuiltInRows()) {
    const int type = static_cast<int>(row.type);
    EXPECT_TRUE(seen.insert(type).second) << type << " is described twice";
    auto expected = kWriterTable.find(type);
    // The unique_ptr takes ownership of the raw pointer, so each writer is deleted before the next
    // row makes its own.
    std::unique_ptr<COutputFilter> writer(UFilterUtils2::CreateOutput(&graph, row.type));
    // A type missing from the writer table must have no family and make no writer. The continue is
    // needed because the checks below dereference both expected and writer.
    if (expected == kWriterTable.end()) {
      EXPECT_EQ(row.writerFamily, F::kNone) << type;
      EXPECT_EQ(writer, nullptr) << type;
      continue;
    }
    // The row is compared with the table first, and the wrapper with the row afterwards, so a
    // failure tells a wrong row from a wrong maker.
    EXPECT_EQ(row.writerFamily, expected->second) << type;
    // An ASSERT because the lines below dereference the writer. A null one ends the whole test,
    // and the rows after it are not looked at.
    ASSERT_NE(writer, nullptr) << type;
    EXPECT_TRUE(OfFamily(writer.get(), row.writerFamily)) << type << " made " << typeid(*writer).name();
    EXPECT_STREQ(writer->GetName().c_str(), row.writerName) << type;
    EXPECT_EQ(writer->GetFilter(), nullptr) << type << ": not yet created";
    // The id is held in three places that must agree: the writer, CffWriter's own lookup and the
    // row. The last check rules out the case where all three agree on GUID_NULL, which is what the
    // lookup gives for a type it does not know.
    if (row.writerFamily == F::kff) {
      EXPECT_EQ(writer->GetId(), row.writerId) << type;
      EXPECT_EQ(CffWriter::GetClassId(type), row.writerId) << type;
      EXPECT_NE(row.writerId, GUID_NULL) << type;
    }
  }
  // The loop above only visits rows, so a table type without a row would pass unnoticed there.
  for (const auto& [type, family] : kWriterTable) EXPECT_TRUE(seen.count(type)) << type << " has a writer but no row";
  // Types without a writer.
  for (int type : {0, 290, 800, 1430, 1440, 3000, 9000}) {
    // The numbers are cast straight to the enum, and Describe must answer with a row of no family
    // for each of them, as well as no writer being made.
    EXPECT_EQ(UFilterUtils2::CreateOutput(&graph, static_cast<ESplitterType>(type)), nullptr) << type;
    EXPECT_EQ(CFormatTypes::Describe(static_cast<ESplitterType>(type)).writerFamily, F::kNone) << type;
    EXPECT_EQ(CffWriter::GetClassId(type), GUID_NULL) << type;
  }
}

TEST_F(FormatRows, EveryFactReadsTheRow) {
  for (const Fact& fact : kFacts) {
    // Collected from the rows and compared as a whole, so the check fails for a missing type and
    // for an extra one.
    std::set<int> having;
    for (const SFormatRow& row : CFormatTypes::BuiltInRows())
      if (row.*fact.field) having.insert(static_cast<int>(row.type));
    EXPECT_EQ(having, fact.types) << fact.name;
    // The same fact once more, this time through the lookup by type that callers use instead of by
    // walking the rows.
    for (int type : fact.types)
      EXPECT_TRUE(CFormatTypes::Describe(static_cast<ESplitterType>(type)).*fact.field) << fact.name << " " << type;
  }
  // An unknown type has none of them.
  const SFormatRow& unknown = CFormatTypes::Describe(static_cast<ESplitterType>(12345));
  // Describe returns a reference even for a type it has no row for, and that row must have each
  // flag off and no writer maker.
  for (const Fact& fact : kFacts) EXPECT_FALSE(unknown.*fact.field) << fact.name;
  EXPECT_EQ(unknown.makeWriter, nullptr);
  // The install messages: the formats of outside filters.
  std::set<int> asking;
  // A null message means that nothing is asked. Of the profile types only 250 has a message,
  // although 251 and 252 are Windows Media too.
  for (const SFormatRow& row : CFormatTypes::BuiltInRows())
    if (row.installMessage) asking.insert(static_cast<int>(row.type));
  EXPECT_EQ(asking, (std::set<int>{120, 130, 200, 250, 1100, 1200}));
  EXPECT_STREQ(CFormatTypes::Describe(kSplitterWmvProfile).installMessage,
               "Please install Windows Media Format 9 runtime to output to Windows Media files.");
}

TEST_F(FormatRows, TheDefaultCodecsExportFilesAndCodesReadTheRow) {
  // The types of all rows plus one without a row, so the defaults are checked for an unknown type
  // as well.
  std::vector<int> types;
  for (const SFormatRow& row : CFormatTypes::BuiltInRows()) types.push_back(static_cast<int>(row.type));
  types.push_back(12345);  // unknown
  for (int type : types) {
    auto found = kValues.find(type);
    // Both arms are const objects of the same type, so nothing is copied and want refers directly
    // to the static entry.
    const Values& want = found == kValues.end() ? kDefaults : found->second;
    const SFormatRow& row = CFormatTypes::Describe(static_cast<ESplitterType>(type));
    EXPECT_EQ(Names(row.videoCodecNames), want.videoCodecs) << type;
    EXPECT_EQ(static_cast<int>(row.videoCodecsOf), want.videoCodecsOf) << type;
    EXPECT_EQ(Names(row.audioCodecNames), want.audioCodecs) << type;
    EXPECT_EQ(row.qtExportFile, want.exportFile) << type;
    EXPECT_EQ(Codes(row.copyAudioCodes), want.copyAudio) << type;
    EXPECT_EQ(Codes(row.copyVideoCodes), want.copyVideo) << type;
    // Only 200 and 640 are listed. For other types the end iterator leads to an empty list, so a
    // row with unexpected extensions fails.
    auto extensions = kCopyExtensions.find(type);
    EXPECT_EQ(Names(row.copyAudioExtensions), extensions == kCopyExtensions.end() ? std::vector<std::string>{}
                                                                                  : extensions->second.first)
        << type;
    EXPECT_EQ(Names(row.copyVideoExtensions), extensions == kCopyExtensions.end() ? std::vector<std::string>{}
                                                                                  : extensions->second.second)
        << type;
    // Standard 1 reads the NTSC code, 2 the PAL code, and 0 and 3 the first one. For type 310 with
    // {-1, 5, 1} the answers for 0 to 3 are -1, 5, 1 and -1.
    for (int tv : {0, 1, 2, 3})
      EXPECT_EQ(CHalvindMpegWriter::GetStreamCode(type, tv), want.streamCodes[tv == 1 || tv == 2 ? tv : 0])
          << type << " TV " << tv;
  }
}

TEST_F(FormatRows, TheExportSettingsFilesAreReadInTheOrderOfTheirKinds) {
  std::vector<int> types;
  for (ESplitterType type : QtExportFileTypes()) types.push_back(static_cast<int>(type));
  // A vector comparison, so the order matters: 670 comes first and 601 fourth, which is not
  // numeric order. The seven types are those to which kValues gives an export file other than
  // kNone.
  EXPECT_EQ(types, (std::vector<int>{670, 610, 611, 601, 640, 630, 631}));
}

TEST_F(FormatRows, TheTableHoldsTheRowsThatAreNotWriterOnly) {
  CFormatTypes table;
  // The position in the table, which moves only for rows that are not writer-only. With a
  // writer-only row between two others, those two are entries 0 and 1.
  int index = 0;
  for (const SFormatRow& row : CFormatTypes::BuiltInRows()) {
    if (row.writerOnly) {
      EXPECT_EQ(table.FindFileType(row.type), nullptr) << row.type;
      continue;
    }
    // Checked before the entry is fetched, so a table that is too short ends the test instead of
    // being read past its end.
    ASSERT_LT(index, table.GetFileTypeCount()) << row.type;
    const CFormatType* entry = table.GetFileType(index++);
    EXPECT_EQ(entry->GetSplitterType(), row.type) << "table order";
    EXPECT_EQ(entry->GetFileWriterId(), row.writerId) << row.type;
    // The two flags are opposites. Type 421 is also not offered, but it is writer-only and has
    // already been skipped above.
    EXPECT_EQ(CFormatTypes::SupportedByApp(row.type), !row.notOffered) << row.type;
  }
  // The loop shows that each expected row is in the table; equal counts show that the table holds
  // nothing more.
  EXPECT_EQ(index, table.GetFileTypeCount());
  // The types the writer table knows without a table row.
  for (int type : {190, 300, 310, 400, 410, 420, 421, 700, 1300, 2040, 2041})
    EXPECT_TRUE(CFormatTypes::Describe(static_cast<ESplitterType>(type)).writerOnly) << type;
}

}  // namespace
