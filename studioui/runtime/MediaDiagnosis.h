// The one-sentence diagnosis of a file that could not be added: what the
// file appears to be, going by the source and splitter filters the probe
// found, its tracks and its extension, and what to install.
#pragma once

#include <map>
#include <string>

#include "platform/mfc/CString.h"

class CMediaFile2;

class UMediaDiagnosis {
 public:
  static constexpr const char* kUnusableNameText =
      "%s cannot be read: its name holds a character this system cannot pass on.";
  // Whether the path holds a character that cannot be passed on: a
  // backslash, which a media file's path takes for a folder separator, so
  // that it would name another file. Such a file is never opened; its
  // diagnosis says why.
  static bool HasUnusableName(const char* path);
  // The paths files were given by, where a media file could not hold them.
  using TGivenPaths = std::map<const CMediaFile2*, std::string>;
  // The file's path as it was given, else the file's own path.
  static CString GetGivenPath(const CMediaFile2* file, const TGivenPaths* given);
  // "Unknown error" without a file; otherwise the text chosen by what the
  // verifier wanted (add audio, add video, require audio) with the file's
  // name in it.
  static CString GetText(const CMediaFile2* file, bool addAudio, bool addVideo, bool requireAudio,
                         const TGivenPaths* given = nullptr);

  // The parts of the choice, as templates with "%s" for the file name; the
  // empty text where nothing is known.
  enum EGuessColumn { kGuessAudioAndVideo, kGuessVideo, kGuessAudio };
  static CString GuessByExtension(const char* extension, EGuessColumn column);
  static CString CheckVideo(const CMediaFile2& file, const char* extension);
  static CString CheckVideoWithoutAudio(const CMediaFile2& file, const char* extension);
  // The lower-cased text after the last dot of the file's name.
  static CString GetExtension(const CMediaFile2& file);
};

class CMediaOutput2;

// A warning before a conversion into AVI with one audio codec that stops
// such conversions early.
class UMediaValidator {
 public:
  static constexpr const char* kMp3Warning =
      "Audio compressor \"MPEG Layer-3\" does not work well in video conversion. It may cause the conversion to stop "
      "early.\r\n\r\nWe recommend to use \"Lame_enc.dll\" for MP3 audio. Select \"Download | Lame_enc.dll\" menu item "
      "to download Lame_enc.dll.";
  // True at once for an output without video or audio, or when skipped;
  // otherwise ValidateMp3.
  static bool Validate(CMediaOutput2& output, bool skip);
  // Always true; warns once for an AVI output whose audio codec is that one.
  static bool ValidateMp3(CMediaOutput2& output);
};
