// Test helper: reads a whole media file from memory with FFmpeg's own demuxers
// and decoders and reports what it holds, so tests check their results against
// an independent reader. Every stream is decoded to its end.
#pragma once

#include <cstdint>
#include <map>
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
  int64_t packetBytes = 0;           // the stream's packets, in bytes
  int decodeErrors = 0;
};

struct ProbeResult {
  bool opened = false;
  std::string format;  // FFmpeg's demuxer name
  std::vector<ProbedStream> streams;
  double duration = 0;                      // seconds, as the demuxer reports it
  std::map<std::string, std::string> tags;  // the container's metadata, FFmpeg's keys
};

ProbeResult ProbeBytes(const std::vector<uint8_t>& bytes);
// The file's bytes probed; not opened when the file cannot be read.
ProbeResult ProbeFile(const std::string& path);

// The codec names in stream order, and the first stream of a kind (or null).
inline std::vector<std::string> Codecs(const ProbeResult& result) {
  std::vector<std::string> names;
  for (const ProbedStream& s : result.streams) names.push_back(s.codec);
  return names;
}
inline const ProbedStream* FirstStream(const ProbeResult& result, bool audio) {
  for (const ProbedStream& s : result.streams)
    if (s.audio == audio) return &s;
  return nullptr;
}

// Generated PCM: a sine per channel (440 Hz times the channel number),
// interleaved 16-bit.
std::vector<int16_t> SineS16(int sampleRate, int channels, int frames);

}  // namespace codecs::testing
