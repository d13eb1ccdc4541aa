// Configuration interfaces of stock filters that the graph layer calls right
// after creating a filter: the compressor dialogs, the video
// renderer's aspect-ratio control and the MPEG audio decoder's channel mode.
// Declarations only, and only the calls the graph layer makes; a filter that
// does not answer one is used with its own defaults.
#pragma once

#include "platform/dshow/interfaces.h"

inline constexpr IID IID_IAMVfwCompressDialogs = dshow::MakeGuid("D8D715A3-6E5E-11D0-B3F0-00AA003761C5");
inline constexpr IID IID_IVMRAspectRatioControl9 = dshow::MakeGuid("00D96C29-BBDE-4EFC-9901-BB5036392146");
inline constexpr IID IID_IVMRAspectRatioControl = dshow::MakeGuid("EDE80B5C-BAD6-4623-B537-65586C9F8DFD");
inline constexpr IID IID_IMpegAudioDecoder = dshow::MakeGuid("B45DD570-3C77-11D1-ABE1-00A0C905F375");

// Dialog codes of IAMVfwCompressDialogs::ShowDialog.
enum VfwCompressDialogs {
  VfwCompressDialog_Config = 0x01,
  VfwCompressDialog_About = 0x02,
  VfwCompressDialog_QueryConfig = 0x04,  // S_OK: the compressor has a configuration dialog
  VfwCompressDialog_QueryAbout = 0x08,   // S_OK: it has an about box
};

// A compressor's dialogs and its opaque state block.
class IAMVfwCompressDialogs : public IUnknown {
 public:
  virtual HRESULT ShowDialog(int dialog, HWND parent) = 0;
  // With a null state: *size receives the size the state needs.
  virtual HRESULT GetState(LPVOID state, int* size) = 0;
  virtual HRESULT SetState(LPVOID state, int size) = 0;
  virtual HRESULT SendDriverMessage(int message, LONG first, LONG second) = 0;
};

#define VMR_ARMODE_NONE 0
#define VMR_ARMODE_LETTER_BOX 1

class IVMRAspectRatioControl9 : public IUnknown {
 public:
  virtual HRESULT GetAspectRatioMode(LPDWORD mode) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
};

class IVMRAspectRatioControl : public IUnknown {
 public:
  virtual HRESULT GetAspectRatioMode(LPDWORD mode) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
};

// Channel mode for dual-mono streams.
enum MpegAudioDualMode {
  AM_MPEG_AUDIO_DUAL_MERGE = 0,  // both channels, as stereo
  AM_MPEG_AUDIO_DUAL_LEFT = 1,
  AM_MPEG_AUDIO_DUAL_RIGHT = 2,
};

class IMpegAudioDecoder : public IUnknown {
 public:
  virtual HRESULT get_DualMode(ULONG* mode) = 0;
  virtual HRESULT put_DualMode(ULONG mode) = 0;
};

inline constexpr IID IID_IAMAudioInputMixer = dshow::MakeGuid("54C39221-8380-11D0-B3F0-00AA003761C5");
inline constexpr IID IID_IAMBufferNegotiation = dshow::MakeGuid("56ED71A0-AF5F-11D0-B3F0-00AA003761C5");
inline constexpr IID IID_IAMVideoControl = dshow::MakeGuid("6A2E0670-28E4-11D0-A18C-00A0C9118956");

// A capture device's input line: on or off, and its level.
class IAMAudioInputMixer : public IUnknown {
 public:
  virtual HRESULT put_Enable(BOOL enable) = 0;
  virtual HRESULT get_Enable(BOOL* enable) = 0;
  // 0.0 to 1.0; -1.0: automatic gain.
  virtual HRESULT put_MixLevel(double level) = 0;
  virtual HRESULT get_MixLevel(double* level) = 0;
};

// What a capture pin is asked to allocate (-1 fields: the pin's choice).
class IAMBufferNegotiation : public IUnknown {
 public:
  virtual HRESULT SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* properties) = 0;
  virtual HRESULT GetAllocatorProperties(ALLOCATOR_PROPERTIES* properties) = 0;
};

// A capture device's video controls (flip, trigger); held for the owner.
class IAMVideoControl : public IUnknown {
 public:
  virtual HRESULT GetCaps(IPin* pin, LONG* flags) = 0;
  virtual HRESULT SetMode(IPin* pin, LONG mode) = 0;
  virtual HRESULT GetMode(IPin* pin, LONG* mode) = 0;
};

inline constexpr IID IID_IAMStreamControl = dshow::MakeGuid("36B73881-C2C8-11CF-8B46-00805F6CEF60");

// When a pin starts and stops delivering (capture and preview streams).
class IAMStreamControl : public IUnknown {
 public:
  virtual HRESULT StartAt(const REFERENCE_TIME* start, DWORD cookie) = 0;
  virtual HRESULT StopAt(const REFERENCE_TIME* stop, BOOL sendExtra, DWORD cookie) = 0;
};

inline constexpr IID IID_IAMExtDevice = dshow::MakeGuid("B5730A90-1A2C-11CF-8C23-00AA006B6814");
inline constexpr IID IID_IAMExtTransport = dshow::MakeGuid("A03CD5F0-3045-11CF-8C44-00AA006B6814");
inline constexpr IID IID_IIPDVDec = dshow::MakeGuid("B8E8BD60-0BFE-11D0-AF91-00AA00B67A42");

// Device capabilities and transport modes of a camcorder or VCR.
#define ED_DEVCAP_DEVICE_TYPE 4103
#define ED_DEVTYPE_VCR 4104
#define ED_MODE_PLAY 4296
#define ED_MODE_STOP 4297
#define ED_MODE_FREEZE 4298
#define ED_MODE_FF 4300
#define ED_MODE_REW 4301
#define ED_MODE_RECORD 4302
#define ED_MODE_STEP_FWD 4304
#define ED_MODE_RECORD_FREEZE 4904
#define ED_MODE_STEP_REV 4905
#define ED_MODE_PLAY_FASTEST_FWD 5029
#define ED_MODE_PLAY_FASTEST_REV 5031

class IAMExtDevice : public IUnknown {
 public:
  virtual HRESULT GetCapability(LONG capability, LONG* value, double* doubleValue) = 0;
};

class IAMExtTransport : public IUnknown {
 public:
  virtual HRESULT put_Mode(LONG mode) = 0;
  virtual HRESULT get_Mode(LONG* mode) = 0;
};

// The DV encoder format interface (IDVEnc) is declared with the runtime's interfaces.

// The DV decoder's display resolution (1000: full size).
class IIPDVDec : public IUnknown {
 public:
  virtual HRESULT get_IPDisplay(int* display) = 0;
  virtual HRESULT put_IPDisplay(int display) = 0;
};

// Deinterlacing of the mixing renderers (9 and 7).
inline constexpr IID IID_IVMRDeinterlaceControl9 = dshow::MakeGuid("A215FB8D-13C2-4F7F-993C-003D6271A459");
inline constexpr IID IID_IVMRDeinterlaceControl = dshow::MakeGuid("BB057577-0DB8-4E6A-87A7-1A8C9A505A0F");

struct VMRFrequency {
  DWORD dwNumerator;
  DWORD dwDenominator;
};

// The video a deinterlace mode is asked for; SampleFormat as the interlace
// flags give it (2 progressive, 3..6 the interleaved and single-field forms).
struct VMR9VideoDesc {
  DWORD dwSize;
  DWORD dwSampleWidth;
  DWORD dwSampleHeight;
  DWORD SampleFormat;
  DWORD dwFourCC;
  VMRFrequency InputSampleFreq;
  VMRFrequency OutputFrameFreq;
};
static_assert(sizeof(VMR9VideoDesc) == 36);

// The older renderer's form: one flag instead of the sample format.
struct VMRVideoDesc {
  DWORD dwSize;
  DWORD dwSampleWidth;
  DWORD dwSampleHeight;
  BOOL SingleFieldPerSample;
  DWORD dwFourCC;
  VMRFrequency InputSampleFreq;
  VMRFrequency OutputFrameFreq;
};
static_assert(sizeof(VMRVideoDesc) == 36);

// Techniques a deinterlace mode names in its capabilities.
enum : DWORD {
  DeinterlaceTech_Unknown = 0x0,
  DeinterlaceTech_BOBLineReplicate = 0x1,
  DeinterlaceTech_BOBVerticalStretch = 0x2,
  DeinterlaceTech_MedianFiltering = 0x4,
  DeinterlaceTech_EdgeFiltering = 0x10,
  DeinterlaceTech_FieldAdaptive = 0x20,
  DeinterlaceTech_PixelAdaptive = 0x40,
  DeinterlaceTech_MotionVectorSteered = 0x80,
};

struct VMRDeinterlaceCaps {
  DWORD dwSize;
  DWORD dwNumPreviousOutputFrames;
  DWORD dwNumForwardRefSamples;
  DWORD dwNumBackwardRefSamples;
  DWORD DeinterlaceTechnology;
};
static_assert(sizeof(VMRDeinterlaceCaps) == 20);
using VMR9DeinterlaceCaps = VMRDeinterlaceCaps;

// With a null mode list: *count receives the number of modes for the video.
class IVMRDeinterlaceControl9 : public IUnknown {
 public:
  virtual HRESULT GetNumberOfDeinterlaceModes(VMR9VideoDesc* video, LPDWORD count, GUID* modes) = 0;
  virtual HRESULT GetDeinterlaceModeCaps(GUID* mode, VMR9VideoDesc* video, VMR9DeinterlaceCaps* caps) = 0;
  virtual HRESULT GetDeinterlaceMode(DWORD stream, GUID* mode) = 0;
  virtual HRESULT SetDeinterlaceMode(DWORD stream, GUID* mode) = 0;
  virtual HRESULT GetDeinterlacePrefs(LPDWORD prefs) = 0;
  virtual HRESULT SetDeinterlacePrefs(DWORD prefs) = 0;
  virtual HRESULT GetActualDeinterlaceMode(DWORD stream, GUID* mode) = 0;
};

class IVMRDeinterlaceControl : public IUnknown {
 public:
  virtual HRESULT GetNumberOfDeinterlaceModes(VMRVideoDesc* video, LPDWORD count, GUID* modes) = 0;
  virtual HRESULT GetDeinterlaceModeCaps(GUID* mode, VMRVideoDesc* video, VMRDeinterlaceCaps* caps) = 0;
  virtual HRESULT GetDeinterlaceMode(DWORD stream, GUID* mode) = 0;
  virtual HRESULT SetDeinterlaceMode(DWORD stream, GUID* mode) = 0;
  virtual HRESULT GetDeinterlacePrefs(LPDWORD prefs) = 0;
  virtual HRESULT SetDeinterlacePrefs(DWORD prefs) = 0;
  virtual HRESULT GetActualDeinterlaceMode(DWORD stream, GUID* mode) = 0;
};

// The DVD navigator's information and control, as far as this system calls
// them: the calls the navigator wrapper makes, answered by the DVD Navigator
// of the platform's filters.
inline constexpr IID IID_IDvdInfo2 = dshow::MakeGuid("34151510-EEC0-11D2-8201-00A0C9D74842");
inline constexpr IID IID_IDvdControl2 = dshow::MakeGuid("33BC7430-EEC0-11D2-8201-00A0C9D74842");

typedef DWORD LCID;
enum DVD_DISC_SIDE { DVD_SIDE_A = 1, DVD_SIDE_B = 2 };
enum : DWORD { DVD_CMD_FLAG_None = 0, DVD_CMD_FLAG_Flush = 1 };
class IDvdCmd;

class IDvdInfo2 : public IUnknown {
 public:
  virtual HRESULT GetCurrentAngle(ULONG* anglesAvailable, ULONG* currentAngle) = 0;
  virtual HRESULT GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) = 0;
  virtual HRESULT GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* disabled) = 0;
  virtual HRESULT GetDVDVolumeInfo(ULONG* volumes, ULONG* volume, DVD_DISC_SIDE* side, ULONG* titles) = 0;
  // Titles count from 1.
  virtual HRESULT GetNumberOfChapters(ULONG title, ULONG* chapters) = 0;
  virtual HRESULT GetAudioLanguage(ULONG stream, LCID* language) = 0;
  virtual HRESULT GetSubpictureLanguage(ULONG stream, LCID* language) = 0;
};

class IDvdControl2 : public IUnknown {
 public:
  virtual HRESULT PlayChaptersAutoStop(ULONG title, ULONG chapter, ULONG chapters, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT PlayForwards(double speed, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT SelectAudioStream(ULONG stream, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT SelectSubpictureStream(ULONG stream, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT SetSubpictureState(BOOL show, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT SelectAngle(ULONG angle, DWORD flags, IDvdCmd** cmd) = 0;
  virtual HRESULT SetDVDDirectory(LPCWSTR path) = 0;
};

// The audio CD reader's choice of a track by drive address: the SCSI adapter
// and target id of the drive and the track (from 0, the disc's first track).
// The interface and its identifier are this system's own; the track is read
// once the track number is set, and a drive or track that cannot be read
// fails that call.
inline constexpr IID IID_ICdTrackSelection = dshow::MakeGuid("5C2E8A41-93D7-4B1F-A6E0-2F7C9D3B8E15");

class ICdTrackSelection : public IUnknown {
 public:
  virtual HRESULT SetAdapterId(BYTE id) = 0;
  virtual HRESULT GetAdapterId(BYTE* id) = 0;
  virtual HRESULT SetScsiId(BYTE id) = 0;
  virtual HRESULT GetScsiId(BYTE* id) = 0;
  virtual HRESULT SetTrackNumber(BYTE track) = 0;
  virtual HRESULT GetTrackNumber(BYTE* track) = 0;
};

// The screen capture source's settings. The interface and its identifier are
// this system's own (no screen capture filter is installed here): its
// methods are the settings in the order the capture source numbers them.
inline constexpr IID IID_IScreenCaptureSettings = dshow::MakeGuid("7A3C41E0-5B2D-4E9F-9C61-0D8E5F2A4B13");

class IScreenCaptureSettings : public IUnknown {
 public:
  virtual HRESULT SetCaptureMode(int mode) = 0;
  virtual HRESULT SetWindow(HWND window) = 0;
  virtual HRESULT SetX(int x) = 0;
  virtual HRESULT SetY(int y) = 0;
  virtual HRESULT SetWidth(int width) = 0;
  virtual HRESULT SetHeight(int height) = 0;
  virtual HRESULT SetCaptureCursor(BOOL capture) = 0;
  virtual HRESULT SetBlockSize(int size) = 0;
  virtual HRESULT SetFrameRate(double rate) = 0;
};
