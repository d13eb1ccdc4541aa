/*
 * Decides whether a file can be copied instead of converted. Fits takes the selected audio and
 * video tracks, checks each codec against the container's list and each figure against the rule's
 * bounds, and compares the whole file's bitrate last. The first check that fails ends it. In most
 * bounds 0 means no limit, so missing stream figures are refused separately.
 */
#include "studioui/runtime/CopyFit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/TargetConversion.h"
#include "mediamodel/VideoTrack.h"
#include "winkit/FileUtils.h"

namespace {

// Upper-cases the code byte by byte, each staying in its place, so "avc1" and "AVC1" compare
// equal.
ULONG Upper(ULONG fourcc) {
  ULONG out = 0;
  for (int i = 0; i < 4; ++i)
    out |= ULONG(std::toupper(int((fourcc >> (8 * i)) & 0xFF))) << (8 * i);
  return out;
}

// Whether a nonzero code is one of a list that 0 ends.
template <size_t N>
bool Listed(ULONG code, const std::array<ULONG, N>& list) {
  // Without the test for 0, an unread codec would match the 0 that ends the list.
  return code != 0 && std::find(list.begin(), list.end(), code) != list.end();
}

bool AudioCodecFits(ULONG code, ESplitterType container) {
  return Listed(code, CFormatTypes::Describe(container).copyAudioCodes);
}

bool VideoCodecFits(ULONG code, ESplitterType container) {
  // The list has to hold upper-case codes, as only the track's code is raised; audio codes are
  // compared unchanged.
  return Listed(Upper(code), CFormatTypes::Describe(container).copyVideoCodes);
}

// Within [low, high]; a bound of 0 is none.
template <class T>
bool Within(T value, T low, T high) {
  return (low == 0 || value >= low) && (high == 0 || value <= high);
}

bool AudioFits(CAudioTrack& track, CTargetConversion& rule, ESplitterType container) {
  if (!AudioCodecFits(track.GetFourcc(), container)) return false;
  CAudioInfo2& in = track.GetAudioInfo();
  CAudioInfo2& max = rule.GetAudioOutput(0).GetAudioInfo();
  CAudioInfo2& min = rule.GetMinAudioOutput().GetAudioInfo();
  // A rate or channel count of 0 would pass Within when the rule sets no minimum.
  return in.GetSampleRate() && in.GetChannel() &&
         Within(in.GetSampleRate(), min.GetSampleRate(), max.GetSampleRate()) &&
         Within(in.GetChannel(), min.GetChannel(), max.GetChannel());
}

bool VideoFits(CVideoTrack& track, CTargetConversion& rule, ESplitterType container) {
  if (!VideoCodecFits(track.GetFourcc(), container)) return false;
  CVideoInfo2& in = track.GetVideoInfo();
  CVideoInfo2& max = rule.GetVideoOutput(0).GetVideoInfo();
  // A width or height of 0 makes the product 0, which is refused; 720 x 480 gives 345600, held
  // against the pixel limit below.
  const ULONG pixels = ULONG(in.GetWidth()) * in.GetHeight();
  if (!pixels || !Within(in.GetWidth(), USHORT(0), max.GetWidth()) ||
      !Within(in.GetHeight(), USHORT(0), max.GetHeight()))
    return false;
  if (rule.GetMaxVideoPixels() && pixels > rule.GetMaxVideoPixels()) return false;
  // Frame rates are compared a little loosely: 29.97 is written in many ways.
  return max.GetFrameRate() <= 0 || in.GetFrameRate() <= max.GetFrameRate() + 0.01;
}

// The bytes of an ID3v2 tag at the file's start (header, body and footer).
LONGLONG Id3v2Bytes(const char* path) {
  unsigned char header[10] = {};
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const bool read = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
  ::close(fd);
  if (!read || header[0] != 'I' || header[1] != 'D' || header[2] != '3') return 0;
  LONGLONG size = 0;
  // Each size byte carries seven bits: 0, 0, 2, 1 gives 2 * 128 + 1 = 257, so the tag takes 267
  // bytes, or 277 with a footer.
  for (int i = 6; i < 10; ++i) size = (size << 7) | (header[i] & 0x7F);
  return size + 10 + ((header[5] & 0x10) ? 10 : 0);
}

}  // namespace

double UCopyFit::FileBitrate(CMediaFile2& input) {
  const CString& path = input.GetFilePath().GetFilePath();
  const double seconds = input.GetDuration();
  const LONGLONG bytes = UFileUtils::GetFileSize(path) - Id3v2Bytes(path);
  // A tag that claims more than the file holds also ends here, as unknown. Otherwise 5,000,000
  // bytes over 200 seconds give 200,000 bit/s.
  if (seconds <= 0 || bytes <= 0) return 0;
  return double(bytes) * 8.0 / seconds;
}

bool UCopyFit::Fits(CMediaFile2& input, CTargetConversion& rule, ESplitterType container) {
  CAudioTrack* audio = input.GetSelectedAudio();
  CVideoTrack* video = input.GetSelectedVideo();
  // With neither track, both checks below would be passed over.
  if (!audio && !video) return false;
  if (audio && !AudioFits(*audio, rule, container)) return false;
  if (video && !VideoFits(*video, rule, container)) return false;
  const double bitrate = FileBitrate(input);
  // An unknown bitrate is 0 and so passes any limit.
  return rule.GetMaxBitrate() == 0 || bitrate <= double(rule.GetMaxBitrate());
}
