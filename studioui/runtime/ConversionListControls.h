// The conversion list, through which files get into a device sync: known
// audio files are added at once, every other file is probed first; and the
// list of the sync program's playlists with a check box each.
#pragma once

#include "platform/mfc/Shell.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "listviews/ObjectListControl.h"
#include "studioui/runtime/FailedFilesDialog.h"
#include "studioui/runtime/MediaVerifier.h"

class CConversionList;

// The text of a process status (waiting, converting, converted, cancelled,
// failed): "Ready", "Converting", "Converted", "Canceled" ("Cancelled" with
// the media file list's spelling), "Error"; "-" for any other value.
CString GetProcessStatusText(int status, bool doubleL = false);

// What the lists of media files do with their rows and their files.
class UMediaFileRows {
 public:
  // The object of the one selected row when it has that type; null for none,
  // several or another type.
  static CPersistObject* GetSelected(CObjectListControl& list, LONG type);
  // The objects of that type of the selected rows.
  static std::vector<CPersistObject*> GetSelection(CObjectListControl& list, LONG type);
  // The file opened by the desktop's opener, the path as one argument.
  static void ShellOpen(CMediaFile2* file);
  // The file's properties with the decoders' names, run modally.
  static void RunPropertiesDialog(CMediaFile2* file, CWnd* parent);
  // The file's name without folder, its file type, "Video Track: %d" and
  // "Audio Track: %d" of its chosen tracks counted from 1; false without a
  // file.
  static bool GetFileName(CMediaFile2* file, CString& text);
  static bool GetFileTypeText(CMediaFile2* file, CString& text);
  static bool GetVideoTrackText(CMediaFile2* file, CString& text);
  static bool GetAudioTrackText(CMediaFile2* file, CString& text);
};

class CMediaConversionData;
class CMediaFile2;
class CPlayListData;

// The row of one conversion item: follows its input file as a media file
// row does, and that file's output file.
class CMediaConversionListDisplay : public CMediaFileListDisplay {
 public:
  explicit CMediaConversionListDisplay(CObjectDisplay* parent = nullptr);
  ~CMediaConversionListDisplay() override;
  bool SetObject(CPersistObject* object) override;
  void SetInput(CMediaFile2* input);
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 private:
  CMediaFile2* mInput = nullptr;  // listened to, not owned
};

class CMediaConversionListControl : public CFastObjectListControl {
 public:
  CMediaConversionListControl(bool addAudio, bool addVideo, bool requireAudio);
  ~CMediaConversionListControl() override;

  void SetAllowDuplicates(bool allow) { mAllowDuplicates = allow; }
  void SetWantsVideo(bool on) { mVerifier.SetAddVideo(on); }
  void SetWantsAudio(bool on) { mVerifier.SetAddAudio(on); }
  CMediaFileVerifier& GetVerifier() { return mVerifier; }
  CConversionList* GetConversionList() const;

  // True when the path is taken care of (a known audio file queued to be
  // probed ahead of the others, or skipped on purpose) and must not be given
  // to AddFiles; false when it must be. Nothing joins the list unprobed: the
  // duration given (a music library's) is not the file's and is not used;
  // the album, when not empty, becomes the file's album once it is probed.
  bool QuickAdd(const char* path, double duration, const char* album);
  // CString* paths, the caller's: handed to the probe after the files that
  // QuickAdd queued. Unless duplicates are allowed, empty paths and the files
  // already listed or queued (the same file by any path, links resolved) are
  // left out, and so is a second copy of one file.
  void AddFiles(CPointerList* paths);
  // Takes the probe's accepted files, shows the failed ones, resets it.
  void AddFiles(CMediaVerifier* verifier);
  void AddDroppedFiles(const std::vector<std::string>& names) { mVerifier.AddFiles(names); }
  void Add() { mVerifier.Add(); }
  void Remove();
  void Clear();
  void RemoveCompleted();
  CMediaConversionData* GetSelectedFile();
  // The selected item's input file.
  CMediaFile2* GetSelectedInput();
  // The selected file's input opened with the shell (also a row's double
  // click), and its properties with decoder names.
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
  void DeleteFile(CMediaConversionData* item);
  // The control takes dropped files from its creation (or its binding to a
  // dialog's control) on; they go straight to the probe.
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDropFiles(HDROP drop);
  afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  // Whether the list holds the file, or QuickAdd queued it, by its resolved
  // path.
  bool Holds(const char* path) const;

  CMediaFileVerifier mVerifier;
  bool mAllowDuplicates = true;
  // Known audio files queued by QuickAdd with the album the caller named,
  // and their resolved paths.
  std::vector<std::pair<CString, CString>> mQueued;
  std::set<std::string> mQueuedResolved;
  // The albums of the files in the probe, by path.
  std::map<std::string, CString> mAlbums;
};

class CPlayListListDisplay : public CObjectListDisplay {
 public:
  explicit CPlayListListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
};

class CPlayListListControl : public CObjectListControl {
 public:
  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject*) override { return 0; }
  bool GetObjectChecked(CPersistObject* object) override;
  bool CheckObject(CPersistObject* object, bool checked) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  CPlayListData* GetSelectedFile();
};
