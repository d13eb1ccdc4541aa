// Inside the runtime: a profile and its streams as plain values, the objects
// that hand them out through the runtime's interfaces, their text form, and
// the codecs this runtime encodes with (FFmpeg's WMV and WMA encoders).
//
// Values are read back from any profile or stream configuration through the
// interfaces alone (ReadProfile, ReadStream): a profile made by another copy
// of the runtime (the runtime module and a process that links the writer)
// reads the same.
#pragma once

#include <string>
#include <vector>

#include "platform/wmf/wmsdk.h"

namespace wmf {

struct Property {
  std::u16string name;
  WMT_ATTR_DATATYPE type = WMT_TYPE_DWORD;
  std::vector<BYTE> value;
};

struct StreamData {
  GUID major = GUID_NULL;
  WORD number = 0;
  DWORD bitrate = 0;
  DWORD bufferWindow = 5000;
  LONGLONG keyFrameSpacing = 80000000;  // video
  DWORD quality = 75;                   // video
  GUID subtype = GUID_NULL;
  BOOL fixedSizeSamples = FALSE;
  BOOL temporalCompression = FALSE;
  ULONG sampleSize = 0;
  GUID formatType = GUID_NULL;
  std::vector<BYTE> format;
  std::vector<Property> properties;

  bool IsVideo() const { return major == WMMEDIATYPE_Video; }
  bool IsAudio() const { return major == WMMEDIATYPE_Audio; }
  // The format block when it is of that kind and long enough; else null.
  const VIDEOINFOHEADER* Video() const;
  const WAVEFORMATEX* Wave() const;
  const Property* Find(const char16_t* name) const;
  void Set(const char16_t* name, WMT_ATTR_DATATYPE type, const void* value, size_t size);
  // A DWORD or BOOL property, or `otherwise`.
  DWORD Number(const char16_t* name, DWORD otherwise) const;
};

struct ProfileData {
  WMT_VERSION version = WMT_VER_9_0;
  std::u16string name;
  std::vector<StreamData> streams;
};

// Whether the stream is one a profile may hold: a video stream with a video
// format block of a sane picture, or an audio stream with a whole wave format.
bool IsWellFormed(const StreamData& stream);

// New objects (one reference, the caller's).
IWMStreamConfig* NewStreamConfig(const StreamData& stream);
IWMProfile* NewProfile(const ProfileData& profile);

bool ReadStream(IWMStreamConfig* config, StreamData* stream);
bool ReadProfile(IWMProfile* profile, ProfileData* data);

// The text form (an XML document, UTF-16). Reading refuses anything malformed:
// bad XML, unknown stream kinds, format blocks that do not fit their kind,
// duplicate stream numbers, more than 63 streams.
std::u16string ProfileToText(const ProfileData& profile);
bool ProfileFromText(const char16_t* text, ProfileData* profile);

// ---- The codecs --------------------------------------------------------

struct VideoCodec {
  const char* name;     // the runtime's codec name
  const char* encoder;  // FFmpeg's
  DWORD fourcc;
};
struct AudioCodec {
  const char* name;
  const char* encoder;
  WORD tag;  // the wave format tag
};
struct AudioFormat {
  StreamData stream;
  std::u16string description;
};

const std::vector<VideoCodec>& VideoCodecs();
const std::vector<AudioCodec>& AudioCodecs();
const VideoCodec* FindVideoCodec(DWORD fourcc);
const AudioCodec* FindAudioCodec(WORD tag);
// The one format of a video codec: 320 x 240, 29.97 pictures a second, 320 kbit/s.
StreamData VideoFormat(const VideoCodec& codec);
// The formats of an audio codec (constant bit rate), in the order listed;
// only those the encoder opens with. Made once.
const std::vector<AudioFormat>& AudioFormats(size_t codec);
// A stream of the audio codec for rate, channels and bit rate (the encoder's
// block alignment and codec data); false when the encoder refuses them.
bool MakeAudioStream(const AudioCodec& codec, DWORD rate, WORD channels, DWORD bitrate, StreamData* stream);

// The system profiles of a version (4, 7, 8 and 9 have some; others none).
std::vector<ProfileData> SystemProfiles(WMT_VERSION version);

// Copies a UTF-16 text with its zero into a caller's buffer by the runtime's
// length rule.
HRESULT CopyText(const std::u16string& text, WCHAR* out, DWORD* length);

}  // namespace wmf
