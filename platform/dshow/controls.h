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
