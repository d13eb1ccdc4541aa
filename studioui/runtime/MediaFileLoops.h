// Loops over other work lists than the conversion list, offered to the
// applications of the line (the sync program uses none of them): the media
// files of a file batch (played for their sound, or converted with the
// batch's one output), the outputs of one input (each written from it), and
// the slices of one file (each converted into a file of its own). Each runs
// one administrator for all its items and is the progress source of its
// task's progress dialog.
#pragma once

#include "corekit/persist/PointerList.h"
#include "datakit/PersistPath.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/MediaList2.h"
#include "mediamodel/MediaOutputList.h"
#include "mediamodel/MediaWriter2.h"
#include "studioui/runtime/ItemLoop.h"
#include "uikit/dialogs/CommonDialogs.h"

// The walk over the media files of a file batch.
class CMediaPlaybackLoop : public TListLoop<CMediaList2, CMediaFile2> {
 public:
  virtual void SetBatch(CFileBatch2* batch);
  char* GetText() override;

 protected:
  double LengthOf(CMediaFile2* file) override;
};

// Plays the sound of each file, the first again after the last, until cancelled.
class CAudioPlaybackLoop : public CMediaPlaybackLoop {
 public:
  CDirectShowAdministrator2* CreateAdministratorSelf() override;
  bool ProcessItem() override;
};

// Converts each file of the batch with the batch's one output into its save
// folder; each file keeps its status and the failures are listed at the end.
class CMediaConversionLoop : public CMediaPlaybackLoop, public CConvertingLoopParts {
 public:
  CMediaConversionLoop();
  ~CMediaConversionLoop() override;

  void Reset() override;
  CDirectShowAdministrator2* CreateAdministratorSelf() override;
  // Warns about the output's audio codec where that stops conversions early;
  // false without an output.
  bool Start() override;
  void Skip() override;
  void Cancel() override;
  void OnComplete() override;
  bool NextItem() override;
  bool ProcessItem() override;
  void FailItem() override;
  void FinishLoop() override;
  void SetBatch(CFileBatch2* batch) override;
  virtual void ResetStatus();
  virtual void PrepareSaveFile();

  void SetOutput(CMediaOutput2* output) { mOutput = output; }
  // The text of the message box at the end; "" without failures.
  CString GetSummary() const;

  char* GetText() override;
  double GetProgress() override;
  CProgressAction* GetChildAction() override;

 protected:
  CMediaOutput2* mOutput = nullptr;
  COutputPathClaims mTaken;
};

// Writes one input into each of several outputs.
class CMediaOutputLoop : public TListLoop<CMediaOutputList, CMediaWriter2>, public CConvertingLoopParts {
 public:
  static constexpr const char* kSummaryHead = "The following files are not converted:\n";

  CMediaOutputLoop();
  ~CMediaOutputLoop() override;

  void Reset() override;
  CDirectShowAdministrator2* CreateAdministratorSelf() override;
  // Always from the first output, also after a run that was cancelled.
  bool Start() override;
  bool ProcessItem() override;
  void FailItem() override;
  void FinishLoop() override;

  // The outputs and their one input.
  void SetConversion(CMediaConversionOutputs* conversion);
  void SetOutputList(CMediaOutputList* list) { mList = list; }
  void SetInputFile(CMediaFile2* file) { mInput = file; }
  CMediaWriter2* GetCurrentOutput() const { return mCurrent; }
  CString GetSummary() const;

  char* GetText() override;
  double GetProgress() override;
  CProgressAction* GetChildAction() override;

 protected:
  bool HasList() const override { return mList && mInput; }
  // Every output takes the input's slice.
  double LengthOf(CMediaWriter2* writer) override;

  CMediaFile2* mInput = nullptr;
};

// The walk over the slices of one file, each into a file of its own named
// after the file and the slice's number.
class CMediaSliceLoop : public TItemLoop<CSliceDuration2>, public CConvertingLoopParts {
 public:
  static constexpr const char* kSummary =
      "The following files are not converted:\n\nPlease make sure\n1. The input files exist;\n2. The output "
      "directory path is a valid complete path with drive letter; and\n3. Your codec settings are valid.\n";

  CMediaSliceLoop();
  ~CMediaSliceLoop() override;

  void Reset() override;
  bool Start() override;
  void Cancel() override;
  // The next slice, without a wrap and without an announcement.
  bool NextItem() override;
  void FailItem() override;
  void FinishLoop() override;
  virtual void PrepareSaveFile();
  // "<file name>_<n>.<extension of the output type>"; "" without a file or
  // an output. The image series (1700) are named "<file name>_<n>.gif".
  CString GetEncodingFileName(int number);

  void SetAudio(bool audio) { mAudio = audio; }
  void SetMediaFile(CMediaFile2* file) { mFile = file; }
  void SetOutput(CMediaOutput2* output) { mOutput = output; }
  CSliceDuration2* GetCurrentSlice() const { return mCurrent; }

  char* GetText() override;

 protected:
  bool HasList() const override { return mFile != nullptr; }
  int ItemCount() const override { return mFile ? mFile->GetSliceCount() : 0; }
  CSliceDuration2* ItemAt(int index) const override { return mFile ? mFile->GetSliceAt(index) : nullptr; }
  int ItemIndex(CSliceDuration2* slice) const override { return mFile ? mFile->GetSliceIndex(slice) : -1; }
  double LengthOf(CSliceDuration2* slice) override { return slice ? slice->GetDuration() : 0; }

  bool mAudio = false;
  CMediaFile2* mFile = nullptr;
  CMediaOutput2* mOutput = nullptr;
};

// Converts each slice of the file with the output.
class CVideoConversionSliceLoop : public CMediaSliceLoop {
 public:
  CDirectShowAdministrator2* CreateAdministratorSelf() override;
  bool ProcessItem() override;
  double GetProgress() override;
  CProgressAction* GetChildAction() override;
};
