// Class ids of the stock filters that the engine names, and a compile-time
// reader of GUID texts. Header-only.
#pragma once

#include "platform/com/guid.h"

namespace dshow {
using com::MakeGuid;
}  // namespace dshow

// The stock file writer: writes a byte stream at the offsets its samples give.
inline constexpr CLSID CLSID_FileWriter = dshow::MakeGuid("8596E5F0-0DA5-11D0-BD21-00A0C911CE86");
// The stock AVI multiplexer.
inline constexpr CLSID CLSID_AviDest = dshow::MakeGuid("E2510970-F137-11CE-8B67-00AA00A3F1A6");
// The stock DV multiplexer.
inline constexpr CLSID CLSID_DVMux = dshow::MakeGuid("129D7E40-C10D-11D0-AFB9-00AA00B67A42");

// Stock classes of the runtime.
inline constexpr CLSID CLSID_FilterGraph = dshow::MakeGuid("E436EBB3-524F-11CE-9F53-0020AF0BA770");
inline constexpr CLSID CLSID_SystemClock = dshow::MakeGuid("E436EBB1-524F-11CE-9F53-0020AF0BA770");
inline constexpr CLSID CLSID_SystemDeviceEnum = dshow::MakeGuid("62BE5D10-60EB-11D0-BD3B-00A0C911CE86");
inline constexpr CLSID CLSID_FilterMapper2 = dshow::MakeGuid("CDA42200-BD88-11D0-BD4E-00A0C911CE86");
// The "File Source" that AddSourceFilter places for a local file.
inline constexpr CLSID CLSID_AsyncReader = dshow::MakeGuid("E436EBB5-524F-11CE-9F53-0020AF0BA770");

// The sources the capture devices' monikers bind (installed filters, found
// through the class table): a V4L2 camera and an ALSA sound input. Each reads
// its device from the moniker's "DevicePath".
inline constexpr CLSID CLSID_VideoCaptureSource = dshow::MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4E01");
inline constexpr CLSID CLSID_AudioCaptureSource = dshow::MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4E02");

// Device and filter categories.
inline constexpr CLSID CLSID_VideoCompressorCategory = dshow::MakeGuid("33D9A760-90C8-11D0-BD43-00A0C911CE86");
inline constexpr CLSID CLSID_AudioCompressorCategory = dshow::MakeGuid("33D9A761-90C8-11D0-BD43-00A0C911CE86");
inline constexpr CLSID CLSID_AudioInputDeviceCategory = dshow::MakeGuid("33D9A762-90C8-11D0-BD43-00A0C911CE86");
inline constexpr CLSID CLSID_VideoInputDeviceCategory = dshow::MakeGuid("860BB310-5D01-11D0-BD3B-00A0C911CE86");
inline constexpr CLSID CLSID_LegacyAmFilterCategory = dshow::MakeGuid("083863F1-70DE-11D0-BD40-00A0C911CE86");

// Major types.
inline constexpr GUID MEDIATYPE_Video = dshow::MakeGuid("73646976-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIATYPE_Audio = dshow::MakeGuid("73647561-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIATYPE_Text = dshow::MakeGuid("73747874-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIATYPE_Interleaved = dshow::MakeGuid("73766169-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIATYPE_Stream = dshow::MakeGuid("E436EB83-524F-11CE-9F53-0020AF0BA770");

// Subtypes: uncompressed video.
inline constexpr GUID MEDIASUBTYPE_RGB1 = dshow::MakeGuid("E436EB78-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB4 = dshow::MakeGuid("E436EB79-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB8 = dshow::MakeGuid("E436EB7A-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB565 = dshow::MakeGuid("E436EB7B-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB555 = dshow::MakeGuid("E436EB7C-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB24 = dshow::MakeGuid("E436EB7D-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB32 = dshow::MakeGuid("E436EB7E-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_ARGB32 = dshow::MakeGuid("773C9AC0-3274-11D0-B724-00AA006C1A01");
inline constexpr GUID MEDIASUBTYPE_YUY2 = com::FourCCGuid(MAKEFOURCC('Y', 'U', 'Y', '2'));
inline constexpr GUID MEDIASUBTYPE_UYVY = com::FourCCGuid(MAKEFOURCC('U', 'Y', 'V', 'Y'));
inline constexpr GUID MEDIASUBTYPE_YVYU = com::FourCCGuid(MAKEFOURCC('Y', 'V', 'Y', 'U'));
inline constexpr GUID MEDIASUBTYPE_AYUV = com::FourCCGuid(MAKEFOURCC('A', 'Y', 'U', 'V'));
inline constexpr GUID MEDIASUBTYPE_Y411 = com::FourCCGuid(MAKEFOURCC('Y', '4', '1', '1'));
inline constexpr GUID MEDIASUBTYPE_Y211 = com::FourCCGuid(MAKEFOURCC('Y', '2', '1', '1'));
inline constexpr GUID MEDIASUBTYPE_YV12 = com::FourCCGuid(MAKEFOURCC('Y', 'V', '1', '2'));
inline constexpr GUID MEDIASUBTYPE_I420 = com::FourCCGuid(MAKEFOURCC('I', '4', '2', '0'));
inline constexpr GUID MEDIASUBTYPE_IYUV = com::FourCCGuid(MAKEFOURCC('I', 'Y', 'U', 'V'));
inline constexpr GUID MEDIASUBTYPE_YVU9 = com::FourCCGuid(MAKEFOURCC('Y', 'V', 'U', '9'));
inline constexpr GUID MEDIASUBTYPE_IF09 = com::FourCCGuid(MAKEFOURCC('I', 'F', '0', '9'));
inline constexpr GUID MEDIASUBTYPE_NV12 = com::FourCCGuid(MAKEFOURCC('N', 'V', '1', '2'));

// Subtypes: audio and streams.
inline constexpr GUID MEDIASUBTYPE_PCM = com::FourCCGuid(0x0001);
inline constexpr GUID MEDIASUBTYPE_IEEE_FLOAT = com::FourCCGuid(0x0003);
inline constexpr GUID MEDIASUBTYPE_MP3 = com::FourCCGuid(0x0055);
inline constexpr GUID MEDIASUBTYPE_FLAC = com::FourCCGuid(0xF1AC);
inline constexpr GUID MEDIASUBTYPE_MPEG1Packet = dshow::MakeGuid("E436EB80-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG1Payload = dshow::MakeGuid("E436EB81-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG1System = dshow::MakeGuid("E436EB84-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG1VideoCD = dshow::MakeGuid("E436EB85-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG1Video = dshow::MakeGuid("E436EB86-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG1Audio = dshow::MakeGuid("E436EB87-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_Avi = dshow::MakeGuid("E436EB88-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_WAVE = dshow::MakeGuid("E436EB8B-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG2_PROGRAM = dshow::MakeGuid("E06D8022-DB46-11CF-B4D1-00805F6CBBEA");
inline constexpr GUID MEDIASUBTYPE_MPEG2_TRANSPORT = dshow::MakeGuid("E06D8023-DB46-11CF-B4D1-00805F6CBBEA");
inline constexpr GUID MEDIASUBTYPE_MPEG2_VIDEO = dshow::MakeGuid("E06D8026-DB46-11CF-B4D1-00805F6CBBEA");
inline constexpr GUID MEDIASUBTYPE_MPEG2_AUDIO = dshow::MakeGuid("E06D802B-DB46-11CF-B4D1-00805F6CBBEA");
inline constexpr GUID MEDIASUBTYPE_DOLBY_AC3 = dshow::MakeGuid("E06D802C-DB46-11CF-B4D1-00805F6CBBEA");
inline constexpr GUID MEDIASUBTYPE_DVD_LPCM_AUDIO = dshow::MakeGuid("E06D8032-DB46-11CF-B4D1-00805F6CBBEA");

// Format types.
inline constexpr GUID FORMAT_None = dshow::MakeGuid("0F6417D6-C318-11D0-A43F-00A0C9223196");
inline constexpr GUID FORMAT_VideoInfo = dshow::MakeGuid("05589F80-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_VideoInfo2 = dshow::MakeGuid("F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA");
inline constexpr GUID FORMAT_WaveFormatEx = dshow::MakeGuid("05589F81-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_MPEGVideo = dshow::MakeGuid("05589F82-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_MPEGStreams = dshow::MakeGuid("05589F83-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_DvInfo = dshow::MakeGuid("05589F84-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_MPEG2Video = dshow::MakeGuid("E06D80E3-DB46-11CF-B4D1-00805F6CBBEA");

// Time formats of IMediaSeeking.
inline constexpr GUID TIME_FORMAT_NONE = GUID_NULL;
inline constexpr GUID TIME_FORMAT_FRAME = dshow::MakeGuid("7B785570-8C82-11CF-BC0C-00AA00AC74F6");
inline constexpr GUID TIME_FORMAT_BYTE = dshow::MakeGuid("7B785571-8C82-11CF-BC0C-00AA00AC74F6");
inline constexpr GUID TIME_FORMAT_SAMPLE = dshow::MakeGuid("7B785572-8C82-11CF-BC0C-00AA00AC74F6");
inline constexpr GUID TIME_FORMAT_FIELD = dshow::MakeGuid("7B785573-8C82-11CF-BC0C-00AA00AC74F6");
inline constexpr GUID TIME_FORMAT_MEDIA_TIME = dshow::MakeGuid("7B785574-8C82-11CF-BC0C-00AA00AC74F6");
