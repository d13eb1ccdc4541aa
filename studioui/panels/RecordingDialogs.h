// The recording dialogs of the line's other programs: the webcam settings
// of one camera or two (each edits a copy of a recorder on titled pages),
// the list of the recordings found in a folder with their playing, and the
// video window of a preview recording, which shows live status only while
// it records.
#pragma once

#include <functional>

#include "graphengine/control/AdministratorWindows.h"
#include "mediamodel/LiveRecorder2.h"
#include "mediamodel/RecordingDir.h"
#include "studioui/panels/AnaglyphPanel.h"
#include "studioui/panels/RecorderPanels.h"
#include "studioui/runtime/ObjectListViews.h"
#include "uikit/panels/PanelStack.h"

class CDirectoryPath;

enum : UINT { kPlayRecordingsTemplate = 7006 };
enum : int { kRecordingListId = 4002, kRecordingPlayId = 11012, kRecordingPromptId = 7124 };

class CCamSettingDialog : public CStackExportDialog {
 public:
  explicit CCamSettingDialog(CWnd* parent = nullptr);
  ~CCamSettingDialog() override;

  void SetData(const CVideoRecorder2& recorder) { mRecorder = recorder; }
  CVideoRecorder2& GetData() { return mRecorder; }
  void SetupPanels() override;
  CVideoRecorder2Panel& GetRecorderPanel() { return mRecorderPanel; }
  CAudioSource2Panel& GetAudioPanel() { return mAudioPanel; }

 private:
  CVideoRecorder2 mRecorder;
  CStackPanelInfo mRecorderPage;
  CVideoRecorder2Panel mRecorderPanel;
  CStackPanelInfo mAudioPage;
  CAudioSource2Panel mAudioPanel;
};

class CDuocamSettingDialog : public CStackExportDialog, public CBroadcaster, public CListener {
 public:
  explicit CDuocamSettingDialog(CWnd* parent = nullptr);
  ~CDuocamSettingDialog() override;

  void SetData(const CVideoRecorder3d2& recorder) { mRecorder = recorder; }
  CVideoRecorder3d2& GetData() { return mRecorder; }
  void SetupPanels() override;
  // The left camera's "More..." goes on to the dialog's own listeners; the
  // right camera's stays here.
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  CVideoRecorder3d2Panel& GetCamerasPanel() { return mCamerasPanel; }
  CAnaglyph2Panel& Get3dPanel() { return m3dPanel; }
  CAudioSource2Panel& GetAudioPanel() { return mAudioPanel; }

 private:
  CVideoRecorder3d2 mRecorder;
  CStackPanelInfo mCamerasPage;
  CVideoRecorder3d2Panel mCamerasPanel;
  CStackPanelInfo m3dPage;
  CAnaglyph2Panel m3dPanel;
  CStackPanelInfo mAudioPage;
  CAudioSource2Panel mAudioPanel;
};

// The recordings list of the dialog: a double click is handed to the dialog.
class CPlayRecordingList : public CRecordingFileList {
 public:
  std::function<void()> onDoubleClick;

 protected:
  afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};

class CPlayRecordingsDialog : public CDialog, public CListener {
 public:
  // How many folder levels below the one given are searched.
  static constexpr int kFolderDepth = 8;

  CPlayRecordingsDialog(CWnd* parent = nullptr);
  ~CPlayRecordingsDialog() override;

  // Lists the recordings of the folder (and its sub-folders) with the
  // extension (without its dot) and runs the dialog.
  static void Play(const char* folder, const char* extension, const char* prompt, const char* nameHeader);

  void SetPromptText(const char* text) { mPromptText = text ? text : ""; }
  void SetNameHeader(const char* text) { mNameHeader = text ? text : ""; }
  // Finds the recordings: links are never followed, and the search stops
  // kFolderDepth levels down.
  void Parse(const char* folder, const char* extension);
  // The files of the tree whose extension is the one given to Parse.
  void ParsePath(CDirectoryPath& path);

  BOOL OnInitDialog() override;
  // A selection change of the list.
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  CRecordingDir& GetRecordingDir() { return mRecordingDir; }
  CRecordingFileList& GetList() { return mList; }
  CButton& GetPlay() { return mPlay; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void ReflectSelection();
  bool HasExtension(const char* path) const;
  // The selected recording, opened by the desktop's opener.
  void OpenSelected();
  afx_msg void OnPlay() { OpenSelected(); }
  DECLARE_MESSAGE_MAP()

 private:
  CString mNameHeader;
  CString mPromptText;
  CString mExtension;
  CRecordingDir mRecordingDir;
  CButton mPlay;
  CPlayRecordingList mList;
  CStatic mPrompt;
};

// The video window of a preview recording: its administrator is the
// preview recording administrator; while it does not record, the window
// reads "Ready" and "00:00:00" and does not refresh its picture.
class CPreviewRecordingWindow : public CRecordingWindow2 {
 public:
  void Refresh() override;
  CString CalculateStatus() override;
  CString CalculateTimecode() override;

 private:
  bool IsRecording() const;
};
