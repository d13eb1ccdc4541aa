// What a media file is made of, read from a file-check administrator whose
// graph was built for it: the source and splitters that read it (after a
// catalogue search the ids the search chose, so the caller can open the file
// again with fixed ids), its duration, its video, audio and subtitle tracks
// and each track's settings. Static functions only; they run on the thread
// that built the administrator and only read its objects.
#pragma once

#include "platform/win32/types.h"

class CDecodingOutputFilters;
class CFileCheckAdministrator2;

class UMediaFileInfo {
 public:
  // False without an administrator or a splitter input set.
  static bool GetFileFormat(CFileCheckAdministrator2* administrator, GUID& sourceId, GUID& splitterId0,
                            GUID& splitterId1, GUID& splitterId2, GUID& splitterId3, bool& chainSplitter,
                            double& duration);
  // The processing output set when it is a decoding set, else the render set.
  static CDecodingOutputFilters* GetOutputFitlers(CFileCheckAdministrator2* administrator);
  static int GetVideoTrackCount(CFileCheckAdministrator2* administrator);
  static int GetAudioTrackCount(CFileCheckAdministrator2* administrator);
  static int GetSubtitleTrackCount(CFileCheckAdministrator2* administrator);
  // False without that track; what the chain cannot read stays as given
  // (the decoder ids of a track taken without decoder among them).
  static bool GetVideoTrackSettings(CFileCheckAdministrator2* administrator, int track, GUID& subtype,
                                    DWORD& compression, bool& uncompressed, GUID& decoderId, GUID& decoder2Id,
                                    LONG& width, LONG& height, double& frameRate, double& aspect, bool& interlaceKnown,
                                    bool& interlaced);
  static bool GetAudioTrackSettings(CFileCheckAdministrator2* administrator, int track, GUID& subtype,
                                    DWORD& compression, bool& uncompressed, GUID& decoderId, GUID& decoder2Id,
                                    DWORD& sampleRate, WORD& channels, WORD& bits);
};
