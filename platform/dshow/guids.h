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
// This id, the graph's E436EBB3 and the file source's E436EBB5 differ only in the last digit of
// the first group. Compare or copy the whole id, since the shared remainder says nothing about
// which class is meant.
inline constexpr CLSID CLSID_SystemClock = dshow::MakeGuid("E436EBB1-524F-11CE-9F53-0020AF0BA770");
// This one is a class to create. The category ids further down are values handed to its
// CreateClassEnumerator, although both kinds are declared with the same CLSID type and the
// compiler cannot tell them apart.
inline constexpr CLSID CLSID_SystemDeviceEnum = dshow::MakeGuid("62BE5D10-60EB-11D0-BD3B-00A0C911CE86");
inline constexpr CLSID CLSID_FilterMapper2 = dshow::MakeGuid("CDA42200-BD88-11D0-BD4E-00A0C911CE86");
// The "File Source" that AddSourceFilter places for a local file.
inline constexpr CLSID CLSID_AsyncReader = dshow::MakeGuid("E436EBB5-524F-11CE-9F53-0020AF0BA770");

// The sources the capture devices' monikers bind (installed filters, found
// through the class table): a V4L2 camera and an ALSA sound input. Each reads
// its device from the moniker's "DevicePath".
inline constexpr CLSID CLSID_VideoCaptureSource = dshow::MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4E01");
// Differs from the camera source only in the final digit, 2 instead of 1. A line copied with the
// old ending would still compile and would bind the wrong kind of device.
inline constexpr CLSID CLSID_AudioCaptureSource = dshow::MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4E02");

// Device and filter categories.
inline constexpr CLSID CLSID_VideoCompressorCategory = dshow::MakeGuid("33D9A760-90C8-11D0-BD43-00A0C911CE86");
// The compressor and audio input categories run on in the first group: 33D9A760 for video
// compressors, 33D9A761 for audio compressors, 33D9A762 for audio inputs.
inline constexpr CLSID CLSID_AudioCompressorCategory = dshow::MakeGuid("33D9A761-90C8-11D0-BD43-00A0C911CE86");
inline constexpr CLSID CLSID_AudioInputDeviceCategory = dshow::MakeGuid("33D9A762-90C8-11D0-BD43-00A0C911CE86");
// Video input does not continue the 33D9A76x run of the three categories above, so its id cannot
// be derived from theirs by counting on.
inline constexpr CLSID CLSID_VideoInputDeviceCategory = dshow::MakeGuid("860BB310-5D01-11D0-BD3B-00A0C911CE86");
inline constexpr CLSID CLSID_LegacyAmFilterCategory = dshow::MakeGuid("083863F1-70DE-11D0-BD40-00A0C911CE86");

// Major types.
inline constexpr GUID MEDIATYPE_Video = dshow::MakeGuid("73646976-0000-0010-8000-00AA00389B71");
// Video, audio, text and interleaved differ only in the first group and share the tail
// 0000-0010-8000-00AA00389B71 with the FourCC subtypes below. A test on the tail alone therefore
// cannot separate a major type from a subtype.
inline constexpr GUID MEDIATYPE_Audio = dshow::MakeGuid("73647561-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIATYPE_Text = dshow::MakeGuid("73747874-0000-0010-8000-00AA00389B71");
// One stream that carries audio and video together, as DV does. Code that looks only for
// MEDIATYPE_Video or MEDIATYPE_Audio misses such a pin until a splitter has taken it apart.
inline constexpr GUID MEDIATYPE_Interleaved = dshow::MakeGuid("73766169-0000-0010-8000-00AA00389B71");
// An untyped run of bytes, such as a file source delivers, with the container named by the
// subtype. Its id lies inside the E436EB8x run of the MPEG-1 subtypes, between payload (E436EB81)
// and system stream (E436EB84), yet it belongs in the major type field.
inline constexpr GUID MEDIATYPE_Stream = dshow::MakeGuid("E436EB83-524F-11CE-9F53-0020AF0BA770");

// Subtypes: uncompressed video.
inline constexpr GUID MEDIASUBTYPE_RGB1 = dshow::MakeGuid("E436EB78-524F-11CE-9F53-0020AF0BA770");
// The 1, 4 and 8 bit formats hold palette indexes, not colours, so a picture is readable only
// together with the colour table in its format block.
inline constexpr GUID MEDIASUBTYPE_RGB4 = dshow::MakeGuid("E436EB79-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB8 = dshow::MakeGuid("E436EB7A-524F-11CE-9F53-0020AF0BA770");
// Sixteen bits a pixel with six for green: the masks are 0xF800 for red, 0x07E0 for green and
// 0x001F for blue.
inline constexpr GUID MEDIASUBTYPE_RGB565 = dshow::MakeGuid("E436EB7B-524F-11CE-9F53-0020AF0BA770");
// Also sixteen bits a pixel, but five for each colour with the top bit unused: 0x7C00, 0x03E0 and
// 0x001F. The bit count alone cannot tell it from RGB565, and reading one as the other shifts red
// and green.
inline constexpr GUID MEDIASUBTYPE_RGB555 = dshow::MakeGuid("E436EB7C-524F-11CE-9F53-0020AF0BA770");
// Bytes lie in the order blue, green, red, and each row is padded to a multiple of four bytes. A
// row of 3 pixels has 9 bytes of colour and takes 12, so width times 3 is not the stride in
// general.
inline constexpr GUID MEDIASUBTYPE_RGB24 = dshow::MakeGuid("E436EB7D-524F-11CE-9F53-0020AF0BA770");
// Four bytes a pixel, with no meaning given to the fourth. It must not be read as alpha; a picture
// with alpha has the separate subtype ARGB32, whose id is from another family and never compares
// equal to this one.
inline constexpr GUID MEDIASUBTYPE_RGB32 = dshow::MakeGuid("E436EB7E-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_ARGB32 = dshow::MakeGuid("773C9AC0-3274-11D0-B724-00AA006C1A01");
// MAKEFOURCC puts the first character in the lowest byte, so 'Y', 'U', 'Y', '2' (0x59, 0x55, 0x59,
// 0x32) gives 0x32595559. In the standard mapping that becomes the first group, before
// 0000-0010-8000-00AA00389B71. Letter case counts: lower case letters would make a different GUID.
inline constexpr GUID MEDIASUBTYPE_YUY2 = com::FourCCGuid(MAKEFOURCC('Y', 'U', 'Y', '2'));
// The packed 4:2:2 formats all use four bytes for two pixels and differ in byte order only: YUY2
// is Y0 U Y1 V, UYVY is U Y0 V Y1 and YVYU is Y0 V Y1 U. A mix-up keeps the buffer size right and
// spoils the picture.
inline constexpr GUID MEDIASUBTYPE_UYVY = com::FourCCGuid(MAKEFOURCC('U', 'Y', 'V', 'Y'));
inline constexpr GUID MEDIASUBTYPE_YVYU = com::FourCCGuid(MAKEFOURCC('Y', 'V', 'Y', 'U'));
inline constexpr GUID MEDIASUBTYPE_AYUV = com::FourCCGuid(MAKEFOURCC('A', 'Y', 'U', 'V'));
inline constexpr GUID MEDIASUBTYPE_Y411 = com::FourCCGuid(MAKEFOURCC('Y', '4', '1', '1'));
inline constexpr GUID MEDIASUBTYPE_Y211 = com::FourCCGuid(MAKEFOURCC('Y', '2', '1', '1'));
// Planar 4:2:0 with the V plane before the U plane. A 4 by 4 picture has 16 bytes of Y, then 4 of
// V and 4 of U, 24 in all or 12 bits a pixel.
inline constexpr GUID MEDIASUBTYPE_YV12 = com::FourCCGuid(MAKEFOURCC('Y', 'V', '1', '2'));
// The same planes and sizes as YV12 but with U before V, so treating one as the other swaps the
// two colour differences.
inline constexpr GUID MEDIASUBTYPE_I420 = com::FourCCGuid(MAKEFOURCC('I', '4', '2', '0'));
// The same memory layout as I420 under another code. The GUIDs differ, so code that accepts the
// layout has to test for both.
inline constexpr GUID MEDIASUBTYPE_IYUV = com::FourCCGuid(MAKEFOURCC('I', 'Y', 'U', 'V'));
// One V and one U sample for each block of 4 by 4 pixels. A 16 by 16 picture takes 256 + 16 + 16 =
// 288 bytes, which is 9 bits a pixel.
inline constexpr GUID MEDIASUBTYPE_YVU9 = com::FourCCGuid(MAKEFOURCC('Y', 'V', 'U', '9'));
inline constexpr GUID MEDIASUBTYPE_IF09 = com::FourCCGuid(MAKEFOURCC('I', 'F', '0', '9'));
// The Y plane is followed by a single plane of alternating U and V bytes. The total size equals
// that of YV12 and I420, but the chroma cannot be copied as two separate planes.
inline constexpr GUID MEDIASUBTYPE_NV12 = com::FourCCGuid(MAKEFOURCC('N', 'V', '1', '2'));

// Subtypes: audio and streams.
inline constexpr GUID MEDIASUBTYPE_PCM = com::FourCCGuid(0x0001);
// Audio subtypes put the wave format tag where a video subtype has its FourCC: tag 3 gives
// 00000003-0000-0010-8000-00AA00389B71. The tag in the WAVEFORMATEX block and this subtype should
// therefore agree.
inline constexpr GUID MEDIASUBTYPE_IEEE_FLOAT = com::FourCCGuid(0x0003);
inline constexpr GUID MEDIASUBTYPE_MP3 = com::FourCCGuid(0x0055);
inline constexpr GUID MEDIASUBTYPE_FLAC = com::FourCCGuid(0xF1AC);
inline constexpr GUID MEDIASUBTYPE_MPEG1Packet = dshow::MakeGuid("E436EB80-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG1Payload = dshow::MakeGuid("E436EB81-524F-11CE-9F53-0020AF0BA770");
// From here to WAVE the subtypes name what a byte stream contains and go with MEDIATYPE_Stream.
// The packet and payload subtypes above describe data already taken out of such a stream.
inline constexpr GUID MEDIASUBTYPE_MPEG1System = dshow::MakeGuid("E436EB84-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG1VideoCD = dshow::MakeGuid("E436EB85-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG1Video = dshow::MakeGuid("E436EB86-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG1Audio = dshow::MakeGuid("E436EB87-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_Avi = dshow::MakeGuid("E436EB88-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_WAVE = dshow::MakeGuid("E436EB8B-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_MPEG2_PROGRAM = dshow::MakeGuid("E06D8022-DB46-11CF-B4D1-00805F6CBBEA");
// A transport stream consists of fixed packets of 188 bytes, while a program stream has packs and
// packets of varying length, so the two need different parsing although their ids differ by one
// digit.
inline constexpr GUID MEDIASUBTYPE_MPEG2_TRANSPORT = dshow::MakeGuid("E06D8023-DB46-11CF-B4D1-00805F6CBBEA");
inline constexpr GUID MEDIASUBTYPE_MPEG2_VIDEO = dshow::MakeGuid("E06D8026-DB46-11CF-B4D1-00805F6CBBEA");
inline constexpr GUID MEDIASUBTYPE_MPEG2_AUDIO = dshow::MakeGuid("E06D802B-DB46-11CF-B4D1-00805F6CBBEA");
inline constexpr GUID MEDIASUBTYPE_DOLBY_AC3 = dshow::MakeGuid("E06D802C-DB46-11CF-B4D1-00805F6CBBEA");
// DVD linear PCM stores its samples high byte first and in its own packing, so it cannot be handed
// on as MEDIASUBTYPE_PCM without conversion.
inline constexpr GUID MEDIASUBTYPE_DVD_LPCM_AUDIO = dshow::MakeGuid("E06D8032-DB46-11CF-B4D1-00805F6CBBEA");
// The pictures of the picture encoders, one finished picture file a sample.
inline constexpr GUID MEDIASUBTYPE_BmpPicture = dshow::MakeGuid("BC9753CB-165B-43D6-9487-1BEB830CDD2E");
inline constexpr GUID MEDIASUBTYPE_GifPicture = dshow::MakeGuid("AC84F6CE-C0B3-47E5-AD4D-2D6A1021B76A");
inline constexpr GUID MEDIASUBTYPE_JpegPicture = dshow::MakeGuid("255DE203-3F9A-495C-A39B-E873986C1B97");

// Format types.
inline constexpr GUID FORMAT_None = dshow::MakeGuid("0F6417D6-C318-11D0-A43F-00A0C9223196");
inline constexpr GUID FORMAT_VideoInfo = dshow::MakeGuid("05589F80-C356-11CE-BF01-00AA0055595A");
// The structure behind this type, VIDEOINFOHEADER2, has its bitmap header at byte 72, against byte
// 48 in VIDEOINFOHEADER. Check the format type before casting the block, or width and height are
// read from the wrong place.
inline constexpr GUID FORMAT_VideoInfo2 = dshow::MakeGuid("F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA");
// The block is a WAVEFORMATEX, whose cbSize counts the extra bytes after the 18 byte structure. A
// copy has to include them, since compressed formats keep their decoder settings there.
inline constexpr GUID FORMAT_WaveFormatEx = dshow::MakeGuid("05589F81-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_MPEGVideo = dshow::MakeGuid("05589F82-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_MPEGStreams = dshow::MakeGuid("05589F83-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_DvInfo = dshow::MakeGuid("05589F84-C356-11CE-BF01-00AA0055595A");
// Its structure begins with a VIDEOINFOHEADER2, whereas the one for FORMAT_MPEGVideo begins with a
// VIDEOINFOHEADER, so the bitmap header offsets differ here too.
inline constexpr GUID FORMAT_MPEG2Video = dshow::MakeGuid("E06D80E3-DB46-11CF-B4D1-00805F6CBBEA");

// Time formats of IMediaSeeking.
inline constexpr GUID TIME_FORMAT_NONE = GUID_NULL;
inline constexpr GUID TIME_FORMAT_FRAME = dshow::MakeGuid("7B785570-8C82-11CF-BC0C-00AA00AC74F6");
inline constexpr GUID TIME_FORMAT_BYTE = dshow::MakeGuid("7B785571-8C82-11CF-BC0C-00AA00AC74F6");
inline constexpr GUID TIME_FORMAT_SAMPLE = dshow::MakeGuid("7B785572-8C82-11CF-BC0C-00AA00AC74F6");
inline constexpr GUID TIME_FORMAT_FIELD = dshow::MakeGuid("7B785573-8C82-11CF-BC0C-00AA00AC74F6");
// Units of 100 nanoseconds, 10,000,000 to the second. Two seconds are 20,000,000 here but 50 in
// TIME_FORMAT_FRAME at 25 frames a second, so a position means nothing without its format.
inline constexpr GUID TIME_FORMAT_MEDIA_TIME = dshow::MakeGuid("7B785574-8C82-11CF-BC0C-00AA00AC74F6");

// The platform's filters of its codec module.
inline constexpr CLSID CLSID_FlcWriter = dshow::MakeGuid("4B7DC760-34AE-4654-8E8B-E720657BCC76");
inline constexpr CLSID CLSID_PictureWriter = dshow::MakeGuid("0ED94708-EE06-426B-B730-25698EEF3C82");
inline constexpr CLSID CLSID_PictureUploadWriter = dshow::MakeGuid("97E431F5-41A2-42A1-9E9A-78C6B914F217");
inline constexpr CLSID CLSID_RealWriter = dshow::MakeGuid("D6227529-BB2F-4281-AAAB-5146344EB3B3");
inline constexpr CLSID CLSID_AudioCdReader = dshow::MakeGuid("A5243ECF-C4AB-42CB-9A4B-EAC90CE0DB19");
inline constexpr CLSID CLSID_FfmpegDecoderSource = dshow::MakeGuid("F5D3F801-5C5A-4156-99B3-CB9372744FA4");
inline constexpr CLSID CLSID_WMAsfReader = dshow::MakeGuid("187463A0-5BB7-11D3-ACBE-0080C75E246E");
inline constexpr CLSID CLSID_WMMediaSource = dshow::MakeGuid("6B6D0800-9ADA-11D0-A520-00A0D10129C0");
inline constexpr CLSID CLSID_DvdNavigator = dshow::MakeGuid("9B8C4620-2C1A-11D0-8493-00A02438AD48");
inline constexpr CLSID CLSID_ACMWrapper = dshow::MakeGuid("6A08CF80-0E18-11CF-A24D-0020AFD79767");
inline constexpr CLSID CLSID_DSoundRender = dshow::MakeGuid("79376820-07D0-11CF-A24D-0020AFD79767");
inline constexpr CLSID CLSID_VideoRenderer = dshow::MakeGuid("70E102B0-5556-11CE-97C0-00AA0055595A");
inline constexpr CLSID CLSID_VideoMixingRenderer = dshow::MakeGuid("B87BEB7B-8D29-423F-AE4D-6582C10175AC");
// A class of its own beside CLSID_VideoMixingRenderer, with an unrelated id. Code that looks for a
// mixing renderer in a graph has to compare with both.
inline constexpr CLSID CLSID_VideoMixingRenderer9 = dshow::MakeGuid("51B4ABF3-748F-4E3B-A276-C828330E926A");
inline constexpr CLSID CLSID_NullRenderer = dshow::MakeGuid("C1F400A4-3F08-11D3-9F0B-006008039E37");
inline constexpr CLSID CLSID_SmartTee = dshow::MakeGuid("CC58E280-8AA1-11D1-B3F1-00AA003761C5");
inline constexpr CLSID CLSID_InfTee = dshow::MakeGuid("F8388A40-D5BB-11D0-BE5A-0080C706568E");
inline constexpr CLSID CLSID_Colour = dshow::MakeGuid("1643E180-90F5-11CE-97D5-00AA0055595A");
inline constexpr CLSID CLSID_AVIDec = dshow::MakeGuid("CF49D4E0-1115-11CE-B03A-0020AF0BA770");
inline constexpr CLSID CLSID_WMAsfWriter = dshow::MakeGuid("7C23220E-55BB-11D3-8B16-00C04FB6BD3D");

// Stock splitters and decoders the engine picks by class id.
inline constexpr CLSID CLSID_AviSplitter = dshow::MakeGuid("1B544C20-FD0B-11CE-8C63-00AA0044B51E");
inline constexpr CLSID CLSID_DVSplitter = dshow::MakeGuid("4EB31670-9FC6-11CF-AF6E-00AA00B67A42");
inline constexpr CLSID CLSID_WavParser = dshow::MakeGuid("D51BD5A1-7548-11CF-A520-0080C77EF58A");
inline constexpr CLSID CLSID_MpegStreamSplitter = dshow::MakeGuid("336475D0-942A-11CE-A870-00AA002FEAB5");
inline constexpr CLSID CLSID_Mpeg2Demultiplexer = dshow::MakeGuid("AFB6C280-2C41-11D3-8A60-0000F81E0E4A");
inline constexpr CLSID CLSID_Mpeg2Splitter = dshow::MakeGuid("3AE86B20-7BE8-11D1-ABE6-00A0C905F375");
inline constexpr CLSID CLSID_3ivxSplitter = dshow::MakeGuid("52B63861-DC93-11CE-A099-00AA00479A58");
inline constexpr CLSID CLSID_DVDecoder = dshow::MakeGuid("B1B77C00-C3E4-11CF-AF79-00AA00B67A42");
// Shares everything after the first group with CLSID_MPEG1AudioDecoder further down (FEB50740
// here, 4A2286E0 there). This one decodes the video.
inline constexpr CLSID CLSID_Mpeg1Decoder = dshow::MakeGuid("FEB50740-7BEF-11CE-9BD9-0000E202599C");
inline constexpr CLSID CLSID_OggSplitter = dshow::MakeGuid("F07E245F-5A1F-4D1E-8BFF-DC31D84A55AB");
inline constexpr CLSID CLSID_MastrokaSplitter = dshow::MakeGuid("149D2E01-C32E-4939-80F6-C07B81015A7A");
inline constexpr CLSID CLSID_FfdShowDecoder = dshow::MakeGuid("04FE9017-F873-410E-871E-AB91661A4EF7");
inline constexpr CLSID CLSID_FfdShowAudioDecoder = dshow::MakeGuid("0F40E1E5-4F79-4988-B1A9-CC98794E6B55");
inline constexpr CLSID CLSID_WMVideoDecoder = dshow::MakeGuid("4FACBBA1-FFD8-4CD7-8228-61E2F65CB1AE");
inline constexpr CLSID CLSID_WMAudioDecoder = dshow::MakeGuid("22E24591-49D0-11D2-BB50-006008320064");
inline constexpr CLSID CLSID_DVVideoEnc = dshow::MakeGuid("13AA3650-BB6F-11D0-AFB9-00AA00B67A42");
// A DMO the platform does not have, and the category it would be listed in.
inline constexpr CLSID CLSID_WMVideoDecoderDMO = dshow::MakeGuid("82D353DF-90BD-4382-8BC2-3F6192B76E34");
// A category to list under, not a class to create, hence GUID and not CLSID. Both names stand for
// the same structure, so the difference informs the reader only.
inline constexpr GUID DMOCATEGORY_VIDEO_DECODER = dshow::MakeGuid("4A69B442-28BE-4991-969C-B500ADF5D8A8");

// The codec module's writers and multiplexers built on FFmpeg.
inline constexpr CLSID CLSID_HalvindMpegWriter = dshow::MakeGuid("3690DD35-542A-482A-A21C-63142EF9BC6F");
inline constexpr CLSID CLSID_FfMpeg1Writer = dshow::MakeGuid("8F3AB018-FD82-43AC-AB53-4B817B671B43");
inline constexpr CLSID CLSID_FfMpeg1VcdWriter = dshow::MakeGuid("40D49235-D247-4A28-BD8D-10BD02CF28FC");
inline constexpr CLSID CLSID_FfMpeg2Writer = dshow::MakeGuid("B2F2296C-712D-42E1-B24E-9E3432B89561");
inline constexpr CLSID CLSID_FfMpeg2SvcdWriter = dshow::MakeGuid("ABC0E20A-182A-48DB-ACBB-FC7B91BD04B5");
inline constexpr CLSID CLSID_FfMpeg2DvdWriter = dshow::MakeGuid("41EA94D1-3C74-4074-A7FF-50323C372074");
inline constexpr CLSID CLSID_FfMpeg4PspWriter = dshow::MakeGuid("2364A99C-24BF-41A4-ADAA-755A542717DC");
inline constexpr CLSID CLSID_FfSwfWriter = dshow::MakeGuid("C61BC27B-83BE-4B6A-9426-2F0A385B15FD");
inline constexpr CLSID CLSID_FfFlvWriter = dshow::MakeGuid("730BC1AE-0CC6-42E9-95B4-2C6DE26C969F");
inline constexpr CLSID CLSID_FfOggMux = dshow::MakeGuid("8CAE96B7-85B1-4605-B23C-17FF5262B296");
inline constexpr CLSID CLSID_FfMatroskaMux = dshow::MakeGuid("1E1299A2-9D42-4F12-8791-D79E376F4143");
inline constexpr CLSID CLSID_FfFlacMux = dshow::MakeGuid("56337D28-6320-4D69-A9E0-D5A5EC8D0E75");
inline constexpr CLSID CLSID_FfAnimatedGifMux = dshow::MakeGuid("D1B215F7-1F2A-4045-A88A-36B44422A986");

// The classes the engine's built-in decoder and splitter tables name; the
// platform's filters answer under those the suite can serve.
inline constexpr CLSID CLSID_MJPEGDecoder = dshow::MakeGuid("301056D0-6DFF-11D2-9EEB-006008039E37");
// This id has the tail of the FourCC subtypes, as do CLSID_Indeo44Decoder, CLSID_DivxDecoder and
// CLSID_XvidMPEG4VideoDecoder. It is still a class id, so keep class ids and subtypes in separate
// lookups.
inline constexpr CLSID CLSID_Indeo51Decoder = dshow::MakeGuid("30355649-0000-0010-8000-00AA00389B71");
inline constexpr CLSID CLSID_Indeo44Decoder = dshow::MakeGuid("31345649-0000-0010-8000-00AA00389B71");
inline constexpr CLSID CLSID_WindowsMediaVideoAdvancedDecoderDMO = dshow::MakeGuid("03BE3AC4-84B7-4E0E-A78D-D3524E60395A");
inline constexpr CLSID CLSID_WindowsMediaScreenDMO = dshow::MakeGuid("7BAFB3B1-D8F4-4279-9253-27DA423108DE");
inline constexpr CLSID CLSID_WindowsMedia8VideoDecoder = dshow::MakeGuid("521FB373-7654-49F2-BDB1-0C6E6660714F");
inline constexpr CLSID CLSID_MPEG4Decoder = dshow::MakeGuid("82CCD3E0-F71A-11D0-9FE5-00609778EA66");
inline constexpr CLSID CLSID_MPEG4VideoDMO = dshow::MakeGuid("F371728A-6052-4D47-827C-D039335DFE0A");
inline constexpr CLSID CLSID_MPEG43VideoDMO = dshow::MakeGuid("CBA9E78B-49A3-49EA-93D4-6BCBA8C4DE07");
inline constexpr CLSID CLSID_MPEG4SVideoDMO = dshow::MakeGuid("2A11BAE2-FE6E-4249-864B-9E9ED6E8DBC2");
inline constexpr CLSID CLSID_3ivxVideoDecoder = dshow::MakeGuid("0E6772C0-DD80-11D4-B58F-A86B66D0611C");
inline constexpr CLSID CLSID_RealVideoDecoder = dshow::MakeGuid("238D0F23-5DC9-45A6-9BE2-666160C324DD");
inline constexpr CLSID CLSID_DivxDecoder = dshow::MakeGuid("78766964-0000-0010-8000-00AA00389B71");
// Equal to CLSID_MPEG4Decoder except for the last four digits, AAAA here and EA66 there.
inline constexpr CLSID CLSID_DivxMPEG4VideoDecoder = dshow::MakeGuid("82CCD3E0-F71A-11D0-9FE5-00609778AAAA");
inline constexpr CLSID CLSID_XvidMPEG4VideoDecoder = dshow::MakeGuid("64697678-0000-0010-8000-00AA00389B71");
inline constexpr CLSID CLSID_RadlightTheoraVideoDecoder = dshow::MakeGuid("E9935DAE-640E-4F2B-9A72-C78525D2ECB9");
inline constexpr CLSID CLSID_VP6VideoDecoder = dshow::MakeGuid("01CFC007-C263-420A-80DC-2988DA4C6105");
inline constexpr CLSID CLSID_VP7VideoDecoder = dshow::MakeGuid("C204438D-6E1A-4309-B09C-0C0F749863AF");
inline constexpr CLSID CLSID_PanasonicMPEG4VideoDecoderDMO = dshow::MakeGuid("482AE847-C2FA-4F73-A4D1-00F976FF5AA5");
inline constexpr CLSID CLSID_MoonlightMPEG2Decoder4 = dshow::MakeGuid("BC4EB321-771F-4E9F-AF67-37C631ECA106");
inline constexpr CLSID CLSID_MoonlightMPEG2Decoder = dshow::MakeGuid("F50B3F13-19C4-11CF-AA9A-02608C9BABA2");
inline constexpr CLSID CLSID_MainConceptMPEG2Decoder = dshow::MakeGuid("2BE4D140-6F2E-4B3A-B0BD-E880917238DC");
inline constexpr CLSID CLSID_CyberlinkVideoDecoder = dshow::MakeGuid("9BC1B781-85E3-11D2-98D0-0080C84E9C39");
inline constexpr CLSID CLSID_FLVVideoDecoder = dshow::MakeGuid("7CEEEECF-3FEE-4548-B529-C254CAF4D182");
inline constexpr CLSID CLSID_MPEGLayer3AudioDecoder = dshow::MakeGuid("38BE3000-DBF4-11D0-860E-00A024CFEF6D");
inline constexpr CLSID CLSID_WindowsMediaAudioDMO = dshow::MakeGuid("2EEB4ADF-4578-4D10-BCA7-BB955F56320A");
inline constexpr CLSID CLSID_WindowsMediaSpeechDMO = dshow::MakeGuid("874131CB-4ECC-443B-8948-746B89595D20");
inline constexpr CLSID CLSID_MainConceptMPEGAudioDecoder = dshow::MakeGuid("2BE4D130-6F2E-4B3A-B0BD-E880917238DC");
inline constexpr CLSID CLSID_MPEG1AudioDecoder = dshow::MakeGuid("4A2286E0-7BEF-11CE-9BD9-0000E202599C");
inline constexpr CLSID CLSID_InterVideoAudioDecoder = dshow::MakeGuid("7E2E0DC1-31FD-11D2-9C21-00104B3801F6");
inline constexpr CLSID CLSID_AC3AudioDecoder = dshow::MakeGuid("A753A1EC-973E-4718-AF8E-A3F554D45C44");
// One digit separates this from CLSID_CoreFlacAudioDecoder: 6AC7C19E here, 6AC7C10E there. A slip
// in it would select the decoder of another format.
inline constexpr CLSID CLSID_CoreAACAudioDecoder = dshow::MakeGuid("6AC7C19E-8CA0-4E3D-9A9F-2881DE29E0AC");
inline constexpr CLSID CLSID_CoreAACAudioDecoder2 = dshow::MakeGuid("5DBB7F32-16AF-41C8-9D4B-7D47654B7650");
inline constexpr CLSID CLSID_RealAudioDecoder = dshow::MakeGuid("941A4793-A705-4312-8DFC-C11CA05F397E");
inline constexpr CLSID CLSID_3ivxAudioDecoder = dshow::MakeGuid("68D0B5CF-3EC6-4113-86DF-8A34456B3A0C");
inline constexpr CLSID CLSID_ACELPAudioDecoder = dshow::MakeGuid("4009F700-AEBA-11D1-8344-00C04FB92EB7");
inline constexpr CLSID CLSID_RadlightVorbisAudioDecoder = dshow::MakeGuid("21336D1A-35E8-4169-A2EF-5D0AC2A37A97");
inline constexpr CLSID CLSID_RadlightSpeexAudioDecoder = dshow::MakeGuid("A2A37EB7-2D72-42D7-AE30-CBDABC12A1CE");
inline constexpr CLSID CLSID_CoreVorbisAudioDecoder = dshow::MakeGuid("0835DC4B-AA01-48C3-A42D-FD62C530A3E1");
inline constexpr CLSID CLSID_OGGVorbisAudioDecoder = dshow::MakeGuid("02391F44-2767-4E6A-A484-9B47B506F3A4");
inline constexpr CLSID CLSID_SharpG726AudioDecoder = dshow::MakeGuid("52003641-6800-11D2-9CF9-00C04FCB385A");
inline constexpr CLSID CLSID_CoreFlacAudioDecoder = dshow::MakeGuid("6AC7C10E-8CA0-4E3D-9A9F-2881DE29E0AC");
inline constexpr CLSID CLSID_TTAAudioDecoder = dshow::MakeGuid("680EF885-41CF-4F81-AA06-B724BC963A31");
inline constexpr CLSID CLSID_WavPackAudioDecoder = dshow::MakeGuid("4B420C26-B393-48B3-8A84-BC60827689E8");
inline constexpr CLSID CLSID_RealMediaSplitter = dshow::MakeGuid("E21BE468-5C18-43EB-B0CC-DB93A847D769");
inline constexpr CLSID CLSID_RadlightOGGSplitter = dshow::MakeGuid("1F6315AD-8396-4D41-94B8-A0FE653B0146");
inline constexpr CLSID CLSID_AC3Splitter = dshow::MakeGuid("280A3020-86CF-11D1-ABE6-00A0C905F375");
inline constexpr CLSID CLSID_FLVSplitter = dshow::MakeGuid("47E792CF-0BBE-4F7A-859C-194B0768650A");
inline constexpr CLSID CLSID_ElecardMPEG2Splitter = dshow::MakeGuid("731B8592-4001-46D4-B1A5-33EC792B4501");
inline constexpr CLSID CLSID_MainConceptMPEG2Splitter = dshow::MakeGuid("2BE4D120-6F2E-4B3A-B0BD-E880917238DC");
inline constexpr CLSID CLSID_PixelaMPEG2Splitter = dshow::MakeGuid("F1388BEE-7140-4CD8-BF10-4565147E2B35");
inline constexpr CLSID CLSID_ASFACMHandler = dshow::MakeGuid("B9D1F321-C401-11D0-A520-000000000000");
// Only the last digit of the first group tells the two handlers apart, 2 here and 1 for
// CLSID_ASFACMHandler; the zeros of the final group are part of both ids.
inline constexpr CLSID CLSID_ASFICMHandler = dshow::MakeGuid("B9D1F322-C401-11D0-A520-000000000000");
inline constexpr CLSID CLSID_RadLightAPEDecoder = dshow::MakeGuid("41FAF0F4-DCEC-4F6A-82D2-56E100F2A8E5");
inline constexpr CLSID CLSID_RadLightMPCDecoder = dshow::MakeGuid("876B9304-359C-42E2-864E-B98B03F33C9D");
inline constexpr CLSID CLSID_RadLightOptimFROGDecoder = dshow::MakeGuid("68D6728A-D715-492A-A57B-8DDA01F4921F");
inline constexpr CLSID CLSID_RadLightTTADecoder = dshow::MakeGuid("30349568-DAB5-4FA9-B254-4D3BA77C7952");
inline constexpr CLSID CLSID_DVRSource = dshow::MakeGuid("C9F5FE02-F851-4EB5-99EE-AD602AF1E619");
inline constexpr CLSID CLSID_Decryptor = dshow::MakeGuid("C4C4C4F2-0049-4E2B-98FB-9537F6CE516D");
// Not the same id as CLSID_CoreFlacAudioDecoder, despite the similar name. A search by one of them
// does not find the other.
inline constexpr CLSID CLSID_CoreFLAC = dshow::MakeGuid("51D9596F-50F7-483D-934F-746378AA8CCC");
inline constexpr CLSID CLSID_SHNDecoder = dshow::MakeGuid("C851B242-69C9-46A5-BF54-9FA1BBFF5F4C");
// The splitter and CLSID_WavPackAudioDecoder are separate classes: one takes the container apart,
// the other decodes what comes out of it.
inline constexpr CLSID CLSID_WavPackSplitter = dshow::MakeGuid("D8CF6A42-3E09-4922-A452-21DFF10BEEBA");
