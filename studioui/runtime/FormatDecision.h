// The format decision: for one media file and one output description, the
// output that a device platform's conversion rule accepts. It copies the rule
// into the output and fits the audio format, the frame size, the rotation,
// the frame rate, the quality and the bitrates to the input within the
// rule's minimum and maximum, and gives the output file its folder on the
// device through its file-name monitor.
//
// It owns one of each output settings controller and drives them without
// controls: while a decision runs they are bound to the output, so every
// change it makes is answered as in the settings panels (a new sample rate
// re-fits channels, bits and bitrate to the codec; a new frame size clamps
// the video bitrate into the TV range). Outside SetFormat they are unbound.
//
// A rule with no maximum pixels or no maximum frame rate (0), and a track
// without an aspect ratio, never make the decision divide by zero: the pixel
// and frame-rate shares of the bitrate budget then count as whole, a frame
// rate without an upper bound is only snapped, and a track without an aspect
// ratio is fitted by the shape of its frame (square pixels) and never turned.
#pragma once

#include "mediamodel/TargetDecisions.h"
#include "studioui/controllers/AudioOutputController.h"
#include "studioui/controllers/EncodingOptionControllers.h"
#include "studioui/controllers/VideoModeController.h"
#include "studioui/controllers/VideoOutputController.h"
#include "studioui/runtime/OutputFileName.h"

class CFormatDecision {
 public:
  static constexpr unsigned char kQuality = 100;
  static constexpr ULONG kMaxVideoBitrate = 800000;
  static constexpr ULONG kMaxAudioBitrate = 160000;
  // The part of every video bitrate budget that does not scale with the
  // frame size and rate.
  static constexpr ULONG kBaseVideoBitrate = 160000;

  CFormatDecision();
  CFormatDecision(const CFormatDecision& other);
  CFormatDecision& operator=(const CFormatDecision& other);
  virtual ~CFormatDecision();

  virtual unsigned char GetQuality();
  virtual ULONG GetMaxVideoBitrate();
  virtual ULONG GetMaxAudioBitrate();
  // Binds the controllers and the monitor to the item, decides, renames the
  // output file and unbinds. From tracks: the output gets audio and video
  // exactly where the input has them; otherwise the rule's choice is
  // narrowed to them. Copy is set only by subclasses; callers clear it.
  virtual void SetFormat(CMediaFile2* input, CMediaOutput2* output, bool fromTracks, bool& copyFile);
  virtual void ConfigureFormat(CMediaFile2* input, CMediaOutput2* output, bool fromTracks, bool& copyFile);
  virtual CTargetPlatform* FindPlatform();
  virtual CTargetConversion* FindTarget(CMediaFile2* input, CMediaOutput2* output);
  virtual void ConfigureAudioFormat(CTargetConversion* target, CMediaFile2* input, CAudioTrack* track,
                                    CMediaOutput2* output);
  virtual void ConfigureVideoFormat(CTargetConversion* target, CMediaFile2* input, CVideoTrack* track,
                                    CMediaOutput2* output);
  // Snaps a frame rate to the nearer of its neighbours in the standard list
  // (the lower on a tie); rates on the list and above 60 stay.
  virtual double RoundUpFrameRate(double rate);

  void SetPlatform(const char* name) { mPlatformName = name ? name : ""; }
  const CString& GetPlatform() const { return mPlatformName; }
  CMediaConversionFileNameMonitor& GetFileNameMonitor() { return mFileNameMonitor; }

  void FindBestFitAudio(CTargetConversion* target, ULONG& rate, USHORT& channels);
  ULONG CalculateAudioBitrate(CTargetConversion* target, unsigned char quality);
  void FindBestFitVideo(CTargetConversion* target, USHORT& width, USHORT& height, double& aspect, bool& rotate);
  static void FindBestFitFixedVideo(USHORT& width, USHORT& height, double aspect, USHORT minWidth, USHORT minHeight,
                                    USHORT maxWidth, USHORT maxHeight, uint64_t& area);
  static void FindBestFitFlexVideo(USHORT& width, USHORT& height, double aspect, USHORT minWidth, USHORT minHeight,
                                   USHORT maxWidth, USHORT maxHeight, ULONG maxPixels, ULONG minPixels);
  // Rounded down to a multiple of the alignment; alignments below 2 leave
  // the value as it is.
  static USHORT AlignVideo(USHORT value, USHORT alignment);
  void FindBestFrameRate(CTargetConversion* target, double& rate);
  static double CheckFrameRate(double rate, double low, double high);
  unsigned char CalculateQuality(CTargetConversion* target, unsigned char quality);
  // The video bitrate for the frame, the chosen rate and the audio beside it.
  LONGLONG CalculateVideoBitrate(CTargetConversion* target, USHORT width, USHORT height, double rate,
                                 CMediaOutput2* output);

 protected:
  CString mPlatformName;
  CVideoOutput2Controller mVideoOutputController;
  CVideoModeController mVideoModeController;
  CVideoComplexityController mVideoComplexityController;
  CVideoKeyFrameController mKeyFrameController;
  CAudioOutput2Controller mAudioOutputController;
  CAudioComplexityController mAudioComplexityController;
  CTvOutputTypeController mTvController;
  CMediaConversionFileNameMonitor mFileNameMonitor;

  // The settings controllers on the output (null: on none), each answering
  // the output's changes as in the settings panels.
  void Bind(CMediaOutput2* output);

  // Why the item ended as it did, for the decision's log line: the rule it
  // follows, why it is copied or why it is left as it was. Set by
  // ConfigureFormat, written by SetFormat.
  CString mReason;
  bool mRuleFound = false;
};
