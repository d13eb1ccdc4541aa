/*
 * Connects the pins of an input set to a file: each wanted stream passes through a transform chain
 * of optional filters, then into a multiplexer or straight into the output filter. Connect drives
 * the whole build and tears it down again on failure. The Need methods decide whether a filter is
 * placed, and the Connect methods place it and report success when there is nothing to do. The
 * settings are shared working state: the scaler, frame rate and audio decisions write their final
 * values into mSettings, where the encoder steps read them. The order of the steps within a chain
 * therefore matters.
 */
#include "graphengine/graph/MultiplexOutputFilters.h"

#include "graphengine/catalog/AudioCodecInfo.h"
#include "graphengine/catalog/CodecInfo.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/DynamicPinsFilter.h"
#include "graphengine/graph/FilterPin.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OwnFilters.h"
#include "graphengine/graph/TagWriters.h"
#include "graphengine/graph/TransformChain.h"
#include "platform/dshow/mediatype.h"
#include "platform/dshow/guids.h"

namespace {

constexpr GUID kMpeg1Decoder = CLSID_Mpeg1Decoder;

CFormatType* Row(ESplitterType type) {
  // Null when the catalogue has not been created or does not know the type; the support queries
  // then answer false.
  return CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(type) : nullptr;
}

// A codec of the catalogue with a filter of its own: only a virtual entry
// without class id has none.
bool HasFilter(const CCodecInfo* codec) { return !(codec->GetId() == GUID_NULL && codec->GetVirtual()); }

}  // namespace

CMultiplexOutputFilters2::CMultiplexOutputFilters2(CDirectShowGraph* graph) : CDecodingOutputFilters(graph) {}

// Inside a destructor a virtual call would not reach a derived class anyway; the qualified name
// makes that plain.
CMultiplexOutputFilters2::~CMultiplexOutputFilters2() { CMultiplexOutputFilters2::Release(); }

bool CMultiplexOutputFilters2::SupportVideo() const {
  CFormatType* row = Row(mSettings.splitterType);
  return row && (row->GetInterfaceType() == 0 || row->AllowInterface(13));
}

bool CMultiplexOutputFilters2::SupportAudio() const {
  CFormatType* row = Row(mSettings.splitterType);
  return row && (row->GetInterfaceType() == 0 || row->AllowInterface(14));
}

COutputStreams CMultiplexOutputFilters2::GetStreams() const {
  return {mWantsVideo, mWantsAudio, mWantsVideo && SupportVideo(), mWantsAudio && SupportAudio()};
}

bool CMultiplexOutputFilters2::UseProfile() const { return CFormatTypes::Describe(mSettings.splitterType).windowsMediaProfile; }

namespace {

// The catalogue's codec by display and device name when the output may use
// it: not for a profile, only for a wanted and supported stream, and only a
// codec that supports the format.
template <class Catalogue>
auto* UsableCodec(Catalogue* catalogue, bool usable, const CString& name, const CString& device, ESplitterType type) {
  // Gives the null result the same pointer type as Find's, which the deduced return type requires.
  // The operand of decltype is not evaluated, so a null catalogue is not touched here.
  decltype(catalogue->Find(name, device)) none = nullptr;
  if (!usable || name.IsEmpty() || !catalogue) return none;
  auto* codec = catalogue->Find(name, device);
  return codec && codec->IsSupported(type) ? codec : none;
}

}  // namespace

// Also true for a virtual entry without a class id. Such a codec has a say in the settings, but
// UseVideoCodecFilter keeps an encoder out of the chain.
bool CMultiplexOutputFilters2::UseVideoCodec() const {
  return UsableCodec(CVideoCodecsInfo::sInfo, !UseProfile() && mWantsVideo && SupportVideo(), mSettings.video.codecName,
                     mSettings.video.codecDevice, mSettings.splitterType) != nullptr;
}

bool CMultiplexOutputFilters2::UseVideoCodecFilter() const {
  const auto* codec = UsableCodec(CVideoCodecsInfo::sInfo, !UseProfile() && mWantsVideo && SupportVideo(),
                                  mSettings.video.codecName, mSettings.video.codecDevice, mSettings.splitterType);
  return codec && HasFilter(codec);
}

bool CMultiplexOutputFilters2::UseAudioCodec() const {
  return UsableCodec(CAudioCodecsInfo::sInfo, !UseProfile() && mWantsAudio && SupportAudio(), mSettings.audio.codecName,
                     mSettings.audio.codecDevice, mSettings.splitterType) != nullptr;
}

bool CMultiplexOutputFilters2::UseAudioCodecFilter() const {
  const auto* codec = UsableCodec(CAudioCodecsInfo::sInfo, !UseProfile() && mWantsAudio && SupportAudio(),
                                  mSettings.audio.codecName, mSettings.audio.codecDevice, mSettings.splitterType);
  return codec && HasFilter(codec);
}

bool CMultiplexOutputFilters2::GetAudioInput(CAudioTransformChain* chain, DWORD& rate, WORD& channels, WORD& bits) {
  // The configured format counts only when all three values are set. With 48000 Hz and 2 channels
  // but 0 bits, the chain is asked for all of them.
  if (mSettings.audio.inSampleRate && mSettings.audio.inChannel && mSettings.audio.inBitsPerSample) {
    rate = mSettings.audio.inSampleRate;
    channels = mSettings.audio.inChannel;
    bits = mSettings.audio.inBitsPerSample;
    return true;
  }
  return chain && chain->GetAudioSettings(rate, channels, bits);
}

// The configured size wins over the chain's. On a false answer the caller's values are unchanged.
bool CMultiplexOutputFilters2::GetVideoInputSize(CVideoTransformChain* chain, LONG& width, LONG& height, double& aspect,
                                                 bool& interlaced, bool& topFieldFirst) {
  LONG w = 0, h = 0;
  double a = aspect;
  bool known = false, inter = false;
  if (mSettings.video.inWidth && mSettings.video.inHeight) {
    width = mSettings.video.inWidth;
    height = mSettings.video.inHeight;
    aspect = mSettings.video.inputAspectRatio;
    interlaced = mSettings.video.inInterlaced;
    topFieldFirst = mSettings.video.inTopFieldFirst;
    // Even with a configured size, the aspect ratio comes from the chain when it can tell;
    // otherwise the configured one stays.
    if (chain && chain->GetVideoSize(w, h, a, known, inter)) aspect = a;
    return true;
  }
  if (!chain || !chain->GetVideoSize(w, h, a, known, inter)) return false;
  width = w;
  height = h;
  aspect = a;
  interlaced = inter;
  // The chain reports no field order, so a fixed value is given.
  topFieldFirst = false;
  return true;
}

// A configured input rate wins over the chain's: 25 against 29.97 yields 25 and differs = true.
// Without one, differs is not written, so the caller must set it beforehand.
bool CMultiplexOutputFilters2::GetVideoInputFrameRate(CVideoTransformChain* chain, double& rate, bool& differs) {
  double chainRate = 0;
  if (chain) chain->GetFrameRate(chainRate);
  rate = chainRate;
  if (mSettings.video.inFrameRate != 0) {
    differs = mSettings.video.inFrameRate != chainRate;
    rate = mSettings.video.inFrameRate;
  }
  return true;
}

double CMultiplexOutputFilters2::GetStartTimeUnits() const {
  // Seconds to the time shifter's 100 ns units.
  return static_cast<double>(static_cast<LONGLONG>(mSettings.startTime * 10000000.0 + 0.5));
}

// Whole connection.

bool CMultiplexOutputFilters2::Connect(CInputFilters2* source) {
  // The order is binding, as ConnectOutput joins the ends of the chains and the multiplexer that
  // the earlier steps leave behind. The first failure skips the rest and leads to Disconnect.
  const bool connected = PrepareOutput(source) && CNilOutputFilters2::Connect(source) && ConnectOutput();
  if (connected) {
    // Has no result, so tags that find no taker do not fail the connection.
    WriteTags();
    return true;
  }
  Disconnect();
  return false;
}

// Video chain.

bool CMultiplexOutputFilters2::ConnectVideoChain(CVideoTransformChain* chain, int index) {
  // Time shift, subtitle mixer, scaler, snapshot and buffer are optional: their failure is ignored
  // and the chain goes on without them. The decoder, pulse regulator, encoder and multiplexer
  // steps end the chain when they fail.
  if (!mWantsVideo || !SupportVideo()) return false;
  ConnectVideoTimeShift(chain);
  // Tries to pass the stream on without decoding. If the multiplexer refuses it, the normal path
  // of decoding and encoding follows.
  if (mSettings.video.remux && mMux && ConnectVideoMux(chain, index)) return true;
  if (!ConnectVideoDecoder(chain)) return false;
  chain->ConnectSubtitleMixer();
  ConnectVideoScaler(chain);
  ConnectSnapshot(chain);
  if (!ConnectVideoPulseRegulator(chain)) return false;
  ConnectVideoBuffer(chain);
  if (!ConnectVideoEncoder(chain)) return false;
  return ConnectVideoMux(chain, index);
}

bool CMultiplexOutputFilters2::ConnectVideoTimeShift(CVideoTransformChain* chain) {
  return NeedVideoTimeShift() ? chain->ConnectTimeShift(GetStartTimeUnits()) : true;
}

bool CMultiplexOutputFilters2::ConnectVideoScaler(CVideoTransformChain* chain) {
  bool cropped = false;
  // The settings' width and height are passed by reference and may be changed even when no scaler
  // is needed; ConnectVideoEncoder later uses the result.
  if (!NeedScaler(chain, mSettings.video.width, mSettings.video.height, cropped)) return true;
  const EColorFormat color = GetColor(chain);
  if (cropped)
    return chain->ConnectScaler(mSettings.video.width, mSettings.video.height, mSettings.video.cropLeft,
                                mSettings.video.cropRight, mSettings.video.cropTop, mSettings.video.cropBottom,
                                mSettings.video.flip, mSettings.video.rotation, mSettings.video.outputAspectRatio,
                                color, mSettings.video.greyScale, mSettings.video.freeScale);
  return chain->ConnectScaler(mSettings.video.width, mSettings.video.height, mSettings.video.flip,
                              mSettings.video.rotation, mSettings.video.inputAspectRatio,
                              mSettings.video.outputAspectRatio, mSettings.video.scaling, color,
                              mSettings.video.greyScale, mSettings.video.freeScale);
}

bool CMultiplexOutputFilters2::NeedScaler(CVideoTransformChain* chain, WORD& width, WORD& height, bool& cropped) {
  cropped = false;
  bool need = false;
  LONG inWidth = 0, inHeight = 0;
  double inAspect = mSettings.video.inputAspectRatio;
  bool interlaced = false, topFirst = false;
  if (GetVideoInputSize(chain, inWidth, inHeight, inAspect, interlaced, topFirst)) {
    // Copied first because width and height may refer to these same settings fields, which are
    // overwritten below.
    WORD w = mSettings.video.width, h = mSettings.video.height;
    bool keep = mSettings.video.keepSize;
    // Such a format overrides the configured size with the input's, whatever keepSize says.
    if (CFormatTypes::Describe(mSettings.splitterType).keepsInputSize) {
      keep = true;
      w = static_cast<WORD>(inWidth);
      h = static_cast<WORD>(inHeight);
    }
    // These two rotations swap the sides: with the size kept, 1920x1080 becomes 1080x1920.
    const bool rotated = mSettings.video.rotation == 1 || mSettings.video.rotation == 2;
    const int cropW = int(mSettings.video.cropRight) - int(mSettings.video.cropLeft);
    const int cropH = int(mSettings.video.cropBottom) - int(mSettings.video.cropTop);
    // The crop values are edge positions, not margins: left 100 and right 740 give a width of 640.
    // An empty window, or one that covers the whole input, does not count as cropping.
    if (cropW > 0 && cropH > 0 && (cropW < inWidth || cropH < inHeight)) {
      width = keep ? WORD(rotated ? cropH : cropW) : w;
      height = keep ? WORD(rotated ? cropW : cropH) : h;
      CalculateCodecSize(width, height);
      cropped = true;
      need = true;
    } else {
      width = keep ? WORD(rotated ? inHeight : inWidth) : w;
      height = keep ? WORD(rotated ? inWidth : inHeight) : h;
      CalculateCodecSize(width, height);
      // Beyond a change of size, a configured aspect ratio asks for the scaler when it differs
      // from the one reported for the input, or when the output ratio differs from it and a
      // scaling mode is set.
      need =
          width != inWidth || height != inHeight ||
          (mSettings.video.inputAspectRatio != 0 &&
           (mSettings.video.inputAspectRatio != inAspect ||
            (mSettings.video.inputAspectRatio != mSettings.video.outputAspectRatio && mSettings.video.scaling != 0)));
      if (mSettings.video.flip != 0 || mSettings.video.rotation != 0) need = true;
    }
  }
  bool skipColour = false;
  // Runs after the rounding to the codec's blocks, and also when the input size is unknown and the
  // configured size stands.
  if (CFormatTypes::Describe(mSettings.splitterType).evenFrameSize) {
    if (width % 2) {
      ++width;
      need = true;
    }
    if (height % 2) {
      ++height;
      need = true;
      skipColour = true;
    }
  }
  // Geometry gives no reason for a scaler, so the colour decides from here on.
  if (!need && !skipColour) {
    if (mSettings.video.greyScale) {
      need = true;
    } else {
      const EColorFormat color = GetColor(chain);
      CFilterPin* end = chain ? chain->GetOutputPin() : nullptr;
      IPin* pin = end ? end->GetPin() : nullptr;
      // The type found belongs to this method and has to be freed on both ways out of this branch.
      AM_MEDIA_TYPE* exact = (color != kColorNone && pin) ? UDirectShowUtils::FindVideoMediaType(pin, color) : nullptr;
      // When the output wants a certain colour format, the scaler is placed unless the pin exists,
      // offers that format and needs no conversion.
      if (color != kColorNone && (!pin || !exact || UDirectShowUtils::NeedsColorConversion(pin, color))) {
        need = true;
      } else {
        // Pictures from this decoder get a scaler even when neither size nor colour calls for one.
        need = chain && chain->GetDecoderId() == kMpeg1Decoder;
        if (!need) {
          if (exact) DeleteMediaType(exact);
          return false;
        }
      }
      if (exact) DeleteMediaType(exact);
    }
  }
  // For this codec in a DV output only cropping justifies a scaler; the other reasons found above
  // are overruled.
  if (!cropped && CFormatTypes::Describe(mSettings.splitterType).dvOutput && mSettings.video.codecName == "DV Video Encoder") return false;
  return need;
}

// Depends on the output format alone, not on the chain. kColorNone means that no particular colour
// format is requested.
EColorFormat CMultiplexOutputFilters2::GetColor(CVideoTransformChain*) {
  const SFormatRow& format = CFormatTypes::Describe(mSettings.splitterType);
  if (format.dvOutput) return mSettings.video.codecName == "DV Video Encoder" ? kColorUyvy : kColorNone;
  if (format.windowsMedia) return kColorRgb24;
  return kColorNone;
}

void CMultiplexOutputFilters2::CalculateCodecSize(WORD& width, WORD& height) {
  const WORD block = GetCodecBlockSize();
  // Block sizes 0 and 1 need no rounding, and 0 must not reach the division below.
  if (block < 2) return;
  // Rounds up to the next multiple: with blocks of 16 a width of 1366 becomes 1376, with blocks of
  // 4 it becomes 1368.
  if (width % block) width = static_cast<WORD>((width / block + 1) * block);
  if (height % block) height = static_cast<WORD>((height / block + 1) * block);
}

WORD CMultiplexOutputFilters2::GetCodecBlockSize() {
  if (CVideoCodecsInfo::sInfo && UseVideoCodec())
    if (CVideoCodecInfo* codec = CVideoCodecsInfo::sInfo->Find(mSettings.video.codecName, mSettings.video.codecDevice))
      return codec->GetBlockSize();
  // The rounding used when no usable codec states its own block size.
  return 4;
}

bool CMultiplexOutputFilters2::ConnectSnapshot(CVideoTransformChain* chain) {
  if (!NeedSnapshot()) return true;
  return chain->ConnectSnapshot(mSettings.thumbnail.frameCapture, mSettings.thumbnail.imageType,
                                mSettings.thumbnail.captureTime, mSettings.thumbnail.resize, mSettings.thumbnail.width,
                                mSettings.thumbnail.height, mSettings.thumbnail.filePath);
}

// Stores the final frame rate in rate, even when the answer is false. The caller passes the
// settings field itself, so the encoder sees this value.
bool CMultiplexOutputFilters2::NeedPulseRegulator(CVideoTransformChain* chain, double& rate, bool& restamp) {
  restamp = false;
  double inputRate = 0;
  GetVideoInputFrameRate(chain, inputRate, restamp);
  rate = mSettings.video.keepFrameRate ? inputRate : mSettings.video.frameRate;
  // With neither a configured nor a reported rate, 30 is assumed. As this differs from an input
  // rate of 0, the regulator is then placed, except for Windows Media.
  if (rate == 0) rate = 30.0;
  if (CFormatTypes::Describe(mSettings.splitterType).windowsMedia) return false;
  if (rate != inputRate || mSettings.video.regulateTimecode) {
    // Converting to another rate takes precedence over restamping: input 25 and output 30 give a
    // regulator without restamp.
    restamp = false;
    return true;
  }
  // Here output and input rate agree, but the configured input rate may contradict the chain's.
  // With 25 configured, 24 reported and 25 wanted, the regulator is placed to restamp.
  return restamp && !mSettings.video.keepFrameRate;
}

bool CMultiplexOutputFilters2::ConnectVideoPulseRegulator(CVideoTransformChain* chain) {
  bool restamp = false;
  if (!NeedPulseRegulator(chain, mSettings.video.frameRate, restamp)) return true;
  return chain->ConnectPulseRegulator(mSettings.video.frameRate, restamp);
}

bool CMultiplexOutputFilters2::ConnectVideoBuffer(CVideoTransformChain* chain) {
  return mSettings.video.needDoubleBuffer ? chain->ConnectBuffer(nullptr) : true;
}

bool CMultiplexOutputFilters2::ConnectVideoEncoder(CVideoTransformChain* chain) {
  // Without an encoder filter the step still counts as done, and the pictures go on unencoded.
  if (!UseVideoCodecFilter()) return true;
  return chain->ConnectEncoder(mSettings.video.codecName, mSettings.video.codecDevice, mSettings.video.width,
                               mSettings.video.height, mSettings.video.frameRate, mSettings.video.outputAspectRatio,
                               LimitQuality(mSettings.video.quality), mSettings.video.settings);
}

bool CMultiplexOutputFilters2::ConnectVideoMux(CVideoTransformChain* chain, int index) {
  // Without a multiplexer the chain's end stays open; ConnectOutputFromRaw joins it to the output
  // filter later.
  if (!mMux) return true;
  CFilterPin* input = mMux->GetVideoInPin(index);
  CFilterPin* output = chain->GetOutputPin();
  if (!input || !output) return false;
  return input->Connect(output);
}

// Audio chain.

bool CMultiplexOutputFilters2::ConnectAudioChain(CAudioTransformChain* chain) {
  if (!mWantsAudio || !SupportAudio()) return false;
  ConnectAudioTimeShift(chain);
  if (mSettings.audio.remux && mMux && ConnectAudioMux(chain)) return true;
  const bool decoded = ConnectAudioDecoder(chain);
  // Placed after the decoder, so that the chain can report the decoded format, and before the
  // resampler, buffer and encoder, which read the adjusted settings.
  AutomaticAdjustAudio(chain);
  if (!decoded) return false;
  // Unlike in the video chain, a failure of any of these steps ends the chain.
  if (!ConnectAudioRechanneler(chain) || !ConnectAudioRegulator(chain) || !ConnectAudioResampler(chain) ||
      !ConnectAudioBuffer(chain) || !ConnectAudioEncoder(chain))
    return false;
  return ConnectAudioMux(chain);
}

bool CMultiplexOutputFilters2::ConnectAudioTimeShift(CAudioTransformChain* chain) {
  return NeedAudioTimeShift() ? chain->ConnectTimeShift(GetStartTimeUnits()) : true;
}

bool CMultiplexOutputFilters2::ConnectAudioTimeCleaner(CAudioTransformChain* chain) {
  return chain->ConnectTimeCleaner();
}

void CMultiplexOutputFilters2::AutomaticAdjustAudio(CAudioTransformChain* chain) {
  // UseAudioCodec is true only when the catalogue exists, which the lookup further down relies on.
  if (!mSettings.audio.keepSettings || !UseAudioCodec()) return;
  DWORD rate = 0;
  WORD channels = 0, bits = 0;
  if (!GetAudioInput(chain, rate, channels, bits)) rate = channels = bits = 0;
  mSettings.audio.sampleRate = rate;
  // More than two channels are reduced to two, in step with NeedRechanneler: 48000 Hz, 6 channels
  // and 16 bits become 48000, 2 and 16. An unknown input leaves zeros.
  mSettings.audio.channelCount = channels > 2 ? 2 : channels;
  mSettings.audio.bitsPerSample = bits;
  if (CAudioCodecInfo* codec = CAudioCodecsInfo::sInfo->Find(mSettings.audio.codecName, mSettings.audio.codecDevice)) {
    // FindBestFit works on copies of these four values, so the settings keep theirs when it finds
    // no fit.
    ULONG fitRate = mSettings.audio.sampleRate, fitBitrate = mSettings.audio.bitrate;
    USHORT fitChannels = mSettings.audio.channelCount, fitBits = mSettings.audio.bitsPerSample;
    if (codec->FindBestFit(fitRate, fitChannels, fitBits, fitBitrate, mSettings.audio.quality)) {
      mSettings.audio.sampleRate = fitRate;
      mSettings.audio.channelCount = fitChannels;
      mSettings.audio.bitsPerSample = fitBits;
      mSettings.audio.bitrate = fitBitrate;
    }
  }
}

bool CMultiplexOutputFilters2::NeedRechanneler(CAudioTransformChain* chain) {
  DWORD rate = 0;
  WORD channels = 0, bits = 0;
  // Asks the chain for its actual format, not the configured input. An unknown format gets no
  // rechanneler.
  return chain->GetAudioSettings(rate, channels, bits) && channels > 2;
}

bool CMultiplexOutputFilters2::ConnectAudioRechanneler(CAudioTransformChain* chain) {
  return NeedRechanneler(chain) ? chain->ConnectRechanneler() : true;
}

bool CMultiplexOutputFilters2::NeedAudioRegulator(CAudioTransformChain* chain) {
  if (!mSettings.audio.regulateTimecode) return false;
  if (CFormatTypes::Describe(mSettings.splitterType).plainPcm && mSettings.audio.codecName == "PCM") return false;
  DWORD rate = 0;
  WORD channels = 0, bits = 0;
  if (!GetAudioInput(chain, rate, channels, bits)) return false;
  // Other rates go without the regulator. The list lacks 24000, which IsStandardSampleRate
  // accepts, so the two are not interchangeable.
  switch (rate) {
    case 8000:
    case 11025:
    case 16000:
    case 22050:
    case 32000:
    case 44100:
    case 48000:
      return true;
    default:
      return false;
  }
}

bool CMultiplexOutputFilters2::ConnectAudioRegulator(CAudioTransformChain* chain) {
  return NeedAudioRegulator(chain) ? chain->ConnectRegulator() : true;
}

bool CMultiplexOutputFilters2::IsStandardSampleRate(DWORD rate) {
  switch (rate) {
    case 8000:
    case 11025:
    case 16000:
    case 22050:
    case 24000:
    case 32000:
    case 44100:
    case 48000:
      return true;
    default:
      return false;
  }
}

bool CMultiplexOutputFilters2::NeedResampler(CAudioTransformChain* chain) {
  if (CFormatTypes::Describe(mSettings.splitterType).windowsMedia) return false;
  DWORD rate = 0;
  WORD channels = 0, bits = 0;
  if (!chain->GetAudioSettings(rate, channels, bits)) return false;
  // A difference in any of the three values is enough: 48000 Hz against a wanted 44100 places the
  // resampler although channels and bits agree.
  return !(rate == mSettings.audio.sampleRate && channels == mSettings.audio.channelCount &&
           bits == mSettings.audio.bitsPerSample);
}

bool CMultiplexOutputFilters2::ConnectAudioResampler(CAudioTransformChain* chain) {
  return NeedResampler(chain) ? chain->ConnectResampler(mSettings.audio.sampleRate) : true;
}

bool CMultiplexOutputFilters2::ConnectAudioBuffer(CAudioTransformChain* chain) {
  if (!mSettings.audio.needDoubleBuffer) return true;
  return chain->ConnectDoubleBuffer(mSettings.audio.sampleRate, mSettings.audio.channelCount,
                                    mSettings.audio.bitsPerSample);
}

bool CMultiplexOutputFilters2::ConnectAudioEncoder(CAudioTransformChain* chain) {
  if (!UseAudioCodecFilter()) return true;
  return chain->ConnectEncoder(mSettings.audio.codecName, mSettings.audio.codecDevice, mSettings.audio.sampleRate,
                               mSettings.audio.channelCount, mSettings.audio.bitsPerSample);
}

// The caller owns the returned type; null means no pin or no matching type.
AM_MEDIA_TYPE* CMultiplexOutputFilters2::AudioTypeFor(CFilterPin* pin, bool pcmOnly) {
  IPin* raw = pin ? pin->GetPin() : nullptr;
  if (!raw) return nullptr;
  // PCM is searched for with bitrate 0; only encoded audio is matched by the configured bitrate.
  const DWORD bitrate = (pcmOnly || UDirectShowUtils::HasPcmAudioType(pin)) ? 0 : mSettings.audio.bitrate;
  return UDirectShowUtils::FindAudioMediaType(raw, mSettings.audio.sampleRate, mSettings.audio.channelCount,
                                              mSettings.audio.bitsPerSample, bitrate);
}

// Takes ownership of type and frees it whether or not the pins connect, so callers must not use it
// afterwards. Null is accepted and leaves the format unspecified.
bool CMultiplexOutputFilters2::ConnectTyped(CFilterPin* input, CFilterPin* output, AM_MEDIA_TYPE* type) {
  const bool connected = input->Connect(output, type, true);
  if (type) DeleteMediaType(type);
  return connected;
}

bool CMultiplexOutputFilters2::ConnectAudioMux(CAudioTransformChain* chain) {
  CFilterPin* output = chain->GetOutputPin();
  if (!output) return false;
  AM_MEDIA_TYPE* type = AudioTypeFor(output, false);
  if (!mMux) {
    // The type was fetched before the multiplexer was checked, so the early exits, which never
    // reach ConnectTyped, must free it themselves.
    if (type) DeleteMediaType(type);
    return true;
  }
  CFilterPin* input = mMux->GetAudioInPin();
  if (!input) {
    if (type) DeleteMediaType(type);
    return false;
  }
  return ConnectTyped(input, output, type);
}

// Output connection.

bool CMultiplexOutputFilters2::ConnectOutput() {
  if (!CreateOutput()) return false;
  return mMux ? ConnectOutputFromMux() : ConnectOutputFromRaw();
}

bool CMultiplexOutputFilters2::ConnectOutputFromMux() {
  if (!mOutput || !mMux) return false;
  CFilterPin* writerInput = mOutput->GetInputPin();
  // With a second multiplexer, the first one's output enters it through its video input 0, and the
  // second one's output feeds the writer.
  if (mMux2) {
    CFilterPin* mux2Input = mMux2->GetVideoInPin(0);
    if (!mux2Input || !mux2Input->Connect(mMux->GetOutputPin())) return false;
    return writerInput && writerInput->Connect(mMux2->GetOutputPin());
  }
  return writerInput && writerInput->Connect(mMux->GetOutputPin());
}

bool CMultiplexOutputFilters2::ConnectOutputFromRaw() {
  if (!mOutput || mMux) return false;
  ConfigureOutputBeforeConnect();
  // Stays true when there is no chain at all. Otherwise each chain must connect, and the first
  // that cannot ends the method.
  bool connected = true;
  for (CVideoTransformChain* chain : mVideoChains) {
    CFilterPin* output = chain->GetOutputPin();
    CFilterPin* input = mOutput->GetVideoInputPin();
    // An output filter without a separate video input takes the stream on its general one; audio
    // is handled alike below.
    if (!input) input = mOutput->GetInputPin();
    connected = false;
    if (output && input) {
      const EColorFormat color = GetColor(chain);
      IPin* raw = output->GetPin();
      connected = ConnectTyped(input, output,
                               color != kColorNone && raw ? UDirectShowUtils::FindVideoMediaType(raw, color) : nullptr);
      // Second attempt with a colour converter at the end of the chain. The output pin has to be
      // fetched again, because the converter now provides it.
      if (!connected && chain->ConnectColorConverter(kColorNone, false)) {
        CFilterPin* converted = chain->GetOutputPin();
        IPin* convertedRaw = converted ? converted->GetPin() : nullptr;
        connected = converted && ConnectTyped(input, converted,
                                              color != kColorNone && convertedRaw
                                                  ? UDirectShowUtils::FindVideoMediaType(convertedRaw, color)
                                                  : nullptr);
      }
    }
    if (!connected) return false;
  }
  for (CAudioTransformChain* chain : mAudioChains) {
    CFilterPin* output = chain->GetOutputPin();
    CFilterPin* input = mOutput->GetAudioInputPin();
    if (!input) input = mOutput->GetInputPin();
    connected = false;
    if (output && input) {
      // With a profile no type is proposed, so the two filters settle the format themselves.
      connected = ConnectTyped(input, output, UseProfile() ? nullptr : AudioTypeFor(output, false));
      // Second attempt through a resampler, whose new output pin is matched as PCM, without the
      // configured bitrate.
      if (!connected && chain->ConnectResampler(mSettings.audio.sampleRate)) {
        CFilterPin* resampled = chain->GetOutputPin();
        connected = resampled && ConnectTyped(input, resampled, AudioTypeFor(resampled, true));
      }
    }
    if (!connected) return false;
  }
  return connected;
}

void CMultiplexOutputFilters2::WriteTags() {
  // The first taker wins: the output filter, then the multiplexer. The Windows Media attributes
  // are the last resort, and their result is not looked at.
  if (mOutput && CFilterTagWriter(mOutput).WriteTags(mTags)) return;
  if (mMux && CFilterTagWriter(mMux).WriteTags(mTags)) return;
  if (mOutput) CWmTagAttributes(mOutput).WriteTags(mTags);
}

// Status and position.

bool CMultiplexOutputFilters2::GetPosition(double* seconds) {
  // The multiplexer is asked before the output filter, and of each the pass time before the
  // position.
  if (mMux && (mMux->GetPassTime(seconds) || mMux->GetPosition(seconds))) return true;
  return mOutput && (mOutput->GetPassTime(seconds) || mOutput->GetPosition(seconds));
}

CString CMultiplexOutputFilters2::GetStatus() { return mOutput ? mOutput->GetStatus() : CString(); }

ULONG CMultiplexOutputFilters2::GetBitrate() {
  ULONG total = 0;
  auto measure = [&total](CFilterPin* pin) {
    IPin* raw = pin ? pin->GetPin() : nullptr;
    if (raw) total += UDirectShowUtils::GetBitrate(raw);
  };
  // Only one stage is measured, so that a stream is not counted both at the multiplexer and at the
  // writer. Missing pins add nothing.
  if (mMux) {
    measure(mMux->GetVideoInPin(0));
    measure(mMux->GetAudioInPin());
  } else if (mOutput) {
    measure(mOutput->GetVideoInputPin());
    measure(mOutput->GetAudioInputPin());
    measure(mOutput->GetInputPin());
  }
  return total;
}

bool CMultiplexOutputFilters2::ConnectNilRenderer(CFilterPin* pin) {
  // Unless mAlwaysConnect is set, the pin is left unconnected and this still counts as success.
  return mAlwaysConnect ? CNilOutputFilters2::ConnectNilRenderer(pin) : true;
}

void CMultiplexOutputFilters2::ConfigureNilRenderer(CUntimedRenderer* renderer) {
  if (renderer) renderer->SetBlockSample(true);
}

// Tear-down.

void CMultiplexOutputFilters2::Disconnect() {
  // Works against the flow of the data: the writer's inputs, the multiplexer's inputs, then
  // whatever the base class connected. Any of the pins may be null, as after a build that stopped
  // halfway.
  if (mOutput) {
    for (CFilterPin* pin : {mOutput->GetInputPin(), mOutput->GetAudioInputPin(), mOutput->GetVideoInputPin()})
      if (pin) pin->Disconnect();
  }
  if (mMux) {
    for (CFilterPin* pin : {mMux->GetAudioInPin(), mMux->GetVideoInPin(0)})
      if (pin) pin->Disconnect();
  }
  CDecodingOutputFilters::Disconnect();
}

// The destructor calls this too, so it can run a second time after the owner's own call. The base
// class goes first, then the filters from the writer back to the first multiplexer.
void CMultiplexOutputFilters2::Release() {
  CDecodingOutputFilters::Release();
  ReleaseAndDelete(mOutput);
  ReleaseAndDelete(mMux2);
  ReleaseAndDelete(mMux);
}
