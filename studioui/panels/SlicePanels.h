// The panels of a media file's times: a duration's start and end, one slice
// with its links to its neighbours, and the two button rows that play the
// file and cut it into slices at the playhead (the duration row leaves out
// split, add and remove). The button rows follow one file player, which is
// not owned.
#pragma once

#include "graphengine/control/PlaybackInterface.h"
#include "studioui/controllers/SliceControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/app/WindowLocator.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/controls/SkinButtons.h"

enum : UINT {
  kDurationPanelTemplate = 7047,
  kSliceDurationPanelTemplate = 7029,
  kSliceEditPanelTemplate = 7028,
  kDurationEditPanelTemplate = 7045,
};

enum : int {
  kDurationStartLabelId = 11147,
  kDurationStartId = 11148,
  kLinkPreviousId = 11149,
  kDurationEndLabelId = 11150,
  kDurationEndId = 11151,
  kLinkNextId = 11152,

  kSlicePlayId = 11012,
  kSlicePauseId = 11013,
  kSliceStopId = 11014,
  kSliceStepBackwardId = 11138,
  kSliceStepForwardId = 11019,
  kSliceSkipBackwardId = 11140,
  kSliceSkipForwardId = 11141,
  kSliceMoveBackwardId = 11142,
  kSliceMoveForwardId = 11143,
  kSliceTrimLeftId = 11150,
  kSliceTrimRightId = 11151,
  kSliceCaptureId = 11155,
  kSliceSplitId = 11145,
  kSliceAddId = 11152,
  kSliceRemoveId = 11146,
  kSliceVolumeId = 1022,
};

class CDuration2Panel : public TControllerPanel<CDuration2Controller> {
 public:
  explicit CDuration2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override { mController.SetControls(&mStart, &mEnd); }
  CEntryField& GetStart() { return mStart; }
  CEntryField& GetEnd() { return mEnd; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CEntryField mStart;
  CEntryField mEnd;
};

class CSliceDuration2Panel : public TControllerPanel<CSliceDuration2Controller> {
 public:
  explicit CSliceDuration2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  // The file that holds the slices bound later; nothing is refreshed.
  void SetMediaFile(CMediaFile2* file) { mController.SetMediaFile(file); }
  CEntryField& GetStart() { return mStart; }
  CEntryField& GetEnd() { return mEnd; }
  CButton& GetLinkPrevious() { return mLinkPrevious; }
  CButton& GetLinkNext() { return mLinkNext; }

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnLinkPrevious() { mController.EnterLinkPrevious(); }
  afx_msg void OnLinkNext() { mController.EnterLinkNext(); }
  DECLARE_MESSAGE_MAP()

 private:
  CEntryField mStart;
  CEntryField mEnd;
  CTooltipButton mLinkPrevious;
  CTooltipButton mLinkNext;
};

// The button row of both edit panels. The slice row has all fifteen
// buttons; the duration row ends at Capture Frame.
class CPlaybackEditPanel : public TControllerPanel<CSliceEditController> {
 public:
  CPlaybackEditPanel(UINT baseTemplateId, bool slices, ULONG applicationId, CWnd* parent);
  ~CPlaybackEditPanel() override;

  void SetupController() override;
  // The player the buttons act on and follow (null: none).
  void SetPlayer(CFilePlaybackAdministrator2* player) { mPlayback.SetPlayer(player); }
  CFilePlaybackAdministrator2* GetPlayer() const { return mPlayback.GetPlayer(); }
  // The button with that id, or null when this row has none.
  CXpButton* GetButton(int id);

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPlay();
  afx_msg void OnPause();
  afx_msg void OnStop();
  afx_msg void OnStepBackward() { mController.ActionStepBackward(GetPlayer()); }
  afx_msg void OnStepForward() { mController.ActionStepForward(GetPlayer()); }
  afx_msg void OnSkipBackward() { mController.ActionSkipBackward(GetPlayer()); }
  afx_msg void OnSkipForward() { mController.ActionSkipForward(GetPlayer()); }
  afx_msg void OnMoveBackward() { mController.ActionMoveBackward(GetPlayer()); }
  afx_msg void OnMoveForward() { mController.ActionMoveForward(GetPlayer()); }
  afx_msg void OnTrimLeft() { mController.ActionTrimLeft(GetPlayer()); }
  afx_msg void OnTrimRight() { mController.ActionTrimRight(GetPlayer()); }
  afx_msg void OnCapture();
  afx_msg void OnSplit();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnVolume();
  DECLARE_MESSAGE_MAP()

 private:
  // Every notice of the player brings the buttons up to date.
  class CFollower : public CPlaybackInterface {
   public:
    explicit CFollower(CPlaybackEditPanel& panel) : mPanel(panel) {}
    void UpdateCreate() override { Update(); }
    void UpdateRelease() override { Update(); }
    void UpdateState() override { Update(); }
    void UpdatePosition() override { Update(); }

   private:
    void Update() { mPanel.mController.Update(mPlayer); }
    CPlaybackEditPanel& mPanel;
  };

  bool mSlices;
  CXpButton mButtons[CSliceEditController::kButtonCount];
  CXpButton mVolume;
  CWindowLocator mVolumeLocator;
  CFollower mPlayback{*this};
};

class CSliceEditPanel : public CPlaybackEditPanel {
 public:
  explicit CSliceEditPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : CPlaybackEditPanel(kSliceEditPanelTemplate, true, applicationId, parent) {}
};

class CDurationEditPanel : public CPlaybackEditPanel {
 public:
  explicit CDurationEditPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : CPlaybackEditPanel(kDurationEditPanelTemplate, false, applicationId, parent) {}
};
