// The music library's automation objects: the application, its library source
// and library playlist, playlists and tracks in 1-based collections, file
// tracks with their locations.
//
// The library is the property list that the music program exports (its
// "library XML"): the application object reads it when it is created and
// serves what it holds. The file is found where LibraryPath() says; a process
// holds one parsed copy per file and reads it again when the file changes.
// Creating the application fails (CO_E_SERVER_EXEC_FAILURE) when there is no
// library file or it cannot be read, which callers see as a music program that
// cannot be started.
//
// Which entries count as what, decided once here:
// - Playlists: the master playlist is the library playlist (kind Library);
//   the ones the music program made itself (a "Distinguished Kind": music,
//   films, podcasts, purchases...), folders and invisible ones are of kind
//   Unknown; every other playlist, smart ones included, is a user playlist.
// - Tracks: a track of type "File" whose location is a local "file:" URL
//   that decodes strictly to an absolute path naming a regular file (after
//   links) is a file track; "URL" tracks are of kind URL, "Remote" ones of
//   kind SharedLibrary, anything else (a missing file, a FIFO, a folder,
//   another host) of kind Unknown.
//
// The export is read-only: adding files, creating playlists and deleting
// tracks fail with E_NOTIMPL and change nothing.
//
// Texts are BSTRs that the caller frees; collections answer E_INVALIDARG for
// an index outside 1..Count and S_FALSE with a null result for a name no entry
// has. Objects may be used from any thread; each holds the parsed library it
// came from.
#pragma once

#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/unknown.h"

enum ITPlaylistKind {
  ITPlaylistKindUnknown = 0,
  ITPlaylistKindLibrary = 1,
  ITPlaylistKindUser = 2,
  ITPlaylistKindCD = 3,
  ITPlaylistKindDevice = 4,
  ITPlaylistKindRadioTuner = 5,
};

enum ITTrackKind {
  ITTrackKindUnknown = 0,
  ITTrackKindFile = 1,
  ITTrackKindCD = 2,
  ITTrackKindURL = 3,
  ITTrackKindDevice = 4,
  ITTrackKindSharedLibrary = 5,
};

inline constexpr CLSID CLSID_iTunesApp = com::MakeGuid("DC0C2640-1415-4644-875C-6F4D769839BA");
inline constexpr IID IID_IiTunes = com::MakeGuid("9DD6680B-3EDC-40DB-A771-E6FE4832E34A");
inline constexpr IID IID_IITFileOrCDTrack = com::MakeGuid("00D7FE99-7868-4CC7-AD9E-ACFD70D09566");
inline constexpr IID IID_IITUserPlaylist = com::MakeGuid("0A504DED-A0B5-465A-8A94-50E20D7DF692");
inline constexpr IID IID_IITObject = com::MakeGuid("34A6AAE0-E2B6-4D68-8800-071840FBAAB5");
inline constexpr IID IID_IITSource = com::MakeGuid("603D56E7-9E24-4619-8735-03A6E58A0FB6");
inline constexpr IID IID_IITPlaylistCollection = com::MakeGuid("248D10FF-5462-47A2-9903-85568A7BAA4E");
inline constexpr IID IID_IITPlaylist = com::MakeGuid("DAB3B9D1-49CB-48B1-80EE-149056B686CF");
inline constexpr IID IID_IITLibraryPlaylist = com::MakeGuid("C59D49F2-491E-41E0-B895-4832631AF0DE");
inline constexpr IID IID_IITTrackCollection = com::MakeGuid("BF9D57ED-996A-48E7-BF83-9C338D558BFA");
inline constexpr IID IID_IITTrack = com::MakeGuid("23A2A4CC-76EB-4E2B-9ECC-5A63672BA747");
inline constexpr IID IID_IITOperationStatus = com::MakeGuid("017013EE-6467-45D9-A80E-0433C094D086");

#define CO_E_SERVER_EXEC_FAILURE static_cast<HRESULT>(0x80080005)

class IITPlaylist;
class IITTrack;
class IITTrackCollection;

class IITObject : public IUnknown {
 public:
  virtual HRESULT get_Name(BSTR* name) = 0;
  // The id of the source the object belongs to (the library source: 1).
  virtual HRESULT get_sourceID(long* id) = 0;
};

class IITPlaylistCollection : public IUnknown {
 public:
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT get_Item(long index, IITPlaylist** playlist) = 0;
  // The first playlist of that name (exact), of any kind.
  virtual HRESULT get_ItemByName(BSTR name, IITPlaylist** playlist) = 0;
};

class IITSource : public IITObject {
 public:
  virtual HRESULT get_Playlists(IITPlaylistCollection** playlists) = 0;
};

class IITTrackCollection : public IUnknown {
 public:
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT get_Item(long index, IITTrack** track) = 0;
  virtual HRESULT get_ItemByName(BSTR name, IITTrack** track) = 0;
};

class IITOperationStatus : public IUnknown {
 public:
  virtual HRESULT get_Tracks(IITTrackCollection** tracks) = 0;
};

class IITPlaylist : public IITObject {
 public:
  virtual HRESULT get_Kind(ITPlaylistKind* kind) = 0;
  virtual HRESULT get_Tracks(IITTrackCollection** tracks) = 0;
};

class IITLibraryPlaylist : public IITPlaylist {
 public:
  virtual HRESULT AddFile(BSTR path, IITOperationStatus** status) = 0;
};

class IITUserPlaylist : public IITPlaylist {
 public:
  virtual HRESULT AddFile(BSTR path, IITOperationStatus** status) = 0;
};

class IITTrack : public IITObject {
 public:
  virtual HRESULT get_Kind(ITTrackKind* kind) = 0;
  virtual HRESULT get_Artist(BSTR* artist) = 0;
  virtual HRESULT get_Album(BSTR* album) = 0;
  virtual HRESULT get_Genre(BSTR* genre) = 0;
  // Whole seconds; fails when the library gives no time for the track.
  virtual HRESULT get_Duration(long* seconds) = 0;
  virtual HRESULT Delete() = 0;
};

class IITFileOrCDTrack : public IITTrack {
 public:
  // The local path of a file track; fails for any other kind.
  virtual HRESULT get_Location(BSTR* location) = 0;
};

class IiTunes : public IUnknown {
 public:
  virtual HRESULT get_LibraryPlaylist(IITLibraryPlaylist** playlist) = 0;
  virtual HRESULT get_LibrarySource(IITSource** source) = 0;
  virtual HRESULT CreatePlaylist(BSTR name, IITPlaylist** playlist) = 0;
};

namespace itunes {

// Puts the application class (CLSID_iTunesApp) in the process's class table;
// a program that reaches the library only through CoCreateInstance calls it
// at start, so that the linker keeps this library. True once it is there.
bool RegisterApplication();

// The library file the application reads: the setting (SetLibraryPath, else
// LYRA_MUSIC_LIBRARY) when it is set, else the first existing file among
// LibraryCandidates(); "" when there is none.
std::string LibraryPath();
// An empty path returns to the environment and the usual places.
void SetLibraryPath(const std::string& path);
// The usual places, in the order they are tried: below the user's music folder,
// "iTunes/iTunes Music Library.xml", "iTunes/iTunes Library.xml", then the same
// two names in the music folder itself.
std::vector<std::string> LibraryCandidates();

// A location of the library ("file://localhost/..." or "file:///...") as a
// local path, each '%' with two hex digits decoded; "" for any other host or
// scheme, a bad escape, an encoded '/' or a NUL. A name holding another
// control character or a '\' is given as it is: the file is there, and the
// callers decide whether they can pass such a name on.
std::string LocationToPath(const std::string& url);

}  // namespace itunes
