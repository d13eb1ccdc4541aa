// The one-sentence diagnosis of a file that could not be added: what the
// file appears to be, going by the source and splitter filters the probe
// found, its tracks and its extension, and what to install.
#pragma once

#include "platform/mfc/CString.h"

class CMediaFile2;

class UMediaDiagnosis {
 public:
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
