/*
 * Opens a media file through a multi-file reader, finds a fitting source in the catalogue when
 * asked to search, and picks the seeking pin and the tag reader by the filters in use. CreateInput
 * hands the path, the extra files, the range and the id to the reader, so they must be set before
 * it runs. The search offers catalogue entries one at a time to DynamicConnectFileSource and stops
 * at the first success. The dual set forwards its settings to two file sets and presents their
 * pins as one numbered row, those of the first set in front.
 */
#include "graphengine/graph/FileInputFilters.h"

#include <memory>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/CatalogClass.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/graph/CaptureFilters.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/TagReaders.h"
#include "winkit/FileUtils.h"

namespace {

constexpr const char* kFileInputFiltersError = "Unable to create file input filters.";
constexpr const char* kFileSourceError = "Unable to create file source.";

// Null while no splitter info is loaded; both searches then report failure. The data belongs to
// the splitter info and must not be deleted by the caller.
CFileFilterData* Catalogue() {
  return CSplitterInfo::sSplitterInfo ? &CSplitterInfo::sSplitterInfo->GetFilterData() : nullptr;
}

}  // namespace

// CFileInputFilters2

CFileInputFilters2::CFileInputFilters2(CDirectShowGraph* graph) : CSplitterInputFilters2(graph) {}

CFileInputFilters2::~CFileInputFilters2() {
  CSplitterInputFilters2::Release();
  Reset();
}

void CFileInputFilters2::SetFilePath(const char* path) { mFilePath = path ? path : ""; }

// The main path, the filter ids and the QuickTime setting stay as they are, so reusing the set for
// another file also takes a SetFilePath.
void CFileInputFilters2::Reset() {
  mMultiFilePaths.clear();
  mStart = mEnd = 0;
}

CString CFileInputFilters2::GetLowerExtension(const char* path) {
  return UCatalog::Lower(UFileUtils::GetFileExtension(path ? path : ""));
}

// The cast is unchecked: a wrapper of another type stored in mSource would break each use of the
// result.
CMultiFilesReaderFilter* CFileInputFilters2::FileSource() const {
  return static_cast<CMultiFilesReaderFilter*>(mSource);
}

bool CFileInputFilters2::CreateAndConnect() {
  if (!CSplitterInputFilters2::CreateAndConnect()) {
    SetErrorText(kFileInputFiltersError);
    return false;
  }
  ResetErrorText();
  return true;
}

bool CFileInputFilters2::CreateInput() {
  // The source slot of this set always holds a multi-file reader wrapper.
  if (!mSource) mSource = new CMultiFilesReaderFilter(mGraph, "File");
  CMultiFilesReaderFilter* source = FileSource();
  // The wrapper may be left from an earlier call, so its filter and its file list go first. With
  // two extra paths and no ClearFiles, a second call would add the same two again.
  source->Release();
  source->ClearFiles();
  source->SetFilePath(mFilePath);
  for (const std::string& path : mMultiFilePaths) source->AddFile(path.c_str());
  source->SetStart(mStart);
  source->SetEnd(mEnd);
  source->SetId(mInputId, false);
  if (!source->Create()) {
    SetErrorText(kFileSourceError);
    ReleaseSource();
    return false;
  }
  ResetErrorText();
  // The control works on the filter behind the source, so it comes after Create. Its outcome does
  // not change the return value.
  CQtDecoderControl control(source);
  control.SetQuickTimeBlock(mQuickTimeBlock);
  control.Configure();
  return true;
}

// The wide search runs only when the extension's candidates have failed. It keeps no note of them,
// so a filter listed in both places can be offered twice.
bool CFileInputFilters2::DynamicConnectInput() {
  return DynamicConnectInputPreferedPath() || DynamicConnectInputAllPath();
}

bool CFileInputFilters2::DynamicConnectFileSource(CFilterData* source) {
  return CSplitterInputFilters2::DynamicConnectFileSource(source);
}

bool CFileInputFilters2::DynamicConnectInputPreferedPath() {
  CFileFilterData* catalogue = Catalogue();
  CString extension = GetLowerExtension(mFilePath);
  // No catalogue, no extension and an unknown extension all end as a null entry, which sends the
  // search on to the full list. The catalogue is tested first because FindExtension is called
  // through it.
  CFileExtensionFilterData* entry = catalogue && !extension.IsEmpty() ? catalogue->FindExtension(extension) : nullptr;
  if (!entry) return false;
  // Catalogue order is the order of preference: if the second of three candidates opens the file,
  // the third is not tried.
  for (int i = 0; i < entry->GetFilterCount(); ++i)
    if (DynamicConnectFileSource(entry->GetFilter(i))) return true;
  return false;
}

bool CFileInputFilters2::DynamicConnectInputAllPath() {
  CFileFilterData* catalogue = Catalogue();
  if (!catalogue) return false;
  for (int i = 0; i < catalogue->GetFileSourceCount(); ++i)
    if (DynamicConnectFileSource(catalogue->GetFileSource(i))) return true;
  return false;
}

void CFileInputFilters2::ReconnectSeeker() {
  if (!mGraph) return;
  CFilterPin* video = GetVideoPin(kOutputProcessing, 0);
  CFilterPin* audio = GetAudioPin(kOutputProcessing, 0);
  // Seeking goes through video where there is a choice, except with the Windows Media sources and
  // the 3ivx splitter, where audio comes first. An AVI file with both pins thus seeks by video, an
  // ASF file with both by audio. The splitter pointer is tested along with its id because an id
  // can be set without a splitter in place.
  const bool audioFirst = mSource && audio &&
                          (mInputId == CLSID_AsfReaderFilter || mInputId == CLSID_WMSourceFilter ||
                           (mSplitters[0] && mSplitterIds[0] == CLSID_3ivxSplitter));
  // With one kind of pin present that one is used; with neither, the graph is handed null.
  mGraph->ReconnectSeeker(audioFirst ? audio : (video ? video : audio));
}

bool CFileInputFilters2::GetTags(CMediaTags& tags) {
  std::unique_ptr<CTagReader> reader;
  const GUID& splitter = mSplitterIds[0];
  if (mInputId == CLSID_AsfReaderFilter || mInputId == CLSID_WMSourceFilter) {
    reader = std::make_unique<CWmTagReader>(mSource);
  } else if (splitter == CLSID_MpegStreamSplitter || splitter == CLSID_Mpeg2Demultiplexer ||
             splitter == CLSID_Mpeg2Splitter || UFileUtils::GetFileExtension(mFilePath) == std::string("mp3")) {
    // MPEG splitters serve both films and plain sound files, so the pins decide: an mp3 file
    // without a video pin gets the ID3 reader, a file with one is read through its filters.
    if (GetVideoPinCount(kOutputProcessing) > 0)
      reader = std::make_unique<CFilterTagReader>(mSource, mSplitters[0]);
    else
      reader = std::make_unique<CId3TagReader>(mSource);
  } else if (splitter == CLSID_3ivxSplitter) {
    // The MPEG-4 reader here hands on no tags of its own: the movie's item
    // list is read from the file.
    reader = std::make_unique<CMp4TagReader>(mSource);
  } else {
    reader = std::make_unique<CFilterTagReader>(mSource, mSplitters[0]);
  }
  // Each branch above has made a reader, so the pointer is set here. What was found shows in the
  // tags, not in the return value.
  reader->Read(tags);
  return false;
}

// CDualFileInputFilters2

CDualFileInputFilters2::CDualFileInputFilters2(CDirectShowGraph* graph)
    : CInputFilters2(graph), mFirst(graph), mSecond(graph) {}

CDualFileInputFilters2::~CDualFileInputFilters2() = default;

void CDualFileInputFilters2::Reset() {
  mFirst.Reset();
  mSecond.Reset();
}

// Both files are opened with the same ids. The getters report those of the first set alone.
void CDualFileInputFilters2::SetInputId(const GUID& id) {
  mFirst.SetInputId(id);
  mSecond.SetInputId(id);
}

void CDualFileInputFilters2::SetSplitterId(const GUID& id, int index) {
  mFirst.SetSplitterId(id, index);
  mSecond.SetSplitterId(id, index);
}

void CDualFileInputFilters2::SetChainSplitter(bool chain) {
  mFirst.SetChainSplitter(chain);
  mSecond.SetChainSplitter(chain);
}

bool CDualFileInputFilters2::CreateAndConnect() { return mFirst.CreateAndConnect() && mSecond.CreateAndConnect(); }

int CDualFileInputFilters2::GetVideoPinCount(EOutputType type) {
  return mFirst.GetVideoPinCount(type) + mSecond.GetVideoPinCount(type);
}

// Indexes run on from the first set into the second. If the first has 1 video pin, index 0 is that
// pin and index 1 becomes index 0 of the second set. An index past the end also reaches the second
// set.
CFilterPin* CDualFileInputFilters2::GetVideoPin(EOutputType type, int index) {
  int first = mFirst.GetVideoPinCount(type);
  return index < first ? mFirst.GetVideoPin(type, index) : mSecond.GetVideoPin(type, index - first);
}

int CDualFileInputFilters2::GetAudioPinCount(EOutputType type) {
  return mFirst.GetAudioPinCount(type) + mSecond.GetAudioPinCount(type);
}

// Same numbering as for video: with 2 audio pins in the first set, index 3 becomes index 1 of the
// second.
CFilterPin* CDualFileInputFilters2::GetAudioPin(EOutputType type, int index) {
  int first = mFirst.GetAudioPinCount(type);
  return index < first ? mFirst.GetAudioPin(type, index) : mSecond.GetAudioPin(type, index - first);
}

int CDualFileInputFilters2::GetStreamPinCount() { return mFirst.GetStreamPinCount() + mSecond.GetStreamPinCount(); }

CFilterPin* CDualFileInputFilters2::GetStreamPin(int index) {
  // The count is asked for anew on each call, so an index is good only as long as the first set
  // keeps its pins.
  int first = mFirst.GetStreamPinCount();
  return index < first ? mFirst.GetStreamPin(index) : mSecond.GetStreamPin(index - first);
}
