// The advanced switches of a track output: copying the stream into the new
// container without re-encoding (offered only for some format types and
// never with a TV standard's option) and, for video, grey scale. The audio
// controller edits the media output's first audio output, the video one its
// first video output.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "mediamodel/MediaOutput2.h"

class CButton;

class CAdvTrackOutputController : public CObjectController2 {
 public:
  CAdvTrackOutputController(const CAdvTrackOutputController& other);
  CAdvTrackOutputController& operator=(const CAdvTrackOutputController&) = delete;
  ~CAdvTrackOutputController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  // SetDefaultRemux.
  void SetDefault() override;
  void Refresh() override;

  // Stops listening to the old track output, listens to the new one.
  virtual void SetOutput(CTrackOutput* output);
  virtual void ReflectOutputType();
  virtual void ReflectRemux();
  virtual void EnterRemux();
  virtual bool ShowRemux();
  virtual void SetDefaultRemux();

  void SetControls(CButton* remuxCheck);
  CMediaOutput2* GetMediaOutput() const { return static_cast<CMediaOutput2*>(GetObject()); }
  CTrackOutput* GetTrackOutput() const { return mTrackOutput; }
  // The catalogue's activated codec of the format type and the track
  // output's name.
  CCodecInfo* GetCodec() const;
  // Whether the format type can take a stream as it is.
  static bool FormatAllowsRemux(ESplitterType type);

 protected:
  // Listens to the catalogue (the audio or the video one) for its whole life.
  explicit CAdvTrackOutputController(CCodecsInfo* catalogue);

  CCodecsInfo* mCodecsInfo = nullptr;
  CTrackOutput* mTrackOutput = nullptr;
  CButton* mRemuxCheck = nullptr;
};

class CAdvAudioOutputController : public CAdvTrackOutputController {
 public:
  CAdvAudioOutputController();
  CAdvAudioOutputController(const CAdvAudioOutputController& other) = default;
  void SetObjectSelf(CPersistObject* object) override;
};

class CAdvVideoOutputController : public CAdvTrackOutputController {
 public:
  CAdvVideoOutputController();
  CAdvVideoOutputController(const CAdvVideoOutputController& other) = default;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetObjectSelf(CPersistObject* object) override;
  void Refresh() override;
  // The base test, and grey scale is off.
  bool ShowRemux() override;

  virtual void ReflectGreyScale();
  virtual void EnterGreyScale();
  void SetMoreControls(CButton* greyScaleCheck);
  CVideoOutput2* GetVideoOutput() const { return static_cast<CVideoOutput2*>(mTrackOutput); }

 private:
  CButton* mGreyScaleCheck = nullptr;
};
