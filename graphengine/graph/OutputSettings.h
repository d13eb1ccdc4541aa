// What one written file is to be, as one value: the format, the audio and
// video encoding, the declared input, the thumbnail, the path and the upload
// target. The conversion run-time's writer administrators fill it once from
// the media output, the save file and the input file; the file output set
// holds it (its chains rewrite the picture size, the frame rate and the audio
// format while they connect) and hands it to its writer, which takes the
// values its format uses (TakeSettings). Nothing is copied field by field on
// the way, so a value cannot be dropped between the two.
//
// Plain data with the output set's defaults; copying copies everything.
#pragma once

#include "corekit/media/FrameCapture.h"
#include "corekit/media/ImageType.h"
#include "corekit/persist/Handle.h"
#include "corekit/video/AutoVideoConverter.h"
#include "corekit/video/VideoScaler.h"
#include "datakit/CatalogTypes.h"
#include "platform/mfc/CString.h"
#include "uikit/transfer/FileReplace.h"

struct COutputSettings {
  struct Audio {
    int mode = 0;
    int complexity = 1;
    // The input's format as declared by its file; 0 takes the stream's.
    DWORD inSampleRate = 0;
    WORD inChannel = 0;
    WORD inBitsPerSample = 0;
    bool remux = false;
    bool needDoubleBuffer = false;
    CString codecName;
    CString codecDevice;
    bool keepSettings = false;
    DWORD sampleRate = 48000;
    WORD bitsPerSample = 16;
    WORD channelCount = 2;
    EEncoderControl qualityMode = kEncoderCbr;
    DWORD bitrate = 0;
    BYTE quality = 50;
    bool regulateTimecode = true;
  };
  struct Video {
    int mode = 0;
    int complexity = 1;
    // The input's picture as declared by its file; 0 takes the stream's.
    WORD inWidth = 0;
    WORD inHeight = 0;
    double inFrameRate = 0;
    bool inInterlaced = false;
    bool inTopFieldFirst = false;
    // Right and bottom are coordinates, not margins.
    WORD cropLeft = 0;
    WORD cropTop = 0;
    WORD cropRight = 0;
    WORD cropBottom = 0;
    EImageFlip flip = static_cast<EImageFlip>(0);
    EImageRotation rotation = static_cast<EImageRotation>(0);
    bool remux = false;
    bool needDoubleBuffer = false;
    CString codecName;
    CString codecDevice;
    bool greyScale = false;
    bool keepSize = false;
    WORD width = 640;
    WORD height = 480;
    bool keepFrameRate = false;
    double frameRate = 29.97;
    bool regulateTimecode = true;
    double inputAspectRatio = 4.0 / 3.0;
    double outputAspectRatio = 4.0 / 3.0;
    TVideoScaling scaling = static_cast<TVideoScaling>(0);
    EEncoderControl qualityMode = kEncoderQuality;
    DWORD bitrate = 320000;
    BYTE quality = 95;
    DWORD keyFrame = 15;
    WORD latency = 4;
    CHandle settings;
    bool freeScale = false;
  };
  struct Thumbnail {
    EFrameCapture frameCapture = static_cast<EFrameCapture>(0);
    EImageType imageType = static_cast<EImageType>(1002);
    double captureTime = 0.5;
    bool resize = false;
    WORD width = 320;
    WORD height = 240;
    CString filePath;
  };
  struct File {
    CString path;
    bool autoNaming = false;
    EFileReplace option = kFileReplaceAsk;
  };
  struct Ftp {
    short interval = 5;
    CString server;
    CString path;
    CString userName;
    CString password;
    DWORD port = 21;
    bool passive = false;
  };

  ESplitterType splitterType = kSplitterAvi;
  ETvType tvType = kTvNone;
  bool loop = false;
  // Seconds.
  double startTime = 0;
  Audio audio;
  Video video;
  short wmVersion = 8;
  CString wmProfile;
  CString realAudience;
  Thumbnail thumbnail;
  File file;
  Ftp ftp;

  // The audio codec by display and device name; both are kept only when the
  // device name does not contain "Dummy".
  void SetAudioCodec(const char* displayName, const char* deviceName);
  void SetVideoCodec(const char* displayName, const char* deviceName);
  // A quality an encoder takes: 0 becomes 1, 100 and above 99.
  static BYTE LimitQuality(BYTE quality);
};

// Which streams the writer gets, as its output set decided: wanted is what
// the output asks for, taken what its format also carries.
struct COutputStreams {
  bool videoWanted = false;
  bool audioWanted = false;
  bool videoTaken = false;
  bool audioTaken = false;
};
