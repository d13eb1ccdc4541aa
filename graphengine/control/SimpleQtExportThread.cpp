/*
 * Converts a temporary movie into the final file on the worker thread. ExecuteSelf opens the
 * source, then the exporter, runs the export, closes both, and only then writes the tags and
 * deletes the source. Each step leaves its error in mResult, which the owner reads after the run;
 * the progress callback carries progress out and a cancel in.
 */
#include "graphengine/control/SimpleQtExportThread.h"

#include "datakit/MediaTags.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "graphengine/graph/Mp4TagWriter.h"
#include "winkit/FileUtils.h"

CSimpleQtExportThread::CSimpleQtExportThread() : mProgressProc(&CSimpleQtExportThread::ProgressProc) {
  mAutoDelete = false;  // the owner keeps and deletes the object
}

CSimpleQtExportThread::~CSimpleQtExportThread() {
  CloseExporter();
  CloseFromMovie();
}

void CSimpleQtExportThread::SetTags(CMediaTags* tags) {
  // A null list just clears the tags. The worker reads mTags after the export, so set them before
  // the run starts.
  mTags.Reset();
  if (!tags) return;
  for (int i = 0; i < tags->GetValueCount(); ++i)
    if (CNamedValue* value = tags->GetValue(i)) mTags.AddLookup(value->GetName(), value->GetValue());
}

bool CSimpleQtExportThread::OpenFromMovie() {
  // The comma stores the error first and then returns false. On a later failure the file may stay
  // open; ExecuteSelf closes it.
  if (!UFileUtils::FileExist(mFromFile.c_str())) return mResult = fnfErr, false;
  FSSpec fileSpec;
  if (!UQuickTimeUtils::MakeFSSpec(mFromFile, &fileSpec)) return mResult = paramErr, false;
  OSErr error = OpenMovieFile(&fileSpec, &mMovieFile, fsRdPerm);
  if (error == noErr) {
    int16_t resId = 0;
    error = NewMovieFromFile(&mMovie, mMovieFile, &resId, nullptr, newMovieActive, nullptr);
  }
  mResult = error;
  return error == noErr;
}

void CSimpleQtExportThread::CloseFromMovie() {
  // The movie goes before the file it reads its media from.
  if (mMovie) DisposeMovie(mMovie);
  mMovie = nullptr;
  if (mMovieFile) CloseMovieFile(mMovieFile);
  mMovieFile = 0;
}

// The exporter is the one the export tag names ('M4VP' when none is given).
// The target is not deleted first: a complete export replaces it.
bool CSimpleQtExportThread::OpenExporter() {
  FSSpec fileSpec;
  if (!UQuickTimeUtils::MakeFSSpec(mToFile, &fileSpec)) return mResult = paramErr, false;
  OSErr error = QTNewDataReferenceFromFSSpec(&fileSpec, 0, &mDataRef, &mDataRefType);
  if (error != noErr) return mResult = error, false;
  ComponentDescription looking{QtFourCC("spit"), mExportTag ? OSType(mExportTag) : QtFourCC("M4VP"), QtFourCC("appl"),
                               0, 0};
  mExporter = OpenComponent(FindNextComponent(nullptr, &looking));
  if (!mExporter) return mResult = cantFindHandler, false;
  return true;
}

void CSimpleQtExportThread::CloseExporter() {
  if (mExporter) CloseComponent(mExporter);
  mExporter = nullptr;
  DisposeHandle(mDataRef);
  mDataRef = nullptr;
}

void CSimpleQtExportThread::ExecuteSelf(LONG) {
  mExporting = true;
  // The result reads noErr from here on, so ExportSucceeded tells something only after the run has
  // ended.
  mResult = noErr;
  mProgress = 0;
  if (OpenFromMovie() && OpenExporter()) {
    // The callback is static, so the object travels as the reference value.
    MovieExportSetProgressProc(mExporter, mProgressProc, reinterpret_cast<intptr_t>(this));
    const TimeValue duration = GetMovieDuration(mMovie);
    mResult = OSErr(MovieExportToDataRef(mExporter, mDataRef, mDataRefType, mMovie, nullptr, 0, duration));
    // Both are closed before the tags are written into the finished file and the source is
    // deleted, as an open file could block either.
    CloseExporter();
    CloseFromMovie();
    if (mResult == noErr) CMp4TagWriter().WriteTags(mTags, mToFile.c_str());
    // The temporary movie is this conversion's own: it goes once the export
    // was tried, whatever came of it.
    UFileUtils::DeleteFileA(mFromFile.c_str());
  } else {
    // Closes whatever was opened before the failure; the temporary movie stays on disk and mResult
    // keeps the error.
    CloseExporter();
    CloseFromMovie();
  }
  // Cleared last, so an owner that sees the flag drop finds tags and clean-up done.
  mExporting = false;
}

OSErr CSimpleQtExportThread::ProgressProc(Movie, int16_t, int16_t, Fixed percentDone, intptr_t refCon) {
  auto* self = reinterpret_cast<CSimpleQtExportThread*>(refCon);
  self->SetPercentageDone(UQuickTimeUtils::FixedToDouble3(percentDone));
  // The error makes the exporter stop, and it comes back as the result of MovieExportToDataRef, so
  // no tags are written.
  return self->IsCanceled() ? userCanceledErr : noErr;
}
