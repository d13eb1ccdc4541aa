// List views of one persistent list each, one row per object, in report
// style: media files, the pictures of a slide show, recorded files,
// installed filters, the tracks of an audio CD, PSP conversions and the tags
// of a media file. Each is a control (an object list that is also the top
// display) and a row class that refreshes its row when its object announces
// a change. Files are opened by the desktop's opener with the path as one
// argument, never through a shell.
#pragma once

#include <string>
#include <vector>

#include "listviews/ObjectListControl.h"
#include "studioui/runtime/ConversionListControls.h"
#include "studioui/runtime/FailedFilesDialog.h"
#include "studioui/runtime/MediaVerifier.h"

class CAudioCdReader2;
class CAudioCdTrack2;
class CMediaFile2;
class CMediaList2;
class CMediaTags;
class CNamedValue;
class CRecordingFile;
class CSlideShow2;
class CTagEditDialog;

class CMediaFileListControl : public CFastObjectListControl {
 public:
  CMediaFileListControl(bool addAudio, bool addVideo, bool requireAudio);
  ~CMediaFileListControl() override;

  CMediaFileVerifier& GetVerifier() { return mVerifier; }
  CMediaList2* GetMediaList() const;
  // Moves the probe's accepted files into the list, shows the failed ones and
  // resets the probe.
  void AddFiles(CMediaVerifier* verifier);
  void Add() { mVerifier.Add(); }
  void AddDroppedFiles(const std::vector<std::string>& names) { mVerifier.AddFiles(names); }
  void Remove();
  void Clear();
  // Removes the converted files.
  void RemoveCompleted();
  CMediaFile2* GetSelectedFile();
  void ShellOpen();
  void RunPropertiesDialog();
  bool GetFileName(CString& text);
  bool GetFileTypeText(CString& text);
  bool GetVideoTrackText(CString& text);
  bool GetAudioTrackText(CString& text);

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject* object) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

 private:
  void DeleteFile(CMediaFile2* file);
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDropFiles(HDROP drop);
  afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  CMediaFileVerifier mVerifier;
};

class CImageFileListDisplay : public CObjectListDisplay {
 public:
  explicit CImageFileListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
};

class CImageFileListControl : public CFastObjectListControl {
 public:
  CImageFileListControl();
  ~CImageFileListControl() override;

  CImageFileVerifier& GetVerifier() { return mVerifier; }
  CSlideShow2* GetSlideShow() const;
  // Takes the picture adder's slides into the show.
  void AddFiles(CImageFileVerifier* verifier);
  void Add() { mVerifier.Add(); }
  void AddDroppedFiles(const std::vector<std::string>& names) { mVerifier.AddFiles(names); }
  void Remove();
  void Clear();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject*) override { return 0; }
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

 private:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDropFiles(HDROP drop);
  DECLARE_MESSAGE_MAP()

  CImageFileVerifier mVerifier;
};

class CRecordingFileListDisplay : public CObjectListDisplay {
 public:
  explicit CRecordingFileListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
};

class CRecordingFileList : public CObjectListControl {
 public:
  void SetNameHeader(const char* text) { mNameHeader = text ? text : ""; }
  CRecordingFile* GetSelectedFile();

  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject*) override { return 1; }
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

 private:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()

  CString mNameHeader;
};

class CDxObjectListDisplay : public CObjectListDisplay {
 public:
  explicit CDxObjectListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
};

// A persistent list of installed filters (CDxObject) itself.
class CDxObjectListControl : public CFastObjectListControl {
 public:
  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject*) override { return 2; }
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
};

// The row of one CD track: as a media file's row through the track's output
// file, and on its block count and check.
class CAudioCdTrackListDisplay : public CMediaFileListDisplay {
 public:
  explicit CAudioCdTrackListDisplay(CObjectDisplay* parent = nullptr) : CMediaFileListDisplay(parent) {}
  bool SetObject(CPersistObject* object) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
};

class CAudioCdTrackListControl : public CObjectListControl {
 public:
  CAudioCdTrack2* GetSelectedFile();

  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject* object) override;
  bool GetObjectChecked(CPersistObject* object) override;
  bool CheckObject(CPersistObject* object, bool checked) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

 private:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()
};

// The conversion list with the columns of the PSP conversions.
class CPspConversionListControl : public CMediaConversionListControl {
 public:
  CPspConversionListControl() : CMediaConversionListControl(false, true, true) {}
  void CreateListHeaders() override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
};

class CTagListDisplay : public CObjectListDisplay {
 public:
  explicit CTagListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
  // The tag's name and value refresh the row.
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
};

class CTagListControl : public CFastObjectListControl {
 public:
  CTagListControl();
  ~CTagListControl() override;

  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  // "Tag": the tag's friendly name (its id without a table); "Value".
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject*) override { return 0; }
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

  CMediaTags* GetTags() const;
  CNamedValue* GetSelectedTag();
  // A new tag through the tag edit dialog; on OK its name and value go to
  // the shown tags (an empty value removes a tag of that name).
  void Add();
  // The selected tag through the dialog; on OK only its value is taken.
  void Edit();

 protected:
  // Runs the dialog; true on OK.
  virtual bool RunDialog(CTagEditDialog& dialog);
};
