// Playing and ripping the tracks of an audio CD, offered to the applications
// of the line (the sync program uses none of them). The drive is addressed
// by adapter and SCSI id; the tracks are those of a CD ripper document's
// reader. The playback loop plays every track, the first again after the
// last; the conversion loop converts every ticked track into a file of the
// save folder through one CD conversion administrator, keeps each track's
// status and lists the tracks that failed at the end.
#pragma once

#include "corekit/persist/PointerList.h"
#include "datakit/PersistPath.h"
#include "mediamodel/AppDocuments.h"
#include "mediamodel/AudioCd2.h"
#include "studioui/runtime/ItemLoop.h"
#include "studioui/runtime/MediaConversionAdministrator.h"
#include "uikit/dialogs/CommonDialogs.h"

// Reads one track from the drive and writes it through the writer's output set.
class CAudioCdConversionAdministrator2 : public CMediaWriterAdministrator2, public CWindowsProgressAction {
 public:
  void SetMediaFile(const CAudioCdTrack2& track) { mTrack = track; }
  void SetAdapterId(unsigned char id) { mAdapterId = id; }
  void SetScsiId(unsigned char id) { mScsiId = id; }
  CAudioCdTrack2& GetTrack() { return mTrack; }

  // The CD input set on the drive and the track.
  bool CreateInputFilters() override;
  bool Play() override;

  // "Converting track %d..." with the track's number from 1.
  char* GetText() override;
  // The written position over the track's duration, at most 1; 0 while it
  // cannot be told.
  double GetProgress() override;

 protected:
  unsigned char mAdapterId = 0;
  unsigned char mScsiId = 0;
  CAudioCdTrack2 mTrack;
};

class CAudioCdPlaybackLoop : public TListLoop<CAudioCdReader2, CAudioCdTrack2> {
 public:
  CDirectShowAdministrator2* CreateAdministratorSelf() override;
  bool ProcessItem() override;
  // The document's CD becomes the reader.
  virtual void SetBatch(CAudioCdRipperData* data);

  void SetAdapterId(unsigned char id) { mAdapterId = id; }
  void SetScsiId(unsigned char id) { mScsiId = id; }

  char* GetText() override;

 protected:
  double LengthOf(CAudioCdTrack2* track) override { return track ? track->GetDuration() : 0; }

  unsigned char mAdapterId = 0;
  unsigned char mScsiId = 0;
};

class CAudioCdConversionLoop : public CAudioCdPlaybackLoop, public CConvertingLoopParts {
 public:
  static constexpr const char* kSummaryHead = "The following tracks are not converted:\n";
  static constexpr const char* kSummaryHints =
      "\nPlease make sure\n1. The output directory path is a valid complete path with drive letter; and\n2. Your "
      "codec settings are valid.\n";

  CAudioCdConversionLoop();
  ~CAudioCdConversionLoop() override;

  void Reset() override;
  CDirectShowAdministrator2* CreateAdministrator() override;
  bool Start() override;
  void Skip() override;
  void Cancel() override;
  void OnComplete() override;
  // The next ticked track; unticked tracks are never visited.
  bool NextItem() override;
  bool ProcessItem() override;
  void FailItem() override;
  void FinishLoop() override;
  void SetBatch(CAudioCdRipperData* data) override;
  // The ticked tracks only.
  double CalculateTotalTime() override;
  virtual void ResetStatus();
  void PrepareSaveFile();
  // The ticked track after the track (from the first for null); null past the end.
  CAudioCdTrack2* NextTrack(CAudioCdTrack2* track);

  void SetOutput(CMediaOutput2* output) { mOutput = output; }
  CString GetSummary() const;

  // "Converting %d out of %d track%s...": the current track's place among the
  // ticked tracks and their count; "" without a reader or a current track.
  char* GetText() override;
  double GetProgress() override;
  CProgressAction* GetChildAction() override;

 protected:
  CMediaOutput2* mOutput = nullptr;
};
