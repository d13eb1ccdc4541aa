// Test helper: reads a whole media file from memory with FFmpeg's own demuxers
// and decoders and reports what it holds, so tests check their results against
// an independent reader. Every stream is decoded to its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codecs::testing {

struct ProbedStream {
  std::string codec;  // FFmpeg's codec name ("mp3", "gif", "mjpeg", ...)
  bool audio = false;
  int width = 0, height = 0;         // video
  int sampleRate = 0, channels = 0;  // audio
  int64_t decodedSamples = 0;        // audio: decoded samples per channel
  int64_t decodedFrames = 0;         // video: decoded pictures
  int decodeErrors = 0;
};

struct ProbeResult {
  bool opened = false;
  std::string format;  // FFmpeg's demuxer name
  std::vector<ProbedStream> streams;
};

ProbeResult ProbeBytes(const std::vector<uint8_t>& bytes);

// Generated PCM: a sine per channel (440 Hz times the channel number),
// interleaved 16-bit.
std::vector<int16_t> SineS16(int sampleRate, int channels, int frames);

}  // namespace codecs::testing
