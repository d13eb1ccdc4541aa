/*
 * Finds a music library file, reads its XML property list in one forward pass and keeps the result
 * until the file changes. CurrentLibrary takes a path from LibraryPath and compares the file's
 * size and time with the cache; on a difference it calls ParseLibrary. Parse drives a Walker
 * through nested callbacks, each of which must consume exactly one value, and turns track ids into
 * positions once the whole document is read. The finished library is const and shared, so holders
 * of an older one are not disturbed. LocationToPath and KindOf interpret a track's entries when
 * asked, not during parsing.
 */
#include "platform/itunes/Library.h"

#include <libxml/xmlreader.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/win32/folders.h"

namespace itunes {

namespace {

// A forward walk over the elements of a property list. Text, whitespace and
// comments between elements are passed over; an entity the parser did not
// replace (one a document declares itself) ends the walk as an error.
class Walker {
 public:
  explicit Walker(xmlTextReaderPtr reader) : mReader(reader) {}

  // Moves to the next element start (1) or end (15); 0 at the end or on error.
  int Next() {
    for (;;) {
      // The declaration and document type before the root are passed over too, since only elements
      // leave this loop.
      if (xmlTextReaderRead(mReader) != 1) return Stop();
      int type = xmlTextReaderNodeType(mReader);
      if (type == XML_READER_TYPE_ELEMENT || type == XML_READER_TYPE_END_ELEMENT) return type;
      if (type == XML_READER_TYPE_ENTITY_REFERENCE) return Fail();
    }
  }

  bool IsStart(const char* name) const {
    return xmlTextReaderNodeType(mReader) == XML_READER_TYPE_ELEMENT && Name() == name;
  }
  std::string Name() const {
    const xmlChar* n = xmlTextReaderConstLocalName(mReader);
    return n ? reinterpret_cast<const char*>(n) : std::string();
  }
  // The reader reports no end for an element written as <x/>. Text, Skip, Dict and Array therefore
  // test this first; otherwise they would read on into whatever follows.
  bool IsEmpty() const { return xmlTextReaderIsEmptyElement(mReader) == 1; }

  // At an element start: its text, the walk left on its end.
  bool Text(std::string& out) {
    out.clear();
    if (IsEmpty()) return true;
    for (;;) {
      if (xmlTextReaderRead(mReader) != 1) return Stop() != 0;
      switch (xmlTextReaderNodeType(mReader)) {
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
          const xmlChar* v = xmlTextReaderConstValue(mReader);
          if (v) out += reinterpret_cast<const char*>(v);
          break;
        }
        case XML_READER_TYPE_END_ELEMENT:
          return true;
        case XML_READER_TYPE_COMMENT:
          break;
        default:
          return Fail() != 0;  // elements inside a text value
      }
    }
  }

  // At an element start: passes over it whole, the walk left on its end.
  bool Skip() {
    if (IsEmpty()) return true;
    // An end at the starting depth closes the element. From depth 3, the ends of its children come
    // at 4 or deeper and are passed over, even when they bear the same name.
    int depth = xmlTextReaderDepth(mReader);
    for (;;) {
      if (xmlTextReaderRead(mReader) != 1) return Stop() != 0;
      int type = xmlTextReaderNodeType(mReader);
      if (type == XML_READER_TYPE_ENTITY_REFERENCE) return Fail() != 0;
      if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(mReader) == depth) return true;
    }
  }

  // Walks the entries of the dict whose start the walk is on: for each key,
  // `value(key)` is called on the start of its value and must leave the walk on
  // the value's end. False when the dict is malformed or `value` failed.
  template <class F>
  bool Dict(F&& value) {
    if (IsEmpty()) return true;
    std::string key;
    for (;;) {
      int type = Next();
      if (type == XML_READER_TYPE_END_ELEMENT) return true;
      // Next gives 0 when the document stops inside the dict, which lands here as a failure; only
      // the dict's own end is a success.
      if (type != XML_READER_TYPE_ELEMENT || !IsStart("key") || !Text(key)) return Fail() != 0;
      if (Next() != XML_READER_TYPE_ELEMENT) return Fail() != 0;
      // A callback that returns early without consuming its value would make the next round take
      // part of that value for a key.
      if (!value(key)) return Fail() != 0;
    }
  }

  // The same for the elements of an array.
  template <class F>
  bool Array(F&& element) {
    if (IsEmpty()) return true;
    for (;;) {
      int type = Next();
      if (type == XML_READER_TYPE_END_ELEMENT) return true;
      if (type != XML_READER_TYPE_ELEMENT || !element()) return Fail() != 0;
    }
  }

  bool Failed() const { return mFailed; }
  int Line() const { return xmlTextReaderGetParserLineNumber(mReader); }

 private:
  int Stop() {
    // A read that ended: the end of the document, or an error of the parser.
    if (xmlTextReaderReadState(mReader) != XML_TEXTREADER_MODE_EOF) mFailed = true;
    return 0;
  }
  int Fail() {
    mFailed = true;
    return 0;
  }

  xmlTextReaderPtr mReader;
  bool mFailed = false;
};

// Needs the whole text to be a number: "12" passes, "12x", "12 " and values beyond 64 bits do not.
// `value` is untouched on failure.
bool ParseInteger(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0') return false;
  value = v;
  return true;
}

// A boolean value: <true/> or <false/>; any other element counts as false.
bool BoolValue(Walker& w, bool& value) {
  value = w.IsStart("true");
  return w.Skip();
}

// `id` keeps the caller's value when the track has no usable id. Unknown keys are skipped, and a
// key that comes twice leaves its last value.
bool ReadTrack(Walker& w, Track& track, int64_t& id) {
  return w.Dict([&](const std::string& key) {
    std::string* text = nullptr;
    if (key == "Name")
      text = &track.name;
    else if (key == "Artist")
      text = &track.artist;
    else if (key == "Album")
      text = &track.album;
    else if (key == "Genre")
      text = &track.genre;
    else if (key == "Track Type")
      text = &track.type;
    else if (key == "Location")
      text = &track.location;
    // A value of the wrong element type is passed over and the field stays as it was, so one odd
    // entry does not cost the whole library.
    if (text) return w.IsStart("string") ? w.Text(*text) : w.Skip();
    if ((key == "Total Time" || key == "Track ID") && w.IsStart("integer")) {
      std::string value;
      int64_t number = 0;
      if (!w.Text(value)) return false;
      // Bad or negative numbers are ignored without failing the parse. The conditional chooses the
      // variable that is assigned to.
      if (ParseInteger(value, number) && number >= 0) (key == "Track ID" ? id : track.totalTimeMs) = number;
      return true;
    }
    return w.Skip();
  });
}

// Holds raw track ids until the document is read to its end, because the playlists may come before
// the tracks they name.
struct PendingPlaylist {
  Playlist playlist;
  bool master = false;
  std::vector<int64_t> ids;
};

bool ReadPlaylist(Walker& w, PendingPlaylist& p) {
  return w.Dict([&](const std::string& key) {
    if (key == "Name") return w.IsStart("string") ? w.Text(p.playlist.name) : w.Skip();
    if (key == "Master") return BoolValue(w, p.master);
    // Folder, Visible and Distinguished Kind can only set the kind to Unknown, so their order does
    // not matter. A library playlist marked as hidden gets its kind back in Parse.
    if (key == "Folder") {
      bool folder = false;
      if (!BoolValue(w, folder)) return false;
      if (folder) p.playlist.kind = ITPlaylistKindUnknown;
      return true;
    }
    if (key == "Visible") {
      bool visible = true;
      if (!BoolValue(w, visible)) return false;
      if (!visible) p.playlist.kind = ITPlaylistKindUnknown;
      return true;
    }
    if (key == "Distinguished Kind") {
      p.playlist.kind = ITPlaylistKindUnknown;
      return w.Skip();
    }
    if (key == "Playlist Items" && w.IsStart("array")) {
      return w.Array([&] {
        if (!w.IsStart("dict")) return w.Skip();
        return w.Dict([&](const std::string& itemKey) {
          if (itemKey != "Track ID" || !w.IsStart("integer")) return w.Skip();
          std::string value;
          int64_t id = 0;
          if (!w.Text(value)) return false;
          // Order and repeats are kept. An id that is no number is dropped, and the rest of the
          // playlist stays.
          if (ParseInteger(value, id)) p.ids.push_back(id);
          return true;
        });
      });
    }
    return w.Skip();
  });
}

// Takes over the reader and frees it on each path once it is known not to be null. Any structural
// error gives null and never a partly filled library.
std::shared_ptr<const Library> Parse(xmlTextReaderPtr reader, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<const Library> {
    if (error) *error = why;
    return nullptr;
  };
  if (!reader) return fail("the library file cannot be opened");
  Walker w(reader);
  auto library = std::make_shared<Library>();
  std::vector<PendingPlaylist> playlists;
  std::unordered_map<int64_t, size_t> byId;
  // Each Next moves the walk, so the order of these tests is the order of the document: plist
  // first, then the dict inside it.
  bool ok = w.Next() == XML_READER_TYPE_ELEMENT && w.IsStart("plist") && w.Next() == XML_READER_TYPE_ELEMENT &&
            w.IsStart("dict");
  if (!ok) {
    xmlFreeTextReader(reader);
    return fail("the file is not a music library (no property list)");
  }
  ok = w.Dict([&](const std::string& key) {
    if (key == "Tracks" && w.IsStart("dict")) {
      // The key of each entry is ignored; the id comes from the "Track ID" inside the track.
      return w.Dict([&](const std::string&) {
        if (!w.IsStart("dict")) return w.Skip();
        Track track;
        int64_t id = -1;
        if (!ReadTrack(w, track, id)) return false;
        // The position is taken before the push_back below, so the first track gets 0. With a
        // repeated id, emplace keeps the first track; the later one is still listed but no
        // playlist entry leads to it.
        if (id >= 0) byId.emplace(id, library->tracks.size());
        library->tracks.push_back(std::move(track));
        return true;
      });
    }
    if (key == "Playlists" && w.IsStart("array")) {
      return w.Array([&] {
        if (!w.IsStart("dict")) return w.Skip();
        PendingPlaylist p;
        if (!ReadPlaylist(w, p)) return false;
        playlists.push_back(std::move(p));
        return true;
      });
    }
    return w.Skip();
  });
  // Must be read before the reader is freed.
  int line = w.Line();
  bool failed = !ok || w.Failed();
  xmlFreeTextReader(reader);
  if (failed) return fail("the music library file is malformed (line " + std::to_string(line) + ")");

  bool haveMaster = false;
  for (PendingPlaylist& p : playlists) {
    for (int64_t id : p.ids) {
      auto found = byId.find(id);
      // Ids without a track are left out: with only id 7 known, at position 0, the entries 7, 9, 7
      // become 0, 0.
      if (found != byId.end()) p.playlist.tracks.push_back(found->second);
    }
    // The first playlist marked as master wins. Its index is the list's size before the push_back
    // below.
    if (p.master && !haveMaster) {
      haveMaster = true;
      p.playlist.kind = ITPlaylistKindLibrary;
      library->master = library->playlists.size();
      // A master without any resolved entry stands for the whole library and gets every track.
      if (p.playlist.tracks.empty()) {
        for (size_t i = 0; i < library->tracks.size(); ++i) p.playlist.tracks.push_back(i);
      }
    } else if (p.playlist.kind == ITPlaylistKindLibrary) {
      // Leaves no second playlist of kind Library, on which QueryInterface and NewPlaylist in the
      // automation objects rely.
      p.playlist.kind = ITPlaylistKindUnknown;
    }
    library->playlists.push_back(std::move(p.playlist));
  }
  if (!haveMaster) {
    Playlist all;
    all.name = "Library";
    all.kind = ITPlaylistKindLibrary;
    for (size_t i = 0; i < library->tracks.size(); ++i) all.tracks.push_back(i);
    // Put in front, which moves the others up by one. No index of a playlist has been stored yet,
    // so `master` = 0 is the only one to set.
    library->playlists.insert(library->playlists.begin(), std::move(all));
    library->master = 0;
  }
  return library;
}

// No network, no DTD loading, no entity replacement; no messages on stderr.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

}  // namespace

std::shared_ptr<const Library> ParseLibrary(const std::string& path, std::string* error) {
  struct stat st {};
  // Only regular files pass; a directory is reported as missing, as is an empty path.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "the music library file \"" + path + "\" does not exist";
    return nullptr;
  }
  if (st.st_size > kMaxLibraryBytes) {
    if (error) *error = "the music library file is too large";
    return nullptr;
  }
  return Parse(xmlReaderForFile(path.c_str(), nullptr, kParseOptions), error);
}

std::shared_ptr<const Library> ParseLibraryText(const std::string& text, std::string* error) {
  // Tested before the size is narrowed to int below, so kMaxLibraryBytes must itself fit in an
  // int.
  if (static_cast<int64_t>(text.size()) > kMaxLibraryBytes) {
    if (error) *error = "the music library file is too large";
    return nullptr;
  }
  return Parse(xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, kParseOptions), error);
}

namespace {

// Guards gPathSetting and gCache. It is not recursive, so LibraryPath and SetLibraryPath must not
// be called while it is held.
std::mutex gMutex;
std::string gPathSetting;
// One entry only. Path, size and modification time to the nanosecond together stand for the file's
// content.
struct Cached {
  std::string path;
  off_t size = -1;
  struct timespec time {};
  std::shared_ptr<const Library> library;
} gCache;

}  // namespace

// The path set by SetLibraryPath comes first, then the environment variable, then the first
// candidate that exists. The first two are returned without a look at the disk, so a wrong setting
// fails later and does not fall back to a candidate.
std::string LibraryPath() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gPathSetting.empty()) return gPathSetting;
  }
  const char* env = std::getenv("LYRA_MUSIC_LIBRARY");
  if (env && *env) return env;
  for (const std::string& candidate : LibraryCandidates()) {
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
  }
  return std::string();
}

// An empty path removes the setting. The cache needs no clearing, as CurrentLibrary compares the
// path too.
void SetLibraryPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(gMutex);
  gPathSetting = path;
}

// The order is the preference, since LibraryPath takes the first regular file. Without a music
// folder there are no candidates.
std::vector<std::string> LibraryCandidates() {
  std::string music = win32::MusicFolder();
  if (music.empty()) return {};
  return {music + "/iTunes/iTunes Music Library.xml", music + "/iTunes/iTunes Library.xml",
          music + "/iTunes Music Library.xml", music + "/iTunes Library.xml"};
}

std::shared_ptr<const Library> CurrentLibrary() {
  std::string path = LibraryPath();
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return nullptr;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gCache.library && gCache.path == path && gCache.size == st.st_size && gCache.time.tv_sec == st.st_mtim.tv_sec &&
        gCache.time.tv_nsec == st.st_mtim.tv_nsec)
      return gCache.library;
  }
  // Parsed without the lock, so a large file does not hold up other threads. Two threads may parse
  // the same file at once; each gets a complete library and the later one stays in the cache.
  std::shared_ptr<const Library> library = ParseLibrary(path);
  if (!library) return nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  gCache.path = path;
  // Size and time come from before the parse. If the file is changed meanwhile, they no longer
  // match and the next call reads it again.
  gCache.size = st.st_size;
  gCache.time = st.st_mtim;
  gCache.library = library;
  return library;
}

std::string LocationToPath(const std::string& url) {
  std::string rest;
  if (url.rfind("file://localhost/", 0) == 0) {
    // Cuts 16 characters, not the 17 compared, so the slash that starts the path is kept; the 7
    // below do the same.
    rest = url.substr(16);
  } else if (url.rfind("file:///", 0) == 0) {
    rest = url.substr(7);
  } else {
    return std::string();
  }
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(rest[i]);
    if (c == '%') {
      // An escape needs two more characters: "%4" at the very end is refused.
      if (i + 2 >= rest.size()) return std::string();
      int hi = std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ? rest[i + 1] : -1;
      int lo = std::isxdigit(static_cast<unsigned char>(rest[i + 2])) ? rest[i + 2] : -1;
      if (hi < 0 || lo < 0) return std::string();
      // Setting bit 0x20 turns A to F into lower case, so "%4A" gives 4 * 16 + 10 = 74, the letter
      // J.
      auto digit = [](int h) { return h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10; };
      c = static_cast<unsigned char>(digit(hi) * 16 + digit(lo));
      // A slash written as an escape belongs to a name, which no path can express; decoded, it
      // would split the name into two folders.
      if (c == '/') return std::string();
      i += 2;
    }
    // Catches "%00" as well: a zero byte would end the path early in stat.
    if (c == 0) return std::string();
    path.push_back(static_cast<char>(c));
  }
  if (path.empty() || path[0] != '/') return std::string();
  return path;
}

// A track is a file only if its location names a regular file that exists now; otherwise it is
// Unknown. `path` may be null and is written only for a file. The disk is asked on every call for
// type "File", so results can differ over time.
ITTrackKind KindOf(const Track& track, std::string* path) {
  if (track.type == "URL") return ITTrackKindURL;
  if (track.type == "Remote") return ITTrackKindSharedLibrary;
  if (track.type != "File") return ITTrackKindUnknown;
  std::string local = LocationToPath(track.location);
  struct stat st {};
  if (local.empty() || ::stat(local.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ITTrackKindUnknown;
  if (path) *path = std::move(local);
  return ITTrackKindFile;
}

}  // namespace itunes
