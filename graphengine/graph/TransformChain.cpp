/*
 * Builds a line of filters behind one input pin by connecting each new stage to the pin that ends
 * the chain at that moment. The order of the stages is not stored: it follows from the order of
 * the Connect calls and is found again by walking the pin connections from mInputPin and matching
 * them against GetMembers. A stage that cannot be connected is given up through its Release
 * method. Teardown walks the same connections backwards from the end, and only then lets go of the
 * stages. The video and audio chains add their own stages by extending GetMembers and ReleaseSelf.
 */
#include "graphengine/graph/TransformChain.h"

#include <vector>

#include "graphengine/graph/CaptureFilters.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/FilterPin.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OwnFilters.h"
#include "graphengine/graph/TransformerFilter.h"
#include "platform/dshow/mediatype.h"

namespace {

// A media type the chain asked for and frees on every way out.
struct OwnedType {
  explicit OwnedType(AM_MEDIA_TYPE* t = nullptr) : type(t) {}
  // A copy would free the same media type twice.
  OwnedType(const OwnedType&) = delete;
  OwnedType& operator=(const OwnedType&) = delete;
  ~OwnedType() {
    if (type) DeleteMediaType(type);
  }
  AM_MEDIA_TYPE* type;
};

}  // namespace

// ---------------------------------------------------------------------------
// CTransformChain

CTransformChain::CTransformChain(CDirectShowGraph* graph, CFilterPin* inputPin) : mGraph(graph), mInputPin(inputPin) {}

// Calls made from here reach only the base versions, so the walk in Disconnect knows just the
// base's stages.
CTransformChain::~CTransformChain() {
  // The stream-specific stages are gone by now (the subclass destructors
  // released them); what is left is the base's.
  CTransformChain::Disconnect();
  CTransformChain::ReleaseSelf();
}

// The common way to append a stage: make its filter and connect its input to the end of the chain.
// On false the stage is not part of the chain, and the Connect methods that call this then drop
// its wrapper too.
bool CTransformChain::Place(CDirectShowFilter* filter, const AM_MEDIA_TYPE* type) {
  if (!filter) return false;
  // A stage placed again keeps its wrapper and makes its filter anew.
  if (filter->GetFilter()) filter->Release();
  // Looked up only after the release above: a stage that was still connected could itself be the
  // end of the chain and would be joined to its own output.
  CFilterPin* end = GetOutputPin();
  if (!end || !filter->Create() || !filter->GetInputPin()) return false;
  if (filter->GetInputPin()->Connect(end, type, true)) return true;
  filter->Release();
  return false;
}

bool CTransformChain::ConnectDecoder() {
  CDecoderInfo* info = GetDecoderInfo();
  return info && DynamicConnectDecoderList(info);
}

bool CTransformChain::DynamicConnectDecoderList(CDecoderInfo* info) { return TryDecoderList(mDecoder, info, false); }

bool CTransformChain::DynamicConnectDecoder(CFilterPin* upstream, const AM_MEDIA_TYPE* type, CDecoderInfo* info,
                                            int index) {
  return TryDecoder(mDecoder, upstream, type, info, index);
}

bool CTransformChain::ConnectDecoder2() {
  CDecoderInfo* info = GetDecoderInfo();
  return info && DynamicConnectDecoder2List(info);
}

bool CTransformChain::DynamicConnectDecoder2List(CDecoderInfo* info) { return TryDecoderList(mDecoder2, info, true); }

bool CTransformChain::DynamicConnectDecoder2(CFilterPin* upstream, const AM_MEDIA_TYPE* type, CDecoderInfo* info,
                                             int index) {
  return TryDecoder(mDecoder2, upstream, type, info, index);
}

// Tries every offered media type with every listed codec until one pair connects. Types are the
// outer loop, so with two types and three codecs the first type meets all three codecs before the
// second type is looked at. The flag must agree with the member passed in: the attempts go through
// DynamicConnectDecoder or DynamicConnectDecoder2, which choose the member themselves, while the
// cleanup at the end works on the reference.
bool CTransformChain::TryDecoderList(CDecoderFilter*& decoder, CDecoderInfo* info, bool second) {
  CFilterPin* upstream = GetOutputPin();
  if (!upstream || !info) return false;
  IPin* pin = upstream->GetPin();
  const int types = pin ? UDirectShowUtils::GetMediaTypeCount(pin) : 0;
  const int count = info->GetCodecCount();
  for (int i = 0; i < types; ++i) {
    // Freed at the end of each round, also when the method returns from inside the inner loop.
    OwnedType type(UDirectShowUtils::GetMediaType(pin, i));
    if (!type.type) continue;
    for (int j = 0; j < count; ++j) {
      bool connected = second ? DynamicConnectDecoder2(upstream, type.type, info, j)
                              : DynamicConnectDecoder(upstream, type.type, info, j);
      if (connected) return true;
    }
  }
  ReleaseAndDelete(decoder);
  return false;
}

// One attempt with one codec. The wrapper is made once and reused for the following codecs; only
// its id and the filter inside change. A failed attempt leaves the wrapper without a filter, and
// TryDecoderList drops it when the whole list has failed.
bool CTransformChain::TryDecoder(CDecoderFilter*& decoder, CFilterPin* upstream, const AM_MEDIA_TYPE* type,
                                 CDecoderInfo* info, int index) {
  if (!type || !info || index < 0 || !upstream) return false;
  if (!decoder) decoder = new CDecoderFilter(mGraph, "Decoder");
  const GUID id = info->GetCodecId(index);
  bool isDmo = false, known = false;
  // Decides by decoder and subtype together, so a decoder barred for one subtype can still be
  // tried for another. The call also fills in whether the decoder is a DMO and whether a verdict
  // is already on record.
  if (!info->UseDecoder(id, type->subtype, isDmo, known)) return false;
  decoder->Release();
  decoder->SetId(id, isDmo);
  if (!decoder->Create()) return false;
  // A process that dies while connecting leaves the mark "under trial".
  if (!known) info->SetUseDecoder(id, type->subtype, false);
  // The candidate type has served only for the subtype lookup; it is not handed to the connection,
  // which may settle on another.
  bool connected = decoder->GetInputPin()->Connect(upstream, nullptr, true);
  // Set as soon as Connect has returned, even if it refused: the mark records that the decoder
  // survived the trial, not that it fits this stream.
  if (!known) info->SetUseDecoder(id, type->subtype, true);
  if (connected) return true;
  decoder->Release();
  return false;
}

bool CTransformChain::ConnectTimeDropper() {
  if (!mTimeDropper) mTimeDropper = new CTimeDropperFilter(mGraph, "Time Dropper");
  if (Place(mTimeDropper)) return true;
  ReleaseTimeDropper();
  return false;
}

bool CTransformChain::ConnectTimeShift(double shift) {
  if (!mTimeShifter) mTimeShifter = new CTimeShifterFilter(mGraph, "Time Shifter");
  // Set on each call and before Place makes the filter, so placing the stage again takes over a
  // new shift.
  mTimeShifter->SetShift(shift);
  if (Place(mTimeShifter)) return true;
  ReleaseTimeShifter();
  return false;
}

bool CTransformChain::ConnectTimeCleaner() {
  if (!mTimeCleaner) mTimeCleaner = new CTimeCleanerFilter(mGraph, "Time Cleaner");
  if (Place(mTimeCleaner)) return true;
  ReleaseTimeCleaner();
  return false;
}

// Both ConnectDoubleBuffer versions end here after choosing a type. The type is only lent for the
// call; the caller frees it.
bool CTransformChain::ConnectBuffer(const AM_MEDIA_TYPE* type) {
  if (!mBuffer) mBuffer = new CDoubleBufferFilter(mGraph, "Buffer");
  if (Place(mBuffer, type)) return true;
  ReleaseBuffer();
  return false;
}

void CTransformChain::ReleaseDecoder2() { ReleaseAndDelete(mDecoder2); }
void CTransformChain::ReleaseDecoder() { ReleaseAndDelete(mDecoder); }
void CTransformChain::ReleaseTimeDropper() { ReleaseAndDelete(mTimeDropper); }
void CTransformChain::ReleaseTimeShifter() { ReleaseAndDelete(mTimeShifter); }
void CTransformChain::ReleaseTimeCleaner() { ReleaseAndDelete(mTimeCleaner); }
void CTransformChain::ReleaseBuffer() { ReleaseAndDelete(mBuffer); }

// The order is needed: Disconnect finds its way through the pins of the stages, so they must still
// exist while it runs.
void CTransformChain::Release() {
  Disconnect();
  ReleaseSelf();
}

void CTransformChain::ReleaseSelf() {
  ReleaseBuffer();
  ReleaseTimeCleaner();
  ReleaseTimeShifter();
  ReleaseTimeDropper();
  ReleaseDecoder2();
  ReleaseDecoder();
}

// One step downstream across a single member: if the pin feeds the member's input, the answer is
// the member's output pin. Null means the member does not follow this pin, or has no output pin to
// go on from. The pin must not be null; wrappers are compared by address.
CFilterPin* CTransformChain::Follow(CDirectShowFilter* member, CFilterPin* pin) {
  if (!member || !pin->GetConnectedPin() || member->GetInputPin() != pin->GetConnectedPin()) return nullptr;
  return member->GetOutputPin();
}

// The reverse step: for a member's output pin it answers the pin that feeds the member's input.
// For the first stage of the chain that is mInputPin.
CFilterPin* CTransformChain::Precede(CDirectShowFilter* member, CFilterPin* pin) {
  if (!member || !member->GetInputPin() || member->GetOutputPin() != pin) return nullptr;
  return member->GetInputPin()->GetConnectedPin();
}

// The stages the walks can recognise, in no meaningful order, since the connections decide what
// follows what. Entries may be null; Follow and Precede pass over them. A stage left out of this
// list would be invisible, and the chain would seem to end in front of it.
std::vector<CDirectShowFilter*> CTransformChain::GetMembers() {
  return {mDecoder, mDecoder2, mTimeDropper, mTimeShifter, mTimeCleaner, mBuffer};
}

// Answers the pin itself when no member follows it, which GetOutputPin takes as the end. That is
// also the case for a pin connected to a filter that does not belong to the chain.
CFilterPin* CTransformChain::GetNextPin(CFilterPin* pin) {
  if (!pin) return nullptr;
  for (CDirectShowFilter* member : GetMembers())
    if (CFilterPin* next = Follow(member, pin)) return next;
  return pin;
}

// Answers the pin itself when no member owns it as output, which tells Disconnect that it has
// reached the start.
CFilterPin* CTransformChain::GetPreviousPin(CFilterPin* pin) {
  if (!pin) return nullptr;
  for (CDirectShowFilter* member : GetMembers())
    if (CFilterPin* previous = Precede(member, pin)) return previous;
  return pin;
}

// Walks from the input pin over the connected members to the last output. With a decoder followed
// by a scaler the steps are mInputPin, the decoder's output, the scaler's output. Without stages
// the answer is mInputPin itself, and it is null only if that is null.
CFilterPin* CTransformChain::GetOutputPin() {
  CFilterPin* pin = mInputPin;
  // A chain has at most a dozen members: the bound only guards a loop of pins.
  for (int steps = 0; pin && pin->GetConnectedPin() && steps < 64; ++steps) {
    CFilterPin* next = GetNextPin(pin);
    if (next == pin) break;
    pin = next;
  }
  return pin;
}

void CTransformChain::Disconnect() {
  CFilterPin* pin = GetOutputPin();
  for (int steps = 0; pin && steps < 64; ++steps) {
    // Must be read before the pin is disconnected, because Precede finds the previous pin through
    // connections.
    CFilterPin* previous = GetPreviousPin(pin);
    pin->Disconnect();
    // Reached after mInputPin has been disconnected as well, so the chain is also cut off from its
    // source.
    if (previous == pin) break;
    pin = previous;
  }
}

// Describes the first type the input pin offers. On false nothing has been written. The decoder
// ids are written only for decoders that exist, so the caller has to preset them.
bool CTransformChain::GetStreamType(GUID& subtype, DWORD& compression, bool& uncompressed, GUID& decoderId,
                                    GUID& decoder2Id) {
  IPin* pin = mInputPin ? mInputPin->GetPin() : nullptr;
  OwnedType type(pin ? UDirectShowUtils::GetMediaType(pin, 0) : nullptr);
  if (!type.type) return false;
  const AM_MEDIA_TYPE& t = *type.type;
  subtype = t.subtype;
  compression = 0;
  uncompressed = false;
  // Each format block is checked for its size before the cast, since only cbFormat bytes of it
  // exist. The compression is the bitmap header's code for video and the wave format tag for
  // audio. For the two MPEG formats the uncompressed flag stays false.
  if (t.formattype == FORMAT_VideoInfo && t.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    compression = reinterpret_cast<const VIDEOINFOHEADER*>(t.pbFormat)->bmiHeader.biCompression;
    uncompressed = UDirectShowUtils::HasRawVideoType(mInputPin);
  } else if (t.formattype == FORMAT_VideoInfo2 && t.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    compression = reinterpret_cast<const VIDEOINFOHEADER2*>(t.pbFormat)->bmiHeader.biCompression;
    uncompressed = UDirectShowUtils::HasRawVideoType(mInputPin);
  } else if (t.formattype == FORMAT_MPEGVideo && t.cbFormat >= sizeof(MPEG1VIDEOINFO)) {
    compression = reinterpret_cast<const MPEG1VIDEOINFO*>(t.pbFormat)->hdr.bmiHeader.biCompression;
  } else if (t.formattype == FORMAT_MPEG2Video && t.cbFormat >= sizeof(MPEG2VIDEOINFO)) {
    compression = reinterpret_cast<const MPEG2VIDEOINFO*>(t.pbFormat)->hdr.bmiHeader.biCompression;
  } else if (t.formattype == FORMAT_WaveFormatEx && t.cbFormat >= sizeof(WAVEFORMATEX) - sizeof(WORD)) {
    // The check before this leaves out the trailing cbSize field, so a 16-byte block without it is
    // accepted as well.
    compression = reinterpret_cast<const WAVEFORMATEX*>(t.pbFormat)->wFormatTag;
    uncompressed = UDirectShowUtils::HasPcmAudioType(mInputPin);
  }
  if (mDecoder) decoderId = mDecoder->GetId();
  if (mDecoder2) decoder2Id = mDecoder2->GetId();
  return true;
}

GUID CTransformChain::GetDecoderId() const { return mDecoder ? mDecoder->GetId() : GUID_NULL; }

// ---------------------------------------------------------------------------
// CVideoTransformChain

CVideoTransformChain::CVideoTransformChain(CDirectShowGraph* graph, CFilterPin* inputPin)
    : CTransformChain(graph, inputPin) {}

// Has to run the full Release here, while GetMembers still includes the video stages; in the base
// destructor they could no longer be walked or released.
CVideoTransformChain::~CVideoTransformChain() { CVideoTransformChain::Release(); }

// One decoder list shared by all video chains. If it is null, connecting a decoder simply fails.
CDecoderInfo* CVideoTransformChain::GetDecoderInfo() { return CVideoDecoderInfo::sDecoderInfo; }

bool CVideoTransformChain::ConnectDecoder() {
  if (!CTransformChain::ConnectDecoder()) return false;
  // Constructing the object on the connected decoder is the whole step; nothing is called on it
  // afterwards.
  CDvDecoderControl fullResolution(mDecoder);
  return true;
}

// Does not go through Place, because this stage has two inputs to connect and a second filter to
// fall back on. Without a subtitle pin there is nothing to mix and the call counts as a success.
bool CVideoTransformChain::ConnectSubtitleMixer() {
  if (!mSubtitlePin) return true;
  if (!mSubtitleMixer) mSubtitleMixer = new CSubtitleMixerFilter(mGraph, "Subtitle");
  auto connectBoth = [this] {
    CFilterPin* end = GetOutputPin();
    return end && mSubtitleMixer->GetInputPin()->Connect(end, nullptr, true) &&
           mSubtitleMixer->GetSubtitlePin()->Connect(mSubtitlePin, nullptr, true);
  };
  if (mSubtitleMixer->GetFilter()) mSubtitleMixer->Release();
  // The alternative gets its turn whether the first filter could not be made or one of its two
  // connections failed.
  if (mSubtitleMixer->Create() && connectBoth()) return true;
  if (mSubtitleMixer->CreateAlternative() && connectBoth()) return true;
  ReleaseSubtitleMixer();
  return false;
}

// Expects the wrapper with its settings in place. A wanted colour format is looked up among the
// types of the chain's end, so it governs what the scaler receives; kColorNone leaves the
// connection without a type. The lookup needs the end after the old scaler is released, which is
// why Place is not used.
bool CVideoTransformChain::PlaceScaler(EColorFormat color) {
  if (mScaler->GetFilter()) mScaler->Release();
  CFilterPin* end = GetOutputPin();
  if (end && mScaler->Create()) {
    OwnedType type(color != kColorNone && end->GetPin() ? UDirectShowUtils::FindVideoMediaType(end->GetPin(), color)
                                                        : nullptr);
    if (mScaler->GetInputPin()->Connect(end, type.type, true)) return true;
  }
  ReleaseScaler();
  return false;
}

// The version with crop edges. The wrapper is kept between calls, so values that only the other
// version sets, such as scaling and input aspect, stay as they were.
bool CVideoTransformChain::ConnectScaler(WORD width, WORD height, WORD cropLeft, WORD cropRight, WORD cropTop,
                                         WORD cropBottom, EImageFlip flip, EImageRotation rotation, double outputAspect,
                                         EColorFormat color, bool greyScale, bool freeScale) {
  if (!mScaler) mScaler = new CColorConverterFilter(mGraph, "Scaler");
  mScaler->SetSameSize(false);
  mScaler->SetWidth(width);
  mScaler->SetHeight(height);
  mScaler->SetCropLeft(cropLeft);
  mScaler->SetCropRight(cropRight);
  mScaler->SetCropTop(cropTop);
  mScaler->SetCropBottom(cropBottom);
  mScaler->SetFlip(flip);
  mScaler->SetRotation(rotation);
  mScaler->SetOutputAspectRatio(outputAspect);
  mScaler->SetColorFormat(color);
  mScaler->SetGreyScale(greyScale);
  mScaler->SetFreeScale(freeScale);
  return PlaceScaler(color);
}

// The version that works from the input and output aspects and a scaling mode; it leaves the crop
// edges of a kept wrapper untouched.
bool CVideoTransformChain::ConnectScaler(WORD width, WORD height, EImageFlip flip, EImageRotation rotation,
                                         double inputAspect, double outputAspect, TVideoScaling scaling,
                                         EColorFormat color, bool greyScale, bool freeScale) {
  if (!mScaler) mScaler = new CColorConverterFilter(mGraph, "Scaler");
  mScaler->SetSameSize(false);
  mScaler->SetWidth(width);
  mScaler->SetHeight(height);
  mScaler->SetFlip(flip);
  mScaler->SetRotation(rotation);
  mScaler->SetInputAspectRatio(inputAspect);
  mScaler->SetOutputAspectRatio(outputAspect);
  mScaler->SetScaling(scaling);
  mScaler->SetColorFormat(color);
  mScaler->SetGreyScale(greyScale);
  mScaler->SetFreeScale(freeScale);
  return PlaceScaler(color);
}

bool CVideoTransformChain::ConnectSnapshot(EFrameCapture mode, EImageType imageType, double time, bool useSize,
                                           WORD width, WORD height, const char* fileName) {
  if (!mSnapshot) mSnapshot = new CSnapShotFilter(mGraph, "Snap Shot");
  mSnapshot->SetCaptureMode(mode);
  mSnapshot->SetImageType(imageType);
  mSnapshot->SetTime(time);
  mSnapshot->SetUseSize(useSize);
  mSnapshot->SetWidth(width);
  mSnapshot->SetHeight(height);
  mSnapshot->SetFileName(fileName ? fileName : "");
  if (Place(mSnapshot)) return true;
  ReleaseSnapshot();
  return false;
}

bool CVideoTransformChain::ConnectPulseRegulator(double frameRate, bool passThrough) {
  if (!mPulseRegulator) mPulseRegulator = new CPulseRegulatorFilter(mGraph, "Pulse Regulator");
  mPulseRegulator->SetFrameRate(frameRate);
  mPulseRegulator->SetPassThrough(passThrough);
  if (Place(mPulseRegulator)) return true;
  ReleasePulseRegulator();
  return false;
}

// The colour and free-scale arguments count only when the wrapper is new. Placing an existing
// converter again keeps its first settings, so another colour needs a ReleaseColorConverter first.
bool CVideoTransformChain::ConnectColorConverter(EColorFormat color, bool freeScale) {
  if (!mColorConverter) {
    mColorConverter = new CColorConverterFilter(mGraph, "Color Converter");
    mColorConverter->SetColorFormat(color);
    mColorConverter->SetFreeScale(freeScale);
  }
  if (Place(mColorConverter)) return true;
  ReleaseColorConverter();
  return false;
}

// A colour other than kColorNone is turned into a matching type of the chain's end; the type is
// freed when the call returns.
bool CVideoTransformChain::ConnectDoubleBuffer(EColorFormat color) {
  CFilterPin* end = GetOutputPin();
  OwnedType type(end && end->GetPin() && color != kColorNone
                     ? UDirectShowUtils::FindVideoMediaType(end->GetPin(), color)
                     : nullptr);
  return ConnectBuffer(type.type);
}

// Names, quality and settings are taken over only when the wrapper is made; a later call reuses
// them and makes just the filter anew.
bool CVideoTransformChain::ConnectEncoder(const char* displayName, const char* deviceName, WORD width, WORD height,
                                          double frameRate, double second, BYTE quality, CHandle& settings) {
  if (!mEncoder) {
    mEncoder = new CVideoCompressorFilter2(mGraph, "Encoder");
    mEncoder->SetDisplayName(displayName ? displayName : "");
    mEncoder->SetDeviceName(deviceName ? deviceName : "");
    mEncoder->SetQuality(quality);
    mEncoder->SetSettings(settings);
  }
  if (mEncoder->GetFilter()) mEncoder->Release();
  if (mEncoder->Create()) {
    // Comes between making the filter and connecting it, so the encoder is configured before the
    // pins agree on a type.
    SetupEncoder(width, height, frameRate, second);
    CFilterPin* end = GetOutputPin();
    if (end && mEncoder->GetInputPin()->Connect(end, nullptr, true)) return true;
    // An encoder that refuses the stream's form gets it through a converter.
    if (ConnectColorConverter(kColorNone, false)) {
      // The end has moved to the converter's output and must be looked up again.
      end = GetOutputPin();
      if (end && mEncoder->GetInputPin()->Connect(end, nullptr, true)) return true;
      // The converter was put in only for the encoder, so it goes when it did not help.
      ReleaseColorConverter();
    }
  }
  ReleaseEncoder();
  return false;
}

void CVideoTransformChain::SetupEncoder(WORD, WORD height, double, double) {
  CDvEncoderControl dv(mEncoder);
  // Only the height decides: 480 lines give 1 and 576 lines give 2.
  dv.SetTvType(height <= 500 ? 1 : 2);
  dv.Configure();
}

void CVideoTransformChain::ReleaseSubtitleMixer() { ReleaseAndDelete(mSubtitleMixer); }
void CVideoTransformChain::ReleaseScaler() { ReleaseAndDelete(mScaler); }
void CVideoTransformChain::ReleaseSnapshot() { ReleaseAndDelete(mSnapshot); }
void CVideoTransformChain::ReleasePulseRegulator() { ReleaseAndDelete(mPulseRegulator); }
void CVideoTransformChain::ReleaseColorConverter() { ReleaseAndDelete(mColorConverter); }
void CVideoTransformChain::ReleaseEncoder() { ReleaseAndDelete(mEncoder); }

void CVideoTransformChain::ReleaseSelf() {
  ReleaseEncoder();
  ReleaseColorConverter();
  ReleasePulseRegulator();
  ReleaseSnapshot();
  ReleaseScaler();
  ReleaseSubtitleMixer();
  CTransformChain::ReleaseSelf();
}

// Without the base's stages the walks would stop in front of the decoder.
std::vector<CDirectShowFilter*> CVideoTransformChain::GetMembers() {
  std::vector<CDirectShowFilter*> members{mSubtitleMixer, mColorConverter, mScaler,
                                          mSnapshot,      mPulseRegulator, mEncoder};
  for (CDirectShowFilter* member : CTransformChain::GetMembers()) members.push_back(member);
  return members;
}

// True only while the decoder is the last stage. Any stage placed behind it, a second decoder
// included, makes this false, as does a chain without a decoder.
bool CVideoTransformChain::IsDecoderPin() { return mDecoder && mDecoder->GetOutputPin() == GetOutputPin(); }

// Reads the picture settings at the end of the chain and fills two gaps from the input pin: a
// frame rate of zero and an aspect that merely repeats width by height. Only the first reading can
// make the call fail; a gap that cannot be filled is left as it is.
bool CVideoTransformChain::GetVideoSetting(LONG& width, LONG& height, double& frameRate, double& aspect,
                                           bool& interlaceKnown, bool& interlaced) {
  if (!UDirectShowUtils::GetVideoSettings(GetOutputPin(), &width, &height, &frameRate, &aspect, &interlaceKnown,
                                          &interlaced))
    return false;
  if (frameRate == 0.0) {
    // The decoder may not tell the rate; the stream's own type does.
    LONG w = 0, h = 0;
    // These take the input's other answers, which are dropped; only the rate is carried over.
    double rate = 0, a = aspect;
    bool known = false, inter = false;
    if (UDirectShowUtils::GetVideoSettings(mInputPin, &w, &h, &rate, &a, &known, &inter)) frameRate = rate;
  }
  // A plain picture block cannot tell the display aspect (it reads as square
  // pixels); the stream's type can, and decoding keeps the picture's shape.
  LONG w = 0, h = 0;
  double shown = 0;
  // For example, 720 by 576 read as 1.25 is just width by height; if the input gives 1.78 for the
  // same size, that is used. Equal sizes are demanded because a stage that changed the picture
  // size may have changed its shape too. With no stage in the chain there is no second source to
  // ask.
  if (height > 0 && aspect == static_cast<double>(width) / height && GetOutputPin() != mInputPin &&
      UDirectShowUtils::GetPictureAspect(mInputPin, &w, &h, &shown) && w == width && h == height)
    aspect = shown;
  return true;
}

bool CVideoTransformChain::GetVideoSize(LONG& width, LONG& height, double& aspect, bool& interlaceKnown,
                                        bool& interlaced) {
  double rate = 0;
  return GetVideoSetting(width, height, rate, aspect, interlaceKnown, interlaced);
}

bool CVideoTransformChain::GetFrameRate(double& frameRate) {
  LONG width = 0, height = 0;
  double aspect = 0;
  bool known = false, interlaced = false;
  return GetVideoSetting(width, height, frameRate, aspect, known, interlaced);
}

// ---------------------------------------------------------------------------
// CAudioTransformChain

CAudioTransformChain::CAudioTransformChain(CDirectShowGraph* graph, CFilterPin* inputPin)
    : CTransformChain(graph, inputPin) {}

CAudioTransformChain::~CAudioTransformChain() { CAudioTransformChain::Release(); }

CDecoderInfo* CAudioTransformChain::GetDecoderInfo() { return CAudioDecoderInfo::sDecoderInfo; }

bool CAudioTransformChain::ConnectDecoder() {
  if (!CTransformChain::ConnectDecoder()) return false;
  // Both controls are applied to whichever decoder was chosen, and only now, because the attempts
  // before may have exchanged the filter in the wrapper.
  CMpegAudioDecoderControl(mDecoder).Configure();
  CDmoDecoderControl(mDecoder).Configure();
  return true;
}

bool CAudioTransformChain::ConnectRechanneler() {
  if (!mRechanneler) mRechanneler = new CChannelDownSamplerFilter(mGraph, "Audio Rechanneler");
  if (Place(mRechanneler)) return true;
  ReleaseRechanneler();
  return false;
}

// The rate is stored only in a new wrapper. Once the fallback has set it to 0, a later call on the
// same wrapper starts from 0, whatever rate it asks for.
bool CAudioTransformChain::ConnectResampler(DWORD sampleRate) {
  if (!mResampler) {
    mResampler = new CAudioResamplerFilter(mGraph, "Audio Resampler");
    mResampler->SetSampleRate(sampleRate);
  }
  if (Place(mResampler)) return true;
  if (sampleRate != 0) {
    // Rate 0 makes the system's own resampler, which takes any rate.
    mResampler->SetSampleRate(0);
    // Place makes the filter anew, which is what lets the changed rate take effect.
    if (Place(mResampler)) return true;
  }
  ReleaseResampler();
  return false;
}

bool CAudioTransformChain::ConnectDoubleBuffer(DWORD sampleRate, WORD channels, WORD bits) {
  OwnedType type(FindPossibleOutputMediaType(sampleRate, channels, bits));
  return ConnectBuffer(type.type);
}

// Unlike the video version, the names are set on every call. With a bit depth given there is a
// single attempt; with 0 several depths are tried in turn.
bool CAudioTransformChain::ConnectEncoder(const char* displayName, const char* deviceName, DWORD sampleRate,
                                          WORD channels, WORD bits) {
  if (!mEncoder) mEncoder = new CAudioCompressorFilter2(mGraph, "Encoder");
  mEncoder->SetDisplayName(displayName ? displayName : "");
  mEncoder->SetDeviceName(deviceName ? deviceName : "");
  if (mEncoder->GetFilter()) mEncoder->Release();
  CFilterPin* end = GetOutputPin();
  if (end && mEncoder->Create()) {
    CFilterPin* input = mEncoder->GetInputPin();
    if (bits != 0) {
      // The type found may have another depth than asked, or be null if the chain's end offers
      // nothing suitable; the connection is tried in either case.
      OwnedType type(FindPossibleOutputMediaType(sampleRate, channels, bits));
      if (input->Connect(end, type.type, true)) return true;
    } else {
      // The order of preference is 16, 24, 32, 8. As the lookup falls back to 16 and 8 bits
      // itself, a round for 24 may try a 16-bit type again.
      for (WORD tried : {WORD(16), WORD(24), WORD(32), WORD(8)}) {
        OwnedType type(FindPossibleOutputMediaType(sampleRate, channels, tried));
        // A missing type is skipped here, because connecting without one is the last resort after
        // the loop.
        if (type.type && input->Connect(end, type.type, false)) return true;
      }
      if (input->Connect(end, nullptr, false)) return true;
    }
  }
  ReleaseEncoder();
  return false;
}

void CAudioTransformChain::ReleaseRechanneler() { ReleaseAndDelete(mRechanneler); }
void CAudioTransformChain::ReleaseResampler() { ReleaseAndDelete(mResampler); }
void CAudioTransformChain::ReleaseEncoder() { ReleaseAndDelete(mEncoder); }

void CAudioTransformChain::ReleaseSelf() {
  ReleaseEncoder();
  ReleaseResampler();
  ReleaseRechanneler();
  CTransformChain::ReleaseSelf();
}

std::vector<CDirectShowFilter*> CAudioTransformChain::GetMembers() {
  std::vector<CDirectShowFilter*> members{mRechanneler, mResampler, mEncoder};
  for (CDirectShowFilter* member : CTransformChain::GetMembers()) members.push_back(member);
  return members;
}

bool CAudioTransformChain::GetAudioSettings(DWORD& sampleRate, WORD& channels, WORD& bits) {
  return UDirectShowUtils::GetAudioSettings(GetOutputPin(), &sampleRate, &channels, &bits);
}

// Looks at the chain's end for the asked rate and then its multiples up to 96000, so the lowest
// match wins: 44100 tries 44100 and 88200, while 8000 runs through all twelve steps to 96000. The
// caller owns the type returned and has to free it; null means no match.
AM_MEDIA_TYPE* CAudioTransformChain::FindOutputMediaType(DWORD sampleRate, WORD channels, WORD bits) {
  CFilterPin* end = GetOutputPin();
  IPin* pin = end ? end->GetPin() : nullptr;
  if (!pin) return nullptr;
  for (DWORD k = 1; k <= 12; ++k) {
    const DWORD rate = k * sampleRate;
    if (rate > 96000) continue;
    if (AM_MEDIA_TYPE* type = UDirectShowUtils::FindAudioMediaType(pin, rate, channels, bits, 0)) return type;
  }
  return nullptr;
}

// Gives up the bit depth only after all multiples of the rate have failed for it: asked for 44100
// at 24 bits, a type of 88200 at 24 is taken before one of 44100 at 16. Asking for 24 tries 24,
// 16, 8; asking for 8 tries 8, then 16. Channels are never relaxed. The caller frees the result,
// here through OwnedType.
AM_MEDIA_TYPE* CAudioTransformChain::FindPossibleOutputMediaType(DWORD sampleRate, WORD channels, WORD bits) {
  if (AM_MEDIA_TYPE* type = FindOutputMediaType(sampleRate, channels, bits)) return type;
  if (bits != 16)
    if (AM_MEDIA_TYPE* type = FindOutputMediaType(sampleRate, channels, 16)) return type;
  if (bits != 8)
    if (AM_MEDIA_TYPE* type = FindOutputMediaType(sampleRate, channels, 8)) return type;
  return nullptr;
}
