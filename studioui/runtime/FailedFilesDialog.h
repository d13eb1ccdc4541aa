// The list of files that could not be added, each with a one-sentence
// diagnosis of what it appears to be and what to install.
#pragma once

#include "corekit/persist/PersistList.h"
#include "listviews/ObjectListControl.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialogs.h"
#include "studioui/runtime/MediaDiagnosis.h"

class CPersistFile2;

enum : UINT { kFailedFilesDialogTemplate = 7001 };
enum : int { kFailedFilesListId = 7025, kFailedFilesDescriptionId = 7026, kFailedFilesHeaderId = 7027 };

// The row of one media file: refreshed when its duration, estimated size or
// status changes, or the path of its output file.
class CMediaFileListDisplay : public CObjectListDisplay {
 public:
  explicit CMediaFileListDisplay(CObjectDisplay* parent = nullptr);
  ~CMediaFileListDisplay() override;
  bool SetObject(CPersistObject* object) override;
  void SetFile(CPersistFile2* file);
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

 private:
  CPersistFile2* mFile = nullptr;  // listened to, not owned
};

class CFailedFilesListControl : public CFastObjectListControl {
 public:
  // Files shown by the path they were given by rather than their own.
  void SetGivenPaths(const UMediaDiagnosis::TGivenPaths* given) { mGiven = given; }
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject* object) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

 private:
  const UMediaDiagnosis::TGivenPaths* mGiven = nullptr;
};

class CFailedFilesDialog : public CDialog, public CListener {
 public:
  static constexpr const char* kSelectText = "Please select a file to view a detailed description.";

  CFailedFilesDialog(bool addAudio, bool addVideo, bool requireAudio, CWnd* parent = nullptr);
  ~CFailedFilesDialog() override;
  void SetFailList(CPersistList* list) { mFailList = list; }
  // The paths some of the files were given by (not owned).
  void SetGivenPaths(const UMediaDiagnosis::TGivenPaths* given) {
    mGiven = given;
    mList.SetGivenPaths(given);
  }

  BOOL OnInitDialog() override;
  void UpdateSelection();
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // The header by what was wanted.
  CString GetHeaderText() const;

  CFailedFilesListControl& GetList() { return mList; }
  CStatic& GetDescription() { return mDescription; }
  CStatic& GetHeader() { return mHeader; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  bool mAddAudio;
  bool mAddVideo;
  bool mRequireAudio;
  CPersistList* mFailList = nullptr;
  const UMediaDiagnosis::TGivenPaths* mGiven = nullptr;
  CStatic mHeader;
  CStatic mDescription;
  CFailedFilesListControl mList;
};
