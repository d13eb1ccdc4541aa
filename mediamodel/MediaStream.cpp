/*
 * Keeps three track lists and, for each kind, the index of the chosen track. Choices are plain
 * indexes, so whatever shortens a list must also adjust its index: the Remove methods do this
 * through RemoveTrack and the setter, and Close empties the lists through those same methods. The
 * GetSelected methods still allow for an index that names no track, as loading and copying set the
 * indexes without checking them.
 */
#include "mediamodel/MediaStream.h"

IMPLEMENT_PERSISTENT_CLASS(CMediaStream, CMediaInfo2, kType)

namespace {

// An index that names a track of the list, else 0.
unsigned char ValidIndex(const CPersistList& tracks, unsigned char index) {
  // The count itself is already out of range: with 3 tracks, 2 stays 2 and 3 becomes 0. An empty
  // list also gives 0, so a result of 0 does not prove that there is a track.
  return index < tracks.GetItemCount() ? index : 0;
}

// The track at the index, else track 0, else null.
CPersistObject* Selected(const CPersistList& tracks, unsigned char index) {
  CPersistObject* track = tracks.GetAt(index);
  return track ? track : tracks.GetAt(0);
}

// Takes the track out; gives the index that still names the chosen track
// (one less when a track before it went).
unsigned char RemoveTrack(CPersistList& tracks, CPersistObject* track, unsigned char selected) {
  // The position has to be read before the removal, while the track can still be found. With 2
  // chosen, removing track 0 gives 1. Removing track 2 itself leaves 2, which now names the track
  // that followed it, or none if it was the last. A negative position means the track was not in
  // the list; without that test a choice of 0 would wrap round to 255.
  const int index = tracks.GetIndex(track);
  tracks.Remove(track);
  if (index >= 0 && index < selected) --selected;
  return selected;
}

// Removes and deletes every track, from the last to the first.
template <typename Track, typename Remove>
void DeleteTracks(CPersistList& tracks, Remove remove) {
  // Going backwards keeps the positions still to be visited unchanged as the list shrinks.
  for (int i = tracks.GetItemCount() - 1; i >= 0; --i) {
    Track* track = static_cast<Track*>(tracks.GetAt(i));
    // The track leaves the list before it is deleted, so the list does not keep a pointer to a
    // dead object, and the callback lets the class correct its choice.
    remove(track);
    delete track;
  }
}

}  // namespace

// Subtitles start hidden, so GetSelectedSubtitle gives null until they are turned on, even when
// tracks have been added.
CMediaStream::CMediaStream()
    : mVideoTracks(true),
      mAudioTracks(true),
      mSubtitleTracks(true),
      mSelectVideo(0),
      mSelectAudio(0),
      mShowSubtitle(false),
      mSelectSubtitle(0) {}

// The choices are copied as numbers, so they do not point at tracks of the other object.
CMediaStream::CMediaStream(const CMediaStream& other)
    : CMediaInfo2(other),
      mVideoTracks(other.mVideoTracks),
      mAudioTracks(other.mAudioTracks),
      mSubtitleTracks(other.mSubtitleTracks),
      mTags(other.mTags),
      mSelectVideo(other.mSelectVideo),
      mSelectAudio(other.mSelectAudio),
      mShowSubtitle(other.mShowSubtitle),
      mSelectSubtitle(other.mSelectSubtitle) {}

CMediaStream& CMediaStream::operator=(const CMediaStream& other) {
  if (this == &other) return *this;
  CMediaInfo2::operator=(other);
  mVideoTracks = other.mVideoTracks;
  mAudioTracks = other.mAudioTracks;
  mSubtitleTracks = other.mSubtitleTracks;
  mTags = other.mTags;
  mSelectVideo = other.mSelectVideo;
  mSelectAudio = other.mSelectAudio;
  mShowSubtitle = other.mShowSubtitle;
  mSelectSubtitle = other.mSelectSubtitle;
  return *this;
}

CMediaStream::~CMediaStream() = default;

// LoadSelf reads the same tags in the same order, so a new member needs a line in both, as well as
// in the two copy operations.
void CMediaStream::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaInfo2::SaveSelf(key, storage);
  mVideoTracks.Save(kVideoTracksTag, storage);
  mAudioTracks.Save(kAudioTracksTag, storage);
  mSubtitleTracks.Save(kSubtitleTracksTag, storage);
  mTags.Save(kTagsTag, storage);
  storage.Save(kSelectVideoTag, mSelectVideo);
  storage.Save(kSelectAudioTag, mSelectAudio);
  storage.Save(kShowSubtitleTag, mShowSubtitle);
  storage.Save(kSelectSubtitleTag, mSelectSubtitle);
}

// The values go straight into the members, past the setters, so an index is not checked against
// the loaded list here.
void CMediaStream::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaInfo2::LoadSelf(key, storage);
  mVideoTracks.Load(kVideoTracksTag, storage);
  mAudioTracks.Load(kAudioTracksTag, storage);
  mSubtitleTracks.Load(kSubtitleTracksTag, storage);
  mTags.Load(kTagsTag, storage);
  storage.Load(kSelectVideoTag, mSelectVideo);
  storage.Load(kSelectAudioTag, mSelectAudio);
  storage.Load(kShowSubtitleTag, mShowSubtitle);
  storage.Load(kSelectSubtitleTag, mSelectSubtitle);
}

void CMediaStream::Close() {
  CMediaInfo2::Close();
  DeleteTracks<CSubtitleTrack>(mSubtitleTracks, [this](CSubtitleTrack* t) { RemoveSubtitleTrack(t); });
  DeleteTracks<CAudioTrack>(mAudioTracks, [this](CAudioTrack* t) { RemoveAudioTrack(t); });
  DeleteTracks<CVideoTrack>(mVideoTracks, [this](CVideoTrack* t) { RemoveVideoTrack(t); });
  // Set directly rather than through the setters, which keeps this reset silent. The show-subtitle
  // flag is left as the user had it.
  mSelectVideo = 0;
  mSelectAudio = 0;
  mSelectSubtitle = 0;
}

unsigned char CMediaStream::ValidateSelectVideo(unsigned char index) { return ValidIndex(mVideoTracks, index); }
void CMediaStream::SideEffectSelectVideoChanged() {}
unsigned char CMediaStream::ValidateSelectAudio(unsigned char index) { return ValidIndex(mAudioTracks, index); }
void CMediaStream::SideEffectSelectAudioChanged() {}
unsigned char CMediaStream::ValidateSelectSubtitle(unsigned char index) { return ValidIndex(mSubtitleTracks, index); }
void CMediaStream::SideEffectSelectSubtitleChanged() {}

// The three choices have their Validate methods written out above because each index depends on
// its list; the show flag has no such limit and uses the plain macro.
IMPLEMENT_DATA_SETTER(CMediaStream, SelectVideo, unsigned char, mSelectVideo, kSelectVideoChanged)
IMPLEMENT_DATA_SETTER(CMediaStream, SelectAudio, unsigned char, mSelectAudio, kSelectAudioChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaStream, ShowSubtitle, bool, bool, mShowSubtitle, kShowSubtitleChanged)
IMPLEMENT_DATA_SETTER(CMediaStream, SelectSubtitle, unsigned char, mSelectSubtitle, kSelectSubtitleChanged)

void CMediaStream::AddVideoTrack(CVideoTrack* track) { mVideoTracks.Add(track); }
void CMediaStream::AddAudioTrack(CAudioTrack* track) { mAudioTracks.Add(track); }
void CMediaStream::AddSubtitleTrack(CSubtitleTrack* track) { mSubtitleTracks.Add(track); }

void CMediaStream::RemoveVideoTrack(CVideoTrack* track) {
  // RemoveTrack runs first, as the argument, so the setter already sees the shortened list.
  SetSelectVideo(RemoveTrack(mVideoTracks, track, mSelectVideo));
}

void CMediaStream::RemoveAudioTrack(CAudioTrack* track) {
  SetSelectAudio(RemoveTrack(mAudioTracks, track, mSelectAudio));
}

void CMediaStream::RemoveSubtitleTrack(CSubtitleTrack* track) {
  SetSelectSubtitle(RemoveTrack(mSubtitleTracks, track, mSelectSubtitle));
}

CVideoTrack* CMediaStream::GetSelectedVideo() const {
  // The cast relies on the list holding only video tracks, which the parameter type of
  // AddVideoTrack ensures for added ones.
  return static_cast<CVideoTrack*>(Selected(mVideoTracks, mSelectVideo));
}

CAudioTrack* CMediaStream::GetSelectedAudio() const {
  return static_cast<CAudioTrack*>(Selected(mAudioTracks, mSelectAudio));
}

CSubtitleTrack* CMediaStream::GetSelectedSubtitle() const {
  if (!mShowSubtitle) return nullptr;
  return static_cast<CSubtitleTrack*>(Selected(mSubtitleTracks, mSelectSubtitle));
}

CString CMediaStream::GetVideoSummary() const {
  CVideoTrack* track = GetSelectedVideo();
  return track ? track->GetSummary() : CString();
}

CString CMediaStream::GetAudioSummary() const {
  CAudioTrack* track = GetSelectedAudio();
  return track ? track->GetSummary() : CString();
}
