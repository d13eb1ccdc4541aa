// What the application asks the engine to load and offer, set before the
// engine system object exists. The engine system class derives from this,
// so the switches are read as members of that class.
#pragma once

class CEngineSwitches {
 public:
  static bool sNeedsVideo;
  static bool sNeedsAudio;
  static bool sNeedsVideoCapture;
  static bool sNeedsAudioCapture;
  static bool sLoadAvi;
  static bool sLoadQt;
  static bool sLoadWm;
  static bool sLoadRm;
  static bool sLoadff;
  static bool sLoadLame;
  static bool sCapturing;
};
