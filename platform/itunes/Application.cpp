// The automation objects over a parsed library. Every object holds the
// library it came from, so a file read again later does not change what a
// caller already has.
#include <memory>
#include <mutex>
#include <string>

#include "platform/com/com.h"
#include "platform/com/implements.h"
#include "platform/itunes/Library.h"

namespace itunes {

namespace {

using LibraryPtr = std::shared_ptr<const Library>;

// The library source's id; every object of the library answers it.
constexpr long kLibrarySourceId = 1;

// The caller owns the string and frees it. A failed allocation leaves *out null.
HRESULT GiveText(const std::string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = com::AllocString(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Passes the reference a new object starts with on to the caller, so there is no AddRef. With
// nowhere to put it, that reference is released and the object goes away instead of leaking.
template <class I, class T>
HRESULT Give(T* object, I** out) {
  if (!out) {
    object->Release();
    return E_POINTER;
  }
  *out = object;
  return S_OK;
}

bool Is(REFIID iid, std::initializer_list<const IID*> ids) {
  for (const IID* id : ids)
    if (iid == *id) return true;
  return false;
}

// A track is a position in the library's track list. The library is const and shared, so the
// position stays valid as long as the object lives. Each getter that returns a track makes a new
// object, so two pointers to the same track may differ.
class TrackObject final : public com::Implements<IITFileOrCDTrack> {
 public:
  TrackObject(LibraryPtr library, size_t index) : mLibrary(std::move(library)), mIndex(index) {}

  // One pointer is given for every accepted id, which holds only while IITFileOrCDTrack extends
  // the other interfaces in a single chain. KindOf looks at the disk, so it runs only when the
  // file interface is asked for.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Only a file track answers as one.
    if (Is(iid, {&IID_IUnknown, &IID_IITObject, &IID_IITTrack}) ||
        (iid == IID_IITFileOrCDTrack && KindOf(Track()) == ITTrackKindFile)) {
      *object = static_cast<IITFileOrCDTrack*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }

  HRESULT get_Name(BSTR* name) override { return GiveText(Track().name, name); }
  HRESULT get_sourceID(long* id) override {
    if (!id) return E_POINTER;
    *id = kLibrarySourceId;
    return S_OK;
  }
  // Looks at the disk for a track of type "File", so the answer follows the file's presence at the
  // time of the call.
  HRESULT get_Kind(ITTrackKind* kind) override {
    if (!kind) return E_POINTER;
    *kind = KindOf(Track());
    return S_OK;
  }
  HRESULT get_Artist(BSTR* artist) override { return GiveText(Track().artist, artist); }
  HRESULT get_Album(BSTR* album) override { return GiveText(Track().album, album); }
  HRESULT get_Genre(BSTR* genre) override { return GiveText(Track().genre, genre); }
  // Negative milliseconds mean that no time was read, since ReadTrack stores none below 0.
  // Otherwise the value is rounded to the nearest second: 2499 ms gives 2, 2500 ms gives 3.
  HRESULT get_Duration(long* seconds) override {
    if (!seconds) return E_POINTER;
    if (Track().totalTimeMs < 0) return E_FAIL;
    *seconds = static_cast<long>((Track().totalTimeMs + 500) / 1000);
    return S_OK;
  }
  HRESULT Delete() override { return E_NOTIMPL; }
  // KindOf fills `path` only for a file that exists now, so a remote track, a URL or a file moved
  // away gives E_FAIL.
  HRESULT get_Location(BSTR* location) override {
    if (!location) return E_POINTER;
    std::string path;
    if (KindOf(Track(), &path) != ITTrackKindFile) return E_FAIL;
    return GiveText(path, location);
  }

 private:
  // No range check: mIndex must come from this same library's lists.
  const itunes::Track& Track() const { return mLibrary->tracks[mIndex]; }

  LibraryPtr mLibrary;
  size_t mIndex;
};

// The tracks of one playlist.
class TrackCollection final : public com::Implements<IITTrackCollection> {
 public:
  TrackCollection(LibraryPtr library, size_t playlist) : mLibrary(std::move(library)), mPlaylist(playlist) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!Is(iid, {&IID_IUnknown, &IID_IITTrackCollection})) return E_NOINTERFACE;
    *object = static_cast<IITTrackCollection*>(this);
    AddRef();
    return S_OK;
  }

  // Counts the entries of the playlist, so a track listed twice counts twice.
  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(Indices().size());
    return S_OK;
  }
  HRESULT get_Item(long index, IITTrack** track) override {
    if (!track) return E_POINTER;
    *track = nullptr;
    // Positions start at 1: with three tracks, 1 to 3 are valid and 4 is refused. The test for
    // less than 1 must come before the cast, which would turn a negative index into a huge one.
    if (index < 1 || static_cast<size_t>(index) > Indices().size()) return E_INVALIDARG;
    return Give(new TrackObject(mLibrary, Indices()[static_cast<size_t>(index) - 1]), track);
  }
  // The first track with exactly this name wins, case included; a null name is looked up as an
  // empty one. No match gives S_FALSE, which passes SUCCEEDED, so callers must test the pointer as
  // well.
  HRESULT get_ItemByName(BSTR name, IITTrack** track) override {
    if (!track) return E_POINTER;
    *track = nullptr;
    std::string wanted = name ? com::Narrow(name) : std::string();
    for (size_t i : Indices()) {
      if (mLibrary->tracks[i].name == wanted) return Give(new TrackObject(mLibrary, i), track);
    }
    return S_FALSE;
  }

 private:
  // Positions in mLibrary->tracks, not the ids in the file; Parse has already translated them and
  // left out ids without a track.
  const std::vector<size_t>& Indices() const { return mLibrary->playlists[mPlaylist].tracks; }

  LibraryPtr mLibrary;
  size_t mPlaylist;
};

// A playlist; the library playlist answers IITLibraryPlaylist, a user
// playlist IITUserPlaylist.
template <class Interface>
class PlaylistObject final : public com::Implements<Interface> {
 public:
  // `Interface` must fit the kind of the entry at `index`; NewPlaylist and get_LibraryPlaylist see
  // to that.
  PlaylistObject(LibraryPtr library, size_t index) : mLibrary(std::move(library)), mIndex(index) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The entry's kind decides, not `Interface`. A folder or hidden playlist is built as a user
    // playlist but has kind Unknown, so it answers only the general interfaces. The test on kind
    // also keeps the cast below from handing out a user playlist as a library one.
    ITPlaylistKind kind = Entry().kind;
    bool answers = Is(iid, {&IID_IUnknown, &IID_IITObject, &IID_IITPlaylist}) ||
                   (iid == IID_IITLibraryPlaylist && kind == ITPlaylistKindLibrary) ||
                   (iid == IID_IITUserPlaylist && kind == ITPlaylistKindUser);
    if (!answers) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    // The base depends on the template argument, so AddRef is found only through `this`.
    this->AddRef();
    return S_OK;
  }

  HRESULT get_Name(BSTR* name) override { return GiveText(Entry().name, name); }
  HRESULT get_sourceID(long* id) override {
    if (!id) return E_POINTER;
    *id = kLibrarySourceId;
    return S_OK;
  }
  HRESULT get_Kind(ITPlaylistKind* kind) override {
    if (!kind) return E_POINTER;
    *kind = Entry().kind;
    return S_OK;
  }
  HRESULT get_Tracks(IITTrackCollection** tracks) override {
    if (!tracks) return E_POINTER;
    // The collection shares this library and finds the playlist again by the same index, so it may
    // outlive the playlist object.
    return Give(new TrackCollection(mLibrary, mIndex), tracks);
  }
  // The library file is an export: nothing can be added to it.
  HRESULT AddFile(BSTR, IITOperationStatus** status) override {
    // Cleared even on failure, so a caller that releases its out pointer finds null there and not
    // a stray value.
    if (status) *status = nullptr;
    return E_NOTIMPL;
  }

 private:
  const Playlist& Entry() const { return mLibrary->playlists[mIndex]; }

  LibraryPtr mLibrary;
  size_t mIndex;
};

// Every playlist as the interface its kind answers.
IITPlaylist* NewPlaylist(const LibraryPtr& library, size_t index) {
  // The new object's single reference belongs to the caller. Any kind but Library takes the user
  // branch, Unknown included.
  if (library->playlists[index].kind == ITPlaylistKindLibrary)
    return new PlaylistObject<IITLibraryPlaylist>(library, index);
  return new PlaylistObject<IITUserPlaylist>(library, index);
}

// Lists the playlists in the library's own order, folders and hidden ones included; kind tells
// them apart.
class PlaylistCollection final : public com::Implements<IITPlaylistCollection> {
 public:
  explicit PlaylistCollection(LibraryPtr library) : mLibrary(std::move(library)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!Is(iid, {&IID_IUnknown, &IID_IITPlaylistCollection})) return E_NOINTERFACE;
    *object = static_cast<IITPlaylistCollection*>(this);
    AddRef();
    return S_OK;
  }

  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(mLibrary->playlists.size());
    return S_OK;
  }
  HRESULT get_Item(long index, IITPlaylist** playlist) override {
    if (!playlist) return E_POINTER;
    *playlist = nullptr;
    // Same rule as for tracks: item 1 is playlists[0], and the lower bound is tested before the
    // cast.
    if (index < 1 || static_cast<size_t>(index) > mLibrary->playlists.size()) return E_INVALIDARG;
    *playlist = NewPlaylist(mLibrary, static_cast<size_t>(index) - 1);
    return S_OK;
  }
  // Names need not be unique; the earliest playlist in the list is returned. S_FALSE with a null
  // pointer means no match.
  HRESULT get_ItemByName(BSTR name, IITPlaylist** playlist) override {
    if (!playlist) return E_POINTER;
    *playlist = nullptr;
    std::string wanted = name ? com::Narrow(name) : std::string();
    for (size_t i = 0; i < mLibrary->playlists.size(); ++i) {
      if (mLibrary->playlists[i].name == wanted) {
        *playlist = NewPlaylist(mLibrary, i);
        return S_OK;
      }
    }
    return S_FALSE;
  }

 private:
  LibraryPtr mLibrary;
};

class SourceObject final : public com::Implements<IITSource> {
 public:
  explicit SourceObject(LibraryPtr library) : mLibrary(std::move(library)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!Is(iid, {&IID_IUnknown, &IID_IITObject, &IID_IITSource})) return E_NOINTERFACE;
    *object = static_cast<IITSource*>(this);
    AddRef();
    return S_OK;
  }

  // The source has no name of its own and shows the library playlist's. `master` is a valid index
  // in every library Parse returns, so there is no check here.
  HRESULT get_Name(BSTR* name) override { return GiveText(mLibrary->playlists[mLibrary->master].name, name); }
  HRESULT get_sourceID(long* id) override {
    if (!id) return E_POINTER;
    *id = kLibrarySourceId;
    return S_OK;
  }
  HRESULT get_Playlists(IITPlaylistCollection** playlists) override {
    if (!playlists) return E_POINTER;
    return Give(new PlaylistCollection(mLibrary), playlists);
  }

 private:
  LibraryPtr mLibrary;
};

// Keeps the library that was current when it was created and passes it to everything reached
// through it. A changed file shows only in an application object created later.
class Application final : public com::Implements<IiTunes> {
 public:
  explicit Application(LibraryPtr library) : mLibrary(std::move(library)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!Is(iid, {&IID_IUnknown, &IID_IiTunes})) return E_NOINTERFACE;
    *object = static_cast<IiTunes*>(this);
    AddRef();
    return S_OK;
  }

  HRESULT get_LibraryPlaylist(IITLibraryPlaylist** playlist) override {
    if (!playlist) return E_POINTER;
    // Parse gives the playlist at `master` the kind Library, so this object also answers
    // IITLibraryPlaylist in QueryInterface.
    return Give(new PlaylistObject<IITLibraryPlaylist>(mLibrary, mLibrary->master), playlist);
  }
  HRESULT get_LibrarySource(IITSource** source) override {
    if (!source) return E_POINTER;
    return Give(new SourceObject(mLibrary), source);
  }
  HRESULT CreatePlaylist(BSTR, IITPlaylist** playlist) override {
    if (playlist) *playlist = nullptr;
    return E_NOTIMPL;
  }

 private:
  LibraryPtr mLibrary;
};

// `result` is written unchecked and must not be null. The library is fetched before the object is
// made, so an Application never exists without one. A missing or malformed library file shows up
// as a server that failed to start.
IUnknown* CreateApplication(IUnknown* outer, HRESULT* result) {
  if (outer) {
    *result = CLASS_E_NOAGGREGATION;
    return nullptr;
  }
  LibraryPtr library = CurrentLibrary();
  if (!library) {
    *result = CO_E_SERVER_EXEC_FAILURE;
    return nullptr;
  }
  *result = S_OK;
  // The cast fixes which base the IUnknown pointer comes from; the caller takes over the new
  // object's reference.
  return static_cast<IiTunes*>(new Application(std::move(library)));
}

// Registers during static initialization, but only if this object file is linked in. A linker may
// leave it out of a static library when nothing refers to it.
const com::ClassRegistrar gRegistrar(CLSID_iTunesApp, &CreateApplication, "iTunes Application");

}  // namespace

// A call to this function makes the linker keep this file. The registration runs once even with
// several threads calling, while the result is asked of the registry each time.
bool RegisterApplication() {
  static std::once_flag once;
  std::call_once(once, [] { com::RegisterClass(CLSID_iTunesApp, &CreateApplication, "iTunes Application"); });
  return com::IsClassRegistered(CLSID_iTunesApp);
}

}  // namespace itunes
