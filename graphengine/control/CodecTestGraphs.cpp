/*
 * Finds out which file types a codec can be written to by building small graphs: test source,
 * encoder, multiplexer and untimed renderer. TestCodec sets a guard mark, creates the encoder and
 * calls TestFormats, which connects the encoder to the source in the ways its medium needs and
 * calls TestFileTypes for a connection. Each file type tested gets its own multiplexer in
 * TestFileType, and TestMux connects and, where needed, briefly runs the graph. Results go into
 * the CCodecInfo, whose existing entries also decide what is still tested. The encoder and
 * multiplexer are members shared by these steps, so the order of connecting and releasing matters.
 */
#include "graphengine/control/CodecTestGraphs.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "corekit/media/FilterIds.h"
#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/AudioCodecInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/graph/CaptureFilters.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OwnFilters.h"
#include "platform/dshow/base/mtype.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/IniProfile.h"
#include "winkit/Registry.h"

namespace {

// The format block whose channel count, sample rate and bits the audio
// encoders' other output types carry at bytes 0, 4 and 12.
constexpr GUID kFormatAudioParameters = dshow::MakeGuid("6BDDFA7E-9F22-46A9-AB5E-884EFF294D9F");

std::string Lower(const char* text) {
  std::string s = text ? text : "";
  // The parameter is an unsigned char because tolower is undefined for negative values other than
  // EOF, which plain char can yield for non-ASCII letters.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

template <class T>
T ReadAt(const BYTE* block, size_t offset) {
  T value{};
  // Copying bytes avoids an unaligned read. The caller must have checked that the block reaches
  // offset plus the size of T.
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// Every media type the pin offers, one at a time, freed after `use`.
template <class Use>
void ForEachType(CFilterPin* pin, Use use) {
  IPin* platformPin = pin ? pin->GetPin() : nullptr;
  if (!platformPin) return;
  IEnumMediaTypes* types = nullptr;
  if (FAILED(platformPin->EnumMediaTypes(&types)) || !types) return;
  AM_MEDIA_TYPE* type = nullptr;
  ULONG got = 0;
  while (types->Next(1, &type, &got) == S_OK && type) {
    // The type is freed right after this call, so the callback must not keep a pointer to it or to
    // its format block.
    use(*type);
    DeleteMediaType(type);
    type = nullptr;
  }
  types->Release();
}

// The returned interface carries a reference that the caller has to release; null means no pin or
// a source without this interface.
IVideoTestSource* SourceOf(CFilterPin* pin) {
  IPin* platformPin = pin ? pin->GetPin() : nullptr;
  IVideoTestSource* source = nullptr;
  if (!platformPin || FAILED(platformPin->QueryInterface(IID_IVideoTestSource2, reinterpret_cast<void**>(&source))))
    return nullptr;
  return source;
}

void SetStandardSizes(CFilterPin* pin, bool standard) {
  if (IVideoTestSource* source = SourceOf(pin)) {
    source->SetStandardSizes(standard);
    source->Release();
  }
}

void SetSizeStep(CFilterPin* pin, BYTE step) {
  if (IVideoTestSource* source = SourceOf(pin)) {
    source->SetSizeStep(step);
    source->Release();
  }
}

}  // namespace

// ---- The crash guard --------------------------------------------------------

namespace UTestGuard {

std::string GetPath(const char* fileName) {
  return std::string(UDirectoryUtils::GetUserAppDataDirectory()) + (fileName ? fileName : "");
}

void Open(CIniProfile& profile, const char* fileName) {
  std::string path = GetPath(fileName);
  UDirectoryUtils::EstablishPath(path.c_str());
  profile.SetIniFile(path.c_str());
}

bool IsBlocked(CIniProfile& profile, const char* displayName) {
  // Any nonzero value counts as blocked.
  return CRegistry(displayName, "blocked", &profile).GetValue(0) != 0;
}

bool Mark(CIniProfile& profile, const char* displayName, bool blocked) {
  return CRegistry(displayName, "blocked", &profile).SetValue(blocked ? 1 : 0);
}

// A file type is worth testing only if it has a multiplexer, accepts this kind of stream and has
// no result in the codec yet.
bool NeedTestFileType(CCodecInfo* codec, CFormatType* format, bool audio) {
  return codec && format && format->GetMuxId() != GUID_NULL &&
         format->AllowInterface(audio ? kInterfaceAudio : kInterfaceVideo) && !codec->Find(format->GetSplitterType());
}

}  // namespace UTestGuard

// ---- The parts of a test graph -----------------------------------------------

namespace UCodecTestGraph {

// The caller owns the returned set.
CInputFilters2* MakeInput(CDirectShowGraph* graph, bool audio) {
  if (audio) return new CAudioTestInputFilters2(graph);
  return new CVideoTestInputFilters2(graph);
}

COutputFilters2* MakeOutput(CDirectShowGraph* graph, bool audio) {
  if (audio) return new CAudioCodecTestOutputFilters2(graph);
  return new CVideoCodecTestOutputFilters2(graph);
}

bool Build(CDirectShowAdministrator2& administrator) {
  // The previous graph is dropped first. The steps below depend on each other in this order, and
  // the first failure ends the chain with false.
  administrator.Reset();
  administrator.Release();
  return administrator.CreateGraph() && administrator.CreateInputFilters() &&
         administrator.GetInputFilters()->CreateAndConnect() && administrator.CreateProcessingOutputFilters();
}

}  // namespace UCodecTestGraph

// ---- Source wrappers and input sets ----------------------------------------

CAudioTestFilter::CAudioTestFilter(CDirectShowGraph* graph, const char* name) : CSourceFilter(graph, name) {
  SetId(mediafilters::CLSID_AudioTestFilter);
}

CVideoTestFilter::CVideoTestFilter(CDirectShowGraph* graph, const char* name) : CSourceFilter(graph, name) {
  SetId(mediafilters::CLSID_VideoTestFilter);
}

// The qualified name makes plain that no override in a derived class is called from a destructor.
CVideoTestFilter::~CVideoTestFilter() { CVideoTestFilter::Release(); }

bool CVideoTestFilter::Create() {
  if (!CSourceFilter::Create()) return false;
  // A filter without this interface is still accepted; mTestSource then stays null. Otherwise the
  // source starts with standard sizes off.
  if (QueryHeld(mFilter, IID_IVideoTestSource, mTestSource)) mTestSource->SetStandardSizes(false);
  return true;
}

void CVideoTestFilter::Release() {
  if (mTestSource) {
    // The interface belongs to the filter, so its reference is given back before the filter itself
    // is released.
    mTestSource->Release();
    mTestSource = nullptr;
  }
  CSourceFilter::Release();
}

CAudioTestInputFilters2::CAudioTestInputFilters2(CDirectShowGraph* graph)
    : CInputFilters2(graph), mSource(new CAudioTestFilter(graph, "Audio Test")) {}

CAudioTestInputFilters2::~CAudioTestInputFilters2() {
  CAudioTestInputFilters2::Release();
  delete mSource;
}

bool CAudioTestInputFilters2::CreateSelf() {
  if (mSource->Create()) return true;
  // A failed creation may leave the source half built, so it is released before failure is
  // reported.
  Release();
  return false;
}

void CAudioTestInputFilters2::Release() { mSource->Release(); }

int CAudioTestInputFilters2::GetAudioPinCount(EOutputType type) {
  // The test source feeds only the processing output; other output types see no pins.
  return type == kOutputProcessing ? mSource->GetAudioPinCount() : 0;
}

CFilterPin* CAudioTestInputFilters2::GetAudioPin(EOutputType type, int index) {
  return type == kOutputProcessing ? mSource->GetAudioPin(index) : nullptr;
}

CVideoTestInputFilters2::CVideoTestInputFilters2(CDirectShowGraph* graph)
    : CInputFilters2(graph), mSource(new CVideoTestFilter(graph, "Video Test")) {}

CVideoTestInputFilters2::~CVideoTestInputFilters2() {
  CVideoTestInputFilters2::Release();
  delete mSource;
}

bool CVideoTestInputFilters2::CreateSelf() {
  if (mSource->Create()) return true;
  Release();
  return false;
}

void CVideoTestInputFilters2::Release() { mSource->Release(); }

int CVideoTestInputFilters2::GetVideoPinCount(EOutputType type) {
  return type == kOutputProcessing ? mSource->GetVideoPinCount() : 0;
}

CFilterPin* CVideoTestInputFilters2::GetVideoPin(EOutputType type, int index) {
  return type == kOutputProcessing ? mSource->GetVideoPin(index) : nullptr;
}

// ---- The output sets -------------------------------------------------------

CCodecTestOutputFilters2::CCodecTestOutputFilters2(CDirectShowGraph* graph, bool audio)
    : COutputFilters2(graph), mAudio(audio), mRenderer(new CUntimedRenderer(graph, "Untimed output")) {
  // The renderer is made once and serves every multiplexer tested by this set. Release leaves it
  // alone, and only the destructor deletes it.
  mRenderer->Create();
}

CCodecTestOutputFilters2::~CCodecTestOutputFilters2() {
  CCodecTestOutputFilters2::Release();
  ReleaseAndDelete(mRenderer);
}

void CCodecTestOutputFilters2::Release() {
  ReleaseAndDelete(mMux);
  ReleaseEncoder();
}

void CCodecTestOutputFilters2::ReleaseEncoder() { ReleaseAndDelete(mEncoder); }

// Returns a multiplexer that has its class id but is not created yet, owned by the caller. Null
// means the file type is unknown or has no multiplexer. Without a given list the global format
// list is used.
CMuxFilter* CCodecTestOutputFilters2::CreateMultiplexer(CDirectShowGraph* graph, CFormatTypes* formats,
                                                        ESplitterType type) {
  if (!formats) formats = CFormatTypes::sFormatTypes;
  CFormatType* format = formats ? formats->FindFileType(type) : nullptr;
  if (!format || format->GetMuxId() == GUID_NULL) return nullptr;
  auto* mux = new CMuxFilter(graph, "Multiplexer");
  mux->SetId(format->GetMuxId());
  return mux;
}

// The blocked mark is written before the codec is touched and cleared after it is gone. If the
// process dies in between, the mark stays in the profile and the next run returns at the IsBlocked
// test.
void CCodecTestOutputFilters2::TestCodec(CInputFilters2* input, CCodecInfo* codec, CIniProfile* profile,
                                         CFormatTypes* formats) {
  if (!codec || !profile) return;
  const char* name = codec->GetDisplayName().c_str();
  if (UTestGuard::IsBlocked(*profile, name)) return;
  // Without the mark in place a crash would be tried again at every start.
  if (!UTestGuard::Mark(*profile, name, true)) {
    SetErrorText("The codec test could not write its guard.");
    return;
  }
  // TestFileType gets no list of its own and reads it from this member.
  mFormats = formats;
  if (input && CreateEncoder(codec)) {
    CFilterPin* source = mAudio ? input->GetAudioPin(kOutputProcessing, 0) : input->GetVideoPin(kOutputProcessing, 0);
    if (source) TestFormats(source, codec, formats);
  }
  // The encoder is released while the mark is still set, so a crash during its release also leaves
  // the codec blocked.
  ReleaseEncoder();
  UTestGuard::Mark(*profile, name, false);
}

bool CCodecTestOutputFilters2::CreateEncoder(CCodecInfo* codec) {
  ReleaseEncoder();
  bool created = false;
  if (mAudio) {
    auto* encoder = new CAudioCompressorFilter2(mGraph, "Encoder");
    encoder->SetDeviceName(codec->GetDeviceName().c_str());
    encoder->SetDisplayName(codec->GetDisplayName().c_str());
    // The member takes the encoder before Create runs, so ReleaseEncoder can delete it if creation
    // fails.
    mEncoder = encoder;
    created = encoder->Create();
  } else {
    auto* encoder = new CVideoCompressorFilter2(mGraph, "Encoder");
    encoder->SetDeviceName(codec->GetDeviceName().c_str());
    encoder->SetDisplayName(codec->GetDisplayName().c_str());
    mEncoder = encoder;
    created = encoder->Create();
  }
  codec->Activate(created);
  // A codec that could not be created also counts as tested; it is merely not active.
  codec->SetTested(true);
  if (!created) ReleaseEncoder();
  return created;
}

bool CCodecTestOutputFilters2::ConnectEncoder(CFilterPin* source) {
  return mEncoder && source && source->Connect(mEncoder->GetInputPin());
}

void CCodecTestOutputFilters2::DisconnectEncoder() {
  // Disconnecting the encoder's input pin separates it from whatever feeds it. The encoder itself
  // stays for the next connection.
  if (mEncoder) mEncoder->GetInputPin()->Disconnect();
}

bool CCodecTestOutputFilters2::NeedTestFileType(CCodecInfo* codec, CFormatType* format) {
  return UTestGuard::NeedTestFileType(codec, format, mAudio);
}

bool CCodecTestOutputFilters2::TestFileTypes(CCodecInfo* codec, CFormatTypes* formats) {
  if (!formats) return false;
  bool any = false;
  for (int i = 0; i < formats->GetFileTypeCount(); ++i) {
    CFormatType* format = formats->GetFileType(i);
    // True is returned if at least one type tested in this call works; types with an earlier
    // result are passed over and do not count.
    if (NeedTestFileType(codec, format) && TestFileType(codec, format->GetSplitterType())) any = true;
  }
  return any;
}

// Tests one file type with a fresh multiplexer and records the outcome. A multiplexer that cannot
// be created or connected is recorded as unsupported, while a type for which none can be made
// leaves no record.
bool CCodecTestOutputFilters2::TestFileType(CCodecInfo* codec, ESplitterType type) {
  if (codec->Find(type)) return false;
  ReleaseAndDelete(mMux);
  mMux = CreateMultiplexer(mGraph, mFormats, type);
  if (!mMux) return false;
  bool result = false;
  if (mMux->Create()) {
    // The input pin is fetched only after Create has succeeded.
    CFilterPin* input = mAudio ? mMux->GetAudioInPin() : mMux->GetVideoInPin(0);
    result = TestMux(input, codec, type);
  }
  codec->SetSupported(type, result);
  ReleaseAndDelete(mMux);
  return result;
}

// Connects encoder to multiplexer and multiplexer to renderer, then plays the graph unless NeedRun
// says the connection is proof enough. The encoder must already be connected to the source.
bool CCodecTestOutputFilters2::TestMux(CFilterPin* muxInput, CCodecInfo* codec, ESplitterType type) {
  if (!mEncoder || !muxInput || !mEncoder->GetOutputPin()->Connect(muxInput)) return false;
  bool result = false;
  if (mMux->GetOutputPin()->Connect(mRenderer->GetInputPin())) {
    result = true;
    if (NeedRun(codec, type)) {
      result = mGraph->Play();
      if (result) {
        // A graph that starts gets 50 ms to run with the codec at work before it is stopped. The
        // untimed renderer is its end point.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        mGraph->Stop();
      }
    }
  }
  // The links are undone from the renderer backwards, which leaves the encoder's output and the
  // renderer free for the next multiplexer.
  mMux->GetOutputPin()->Disconnect();
  muxInput->Disconnect();
  return result;
}

bool CCodecTestOutputFilters2::NeedRun(CCodecInfo*, ESplitterType) { return true; }

// ---- Audio -----------------------------------------------------------------

bool CAudioCodecTestOutputFilters2::NeedRun(CCodecInfo* codec, ESplitterType type) {
  const CString& name = codec->GetDisplayName();
  // This encoder is judged by its connections alone, for every file type.
  if (name == "Vorbis Encoder") return false;
  if (type == kSplitterDv && name == "PCM") return false;
  return true;
}

bool CAudioCodecTestOutputFilters2::TestFormats(CFilterPin* source, CCodecInfo* codec, CFormatTypes* formats) {
  auto* audio = static_cast<CAudioCodecInfo*>(codec);
  // If sample rates are already recorded, one connection with a type chosen by the pins is enough.
  // Otherwise TestMediaTypes tries the source's types one by one and fills in the settings, and
  // the result is true whatever it finds.
  if (audio->GetSampleRateCount() > 0) {
    bool connected = ConnectEncoder(source);
    bool result = connected && TestFileTypes(codec, formats);
    if (connected) DisconnectEncoder();
    return result;
  }
  TestMediaTypes(source, audio, formats);
  return true;
}

bool CAudioCodecTestOutputFilters2::ConnectEncoderWithType(CFilterPin* source, const AM_MEDIA_TYPE* type) {
  return mEncoder && source->Connect(mEncoder->GetInputPin(), type);
}

void CAudioCodecTestOutputFilters2::TestMediaTypes(CFilterPin* source, CAudioCodecInfo* codec, CFormatTypes* formats) {
  ForEachType(source, [&](const AM_MEDIA_TYPE& type) {
    // Only plain wave formats that the encoder accepts are followed further.
    if (type.formattype != FORMAT_WaveFormatEx || !ConnectEncoderWithType(source, &type)) return;
    // The output types are read while the input is connected, since an encoder's offers can depend
    // on its input format.
    RecordOutputFormats(codec);
    TestFileTypes(codec, formats);
    DisconnectEncoder();
  });
}

void CAudioCodecTestOutputFilters2::RecordOutputFormats(CAudioCodecInfo* codec) {
  ForEachType(mEncoder->GetOutputPin(), [&](const AM_MEDIA_TYPE& type) {
    if (type.formattype == FORMAT_WaveFormatEx && type.pbFormat && type.cbFormat >= sizeof(WAVEFORMATEX)) {
      // The rate is given in bytes per second and stored in bits: 16000 becomes 128000. Formats
      // without a rate are left out.
      auto* format = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
      if (format->nAvgBytesPerSec)
        codec->AddSetting(format->nSamplesPerSec, format->nChannels, format->wBitsPerSample,
                          format->nAvgBytesPerSec * 8, 0);
    } else if (type.formattype == kFormatAudioParameters && type.pbFormat && type.cbFormat >= 14) {
      // The last field read is the two bytes at offset 12, hence the minimum length of 14. This
      // block gives no bit rate here, so 0 is stored.
      codec->AddSetting(ReadAt<uint32_t>(type.pbFormat, 4), ReadAt<uint16_t>(type.pbFormat, 0),
                        ReadAt<uint16_t>(type.pbFormat, 12), 0, 0);
    }
  });
}

// ---- Video -----------------------------------------------------------------

CVideoCodecTestOutputFilters2::~CVideoCodecTestOutputFilters2() { CVideoCodecTestOutputFilters2::Release(); }

void CVideoCodecTestOutputFilters2::Release() {
  CCodecTestOutputFilters2::Release();
  // The converter is shared by all connections of a test, so it goes only with the whole set and
  // not with the encoder.
  ReleaseAndDelete(mConverter);
}

bool CVideoCodecTestOutputFilters2::NeedRun(CCodecInfo* codec, ESplitterType) {
  // For this codec at size step 2, a successful connection counts as support without running the
  // graph.
  return !(codec->GetDisplayName() == "XviD MPEG-4 Codec" && mSizeStep == 2);
}

void CVideoCodecTestOutputFilters2::DisconnectEncoder() {
  CCodecTestOutputFilters2::DisconnectEncoder();
  // The encoder may have been reached through the converter, so the link from the source to the
  // converter is cut as well.
  if (mConverter && mConverter->GetInputPin()) mConverter->GetInputPin()->Disconnect();
}

// Tries the direct connection first and takes the route through the colour converter only when the
// encoder refuses. A null type leaves the choice of format to the pins.
bool CVideoCodecTestOutputFilters2::ConnectEncoderWithType(CFilterPin* source, const AM_MEDIA_TYPE* type) {
  if (!mEncoder) return false;
  if (source->Connect(mEncoder->GetInputPin(), type)) return true;
  return mConverter && source->Connect(mConverter->GetInputPin(), type) &&
         mConverter->GetOutputPin()->Connect(mEncoder->GetInputPin());
}

bool CVideoCodecTestOutputFilters2::TestFormats(CFilterPin* source, CCodecInfo* codec, CFormatTypes* formats) {
  auto* video = static_cast<CVideoCodecInfo*>(codec);
  // The cast holds because CreateEncoder makes a CVideoCompressorFilter2 whenever the set is not
  // for audio, and TestCodec comes here only after it succeeded.
  auto* encoder = static_cast<CVideoCompressorFilter2*>(mEncoder);
  video->SetHasAbout(encoder->HasAboutDialog());
  video->SetHasSettings(encoder->HasSettingDialog());
  if (!mConverter) {
    mConverter = new CColorConverterFilter(mGraph, "Color Converter");
    // The converter is optional: if it cannot be created, only direct connections are tried.
    if (!mConverter->Create()) ReleaseAndDelete(mConverter);
  }
  bool result = false;
  // With neither a block size nor a size recorded, the search over size steps comes first, and the
  // standard sizes are tried only if it finds nothing. A codec with known data gets a single
  // connection instead.
  if (video->GetBlockSize() == 0 && video->GetSizeCount() == 0) {
    SetStandardSizes(source, false);
    result = SearchBlockSize(source, video, formats);
    if (!result) {
      SetStandardSizes(source, true);
      TestStandardSizes(source, video, formats);
    }
  } else {
    SetStandardSizes(source, video->GetSizeCount() > 0);
    if (ConnectEncoder(source)) result = TestFileTypes(codec, formats);
  }
  // SearchBlockSize replaces the encoder and can end without one, so it is tested again here.
  if (mEncoder) {
    CDvEncoderControl dv(mEncoder);
    if (dv.QueryEncoder()) {
      // DV has fixed frame sizes, 720 x 480 for NTSC and 720 x 576 for PAL, so any block size
      // found is replaced by these two resolutions.
      video->SetBlockSize(0);
      video->AddResolution(720, 480);
      video->AddResolution(720, 576);
    }
  }
  DisconnectEncoder();
  return result;
}

bool CVideoCodecTestOutputFilters2::SearchBlockSize(CFilterPin* source, CVideoCodecInfo* codec, CFormatTypes* formats) {
  if (codec->GetBlockSize()) {
    SetSizeStep(source, static_cast<BYTE>(codec->GetBlockSize()));
    if (!ConnectEncoderWithType(source, nullptr)) return false;
    bool result = TestFileTypes(codec, formats);
    DisconnectEncoder();
    return result;
  }
  // The steps double, and the first with a supported file type is recorded. If 1 and 2 give none
  // and 4 does, the block size becomes 4 and 8 to 64 are not tried.
  for (BYTE step : {1, 2, 4, 8, 16, 32, 64}) {
    mSizeStep = step;
    SetSizeStep(source, step);
    // Clears links left by a step that failed halfway, for example with the source joined to the
    // converter but the converter refused by the encoder, before the encoder is replaced.
    DisconnectEncoder();
    // Each step starts with a new encoder, so no state from a failed attempt carries over. If none
    // can be created, the search ends.
    if (!CreateEncoder(codec)) return false;
    if (!ConnectEncoderWithType(source, nullptr)) continue;
    // Results of the previous step would make TestFileType return at once, so they are cleared
    // before this size is judged.
    codec->ResetMuxInfo();
    bool supported = TestFileTypes(codec, formats);
    DisconnectEncoder();
    if (supported) {
      codec->SetBlockSize(step);
      return true;
    }
  }
  return false;
}

void CVideoCodecTestOutputFilters2::TestStandardSizes(CFilterPin* source, CVideoCodecInfo* codec,
                                                      CFormatTypes* formats) {
  ForEachType(source, [&](const AM_MEDIA_TYPE& type) {
    if (type.formattype != FORMAT_VideoInfo || !ConnectEncoderWithType(source, &type)) return;
    LONG width = 0, height = 0;
    UDirectShowUtils::GetVideoSize(&type, &width, &height);
    // The size is recorded as soon as the encoder accepts it, before the file types are tested.
    codec->AddResolution(static_cast<USHORT>(width), static_cast<USHORT>(height));
    TestFileTypes(codec, formats);
    DisconnectEncoder();
  });
}

// Works in two passes. File types that are not aliases are really tested; an alias then takes over
// the result of the type it points to, which is why it has to wait for the first pass. The return
// value counts only the first pass.
bool CVideoCodecTestOutputFilters2::TestFileTypes(CCodecInfo* codec, CFormatTypes* formats) {
  if (!formats) return false;
  bool any = false;
  for (int i = 0; i < formats->GetFileTypeCount(); ++i) {
    CFormatType* format = formats->GetFileType(i);
    if (format->GetAlias() == 0 && NeedTestFileType(codec, format) && TestFileType(codec, format->GetSplitterType()))
      any = true;
  }
  const std::string name = Lower(codec->GetDisplayName().c_str());
  for (int i = 0; i < formats->GetFileTypeCount(); ++i) {
    CFormatType* format = formats->GetFileType(i);
    if (format->GetAlias() == 0) continue;
    // An alias applies only to codecs whose name contains its filter, compared in lower case: a
    // filter "Abc" matches a codec named "ABC Video". Other codecs are marked unsupported for it.
    if (name.find(Lower(format->GetAliasFilter().c_str())) == std::string::npos)
      codec->SetSupported(format->GetSplitterType(), false);
    else if (CMuxInfo* aliased = codec->Find(format->GetAlias()))
      codec->SetSupported(format->GetSplitterType(), aliased->GetSupported());
  }
  return any;
}
