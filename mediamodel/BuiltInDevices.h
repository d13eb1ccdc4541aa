// The portable players the program knows, one row each: the platform's
// name, its video rule and its audio rule, and the folders it keeps its
// media in on its volume. The catalogue's built-in members and an
// installation's catalogue both add a player from its row.
#pragma once

#include <span>

#include "datakit/CatalogTypes.h"
#include "platform/win32/types.h"

class CTargetDecisions;

enum class EBuiltInDevice { kIPod, kPsp, kPmc, kZenVision, kZune, kArchos, kCellPhone };

// A video output's settings; a null codec keeps the output's default codec.
struct SBuiltInVideo {
  const char* codec = nullptr;
  USHORT width = 0;
  USHORT height = 0;
  double frameRate = 0;
  ULONG bitrate = 0;
};

// An audio output's settings; a null codec keeps the output's default codec.
struct SBuiltInAudio {
  const char* codec = nullptr;
  ULONG sampleRate = 0;
  USHORT channels = 0;
};

// A rule for video: its bounds are the maximum and minimum outputs.
struct SBuiltInVideoRule {
  const char* name = "";
  ESplitterType format{};
  ULONG maxPixels = 0;
  ULONG minPixels = 0;
  SBuiltInVideo maxVideo;
  SBuiltInVideo minVideo;
  SBuiltInAudio maxAudio;
  SBuiltInAudio minAudio;
  ULONG maxBitrate = 0;
  bool discreteVideo = false;
  bool discreteFrameRate = false;
  bool discreteAudio = false;
  const char* wmProfile = nullptr;  // null: no Windows Media settings
};

// A rule for audio only.
struct SBuiltInAudioRule {
  const char* name = "";
  ESplitterType format{};
  SBuiltInAudio maxAudio;
  SBuiltInAudio minAudio;
  ULONG maxBitrate = 0;
};

// Where a player keeps its media below its volume's root, and whether the
// sync program offers it. A player that names no folder is never found on
// a volume.
struct SBuiltInFolders {
  const char* video = "";
  const char* audio = "";
  const char* picture = "";
  const char* ringtone = "";
  bool offered = false;
};

struct SBuiltInDevice {
  EBuiltInDevice device;
  const char* platform;
  SBuiltInVideoRule video;
  SBuiltInAudioRule audio;
  SBuiltInFolders folders{};  // none: the sync program does not offer the player
};

// Every built-in player, in catalogue order.
std::span<const SBuiltInDevice> BuiltInDevices();
const SBuiltInDevice& BuiltInDevice(EBuiltInDevice device);

// Creates the player's video rule, then its audio rule, each only when no
// active rule of its name, platform and media type is there; then its
// platform when the catalogue has none of its name (a platform already
// there is the user's and stays as it is).
void AddBuiltInDevice(CTargetDecisions& catalogue, const SBuiltInDevice& device);
