// Test helper: writes a short generated clip (moving colour bars, a sine per
// channel) in any container and codecs FFmpeg's libraries can write, so the
// filter tests open real files of each kind without any file committed.
// Pictures are drawn in planar 4:2:0 and converted for encoders of another
// layout (a GIF's palette, RGB).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace codecs::testing {

struct ClipSpec {
  std::string container;   // FFmpeg's muxer name: "mp4", "avi", "wav", "dv" ...
  std::string videoCodec;  // encoder name, empty: no video
  std::string audioCodec;  // encoder name, empty: no audio
  double seconds = 2.0;
  int width = 160, height = 120;
  int fps = 25;
  int gop = 25;  // frames between key frames
  int sampleRate = 44100, channels = 2;
  // The file's metadata under FFmpeg's generic keys ("title", "artist" ...).
  std::vector<std::pair<std::string, std::string>> tags = {};
  bool indexFirst = false;  // a movie's index before its data (as streamed files have it)
  int bFrames = 0;          // B-pictures between references, for the encoders that make them
};

// False with a reason when FFmpeg cannot write this combination.
bool WriteClip(const std::string& path, const ClipSpec& clipSpec, std::string* error = nullptr);

}  // namespace codecs::testing
