// The private interfaces of the system's own filters: declared here once for
// the graph layer that calls them and the filter modules that answer them.
//
// The graph layer creates a filter by its class id and configures it through
// these interfaces right after creating it; they are the only bond between the
// two (a filter module includes this header but links no library of ours).
// The method order after IUnknown's is binding for both sides. An interface
// answered under several identifiers has a constant for each; every one gives
// the same interface object.
//
// Contracts shared by every interface:
// - Each is served by a small interface object embedded in its filter (or pin)
//   that forwards QueryInterface, AddRef and Release to the filter's
//   controlling unknown: holding an interface holds the filter.
// - Methods answer S_OK, or E_FAIL for a null out-pointer or a part the filter
//   does not have; they carry plain values, and texts are narrow (UTF-8) and
//   copied by the callee.
// - They are called on the graph layer's thread, mostly before the graph runs;
//   a filter that reads a setting on its streaming thread takes its own lock.
#pragma once

#include <cstdint>

#include "corekit/media/FrameCapture.h"
#include "corekit/media/ImageType.h"
#include "corekit/persist/Handle.h"
#include "corekit/video/ColorFormat.h"
#include "platform/com/unknown.h"
// The tag interfaces are the platform's: sources and writers of platform/ answer them too.
#include "platform/dshow/tag_interfaces.h"

// Video library settings, declared with the scalers (corekit/video).
enum EImageFlip : int32_t;
enum EImageRotation : int32_t;
enum TVideoScaling : int32_t;

// A QuickTime four-character code: its characters, most significant byte first.
typedef DWORD OSType;

// Identifiers.
inline constexpr IID IID_IPassTime = com::MakeGuid("14B1F5FB-E791-4112-8E92-9CEE9479802C");
inline constexpr IID IID_IEncodeRates = com::MakeGuid("F7F6B5CC-D5E5-48A2-8E29-105C3E716001");
inline constexpr IID IID_IFfCodecSelection = com::MakeGuid("E74B0860-853F-431B-9C24-99099B3D519C");
inline constexpr IID IID_IMpegWriterSettings = com::MakeGuid("CCEE78F1-BE2F-47BD-B45A-9B6722C694DF");
inline constexpr IID IID_IAnimatedGifMux = com::MakeGuid("C3BD0786-7CFE-479D-AF30-34518F520B19");
inline constexpr IID IID_IOutputColorFormat = com::MakeGuid("B3EC38F4-227E-4320-8F39-E955F7DEA869");
inline constexpr IID IID_IColorFormatOptions = com::MakeGuid("C97C92CC-2218-4E2C-A8A4-4B3C4612B4A4");
inline constexpr IID IID_IGreyScale = com::MakeGuid("29531769-3DA8-4214-8CDA-B09142FF78B1");
inline constexpr IID IID_IVideoScaling = com::MakeGuid("F82CC9E1-20E1-4A63-9B93-5A0310C0BDC4");
inline constexpr IID IID_IVideoTransform = com::MakeGuid("032EA767-DB71-4177-8AD4-CADEEEE64277");
inline constexpr IID IID_IVideoPlacement = com::MakeGuid("F6D7D923-5348-4E0B-948C-3CCA8DE44CC8");
inline constexpr IID IID_IPictureAspectRatio = com::MakeGuid("492DF120-EC10-4A12-899B-D13DD1F9D58D");
inline constexpr IID IID_ISnapShot = com::MakeGuid("F1AEEED4-64B6-47FC-8376-B6E4D8B3C871");   // grab
inline constexpr IID IID_ISnapShot2 = com::MakeGuid("F810966F-BA9D-4AD9-8A92-82E8CB4A9940");  // scaled grab
inline constexpr IID IID_ISnapShotSettings = com::MakeGuid("5CB65709-5207-4331-966C-4EEC99C01B03");
inline constexpr IID IID_ITimeStamp = com::MakeGuid("33401786-4E29-4E27-964A-72A75D731F07");
inline constexpr IID IID_I3dMixer = com::MakeGuid("DF83EFF6-E4A3-47F4-A705-DB17AE48D781");
inline constexpr IID IID_I3dMixer2 = com::MakeGuid("51F6CDF6-4615-4334-9382-C335A3706469");
inline constexpr IID IID_I3dMixer3 = com::MakeGuid("D77449D2-F082-47FC-ABF4-F633D728B5D1");
inline constexpr IID IID_IPulseRegulator = com::MakeGuid("5CAE980B-D089-4E6F-A1A7-BD7E7B819488");
inline constexpr IID IID_IPulseRegulator2 = com::MakeGuid("3A497A22-185E-443A-BC65-71D56AF7720C");
inline constexpr IID IID_IPulseRegulator3 = com::MakeGuid("793200F0-29A2-44FA-9B32-18E3A44B8BA8");
inline constexpr IID IID_ITimeChange = com::MakeGuid("C08DF14C-D5B7-4DE0-AF1F-5746A05E6C57");
inline constexpr IID IID_ITimeDropper = com::MakeGuid("EF1DFF84-C864-40CA-A381-53770A75AA03");
inline constexpr IID IID_ITimeShifter = com::MakeGuid("CC3FDE15-29D1-45E1-874D-D441849B6BF2");
inline constexpr IID IID_ISampleCount = com::MakeGuid("FCA930CA-9896-4218-8C62-E2A904ED4B4B");
inline constexpr IID IID_IBlockSample = com::MakeGuid("4B62BAA9-412F-4336-8F4F-73C19A27DEF0");
inline constexpr IID IID_ILameDllPath = com::MakeGuid("5133CD32-87C0-4316-AA16-33F7B6AE2AAF");
inline constexpr IID IID_IEncoderQuality = com::MakeGuid("1E9CEA42-342A-4A10-AAC7-3C023C9CFA7A");
inline constexpr IID IID_IVideoPostback = com::MakeGuid("95A831A0-9DDD-4776-96E6-EE60B874A6A8");
inline constexpr IID IID_IVideoPostbackHandler = com::MakeGuid("8BE58398-96E2-4DBA-92A8-75945A1B6516");
inline constexpr IID IID_IMultiFileSource = com::MakeGuid("F64C56A0-75AC-4914-B25B-EFE53B288C83");
inline constexpr IID IID_IVideoTestSource = com::MakeGuid("DD25951F-784B-40FF-84BC-034D1FD4A3C0");
inline constexpr IID IID_IVideoTestSource2 = com::MakeGuid("AE211160-03BA-40B1-BD9A-D73C81384889");
inline constexpr IID IID_IQtExportConfig = com::MakeGuid("2B7EA43D-2C24-4F12-AC59-CF16464E156E");
inline constexpr IID IID_IQtExportDialog = com::MakeGuid("BDF03CD7-B30C-415F-ADE4-EE480759018B");
inline constexpr IID IID_IQtExportRates = com::MakeGuid("2EEABF84-0098-485B-B908-67C914CBD67A");
inline constexpr IID IID_IQtExportSettings = com::MakeGuid("023A4094-DE14-4848-98D6-885F2E63F3D4");
inline constexpr IID IID_IQtExportSubtype = com::MakeGuid("27CB336B-8954-4967-A927-F44ABB58447B");
inline constexpr IID IID_IQtAudioInputSettings = com::MakeGuid("B8EE74C8-7EAE-4016-907D-4F8D3818F95E");
inline constexpr IID IID_IQtVideoInputSettings = com::MakeGuid("F591EA94-5DBA-47C1-9947-E7678A60CC7F");
inline constexpr IID IID_IQtVideoInputSettingsEx = com::MakeGuid("47A9025F-1851-4044-9B65-C15B18BDC11A");
inline constexpr IID IID_IQtDecoderOption = com::MakeGuid("C04A6E89-0012-49BD-A64E-92F173F19EE0");

// How far a stream has got, in seconds of stream time (a filter or a pin).
class IPassTime : public IUnknown {
 public:
  virtual HRESULT GetPassTime(double* seconds) = 0;
};

// Quality (0-100) and bit rates (bits per second) of an exporting filter.
class IEncodeRates : public IUnknown {
 public:
  virtual HRESULT SetQuality(int quality) = 0;
  virtual HRESULT GetQuality(BYTE* quality) = 0;
  virtual HRESULT SetVideoBitRate(int bitsPerSecond) = 0;
  virtual HRESULT GetVideoBitRate(int* bitsPerSecond) = 0;
  virtual HRESULT SetAudioBitRate(int bitsPerSecond) = 0;
  virtual HRESULT GetAudioBitRate(int* bitsPerSecond) = 0;
};

// The codecs an ffmpeg-family writer encodes with: the format codes of the
// back-end loader's codec lists (FFmpeg's codec numbers; 0: the writer's
// own choice). A code the writer's format cannot carry is refused
// (E_INVALIDARG) and the choice stays as it was.
class IFfCodecSelection : public IUnknown {
 public:
  virtual HRESULT SetVideoCodec(ULONG format) = 0;
  virtual HRESULT GetVideoCodec(ULONG* format) = 0;
  virtual HRESULT SetAudioCodec(ULONG format) = 0;
  virtual HRESULT GetAudioCodec(ULONG* format) = 0;
};

// The MPEG writer's settings besides its rates (IEncodeRates: quality 0-100,
// the two bit rates). Format: 300 MPEG-1, 310 VCD, 400 MPEG-2, 410 SVCD,
// 420 DVD; TV type 1 NTSC, 2 PAL; stream layout 0 video and audio, 1 video
// only, 2 audio only; bitrate mode an EEncoderControl (1: by quality, else
// by bitrate); the stream code the format and TV type select (0 MPEG-1,
// 1 VCD PAL, 2 MPEG-2, 3 SVCD PAL, 4 DVD PAL, 5 VCD NTSC, 6 SVCD NTSC,
// 7 DVD NTSC), which the writer follows over the format when given.
// Values out of range are refused (E_INVALIDARG).
class IMpegWriterSettings : public IUnknown {
 public:
  // The formats, the output format numbers of the writer's rows.
  enum EFormat : int {
    kMpeg1 = 300,
    kMpeg1Vcd = 310,
    kMpeg2 = 400,
    kMpeg2Svcd = 410,
    kMpeg2Dvd = 420,
  };

  virtual HRESULT SetFormat(int format) = 0;
  virtual HRESULT SetTvType(int type) = 0;
  virtual HRESULT SetStreamLayout(int layout) = 0;
  virtual HRESULT SetPictureSize(int width, int height) = 0;
  virtual HRESULT SetVideoBitrateMode(int mode) = 0;
  virtual HRESULT SetSampleRate(int rate) = 0;
  virtual HRESULT SetStreamCode(int code) = 0;
  virtual HRESULT GetStreamCode(int* code) = 0;
};

// The animated GIF multiplexer's one setting: the animation repeats for ever
// (true) or plays once; it takes effect at the next run.
class IAnimatedGifMux : public IUnknown {
 public:
  virtual HRESULT SetLoop(bool loop) = 0;
};

// The colour format a converter must put out (an EColorFormat; 0 = free).
class IOutputColorFormat : public IUnknown {
 public:
  virtual HRESULT SetOutputColor(int format) = 0;
  virtual HRESULT GetOutputColor(int* format) = 0;
};

// Which output types a converter offers: only RGB formats, and whether
// VIDEOINFOHEADER2 types are among them.
class IColorFormatOptions : public IUnknown {
 public:
  virtual HRESULT SetRgbOnly(bool rgbOnly) = 0;
  virtual HRESULT GetRgbOnly(bool* rgbOnly) = 0;
  virtual HRESULT SetAllowVideoInfo2(bool allow) = 0;
  virtual HRESULT GetAllowVideoInfo2(bool* allow) = 0;
};

class IGreyScale : public IUnknown {
 public:
  virtual HRESULT SetGreyScale(bool greyScale) = 0;
  virtual HRESULT GetGreyScale(bool* greyScale) = 0;
};

// Target size and aspect ratios of a colour converter.
class IVideoScaling : public IUnknown {
 public:
  virtual HRESULT SetKeepInputSize(bool keep) = 0;
  virtual HRESULT SetTargetWidth(int width) = 0;
  virtual HRESULT SetTargetHeight(int height) = 0;
  virtual HRESULT SetKeepInputAspectRatio(bool keep) = 0;
  virtual HRESULT SetKeepOutputAspectRatio(bool keep) = 0;
  virtual HRESULT SetInputAspectRatio(double ratio) = 0;
  virtual HRESULT SetOutputAspectRatio(double ratio) = 0;
  virtual HRESULT SetVideoScaling(TVideoScaling scaling) = 0;
  virtual HRESULT GetKeepInputSize(bool* keep) = 0;
  virtual HRESULT GetTargetWidth(short* width) = 0;
  virtual HRESULT GetTargetHeight(short* height) = 0;
  virtual HRESULT GetKeepInputAspectRatio(bool* keep) = 0;
  virtual HRESULT GetKeepOutputAspectRatio(bool* keep) = 0;
  virtual HRESULT GetInputAspectRatio(double* ratio) = 0;
  virtual HRESULT GetOutputAspectRatio(double* ratio) = 0;
  virtual HRESULT GetVideoScaling(int* scaling) = 0;
};

class IVideoTransform : public IUnknown {
 public:
  virtual HRESULT SetImageFlip(EImageFlip flip) = 0;
  virtual HRESULT GetImageFlip(int* flip) = 0;
  virtual HRESULT SetImageRotation(EImageRotation rotation) = 0;
  virtual HRESULT GetImageRotation(int* rotation) = 0;
};

// The part of the input picture used and where it goes in the output image of
// the video scaler, in pixels.
class IVideoPlacement : public IUnknown {
 public:
  virtual HRESULT SetInputX(USHORT x) = 0;
  virtual HRESULT SetInputY(USHORT y) = 0;
  virtual HRESULT SetInputWidth(USHORT width) = 0;
  virtual HRESULT SetInputHeight(USHORT height) = 0;
  virtual HRESULT SetOutputX(USHORT x) = 0;
  virtual HRESULT SetOutputY(USHORT y) = 0;
  virtual HRESULT SetOutputWidth(USHORT width) = 0;
  virtual HRESULT SetOutputHeight(USHORT height) = 0;
  virtual HRESULT SetTargetWidth(USHORT width) = 0;
  virtual HRESULT SetTargetHeight(USHORT height) = 0;
  virtual HRESULT GetInputX(USHORT* x) = 0;
  virtual HRESULT GetInputY(USHORT* y) = 0;
  virtual HRESULT GetInputWidth(USHORT* width) = 0;
  virtual HRESULT GetInputHeight(USHORT* height) = 0;
  virtual HRESULT GetOutputX(USHORT* x) = 0;
  virtual HRESULT GetOutputY(USHORT* y) = 0;
  virtual HRESULT GetOutputWidth(USHORT* width) = 0;
  virtual HRESULT GetOutputHeight(USHORT* height) = 0;
  virtual HRESULT GetTargetWidth(USHORT* width) = 0;
  virtual HRESULT GetTargetHeight(USHORT* height) = 0;
};

class IPictureAspectRatio : public IUnknown {
 public:
  virtual HRESULT SetPictureAspectRatio(double ratio) = 0;
  virtual HRESULT GetPictureAspectRatio(double* ratio) = 0;
};

// Still pictures of the current frame (32-bit RGB). A picture is a block the
// filter allocates; the caller gives it back with FreeSnapShot. Answered
// under IID_ISnapShot and IID_ISnapShot2.
class ISnapShot : public IUnknown {
 public:
  virtual HRESULT GetSnapShot(BYTE** picture, USHORT* width, USHORT* height, int* size) = 0;
  // Width or height 0: the input's size.
  virtual HRESULT GetSnapShotSized(BYTE** picture, USHORT width, USHORT height, int* size) = 0;
  virtual HRESULT FreeSnapShot(BYTE* picture) = 0;
};

class ISnapShotSettings : public IUnknown {
 public:
  virtual HRESULT SetMode(EFrameCapture mode) = 0;
  virtual HRESULT GetMode(int* mode) = 0;
  virtual HRESULT SetImageType(EImageType type) = 0;
  virtual HRESULT GetImageType(int* type) = 0;
  virtual HRESULT SetTime(double seconds) = 0;
  virtual HRESULT GetTime(double* seconds) = 0;
  virtual HRESULT SetUseSize(bool useSize) = 0;
  virtual HRESULT GetUseSize(bool* useSize) = 0;
  virtual HRESULT SetWidth(USHORT width) = 0;
  virtual HRESULT GetWidth(USHORT* width) = 0;
  virtual HRESULT SetHeight(USHORT height) = 0;
  virtual HRESULT GetHeight(USHORT* height) = 0;
  virtual HRESULT SetFileName(const char* fileName) = 0;
  // The buffer holds at least MAX_PATH bytes.
  virtual HRESULT GetFileName(char* fileName) = 0;
  // Writes one picture file of the given type.
  virtual HRESULT SaveImage(const BYTE* picture, int size, USHORT width, USHORT height, EColorFormat format,
                            EImageType type, const char* fileName) = 0;
};

class ITimeStamp : public IUnknown {
 public:
  virtual HRESULT SetEnabled(int enabled) = 0;
  virtual HRESULT GetEnabled(bool* enabled) = 0;
};

// Stereo mixing of two video inputs. Answered under IID_I3dMixer, IID_I3dMixer2
// and IID_I3dMixer3.
class I3dMixer : public IUnknown {
 public:
  virtual HRESULT SetMode(int mode) = 0;
  virtual HRESULT GetMode(int* mode) = 0;
  virtual HRESULT SetStereoFamily(int family) = 0;
  virtual HRESULT GetStereoFamily(int* family) = 0;
  virtual HRESULT SetLayout(int layout) = 0;
  virtual HRESULT GetLayout(int* layout) = 0;
  virtual HRESULT SetPairing(int pairing) = 0;
  virtual HRESULT GetPairing(int* pairing) = 0;
};

// Frame rate regulation (frames per second). Answered under IID_IPulseRegulator,
// IID_IPulseRegulator2 and IID_IPulseRegulator3.
class IPulseRegulator : public IUnknown {
 public:
  virtual HRESULT SetFrameRate(double framesPerSecond) = 0;
  virtual HRESULT GetFrameRate(double* framesPerSecond) = 0;
  // True: constant frame rate; false: retiming.
  virtual HRESULT SetRegulate(bool regulate) = 0;
  virtual HRESULT SetPassThrough(bool passThrough) = 0;
};

class ITimeChange : public IUnknown {
 public:
  virtual HRESULT SetMode(LONG mode) = 0;
  virtual HRESULT GetMode(LONG* mode) = 0;
  virtual HRESULT SetFactor(double factor) = 0;
  virtual HRESULT GetFactor(double* factor) = 0;
};

class ITimeDropper : public IUnknown {
 public:
  virtual HRESULT Rebase() = 0;
  virtual HRESULT SetContinuous(bool continuous) = 0;
};

class ITimeShifter : public IUnknown {
 public:
  // In 100-ns units.
  virtual HRESULT SetShift(double shift) = 0;
};

class ISampleCount : public IUnknown {
 public:
  virtual HRESULT ResetSampleCount() = 0;
  virtual HRESULT GetSampleCount(ULONG* count) = 0;
};

class IBlockSample : public IUnknown {
 public:
  virtual HRESULT SetBlockSample(bool block) = 0;
  virtual HRESULT GetBlockSample(bool* block) = 0;
};

// The path of the LAME encoder library the filter loads when streaming starts.
class ILameDllPath : public IUnknown {
 public:
  virtual HRESULT SetDllPath(const char* path) = 0;
};

// Quality of the picture encoders, 0-100.
class IEncoderQuality : public IUnknown {
 public:
  virtual HRESULT SetQuality(BYTE quality) = 0;
  virtual HRESULT GetQuality(BYTE* quality) = 0;
};

// The caller's side of the video postback: receives every frame on the
// filter's streaming thread; the result is ignored.
class IVideoPostbackHandler : public IUnknown {
 public:
  virtual HRESULT ProcessImage(const unsigned char* data, ULONG length, EColorFormat format, bool topDown,
                               USHORT imageWidth, USHORT imageHeight, USHORT bufferWidth, USHORT bufferHeight) = 0;
};

// The video postback filter: hands every frame to a handler and encodes a
// frame into a picture.
class IVideoPostback : public IUnknown {
 public:
  // The handler that receives every frame from now on (null: none); no
  // reference is counted.
  virtual HRESULT SetPostbackHandler(IVideoPostbackHandler* handler) = 0;
  // The frame encoded into a picture of the type, quality (0 to 100) and size
  // in picture; an empty picture means none.
  virtual HRESULT EncodeImage(const unsigned char* data, ULONG length, EColorFormat format, bool topDown,
                              USHORT imageWidth, USHORT imageHeight, USHORT bufferWidth, USHORT bufferHeight,
                              EImageType type, unsigned char quality, USHORT pictureWidth, USHORT pictureHeight,
                              CHandle& picture) = 0;
};

// The files a multi-file reader joins into one stream, and the byte range of
// it that is read (end 0: up to the end of the last file).
class IMultiFileSource : public IUnknown {
 public:
  virtual HRESULT AddFile(const char* path) = 0;
  virtual HRESULT ClearFiles() = 0;
  virtual HRESULT SetStart(LONGLONG position) = 0;
  virtual HRESULT GetStart(LONGLONG* position) = 0;
  virtual HRESULT SetEnd(LONGLONG position) = 0;
  virtual HRESULT GetEnd(LONGLONG* position) = 0;
};

// Answered under IID_IVideoTestSource and IID_IVideoTestSource2.
class IVideoTestSource : public IUnknown {
 public:
  virtual HRESULT SetStandardSizes(bool standard) = 0;
  virtual HRESULT GetStandardSizes(bool* standard) = 0;
  // 0 or one of 1, 2, 4, 8, 16, 32, 64.
  virtual HRESULT SetSizeStep(BYTE step) = 0;
  virtual HRESULT GetSizeStep(BYTE* step) = 0;
};

// The export filters' interface chain: each interface extends the one before.
// The configuration methods succeed without effect; the first is given the
// export settings bytes.
class IQtExportConfig : public IUnknown {
 public:
  virtual HRESULT SetConfigData(const BYTE* data, LONG length) = 0;
  virtual HRESULT SetConfigOption(LONG value) = 0;
  virtual HRESULT SetConfigOption2(LONG value) = 0;
};

class IQtExportDialog : public IQtExportConfig {
 public:
  virtual HRESULT ShowSettingsDialog() = 0;
  virtual HRESULT SetWaitForData(bool wait) = 0;
};

class IQtExportRates : public IQtExportDialog {
 public:
  virtual HRESULT SetVideoBitRate(LONG bitsPerSecond) = 0;
  virtual HRESULT GetVideoBitRate(LONG* bitsPerSecond) = 0;
  virtual HRESULT SetVideoQuality(BYTE percent) = 0;
  virtual HRESULT GetVideoQuality(BYTE* percent) = 0;
  virtual HRESULT SetAudioBitRate(LONG bitsPerSecond) = 0;
  virtual HRESULT GetAudioBitRate(LONG* bitsPerSecond) = 0;
};

// The export component's settings as an opaque block. GetSettings with a null
// buffer reports the length only.
class IQtExportSettings : public IUnknown {
 public:
  virtual HRESULT GetExporterSubtype(OSType* subtype) = 0;
  virtual HRESULT SetSettings(const BYTE* data, LONG length) = 0;
  virtual HRESULT GetSettings(BYTE* data, LONG* length) = 0;
};

class IQtExportSubtype : public IUnknown {
 public:
  virtual HRESULT GetExporterSubtype(OSType* subtype) = 0;
};

// The codec of an export filter's audio input (-1: the pin gets no track).
class IQtAudioInputSettings : public IUnknown {
 public:
  virtual HRESULT SetCodecType(OSType codec) = 0;
  virtual HRESULT SetFlag(BYTE flag) = 0;
  virtual HRESULT GetCodecType(OSType* codec) = 0;
  virtual HRESULT GetFlag(BYTE* flag) = 0;
};

// The QuickTime Encoder's audio input: the same interface under the same id,
// with the Encoder's names for its slots: the four-character format of the
// movie's sound track ('sowt' until set; 'ima4', 'mp4a' ... compress) and the
// sound output flag.
inline constexpr IID IID_IQtAudioEncoderSettings = IID_IQtAudioInputSettings;
class IQtAudioEncoderSettings : public IQtAudioInputSettings {
 public:
  HRESULT SetFormat(OSType format) { return SetCodecType(format); }
  HRESULT SetOutputFlag(bool flag) { return SetFlag(flag ? 1 : 0); }
  HRESULT GetFormat(OSType* format) { return GetCodecType(format); }
  HRESULT GetOutputFlag(bool* flag) {
    if (!flag) return E_POINTER;
    BYTE value = 0;
    const HRESULT result = GetFlag(&value);
    *flag = value != 0;
    return result;
  }
};

// The codec of an export filter's video input (-1: the pin gets no track).
// Answered under IID_IQtVideoInputSettings and IID_IQtVideoInputSettingsEx.
class IQtVideoInputSettings : public IUnknown {
 public:
  virtual HRESULT SetCodecType(OSType codec) = 0;
  virtual HRESULT SetQuality(BYTE percent) = 0;
  virtual HRESULT GetCodecType(OSType* codec) = 0;
  virtual HRESULT GetQuality(BYTE* percent) = 0;
  virtual HRESULT SetBitRate(LONG bitsPerSecond) = 0;
  virtual HRESULT GetBitRate(LONG* bitsPerSecond) = 0;
};
typedef IQtVideoInputSettings IQtVideoInputSettingsEx;

// The QuickTime Encoder's video input: the input settings, then the
// key-frame interval (frames) and the standard compression's settings block.
// GetSettings reports the block's length and, when it is not 0, copies the
// block into `data`, which must hold that many bytes. Answered under
// IID_IQtVideoInputSettings, IID_IQtVideoInputSettingsEx and
// IID_IQtVideoEncoderSettings3.
inline constexpr IID IID_IQtVideoEncoderSettings3 = com::MakeGuid("AAB147F4-63EC-4F1A-93C3-73C6E4118D3F");
class IQtVideoEncoderSettings : public IQtVideoInputSettings {
 public:
  virtual HRESULT SetKeyFrameRate(LONG frames) = 0;
  virtual HRESULT GetKeyFrameRate(LONG* frames) = 0;
  virtual HRESULT SetSettings(const BYTE* data, LONG length) = 0;
  virtual HRESULT GetSettings(BYTE* data, LONG* length) = 0;
};

class IQtDecoderOption : public IUnknown {
 public:
  virtual HRESULT SetQuickTimeBlock(bool block) = 0;
};

// ---- The RealMedia writer ---------------------------------------------------

inline constexpr IID IID_IRealAudienceSettings = com::MakeGuid("D23872BF-C3B7-49AB-AFE1-F52BE9189BFF");
inline constexpr IID IID_IRealVideoSettings = com::MakeGuid("ABAF5321-EBBA-4E28-946A-4A95181DFE80");
inline constexpr IID IID_IRealAudioSettings = com::MakeGuid("E18F30E7-B804-4C94-9596-5C9F97EEED20");

// The target audience: a profile name of the RealMedia profile library
// (E_INVALIDARG for a name it does not list, which leaves the one before;
// empty: its first profile that fits the streams), and whether the graph
// records live.
class IRealAudienceSettings : public IUnknown {
 public:
  virtual HRESULT SetAudience(const char* name) = 0;
  // Copies the name into `name` (`size` bytes with the terminator).
  virtual HRESULT GetAudience(char* name, int size) = 0;
  virtual HRESULT SetLiveCapture(bool live) = 0;
  virtual HRESULT GetLiveCapture(bool* live) = 0;
};

// The video encoding: complexity 0 (fast) .. 2 (best), mode 0 normal,
// 1 smoothest motion, 2 sharpest picture, 3 slide show; the key-frame
// interval in seconds and the latency (seconds of delay a player buffers).
class IRealVideoSettings : public IUnknown {
 public:
  virtual HRESULT SetComplexity(int complexity) = 0;
  virtual HRESULT GetComplexity(int* complexity) = 0;
  virtual HRESULT SetMode(int mode) = 0;
  virtual HRESULT GetMode(int* mode) = 0;
  virtual HRESULT SetKeyFrameInterval(DWORD seconds) = 0;
  virtual HRESULT GetKeyFrameInterval(DWORD* seconds) = 0;
  virtual HRESULT SetLatency(WORD seconds) = 0;
  virtual HRESULT GetLatency(WORD* seconds) = 0;
};

// The audio encoding: complexity 0..2 and mode 0 voice, 1 music.
class IRealAudioSettings : public IUnknown {
 public:
  virtual HRESULT SetComplexity(int complexity) = 0;
  virtual HRESULT GetComplexity(int* complexity) = 0;
  virtual HRESULT SetMode(int mode) = 0;
  virtual HRESULT GetMode(int* mode) = 0;
};

// ---- The picture upload writer ---------------------------------------------

inline constexpr IID IID_IWriteCallback = com::MakeGuid("9623B49C-C87E-4B34-876B-6085C8A4E047");

// Where a writer without a file hands what it writes: every complete block
// (one picture) goes to the callback with the context, on the streaming
// thread. A false answer drops the block (the writer goes on).
typedef bool (*WriteCallbackFunction)(void* context, const unsigned char* data, ULONG length);
class IWriteCallback : public IUnknown {
 public:
  virtual HRESULT SetContext(void* context) = 0;
  virtual HRESULT SetCallback(WriteCallbackFunction callback) = 0;
};
