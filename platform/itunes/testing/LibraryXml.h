// Writes music-library property lists for tests: tracks with their fields and
// playlists of track ids, in the layout the music program exports. Header-only.
//
//   itunes::testing::LibraryXml xml;
//   int a = xml.AddFileTrack("Song", "/tmp/x/song.mp3", 215000, "Album");
//   xml.AddPlaylist("Library", {a}, "<key>Master</key><true/>");
//   xml.AddPlaylist("Road", {a});
//   xml.Write(path);
#pragma once

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace itunes::testing {

class LibraryXml {
 public:
  // Escapes the five XML characters of a text.
  static std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&apos;";
          break;
        default:
          out += c;
      }
    }
    return out;
  }

  // A "file:" URL of a local path, with the characters URLs escape encoded.
  static std::string FileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://localhost";
    for (unsigned char c : path) {
      bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   std::string("/-_.~").find(static_cast<char>(c)) != std::string::npos;
      if (plain) {
        url += static_cast<char>(c);
      } else {
        url += '%';
        url += hex[c >> 4];
        url += hex[c & 15];
      }
    }
    return url;
  }

  // A track with free-form entries (already XML); gives its id.
  int AddTrack(const std::string& name, const std::string& entries) {
    int id = mNextId++;
    mTracks += "\t\t<key>" + std::to_string(id) + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" +
               std::to_string(id) + "</integer>\n\t\t\t<key>Name</key><string>" + Escape(name) + "</string>\n" +
               entries + "\t\t</dict>\n";
    return id;
  }

  // A file track; a negative time leaves "Total Time" out.
  int AddFileTrack(const std::string& name, const std::string& path, long long totalTimeMs = 0,
                   const std::string& album = "", const std::string& artist = "") {
    std::string entries = "\t\t\t<key>Track Type</key><string>File</string>\n";
    if (!artist.empty()) entries += "\t\t\t<key>Artist</key><string>" + Escape(artist) + "</string>\n";
    if (!album.empty()) entries += "\t\t\t<key>Album</key><string>" + Escape(album) + "</string>\n";
    if (totalTimeMs >= 0)
      entries += "\t\t\t<key>Total Time</key><integer>" + std::to_string(totalTimeMs) + "</integer>\n";
    entries += "\t\t\t<key>Location</key><string>" + Escape(FileUrl(path)) + "</string>\n";
    return AddTrack(name, entries);
  }

  // A playlist of tracks; `entries` (already XML) go before its items.
  void AddPlaylist(const std::string& name, std::initializer_list<int> tracks, const std::string& entries = "") {
    AddPlaylist(name, std::vector<int>(tracks), entries);
  }
  void AddPlaylist(const std::string& name, const std::vector<int>& tracks, const std::string& entries = "") {
    mPlaylists += "\t\t<dict>\n\t\t\t<key>Name</key><string>" + Escape(name) + "</string>\n" + entries;
    mPlaylists += "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
    for (int id : tracks)
      mPlaylists += "\t\t\t\t<dict><key>Track ID</key><integer>" + std::to_string(id) + "</integer></dict>\n";
    mPlaylists += "\t\t\t</array>\n\t\t</dict>\n";
  }

  std::string Text() const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist SYSTEM \"http://127.0.0.1:9/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n"
           "\t<key>Tracks</key>\n\t<dict>\n" +
           mTracks + "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n" + mPlaylists + "\t</array>\n</dict>\n</plist>\n";
  }

  bool Write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Text();
    return static_cast<bool>(out);
  }

 private:
  int mNextId = 1001;
  std::string mTracks;
  std::string mPlaylists;
};

}  // namespace itunes::testing
