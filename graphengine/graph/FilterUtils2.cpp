/*
 * Builds writer and multiplexer wrappers from the format table and finds out whether a format can
 * be written by really creating its filters. NoneAliasFormatInstalled does the test in a graph of
 * its own and keeps the answer in the table row; FormatInstalled adds the codec condition of an
 * alias format. Tried puts the tracker in front of each creation there, so formats that share a
 * class id share one test. The two prompt functions create an encoder just long enough to show its
 * dialog.
 */
#include "graphengine/graph/FilterUtils2.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "graphengine/catalog/FilterTracker.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DynamicPinsFilter.h"
#include "graphengine/graph/TransformerFilter.h"
#include "platform/win32/library.h"
#include "winkit/DirectoryUtils.h"

namespace {

CFormatType* Row(ESplitterType type) {
  return CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(type) : nullptr;
}

// The wrapper only gets its class id here; the caller still has to create it. A null id means the
// format has no such multiplexer.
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
  // Owns the wrapper on both ways out, the early return with a known answer included.
  std::unique_ptr<Wrapper> owned(wrapper);
  bool installed = false;
  if (CFilterTracker::sFilterTracker.IsTested(owned->GetId(), installed)) return installed;
  installed = test(owned.get());
  CFilterTracker::sFilterTracker.Add(owned->GetId(), installed);
  return installed;
}

}  // namespace

COutputFilter* UFilterUtils2::CreateOutput(CDirectShowGraph* graph, ESplitterType type) {
  const SFormatRow& row = CFormatTypes::Describe(type);
  return row.makeWriter ? row.makeWriter(graph, row) : nullptr;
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
    // Starts as yes, and each later step can only turn it to no. A step without a wrapper is
    // skipped, so a format with neither multiplexer nor writer passes this part on the graph
    // alone.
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
          // The writer is tried on a scratch file, "test." plus the format's extension, removed
          // beforehand and again once the writer has been released.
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
  // A no is kept as well, so later calls return at GetTested without building a graph.
  row->SetTested(true);
  row->SetLoaded(answer);
  return answer;
}

bool UFilterUtils2::FormatInstalled(ESplitterType type) {
  if (!NoneAliasFormatInstalled(type) || !CFormatTypes::sFormatTypes) return false;
  CFormatType* row = Row(type);
  // Without a codec catalogue the alias cannot be looked up and the format counts as installed;
  // AliasSupported answers no in that case.
  if (!row || row->GetAlias() == kSplitterNone || !CVideoCodecsInfo::sInfo) return true;
  return CVideoCodecsInfo::sInfo->ContainFilteredCodec(row->GetAlias(), row->GetAliasFilter());
}

bool UFilterUtils2::AliasSupported(ESplitterType type, const char* pattern) {
  return CVideoCodecsInfo::sInfo && CVideoCodecsInfo::sInfo->ContainFilteredCodec(type, pattern);
}

bool UFilterUtils2::FilterInstalled(const CLSID& clsid) {
  // Neither asks nor fills the tracker, so each call builds the filter afresh.
  auto* graph = new CDirectShowGraph;
  bool installed = false;
  if (graph->Create()) {
    // Lives in this inner block so that it is gone before the graph it was given is released and
    // deleted.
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
  // Reached only when the encoder could be created; the dialog's own result is not looked at.
  settings = encoder.GetSettings();
  encoder.Release();
}

bool CDllDirectoryLibrary::LoadLibraryA() {
  // The address is looked up until it is found and then kept; a later failed load does not take it
  // back.
  if (CLibrary::LoadLibraryA() && !mSetDllDirectory) mSetDllDirectory = GetProcAddress(mModule, "SetDllDirectoryA");
  return mSetDllDirectory != nullptr;
}
