// The parsed library file behind the automation objects: tracks in file order,
// playlists in file order with the indices of their tracks. Immutable once
// read; shared by every object made from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/itunes/itunes.h"

namespace itunes {

struct Track {
  std::string name, artist, album, genre;
  std::string type;          // "File", "URL", "Remote", ... as the file says
  std::string location;      // the URL as stored
  int64_t totalTimeMs = -1;  // -1: not given
};

struct Playlist {
  std::string name;
  ITPlaylistKind kind = ITPlaylistKindUser;
  std::vector<size_t> tracks;  // indices into Library::tracks
};

struct Library {
  std::vector<Track> tracks;
  std::vector<Playlist> playlists;  // the master playlist among them when the file has one
  size_t master = 0;                // index of the library playlist in playlists
};

// Files larger than this are refused.
constexpr int64_t kMaxLibraryBytes = int64_t{1} << 30;

// Parses a library file: network access, DTD loading and entity expansion
// off. Gives null and a reason when the file is missing, too large or not a
// library property list. A file without a master playlist gets one holding
// every track.
std::shared_ptr<const Library> ParseLibrary(const std::string& path, std::string* error = nullptr);
// The same from text already in memory (tests, fuzzing).
std::shared_ptr<const Library> ParseLibraryText(const std::string& text, std::string* error = nullptr);

// The library of the file LibraryPath() names, parsed once per file and again
// when its size or time changes; null when there is none.
std::shared_ptr<const Library> CurrentLibrary();

// The kind of a track, its file checked now (see itunes.h).
ITTrackKind KindOf(const Track& track, std::string* path = nullptr);

}  // namespace itunes
