// A complete output description: format type, which tracks are wanted, the
// TV standard, looping, and the settings of each kind of track output.
#pragma once

#include "mediamodel/AudioOutput2.h"
#include "mediamodel/OutputType2.h"
#include "mediamodel/RealOutput.h"
#include "mediamodel/SnapshotOutput.h"
#include "mediamodel/VideoOutput2.h"
#include "mediamodel/WmOutput2.h"

class CMediaOutput2 : public COutputType2 {
 public:
  static constexpr LONG kType = FourCC("mdo2");
  static constexpr LONG kWantsVideoChanged = FourCC("mdo3");
  static constexpr LONG kWantsAudioChanged = FourCC("mdo4");
  static constexpr LONG kTvTypeChanged = FourCC("mdo5");
  static constexpr LONG kLoopChanged = FourCC("mdo7");

  CMediaOutput2();
  CMediaOutput2(const CMediaOutput2& other);
  CMediaOutput2& operator=(const CMediaOutput2& other);
  ~CMediaOutput2() override;

  DECLARE_PERSISTENT_CLASS();
  // "tv": "-", "NTSC", "PAL"; other keys as the output type.
  bool GetEnumText(const char* key, CEnumMap& map) override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // RealMedia with a profile whose name holds "VBR".
  bool UseVbrExtension() override;

  // Video and audio are never both unwanted.
  virtual bool ValidateWantsVideo(bool wants);
  virtual void SideEffectWantsVideoChanged();
  virtual bool ValidateWantsAudio(bool wants);
  virtual void SideEffectWantsAudioChanged();
  virtual ETvType ValidateTvType(ETvType tv);
  virtual void SideEffectTvTypeChanged();
  virtual bool ValidateLoop(bool loop);
  virtual void SideEffectLoopChanged();
  // One output of each kind here; a subclass with several picks by index.
  virtual CVideoOutput2& GetVideoOutput(unsigned char index = 0);
  virtual CAudioOutput2& GetAudioOutput(unsigned char index = 0);

  bool GetWantsVideo() const { return mWantsVideo; }
  bool SetWantsVideo(bool wants);
  bool GetWantsAudio() const { return mWantsAudio; }
  bool SetWantsAudio(bool wants);
  ETvType GetTvType() const { return mTvType; }
  bool SetTvType(ETvType tv);
  bool GetLoop() const { return mLoop; }
  bool SetLoop(bool loop);

  CWmOutput2& GetWmOutput() { return mWmOutput; }
  CRealOutput& GetRealOutput() { return mRealOutput; }
  CSnapshotOutput& GetSnapshotOutput() { return mSnapshotOutput; }

 protected:
  static constexpr const char* kWantsVideoTag = "wants video";
  static constexpr const char* kWantsAudioTag = "wants audio";
  static constexpr const char* kTvTypeTag = "tv";
  static constexpr const char* kVideoOutputTag = "video";
  static constexpr const char* kAudioOutputTag = "audio";
  static constexpr const char* kWmOutputTag = "wm";
  static constexpr const char* kRealOutputTag = "real";
  static constexpr const char* kSnapshotOutputTag = "snap";
  static constexpr const char* kLoopTag = "loop";

  bool mWantsVideo;
  bool mWantsAudio;
  ETvType mTvType;
  // Destroyed in the reverse order: snapshot first, video last.
  CVideoOutput2 mVideoOutput;
  CAudioOutput2 mAudioOutput;
  CWmOutput2 mWmOutput;
  CRealOutput mRealOutput;
  CSnapshotOutput mSnapshotOutput;
  bool mLoop;
};
