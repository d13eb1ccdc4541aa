/*
 * Fills the codec names of an output's settings from plain C strings, turning null into empty
 * text, and keeps a quality within 1 to 99.
 */
#include "graphengine/graph/OutputSettings.h"

#include <string>

void COutputSettings::SetAudioCodec(const char* displayName, const char* deviceName) {
  const std::string device = deviceName ? deviceName : "";
  // Leaving before either assignment keeps the previous audio name and device together.
  if (device.find("Dummy") != std::string::npos) return;
  audio.codecName = displayName ? displayName : "";
  audio.codecDevice = device.c_str();
}

void COutputSettings::SetVideoCodec(const char* displayName, const char* deviceName) {
  video.codecName = displayName ? displayName : "";
  video.codecDevice = deviceName ? deviceName : "";
}

BYTE COutputSettings::LimitQuality(BYTE quality) {
  if (quality == 0) return 1;
  if (quality >= 100) return 99;
  return quality;
}
