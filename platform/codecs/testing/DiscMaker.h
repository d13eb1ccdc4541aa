// Test helper: discs made on the spot. A DVD-Video folder authored with
// dvdauthor from an MPEG-2 program stream that the ffmpeg program writes
// (PAL 720x576 MPEG-2 video, AC-3 sound at 48 kHz, colour bars and a tone),
// and an audio CD image (BIN/CUE) of generated sound, one tone per track.
#pragma once

#include <string>
#include <vector>

namespace codecs::testing {

struct DvdContent {
  double seconds = 3.0;
  std::vector<double> chapters = {0};  // chapter starts, seconds
  std::string audioLanguage = "en";    // ISO 639 two letters
};

// The disc's folder (VIDEO_TS inside) at `folder`; false with a reason.
bool WriteDvdFolder(const std::string& folder, const DvdContent& disc, std::string* error = nullptr);

// `<base>.bin` and `<base>.cue`: track i is a sine of 440 * (i + 1) Hz on both
// channels (16-bit, 44100 Hz), `seconds[i]` long and padded to whole sectors.
// The cue's path, empty when it could not be written.
std::string WriteCdImage(const std::string& base, const std::vector<double>& seconds);

// The sectors of a track of that many seconds (588 frames a sector).
long CdSectors(double seconds);

// Attaches the image as the CD drive at the adapter and target, as the
// setting of the Audio CD Reader records it (in the registry store of the
// test's home).
bool AttachCdDrive(int adapter, int target, const std::string& image);

}  // namespace codecs::testing
