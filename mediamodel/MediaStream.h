// The streams of a media item: its video, audio and subtitle tracks, which
// of them the user chose, and its tags.
#pragma once

#include "corekit/persist/PersistList.h"
#include "datakit/MediaTags.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/MediaInfo2.h"
#include "mediamodel/SubtitleTrack.h"
#include "mediamodel/VideoTrack.h"

class CMediaStream : public CMediaInfo2 {
 public:
  static constexpr LONG kType = FourCC("mdst");
  static constexpr LONG kSelectVideoChanged = FourCC("mdsu");
  static constexpr LONG kSelectAudioChanged = FourCC("mdsv");
  static constexpr LONG kShowSubtitleChanged = FourCC("mdsw");
  static constexpr LONG kSelectSubtitleChanged = FourCC("mdsx");

  CMediaStream();
  CMediaStream(const CMediaStream& other);
  CMediaStream& operator=(const CMediaStream& other);
  ~CMediaStream() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // The base's Close, then every track removed and deleted (subtitles, audio,
  // video, each from the last), then the choices back to 0 silently.
  void Close() override;

  // An index not below the number of tracks of its kind becomes 0.
  virtual unsigned char ValidateSelectVideo(unsigned char index);
  virtual void SideEffectSelectVideoChanged();
  virtual unsigned char ValidateSelectAudio(unsigned char index);
  virtual void SideEffectSelectAudioChanged();
  virtual bool ValidateShowSubtitle(bool show);
  virtual void SideEffectShowSubtitleChanged();
  virtual unsigned char ValidateSelectSubtitle(unsigned char index);
  virtual void SideEffectSelectSubtitleChanged();

  // Tracks: the list owns what is added. Removing takes the track out without
  // deleting it (the caller owns it then) and keeps the chosen track chosen
  // when it is still there.
  int GetVideoTrackCount() const { return mVideoTracks.GetItemCount(); }
  CVideoTrack* GetVideoTrack(int index) const { return static_cast<CVideoTrack*>(mVideoTracks.GetAt(index)); }
  void AddVideoTrack(CVideoTrack* track);
  void RemoveVideoTrack(CVideoTrack* track);
  int GetAudioTrackCount() const { return mAudioTracks.GetItemCount(); }
  CAudioTrack* GetAudioTrack(int index) const { return static_cast<CAudioTrack*>(mAudioTracks.GetAt(index)); }
  void AddAudioTrack(CAudioTrack* track);
  void RemoveAudioTrack(CAudioTrack* track);
  int GetSubtitleTrackCount() const { return mSubtitleTracks.GetItemCount(); }
  CSubtitleTrack* GetSubtitleTrack(int index) const {
    return static_cast<CSubtitleTrack*>(mSubtitleTracks.GetAt(index));
  }
  void AddSubtitleTrack(CSubtitleTrack* track);
  void RemoveSubtitleTrack(CSubtitleTrack* track);

  unsigned char GetSelectVideo() const { return mSelectVideo; }
  bool SetSelectVideo(unsigned char index);
  unsigned char GetSelectAudio() const { return mSelectAudio; }
  bool SetSelectAudio(unsigned char index);
  bool GetShowSubtitle() const { return mShowSubtitle; }
  bool SetShowSubtitle(bool show);
  unsigned char GetSelectSubtitle() const { return mSelectSubtitle; }
  bool SetSelectSubtitle(unsigned char index);

  bool HasVideo() const { return GetVideoTrackCount() > 0; }
  bool HasAudio() const { return GetAudioTrackCount() > 0; }
  bool HasSubtitle() const { return GetSubtitleTrackCount() > 0; }

  // The chosen track, else track 0, else null; subtitles only while shown.
  CVideoTrack* GetSelectedVideo() const;
  CAudioTrack* GetSelectedAudio() const;
  CSubtitleTrack* GetSelectedSubtitle() const;
  // The chosen track's summary, or the empty text.
  CString GetVideoSummary() const;
  CString GetAudioSummary() const;

  CMediaTags& GetTags() { return mTags; }

 protected:
  static constexpr const char* kVideoTracksTag = "video tracks";
  static constexpr const char* kAudioTracksTag = "audio tracks";
  static constexpr const char* kSubtitleTracksTag = "subtitle tracks";
  static constexpr const char* kTagsTag = "tags";
  static constexpr const char* kSelectVideoTag = "select video";
  static constexpr const char* kSelectAudioTag = "select audio";
  static constexpr const char* kShowSubtitleTag = "show subtitle";
  static constexpr const char* kSelectSubtitleTag = "select subtitle";

  CPersistList mVideoTracks;
  CPersistList mAudioTracks;
  CPersistList mSubtitleTracks;
  CMediaTags mTags;
  unsigned char mSelectVideo;
  unsigned char mSelectAudio;
  bool mShowSubtitle;
  unsigned char mSelectSubtitle;
};
