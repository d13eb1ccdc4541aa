// The RealMedia audiences (encoding profiles) that the encoders of this
// platform can serve: FFmpeg's RealVideo 1.0 and 2.0 encoders and its
// RealAudio 1.0 (14.4) encoder, whose only form is 8000 samples a second,
// mono, at 8000 bits a second. An audience names the video codec and the
// video bitrate; the sound is the same in every audience.
//
// Shared as a plain table by the profile library (which lists it) and the
// RealMedia writer filter (which encodes by it), so both tell the same.
#pragma once

namespace realprofiles {

struct RealAudience {
  const char* name;
  bool hasVideo;
  const char* videoCodec;  // FFmpeg's encoder name; null without video
  int videoBitrate;        // bits per second
};

inline constexpr int kAudioSampleRate = 8000;
inline constexpr int kAudioChannels = 1;
inline constexpr int kAudioBitrate = 8000;
inline constexpr const char* kAudioCodec = "real_144";

// From the richest down, so that the first with video (the choice for no
// name) is the best the encoders do.
inline constexpr RealAudience kAudiences[] = {
    {"Voice (RealAudio 1.0, 8 kbps)", false, nullptr, 0},
    {"512k DSL or Cable", true, "rv20", 480000},
    {"256k DSL or Cable", true, "rv20", 240000},
    {"128k Dual ISDN", true, "rv20", 110000},
    {"64k Single ISDN", true, "rv10", 48000},
    {"56k Dial-up Modem", true, "rv10", 26000},
    {"28k Dial-up Modem", true, "rv10", 12000},
};
inline constexpr int kAudienceCount = sizeof kAudiences / sizeof kAudiences[0];

// The audience of exactly that name; an empty name gives the first one
// without or with video (as asked); null for an unknown name.
inline const RealAudience* FindAudience(const char* name, bool video) {
  if (!name || !*name) {
    for (const RealAudience& a : kAudiences)
      if (a.hasVideo == video) return &a;
    return nullptr;
  }
  for (const RealAudience& a : kAudiences) {
    const char *p = a.name, *q = name;
    while (*p && *p == *q) ++p, ++q;
    if (!*p && !*q) return &a;
  }
  return nullptr;
}

}  // namespace realprofiles
