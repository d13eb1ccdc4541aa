// Filters whose pins are known only after the fact, and the two ends of a
// graph: sources and splitters (output pins collected once their input is
// open, filed by media type into stream, video, audio and subtitle pins),
// the multiplexer, the output base of writers and renderers, and the picture
// upload wrapper of the Video Postback filter.
//
// Collected pins are made on the first pin query after Create and released
// with the filter; the next query after a new Create collects afresh. Used
// only by the thread that owns the graph.
#pragma once

#include "corekit/media/ImageType.h"
#include "corekit/persist/PointerList.h"
#include "graphengine/graph/TransformerFilter.h"

class CFtpImageHandler;
struct COutputSettings;
struct COutputStreams;
class IVideoPostback;

// The subtype of a stream a source hands on undecoded.
inline constexpr GUID MEDIASUBTYPE_StreamPassThrough = dshow::MakeGuid("C4C4C4D0-0049-4E2B-98FB-9537F6CE516D");
inline constexpr GUID MEDIATYPE_DVD_ENCRYPTED_PACK = dshow::MakeGuid("ED0B916A-044D-11D1-AA78-00C04FC31D60");
inline constexpr GUID MEDIATYPE_Subtitle = dshow::MakeGuid("E487EB08-6B26-4BE9-9DD3-993434D313FD");

class CDynamicPinsFilter : public CDirectShowFilter {
 public:
  CDynamicPinsFilter(CDirectShowGraph* graph, const char* name);
  CDynamicPinsFilter(const CDynamicPinsFilter& other) = default;
  CDynamicPinsFilter& operator=(const CDynamicPinsFilter& other) = default;
  ~CDynamicPinsFilter() override;

  void Release() override;
  // The number of pins collected (0 without a filter).
  virtual int CollectPins();

  int GetStreamPinCount() { return Count(mStreamPins); }
  CFilterPin* GetStreamPin(int i) { return Pin(mStreamPins, i); }
  int GetVideoPinCount() { return Count(mVideoPins); }
  CFilterPin* GetVideoPin(int i) { return Pin(mVideoPins, i); }
  int GetAudioPinCount() { return Count(mAudioPins); }
  CFilterPin* GetAudioPin(int i) { return Pin(mAudioPins, i); }
  int GetSubtitlePinCount() { return Count(mSubtitlePins); }
  CFilterPin* GetSubtitlePin(int i) { return Pin(mSubtitlePins, i); }
  bool HasMediaPins() { return GetVideoPinCount() > 0 || GetAudioPinCount() > 0; }

 protected:
  void ReleaseCollectedPins();

 private:
  int Count(CPointerList& list);
  CFilterPin* Pin(CPointerList& list, int i);
  void File(IPin* pin, const char* label, CPointerList& list);

  CPointerList mStreamPins;
  CPointerList mVideoPins;
  CPointerList mAudioPins;
  CPointerList mSubtitlePins;
};

class CSourceFilter : public CDynamicPinsFilter {
 public:
  CSourceFilter(CDirectShowGraph* graph, const char* name) : CDynamicPinsFilter(graph, name) {}
  virtual void SetFilePath(const char*) {}
  // The file the source reads; empty for sources without one.
  virtual CString GetFilePath() const { return CString(); }
};

class CSplitterFilter : public CDynamicPinsFilter {
 public:
  CSplitterFilter(CDirectShowGraph* graph, const char* name);
  CSplitterFilter(const CSplitterFilter& other) = default;
  CSplitterFilter& operator=(const CSplitterFilter& other) = default;
  ~CSplitterFilter() override;

  void Release() override;
  CFilterPin* GetInputPin() override { return mInputPin; }
  // Disconnects the input; the collected output pins go first (the splitter
  // may take its pins down) and are collected afresh on the next query.
  void DisconnectInput();

 private:
  CFilterPin* mInputPin;
};

class CMuxFilter : public CDirectShowFilter {
 public:
  CMuxFilter(CDirectShowGraph* graph, const char* name);
  CMuxFilter(const CMuxFilter& other) = default;
  CMuxFilter& operator=(const CMuxFilter& other) = default;
  ~CMuxFilter() override;

  bool Create() override;
  void Release() override;
  CFilterPin* GetVideoInPin(int i) { return i == 0 || i == 1 ? mVideoInPins[i] : nullptr; }
  CFilterPin* GetAudioInPin() { return mAudioInPin; }
  CFilterPin* GetOutputPin() override { return mOutputPin; }

 private:
  CFilterPin* mVideoInPins[2];
  CFilterPin* mAudioInPin;
  CFilterPin* mOutputPin;
};

class COutputFilter : public CDirectShowFilter {
 public:
  COutputFilter(CDirectShowGraph* graph, const char* name);
  COutputFilter(const COutputFilter& other) = default;
  COutputFilter& operator=(const COutputFilter& other) = default;
  ~COutputFilter() override;

  void Release() override;
  CFilterPin* GetInputPin() override { return mInputPin; }
  virtual bool SetupBeforeConnect() { return true; }
  virtual CFilterPin* GetVideoInputPin() { return nullptr; }
  virtual CFilterPin* GetAudioInputPin() { return nullptr; }
  virtual void SetFilePath(const char*) {}
  // Takes from the output's settings the values its format uses, before it
  // is created; a writer that uses none ignores them.
  virtual void TakeSettings(const COutputSettings&, const COutputStreams&) {}

 protected:
  CFilterPin* mInputPin;
};

class CImageUploadFilter : public CTransformerFilter {
 public:
  CImageUploadFilter(CDirectShowGraph* graph, const char* name);
  CImageUploadFilter(const CImageUploadFilter& other) = default;
  CImageUploadFilter& operator=(const CImageUploadFilter& other) = default;
  ~CImageUploadFilter() override;

  bool Create() override;
  void Release() override;
  virtual void CreateImageHandler();
  CFtpImageHandler* GetImageHandler() const { return mHandler; }

  void SetServer(const char* server);
  void SetPath(const char* path);
  void SetUserName(const char* name);
  void SetPassword(const char* password);
  void SetPort(int port);
  void SetPassive(bool passive);
  void SetImageType(EImageType type);
  void SetQuality(BYTE quality);
  void SetUploading(bool uploading);

 private:
  IVideoPostback* mPostback = nullptr;
  CFtpImageHandler* mHandler = nullptr;
};
