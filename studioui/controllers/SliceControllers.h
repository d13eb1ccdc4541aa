// The times of a media file's slices: a duration's start and end as timecode
// text, one slice of a file (moving its neighbours with it, and its links to
// them), and the row of playback and editing buttons that works on the slices
// at a file player's playhead. User-interface thread only.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "datakit/PersistTime.h"
#include "mediamodel/MediaFile2.h"

class CButton;
class CEntryField;
class CFilePlaybackAdministrator2;

class CDuration2Controller : public CObjectController2 {
 public:
  CDuration2Controller();
  // The copy binds the same duration and listens to the same fields.
  CDuration2Controller(const CDuration2Controller& other);
  CDuration2Controller& operator=(const CDuration2Controller& other);
  ~CDuration2Controller() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  // Listens to the fields given (either may be null), then refreshes.
  void SetControls(CEntryField* start, CEntryField* end);
  void ReflectStartTime();
  void ReflectEndTime();
  // The field's time given to the duration; a refused time shows the stored one.
  virtual void EnterStartTime();
  virtual void EnterEndTime();

  CDuration* GetDuration() const { return static_cast<CDuration*>(GetObject()); }

 protected:
  // Seconds as the field shows them, and back; text that holds no time reads as 0.
  static double ReadTime(CEntryField* field);

  CEntryField* mStart = nullptr;
  CEntryField* mEnd = nullptr;

 private:
  void ListenTo(CEntryField* start, CEntryField* end);

  CBroadcaster* mStartBroadcaster = nullptr;
  CBroadcaster* mEndBroadcaster = nullptr;
};

class CSliceDuration2Controller : public CDuration2Controller {
 public:
  CSliceDuration2Controller();
  CSliceDuration2Controller(const CSliceDuration2Controller& other);
  CSliceDuration2Controller& operator=(const CSliceDuration2Controller& other);

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  // The file that holds the slice; its slice operations move the neighbours.
  void SetMediaFile(CMediaFile2* file) { mFile = file; }
  CMediaFile2* GetMediaFile() const { return mFile; }
  void SetMoreControls(CButton* linkPrevious, CButton* linkNext);

  void EnterStartTime() override;
  void EnterEndTime() override;
  // Shown only when the file has a slice on that side, ticked as that link.
  void ReflectLinkPrevious();
  void ReflectLinkNext();
  void EnterLinkPrevious();
  void EnterLinkNext();

  CSliceDuration2* GetSlice() const { return static_cast<CSliceDuration2*>(GetObject()); }

 private:
  CMediaFile2* mFile = nullptr;  // not owned
  CButton* mLinkPrevious = nullptr;
  CButton* mLinkNext = nullptr;
};

class CSliceEditController : public CObjectController2 {
 public:
  // The buttons, in the order SetControls takes them.
  enum EButton : int {
    kPlay,
    kPause,
    kStop,
    kStepBackward,
    kStepForward,
    kSkipBackward,
    kSkipForward,
    kMoveBackward,
    kMoveForward,
    kTrimLeft,
    kTrimRight,
    kCaptureFrame,
    kSplit,
    kAdd,
    kRemove,
    kButtonCount
  };
  static constexpr unsigned Bit(EButton button) { return 1u << button; }
  // The groups the playhead enables: with a graph; on a slice; between
  // slices; on a slice's start or end.
  static constexpr unsigned kVideoOnButtons = 1u << kPlay | 1u << kPause | 1u << kStop | 1u << kStepBackward |
                                              1u << kStepForward | 1u << kSkipBackward | 1u << kSkipForward |
                                              1u << kTrimLeft | 1u << kTrimRight | 1u << kCaptureFrame;
  static constexpr unsigned kOnClipButtons = 1u << kSplit | 1u << kRemove;
  static constexpr unsigned kBetweenClipsButtons = 1u << kAdd;
  static constexpr unsigned kOnBoundaryButtons = 1u << kMoveBackward | 1u << kMoveForward;

  CSliceEditController();
  CSliceEditController(const CSliceEditController& other);
  CSliceEditController& operator=(const CSliceEditController& other);

  // All fifteen, any of them null.
  void SetControls(CButton* play, CButton* pause, CButton* stop, CButton* stepBackward, CButton* stepForward,
                   CButton* skipBackward, CButton* skipForward, CButton* moveBackward, CButton* moveForward,
                   CButton* trimLeft, CButton* trimRight, CButton* captureFrame, CButton* split, CButton* add,
                   CButton* remove);
  CButton* GetButton(EButton button) const { return mButtons[button]; }

  // Every action does nothing without a player (or without a bound file
  // where the file is edited).
  void ActionStepBackward(CFilePlaybackAdministrator2* player);
  void ActionStepForward(CFilePlaybackAdministrator2* player);
  void ActionSkipBackward(CFilePlaybackAdministrator2* player);
  void ActionSkipForward(CFilePlaybackAdministrator2* player);
  void ActionMoveBackward(CFilePlaybackAdministrator2* player);
  void ActionMoveForward(CFilePlaybackAdministrator2* player);
  void ActionTrimLeft(CFilePlaybackAdministrator2* player);
  void ActionTrimRight(CFilePlaybackAdministrator2* player);
  void ActionSplit(CFilePlaybackAdministrator2* player);
  void ActionAdd(CFilePlaybackAdministrator2* player);
  void ActionRemove(CFilePlaybackAdministrator2* player);

  // The boundary before and after a time: the start (end) of the slice that
  // holds it, else the nearest end (start) of a slice on that side, stepping
  // over it when the time is on it; 0 (the duration) when there is none.
  double SkipPrevious(double t) const;
  double SkipNext(double t, double duration) const;
  // The boundary of the slice at `from` that lies exactly there follows the
  // playhead to `to`, through the file, so that a linked neighbour keeps
  // meeting it and an overlapped one is trimmed; false when the playhead was
  // on no boundary or the slice refused.
  bool MoveBoundary(double from, double to);

  // The buttons the playhead enables, as bits of EButton.
  unsigned GetEnabledButtons(bool graph, double position) const;
  void Update(CFilePlaybackAdministrator2* player);
  // Enabling by the bits of EButton.
  void EnableButtons(unsigned enabled);
  void ReflectVideoOn(bool on);
  void ReflectOnClip(bool on);
  void ReflectBetweenClips(bool between);
  void ReflectOnBoundary(bool on);
  // Every button disabled.
  void Refresh() override;

  CMediaFile2* GetMediaFile() const { return static_cast<CMediaFile2*>(GetObject()); }

 private:
  void EnableGroup(unsigned group, bool enable);
  void MoveBy(CFilePlaybackAdministrator2* player, bool forward);

  CButton* mButtons[kButtonCount] = {};
};
