/*
 * Builds the catalogues of capture devices and of video and audio codecs, keeps them current while
 * the program runs, and writes them back at the end. The constructor loads each saved list first,
 * then adds what the machine enumerates, and then the built-in, LAME, QuickTime, RealMedia and
 * ffmpeg entries. Static flags choose the parts to fill, and the destructor reads the same flags
 * to choose what to save, so they must not change during the object's life. Afterwards a device
 * message refreshes the capture lists, and a changed LAME path binds the LAME entry anew.
 */
#include "graphengine/system/DirectShowSystem.h"

#include <initializer_list>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "corekit/media/FilterIds.h"
#include "corekit/persist/StringBuffer.h"
#include "graphengine/graph/DeviceMonikers.h"
#include "graphengine/graph/DirectShowFilter.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/control/LameDll.h"
#include "platform/lame/lame_formats.h"
#include "platform/com/com.h"
#include "platform/com/guid.h"
#include "platform/dshow/guids.h"
#include "platform/realprofiles/RealAudiences.h"
#include "platform/realprofiles/RealProfiles.h"

// The first system constructed while none is registered; the pointer does not own it, and only
// that instance clears it again.
CDirectShowSystem2* CDirectShowSystem2::sSystem = nullptr;
bool CDirectShowSystem2::sHasSubtitleFilter = false;
// Kept apart from the result, so that a probe that found nothing is told from one not yet made.
bool CDirectShowSystem2::sSupportSubtitleTested = false;

namespace {

constexpr DWORD kDeviceEnumeratorContext = 7;  // in-process server and handler, local server

// Lets the lists of types be written as plain int32_t values while the codec interface takes the
// enumeration.
ESplitterType Type(int32_t value) { return static_cast<ESplitterType>(value); }

// Only switches types on: a type not listed keeps the state it had, and an empty list changes
// nothing.
void Support(CCodecInfo* codec, std::initializer_list<int32_t> types) {
  for (int32_t type : types) codec->SetSupported(Type(type), true);
}

// One picture encoder or converter of the program's own. The supported list refers to its values
// without owning them, so rows should stay brace-initialised constants and not be assembled from
// temporaries.
struct SBuiltInVideo {
  const char* displayName;
  const char* deviceName;
  const CLSID* id;
  // When false, the entry is active only in the applications that OffersRawPictures accepts.
  bool activeForAnyApplication;
  bool load;
  std::initializer_list<int32_t> supported;
  LONG encoderControl;
};

const SBuiltInVideo kBuiltInVideo[] = {
    {"JPG", "Ombrelle JPG", &mediafilters::CLSID_JpgEncoder, true, false, {kSplitterImageFiles, kSplitterImageUpload}, 1},
    {"BMP", "Ombrelle BMP", &mediafilters::CLSID_BmpEncoder, true, false, {kSplitterImageFiles}, 0},
    {"GIF", "Ombrelle GIF", &mediafilters::CLSID_GifEncoder, true, false,
     {kSplitterImageFiles, kSplitterImageUpload, kSplitterAnimatedGif}, 1},
    {"RGB24", "Ombrelle RGB24", &mediafilters::CLSID_Rgb24Converter, false, true, {}, 0},
    {"UYVY", "Ombrelle UYVY", &mediafilters::CLSID_UyvyConverter, false, true, {}, 0},
};

// The applications that offer the raw picture converters.
bool OffersRawPictures(ULONG id) { return id == 19084 || id == 56631 || id == 77002 || id == 79001; }

// Compared with the whole friendly name, so a compressor registered under a slightly different
// name is not skipped.
const char* const kSkippedAudioCompressor = "CoreFLAC Audio Encoder";
const char* const kQtExportKey = "QuickTime Export";

}  // namespace

// The order of the steps matters: the back ends come before the codec lists that ask them, and the
// saved lists before the entries added on top of them. An information table that already exists is
// used as it is, and this object then makes none of its own.
CDirectShowSystem2::CDirectShowSystem2() {
  if (!CSplitterInfo::sSplitterInfo) mSplitterInfo = std::make_unique<CSplitterInfo>();
  if (!CVideoDecoderInfo::sDecoderInfo) mVideoDecoders = std::make_unique<CVideoDecoderInfo>();
  if (!CAudioDecoderInfo::sDecoderInfo) mAudioDecoders = std::make_unique<CAudioDecoderInfo>();
  if ((sNeedsVideo || sNeedsAudio) && sLoadQt) mQuickTime = std::make_unique<StQuickTime>();
  // Must exist before the RealMedia entries are added below, since they ask it for an encoder.
  // With neither video nor audio needed it stays null, and those entries are added inactive.
  if ((sNeedsVideo || sNeedsAudio) && sLoadRm) mRealSystem = std::make_unique<CRealSystem>();
  LoadSettings();
  // Set before the lists are filled, so anything that reaches the system through this pointer
  // during the calls below sees it partly filled.
  if (!sSystem) sSystem = this;
  if (sNeedsVideoCapture) PopulateVideoCaptures();
  if (sNeedsAudioCapture) PopulateAudioCaptures();
  if (sNeedsVideo && sLoadAvi) PopulateVideoCodecs();
  if (sNeedsAudio) {
    if (sLoadAvi) {
      PopulateAudioCodecs();
      PopulateDummyAudioCodecs();
    }
    // Outside the test above, so FLAC and LAME are still offered when the installed compressors
    // are not loaded.
    LoadFlac();
    if (sLoadLame) {
      LoadLame(true);
      if (CGlobalSetting::sSettings) {
        CGlobalSetting::sSettings->GetLameDll().AddListener(this);
        // Remembers that the listener was really added, because the settings may be absent now and
        // present when the destructor runs, or the reverse.
        mListensToLamePath = true;
      }
    }
  }
  // Called without a condition because it tests sLoadQt itself.
  LoadQuickTimeSettings();
  if (sLoadRm) {
    AddRealVideoCodecs();
    AddRealAudioCodecs();
  }
  if (sLoadff) {
    // The loader has to come first: without it the copy of its codecs quietly adds nothing.
    mffMpegLoader = std::make_unique<StffMpegLoader>();
    AddffCodecs();
  }
  CDirectShowFilter::sPromptError = true;
}

// The global pointer is cleared first, so that a lookup no longer finds an object being taken
// down. Each list is saved under the condition under which it was loaded; otherwise a list left
// empty in this run would be written over the stored one.
CDirectShowSystem2::~CDirectShowSystem2() {
  if (sSystem == this) sSystem = nullptr;
  mffMpegLoader.reset();
  SaveQuickTimeSettings();
  mQuickTimeLoader.reset();
  SaveSettings();
  if (sNeedsVideo && sLoadAvi) mVideoCodecsFile.Save(mVideoCodecs);
  // The settings may have gone before this object, hence the second test.
  if (mListensToLamePath && CGlobalSetting::sSettings) CGlobalSetting::sSettings->GetLameDll().RemoveListener(this);
  mListensToLamePath = false;
  if (sNeedsAudio && sLoadAvi) mAudioCodecsFile.Save(mAudioCodecs);
  if (sNeedsVideoCapture) mVideoDevicesFile.Save(mVideoDevices);
  if (sNeedsAudioCapture) mAudioDevicesFile.Save(mAudioDevices);
  // Released after the QuickTime loader, the reverse of the order in which the two were made.
  mQuickTime.reset();
  mRealSystem.reset();
}

IWMStreamConfig* CDirectShowSystem2::GetVideoStream(const char*, LONG) { return nullptr; }

IWMStreamConfig* CDirectShowSystem2::GetAudioStream(const char*, ULONG, USHORT, USHORT, ULONG, bool) { return nullptr; }

// Adds an entry that stands for an encoder of the program or a back end and not for an installed
// compressor: active, marked virtual, and not to be loaded. Returns null when the catalogue gives
// no entry; otherwise the caller may still change the result, as the RealMedia entry does with its
// active state.
CVideoCodecInfo* CDirectShowSystem2::AddVirtualVideo(CVideoCodecsInfo& catalog, const char* displayName,
                                                     const char* deviceName, USHORT blockSize, LONG encoderControl,
                                                     std::initializer_list<int32_t> supported) {
  CVideoCodecInfo* codec = catalog.Add(displayName, deviceName);
  if (!codec) return nullptr;
  codec->Activate(true);
  codec->SetLoad(false);
  codec->SetBlockSize(blockSize);
  Support(codec, supported);
  codec->SetEncoderControl(encoderControl);
  codec->SetVirtual(true);
  return codec;
}

// The sound counterpart, without block size and encoder control. It adds no settings, so callers
// list the sample rates and bit rates themselves.
CAudioCodecInfo* CDirectShowSystem2::AddVirtualAudio(CAudioCodecsInfo& catalog, const char* displayName,
                                                     const char* deviceName, std::initializer_list<int32_t> supported) {
  CAudioCodecInfo* codec = catalog.Add(displayName, deviceName);
  if (!codec) return nullptr;
  codec->Activate(true);
  codec->SetLoad(false);
  Support(codec, supported);
  codec->SetVirtual(true);
  return codec;
}

// Finds out by trying: it creates the subtitle mixer in a scratch graph and keeps the answer for
// the rest of the process. A filter installed later is therefore not noticed until the next start.
bool CDirectShowSystem2::SupportSubtitle() {
  if (sSupportSubtitleTested) return sHasSubtitleFilter;
  bool found = false;
  auto graph = std::make_unique<CDirectShowGraph>();
  if (graph->Create()) {
    auto mixer = std::make_unique<CSubtitleMixerFilter>(graph.get(), "Subtitle");
    found = mixer->Create();
    // The mixer was built on this graph, so it is released and destroyed while the graph still
    // exists.
    mixer->Release();
    mixer.reset();
    graph->Release();
  }
  // A graph that could not be created also counts as no filter, and that answer is kept too.
  sHasSubtitleFilter = found;
  sSupportSubtitleTested = true;
  return found;
}

// Refreshes only the capture lists in use; the message counts as handled even when there are none.
bool CDirectShowSystem2::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kDevicesChangedMessage) {
    if (sNeedsVideoCapture) LivePopulateVideoCaptures();
    if (sNeedsAudioCapture) LivePopulateAudioCaptures();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

bool CDirectShowSystem2::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CPersistFile2::kFilePathChanged) {
    // The path that was just set, read from the setting that announced it
    // (the options dialog edits a copy of the engine's settings).
    auto* setting = dynamic_cast<CPersistFile2*>(sender);
    // A sender that is not a file setting gives null from the cast; the global setting is read
    // then, or an empty path when there are no settings either.
    CString path = setting ? setting->GetFilePath()
                           : (CGlobalSetting::sSettings ? CGlobalSetting::sSettings->GetLameDll().GetFilePath() : "");
    // Nothing to tell when the entry is bound from that path already.
    if (path == mLamePath) return true;
    // Passing false for the start-up argument also clears the entry's skipped mark, since a new
    // path was chosen on purpose. The library is tried whenever some setting supplied the path.
    LoadLameFrom(path.c_str(), false, CGlobalSetting::sSettings != nullptr || setting);
    // Sent after the entry is bound, so that listeners already find its new state.
    Broadcast(kLamePathChangedMessage, nullptr, nullptr);
    return true;
  }
  return CListener::Respond(code, sender, value1, value2);
}

// Settings

void CDirectShowSystem2::LoadSettings() {
  mSharedPreferenceFile.Load(mGlobalSetting);
  mAppPreferenceFile.Load(mLocalSetting);
}

void CDirectShowSystem2::SaveSettings() {
  mSharedPreferenceFile.Save(mGlobalSetting);
  mAppPreferenceFile.Save(mLocalSetting);
}

// Devices and compressors installed on the machine

void CDirectShowSystem2::IteratorThroughDevices(const GUID& category, DeviceCallback callback) {
  ForEachDeviceMoniker(category, kDeviceEnumeratorContext,
                       [&](IMoniker* moniker, const std::string& display, const std::string& friendly, bool named) {
                         // Passes on only monikers reported as named, with the friendly name
                         // before the display name; the callbacks below rely on that order.
                         if (named)
                           callback(this, moniker, UStringBuffer::Text(friendly.c_str()),
                                    UStringBuffer::Text(display.c_str()), 0);
                         return true;
                       });
}

// Makes a lambda without captures, which converts to the plain function pointer the enumeration
// takes; the system travels in the context argument. The names swap places here: the moniker's
// display name becomes the catalogue's device name, and the friendly name becomes the name shown.
#define DEVICE_CALLBACK(Method)                                                                     \
  [](void* context, IMoniker*, const char* friendlyName, const char* displayName, unsigned short) { \
    static_cast<CDirectShowSystem2*>(context)->Method(displayName, friendlyName);                   \
  }

// The saved list is loaded before the enumeration, so that found devices are added to it and
// activated, not overwritten by it.
void CDirectShowSystem2::PopulateVideoCaptures() {
  mVideoDevicesFile.Load(mVideoDevices);
  IteratorThroughDevices(CLSID_VideoInputDeviceCategory, DEVICE_CALLBACK(AddVideoCaptureDevice));
}

void CDirectShowSystem2::PopulateAudioCaptures() {
  mAudioDevicesFile.Load(mAudioDevices);
  IteratorThroughDevices(CLSID_AudioInputDeviceCategory, DEVICE_CALLBACK(AddAudioCaptureDevice));
}

namespace {
// Refreshes a list in three passes: clear every temporary mark, let the enumeration mark what is
// present, then have each entry's active state synchronised with its mark. A camera just unplugged
// keeps the cleared mark, while one just plugged in is added and marked.
template <typename Catalog>
void LivePopulate(Catalog& catalog, CDirectShowSystem2& system, const GUID& category,
                  CDirectShowSystem2::DeviceCallback add) {
  for (int i = 0; i < catalog.GetDeviceInfoCount(); ++i) catalog.GetDeviceInfo(i)->SetTempActivated(false);
  system.IteratorThroughDevices(category, add);
  // The count is read again on each turn, so entries added by the enumeration are synchronised as
  // well.
  for (int i = 0; i < catalog.GetDeviceInfoCount(); ++i) catalog.SyncActivated(catalog.GetDeviceInfo(i));
}
}  // namespace

void CDirectShowSystem2::LivePopulateVideoCaptures() {
  LivePopulate(mVideoDevices, *this, CLSID_VideoInputDeviceCategory, DEVICE_CALLBACK(LiveAddVideoCaptureDevice));
}

void CDirectShowSystem2::LivePopulateAudioCaptures() {
  LivePopulate(mAudioDevices, *this, CLSID_AudioInputDeviceCategory, DEVICE_CALLBACK(LiveAddAudioCaptureDevice));
}

void CDirectShowSystem2::AddVideoCaptureDevice(const char* deviceName, const char* displayName) {
  if (CCaptureDevice2* device = mVideoDevices.Add(displayName, deviceName)) device->Activate(true);
}

// Sets only the temporary mark and leaves the active state to the synchronising pass; activating
// here would hide from that pass that anything changed.
void CDirectShowSystem2::LiveAddVideoCaptureDevice(const char* deviceName, const char* displayName) {
  if (CCaptureDevice2* device = mVideoDevices.Add(displayName, deviceName)) device->SetTempActivated(true);
}

void CDirectShowSystem2::AddAudioCaptureDevice(const char* deviceName, const char* displayName) {
  if (CCaptureDevice2* device = mAudioDevices.Add(displayName, deviceName)) device->Activate(true);
}

void CDirectShowSystem2::LiveAddAudioCaptureDevice(const char* deviceName, const char* displayName) {
  if (CCaptureDevice2* device = mAudioDevices.Add(displayName, deviceName)) device->SetTempActivated(true);
}

void CDirectShowSystem2::PopulateVideoCodecs() {
  mVideoCodecsFile.Load(mVideoCodecs);
  IteratorThroughDevices(CLSID_VideoCompressorCategory, DEVICE_CALLBACK(AddVideoCodec));
  const bool raw = OffersRawPictures(StApplicationId::Id());
  for (const SBuiltInVideo& row : kBuiltInVideo) {
    CVideoCodecInfo* codec = mVideoCodecs.Add(row.displayName, row.deviceName);
    if (!codec) continue;
    // The device name of such a row is no moniker, so the class id is what identifies the filter.
    codec->SetId(*row.id);
    // JPG is active everywhere. RGB24 has false in its row, so it is active under application id
    // 77002 but inactive under an id that OffersRawPictures does not list.
    codec->Activate(row.activeForAnyApplication || raw);
    codec->SetLoad(row.load);
    codec->SetBlockSize(1);
    Support(codec, row.supported);
    codec->SetEncoderControl(row.encoderControl);
    codec->SetVirtual(true);
  }
}

void CDirectShowSystem2::PopulateAudioCodecs() {
  mAudioCodecsFile.Load(mAudioCodecs);
  IteratorThroughDevices(CLSID_AudioCompressorCategory, DEVICE_CALLBACK(AddAudioCodec));
}

#undef DEVICE_CALLBACK

void CDirectShowSystem2::AddVideoCodec(const char* deviceName, const char* displayName) {
  CVideoCodecInfo* codec = mVideoCodecs.Add(displayName, deviceName);
  if (!codec) return;
  codec->SetEncoderControl(1);
  codec->Activate(true);
}

// The two names arrive in catalogue order: the moniker text first, the readable name second.
void CDirectShowSystem2::AddAudioCodec(const char* deviceName, const char* displayName) {
  // This encoder does not work in the engine's graphs.
  if (displayName && CString(displayName) == kSkippedAudioCompressor) return;
  CAudioCodecInfo* codec = mAudioCodecs.Add(displayName, deviceName);
  if (!codec) return;
  codec->SetEncoderControl(2);
  codec->Activate(true);
}

void CDirectShowSystem2::PopulateDummyAudioCodecs() {
  if (CAudioCodecInfo* dv =
          AddVirtualAudio(mAudioCodecs, "DV Audio", "Dummy DV Audio", {kSplitterDv, kSplitterAviDv})) {
    dv->SetSkipped(false);
    // The bit rates here are those of uncompressed sound, rate times channels times bits: 32000 x
    // 2 x 16 gives 1024000, and 44100 x 2 x 16 gives 1411200.
    dv->AddSetting(32000, 2, 16, 1024000, 0);
    dv->AddSetting(44100, 2, 16, 1411200, 0);
    dv->AddSetting(48000, 2, 16, 1536000, 0);
  }
  if (CAudioCodecInfo* flac = AddVirtualAudio(mAudioCodecs, "Flac", "Dummy Flac Audio", {kSplitterFlac})) {
    flac->SetSkipped(false);
    // Nine rates, two sample sizes and two channel counts give 36 settings. Their bit rate is 0
    // because the rate of FLAC depends on the sound itself.
    for (ULONG rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000})
      for (USHORT bits : {8, 16})
        for (USHORT channels : {1, 2}) flac->AddSetting(rate, channels, bits, 0, 0);
  }
}

// LAME

bool CDirectShowSystem2::LoadLame(bool startUp) {
  // Without settings the library is not even tried, so the entry is added inactive. With settings
  // an empty path is still tried.
  const bool known = CGlobalSetting::sSettings != nullptr;
  return LoadLameFrom(known ? CGlobalSetting::sSettings->GetLameDll().GetFilePath().c_str() : "", startUp, known);
}

bool CDirectShowSystem2::LoadLameFrom(const char* path, bool startUp, bool tryLibrary) {
  bool loaded = false;
  // Recorded even if the load fails, so that Respond does not repeat the work when the same path
  // is announced again.
  mLamePath = path;
  if (tryLibrary) {
    // Serves only to learn whether the library loads; the object ends with this block and the
    // entry keeps just the answer.
    CLameDll library;
    loaded = library.LoadLibrary(path);
  }
  // The entry is added whether or not the library loaded; a failure shows only in its active
  // state, and a later path change can turn it on.
  CAudioCodecInfo* codec = mAudioCodecs.Add(sLameDllText, kLameDeviceName);
  if (!codec) return loaded;
  codec->SetLoad(true);
  codec->SetId(mediafilters::CLSID_LameDllInterface);
  codec->SetVirtual(true);
  // At start-up the skipped mark from the saved list must survive, so it is cleared only after a
  // change of path.
  if (!startUp) codec->SetSkipped(false);
  codec->Activate(loaded);
  Support(codec, {kSplitterMp3, kSplitterWav, kSplitterAvi, kSplitterMatroska, kSplitterOgg});
  // What the encoding filter writes, so that a rule is fitted to it (16-bit
  // samples, the frames' bit rates).
  for (const lame_formats::RateRow& row : lame_formats::kRows) {
    // The table holds kilobits, the catalogue bits per second: 128 becomes 128000.
    for (int kbps : row.mono) codec->AddSetting(row.rate, 1, lame_formats::kBitsPerSample, ULONG(kbps) * 1000, 0);
    for (int kbps : row.stereo) codec->AddSetting(row.rate, 2, lame_formats::kBitsPerSample, ULONG(kbps) * 1000, 0);
  }
  return loaded;
}

namespace {

// Whether the device name is the moniker of a compressor the process's class
// table lists in its category: one of the platform's compressors the program
// registered at its start.
bool IsProcessCompressor(const CString& deviceName) {
  // Both categories are searched because the caller does not say whether the codec is for video or
  // sound. The text built here must have exactly the form the enumeration gave as display name, or
  // no entry matches.
  for (const GUID& category : {CLSID_VideoCompressorCategory, CLSID_AudioCompressorCategory}) {
    const std::string prefix = "@device:cm:" + com::GuidText(category) + "\\";
    for (const com::CategoryMember& member : com::CategoryMembers(category))
      if (deviceName == (prefix + member.instance).c_str()) return true;
  }
  return false;
}

}  // namespace

// Decides in steps: an installed compressor counts only if the process registered it, and a
// virtual entry counts unless it is the LAME entry bound to a library other than the default one.
// Null gives false.
bool CDirectShowSystem2::IsSystemCodec(const CCodecInfo* codec) {
  if (!codec) return false;
  if (!codec->GetVirtual()) return IsProcessCompressor(codec->GetDeviceName());
  // Both names must match for the entry to be treated as LAME.
  if (codec->GetDisplayName() != sLameDllText || codec->GetDeviceName() != kLameDeviceName) return true;
  if (!CGlobalSetting::sSettings) return true;  // no setting: the installed library
  const CString& configured = CGlobalSetting::sSettings->GetLameDll().GetFilePath();
  if (configured.IsEmpty()) return true;
  const std::string chosen = CLameDll::ResolvePath(configured.c_str());
  // Comparing resolved paths lets a configured full path to the default library count as the
  // default. A path that resolves to nothing gives false, even if the default resolves to nothing
  // too.
  return !chosen.empty() && chosen == CLameDll::ResolvePath("");
}

// Compares addresses, so only this system's own two catalogues have a file; a copy of one gives
// null.
CStoredFile* CDirectShowSystem2::GetCodecsFile(const CCodecsInfo& catalogue) {
  if (&catalogue == &mAudioCodecs) return &mAudioCodecsFile;
  if (&catalogue == &mVideoCodecs) return &mVideoCodecsFile;
  return nullptr;
}

// Back-end codec lists

void CDirectShowSystem2::AddffCodecs() {
  for (ESplitterType type : {kSplitterffMpeg1, kSplitterffMpeg1Vcd, kSplitterffMpeg2, kSplitterffMpeg2Svcd,
                             kSplitterffMpeg2Dvd, kSplitterffMpeg4Psp, kSplitterffSwf, kSplitterffFlv})
    AddffCodecs(type);
}

void CDirectShowSystem2::AddffCodecs(ESplitterType type) {
  // A missing loader is passed on as a null format, which CopyCodecs takes as nothing to add.
  CopyCodecs(mffMpegLoader ? mffMpegLoader->GetSplitterCodecs(type) : nullptr, type);
}

void CDirectShowSystem2::LoadQuickTimeSettings() {
  if (!sLoadQt) return;
  mQuickTimeLoader = std::make_unique<StQuickTimeLoader>();
  for (ESplitterType type : {kSplitterMov, kSplitterFlc, kSplitterQuickTimeAvi, kSplitterQuickTimeDv,
                             kSplitterQuickTimeDvPro, kSplitterMovExport, kSplitterMpeg4, kSplitter3gp, kSplitter3g2,
                             kSplitterAiff, kSplitteriPhone, kSplitteriPod, kSplitterAppleTv})
    AddQuickTimeCodecs(type);
  mQuickTimeFile.Load(mQuickTimeData);
  for (ESplitterType type : QtExportFileTypes()) {
    // Types the application does not offer get no export entry, and so nothing is loaded for them.
    if (!CFormatTypes::SupportedByApp(type)) continue;
    CQuickTimeExportTypePersist* entry = mQuickTimeExport.Add(type);
    if (!entry) continue;
    // The name depends on the QuickTime version, the type and the application id, so it has to be
    // worked out for each type.
    const CString name = GetQtExportFileName(StQuickTime::sVersion, type, StApplicationId::Id());
    UPersistStorage::SystemLoad(*entry, kQtExportKey, name);
    // The entry stays the one of its format, whatever type the file names.
    entry->SetSplitterType(type);
  }
}

void CDirectShowSystem2::SaveQuickTimeSettings() {
  if (sLoadQt) mQuickTimeFile.Save(mQuickTimeData);
}

// The leading colons in the body pick the free function of the same name; without them the member
// itself would be found, which takes no version argument.
void CDirectShowSystem2::GetQtExportFileNames(CString& avi, CString& dv, CString& dvpro, CString& exportName,
                                              CString& mp4, CString& ipod, CString& threeGp, CString& threeG2) {
  ::GetQtExportFileNames(StQuickTime::sVersion, avi, dv, dvpro, exportName, mp4, ipod, threeGp, threeG2);
}

void CDirectShowSystem2::AddQuickTimeCodecs(ESplitterType type) {
  CopyCodecs(mQuickTimeLoader ? mQuickTimeLoader->GetSplitterCodecs(type) : nullptr, type);
}

// Used for QuickTime and for ffmpeg formats alike, despite the names of the two methods it calls.
// The entries are copied into the system's catalogues and the format is left as it was.
void CDirectShowSystem2::CopyCodecs(CThirdPartyFormat* format, ESplitterType type) {
  if (!format) return;
  for (int i = 0; i < format->GetVideoCodecCount(); ++i) AddQuickTimeVideoCodec(format->GetVideoCodec(i), type);
  for (int i = 0; i < format->GetAudioCodecCount(); ++i) AddQuickTimeAudioCodec(format->GetAudioCodec(i), type);
}

void CDirectShowSystem2::AddQuickTimeVideoCodec(CVideoCodecInfo* source, ESplitterType type) {
  if (!source) return;
  CVideoCodecInfo* codec = mVideoCodecs.Add(source->GetDisplayName().c_str(), source->GetDeviceName().c_str());
  if (!codec) return;
  codec->Activate(true);
  codec->SetLoad(false);
  codec->SetVirtual(true);
  codec->SetBlockSize(source->GetBlockSize());
  // Each call switches on one type, so a codec found in several formats gets its types from
  // several calls.
  codec->SetSupported(type, true);
  codec->SetHasSettings(false);
  codec->SetFormat(source->GetFormat());
  codec->SetEncoderControl(source->GetEncoderControl());
  for (int i = 0; i < source->GetSizeCount(); ++i)
    codec->AddResolution(source->GetSize(i)->GetWidth(), source->GetSize(i)->GetHeight());
}

void CDirectShowSystem2::AddQuickTimeAudioCodec(CAudioCodecInfo* source, ESplitterType type) {
  if (!source) return;
  CAudioCodecInfo* codec =
      AddVirtualAudio(mAudioCodecs, source->GetDisplayName().c_str(), source->GetDeviceName().c_str(), {});
  if (!codec) return;
  codec->SetSupported(type, true);
  // Walks the source's tree of rates, channels, sample sizes and bit rates and adds one setting
  // for each leaf. One rate with two channel counts, one sample size and three bit rates makes six
  // settings; a branch without bit rates adds none.
  for (int r = 0; r < source->GetSampleRateCount(); ++r) {
    CAudioCodecSampleRate* rate = source->GetSampleRate(r);
    for (int c = 0; c < rate->GetChannelCount(); ++c) {
      CAudioCodecChannel* channel = rate->GetChannel(c);
      for (int b = 0; b < channel->GetBitsPerSampleCount(); ++b) {
        CAudioCodecBitsPerSample* bits = channel->GetBitsPerSample(b);
        for (int i = 0; i < bits->GetBitrateCount(); ++i)
          codec->AddSetting(rate->GetSampleRate(), channel->GetChannel(), bits->GetBitsPerSample(),
                            bits->GetBitrate(i)->GetBitrate(), 0);
      }
    }
  }
}

// Built-in entries

// The RealMedia entries are usable only with a RealMedia encoder.
void CDirectShowSystem2::AddRealVideoCodecs() {
  // The helper has already activated the entry, so this call is what turns it off when there is no
  // RealMedia system or no encoder in it.
  if (CVideoCodecInfo* codec =
          AddVirtualVideo(mVideoCodecs, "RealVideo", "RealMedia RealVideo", 8, 0, {kSplitterRealMedia}))
    codec->Activate(mRealSystem && mRealSystem->HasEncoder());
}

void CDirectShowSystem2::AddRealAudioCodecs() {
  CAudioCodecInfo* codec = AddVirtualAudio(mAudioCodecs, "RealAudio", "RealMedia RealAudio", {kSplitterRealMedia});
  if (!codec) return;
  // Keeps the entry listed but inactive without an encoder; its one setting is added either way.
  codec->Activate(mRealSystem && mRealSystem->HasEncoder());
  // RealAudio 1.0, the one RealMedia sound encoder, has a single form.
  codec->AddSetting(realprofiles::kAudioSampleRate, realprofiles::kAudioChannels, 16, realprofiles::kAudioBitrate, 0);
}

void CDirectShowSystem2::AddMpeg1Codecs() {
  AddVirtualVideo(mVideoCodecs, "MPEG-1 Video", "Ombrelle MPEG-1 Video", 8, 6, {kSplitterMpeg1, kSplitterMpeg1Vcd});
}

void CDirectShowSystem2::AddMpeg2Codecs() {
  AddVirtualVideo(mVideoCodecs, "MPEG-2 Video", "Ombrelle MPEG-2 Video", 8, 6,
                  {kSplitterMpeg2, kSplitterMpeg2Svcd, kSplitterMpeg2Dvd});
}

void CDirectShowSystem2::AddMpegAudioCodecs() {
  CAudioCodecInfo* codec =
      AddVirtualAudio(mAudioCodecs, "MPEG-1 Audio", "Ombrelle MPEG-1 Audio",
                      {kSplitterMpeg1, kSplitterMpeg1Vcd, kSplitterMpeg2, kSplitterMpeg2Svcd, kSplitterMpeg2Dvd});
  if (!codec) return;
  // The highest bit rate grows with the sample rate: 192000 at 32000 Hz, 256000 at 44100 and
  // 320000 at 48000, which makes 3 + 4 + 5 = 12 settings, all 16-bit stereo.
  for (ULONG bitrate : {96000, 128000, 192000}) codec->AddSetting(32000, 2, 16, bitrate, 0);
  for (ULONG bitrate : {96000, 128000, 192000, 256000}) codec->AddSetting(44100, 2, 16, bitrate, 0);
  for (ULONG bitrate : {96000, 128000, 192000, 256000, 320000}) codec->AddSetting(48000, 2, 16, bitrate, 0);
}
