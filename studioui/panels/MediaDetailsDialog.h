// The media details dialog: how one input file is read before it is
// converted (aspect ratio and scaling, crop, flip and rotation, the part to
// convert, the video, audio and subtitle streams), with a preview of the file
// that plays in the dialog with the current settings. It edits a copy of the
// caller's file; the caller takes the result after OK.
//
// The upper panels keep their place; the preview grows with the dialog and
// keeps the picture's shape; the timeline, the playback buttons, the input
// panel and OK and Cancel follow the bottom edge. A file without video is
// shown without the upper panels and the preview, and an audio-only
// application shows no upper panels.
#pragma once

#include "graphengine/control/FilePlaybackAdministrator.h"
#include "graphengine/graph/DirectShowWindow.h"
#include "mediamodel/MediaFile2.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialogs.h"
#include "studioui/panels/OutputSettingPanels.h"
#include "studioui/panels/SlicePanels.h"
#include "studioui/panels/SliceTimeline.h"
#include "studioui/panels/StreamPanels.h"
#include "studioui/panels/VideoWindowLocator.h"
#include "studioui/runtime/PlaybackMonitors.h"
#include "uikit/app/WindowLocator.h"

enum : UINT { kMediaDetailsDialogTemplate = 7000 };

enum : int {
  kDetailsAspectRatioAreaId = 7006,
  kDetailsCropAreaId = 7007,
  kDetailsTransformationAreaId = 7008,
  kDetailsPreviewId = 11136,
  kDetailsTimelineAreaId = 11135,
  kDetailsButtonsAreaId = 11134,
  kDetailsInputAreaId = 7021,
};

class CVideoDetailDialog : public CDialog, public CListener {
 public:
  explicit CVideoDetailDialog(CWnd* parent = nullptr);
  ~CVideoDetailDialog() override;

  // Copies the caller's file in; GetData gives the edited copy.
  void SetData(CMediaFile2& file) { mFile = file; }
  CMediaFile2& GetData() { return mFile; }

  // The running application is one of the line's audio-only applications.
  static bool IsAudio();

  void ArrangePanels();
  // Binds the upper panels and the preview to the selected video track, or
  // plays the audio alone when there is none.
  void SelectTrack();
  // Builds the preview again with the current stream choices, paused on its
  // first picture.
  void StartVideo();

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  // What the test and the host look at.
  CAdjustedFilePlaybackAdministrator2& GetPlayer() { return mPlayer; }
  CAspectRatioInfo2Panel& GetAspectRatioPanel() { return mAspectRatioPanel; }
  CVideoCropPanel& GetCropPanel() { return mCropPanel; }
  CVideoTransformationPanel& GetTransformationPanel() { return mTransformationPanel; }
  CDirectShowWindow& GetPreview() { return mPreview; }
  CMediaSlicesTimelineWindow& GetTimeline() { return mTimeline; }
  CDurationEditPanel& GetDurationEditPanel() { return mDurationEditPanel; }
  CInputVideo2Panel& GetInputPanel() { return mInputPanel; }
  CVideoWindowLocator& GetPreviewLocator() { return mPreviewLocator; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // Moves the lower windows, the preview and the buttons by their anchors.
  void MoveWindows();
  // Makes the dialog taller by the distance (shorter when it is negative),
  // keeping its top edge.
  void Lengthen(int distance);
  // Puts the windows of the column under one another at the heights they
  // need, before the locators take their places as the reference.
  void StackWindows();
  void SetStreamChoices();

  CMediaFile2 mFile;
  CAdjustedFilePlaybackAdministrator2 mPlayer;
  CAspectRatioPlaybackMonitor mMonitor{mPlayer};
  CAspectRatioInfo2Panel mAspectRatioPanel;
  CVideoCropPanel mCropPanel;
  CVideoTransformationPanel mTransformationPanel;
  CDirectShowWindow mPreview;
  CMediaSlicesTimelineWindow mTimeline;
  CDurationEditPanel mDurationEditPanel;
  CInputVideo2Panel mInputPanel;
  CButton mOk;
  CButton mCancel;
  CVideoWindowLocator mPreviewLocator;
  CWindowLocator mTimelineLocator;
  CWindowLocator mDurationEditLocator;
  CWindowLocator mInputLocator;
  CWindowLocator mOkLocator;
  CWindowLocator mCancelLocator;
  bool mShowsVideoPanels;
};
