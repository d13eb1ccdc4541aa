#include "graphengine/graph/FilterUtils2.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "graphengine/catalog/FilterTracker.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileWriters.h"
#include "graphengine/graph/QuickTimeWriters.h"
#include "graphengine/graph/TransformerFilter.h"
#include "graphengine/graph/WmFileWriters.h"
#include "platform/win32/library.h"
#include "winkit/DirectoryUtils.h"

namespace {

CFormatType* Row(ESplitterType type) {
  return CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(type) : nullptr;
}

CMuxFilter* MakeMux(CDirectShowGraph* graph, const GUID& clsid) {
  if (clsid == GUID_NULL) return nullptr;
  auto* mux = new CMuxFilter(graph, "Mux");
  mux->SetId(clsid);
  return mux;
}

void DeleteTestFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

// The tracker's answer for the wrapper's class id, or a fresh test of it
// (`test` creates and releases); the wrapper is deleted.
template <class Wrapper, class Test>
bool Tried(Wrapper* wrapper, Test test) {
  std::unique_ptr<Wrapper> owned(wrapper);
  bool installed = false;
  if (CFilterTracker::sFilterTracker.IsTested(owned->GetId(), installed)) return installed;
  installed = test(owned.get());
  CFilterTracker::sFilterTracker.Add(owned->GetId(), installed);
  return installed;
}

}  // namespace

COutputFilter* UFilterUtils2::CreateOutput(CDirectShowGraph* graph, ESplitterType type) {
  switch (static_cast<int>(type)) {
    case 100:
    case 110:
    case 120:
    case 130:
    case 190:
    case 350:
    case 421:
    case 500:
    case 700:
    case 1100:
    case 1200:
    case 1400:
    case 1600:
      return new CStandardFileWriter(graph, "Standard File Writer");
    case 200:
      return new CWmCodecFileWriter2(graph, "WMV Writer");
    case 250:
      return new CWmProfileFileWriter2(graph, "WMV Writer");
    case 251:
      return new CWmProfileResizingFileWriter2(graph, "WMV Writer");
    case 252:
      return new CWmProfileResizingWithBitrateFileWriter2(graph, "WMV Writer");
    case 300:
    case 310:
    case 400:
    case 410:
    case 420:
      return new CHalvindMpegWriter(graph, "Halvind MPEG Writer");
    case 600:
      return new CQuickTimeFileWriter(graph, "QuickTime Writer");
    case 601:
      return new CQuickTimeMovExportWriter(graph, "QuickTime Export");
    case 610:
    case 611:
      return new CQuickTimeDvExportWriter(graph, "QuickTime DV Export");
    case 620:
      return new CQuickTimeFlcExportWriter(graph, "QuickTime FLC Export");
    case 630:
    case 631:
      return new CQuickTime3gpExportWriter(graph, "QuickTime 3GP Export");
    case 640:
      return new CQuickTimeMp4ExportWriter(graph, "QuickTime MP4 Export");
    case 650:
      return new CQuickTimeAifExportWriter(graph, "QuickTime AIF Export");
    case 660:
      return new CQuickTimeiPodExportWriter(graph, "QuickTime iPod Export");
    case 661:
      return new CQuickTimeAppleTvExportWriter(graph, "QuickTime Apple TV Export");
    case 662:
      return new CQuickTimeiPhoneExportWriter(graph, "QuickTime iPhone Export");
    case 670:
      return new CQuickTimeAviExportWriter(graph, "QuickTime AVI Export");
    case 900:
      return new CFileWriter(graph, "Ombrelle File Writer");
    case 1000:
      return new CRealFileWriter(graph, "RealMedia Writer");
    case 1300:
      return new CFlashWriter(graph, "Flash Writer");
    case 1700:
      return new CImageFileWriter(graph, "File Writer");
    case 1800:
      return new CFtpFileWriter(graph, "File Writer");
    case 2000:
      return new CffWriter(graph, "ff MPEG1 Writer", CffWriter::GetClassId(2000));
    case 2001:
      return new CffWriter(graph, "ff MPEG1 VCD Writer", CffWriter::GetClassId(2001));
    case 2010:
      return new CffWriter(graph, "ff MPEG2 Writer", CffWriter::GetClassId(2010));
    case 2011:
      return new CffWriter(graph, "ff MPEG2 SVCD Writer", CffWriter::GetClassId(2011));
    case 2012:
      return new CffWriter(graph, "ff MPEG2 DVD Writer", CffWriter::GetClassId(2012));
    case 2022:
      return new CffWriter(graph, "ff MPEG4 PSP Writer", CffWriter::GetClassId(2022));
    case 2040:
      return new CffWriter(graph, "ff SWF Writer", CffWriter::GetClassId(2040));
    case 2041:
      return new CffWriter(graph, "ff FLV Writer", CffWriter::GetClassId(2041));
    default:
      return nullptr;
  }
}

CMuxFilter* UFilterUtils2::CreateMultiplexer(CDirectShowGraph* graph, ESplitterType type) {
  CFormatType* row = Row(type);
  return row ? MakeMux(graph, row->GetMuxId()) : nullptr;
}

CMuxFilter* UFilterUtils2::CreateMultiplexer2(CDirectShowGraph* graph, ESplitterType type) {
  CFormatType* row = Row(type);
  return row ? MakeMux(graph, row->GetMux2Id()) : nullptr;
}

bool UFilterUtils2::NoneAliasFormatInstalled(ESplitterType type) {
  CFormatType* row = Row(type);
  if (!row) return false;
  if (row->GetTested()) return row->GetLoaded();
  bool answer = false;
  auto* graph = new CDirectShowGraph;
  if (graph->Create()) {
    answer = true;
    auto createAndRelease = [](CDirectShowFilter* filter) {
      const bool created = filter->Create();
      filter->Release();
      return created;
    };
    if (CMuxFilter* mux = CreateMultiplexer(graph, type)) answer = Tried(mux, createAndRelease);
    if (answer)
      if (CMuxFilter* mux2 = CreateMultiplexer2(graph, type)) answer = Tried(mux2, createAndRelease);
    if (answer)
      if (COutputFilter* writer = CreateOutput(graph, type))
        answer = Tried(writer, [type](COutputFilter* output) {
          std::string path = UDirectoryUtils::GetUserAppDataDirectory();
          CString extension =
              CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->GetFileExtension(type, false, false) : CString();
          path += "test." + std::string(extension.c_str());
          DeleteTestFile(path);
          output->SetFilePath(path.c_str());
          const bool created = output->Create();
          output->Release();
          DeleteTestFile(path);
          return created;
        });
  }
  graph->Release();
  delete graph;
  // A format of a TV standard (DV, VCD, SVCD, DVD) takes only the codec of
  // its standard: without one in the catalogue its pictures connect nowhere.
  if (answer && row->GetTvOptionCount() > 0 && CVideoCodecsInfo::sInfo && !CVideoCodecsInfo::sInfo->FindCodec(type))
    answer = false;
  row->SetTested(true);
  row->SetLoaded(answer);
  return answer;
}

bool UFilterUtils2::FormatInstalled(ESplitterType type) {
  if (!NoneAliasFormatInstalled(type) || !CFormatTypes::sFormatTypes) return false;
  CFormatType* row = Row(type);
  if (!row || row->GetAlias() == kSplitterNone || !CVideoCodecsInfo::sInfo) return true;
  return CVideoCodecsInfo::sInfo->ContainFilteredCodec(row->GetAlias(), row->GetAliasFilter());
}

bool UFilterUtils2::AliasSupported(ESplitterType type, const char* pattern) {
  return CVideoCodecsInfo::sInfo && CVideoCodecsInfo::sInfo->ContainFilteredCodec(type, pattern);
}

bool UFilterUtils2::FilterInstalled(const CLSID& clsid) {
  auto* graph = new CDirectShowGraph;
  bool installed = false;
  if (graph->Create()) {
    CDirectShowFilter filter(graph, "Filter");
    filter.SetId(clsid);
    installed = filter.Create();
    filter.Release();
  }
  graph->Release();
  delete graph;
  return installed;
}

void UFilterUtils2::PromptVideoAbout(const char* codecDisplayName) {
  CVideoCompressorFilter2 encoder(nullptr, "Encoder");
  encoder.SetDisplayName(codecDisplayName ? codecDisplayName : "");
  if (!encoder.Create()) return;
  encoder.PromptAboutDialog(nullptr);
  encoder.Release();
}

void UFilterUtils2::PromptVideoSetting(const char* codecDisplayName, CHandle& settings) {
  CVideoCompressorFilter2 encoder(nullptr, "Encoder");
  encoder.SetDisplayName(codecDisplayName ? codecDisplayName : "");
  encoder.SetSettings(settings);
  if (!encoder.Create()) return;
  encoder.PromptSettingDialog(nullptr);
  settings = encoder.GetSettings();
  encoder.Release();
}

bool CDllDirectoryLibrary::LoadLibraryA() {
  if (CLibrary::LoadLibraryA() && !mSetDllDirectory) mSetDllDirectory = GetProcAddress(mModule, "SetDllDirectoryA");
  return mSetDllDirectory != nullptr;
}
