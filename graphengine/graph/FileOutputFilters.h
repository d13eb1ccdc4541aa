// The multiplex output set that writes a file: it decides the path the file
// really gets (as set, stamped with the local time, or resolved against an
// existing file), makes the multiplexers and the writer of the format, hands
// the writer the output's settings (the writer takes what its format uses;
// the stored QuickTime export settings are looked up here), and
// points the writer of a format exported afterwards at a temporary file
// beside the output ("<name> temp.<extension>", claimed exclusively; only
// a temporary this set claimed is deleted).
//
// Made by the conversion run-time's writer administrators for every
// conversion; used by the thread that owns the administrator.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "graphengine/graph/MultiplexOutputFilters.h"
#include "uikit/transfer/FileReplace.h"

class CQtExportFilterWriter;

class CFileOutputFilters2 : public CMultiplexOutputFilters2 {
 public:
  // The QuickTime export settings store: the settings bytes of the entry for
  // the output (exact or rough match); false when it has none. By default
  // the process's store (CQuickTimeExportPersist::sData); tests replace it.
  struct ExportQuery {
    bool exact;
    ESplitterType type;
    ETvType tvType;
    std::string videoCodec;
    std::string audioCodec;
    DWORD sampleRate;
    WORD channels;
    WORD bits;
    DWORD bitrate;
  };
  using ExportSettingsLookup = std::function<bool(const ExportQuery& query, CHandle& settings)>;
  static ExportSettingsLookup sExportSettingsLookup;
  // The lookup in the process's store; false without one.
  static bool LookUpStoredExportSettings(const ExportQuery& query, CHandle& settings);
  // The local time of automatic names (tests replace it).
  static std::function<std::tm()> sLocalTime;

  explicit CFileOutputFilters2(CDirectShowGraph* graph);
  ~CFileOutputFilters2() override;

  // The path, the existing-file question, the folders, then the multiplexers.
  bool PrepareOutput(CInputFilters2* source) override;
  bool CreateOutput() override;
  void ConfigureOutput() override;
  void ConfigureOutputBeforeConnect() override;
  void Release() override;

  virtual void UseFilePath();
  virtual bool CanCreateFile();
  virtual bool CreateMux();
  virtual bool CreateMux2();

  void ConfigureAnimatedGifMux();
  // The temporary path for formats exported afterwards, else the final path.
  CString GetDirectShowGraphFilePath();
  // The temporary file of this output: the claimed one once PrepareOutput
  // made it, otherwise the plain "<name> temp.<extension>".
  CString GetTempFilePath() const;
  CString GetFinalFilePath() const { return mFinalFilePath; }
  // Deletes the temporary file when this set claimed it.
  void DeleteTempFile();
  bool NeedsPostProcessing() const;

  // The automatic name of a path at a local time.
  static std::string MakeAutoName(const std::string& path, const std::tm& time);

  void SetFilePath(const char* v) { mSettings.file.path = v ? v : ""; }
  void SetFilePrompter(CReplacePrompter* v) { mFilePrompter = v; }
  void SetFileAutoNaming(bool v) { mSettings.file.autoNaming = v; }
  void SetFileOption(EFileReplace v) { mSettings.file.option = v; }
  void SetFtpInteral(short v) { mSettings.ftp.interval = v; }
  void SetFtpServer(const char* v) { mSettings.ftp.server = v ? v : ""; }
  void SetFtpPath(const char* v) { mSettings.ftp.path = v ? v : ""; }
  void SetFtpUserName(const char* v) { mSettings.ftp.userName = v ? v : ""; }
  void SetFtpPassword(const char* v) { mSettings.ftp.password = v ? v : ""; }
  void SetFtpPort(DWORD v) { mSettings.ftp.port = v; }
  void SetFtpPassive(bool v) { mSettings.ftp.passive = v; }

 private:
  // The stored export settings for the output into the writer; false when
  // there are none.
  bool ApplyExportSettings(CQtExportFilterWriter* writer, bool exact);

  CReplacePrompter* mFilePrompter = nullptr;
  CString mFinalFilePath;
  std::string mTempFilePath;
};
