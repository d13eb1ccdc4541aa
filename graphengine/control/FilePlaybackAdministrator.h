// The administrators that play a media file in a window: one file with a
// chosen video, audio and subtitle stream (its position announced ten times a
// second while it plays, and after every pause, stop, seek and step), a
// left and right pair as 3-D, and a file through a cropping, rotating and
// aspect-correcting scaler whose graph is rebuilt when those settings change.
// The graph goes through a preview bridge to a render set.
//
// User-interface thread only: the position timer ticks there.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "corekit/video/AutoVideoConverter.h"
#include "corekit/video/VideoScaler.h"
#include "graphengine/control/FileCheckAdministrator.h"
#include "platform/com/com.h"
#include "uikit/threads/Timer.h"

class CDecodingOutputFilters;

// p = the administrator, q = the position in seconds (const double*), valid
// during the call only.
constexpr LONG kPlaybackPositionChanged = 899834;

class CFilePlaybackAdministrator2 : public CFileCheckAdministrator2 {
 public:
  static constexpr int kSplitterCount = 4;

  CFilePlaybackAdministrator2();
  // Stops listening to the timer and releases the graph.
  ~CFilePlaybackAdministrator2() override;

  // A file input set as the file check makes it, with the filter ids set here
  // (the Windows Media ASF reader asked for reads through the Windows Media
  // source, without splitters).
  bool CreateInputFilters() override;
  // A preview bridge.
  bool CreateBridgeFilters() override;
  // A render set with one picked stream of each wanted kind.
  bool CreateRenderOutputFilters() override;
  bool Play() override;
  bool Pause() override;
  bool Stop() override;
  void Reset() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  void SetWantsVideo(bool wants) { mWantsVideo = wants; }
  void SetWantsAudio(bool wants) { mWantsAudio = wants; }
  void SetWantsSubtitle(bool wants) { mWantsSubtitle = wants; }
  void SetSelectVideo(int index) { mSelectedVideo = index; }
  void SetSelectAudio(int index) { mSelectedAudio = index; }
  void SetSelectSubtitle(int index) { mSelectedSubtitle = index; }
  void SetInputId(const GUID& id) { mInputId = id; }
  const GUID& GetInputId() const { return mInputId; }
  // Positions outside 0 to 3 are ignored (and read as the null id).
  void SetSplitterId(const GUID& id, int position);
  GUID GetSplitterId(int position) const;
  void SetChainSplitter(bool chain) { mChainSplitter = chain; }
  bool GetChainSplitter() const { return mChainSplitter; }

  // Seconds; 0 without a graph.
  double GetPosition();
  // A move to another position than the current one; a graph that does not
  // play is paused, so that the picture of the new position shows.
  void SetPosition(double seconds);
  // Broadcasts 899834 with the graph's position; nothing without a graph or
  // when the graph cannot tell it.
  void ChangePosition();
  // One frame, only while paused.
  void StepForward();
  void StepBackward();

  const CTimer& GetPositionTimer() const { return mTimer; }

 protected:
  // The file input set of one file with the ids and settings of this administrator.
  void MakeFileInput();
  // The wanted kinds, one picked stream of each.
  void PickStreams(CDecodingOutputFilters* set) const;

  bool mWantsVideo = true;
  bool mWantsAudio = true;
  bool mWantsSubtitle = true;
  int mSelectedVideo = 0;
  int mSelectedAudio = 0;
  int mSelectedSubtitle = 0;
  GUID mInputId{};
  GUID mSplitterIds[kSplitterCount]{};
  bool mChainSplitter = false;
  CTimer mTimer;
};

// Plays a left and right file as one 3-D picture; with no second file it
// plays the first as the single-file administrator does.
class C3dFilePlaybackAdministrator2 : public CFilePlaybackAdministrator2 {
 public:
  C3dFilePlaybackAdministrator2() = default;
  ~C3dFilePlaybackAdministrator2() override;

  bool CreateInputFilters() override;
  bool CreateBridgeFilters() override;

  void SetFilePath2(const char* path) { mFilePath2 = path ? path : ""; }
  const CString& GetFilePath2() const { return mFilePath2; }

 private:
  CString mFilePath2;
};

class CAdjustedFilePlaybackAdministrator2 : public CFilePlaybackAdministrator2 {
 public:
  CAdjustedFilePlaybackAdministrator2();
  ~CAdjustedFilePlaybackAdministrator2() override;

  bool CreateRenderOutputFilters() override;
  void Reset() override;

  void SetWidth(WORD width) { mWidth = width; }
  void SetHeight(WORD height) { mHeight = height; }
  // Right and bottom are coordinates, not margins.
  void SetCropLeft(WORD v) { mCropLeft = v; }
  void SetCropTop(WORD v) { mCropTop = v; }
  void SetCropRight(WORD v) { mCropRight = v; }
  void SetCropBottom(WORD v) { mCropBottom = v; }
  // These store a changed value and ask again whether a scaler is needed.
  void SetFlip(EImageFlip flip);
  void SetRotation(EImageRotation rotation);
  void SetScaling(TVideoScaling scaling);
  void SetInputAspectRatio(double ratio);
  // As above; a changed value also asks for a rebuild.
  void SetOutputAspectRatio(double ratio);
  // A change asks for a rebuild, and so does true staying true.
  void SetNeedsScaler(bool needs);
  // Whether the picture is changed at all by crop, scaling, aspect, flip or rotation.
  bool GetNeedsScaler() const;
  void SetRefresh(bool refresh) { mRefresh = refresh; }
  bool GetRefresh() const { return mRefresh; }
  WORD GetWidth() const { return mWidth; }
  WORD GetHeight() const { return mHeight; }
  WORD GetCropLeft() const { return mCropLeft; }
  WORD GetCropTop() const { return mCropTop; }
  WORD GetCropRight() const { return mCropRight; }
  WORD GetCropBottom() const { return mCropBottom; }
  EImageFlip GetFlip() const { return mFlip; }
  EImageRotation GetRotation() const { return mRotation; }
  TVideoScaling GetScaling() const { return mScaling; }
  double GetInputAspectRatio() const { return mInputAspect; }
  double GetOutputAspectRatio() const { return mOutputAspect; }
  // Rebuilds the graph when a rebuild was asked for, and shows its picture paused.
  void Refresh();

 private:
  WORD mWidth = 0, mHeight = 0;
  WORD mCropLeft = 0, mCropTop = 0, mCropRight = 0, mCropBottom = 0;
  EImageFlip mFlip = kImageFlipNone;
  EImageRotation mRotation = kImageRotationNone;
  double mInputAspect = 0, mOutputAspect = 0;
  TVideoScaling mScaling = static_cast<TVideoScaling>(0);
  bool mNeedsScaler = true;
  bool mRefresh = true;
};

// Plays the audio of a file through a silence detector, as fast as the graph
// goes, and reports the silences found.
class CSilenceDetectionAdministrator2 : public CFilePlaybackAdministrator2 {
 public:
  CSilenceDetectionAdministrator2() = default;
  ~CSilenceDetectionAdministrator2() override;

  bool CreateRenderOutputFilters() override;
  // 0 without a silence detection set.
  LONG GetSilenceCount();
  // Seconds; 0 without a silence detection set.
  double GetNextStart(LONG index);
};
