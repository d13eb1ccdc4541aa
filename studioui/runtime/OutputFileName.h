// Output file names of media items, kept in step with the chosen output
// format. The naming rules live in UOutputFileName; each monitor is a
// listener bound to a few objects that recomputes the name at once when one
// of them announces a change that can alter it. Monitors own nothing they
// watch: setting the pointer already held does nothing, otherwise the monitor
// detaches from the old object and attaches to the new one.
//
// Every name taken from outside (an album tag, an input file's name) becomes
// exactly one name that a device's FAT file system takes: separators and
// characters it refuses become '_', leading and trailing dots and blanks go,
// and the length is bounded; a file name with nothing left is "track", an
// album with nothing left adds no folder.
#pragma once

#include <vector>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PersistList.h"
#include "mediamodel/AppDocuments.h"
#include "mediamodel/AudioCd2.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaOutput2.h"

class UOutputFileName {
 public:
  // The name a file gets when nothing of its own name is usable.
  static constexpr const char* kFallbackName = "track";

  // Sets the output path of the file: the folder (null or empty for none)
  // followed by the name the format type and the file's source give.
  static void Apply(CMediaFile2* file, const char* folder, ESplitterType type, bool audioOnly, bool vbr);
  // The format table's extension of the type: the audio one for audio only,
  // else the video one (its VBR variant with vbr); "" without an entry.
  static CString GetExtension(ESplitterType type, bool audioOnly, bool vbr);
  // "M4V" + five digits from 10001 to 99999 + ".MP4", letter case as shown.
  static bool IsNumberedMp4Name(const char* name);
  // The name made one valid file name on a device (see above); the fallback
  // name when nothing is left.
  static CString SafeFileName(const char* name);
  // The folder below which a device sync writes a file: the directory, and
  // below it the album made one folder name when album folders are on and
  // the album leaves a name.
  static CString GetAlbumFolder(const char* directory, const char* album, bool createAlbumFolder);
  // Gives files whose output paths are the same (letter case ignored, as the
  // players' file systems compare names) names of their own: the one whose
  // source path sorts first keeps the name, the others get name_2, name_3...
  // in the order of their source paths, passing over every name another file
  // holds. The same files thus get the same names in whatever order.
  static void NumberSameNames(const std::vector<CMediaFile2*>& files);
};

// Builds every output path of a device sync; the format decision drives it.
class CMediaConversionFileNameMonitor : public CListener {
 public:
  CMediaConversionFileNameMonitor();
  // A copy watches nothing; it takes the directory and the album switch.
  CMediaConversionFileNameMonitor(const CMediaConversionFileNameMonitor& other);
  CMediaConversionFileNameMonitor& operator=(const CMediaConversionFileNameMonitor& other);
  ~CMediaConversionFileNameMonitor() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  void SetDirectory(const char* directory) { mDirectory = directory ? directory : ""; }
  const CString& GetDirectory() const { return mDirectory; }
  void SetInput(CMediaFile2* input);
  // Also rebinds the real output to the output's.
  void SetOutput(CMediaOutput2* output);
  void SetRealOutput(CRealOutput* output);
  void SetCreateAlbumFolder(bool create) { mCreateAlbumFolder = create; }
  bool GetCreateAlbumFolder() const { return mCreateAlbumFolder; }
  // Renames the input's output file; nothing while input or output is unbound.
  void Update();

 private:
  CString mDirectory;
  CMediaFile2* mInput;
  CMediaOutput2* mOutput;
  CRealOutput* mRealOutput;
  bool mCreateAlbumFolder;
};

// What the export and batch monitors share: a format type whose changes,
// and whose RealMedia profile's changes (but for audio), rename.
class CFormatTypeMonitor : public CListener {
 public:
  explicit CFormatTypeMonitor(bool audio) : mAudio(audio) {}
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  // Also rebinds the real output to the output's, when it is a media output.
  virtual void SetOutputType(COutputType2* type);
  void SetRealOutput(CRealOutput* output);
  virtual void Update() = 0;

 protected:
  bool mAudio;
  COutputType2* mOutputType = nullptr;
  CRealOutput* mRealOutput = nullptr;
};

// Keeps the extension of an export dialog's save file in step with its format.
class CMediaOutputFileNameMonitor : public CFormatTypeMonitor {
 public:
  explicit CMediaOutputFileNameMonitor(bool audio) : CFormatTypeMonitor(audio) {}
  void SetFile(CSaveFile2* file) { mFile = file; }
  void Update() override;
  virtual CString GetExtension();

 private:
  CSaveFile2* mFile = nullptr;  // not watched
};

// Names the items of a batch conversion (bare file names).
class CMediaBatchFileNameMonitor : public CFormatTypeMonitor {
 public:
  explicit CMediaBatchFileNameMonitor(bool audio) : CFormatTypeMonitor(audio) {}
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  // Both rebind, then rename every item.
  void SetOutputType(COutputType2* type) override;
  void SetFiles(CPersistList* files);
  void Update() override;

 private:
  void Name(CMediaFile2* file);
  CPersistList* mFiles = nullptr;
};

// Names the tracks of an audio-CD conversion "track01", "track02", ...
class CCdTracksFileNameMonitor : public CListener {
 public:
  CCdTracksFileNameMonitor();
  ~CCdTracksFileNameMonitor() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  // Both rebind, then rename every track.
  void SetOutputType(COutputType2* type);
  void SetFiles(CPersistList* files);
  void Update();
  void UpdateFile(CAudioCdTrack2* track);
  // The bound type's audio extension; "" without one.
  virtual CString GetExtension();

 private:
  COutputType2* mOutputType;
  CPersistList* mFiles;
};

// Chooses WAV or MP3 for the one-file audio documents.
class CSonquill2Monitor : public CListener {
 public:
  CSonquill2Monitor() = default;
  void Update(CSonquillData& data);
};
