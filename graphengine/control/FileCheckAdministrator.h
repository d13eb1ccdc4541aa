// The file check: opens a media file into a graph that decodes every stream
// into untimed renderers without playing it, so that its streams, formats,
// duration and tags can be read from the built graph. The probe of newly
// added files builds, reads and releases it on its worker thread, which owns
// it; no graph events are expected there. Also the base of the file playback
// administrators.
#pragma once

#include <string>
#include <vector>

#include "graphengine/control/DirectShowAdministrator.h"

class CFileCheckAdministrator2 : public CDirectShowAdministrator2 {
 public:
  CFileCheckAdministrator2() = default;
  // Releases the graph, then resets.
  ~CFileCheckAdministrator2() override;

  // A file input set on the path, the further files, start and end.
  bool CreateInputFilters() override;
  // A decoding test set: one decoder chain and an untimed renderer per stream.
  bool CreateProcessingOutputFilters() override;
  void Reset() override;

  void SetFilePath(const char* path) { mFilePath = path ? path : ""; }
  const CString& GetFilePath() const { return mFilePath; }
  void AddMultiFilePath(const char* path) { mMultiFilePaths.emplace_back(path ? path : ""); }
  int GetMultiFilePathCount() const { return static_cast<int>(mMultiFilePaths.size()); }
  // In 100 ns units; 0 means none.
  void SetStart(LONGLONG start) { mStart = start; }
  void SetEnd(LONGLONG end) { mEnd = end; }
  LONGLONG GetStart() const { return mStart; }
  LONGLONG GetEnd() const { return mEnd; }
  // The file name without folder and extension.
  CString GetVideoName() const;
  // Seconds; 0 without a graph.
  double GetDuration();

 private:
  CString mFilePath;
  std::vector<std::string> mMultiFilePaths;
  LONGLONG mStart = 0;
  LONGLONG mEnd = 0;
};
