// One source media file as the system knows it: where it lies, which source
// and splitter filters read it, how long it lasts, its streams and tags, the
// time slices the user keeps and the output path chosen for it.
#pragma once

#include "datakit/PersistPath.h"
#include "mediamodel/DvdFileInfo.h"
#include "mediamodel/MediaStream.h"
#include "mediamodel/SliceDuration2.h"

enum EMediaSource : int32_t {
  kMediaSourceFile = 0,  // a file or a set of segments
  kMediaSourceDvd = 1,   // a DVD title, named by the DVD info
};

class CMediaFile2 : public CMediaStream {
 public:
  static constexpr LONG kType = FourCC("mfl2");
  static constexpr LONG kMediaSourceChanged = FourCC("mfl3");
  static constexpr LONG kFileSourceIdChanged = FourCC("mfl7");
  // Splitter k announces this code + k, so 1 and 2 share the codes of the
  // chain flag and the duration.
  static constexpr LONG kSplitterIdChanged = FourCC("mfl8");
  static constexpr LONG kChainSplitterChanged = FourCC("mfl9");
  static constexpr LONG kDurationChanged = FourCC("mfl:");
  static constexpr int kSplitterCount = 4;

  CMediaFile2();
  CMediaFile2(const CMediaFile2& other);
  CMediaFile2& operator=(const CMediaFile2& other);
  ~CMediaFile2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // The duration without slices, else the sum of the slices' lengths.
  double GetConversionDuration() override;
  // Back to the empty file, but for media source, DVD info, show subtitle
  // and tags.
  void Close() override;

  virtual EMediaSource ValidateMediaSource(EMediaSource source);
  virtual void SideEffectMediaSourceChanged();
  virtual GUID ValidateFileSourceId(const GUID& id);
  virtual void SideEffectFileSourceIdChanged();
  virtual GUID ValidateSplitterId(const GUID& id, int index);
  virtual void SideEffectSplitterIdChanged(int index);
  virtual bool ValidateChainSplitter(bool chain);
  virtual void SideEffectChainSplitterChanged();
  virtual double ValidateDuration(double duration);
  virtual void SideEffectDurationChanged();

  CPersistMultiFile2& GetFilePath() { return mFilePath; }
  CPersistFile2& GetOutputFile() { return mOutputFile; }
  CDvdFileInfo& GetDvdInfo() { return mDvdInfo; }

  EMediaSource GetMediaSource() const { return mMediaSource; }
  bool SetMediaSource(EMediaSource source);
  // The null GUID means the stock file source.
  const GUID& GetFileSourceId() const { return mFileSourceId; }
  bool SetFileSourceId(const GUID& id);
  // Index 0 to 3; other indexes give the null GUID and set nothing.
  const GUID& GetSplitterId(int index) const;
  bool SetSplitterId(const GUID& id, int index);
  bool GetChainSplitter() const { return mChainSplitter; }
  bool SetChainSplitter(bool chain);
  // Seconds, the whole file.
  double GetDuration() const { return mDuration; }
  bool SetDuration(double duration);

  // The display name of the file's format, or the empty text.
  CString GetFileType();

  // Slices, in time order; the list owns them. Removing takes a slice out
  // without deleting it.
  void AddSlice(CSliceDuration2* slice);
  void RemoveSlice(CSliceDuration2* slice);
  int GetSliceCount() const { return mSlices.GetItemCount(); }
  CSliceDuration2* GetSliceAt(int index) const { return static_cast<CSliceDuration2*>(mSlices.GetAt(index)); }
  CSliceDuration2* GetSlice(int index) const { return GetSliceAt(index); }
  int GetSliceIndex(CSliceDuration2* slice) const { return mSlices.GetIndex(slice); }
  CPersistList& GetSlices() { return mSlices; }
  // The first slice; made (0 to the duration) when there is none.
  CSliceDuration2* GetSlice();

  // Slice editing. The operations keep the slices in time order and free of
  // overlaps, and a slice linked to the next one ends where the next starts.
  // Times are seconds; pass them as doubles (an integer picks the slice by
  // index). The slice at t: start <= t <= end, the next one when it starts
  // exactly at a slice's end t; null when none.
  CSliceDuration2* GetSlice(double t) const;
  // The last slice ending at or before t; the first starting at or after t.
  CSliceDuration2* GetSliceBefore(double t) const;
  CSliceDuration2* GetSliceAfter(double t) const;
  // Null at the ends of the list or for a slice not in it.
  CSliceDuration2* GetPrevious(CSliceDuration2* slice) const;
  CSliceDuration2* GetNext(CSliceDuration2* slice) const;
  // Move a boundary, deleting the slices it passes over; false when the
  // slice is null or the boundary would pass its other boundary.
  bool SetStart(CSliceDuration2* slice, double t);
  bool SetEnd(CSliceDuration2* slice, double t);
  // Link to the neighbour and close the gap; false without that neighbour.
  bool SetLinkPrevious(CSliceDuration2* slice, bool link);
  bool SetLinkNext(CSliceDuration2* slice, bool link);
  // Delete the slices before, after or between the given ones.
  void RemoveBefore(CSliceDuration2* slice);
  void RemoveAfter(CSliceDuration2* slice);
  void RemoveBetween(CSliceDuration2* first, CSliceDuration2* last);
  // Cut the kept range at t.
  void TrimLeft(double t);
  void TrimRight(double t);
  // Splits the slice at t, or fills the gap at t up to the next slice (or
  // to maximum after the last one); nothing when a part would last 0.1
  // second or less.
  void AddSliceAtTime(double t, double maximum);
  // Deletes the slice at t; the one before it is no longer linked.
  void RemoveSliceAtTime(double t);

 protected:
  static constexpr const char* kFilePathTag = "path";
  static constexpr const char* kMediaSourceTag = "source type";
  static constexpr const char* kDvdInfoTag = "dvd";
  static constexpr const char* kOutputFileTag = "output";
  static constexpr const char* kFileSourceIdTag = "file source";
  static constexpr const char* kSplitterIdTags[kSplitterCount] = {"splitter", "splitter 2", "splitter 3", "splitter 4"};
  static constexpr const char* kChainSplitterTag = "chain splitter";
  static constexpr const char* kDurationTag = "duration";
  static constexpr const char* kSlicesTag = "slices";

  CPersistMultiFile2 mFilePath;
  EMediaSource mMediaSource;
  CDvdFileInfo mDvdInfo;
  CPersistFile2 mOutputFile;
  GUID mFileSourceId;
  GUID mSplitterIds[kSplitterCount];
  bool mChainSplitter;
  double mDuration;
  CPersistList mSlices;

 private:
  static constexpr double kMinimumSliceLength = 0.1;
  void DeleteSliceAt(int index);
  CSliceDuration2* NewSlice(double maximum, double start, double end, bool linkNext) const;
};
