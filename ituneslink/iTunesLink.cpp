/*
 * Reads playlists and tracks out of iTunes over COM and adds files to its library. CiTuneContent
 * and CiTune each walk the same chain, from the application to the library playlist and its
 * tracks, and from the application to the library source and its playlists. They keep each pointer
 * they get, so a later ObtainInterface fills only the gaps. CiTuneContent hands out
 * CiTunesPlayList objects, which hold references of their own and do not depend on it afterwards.
 * CiTune instead obtains the chain, adds one file and releases everything again within a single
 * Add.
 */
#include "ituneslink/iTunesLink.h"

#include <string>

#include "platform/com/com.h"

namespace {

template <class T>
void Free(T*& p) {
  // Nulls the caller's pointer as well as releasing it, so a second call on the same pointer does
  // nothing. A Reset followed by the destructor depends on this.
  if (p) p->Release();
  p = nullptr;
}

// A text property: assigned only when the read succeeds.
template <class Object, class Getter>
bool ReadText(Object* object, Getter getter, CString& out) {
  BSTR text = nullptr;
  if (!object || FAILED((object->*getter)(&text))) return false;
  // A null BSTR stands for an empty string in COM, so a successful read that gives one clears
  // `out` instead of leaving it.
  out = com::Narrow(text ? text : u"");
  SysFreeString(text);
  return true;
}

// A BSTR for a call, freed at the end of the statement's scope.
class Bstr {
 public:
  explicit Bstr(const std::string& text) : mText(com::AllocString(text)) {}
  ~Bstr() { SysFreeString(mText); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return mText; }  // NOLINT

 private:
  BSTR mText;
};

// A null playlist or a failed get_Kind counts as "not a user playlist", so callers may pass the
// pointer from a lookup without testing it first.
bool IsUserPlaylist(IITPlaylist* playlist) {
  ITPlaylistKind kind = ITPlaylistKindUnknown;
  return playlist && SUCCEEDED(playlist->get_Kind(&kind)) && kind == ITPlaylistKindUser;
}

HRESULT StartApplication(IiTunes** app) {
  return CoCreateInstance(CLSID_iTunesApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IiTunes, reinterpret_cast<void**>(app));
}

}  // namespace

// ---------------------------------------------------------------------------
// CiTuneContent

CiTuneContent::CiTuneContent() { ObtainInterface(); }

CiTuneContent::~CiTuneContent() { Reset(); }

bool CiTuneContent::ObtainInterface() {
  // Each step runs only when its parent is there and its own pointer is still missing, so a call
  // after a partial failure resumes at the gap. A pointer is nulled on failure because the later
  // steps and Reset go by it.
  if (!mApp && FAILED(StartApplication(&mApp))) mApp = nullptr;
  if (mApp && !mLibraryPlaylist && FAILED(mApp->get_LibraryPlaylist(&mLibraryPlaylist))) mLibraryPlaylist = nullptr;
  if (mLibraryPlaylist && !mLibraryTracks && FAILED(mLibraryPlaylist->get_Tracks(&mLibraryTracks)))
    mLibraryTracks = nullptr;
  if (mApp && !mLibrarySource && FAILED(mApp->get_LibrarySource(&mLibrarySource))) mLibrarySource = nullptr;
  if (mLibrarySource && !mPlaylists && FAILED(mLibrarySource->get_Playlists(&mPlaylists))) mPlaylists = nullptr;
  // The playlists come by a separate branch and may be missing although this is true; the playlist
  // methods therefore test mPlaylists themselves.
  return mLibraryTracks != nullptr;
}

void CiTuneContent::Reset() {
  Free(mPlaylists);
  Free(mLibrarySource);
  Free(mLibraryTracks);
  Free(mLibraryPlaylist);
  Free(mApp);
}

int CiTuneContent::GetPlayListCount() {
  long count = 0;
  if (!mPlaylists || FAILED(mPlaylists->get_Count(&count))) return 0;
  return static_cast<int>(count);
}

bool CiTuneContent::GetPlayList(int index, CString& name) {
  IITPlaylist* playlist = nullptr;
  if (!mPlaylists || FAILED(mPlaylists->get_Item(index + 1, &playlist)) || !playlist) return false;
  // The name is read first and emptied afterwards, so a failed get_Kind leaves the name standing.
  // The result is true either way: it tells that the playlist exists, not that it has a name.
  ReadText(playlist, &IITPlaylist::get_Name, name);
  ITPlaylistKind kind = ITPlaylistKindUnknown;
  if (SUCCEEDED(playlist->get_Kind(&kind)) && kind != ITPlaylistKindUser) name.Empty();
  playlist->Release();
  return true;
}

CiTunesPlayList* CiTuneContent::GetPlayList(int index) {
  IITPlaylist* playlist = nullptr;
  if (!mPlaylists || FAILED(mPlaylists->get_Item(index + 1, &playlist)) || !playlist) return nullptr;
  auto* result = new CiTunesPlayList(playlist);
  // The new object took its own reference in its constructor; this gives back the one from
  // get_Item.
  playlist->Release();
  return result;
}

CiTunesPlayList* CiTuneContent::GetPlayList(const char* name) {
  if (!mPlaylists || !name) return nullptr;
  IITPlaylist* playlist = nullptr;
  HRESULT hr = mPlaylists->get_ItemByName(Bstr(name), &playlist);
  // Only S_OK counts as found. Another success code, such as S_FALSE, goes on to the search below
  // like a failure does.
  if (hr != S_OK || !IsUserPlaylist(playlist)) {
    // The first of that name is the library or a special playlist: look
    // among the user playlists only.
    Free(playlist);
    // `playlist` is null from here on, which is what lets the loop run and then stop at the first
    // match.
    const std::string wanted = name;
    for (int i = 0, n = GetPlayListCount(); i < n && !playlist; ++i) {
      IITPlaylist* candidate = nullptr;
      if (FAILED(mPlaylists->get_Item(i + 1, &candidate)) || !candidate) continue;
      CString candidateName;
      // The names must match exactly, case included. A match keeps its reference from get_Item,
      // now held by `playlist`; a candidate that does not match is released at once.
      if (IsUserPlaylist(candidate) && ReadText(candidate, &IITPlaylist::get_Name, candidateName) &&
          candidateName.str() == wanted)
        playlist = candidate;
      else
        candidate->Release();
    }
    if (!playlist) return nullptr;
  }
  auto* result = new CiTunesPlayList(playlist);
  playlist->Release();
  return result;
}

int CiTuneContent::GetTrackCount() {
  long count = 0;
  if (!mLibraryTracks || FAILED(mLibraryTracks->get_Count(&count))) return 0;
  return static_cast<int>(count);
}

bool CiTuneContent::GetTrack(int index, CString& name, CString& genre, CString& artist) {
  IITTrack* track = nullptr;
  if (!mLibraryTracks || FAILED(mLibraryTracks->get_Item(index + 1, &track)) || !track) return false;
  // The three texts are read independently: a failed read leaves that one argument as the caller
  // passed it, and the result is still true.
  ReadText(track, &IITTrack::get_Name, name);
  ReadText(track, &IITTrack::get_Genre, genre);
  ReadText(track, &IITTrack::get_Artist, artist);
  track->Release();
  return true;
}

// ---------------------------------------------------------------------------
// CiTunesPlayList

CiTunesPlayList::CiTunesPlayList(IITPlaylist* playlist) : mPlaylist(playlist) {
  if (!mPlaylist) return;
  // Paired with the Free in the destructor. The caller may release its own reference as soon as
  // the constructor returns.
  mPlaylist->AddRef();
  if (FAILED(mPlaylist->get_Tracks(&mTracks))) mTracks = nullptr;
}

CiTunesPlayList::~CiTunesPlayList() {
  Free(mTracks);
  Free(mPlaylist);
}

int CiTunesPlayList::GetTrackCount() {
  long count = 0;
  if (!mTracks || FAILED(mTracks->get_Count(&count))) return 0;
  return static_cast<int>(count);
}

CString CiTunesPlayList::GetTrack(int index, double& duration, CString& album) {
  CString location;
  IITTrack* track = nullptr;
  if (!mTracks || FAILED(mTracks->get_Item(index + 1, &track)) || !track) return location;
  long source = 0;
  ITTrackKind kind = ITTrackKindUnknown;
  IITFileOrCDTrack* file = nullptr;
  // QueryInterface comes last in the chain, so `file` holds a reference only when the block is
  // entered, and the block releases it.
  if (SUCCEEDED(track->get_sourceID(&source)) && SUCCEEDED(track->get_Kind(&kind)) && kind == ITTrackKindFile &&
      SUCCEEDED(track->QueryInterface(IID_IITFileOrCDTrack, reinterpret_cast<void**>(&file))) && file) {
    ReadText(file, &IITFileOrCDTrack::get_Location, location);
    long seconds = 0;
    if (SUCCEEDED(file->get_Duration(&seconds))) duration = static_cast<double>(seconds);
    ReadText(file, &IITFileOrCDTrack::get_Album, album);
    file->Release();
  }
  track->Release();
  return location;
}

// ---------------------------------------------------------------------------
// CiTune

CiTune::CiTune() = default;

CiTune::~CiTune() { Reset(); }

bool CiTune::ObtainInterface() {
  if (!mApp && FAILED(StartApplication(&mApp))) mApp = nullptr;
  if (mApp && !mLibraryPlaylist && FAILED(mApp->get_LibraryPlaylist(&mLibraryPlaylist))) mLibraryPlaylist = nullptr;
  if (mLibraryPlaylist && !mLibraryTracks && FAILED(mLibraryPlaylist->get_Tracks(&mLibraryTracks)))
    mLibraryTracks = nullptr;
  // Without a name from SetPlayList this branch is skipped, mUserPlaylist stays null and Add puts
  // the file into the library itself.
  if (!mPlayListName.IsEmpty()) {
    if (mApp && !mLibrarySource && FAILED(mApp->get_LibrarySource(&mLibrarySource))) mLibrarySource = nullptr;
    if (mLibrarySource && !mPlaylists && FAILED(mLibrarySource->get_Playlists(&mPlaylists))) mPlaylists = nullptr;
    if (mPlaylists && !mPlaylist) {
      // Any answer but S_OK leaves mPlaylist null, and then a playlist of that name is created.
      if (mPlaylists->get_ItemByName(Bstr(mPlayListName.str()), &mPlaylist) != S_OK) Free(mPlaylist);
      if (!mPlaylist && mApp && FAILED(mApp->CreatePlaylist(Bstr(mPlayListName.str()), &mPlaylist)))
        mPlaylist = nullptr;
    }
    if (mPlaylist && !mUserPlaylist && IsUserPlaylist(mPlaylist)) {
      if (FAILED(mPlaylist->QueryInterface(IID_IITUserPlaylist, reinterpret_cast<void**>(&mUserPlaylist))))
        mUserPlaylist = nullptr;
      if (mUserPlaylist && !mUserTracks && FAILED(mUserPlaylist->get_Tracks(&mUserTracks))) mUserTracks = nullptr;
    }
  }
  return mLibraryTracks != nullptr;
}

// Runs a whole session: obtain, remove the old track, add, release. The result is true even for a
// null path or an unreachable library, so it says nothing about whether the file was added.
bool CiTune::Add(const char* path) {
  if (path && ObtainInterface()) {
    // A track of the same name (the file name without folder and extension)
    // is taken out of the library first.
    std::string name = path;
    // The folder is cut off first so that a dot in a folder name is not taken for the extension's.
    // "/a.b/Song.v2.mp3" becomes "Song.v2.mp3" and then "Song.v2"; a name without a dot stays
    // whole.
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    IITTrack* old = nullptr;
    // mLibraryTracks needs no test, since ObtainInterface returned true. One lookup gives one
    // track, so at most one is deleted, and its reference still has to be released afterwards.
    if (mLibraryTracks->get_ItemByName(Bstr(name), &old) == S_OK && old) old->Delete();
    Free(old);

    IITOperationStatus* status = nullptr;
    HRESULT hr = E_FAIL;
    if (mUserPlaylist)
      hr = mUserPlaylist->AddFile(Bstr(path), &status);
    else if (mLibraryPlaylist)
      hr = mLibraryPlaylist->AddFile(Bstr(path), &status);
    if (SUCCEEDED(hr) && status) {
      IITTrackCollection* added = nullptr;
      if (SUCCEEDED(status->get_Tracks(&added)) && added) {
        IITTrack* first = nullptr;
        if (SUCCEEDED(added->get_Item(1, &first))) Free(first);
        added->Release();
      }
    }
    Free(status);
  }
  // Drops the interfaces after each call, so the next Add looks the playlist up again.
  // mPlayListName is kept.
  Reset();
  return true;
}

void CiTune::Reset() {
  Free(mUserTracks);
  Free(mUserPlaylist);
  Free(mPlaylist);
  Free(mPlaylists);
  Free(mLibraryTracks);
  Free(mLibrarySource);
  Free(mLibraryPlaylist);
  Free(mApp);
}
