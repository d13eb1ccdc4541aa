/*
 * Routes the pins of an input set through wrapped DirectShow filters and offers the resulting pins
 * as render, processing, NIL or stream pins. A bridge first checks mInput with VerifyInput, then
 * makes its filters in CreateSelf and links them from the input downwards in Connect, which uses
 * mInput without testing it again. Pin queries on the listed bridges build a fresh list each time
 * through VideoPins, AudioPins and StreamPins; when one of these returns false the base class
 * answers instead. Derived bridges reuse or replace their base's steps, so the filters they
 * inherit are shared state. Each class deletes the wrappers its own constructor made.
 */
#include "graphengine/graph/Bridges.h"

#include "graphengine/graph/CaptureInputFilters.h"
#include "graphengine/graph/DynamicPinsFilter.h"
#include "graphengine/graph/FilterPin.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OwnFilters.h"
#include "graphengine/graph/TransformerFilter.h"
#include "platform/dshow/base/mtype.h"

namespace {

// The preview's view of one kind of the input's pins: render followed by
// processing, NIL as it is, processing none.
template <class Count>
int PreviewCount(EOutputType type, Count count) {
  switch (type) {
    case kOutputNil:
      return count(kOutputNil);
    case kOutputRender:
      return count(kOutputRender) + count(kOutputProcessing);
    default:
      return 0;
  }
}

// Numbers the render pins first and lets the processing pins follow. With 2 render and 3
// processing pins, index 1 is render pin 1 and index 3 is processing pin 3 - 2 = 1. Only a
// negative index is refused here; one past the end goes on to `get`, which has to answer for it.
// The order must agree with the sum in PreviewCount.
template <class Count, class Get>
CFilterPin* PreviewPin(EOutputType type, int index, Count count, Get get) {
  if (index < 0) return nullptr;
  switch (type) {
    case kOutputNil:
      return get(kOutputNil, index);
    case kOutputRender: {
      const int render = count(kOutputRender);
      return index < render ? get(kOutputRender, index) : get(kOutputProcessing, index - render);
    }
    default:
      return nullptr;
  }
}

}  // namespace

// Stream pins are refused because the preview has no filter that could split them.
bool CPreviewBridge::VerifyInput() { return mInput && mInput->GetStreamPinCount() == 0; }

// The lambda binds the query to video; the audio methods pass their own, so both kinds share one
// mapping. Without an input the count is 0.
int CPreviewBridge::GetVideoPinCount(EOutputType type) {
  if (!mInput) return 0;
  return PreviewCount(type, [this](EOutputType t) { return mInput->GetVideoPinCount(t); });
}

CFilterPin* CPreviewBridge::GetVideoPin(EOutputType type, int index) {
  if (!mInput) return nullptr;
  return PreviewPin(
      type, index, [this](EOutputType t) { return mInput->GetVideoPinCount(t); },
      [this](EOutputType t, int i) { return mInput->GetVideoPin(t, i); });
}

int CPreviewBridge::GetAudioPinCount(EOutputType type) {
  if (!mInput) return 0;
  return PreviewCount(type, [this](EOutputType t) { return mInput->GetAudioPinCount(t); });
}

CFilterPin* CPreviewBridge::GetAudioPin(EOutputType type, int index) {
  if (!mInput) return nullptr;
  return PreviewPin(
      type, index, [this](EOutputType t) { return mInput->GetAudioPinCount(t); },
      [this](EOutputType t, int i) { return mInput->GetAudioPin(t, i); });
}

// --- CListedBridge ---

namespace {

// The sign is tested before the cast to size_t, where a negative index would turn into a huge one.
// An index outside the list gives null, which Link refuses and Unlink ignores.
CFilterPin* At(const std::vector<CFilterPin*>& pins, int index) {
  return index >= 0 && index < static_cast<int>(pins.size()) ? pins[static_cast<size_t>(index)] : nullptr;
}

// Creates the wrapper's filter when it has none; whether it has one.
bool Make(CDirectShowFilter* wrapper) {
  // Repeated calls keep the filter that is already there. Success is judged by asking for the
  // filter again, not by what Create returns.
  if (!wrapper->GetFilter()) wrapper->Create();
  return wrapper->GetFilter() != nullptr;
}

// Takes a null pin, so a Disconnect method can run whether or not the wrapper has a pin to give.
void Unlink(CFilterPin* pin) {
  if (pin) pin->Disconnect();
}

}  // namespace

// A true answer from VideoPins is final even when the list is empty: the count is then 0 and the
// base class is not asked. This is how a bridge hides input pins that it has used up itself. False
// hands the query to CBridgeFilters. The other five queries follow the same rule.
int CListedBridge::GetVideoPinCount(EOutputType type) {
  Pins pins;
  return VideoPins(type, pins) ? static_cast<int>(pins.size()) : CBridgeFilters::GetVideoPinCount(type);
}

// Count and pin come from separately built lists, so they agree as long as the filters do not
// change between the two calls.
CFilterPin* CListedBridge::GetVideoPin(EOutputType type, int index) {
  Pins pins;
  return VideoPins(type, pins) ? At(pins, index) : CBridgeFilters::GetVideoPin(type, index);
}

int CListedBridge::GetAudioPinCount(EOutputType type) {
  Pins pins;
  return AudioPins(type, pins) ? static_cast<int>(pins.size()) : CBridgeFilters::GetAudioPinCount(type);
}

CFilterPin* CListedBridge::GetAudioPin(EOutputType type, int index) {
  Pins pins;
  return AudioPins(type, pins) ? At(pins, index) : CBridgeFilters::GetAudioPin(type, index);
}

int CListedBridge::GetStreamPinCount() {
  Pins pins;
  return StreamPins(pins) ? static_cast<int>(pins.size()) : CBridgeFilters::GetStreamPinCount();
}

CFilterPin* CListedBridge::GetStreamPin(int index) {
  Pins pins;
  return StreamPins(pins) ? At(pins, index) : CBridgeFilters::GetStreamPin(index);
}

// Copies the input's pins into a list in their own order. Without an input the list is empty.
CListedBridge::Pins CListedBridge::InputVideo(EOutputType type) {
  Pins pins;
  if (!mInput) return pins;
  for (int i = 0; i < mInput->GetVideoPinCount(type); ++i) pins.push_back(mInput->GetVideoPin(type, i));
  return pins;
}

// A missing pin counts as a failed link. The Connect methods chain these calls with &&, so the
// first failure stops the chain; links made before it stay until Disconnect is called.
bool CListedBridge::Link(CFilterPin* input, CFilterPin* output) {
  return input && output && input->Connect(output, nullptr, true);
}

// --- the 3-D bridges ---

C3dPreviewBridge::C3dPreviewBridge(CDirectShowGraph* graph)
    : CListedBridge(graph), mMixer(new C3dMixerFilter(graph, "3D Mix")) {
  // Derived constructors run later and may set another pairing; the last call wins.
  mMixer->SetPairing(0);
}

C3dPreviewBridge::~C3dPreviewBridge() {
  // Virtual dispatch in a destructor goes no further than the class being destroyed, and the
  // qualified name says so openly. Each level releases before it deletes. As a derived Release
  // also calls its base's, the mixer is released once per level, so the wrapper's Release must
  // bear being repeated.
  C3dPreviewBridge::Release();
  delete mMixer;
}

bool C3dPreviewBridge::CreateSelf() { return Make(mMixer); }

bool C3dPreviewBridge::Connect() {
  // Processing pin 0 feeds the mixer's first input and pin 1 its second, so the order of the
  // input's pins decides which picture is which.
  return Link(mMixer->GetInputPin(), mInput->GetVideoPin(kOutputProcessing, 0)) &&
         Link(mMixer->GetInputPin2(), mInput->GetVideoPin(kOutputProcessing, 1));
}

void C3dPreviewBridge::Disconnect() {
  Unlink(mMixer->GetInputPin());
  Unlink(mMixer->GetInputPin2());
}

void C3dPreviewBridge::Release() { mMixer->Release(); }

bool C3dPreviewBridge::VerifyInput() {
  return mInput && mInput->GetVideoPinCount(kOutputProcessing) == 2 && mInput->GetStreamPinCount() == 0;
}

void C3dPreviewBridge::SetAnaglyphColor(int color) {
  // The value is kept in the bridge and passed to the mixer at once, where it is called the stereo
  // family. SetAnaglyphFilter does the same with the mixer's layout.
  mAnaglyphColor = color;
  mMixer->SetStereoFamily(color);
}

void C3dPreviewBridge::SetAnaglyphFilter(int filter) {
  mAnaglyphFilter = filter;
  mMixer->SetLayout(filter);
}

// The input's own render pins are passed on as NIL, and the mixed picture takes their place as
// render. For processing the list stays empty but the answer is still true, so the two pins
// feeding the mixer are not offered a second time.
bool C3dPreviewBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type == kOutputNil) pins = InputVideo(kOutputRender);
  if (type == kOutputRender) pins = {mMixer->GetOutputPin()};
  return true;
}

C3dMixBridge::C3dMixBridge(CDirectShowGraph* graph)
    : C3dPreviewBridge(graph), mTee(new CSmartTeeFilter(graph, "Tee")) {}

C3dMixBridge::~C3dMixBridge() {
  C3dMixBridge::Release();
  delete mTee;
}

bool C3dMixBridge::CreateSelf() { return Make(mTee) && C3dPreviewBridge::CreateSelf(); }

bool C3dMixBridge::Connect() {
  // The mixer's inputs are linked first, then its output feeds the tee.
  return C3dPreviewBridge::Connect() && Link(mTee->GetInputPin(), mMixer->GetOutputPin());
}

void C3dMixBridge::Disconnect() {
  // Goes against the order of Connect: the tee is taken off the mixer before the mixer is taken
  // off the input.
  Unlink(mTee->GetInputPin());
  C3dPreviewBridge::Disconnect();
}

void C3dMixBridge::Release() {
  mTee->Release();
  C3dPreviewBridge::Release();
}

// The tee now holds the mixer's output, so its preview and capture pins are offered instead, one
// as render and one as processing.
bool C3dMixBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type == kOutputNil) pins = InputVideo(kOutputRender);
  if (type == kOutputRender) pins = {mTee->GetPreviewPin()};
  if (type == kOutputProcessing) pins = {mTee->GetCapturePin()};
  return true;
}

CFtpUpload3dMixBridge::CFtpUpload3dMixBridge(CDirectShowGraph* graph) : C3dMixBridge(graph) {}

CFtpUpload3dMixBridge::~CFtpUpload3dMixBridge() {
  CFtpUpload3dMixBridge::Release();
  delete mImageUpload;
  // The pointer is inherited, and the base destructors still have to run; null keeps them from
  // meeting a deleted filter.
  mImageUpload = nullptr;
}

// Virtual, so a derived bridge can place another upload filter. Until this has run mImageUpload
// may be null, which is why Disconnect and Release test it.
bool CFtpUpload3dMixBridge::CreateImageUpload() { return CreateUploadFilter(mGraph); }

bool CFtpUpload3dMixBridge::CreateSelf() { return CreateImageUpload() && C3dMixBridge::CreateSelf(); }

bool CFtpUpload3dMixBridge::Connect() {
  // Does not use the base's Connect, because the first picture has to pass through the upload
  // filter before it reaches the mixer. The second goes straight to the mixer, and the tee follows
  // last as in the 3-D mix.
  return Link(mImageUpload->GetInputPin(), mInput->GetVideoPin(kOutputProcessing, 0)) &&
         Link(mMixer->GetInputPin(), mImageUpload->GetOutputPin()) &&
         Link(mMixer->GetInputPin2(), mInput->GetVideoPin(kOutputProcessing, 1)) &&
         Link(mTee->GetInputPin(), mMixer->GetOutputPin());
}

void CFtpUpload3dMixBridge::Disconnect() {
  // The base part frees the mixer's first input, and with it the upload filter's output; the
  // upload filter's own input is left to do here.
  C3dMixBridge::Disconnect();
  if (mImageUpload) Unlink(mImageUpload->GetInputPin());
}

void CFtpUpload3dMixBridge::Release() {
  C3dMixBridge::Release();
  if (mImageUpload) mImageUpload->Release();
}

CDv3dMixBridge::CDv3dMixBridge(CDirectShowGraph* graph)
    : C3dPreviewBridge(graph),
      mDecoder(new CDecoderFilter(graph, "Decoder")),
      mDecoder2(new CDecoderFilter(graph, "Decoder 2")) {
  mDecoder->SetId(kDvDecoder);
  mDecoder2->SetId(kDvDecoder);
  // Replaces the 0 set by the base constructor.
  mMixer->SetPairing(2);
}

CDv3dMixBridge::~CDv3dMixBridge() {
  CDv3dMixBridge::Release();
  delete mDecoder2;
  delete mDecoder;
}

bool CDv3dMixBridge::CreateSelf() { return Make(mDecoder) && Make(mDecoder2) && C3dPreviewBridge::CreateSelf(); }

// The last step of Connect here and in the DV capture bridges, which differ in what they put
// before the decoders. The decoders' inputs are linked before it is called.
bool CDv3dMixBridge::ConnectMixer() {
  return Link(mMixer->GetInputPin(), mDecoder->GetOutputPin()) &&
         Link(mMixer->GetInputPin2(), mDecoder2->GetOutputPin());
}

bool CDv3dMixBridge::Connect() {
  return Link(mDecoder->GetInputPin(), mInput->GetVideoPin(kOutputProcessing, 0)) &&
         Link(mDecoder2->GetInputPin(), mInput->GetVideoPin(kOutputProcessing, 1)) && ConnectMixer();
}

void CDv3dMixBridge::Disconnect() {
  C3dPreviewBridge::Disconnect();
  Unlink(mDecoder->GetInputPin());
  Unlink(mDecoder2->GetInputPin());
}

void CDv3dMixBridge::Release() {
  mDecoder2->Release();
  mDecoder->Release();
  C3dPreviewBridge::Release();
}

bool CDv3dMixBridge::VerifyInput() { return mInput && mInput->GetTotalVideoPinCount() == 2; }

// Answers for all types, so the input's own video pins are hidden: render and NIL give empty
// lists. The preview variant offers the same mixer pin as render instead.
bool CDv3dMixBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type == kOutputProcessing) pins = {mMixer->GetOutputPin()};
  return true;
}

CDv3dPreviewBridge::CDv3dPreviewBridge(CDirectShowGraph* graph) : CDv3dMixBridge(graph) { mMixer->SetPairing(1); }

bool CDv3dPreviewBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type == kOutputRender) pins = {mMixer->GetOutputPin()};
  return true;
}

CDvCapture3dPreviewBridge::CDvCapture3dPreviewBridge(CDirectShowGraph* graph)
    : CDv3dMixBridge(graph),
      mSplitter(new CSplitterFilter(graph, "Decoder")),
      mSplitter2(new CSplitterFilter(graph, "Decoder 2")) {
  mSplitter->SetId(kDvSplitter);
  mSplitter2->SetId(kDvSplitter);
  // Overrides the pairing 2 that the CDv3dMixBridge constructor has just set.
  mMixer->SetPairing(0);
}

CDvCapture3dPreviewBridge::~CDvCapture3dPreviewBridge() {
  CDvCapture3dPreviewBridge::Release();
  delete mSplitter2;
  delete mSplitter;
}

bool CDvCapture3dPreviewBridge::CreateSelf() {
  return CDv3dMixBridge::CreateSelf() && Make(mSplitter) && Make(mSplitter2);
}

// Each stream runs through splitter, decoder and mixer. The && chain also fixes when pins are
// looked up: a splitter is asked for its video pin after both splitter inputs are linked. The
// base's Connect is not used, since it would take video pins from the input.
bool CDvCapture3dPreviewBridge::Connect() {
  return Link(mSplitter->GetInputPin(), mInput->GetStreamPin(0)) &&
         Link(mSplitter2->GetInputPin(), mInput->GetStreamPin(1)) &&
         Link(mDecoder->GetInputPin(), mSplitter->GetVideoPin(0)) &&
         Link(mDecoder2->GetInputPin(), mSplitter2->GetVideoPin(0)) && ConnectMixer();
}

void CDvCapture3dPreviewBridge::Disconnect() {
  // The base part unlinks the mixer and the decoders, which leaves the splitters' inputs for this
  // class.
  CDv3dMixBridge::Disconnect();
  mSplitter->DisconnectInput();
  mSplitter2->DisconnectInput();
}

void CDvCapture3dPreviewBridge::Release() {
  mSplitter2->Release();
  mSplitter->Release();
  CDv3dMixBridge::Release();
}

bool CDvCapture3dPreviewBridge::VerifyInput() { return mInput && mInput->GetStreamPinCount() == 2; }

bool CDvCapture3dPreviewBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type == kOutputRender) pins = {mMixer->GetOutputPin()};
  return true;
}

// The sound of both streams is offered as NIL. The list has two entries whatever the splitters
// return, so the count is 2 even if a pin in it is null. Other types go to the base class.
bool CDvCapture3dPreviewBridge::AudioPins(EOutputType type, Pins& pins) {
  if (type != kOutputNil) return false;
  pins = {mSplitter->GetAudioPin(0), mSplitter2->GetAudioPin(0)};
  return true;
}

// An empty list with a true answer hides the two stream pins, which the splitters now occupy.
bool CDvCapture3dPreviewBridge::StreamPins(Pins& pins) {
  pins.clear();
  return true;
}

CDvCapture3dMixBridge::CDvCapture3dMixBridge(CDirectShowGraph* graph)
    : CDvCapture3dPreviewBridge(graph),
      mTee(new CSmartTeeFilter(graph, "Tee")),
      mTee2(new CSmartTeeFilter(graph, "Tee 2")) {
  mMixer->SetPairing(3);
}

CDvCapture3dMixBridge::~CDvCapture3dMixBridge() {
  CDvCapture3dMixBridge::Release();
  delete mTee2;
  delete mTee;
}

bool CDvCapture3dMixBridge::CreateSelf() {
  return CDvCapture3dPreviewBridge::CreateSelf() && Make(mTee) && Make(mTee2);
}

// Puts a tee between each splitter and its decoder. The preview pins go on to the decoders and the
// mixer, while the capture pins stay free and carry the pictures as they were before decoding.
bool CDvCapture3dMixBridge::Connect() {
  return Link(mSplitter->GetInputPin(), mInput->GetStreamPin(0)) &&
         Link(mSplitter2->GetInputPin(), mInput->GetStreamPin(1)) &&
         Link(mTee->GetInputPin(), mSplitter->GetVideoPin(0)) &&
         Link(mTee2->GetInputPin(), mSplitter2->GetVideoPin(0)) &&
         Link(mDecoder->GetInputPin(), mTee->GetPreviewPin()) &&
         Link(mDecoder2->GetInputPin(), mTee2->GetPreviewPin()) && ConnectMixer();
}

void CDvCapture3dMixBridge::Disconnect() {
  CDvCapture3dPreviewBridge::Disconnect();
  Unlink(mTee->GetInputPin());
  Unlink(mTee2->GetInputPin());
}

void CDvCapture3dMixBridge::Release() {
  mTee2->Release();
  mTee->Release();
  CDvCapture3dPreviewBridge::Release();
}

// Render shows the one mixed picture; processing gets the two separate, undecoded ones, first
// stream first.
bool CDvCapture3dMixBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type == kOutputRender) pins = {mMixer->GetOutputPin()};
  if (type == kOutputProcessing) pins = {mTee->GetCapturePin(), mTee2->GetCapturePin()};
  return true;
}

// The first stream's sound goes with processing and the second's is set aside as NIL. Render
// returns false, so that query goes to the base class.
bool CDvCapture3dMixBridge::AudioPins(EOutputType type, Pins& pins) {
  if (type == kOutputProcessing) pins = {mSplitter->GetAudioPin(0)};
  if (type == kOutputNil) pins = {mSplitter2->GetAudioPin(0)};
  return type != kOutputRender;
}

// --- the audio indicator bridge ---

CAudioIndicatorBridge::CAudioIndicatorBridge(CDirectShowGraph* graph)
    : CListedBridge(graph),
      mTee(new CSmartTeeFilter(graph, "Smart Tee")),
      mIndicator(new CAudioIndicatorFilter(graph, "Indicator")) {}

CAudioIndicatorBridge::~CAudioIndicatorBridge() {
  CAudioIndicatorBridge::Release();
  delete mIndicator;
  delete mTee;
}

bool CAudioIndicatorBridge::CreateSelf() { return Make(mTee) && Make(mIndicator); }

bool CAudioIndicatorBridge::MatchesWave(DWORD rate, WORD channels, WORD bits) const {
  return MatchesWaveType(rate, channels, bits, mSampleRate, mChannels, mBits);
}

// The setters merely store the wanted rate, channels and bits, so they must be called before this
// to have an effect on the connection.
bool CAudioIndicatorBridge::Connect() {
  CFilterPin* audio = mInput->GetAudioPin(kOutputProcessing, 0);
  if (!audio) return false;
  // The first wave type of the pin that fits; none: the connection chooses.
  CMediaType chosen;
  // A fitting type is connected as it stands, and if that fails there is no second attempt without
  // a type. The untyped link is used when no type fits.
  const bool tee = FindWaveType(audio, mSampleRate, mChannels, mBits, &chosen)
                       ? mTee->GetInputPin()->Connect(audio, &chosen, true)
                       : Link(mTee->GetInputPin(), audio);
  // The indicator hangs on the preview branch, leaving the tee's capture pin free for the recorded
  // sound.
  return tee && Link(mIndicator->GetInputPin(), mTee->GetPreviewPin());
}

void CAudioIndicatorBridge::Disconnect() {
  Unlink(mIndicator->GetInputPin());
  Unlink(mTee->GetInputPin());
}

void CAudioIndicatorBridge::Release() {
  mIndicator->Release();
  mTee->Release();
}

// The two audio tests together rule out further NIL or render pins: one pin in total, and that one
// of kind processing.
bool CAudioIndicatorBridge::VerifyInput() {
  return mInput && mInput->GetTotalVideoPinCount() == 0 && mInput->GetStreamPinCount() == 0 &&
         mInput->GetTotalAudioPinCount() == 1 && mInput->GetAudioPinCount(kOutputProcessing) == 1;
}

// The indicator's output is offered as a video pin, so an input with sound alone still yields
// something to render.
bool CAudioIndicatorBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type != kOutputRender) return false;
  pins = {mIndicator->GetOutputPin()};
  return true;
}

// The tee's capture pin stands in for the input's processing pin, which the tee has taken.
bool CAudioIndicatorBridge::AudioPins(EOutputType type, Pins& pins) {
  if (type != kOutputProcessing) return false;
  pins = {mTee->GetCapturePin()};
  return true;
}

// --- the DV bridges ---

CDvBridge::CDvBridge(CDirectShowGraph* graph)
    : CListedBridge(graph), mSplitter(new CSplitterFilter(graph, "DV Splitter")) {
  mSplitter->SetId(CDvCapture3dPreviewBridge::kDvSplitter);
}

CDvBridge::~CDvBridge() {
  CDvBridge::Release();
  delete mSplitter;
}

bool CDvBridge::CreateSelf() { return Make(mSplitter); }
bool CDvBridge::Connect() { return Link(mSplitter->GetInputPin(), mInput->GetStreamPin(0)); }
void CDvBridge::Disconnect() { mSplitter->DisconnectInput(); }
void CDvBridge::Release() { mSplitter->Release(); }
bool CDvBridge::VerifyInput() { return mInput && mInput->GetStreamPinCount() == 1; }

bool CDvBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type != kOutputRender) return false;
  pins = {mSplitter->GetVideoPin(0)};
  return true;
}

bool CDvBridge::AudioPins(EOutputType type, Pins& pins) {
  if (type != kOutputRender) return false;
  pins = {mSplitter->GetAudioPin(0)};
  return true;
}

// The one stream pin feeds the splitter, so it is not offered again. CDvCaptureBridge replaces
// this answer.
bool CDvBridge::StreamPins(Pins& pins) {
  pins.clear();
  return true;
}

CDvCaptureBridge::CDvCaptureBridge(CDirectShowGraph* graph)
    : CDvBridge(graph), mTee(new CSmartTeeFilter(graph, "Tee")) {}

CDvCaptureBridge::~CDvCaptureBridge() {
  CDvCaptureBridge::Release();
  delete mTee;
}

bool CDvCaptureBridge::CreateSelf() { return CDvBridge::CreateSelf() && Make(mTee); }

// The tee comes before the splitter here, so the base's Connect, which links the splitter straight
// to the input, is not called.
bool CDvCaptureBridge::Connect() {
  return Link(mTee->GetInputPin(), mInput->GetStreamPin(0)) && Link(mSplitter->GetInputPin(), mTee->GetPreviewPin());
}

void CDvCaptureBridge::Disconnect() {
  mSplitter->DisconnectInput();
  Unlink(mTee->GetInputPin());
}

void CDvCaptureBridge::Release() {
  mSplitter->Release();
  mTee->Release();
}

// The capture branch carries the stream unsplit, so it is offered as a stream pin, while picture
// and sound for render still come from CDvBridge's splitter.
bool CDvCaptureBridge::StreamPins(Pins& pins) {
  pins = {mTee->GetCapturePin()};
  return true;
}

CDvAviBridge::CDvAviBridge(CDirectShowGraph* graph)
    : CDvCaptureBridge(graph), mSplitter2(new CSplitterFilter(graph, "DV Splitter")) {
  mSplitter2->SetId(CDvCapture3dPreviewBridge::kDvSplitter);
}

CDvAviBridge::~CDvAviBridge() {
  CDvAviBridge::Release();
  delete mSplitter2;
}

bool CDvAviBridge::CreateSelf() { return CDvCaptureBridge::CreateSelf() && Make(mSplitter2); }

// The second splitter takes the capture pin that the base class would offer as a stream;
// StreamPins therefore returns an empty list again.
bool CDvAviBridge::Connect() {
  return CDvCaptureBridge::Connect() && Link(mSplitter2->GetInputPin(), mTee->GetCapturePin());
}

void CDvAviBridge::Disconnect() {
  // The second splitter hangs on the tee, so it is detached before the base part takes the tee off
  // the input.
  mSplitter2->DisconnectInput();
  CDvCaptureBridge::Disconnect();
}

void CDvAviBridge::Release() {
  CDvCaptureBridge::Release();
  mSplitter2->Release();
}

// The first splitter serves render and the second processing, for picture and sound alike, so each
// branch has pins of its own. NIL goes to the base class.
bool CDvAviBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type == kOutputRender) pins = {mSplitter->GetVideoPin(0)};
  if (type == kOutputProcessing) pins = {mSplitter2->GetVideoPin(0)};
  return type != kOutputNil;
}

bool CDvAviBridge::AudioPins(EOutputType type, Pins& pins) {
  if (type == kOutputRender) pins = {mSplitter->GetAudioPin(0)};
  if (type == kOutputProcessing) pins = {mSplitter2->GetAudioPin(0)};
  return type != kOutputNil;
}

bool CDvAviBridge::StreamPins(Pins& pins) {
  pins.clear();
  return true;
}

// --- the video capture bridge ---

CVideoCaptureBridge::CVideoCaptureBridge(CDirectShowGraph* graph)
    : CListedBridge(graph), mTee(new CSmartTeeFilter(graph, "Tee")) {}

CVideoCaptureBridge::~CVideoCaptureBridge() {
  CVideoCaptureBridge::Release();
  delete mTee;
}

bool CVideoCaptureBridge::CreateSelf() { return Make(mTee); }
bool CVideoCaptureBridge::Connect() { return Link(mTee->GetInputPin(), mInput->GetVideoPin(kOutputProcessing, 0)); }
void CVideoCaptureBridge::Disconnect() { Unlink(mTee->GetInputPin()); }
void CVideoCaptureBridge::Release() { mTee->Release(); }

// Counts each kind, so a single NIL or render video pin is enough to refuse the input. Audio is
// not looked at; this bridge has no AudioPins of its own, and the base class answers for it.
bool CVideoCaptureBridge::VerifyInput() {
  return mInput && mInput->GetVideoPinCount(kOutputNil) == 0 && mInput->GetVideoPinCount(kOutputRender) == 0 &&
         mInput->GetVideoPinCount(kOutputProcessing) == 1 && mInput->GetStreamPinCount() == 0;
}

// Both branches carry the same picture: the preview pin for render, the capture pin for
// processing.
bool CVideoCaptureBridge::VideoPins(EOutputType type, Pins& pins) {
  if (type == kOutputRender) pins = {mTee->GetPreviewPin()};
  if (type == kOutputProcessing) pins = {mTee->GetCapturePin()};
  return type != kOutputNil;
}
