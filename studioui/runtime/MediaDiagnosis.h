// The one-sentence diagnosis of a file that could not be added: what the
// file appears to be, going by the source and splitter filters the probe
// found, its tracks and its extension, and what to install.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CMediaFile2;

class UMediaDiagnosis {
 public:
  // The filters the diagnosis recognises.
  static const GUID kQuickTimeSource;
  static const GUID kAsfReader;
  static const GUID kWindowsMediaSource;
  static const GUID kCdTrackReader;
  static const GUID kFlacReader;
  static const GUID kMonkeyAudioReader;
  static const GUID kMpegPlusReader;
  static const GUID kOptimFrogReader;
  static const GUID kTtaReader;
  static const GUID kAviSplitter;
  static const GUID kWaveParser;
  static const GUID kRealMediaSplitter;
  static const GUID kMatroskaSplitter;
  static const GUID kOggSplitter;
  static const GUID kAc3Parser;
  static const GUID kMpeg2Splitters[4];
  static const GUID kMpeg4Splitter;

  // "Unknown error" without a file; otherwise the text chosen by what the
  // verifier wanted (add audio, add video, require audio) with the file's
  // name in it.
  static CString GetText(const CMediaFile2* file, bool addAudio, bool addVideo, bool requireAudio);

  // The parts of the choice, as templates with "%s" for the file name; the
  // empty text where nothing is known.
  enum EGuessColumn { kGuessAudioAndVideo, kGuessVideo, kGuessAudio };
  static CString GuessByExtension(const char* extension, EGuessColumn column);
  static CString CheckVideo(const CMediaFile2& file, const char* extension);
  static CString CheckVideoWithoutAudio(const CMediaFile2& file, const char* extension);
  // The lower-cased text after the last dot of the file's name.
  static CString GetExtension(const CMediaFile2& file);
};
