// The tracks of an audio CD for the CD ripper: one track per entry of the
// disc's table of contents, with where it lies on the disc, whether it holds
// audio, whether the user ticked it and the file it is converted to; and the
// reader that holds the tracks of the disc in the drive. A track is a
// conversion item like a media file, but stores neither its estimate nor its
// status.
#pragma once

#include "datakit/PersistPath.h"
#include "mediamodel/MediaInfo2.h"
#include "mediamodel/OwnedItemList.h"

class CAudioCdTrack2 : public CMediaInfo2 {
 public:
  static constexpr LONG kType = FourCC("act2");
  static constexpr LONG kTrackNumberChanged = FourCC("act3");
  static constexpr LONG kIsAudioTrackChanged = FourCC("act4");
  static constexpr LONG kStartAddressChanged = FourCC("act5");
  static constexpr LONG kBlockCountChanged = FourCC("act6");
  static constexpr LONG kCheckedChanged = FourCC("act7");
  // CD blocks per second.
  static constexpr double kBlocksPerSecond = 75.0;

  CAudioCdTrack2();
  CAudioCdTrack2(const CAudioCdTrack2& other);
  CAudioCdTrack2& operator=(const CAudioCdTrack2& other);
  ~CAudioCdTrack2() override;

  DECLARE_PERSISTENT_CLASS();
  // Only the track's own fields, from "track" on.
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // The track's duration.
  double GetConversionDuration() override;

  virtual unsigned char ValidateTrackNumber(unsigned char number);
  virtual void SideEffectTrackNumberChanged();
  virtual bool ValidateIsAudioTrack(bool audio);
  // Ticks a track that becomes an audio track, unticks one that stops being one.
  virtual void SideEffectIsAudioTrackChanged();
  virtual ULONG ValidateStartAddress(ULONG block);
  virtual void SideEffectStartAddressChanged();
  virtual ULONG ValidateBlockCount(ULONG blocks);
  virtual void SideEffectBlockCountChanged();
  // A data track cannot be ticked.
  virtual bool ValidateChecked(bool checked);
  virtual void SideEffectCheckedChanged();

  bool SetTrackNumber(unsigned char number);
  unsigned char GetTrackNumber() const { return mTrackNumber; }
  bool SetIsAudioTrack(bool audio);
  bool GetIsAudioTrack() const { return mIsAudioTrack; }
  bool SetStartAddress(ULONG block);
  ULONG GetStartAddress() const { return mStartAddress; }
  bool SetBlockCount(ULONG blocks);
  ULONG GetBlockCount() const { return mBlockCount; }
  bool SetChecked(bool checked);
  bool GetChecked() const { return mChecked; }
  // Seconds: the block count over 75.
  double GetDuration() const;
  CPersistFile2& GetOutputFile() { return mOutputFile; }

 protected:
  static constexpr const char* kTrackNumberTag = "track";
  static constexpr const char* kIsAudioTrackTag = "is audio";
  static constexpr const char* kStartAddressTag = "start";
  static constexpr const char* kBlockCountTag = "blocks";
  static constexpr const char* kCheckedTag = "checked";
  static constexpr const char* kOutputFileTag = "output";

  unsigned char mTrackNumber;
  bool mIsAudioTrack;
  ULONG mStartAddress;
  ULONG mBlockCount;
  bool mChecked;
  CPersistFile2 mOutputFile;
};

class CAudioCdReader2 : public TOwnedItemList<CAudioCdTrack2> {
 public:
  static constexpr LONG kType = FourCC("acd2");

  CAudioCdReader2();
  CAudioCdReader2(const CAudioCdReader2& other);
  CAudioCdReader2& operator=(const CAudioCdReader2& other);
  ~CAudioCdReader2() override;

  DECLARE_PERSISTENT_CLASS();
  // Deletes the tracks.
  void Clear() override;

  // The reader owns what is added; removing takes a track out without deleting.
  void AddTrack(CAudioCdTrack2* track) { AddItem(track); }
  void RemoveTrack(CAudioCdTrack2* track) { RemoveItem(track); }
  CAudioCdTrack2* GetTrack(int index) const { return ItemAt(index); }
  int GetTrackIndex(CAudioCdTrack2* track) const { return mItems.GetIndex(track); }
  int GetTrackCount() const { return mItems.GetItemCount(); }
  CPersistList& GetTracks() { return mItems; }
  int GetCheckedTrackCount() const;

 protected:
  static constexpr const char* kTracksTag = "tracks";
};
