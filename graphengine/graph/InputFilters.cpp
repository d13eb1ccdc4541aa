/*
 * Builds the reading end of a graph, a file source and the splitters behind it, and hands out
 * their pins by kind and index. CreateAndConnect runs Create, which calls the hooks Prepare and
 * CreateSelf, and then Connect. Known ids are created directly; otherwise catalogue entries are
 * tried one after the other until a splitter shows media pins. mChainSplitter decides both how
 * splitters are wired and how pins are counted. Bridge filters sit behind another input and pass
 * its pins on.
 */
#include "graphengine/graph/InputFilters.h"

#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/graph/FilterPin.h"

namespace {

constexpr const char* kPrepareError = "Error while preparing the input filters.";
constexpr const char* kCreateError = "Unable to create input filters.";
constexpr const char* kConnectError = "Unable to connect input filters.";
constexpr const char* kCreateAndConnectError = "Unable to create and connect input filters.";
constexpr const char* kFileInputError = "Unable to create file input.";
constexpr const char* kFileSourceError = "Unable to create file source.";
constexpr const char* kSplitterError = "Unable to create splitter.";

// Guards the splitter places; the accessors below turn a bad index into null, a null id or no
// action.
bool ValidIndex(int index) { return index >= 0 && index < CSplitterInputFilters2::kMaxSplitters; }

}  // namespace

// CInputFilters2

CInputFilters2::CInputFilters2(CDirectShowGraph* graph) : mGraph(graph) {}
CInputFilters2::~CInputFilters2() = default;

void CInputFilters2::SetFilePath(const char*) {}

// The texts set here are only fallbacks. SetErrorText keeps the first one, so a more exact message
// from Create or from a subclass's hook survives.
bool CInputFilters2::CreateAndConnect() {
  if (!Create()) {
    SetErrorText(kCreateError);
    return false;
  }
  if (!Connect()) {
    SetErrorText(kConnectError);
    return false;
  }
  ResetErrorText();
  return true;
}

bool CInputFilters2::Create() {
  if (!Prepare()) {
    SetErrorText(kPrepareError);
    return false;
  }
  if (!CreateSelf()) {
    SetErrorText(kCreateError);
    return false;
  }
  ResetErrorText();
  return true;
}

bool CInputFilters2::Prepare() { return true; }
// The base class cannot succeed by itself: a subclass has to override this and Connect.
bool CInputFilters2::CreateSelf() { return false; }
void CInputFilters2::Release() {}

int CInputFilters2::GetTotalVideoPinCount() {
  // Sums over the three output types through the virtual counts, so a subclass only overrides the
  // count per type.
  return GetVideoPinCount(kOutputProcessing) + GetVideoPinCount(kOutputRender) + GetVideoPinCount(kOutputNil);
}
int CInputFilters2::GetTotalAudioPinCount() {
  return GetAudioPinCount(kOutputProcessing) + GetAudioPinCount(kOutputRender) + GetAudioPinCount(kOutputNil);
}
int CInputFilters2::GetTotalSubtitlePinCount() { return 0; }
int CInputFilters2::GetTotalStreamPinCount() { return GetStreamPinCount(); }
int CInputFilters2::GetVideoPinCount(EOutputType) { return 0; }
CFilterPin* CInputFilters2::GetVideoPin(EOutputType, int) { return nullptr; }
int CInputFilters2::GetAudioPinCount(EOutputType) { return 0; }
CFilterPin* CInputFilters2::GetAudioPin(EOutputType, int) { return nullptr; }
int CInputFilters2::GetStreamPinCount() { return 0; }
CFilterPin* CInputFilters2::GetStreamPin(int) { return nullptr; }
CFilterPin* CInputFilters2::GetSubtitlePin(int) { return nullptr; }
bool CInputFilters2::Connect() { return false; }
void CInputFilters2::Disconnect() {}
bool CInputFilters2::GetTags(CMediaTags&) { return false; }

void CInputFilters2::SetErrorText(const char* text) {
  // The first text wins until it is reset. When the source fails, "Unable to create file input."
  // is set first and the wider texts of the callers are ignored.
  if (mErrorText.IsEmpty()) mErrorText = text ? text : "";
}

// CBridgeFilters

CBridgeFilters::CBridgeFilters(CDirectShowGraph* graph) : CInputFilters2(graph) {}
CBridgeFilters::~CBridgeFilters() = default;

bool CBridgeFilters::CreateSelf() { return false; }
void CBridgeFilters::Release() {}
// The pin queries answer for the input in front, and with none or null while no input is set. A
// subclass overrides those it changes.
int CBridgeFilters::GetTotalSubtitlePinCount() { return mInput ? mInput->GetTotalSubtitlePinCount() : 0; }
int CBridgeFilters::GetVideoPinCount(EOutputType type) { return mInput ? mInput->GetVideoPinCount(type) : 0; }
CFilterPin* CBridgeFilters::GetVideoPin(EOutputType type, int index) {
  return mInput ? mInput->GetVideoPin(type, index) : nullptr;
}
int CBridgeFilters::GetAudioPinCount(EOutputType type) { return mInput ? mInput->GetAudioPinCount(type) : 0; }
CFilterPin* CBridgeFilters::GetAudioPin(EOutputType type, int index) {
  return mInput ? mInput->GetAudioPin(type, index) : nullptr;
}
int CBridgeFilters::GetStreamPinCount() { return mInput ? mInput->GetStreamPinCount() : 0; }
CFilterPin* CBridgeFilters::GetStreamPin(int index) { return mInput ? mInput->GetStreamPin(index) : nullptr; }
CFilterPin* CBridgeFilters::GetSubtitlePin(int index) { return mInput ? mInput->GetSubtitlePin(index) : nullptr; }
bool CBridgeFilters::Connect() { return false; }
void CBridgeFilters::Disconnect() {}

bool CBridgeFilters::Connect(CInputFilters2* input) {
  // Stored before the check because VerifyInput takes no argument and can only look at mInput. It
  // stays set when the check or the creation fails.
  mInput = input;
  if (!VerifyInput()) return false;
  return CreateAndConnect();
}

bool CBridgeFilters::VerifyInput() { return false; }

// CSplitterInputFilters2

CSplitterInputFilters2::CSplitterInputFilters2(CDirectShowGraph* graph) : CInputFilters2(graph) {}

CSplitterInputFilters2::~CSplitterInputFilters2() {
  // A subclass's overrides are gone by now: this class's own release.
  CSplitterInputFilters2::Release();
}

CSplitterFilter* CSplitterInputFilters2::GetSplitter(int index) const {
  return ValidIndex(index) ? mSplitters[index] : nullptr;
}

void CSplitterInputFilters2::SetSplitterId(const GUID& id, int index) {
  if (ValidIndex(index)) mSplitterIds[index] = id;
}

GUID CSplitterInputFilters2::GetSplitterId(int index) const {
  return ValidIndex(index) ? mSplitterIds[index] : GUID_NULL;
}

void CSplitterInputFilters2::ClearIds() {
  mInputId = GUID_NULL;
  for (GUID& id : mSplitterIds) id = GUID_NULL;
}

bool CSplitterInputFilters2::CreateAndConnect() {
  // With neither a source id nor a first splitter id there is nothing to create directly, so the
  // whole search is left to DynamicConnectInput.
  if (mInputId == GUID_NULL && mSplitterIds[0] == GUID_NULL) return DynamicConnectInput();
  if (!CInputFilters2::CreateAndConnect()) {
    SetErrorText(kCreateAndConnectError);
    return false;
  }
  ResetErrorText();
  return true;
}

bool CSplitterInputFilters2::CreateSelf() {
  if (mInputId == CLSID_WMSourceFilter && mSplitterIds[0] == GUID_NULL) {
    // The catalogue's entry of this source carries the filters it needs behind it.
    CFilterData* entry = CSplitterInfo::sSplitterInfo
                             ? CSplitterInfo::sSplitterInfo->GetFilterData().FindFileSource(CLSID_WMSourceFilter)
                             : nullptr;
    // Without an entry this fails, and the search clears the ids on its way, mInputId included.
    return DynamicConnectFileSource(entry);
  }
  if (mInputId == GUID_NULL && mSplitterIds[0] == GUID_NULL) return false;
  bool done = CreateInput();
  // Ids must fill the places from 0 without a gap, as the first null id ends the loop: with ids at
  // 0 and 2 only, just splitter 0 is created. A failure stops it too and leaves the filters made
  // so far to Release.
  for (int i = 0; done && i < kMaxSplitters && mSplitterIds[i] != GUID_NULL; ++i) done = CreateSplitter(i);
  return done;
}

bool CSplitterInputFilters2::CreateInput() {
  if (!mSource) mSource = new CSourceFilter(mGraph, "File");
  // The wrapper may be in use from an earlier attempt, so its old filter goes before the new id is
  // set.
  mSource->Release();
  mSource->SetId(mInputId, false);
  if (!mSource->Create()) {
    SetErrorText(kFileInputError);
    // Deleting the wrapper on failure lets the other methods take a non-null mSource for a created
    // source.
    ReleaseSource();
    return false;
  }
  ResetErrorText();
  return true;
}

void CSplitterInputFilters2::ReleaseSource() {
  if (!mSource) return;
  mSource->Release();
  delete mSource;
  mSource = nullptr;
}

bool CSplitterInputFilters2::CreateSplitter(int index) {
  // A splitter is only made behind an existing source.
  if (!mSource || !ValidIndex(index)) return false;
  CSplitterFilter*& splitter = mSplitters[index];
  if (!splitter) splitter = new CSplitterFilter(mGraph, "Splitter");
  splitter->Release();
  splitter->SetId(mSplitterIds[index], false);
  if (!splitter->Create()) {
    SetErrorText(kSplitterError);
    // As with the source, a place holds a wrapper only while its filter was created.
    ReleaseSplitter(index);
    return false;
  }
  return true;
}

void CSplitterInputFilters2::ReleaseSplitter(int index) {
  if (!ValidIndex(index) || !mSplitters[index]) return;
  mSplitters[index]->Release();
  delete mSplitters[index];
  mSplitters[index] = nullptr;
}

bool CSplitterInputFilters2::ConnectSplitter(int index) {
  CSplitterFilter* splitter = GetSplitter(index);
  if (!splitter) return false;
  CFilterPin* upstream = nullptr;
  // Side by side, splitter i reads stream pin i of the source. In a chain, splitter 0 reads the
  // source's stream pin 0 and splitter 1 reads stream pin 0 of splitter 0.
  if (!mChainSplitter)
    upstream = mSource ? mSource->GetStreamPin(index) : nullptr;
  else if (index > 0)
    upstream = mSplitters[index - 1] ? mSplitters[index - 1]->GetStreamPin(0) : nullptr;
  else
    upstream = mSource ? mSource->GetStreamPin(0) : nullptr;
  CFilterPin* input = splitter->GetInputPin();
  if (!upstream || !input || !upstream->Connect(input, nullptr, true)) {
    SetErrorText(kSplitterError);
    return false;
  }
  return true;
}

void CSplitterInputFilters2::DisconnectSplitter(int index) {
  CSplitterFilter* splitter = GetSplitter(index);
  if (splitter) splitter->DisconnectInput();
}

bool CSplitterInputFilters2::Connect() {
  // With no splitter placed, having a source is enough, as there is nothing to connect.
  bool done = mSource != nullptr;
  for (int i = 0; i < kMaxSplitters; ++i)
    if (mSplitters[i]) done = ConnectSplitter(i);
  return done;
}

void CSplitterInputFilters2::Disconnect() {
  for (int i = kMaxSplitters - 1; i >= 0; --i) DisconnectSplitter(i);
}

void CSplitterInputFilters2::Release() {
  // Goes from the last place back to the first and then to the source, so in a chain a reader is
  // released before the filter it reads from.
  for (int i = kMaxSplitters - 1; i >= 0; --i) ReleaseSplitter(i);
  ReleaseSource();
}

// Dynamic connection: the source of a catalogue entry, then the entries that
// may read its output.

bool CSplitterInputFilters2::DynamicConnectFileSource(CFilterData* source) {
  // Ids from an earlier attempt must not mix with those found now; on success they name the
  // filters in use, on failure they are null again.
  ClearIds();
  bool done = false;
  if (source) {
    mInputId = source->GetId();
    if (!CreateInput()) {
      SetErrorText(kFileSourceError);
    } else {
      ResetErrorText();
      if (mSource->HasMediaPins()) return true;  // a source that reads its own container
      // One stream pin calls for a chain, where a splitter may feed the next one. Any other count
      // gives each stream a splitter of its own. Set before the search because ConnectSplitter
      // picks the upstream pin by it.
      mChainSplitter = mSource->GetStreamPinCount() == 1;
      done = DynamicConnectSplitter(source);
      // Splitters placed for some streams only go with the source.
      if (!done) CSplitterInputFilters2::Release();
    }
  }
  if (!done) ClearIds();
  return done;
}

bool CSplitterInputFilters2::DynamicConnectSplitter(CFilterData* source) {
  ResetErrorText();
  if (!source || !mSource) return false;
  if (mChainSplitter) {
    for (int i = 0; i < source->GetNextFilterCount(); ++i) {
      // The catalogue's order is the order of preference: the first follower that works ends the
      // search.
      if (DynamicConnectSplitter1(source->GetNextFilter(i))) return true;
      SetErrorText(kSplitterError);
    }
    return false;
  }
  bool any = false;
  // One splitter per stream pin, as far as there are splitter places.
  int streams = mSource->GetStreamPinCount();
  // Streams beyond the last splitter place are left unread. One stream with a working splitter is
  // enough for success, and a stream without one leaves its place empty, which the pin queries
  // skip.
  for (int i = 0; i < streams && i < kMaxSplitters; ++i) {
    if (DynamicConnectStreamSplitter(source, i))
      any = true;
    else if (!any)
      SetErrorText(kSplitterError);
  }
  return any;
}

bool CSplitterInputFilters2::DynamicConnectStreamSplitter(CFilterData* source, int streamIndex) {
  ResetErrorText();
  if (!source) return false;
  for (int i = 0; i < source->GetNextFilterCount(); ++i) {
    CFilterData* next = source->GetNextFilter(i);
    if (!next) continue;
    if (DynamicConnectSingleSplitter(streamIndex, next)) return true;
    SetErrorText(kSplitterError);
  }
  return false;
}

bool CSplitterInputFilters2::DynamicConnectSingleSplitter(int index, CFilterData* splitter) {
  ResetErrorText();
  if (!splitter || !ValidIndex(index)) return false;
  // CreateSplitter takes the id from this place, so it is stored before the attempt.
  mSplitterIds[index] = splitter->GetId();
  if (CreateSplitter(index)) {
    // Media pins are asked for after connecting, since a DirectShow splitter commonly offers its
    // outputs only once it has read its input.
    if (ConnectSplitter(index) && mSplitters[index]->HasMediaPins()) return true;
    SetErrorText(kSplitterError);
    // Frees the place for the next candidate of the same stream.
    ReleaseSplitter(index);
  }
  // The id of a splitter that did not take the stream is not kept: the ids
  // name the filters that read the file.
  mSplitterIds[index] = GUID_NULL;
  return false;
}

bool CSplitterInputFilters2::DynamicConnectSplitter1(CFilterData* splitter) {
  ResetErrorText();
  if (!splitter) return false;
  mSplitterIds[0] = splitter->GetId();
  if (!CreateSplitter(0)) {
    // CreateSplitter has already deleted its wrapper, so only the id is left to clear.
    mSplitterIds[0] = GUID_NULL;
    return false;
  }
  if (ConnectSplitter(0)) {
    if (mSplitters[0]->HasMediaPins()) return true;
    // Splitter 0 has no media pins but passes a stream on, so its own followers are tried at place
    // 1. The search goes no deeper: a source, a first splitter with one stream and a second with
    // video pins is the longest chain it builds.
    if (mSplitters[0]->GetStreamPinCount() > 0) {
      for (int i = 0; i < splitter->GetNextFilterCount(); ++i) {
        CFilterData* next = splitter->GetNextFilter(i);
        if (!next) continue;
        if (DynamicConnectSplitter2(next)) return true;
        SetErrorText(kSplitterError);
      }
    }
  }
  // Place 1 is already empty here, as a failed DynamicConnectSplitter2 clears it itself.
  ReleaseSplitter(0);
  mSplitterIds[0] = GUID_NULL;
  return false;
}

bool CSplitterInputFilters2::DynamicConnectSplitter2(CFilterData* splitter) {
  ResetErrorText();
  if (!splitter) return false;
  mSplitterIds[1] = splitter->GetId();
  if (CreateSplitter(1) && ConnectSplitter(1)) {
    if (mSplitters[1]->HasMediaPins()) return true;
    SetErrorText(kSplitterError);
  }
  // Serves both failures; after a failed CreateSplitter the place is empty and this does nothing.
  ReleaseSplitter(1);
  mSplitterIds[1] = GUID_NULL;
  return false;
}

// Pin queries

CDynamicPinsFilter* CSplitterInputFilters2::ChainEnd() const {
  // The furthest filter in the chain carries the media pins, so the later place is asked first.
  if (mSplitters[1]) return mSplitters[1];
  if (mSplitters[0]) return mSplitters[0];
  return mSource;
}

int CSplitterInputFilters2::CountPins(PinCount count) {
  if (mChainSplitter) {
    // Only the chain's end counts, as the pins of earlier filters feed the next one.
    CDynamicPinsFilter* last = ChainEnd();
    return last ? (last->*count)() : 0;
  }
  int total = 0;
  bool anySplitter = false;
  // Side by side the counts add up: splitters with 1 and 2 audio pins give 3. The source's own
  // pins count only when no splitter is placed.
  for (CSplitterFilter* splitter : mSplitters) {
    if (!splitter) continue;
    anySplitter = true;
    total += (splitter->*count)();
  }
  if (anySplitter) return total;
  return mSource ? (mSource->*count)() : 0;
}

CFilterPin* CSplitterInputFilters2::PinAtIndex(PinCount count, PinAt at, int index) {
  if (index < 0) return nullptr;
  if (mChainSplitter) {
    CDynamicPinsFilter* last = ChainEnd();
    return last ? (last->*at)(index) : nullptr;
  }
  // Walks the splitters in the order CountPins adds them, taking off the pins passed. With counts
  // 1 and 2, index 2 becomes 1 after the first splitter and picks pin 1 of the second.
  int rest = index;
  for (CSplitterFilter* splitter : mSplitters) {
    if (!splitter) continue;
    int here = (splitter->*count)();
    if (rest < here) return (splitter->*at)(rest);
    rest -= here;
  }
  return mSource ? (mSource->*at)(index) : nullptr;
}

int CSplitterInputFilters2::GetTotalSubtitlePinCount() { return CountPins(&CDynamicPinsFilter::GetSubtitlePinCount); }

int CSplitterInputFilters2::GetVideoPinCount(EOutputType type) {
  // The pins here are offered for processing only. The render and nil types count 0, so the totals
  // of the base class are not raised by them.
  return type == kOutputProcessing ? CountPins(&CDynamicPinsFilter::GetVideoPinCount) : 0;
}

CFilterPin* CSplitterInputFilters2::GetVideoPin(EOutputType type, int index) {
  // Matches the count above: a type that counts 0 has no pin at any index.
  if (type != kOutputProcessing) return nullptr;
  return PinAtIndex(&CDynamicPinsFilter::GetVideoPinCount, &CDynamicPinsFilter::GetVideoPin, index);
}

int CSplitterInputFilters2::GetAudioPinCount(EOutputType type) {
  return type == kOutputProcessing ? CountPins(&CDynamicPinsFilter::GetAudioPinCount) : 0;
}

CFilterPin* CSplitterInputFilters2::GetAudioPin(EOutputType type, int index) {
  if (type != kOutputProcessing) return nullptr;
  return PinAtIndex(&CDynamicPinsFilter::GetAudioPinCount, &CDynamicPinsFilter::GetAudioPin, index);
}

CFilterPin* CSplitterInputFilters2::GetSubtitlePin(int index) {
  // Subtitle pins have no output type, so they are looked up without that test.
  return PinAtIndex(&CDynamicPinsFilter::GetSubtitlePinCount, &CDynamicPinsFilter::GetSubtitlePin, index);
}
