// The Windows Media Format runtime as the engine and its writers call it:
// the profile manager (system profiles by version, profiles loaded from and
// saved to their text form, empty profiles), profiles with their stream
// configurations, the media properties of a stream, the property vault of
// encoder settings, the codec information with its enumeration settings,
// and the ASF writer filter's configuration interface.
//
// Every object here is a plain data object: counted, created by the profile
// manager (WMCreateProfileManager) and used from one thread at a time. A
// stream configuration handed out by a profile or by the codec information is
// a copy: changes reach a profile only through AddStream or ReconfigStream.
// Texts are UTF-16; lengths count characters including the terminating zero.
// A call that takes a buffer and its length answers the length needed when
// the buffer is null, and fails with E_INVALIDARG (length left as needed)
// when the buffer is too small.
//
// The media types share the layout of AM_MEDIA_TYPE; a type filled by
// GetMediaType holds its format block in the caller's buffer, right after the
// structure (the size asked first covers both).
#pragma once

#include "platform/com/unknown.h"
#include "platform/dshow/wm_header_info.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/mediatype.h"
#include "platform/win32/wave_format.h"

typedef AM_MEDIA_TYPE WM_MEDIA_TYPE;
typedef VIDEOINFOHEADER WMVIDEOINFOHEADER;
typedef WAVEFORMATEX tWAVEFORMATEX;
typedef VIDEOINFOHEADER tagWMVIDEOINFOHEADER;

enum WMT_VERSION : DWORD {
  WMT_VER_4_0 = 0x40000,
  WMT_VER_7_0 = 0x70000,
  WMT_VER_8_0 = 0x80000,
  WMT_VER_9_0 = 0x90000,
};

// The runtime's identifiers of stream kinds and format blocks.
inline constexpr GUID WMMEDIATYPE_Video = MEDIATYPE_Video;
inline constexpr GUID WMMEDIATYPE_Audio = MEDIATYPE_Audio;
inline constexpr GUID WMFORMAT_VideoInfo = FORMAT_VideoInfo;
inline constexpr GUID WMFORMAT_WaveFormatEx = FORMAT_WaveFormatEx;

// A profile text the runtime cannot read, or a profile it cannot write.
#define NS_E_INVALID_PROFILE static_cast<HRESULT>(0xC00D0BC6)
// No stream of that number, or an index past the last.
#define NS_E_NO_STREAM static_cast<HRESULT>(0xC00D0030)
// An enumeration setting the codec does not support.
#define NS_E_UNSUPPORTED_PROPERTY static_cast<HRESULT>(0xC00D0BBE)

// The enumeration settings and property-vault entries the engine names.
inline constexpr const WCHAR* g_wszVBREnabled = u"_VBRENABLED";
inline constexpr const WCHAR* g_wszNumPasses = u"_PASSESUSED";
inline constexpr const WCHAR* g_wszVBRQuality = u"_VBRQUALITY";
inline constexpr const WCHAR* g_wszVBRBitrateMax = u"_RMAX";

inline constexpr IID IID_IWMMediaProps = com::MakeGuid("0FD376FF-ECA4-4D11-9E1B-9F898FDEF11B");
inline constexpr IID IID_IWMVideoMediaProps = com::MakeGuid("92496201-CCE9-41B0-AF97-D2ACFEFA4730");
inline constexpr IID IID_IWMStreamConfig = com::MakeGuid("F4431CA2-B85F-4FB8-81D9-38B5ED92D7DF");
inline constexpr IID IID_IWMPropertyVault = com::MakeGuid("2840458A-2E22-4E2B-9DAD-826C9AA5F5C7");
inline constexpr IID IID_IWMProfile = com::MakeGuid("67EA8A38-C1A6-4529-BB95-EB17AE9255E2");
inline constexpr IID IID_IWMProfileManager = com::MakeGuid("A4AF7CDD-E5AD-4705-8EFC-B1963E2CAC32");
inline constexpr IID IID_IWMProfileManager2 = com::MakeGuid("9AC61505-0934-44C4-B2FB-F37DDC0BE6E5");
inline constexpr IID IID_IWMCodecInfo = com::MakeGuid("5D244B08-5BC1-4660-83FF-244DC1678C2D");
inline constexpr IID IID_IWMCodecInfo2 = com::MakeGuid("623BAD40-84E0-4EF8-8D92-871DD32DA5AB");
inline constexpr IID IID_IWMCodecInfo3 = com::MakeGuid("88CFE7BE-1A10-4454-BEE7-3E4BA3D3484D");
inline constexpr IID IID_IConfigAsfWriter2 = com::MakeGuid("54752732-0975-40E1-AC12-CD31831DC9B7");

class IWMMediaProps : public IUnknown {
 public:
  virtual HRESULT GetType(GUID* major) = 0;
  // `size` in: the buffer's bytes (null type: asks the size); out: needed.
  virtual HRESULT GetMediaType(WM_MEDIA_TYPE* type, DWORD* size) = 0;
  virtual HRESULT SetMediaType(WM_MEDIA_TYPE* type) = 0;
};

class IWMVideoMediaProps : public IWMMediaProps {
 public:
  // 100 ns units.
  virtual HRESULT GetMaxKeyFrameSpacing(LONGLONG* spacing) = 0;
  virtual HRESULT SetMaxKeyFrameSpacing(LONGLONG spacing) = 0;
  // 0 (smoothest motion) .. 100 (sharpest pictures).
  virtual HRESULT GetQuality(DWORD* quality) = 0;
  virtual HRESULT SetQuality(DWORD quality) = 0;
};

class IWMStreamConfig : public IUnknown {
 public:
  virtual HRESULT GetStreamType(GUID* major) = 0;
  virtual HRESULT GetStreamNumber(WORD* number) = 0;
  // 1 .. 63.
  virtual HRESULT SetStreamNumber(WORD number) = 0;
  // Bits per second.
  virtual HRESULT GetBitrate(DWORD* bitrate) = 0;
  virtual HRESULT SetBitrate(DWORD bitrate) = 0;
  // Milliseconds.
  virtual HRESULT GetBufferWindow(DWORD* window) = 0;
  virtual HRESULT SetBufferWindow(DWORD window) = 0;
};

class IWMPropertyVault : public IUnknown {
 public:
  virtual HRESULT GetPropertyCount(DWORD* count) = 0;
  // `size` in: the buffer's bytes (null value: asks the size); out: needed.
  virtual HRESULT GetPropertyByName(LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value, DWORD* size) = 0;
  virtual HRESULT SetProperty(LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE* value, DWORD size) = 0;
};

class IWMProfile : public IUnknown {
 public:
  virtual HRESULT GetVersion(WMT_VERSION* version) = 0;
  virtual HRESULT GetName(WCHAR* name, DWORD* length) = 0;
  virtual HRESULT SetName(const WCHAR* name) = 0;
  virtual HRESULT GetStreamCount(DWORD* count) = 0;
  // A copy of the stream at that index.
  virtual HRESULT GetStream(DWORD index, IWMStreamConfig** config) = 0;
  virtual HRESULT GetStreamByNumber(WORD number, IWMStreamConfig** config) = 0;
  // Removes the stream of the configuration's number.
  virtual HRESULT RemoveStream(IWMStreamConfig* config) = 0;
  // Adds a copy; its number must be set and unused.
  virtual HRESULT AddStream(IWMStreamConfig* config) = 0;
  // Replaces the stream of the configuration's number with a copy of it.
  virtual HRESULT ReconfigStream(IWMStreamConfig* config) = 0;
};

class IWMProfileManager : public IUnknown {
 public:
  virtual HRESULT CreateEmptyProfile(WMT_VERSION version, IWMProfile** profile) = 0;
  virtual HRESULT LoadProfileByData(const WCHAR* text, IWMProfile** profile) = 0;
  // The profile's text, `length` characters with the terminating zero.
  virtual HRESULT SaveProfile(IWMProfile* profile, WCHAR* text, DWORD* length) = 0;
  // Of the version set by IWMProfileManager2 (8 until one is set).
  virtual HRESULT GetSystemProfileCount(DWORD* count) = 0;
  virtual HRESULT LoadSystemProfile(DWORD index, IWMProfile** profile) = 0;
};

class IWMProfileManager2 : public IWMProfileManager {
 public:
  virtual HRESULT GetSystemProfileVersion(WMT_VERSION* version) = 0;
  virtual HRESULT SetSystemProfileVersion(WMT_VERSION version) = 0;
};

class IWMCodecInfo : public IUnknown {
 public:
  virtual HRESULT GetCodecInfoCount(REFGUID major, DWORD* count) = 0;
  // The formats the codec lists under its current enumeration settings.
  virtual HRESULT GetCodecFormatCount(REFGUID major, DWORD codec, DWORD* count) = 0;
  virtual HRESULT GetCodecFormat(REFGUID major, DWORD codec, DWORD format, IWMStreamConfig** config) = 0;
};

class IWMCodecInfo2 : public IWMCodecInfo {
 public:
  virtual HRESULT GetCodecName(REFGUID major, DWORD codec, WCHAR* name, DWORD* length) = 0;
  virtual HRESULT GetCodecFormatDesc(REFGUID major, DWORD codec, DWORD format, IWMStreamConfig** config,
                                     WCHAR* description, DWORD* length) = 0;
};

class IWMCodecInfo3 : public IWMCodecInfo2 {
 public:
  // "_VBRENABLED" (WMT_TYPE_BOOL) and "_PASSESUSED" (WMT_TYPE_DWORD); a
  // value the codec cannot encode with fails and changes nothing.
  virtual HRESULT SetCodecEnumerationSetting(REFGUID major, DWORD codec, LPCWSTR name, WMT_ATTR_DATATYPE type,
                                             const BYTE* value, DWORD size) = 0;
};

class IConfigAsfWriter2 : public IUnknown {
 public:
  // Only while stopped and before any input is connected: the inputs become
  // the profile's streams ("Video", "Audio"). A profile the writer cannot
  // encode is refused and the old one kept.
  virtual HRESULT ConfigureFilterUsingProfile(IWMProfile* profile) = 0;
  // A copy of the profile in use.
  virtual HRESULT GetCurrentProfile(IWMProfile** profile) = 0;
  virtual HRESULT SetIndexMode(BOOL index) = 0;
  virtual HRESULT GetIndexMode(BOOL* index) = 0;
};

// The runtime's entry point; the runtime library exports it by this name.
extern "C" HRESULT WMCreateProfileManager(IWMProfileManager** manager);
typedef HRESULT (*WMCreateProfileManagerFunction)(IWMProfileManager** manager);
