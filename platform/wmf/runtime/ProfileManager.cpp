// The profile manager: system profiles of the version set, profiles to and
// from their text, empty profiles, and the codec information with its
// enumeration settings (one pair of settings per codec, kept by the manager).
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "platform/com/automation.h"
#include "platform/com/implements.h"
#include "platform/wmf/runtime/Profiles.h"

namespace wmf {

namespace {

// Both CreateEmptyProfile and SetSystemProfileVersion go through this test, so mVersion, which
// starts at version 8, stays one of these four values. LoadProfileByData does not use it and keeps
// the version number found in the text.
bool KnownVersion(WMT_VERSION v) {
  return v == WMT_VER_4_0 || v == WMT_VER_7_0 || v == WMT_VER_8_0 || v == WMT_VER_9_0;
}

// One object serves two groups of interfaces that share no state: the profile side works from
// mVersion and mSystem, the codec side from mSettings. The profiles and stream configurations it
// hands out are separate objects built from values, so a later change of version or setting here
// does not reach them.
class CProfileManager final : public com::Implements<IWMProfileManager2, IWMCodecInfo3> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // IUnknown is answered with the same base pointer on every call, because COM callers compare
    // that pointer to tell whether two interfaces belong to one object. The codec interfaces need
    // the cast to the other base, whose pointer differs.
    if (iid == IID_IUnknown || iid == IID_IWMProfileManager || iid == IID_IWMProfileManager2)
      *object = static_cast<IWMProfileManager2*>(this);
    else if (iid == IID_IWMCodecInfo || iid == IID_IWMCodecInfo2 || iid == IID_IWMCodecInfo3)
      *object = static_cast<IWMCodecInfo3*>(this);
    else
      return E_NOINTERFACE;
    // The pointer given out carries its own reference, which the caller releases.
    AddRef();
    return S_OK;
  }

  // IWMProfileManager
  HRESULT CreateEmptyProfile(WMT_VERSION version, IWMProfile** profile) override {
    if (!profile) return E_POINTER;
    *profile = nullptr;
    if (!KnownVersion(version)) return E_INVALIDARG;
    // The other fields keep the defaults of ProfileData, so the new profile has an empty name and
    // no streams.
    ProfileData data;
    data.version = version;
    *profile = NewProfile(data);
    return *profile ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT LoadProfileByData(const WCHAR* text, IWMProfile** profile) override {
    if (!text || !profile) return E_POINTER;
    *profile = nullptr;
    // The text is parsed into a local value first, so a refused text leaves the caller with a null
    // profile and no object to release.
    ProfileData data;
    if (!ProfileFromText(text, &data)) return NS_E_INVALID_PROFILE;
    *profile = NewProfile(data);
    return *profile ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT SaveProfile(IWMProfile* profile, WCHAR* text, DWORD* length) override {
    if (!profile || !length) return E_POINTER;
    ProfileData data;
    // The profile is read through its interface rather than by a cast to a class of this runtime,
    // so any implementation of IWMProfile can be saved. A call with a null text asks for the
    // length, and the profile is read and turned into text again on the second call.
    if (!ReadProfile(profile, &data)) return NS_E_INVALID_PROFILE;
    return CopyText(ProfileToText(data), text, length);
  }
  HRESULT GetSystemProfileCount(DWORD* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<DWORD>(System().size());
    return S_OK;
  }
  HRESULT LoadSystemProfile(DWORD index, IWMProfile** profile) override {
    if (!profile) return E_POINTER;
    *profile = nullptr;
    // The index counts within the currently selected version, so SetSystemProfileVersion has to
    // come before the count and the loads that depend on it. An index obtained under one version
    // may be out of range, or name another profile, under the next.
    const std::vector<ProfileData>& system = System();
    if (index >= system.size()) return E_INVALIDARG;
    *profile = NewProfile(system[index]);
    return *profile ? S_OK : E_OUTOFMEMORY;
  }

  // IWMProfileManager2
  HRESULT GetSystemProfileVersion(WMT_VERSION* version) override {
    if (!version) return E_POINTER;
    *version = mVersion;
    return S_OK;
  }
  HRESULT SetSystemProfileVersion(WMT_VERSION version) override {
    if (!KnownVersion(version)) return E_INVALIDARG;
    mVersion = version;
    return S_OK;
  }

  // IWMCodecInfo
  HRESULT GetCodecInfoCount(REFGUID major, DWORD* count) override {
    if (!count) return E_POINTER;
    if (major == WMMEDIATYPE_Video)
      *count = static_cast<DWORD>(VideoCodecs().size());
    else if (major == WMMEDIATYPE_Audio)
      *count = static_cast<DWORD>(AudioCodecs().size());
    else
      return E_INVALIDARG;
    return S_OK;
  }
  HRESULT GetCodecFormatCount(REFGUID major, DWORD codec, DWORD* count) override {
    if (!count) return E_POINTER;
    // Exists refuses any major type other than video and audio, so what is not video below must be
    // audio, and the codec index is within its list.
    if (!Exists(major, codec)) return E_INVALIDARG;
    *count = major == WMMEDIATYPE_Video ? 1 : static_cast<DWORD>(AudioFormats(codec).size());
    return S_OK;
  }
  HRESULT GetCodecFormat(REFGUID major, DWORD codec, DWORD format, IWMStreamConfig** config) override {
    return GetCodecFormatDesc(major, codec, format, config, nullptr, nullptr);
  }

  // IWMCodecInfo2
  HRESULT GetCodecName(REFGUID major, DWORD codec, WCHAR* name, DWORD* length) override {
    if (!Exists(major, codec)) return E_INVALIDARG;
    const char* text = major == WMMEDIATYPE_Video ? VideoCodecs()[codec].name : AudioCodecs()[codec].name;
    return CopyText(com::Widen(text), name, length);
  }
  // Builds the stream and its description as local values first and then fills whichever outputs
  // were asked for. GetCodecFormat relies on this by passing null for both text arguments; a
  // description given without a length is ignored.
  HRESULT GetCodecFormatDesc(REFGUID major, DWORD codec, DWORD format, IWMStreamConfig** config, WCHAR* description,
                             DWORD* length) override {
    if (config) *config = nullptr;
    if (!Exists(major, codec)) return E_INVALIDARG;
    StreamData stream;
    std::u16string text;
    if (major == WMMEDIATYPE_Video) {
      // A video codec has a single format, so 0 is the one valid index, in step with the count of
      // 1 from GetCodecFormatCount.
      if (format != 0) return E_INVALIDARG;
      stream = VideoFormat(VideoCodecs()[codec]);
      // Looking up a codec with no settings yet inserts the defaults, constant rate and one pass.
      // The settings are written into the stream as properties, so a configuration made from it
      // carries them along.
      const Settings& s = mSettings[{true, codec}];
      const DWORD vbr = s.vbr ? TRUE : FALSE;
      stream.Set(g_wszVBREnabled, WMT_TYPE_BOOL, &vbr, 4);
      stream.Set(g_wszNumPasses, WMT_TYPE_DWORD, &s.passes, 4);
      text = com::Widen(s.vbr ? "Quality-based VBR" : "1-pass CBR");
    } else {
      const std::vector<AudioFormat>& formats = AudioFormats(codec);
      if (format >= formats.size()) return E_INVALIDARG;
      stream = formats[format].stream;
      text = formats[format].description;
    }
    // The text is copied before the configuration is created. If the buffer is too short the
    // method returns here with *config still null, and there is no object to release.
    if (length) {
      const HRESULT hr = CopyText(text, description, length);
      if (FAILED(hr)) return hr;
    }
    if (config) {
      *config = NewStreamConfig(stream);
      if (!*config) return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  // IWMCodecInfo3
  HRESULT SetCodecEnumerationSetting(REFGUID major, DWORD codec, LPCWSTR name, WMT_ATTR_DATATYPE type,
                                     const BYTE* value, DWORD size) override {
    if (!name || !value) return E_POINTER;
    if (!Exists(major, codec)) return E_INVALIDARG;
    const bool video = major == WMMEDIATYPE_Video;
    // The entry is created with defaults even if the value is refused further down. That changes
    // no result, since a missing entry and a default one read the same.
    Settings& s = mSettings[{video, codec}];
    DWORD number = 0;
    // Both known settings are four bytes wide, so the size is tested before the name: an unknown
    // name with 8 bytes gives E_INVALIDARG, with 4 bytes NS_E_UNSUPPORTED_PROPERTY. The copy by
    // memcpy puts no alignment demand on the caller's bytes.
    if (size != 4) return E_INVALIDARG;
    std::memcpy(&number, value, 4);
    if (std::u16string_view(name) == g_wszVBREnabled) {
      if (type != WMT_TYPE_BOOL) return E_INVALIDARG;
      // Audio is encoded at a constant rate only; video also by quality.
      if (number && !video) return NS_E_UNSUPPORTED_PROPERTY;
      // Any nonzero number counts as true, so a value of 5 is later reported by GetCodecFormatDesc
      // as TRUE.
      s.vbr = number != 0;
      return S_OK;
    }
    if (std::u16string_view(name) == g_wszNumPasses) {
      if (type != WMT_TYPE_DWORD) return E_INVALIDARG;
      // One pass only: the writer encodes as the samples arrive.
      if (number != 1) return NS_E_UNSUPPORTED_PROPERTY;
      s.passes = number;
      return S_OK;
    }
    return NS_E_UNSUPPORTED_PROPERTY;
  }

 private:
  struct Settings {
    bool vbr = false;
    DWORD passes = 1;
  };

  // The guard for the unchecked indexing of the codec lists elsewhere in this class; call it
  // before using a codec index.
  static bool Exists(REFGUID major, DWORD codec) {
    if (major == WMMEDIATYPE_Video) return codec < VideoCodecs().size();
    if (major == WMMEDIATYPE_Audio) return codec < AudioCodecs().size();
    return false;
  }

  // Makes the profiles of the selected version on first use and keeps them per version, so
  // switching back and forth does not build them again. The returned reference stays valid when
  // other versions are added, because a std::map does not move its elements.
  const std::vector<ProfileData>& System() {
    auto at = mSystem.find(mVersion);
    if (at == mSystem.end()) at = mSystem.emplace(mVersion, SystemProfiles(mVersion)).first;
    return at->second;
  }

  WMT_VERSION mVersion = WMT_VER_8_0;
  std::map<WMT_VERSION, std::vector<ProfileData>> mSystem;
  // The key is (is video, codec index), which keeps video codec 0 and audio codec 0 apart.
  std::map<std::pair<bool, DWORD>, Settings> mSettings;
};

}  // namespace

}  // namespace wmf

extern "C" __attribute__((visibility("default"))) HRESULT WMCreateProfileManager(IWMProfileManager** manager) {
  if (!manager) return E_POINTER;
  *manager = new (std::nothrow) wmf::CProfileManager();
  return *manager ? S_OK : E_OUTOFMEMORY;
}
