// The second step of the formats written through a temporary movie (the
// portable-player M4V formats): on a worker thread, the temporary file is
// opened as a QuickTime movie and exported by the movie exporter of the
// format's export tag ('M4V ', 'M4VH', 'M4VP') into the final file, which
// then gets the item's tags; the temporary file is deleted.
//
// The owner (one per conversion administrator) sets the paths, the tag and
// the tags, starts the run with Execute and, on 2000001, asks
// ExportSucceeded: only a complete export counts as done. A failed or
// cancelled export leaves no final file (the exporter writes a temporary
// file beside it and renames it only when complete, so an older file there
// stays), writes no tags, and reports failure. Cancel (the worker thread's
// cancel flag) is seen by the exporter's progress procedure, which answers
// userCanceledErr. IsExporting is read by the owner's thread while the
// worker sets it.
#pragma once

#include <atomic>

#include "corekit/persist/TagMaps.h"
#include "platform/quicktime/QuickTime.h"
#include "uikit/threads/WorkerThread.h"

class CMediaTags;

class CSimpleQtExportThread : public CWorkerThread {
 public:
  CSimpleQtExportThread();
  ~CSimpleQtExportThread() override;

  void SetFromFile(const char* path) { mFromFile = path ? path : ""; }
  void SetToFile(const char* path) { mToFile = path ? path : ""; }
  void SetExportTag(ULONG tag) { mExportTag = tag; }
  void SetTags(CMediaTags* tags);
  bool IsExporting() const { return mExporting.load(); }
  void SetPercentageDone(double fraction) { mProgress = fraction; }

  bool OpenFromMovie();
  void CloseFromMovie();
  bool OpenExporter();
  void CloseExporter();
  void ExecuteSelf(LONG parameter) override;

  // The result of the last run: noErr for a complete export; the error of
  // opening or exporting otherwise.
  OSErr GetExportResult() const { return mResult.load(); }
  bool ExportSucceeded() const { return mResult.load() == noErr; }
  CLookupList& GetTagList() { return mTags; }

 private:
  static OSErr ProgressProc(Movie movie, int16_t message, int16_t operation, Fixed percentDone, intptr_t refCon);

  std::string mFromFile;
  std::string mToFile;
  ULONG mExportTag = 0;
  std::atomic<bool> mExporting{false};
  int16_t mMovieFile = 0;
  Movie mMovie = nullptr;
  Handle mDataRef = nullptr;
  OSType mDataRefType = 0;
  MovieExportComponent mExporter = nullptr;
  MovieProgressUPP mProgressProc;
  CLookupList mTags;
  std::atomic<OSErr> mResult{noErr};
};
