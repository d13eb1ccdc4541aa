// The music library as the rest of the system sees it: the user playlists,
// the tracks of one playlist with each file track's location, duration and
// album, and adding a file to the library or to a playlist.
//
// Every failure is a null pointer, a count of 0 or an empty text; a music
// library that cannot be reached looks like an empty one. Collections of the
// music library count from 1; the indices taken here count from 0. Used on the
// user-interface thread; the objects hold references to the library's
// automation objects and release them when they go (they are not copyable,
// since a copy would release the same references twice).
#pragma once

#include "platform/itunes/itunes.h"
#include "platform/mfc/CString.h"

class CiTunesPlayList;

// Reads the user's playlists and the library's tracks.
class CiTuneContent {
 public:
  CiTuneContent();
  virtual ~CiTuneContent();
  CiTuneContent(const CiTuneContent&) = delete;
  CiTuneContent& operator=(const CiTuneContent&) = delete;

  // Obtains what is still missing; true when the library's tracks are there.
  bool ObtainInterface();
  void Reset();

  int GetPlayListCount();
  // The name of playlist `index`, or "" when it is not a user playlist; a
  // playlist that cannot be read leaves `name` as it was.
  bool GetPlayList(int index, CString& name);
  // Playlist `index` of any kind; null when there is none. The caller deletes it.
  CiTunesPlayList* GetPlayList(int index);
  // The user playlist of that name; null when no user playlist has it (a
  // library or special playlist of the same name is never taken).
  CiTunesPlayList* GetPlayList(const char* name);

  int GetTrackCount();
  bool GetTrack(int index, CString& name, CString& genre, CString& artist);

 private:
  IiTunes* mApp = nullptr;
  IITLibraryPlaylist* mLibraryPlaylist = nullptr;
  IITTrackCollection* mLibraryTracks = nullptr;
  IITSource* mLibrarySource = nullptr;
  IITPlaylistCollection* mPlaylists = nullptr;
};

// The tracks of one playlist.
class CiTunesPlayList {
 public:
  // Takes a reference of its own to the playlist (which may be null).
  explicit CiTunesPlayList(IITPlaylist* playlist);
  virtual ~CiTunesPlayList();
  CiTunesPlayList(const CiTunesPlayList&) = delete;
  CiTunesPlayList& operator=(const CiTunesPlayList&) = delete;

  int GetTrackCount();
  // The file location of track `index`; "" for any other kind of track or on
  // failure. `duration` (seconds) and `album` are set only when they are read.
  CString GetTrack(int index, double& duration, CString& album);

 private:
  IITPlaylist* mPlaylist = nullptr;
  IITTrackCollection* mTracks = nullptr;
};

// Adds a file to the library, or to a named playlist (made when missing).
class CiTune {
 public:
  CiTune();
  virtual ~CiTune();
  CiTune(const CiTune&) = delete;
  CiTune& operator=(const CiTune&) = delete;

  void SetPlayList(const char* name) { mPlayListName = name ? name : ""; }
  bool ObtainInterface();
  bool Add(const char* path);
  void Reset();

 private:
  IiTunes* mApp = nullptr;
  IITLibraryPlaylist* mLibraryPlaylist = nullptr;
  IITSource* mLibrarySource = nullptr;
  IITTrackCollection* mLibraryTracks = nullptr;
  IITPlaylistCollection* mPlaylists = nullptr;
  IITPlaylist* mPlaylist = nullptr;
  IITUserPlaylist* mUserPlaylist = nullptr;
  IITTrackCollection* mUserTracks = nullptr;
  CString mPlayListName;
};
