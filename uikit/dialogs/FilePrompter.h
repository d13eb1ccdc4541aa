// The folder chooser and the open and save file dialogs, the filter lists of
// media file types, and the output file extension of each output format.
#pragma once

#include "corekit/persist/PointerList.h"
#include "platform/mfc/CString.h"
#include "uikit/storage/PersistStorageUtils.h"

class CRegistry;

class CDirectoryPrompter {
 public:
  CDirectoryPrompter() = default;
  CDirectoryPrompter(const CDirectoryPrompter&) = default;
  CDirectoryPrompter& operator=(const CDirectoryPrompter&) = default;
  virtual ~CDirectoryPrompter() = default;

  void SetTitle(const char* title) { mTitle = title; }
  void SetDefaultPath(const char* path) { mDefaultPath = path; }
  CString& GetDefaultPath() { return mDefaultPath; }
  void EnableCreate(bool enable) { mCreate = enable; }
  CString& GetPath() { return mPath; }

  // False on cancel (the chosen path stays); an empty title becomes "Browse...".
  bool Prompt();
  bool PromptSaveAs() {
    EnableCreate(true);
    return Prompt();
  }
  bool PromptOpen() {
    EnableCreate(false);
    return Prompt();
  }

 private:
  CString mTitle;
  CString mDefaultPath;
  bool mCreate = false;
  CString mPath;
};

class CFilePrompter {
 public:
  // The registry (borrowed, may be null) remembers the filter last used.
  explicit CFilePrompter(CRegistry* registry = nullptr) : mRegistry(registry) {}
  CFilePrompter(const CFilePrompter&) = delete;
  CFilePrompter& operator=(const CFilePrompter&) = delete;
  virtual ~CFilePrompter();

  // A text beginning with '*' is the pattern itself, another an extension.
  void AddFilter(const char* extensionOrPattern, const char* description);
  void SetDefault(const char* name) { mDefault = name; }

  bool PromptSaveAs();
  bool PromptOpen(bool multiple);

  int GetSelectedCount() const { return mSelection.GetItemCount(); }
  CString GetFile(int index, CString& extension) const;
  void ResetFileList();

  int GetFilterCount() const { return mFilters.GetItemCount(); }
  CString GetFilterPattern(int index) const;
  CString GetFilterDescription(int index) const;
  // The dialog's filter text: description and pattern of each filter in
  // order, each followed by '|' (the platform's separator).
  CString GetFilterText(bool withAllFiles) const;

 private:
  void AddSelection(const CString& path);

  CRegistry* mRegistry;
  CPointerList mFilters;
  CPointerList mSelection;
  CString mDefault;
};

class UFilePrompterTypes {
 public:
  UFilePrompterTypes() = delete;
  // Kind 1 video, 2 by selector (1 video, 2 audio, other audio and video),
  // 8 pictures; other kinds add nothing. A null prompter does nothing.
  static void FillOpenPrompter(CFilePrompter* prompter, long selector, long kind);
  // Media 1 video, 2 audio; the one filter of the output format, if known.
  static void FillSavePrompter(CFilePrompter* prompter, long media, long splitterType);
  // Whether an open filter (audio, video or pictures) offers files of the
  // extension; letter case does not count.
  static bool IsOpenableExtension(const char* extension);
};

class UMediaFileExtension {
 public:
  UMediaFileExtension() = delete;
  // "err" for a format without such a file.
  static CString GetAudioFileExtension(long splitterType);
  static CString GetVideoFileExtension(long splitterType);
  // "BMP", "GIF", "JPG" or "JPEG" (case counts): "Images\n.bmp" and so on,
  // with a backslash and the letter n; else "err".
  static CString GetImageFileExtension(const char* formatName);
};

// The document host's chooser: the open and save dialogs with one filter.
class CFilePrompterChooser : public CPersistFileChooser {
 public:
  bool ChooseSaveFile(const char* pattern, const char* text, CString& path) override;
  bool ChooseOpenFile(const char* pattern, const char* text, CString& path) override;
};
