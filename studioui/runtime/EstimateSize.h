// The estimated output size of a file for an output description, in KB,
// stored with the file: the file lists show it and the device conversion
// checks the free space of the target drive against it. Every missing piece
// (output, format table or row, profile, codec, selected audio track) and an
// encoder control outside the bitrate modes give a bitrate of 0, so an
// estimate of 0.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PersistList.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaOutput2.h"
#include "mediamodel/MediaWriter2.h"

class UEstimateSize {
 public:
  // Stores the estimate of the file for the output; nothing when either is
  // null. The duration is the sum of the file's slices.
  static void EstimateSize(CMediaFile2* file, CMediaOutput2* output);
  // The sum of the lengths of the file's slices; 0 without slices.
  static double GetDuration(CMediaFile2* file);
  // Bits per second of the output for the file (any file when null); 0 when
  // no estimate can be made.
  static ULONG GetBitrate(CMediaFile2* file, CMediaOutput2* output);
  // floor(duration x bitrate / 8000 + 0.5) KB, bounded to 32 bits.
  static ULONG SizeInKb(double seconds, ULONG bitrate);
};

// Keeps the estimates of a file list current while the settings of its
// output description change.
class CMediaBatchEstimateSizeMonitor : public CListener {
 public:
  CMediaBatchEstimateSizeMonitor();
  CMediaBatchEstimateSizeMonitor(const CMediaBatchEstimateSizeMonitor&) = delete;
  CMediaBatchEstimateSizeMonitor& operator=(const CMediaBatchEstimateSizeMonitor&) = delete;
  ~CMediaBatchEstimateSizeMonitor() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  // The setters only rebind; none of them estimates. A new media output also
  // rebinds its first audio and video outputs and its Windows Media output.
  void SetMediaOutput(CMediaOutput2* output);
  void SetAudioOutput(CAudioOutput2* output);
  void SetVideoOutput(CVideoOutput2* output);
  void SetVideoInfo(CVideoInfo2* info);
  void SetWmOutput(CWmOutput2* output);
  void SetFileList(CPersistList* files);

  // Every file of the list with the list-wide bitrate.
  void Update();
  // One file: with a bitrate of 0 the file's own is used.
  void UpdateFile(CMediaFile2* file, ULONG bitrate);

  CMediaOutput2* GetMediaOutput() const { return mMediaOutput; }
  CPersistList* GetFileList() const { return mFileList; }

 private:
  void SetAudioInfo(CAudioInfo2* info);

  CMediaOutput2* mMediaOutput;
  CAudioOutput2* mAudioOutput;
  CAudioInfo2* mAudioInfo;
  CVideoOutput2* mVideoOutput;
  CVideoInfo2* mVideoInfo;
  CWmOutput2* mWmOutput;
  CPersistList* mFileList;
};

// The same, bound through a file batch: its output and its media list.
class CFileBatchEstimateSizeMonitor : public CMediaBatchEstimateSizeMonitor {
 public:
  CFileBatchEstimateSizeMonitor() = default;
  void SetFileBatch(CFileBatch2* batch);
};
