/*
 * Binds the Windows Media runtime while the program runs and turns what it offers into catalogue
 * entries and stream configurations. When sLoadWm is set, the constructor obtains one profile
 * manager and, through its other interfaces, fills the profile catalogue and then the codec lists;
 * without a manager these steps return at once. Later requests for a video or audio stream
 * enumerate the codecs anew and match them by name, so the names listed at start-up serve as keys.
 * Enumeration settings are state kept by the codec interface, so they are set before formats are
 * read. The library must outlive the objects it hands out.
 */
#include "graphengine/system/WindowsMediaSystem.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/module.h"
#include "platform/wmf/wmsdk.h"
#include "uikit/transfer/Path.h"
#include "winkit/DirectoryUtils.h"

namespace {

template <class I>
I* Query(IUnknown* object, REFIID iid) {
  void* p = nullptr;
  return object && SUCCEEDED(object->QueryInterface(iid, &p)) ? static_cast<I*>(p) : nullptr;
}

// The setting is passed as raw bytes, so the C++ bool is first widened to a BOOL of the size the
// runtime expects. The result is handed back untouched: the video callers insist on S_OK, while
// the audio callers accept any success.
HRESULT SetBool(IWMCodecInfo3* info, const GUID& major, DWORD codec, const WCHAR* name, bool value) {
  const BOOL v = value ? TRUE : FALSE;
  return info->SetCodecEnumerationSetting(major, codec, name, WMT_TYPE_BOOL, reinterpret_cast<const BYTE*>(&v),
                                          sizeof v);
}

HRESULT SetNumber(IWMCodecInfo3* info, const GUID& major, DWORD codec, const WCHAR* name, DWORD value) {
  return info->SetCodecEnumerationSetting(major, codec, name, WMT_TYPE_DWORD, reinterpret_cast<const BYTE*>(&value),
                                          sizeof value);
}

// The codec's name in the multibyte code page; false when it cannot be read.
bool CodecName(IWMCodecInfo3* info, const GUID& major, DWORD codec, std::string* name) {
  DWORD length = 0;
  // The first call has no buffer and asks only for the length in characters. The limit of 1024
  // keeps an absurd answer from causing a huge allocation.
  if (FAILED(info->GetCodecName(major, codec, nullptr, &length)) || length == 0 || length > 1024) return false;
  std::u16string text(length, u'\0');
  if (FAILED(info->GetCodecName(major, codec, text.data(), &length))) return false;
  *name = com::Narrow(text.c_str());
  return true;
}

// The wave format of a stream configuration's media type; false when it has none.
bool WaveFormatOf(IWMStreamConfig* config, WAVEFORMATEX* wave) {
  IWMMediaProps* props = Query<IWMMediaProps>(config, IID_IWMMediaProps);
  if (!props) return false;
  bool found = false;
  DWORD size = 0;
  // The size covers the structure and the format block behind it, so it has to be asked for; a
  // buffer of sizeof(WM_MEDIA_TYPE) would be too small for an audio type.
  if (SUCCEEDED(props->GetMediaType(nullptr, &size)) && size >= sizeof(WM_MEDIA_TYPE)) {
    std::vector<BYTE> buffer(size);
    auto* mt = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    if (SUCCEEDED(props->GetMediaType(mt, &size))) {
      // Only the fixed WAVEFORMATEX part is copied, without the extra bytes a longer format
      // carries. The copy is needed because pbFormat is no longer usable once the buffer is gone.
      if (mt->formattype == WMFORMAT_WaveFormatEx && mt->pbFormat && mt->cbFormat >= sizeof(WAVEFORMATEX)) {
        std::memcpy(wave, mt->pbFormat, sizeof *wave);
        found = true;
      }
      props->SetMediaType(mt);  // set back unchanged
    }
  }
  props->Release();
  return found;
}

// The case of the extension is ignored, and something must stand before it: "a.PRX" passes, while
// a text of just ".prx" has length 4 and fails.
bool IsPrx(const CString& path) {
  const char* text = path.c_str();
  const size_t length = std::strlen(text);
  return length > 4 && strcasecmp(text + length - 4, ".prx") == 0;
}

}  // namespace

// ---- The runtime library -----------------------------------------------------

CWmRuntimeLibrary::CWmRuntimeLibrary() {
  // sRuntimePath is read here and not again, so it must be set before the system object is
  // constructed.
  Load(CWindowsMediaSystem2::sRuntimePath.empty() ? DefaultPath().c_str() : CWindowsMediaSystem2::sRuntimePath.c_str());
}

CWmRuntimeLibrary::~CWmRuntimeLibrary() {
  if (mModule) ::dlclose(mModule);
  mModule = nullptr;  // closed here, not by CLibrary
}

std::string CWmRuntimeLibrary::DefaultPath() {
  return BesideModules("wmvcore.so", reinterpret_cast<const void*>(&CWmRuntimeLibrary::DefaultPath));
}

// mTried is set before the attempt, so a call after a failed load does not try again. A module
// without the entry point stays open until the destructor, yet the answer is still false.
bool CWmRuntimeLibrary::LoadLibraryA() {
  if (!IsLoaded() && !mTried) {
    mTried = true;
    // Only a file no other user can replace is loaded.
    mModule = static_cast<HMODULE>(com::LoadTrustedModule(mPath));
    if (mModule) mEntry = ::dlsym(mModule, "WMCreateProfileManager");
  }
  return IsLoaded() && mEntry;
}

IWMProfileManager* CWmRuntimeLibrary::CreateProfileManager() {
  if (!LoadLibraryA()) return nullptr;
  WMCreateProfileManagerFunction create;
  static_assert(sizeof create == sizeof mEntry);
  // dlsym returns an object pointer. Copying its bytes yields the function pointer without a cast
  // that C++ supports only conditionally, and the assertion above ensures that both have the same
  // size.
  std::memcpy(&create, &mEntry, sizeof create);
  IWMProfileManager* manager = nullptr;
  if (FAILED(create(&manager))) return nullptr;
  return manager;
}

// ---- The system object -------------------------------------------------------

std::string CWindowsMediaSystem2::sRuntimePath;

// Both members are built before the body runs because the population steps add to mProfiles and
// the manager comes from mRuntime. With sLoadWm off the catalogue object still exists, so
// GetProfiles has something to refer to.
CWindowsMediaSystem2::CWindowsMediaSystem2()
    : mRuntime(std::make_unique<CWmRuntimeLibrary>()), mProfiles(std::make_unique<CWmProfilesInfo>()) {
  if (sLoadWm) {
    mProfileManager = mRuntime->CreateProfileManager();
    PopulateWmvProfiles();
    AddWindowsMediaCodecs();
  }
}

// The order matters. The manager's code lies in the library that mRuntime closes, and the
// catalogue entries were built from the runtime's profile objects, so both are let go first; a
// Release after the library is closed would call into unmapped code.
CWindowsMediaSystem2::~CWindowsMediaSystem2() {
  if (mProfileManager) mProfileManager->Release();
  mProfileManager = nullptr;
  mProfiles.reset();
  mRuntime.reset();
}

// Only these exact values are recognised: 0x90000 gives 9, but 0x90001 gives 0. Custom profiles of
// an unrecognised version are still listed, under 0.
USHORT CWindowsMediaSystem2::GetVersionNumber(DWORD version) {
  switch (version) {
    case 0x40000:
      return 4;
    case 0x70000:
      return 7;
    case 0x80000:
      return 8;
    case 0x90000:
      return 9;
    default:
      return 0;
  }
}

void CWindowsMediaSystem2::PopulateWmvProfiles() {
  if (!mProfileManager) return;
  // Both interfaces are needed: the version is selected through manager2, while profiles are
  // counted and loaded through the plain manager.
  IWMProfileManager2* manager2 = Query<IWMProfileManager2>(mProfileManager, IID_IWMProfileManager2);
  if (!manager2) return;
  PopulateSystemWmvProfiles(mProfileManager, manager2);
  PopulateCustomWmvProfiles(mProfileManager, manager2);
  manager2->Release();
}

void CWindowsMediaSystem2::PopulateSystemWmvProfiles(IWMProfileManager* manager, IWMProfileManager2* manager2) {
  // One pass for each version, because the runtime counts and loads system profiles only for the
  // version currently selected.
  PopulateWmvProfile(manager, manager2, 0x40000, 4);
  PopulateWmvProfile(manager, manager2, 0x70000, 7);
  PopulateWmvProfile(manager, manager2, 0x80000, 8);
  PopulateWmvProfile(manager, manager2, 0x90000, 9);
}

void CWindowsMediaSystem2::PopulateWmvProfile(IWMProfileManager* manager, IWMProfileManager2* manager2, DWORD version,
                                              USHORT versionNumber) {
  if (!manager || !manager2) return;
  manager2->SetSystemProfileVersion(static_cast<WMT_VERSION>(version));
  WMT_VERSION set{};
  manager2->GetSystemProfileVersion(&set);
  QueryProfiles(manager, versionNumber);
}

// The indexes refer to the version selected on the manager, so PopulateWmvProfile must select it
// first; versionNumber is only the key under which the results are filed. A profile that cannot be
// loaded is skipped and the rest still follow.
void CWindowsMediaSystem2::QueryProfiles(IWMProfileManager* manager, USHORT versionNumber) {
  DWORD count = 0;
  if (FAILED(manager->GetSystemProfileCount(&count))) return;
  for (DWORD i = 0; i < count; ++i) {
    IWMProfile* profile = nullptr;
    if (FAILED(manager->LoadSystemProfile(i, &profile)) || !profile) continue;
    // The loaded reference is not released here; it goes along to the new CWmProfile2, as it does
    // for custom profiles.
    mProfiles->AddSetting(versionNumber, new CWmProfile2(manager, profile));
  }
}

CString CWindowsMediaSystem2::GetProgramProfilesFolder() { return UDirectoryUtils::GetAppSubDirectory("WM Profiles"); }

CString CWindowsMediaSystem2::GetUserProfilesFolder() {
  CString folder = UDirectoryUtils::GetUserAppDataDirectory();
  folder += "WM Profiles/";
  return folder;
}

void CWindowsMediaSystem2::PopulateCustomWmvProfiles(IWMProfileManager* manager, IWMProfileManager2* manager2) {
  const CString program = GetProgramProfilesFolder();
  const CString user = GetUserProfilesFolder();
  for (const CString* folder : {&program, &user}) {
    // Without this test the same folder would be read twice and its profiles listed twice.
    if (folder == &user && user == program) break;  // no data folder: the program's stands for it
    CDirectoryPath path;
    path.SetFilePath(folder->c_str());
    path.Populate("prx");
    PopulateCustomWmvProfileFromPath(manager, manager2, &path);
  }
}

void CWindowsMediaSystem2::PopulateCustomWmvProfileFromPath(IWMProfileManager* manager, IWMProfileManager2* manager2,
                                                            CPath* path) {
  if (!manager || !manager2 || !path) return;
  // Folders are walked recursively down to single files. The cast is unchecked and relies on IsDir
  // being true only for a CDirectoryPath.
  if (path->IsDir()) {
    auto* folder = static_cast<CDirectoryPath*>(path);
    for (int i = 0; i < folder->GetPathCount(); ++i)
      PopulateCustomWmvProfileFromPath(manager, manager2, folder->GetPath(i));
    return;
  }
  if (!IsPrx(path->GetFilePath())) return;
  std::unique_ptr<char16_t[]> text = ReadProfile(path->GetFilePath().c_str());
  if (!text) return;
  IWMProfile* profile = nullptr;
  // The runtime refuses a text that is not a well-formed profile.
  if (FAILED(manager->LoadProfileByData(text.get(), &profile)) || !profile) return;
  WMT_VERSION version{};
  profile->GetVersion(&version);
  // The version key comes from the profile itself, not from its folder or file name.
  mProfiles->AddSetting(GetVersionNumber(version), new CWmProfile2(manager, profile));
}

std::unique_ptr<char16_t[]> CWindowsMediaSystem2::ReadProfile(const char* path) {
  if (!path) return nullptr;
  // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; the regular-file
  // test then refuses the pipe. That test uses the open descriptor, so it concerns the very file
  // that is read, even if the path is replaced meanwhile.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::unique_ptr<char16_t[]> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<unsigned long long>(st.st_size) <= kMaxProfileBytes) {
    const size_t length = static_cast<size_t>(st.st_size);
    // For 5 bytes this gives 3 characters and the zero, 4 units; 6 bytes also give 4, and an empty
    // file gives 1. The array starts zeroed, so an odd last byte is paired with a zero byte and
    // the text is terminated.
    const size_t units = (length + 1) / 2 + 1;  // rounded up to whole characters, and the zero
    text.reset(new char16_t[units]());
    size_t done = 0;
    // A read may deliver less than asked, so it is repeated from where it stopped, and an
    // interrupted one is retried. An error or an early end leaves done short of length, and the
    // text is then dropped instead of being returned in part.
    while (done < length) {
      const ssize_t n = ::read(fd, reinterpret_cast<char*>(text.get()) + done, length - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done != length) text.reset();  // changed while read
  }
  ::close(fd);
  return text;
}

// ---- Codecs ------------------------------------------------------------------

void CWindowsMediaSystem2::AddWindowsMediaCodecs() {
  if (!mProfileManager) return;
  IWMCodecInfo3* info = Query<IWMCodecInfo3>(mProfileManager, IID_IWMCodecInfo3);
  if (!info) return;
  AddWindowsMediaVideoCodecs(info);
  AddWindowsMediaAudioCodecs(info);
  info->Release();
}

void CWindowsMediaSystem2::AddWindowsMediaVideoCodecs(IWMCodecInfo3* info) {
  DWORD count = 0;
  if (FAILED(info->GetCodecInfoCount(WMMEDIATYPE_Video, &count))) return;
  for (DWORD i = 0; i < count; ++i) {
    std::string name;
    if (!CodecName(info, WMMEDIATYPE_Video, i, &name)) continue;
    // The value is built from two bits: 2 when the codec accepts one pass with VBR off, 1 when it
    // accepts one pass with VBR on. A codec that takes both gets 3; one that takes neither is
    // listed with 0. A success code other than S_OK counts as a refusal.
    LONG control = 0;
    if (SetBool(info, WMMEDIATYPE_Video, i, g_wszVBREnabled, false) == S_OK &&
        SetNumber(info, WMMEDIATYPE_Video, i, g_wszNumPasses, 1) == S_OK)
      control = 2;
    if (SetBool(info, WMMEDIATYPE_Video, i, g_wszVBREnabled, true) == S_OK &&
        SetNumber(info, WMMEDIATYPE_Video, i, g_wszNumPasses, 1) == S_OK)
      control |= 1;
    AddVirtualVideo(mVideoCodecs, name.c_str(), "", 4, control, {kSplitterWmv, kSplitterWmvProfileCustom});
  }
}

void CWindowsMediaSystem2::AddWindowsMediaAudioCodecs(IWMCodecInfo3* info) {
  DWORD count = 0;
  if (FAILED(info->GetCodecInfoCount(WMMEDIATYPE_Audio, &count))) return;
  for (DWORD i = 0; i < count; ++i) {
    // Constant bit rate must be chosen before the formats are enumerated, as it governs which ones
    // the runtime lists. A codec that refuses it gets no entry.
    if (FAILED(SetBool(info, WMMEDIATYPE_Audio, i, g_wszVBREnabled, false))) continue;
    std::string name;
    if (!CodecName(info, WMMEDIATYPE_Audio, i, &name)) continue;
    if (CAudioCodecInfo* entry =
            AddVirtualAudio(mAudioCodecs, name.c_str(), "", {kSplitterWmv, kSplitterWmvProfileCustom}))
      AddWindowsMediaAudioCodecFormat(info, i, entry);
  }
}

void CWindowsMediaSystem2::AddWindowsMediaAudioCodecFormat(IWMCodecInfo3* info, DWORD codec, CAudioCodecInfo* entry) {
  DWORD formats = 0;
  if (FAILED(info->GetCodecFormatCount(WMMEDIATYPE_Audio, codec, &formats))) return;
  for (DWORD f = 0; f < formats; ++f) {
    IWMStreamConfig* config = nullptr;
    if (FAILED(info->GetCodecFormat(WMMEDIATYPE_Audio, codec, f, &config)) || !config) continue;
    WAVEFORMATEX wave{};
    // Formats above 48000 Hz, without channels or with at most 20 bytes per second are left out.
    // The rate is stored in bits, so 16000 bytes per second becomes 128000.
    if (WaveFormatOf(config, &wave) && wave.nChannels != 0 && wave.nSamplesPerSec <= 48000 && wave.nAvgBytesPerSec > 20)
      entry->AddSetting(wave.nSamplesPerSec, wave.nChannels, wave.wBitsPerSample, wave.nAvgBytesPerSec * 8,
                        wave.nBlockAlign);
    config->Release();
  }
}

IWMStreamConfig* CWindowsMediaSystem2::GetVideoStream(const char* codecName, LONG encoderControl) {
  // Control 1 asks for VBR in one pass, 4 and 8 for VBR in two, and any other value, 2 included,
  // for constant bit rate in one. The values 1 and 2 agree with the bits set in
  // AddWindowsMediaVideoCodecs.
  const bool vbr = encoderControl == 1 || encoderControl == 4 || encoderControl == 8;
  const DWORD passes = encoderControl == 4 || encoderControl == 8 ? 2 : 1;
  if (!mProfileManager) return nullptr;
  IWMCodecInfo3* info = Query<IWMCodecInfo3>(mProfileManager, IID_IWMCodecInfo3);
  if (!info) return nullptr;
  DWORD count = 0;
  IWMStreamConfig* result = nullptr;
  if (SUCCEEDED(info->GetCodecInfoCount(WMMEDIATYPE_Video, &count))) {
    // The search ends at the first codec that yields a configuration. One that refuses the
    // settings is passed over even if its name matches, and a match without formats lets the
    // search go on. The caller owns the reference returned.
    for (DWORD i = 0; i < count && !result; ++i) {
      if (SetBool(info, WMMEDIATYPE_Video, i, g_wszVBREnabled, vbr) != S_OK ||
          SetNumber(info, WMMEDIATYPE_Video, i, g_wszNumPasses, passes) != S_OK)
        continue;
      std::string name;
      if (!CodecName(info, WMMEDIATYPE_Video, i, &name) || name != (codecName ? codecName : "")) continue;
      DWORD formats = 0;
      if (SUCCEEDED(info->GetCodecFormatCount(WMMEDIATYPE_Video, i, &formats)) && formats > 0)
        info->GetCodecFormat(WMMEDIATYPE_Video, i, 0, &result);
    }
  }
  info->Release();
  return result;
}

// A format that met the request, with the indexes needed to ask for its description later. The
// config is an owned reference until FindBestFitAudioStream releases or returns it.
struct CWindowsMediaSystem2::Candidate {
  IWMStreamConfig* config;
  DWORD codec;
  DWORD format;
};

IWMStreamConfig* CWindowsMediaSystem2::GetAudioStream(const char* codecName, ULONG sampleRate, USHORT channels,
                                                      USHORT bitsPerSample, ULONG bitrate, bool withVideo) {
  if (!mProfileManager) return nullptr;
  IWMCodecInfo3* info = Query<IWMCodecInfo3>(mProfileManager, IID_IWMCodecInfo3);
  if (!info) return nullptr;
  std::vector<Candidate> candidates;
  DWORD count = 0;
  if (SUCCEEDED(info->GetCodecInfoCount(WMMEDIATYPE_Audio, &count))) {
    for (DWORD i = 0; i < count; ++i) {
      if (FAILED(SetBool(info, WMMEDIATYPE_Audio, i, g_wszVBREnabled, false))) continue;
      std::string name;
      if (!CodecName(info, WMMEDIATYPE_Audio, i, &name) || name != (codecName ? codecName : "")) continue;
      CollectAudioStreams(info, candidates, i, sampleRate, channels, bitsPerSample, bitrate);
      // Only the first codec of that name is examined, even when none of its formats fits.
      break;
    }
  }
  IWMStreamConfig* result = FindBestFitAudioStream(info, candidates, withVideo);
  info->Release();
  return result;
}

void CWindowsMediaSystem2::CollectAudioStreams(IWMCodecInfo3* info, std::vector<Candidate>& list, DWORD codec,
                                               ULONG sampleRate, USHORT channels, USHORT bitsPerSample, ULONG bitrate) {
  DWORD formats = 0;
  if (FAILED(info->GetCodecFormatCount(WMMEDIATYPE_Audio, codec, &formats))) return;
  for (DWORD f = 0; f < formats; ++f) {
    IWMStreamConfig* config = nullptr;
    if (FAILED(info->GetCodecFormat(WMMEDIATYPE_Audio, codec, f, &config)) || !config) continue;
    WAVEFORMATEX wave{};
    // Rate, channels and sample size must be equal, but the bit rate may differ by up to 96, since
    // the runtime states it in whole bytes. For a request of 64000, 8005 bytes per second is 64040
    // bits and fits; 8013 is 64104 and does not. The signed 64-bit type lets the difference go
    // below zero.
    if (WaveFormatOf(config, &wave) && wave.nSamplesPerSec == sampleRate && wave.wBitsPerSample == bitsPerSample &&
        wave.nChannels == channels &&
        std::llabs(static_cast<long long>(wave.nAvgBytesPerSec) * 8 - static_cast<long long>(bitrate)) <= 96) {
      list.push_back(Candidate{config, codec, f});
    } else {
      config->Release();
    }
  }
}

// Exactly one reference survives and passes to the caller; an empty list gives null. The first
// candidate is the fallback, and each later one whose description agrees with withVideo replaces
// it, so the last that agrees wins. With three candidates of which only the second mentions "A/V",
// withVideo true returns the second and false the third.
IWMStreamConfig* CWindowsMediaSystem2::FindBestFitAudioStream(IWMCodecInfo3* info, std::vector<Candidate>& list,
                                                              bool withVideo) {
  IWMStreamConfig* choice = nullptr;
  for (size_t i = 0; i < list.size(); ++i) {
    Candidate& c = list[i];
    if (i == 0) {
      choice = c.config;
      continue;
    }
    // A description that is missing, too long or unreadable counts as disagreement, so such a
    // candidate never displaces the current choice.
    bool agrees = false;
    DWORD length = 0;
    if (SUCCEEDED(info->GetCodecFormatDesc(WMMEDIATYPE_Audio, c.codec, c.format, nullptr, nullptr, &length)) &&
        length > 0 && length <= 1024) {
      std::u16string text(length, u'\0');
      if (SUCCEEDED(info->GetCodecFormatDesc(WMMEDIATYPE_Audio, c.codec, c.format, nullptr, text.data(), &length)))
        agrees = (text.find(u"A/V") != std::u16string::npos) == withVideo;
    }
    if (agrees) {
      // The former choice is released before it is replaced; otherwise its reference would be
      // lost.
      choice->Release();
      choice = c.config;
    } else {
      c.config->Release();
    }
  }
  // This drops only the raw pointers; the references were settled in the loop.
  list.clear();
  return choice;
}
