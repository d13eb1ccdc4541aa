// The first stage of every graph: an input set places the filters that read
// or capture the media and offers their output pins, by the kind of output
// set that asks (EOutputType), to what comes behind it. CBridgeFilters sits
// between an input set and the output sets and forwards every pin query to
// its input unless it overrides it. Used only by the thread that owns the
// graph.
#pragma once

#include "platform/mfc/CString.h"

class CDirectShowGraph;
class CFilterPin;
class CMediaTags;

// The output set a pin is meant for.
enum EOutputType : int {
  kOutputNil = 0,
  kOutputRender = 1,
  kOutputProcessing = 2,
  kOutputStream = 3,
};

class CInputFilters2 {
 public:
  explicit CInputFilters2(CDirectShowGraph* graph) : mGraph(graph) {}
  CInputFilters2(const CInputFilters2&) = delete;
  CInputFilters2& operator=(const CInputFilters2&) = delete;
  virtual ~CInputFilters2() = default;

  virtual void SetFilePath(const char*) {}
  virtual bool CreateAndConnect();
  virtual bool Create();
  virtual bool Prepare() { return true; }
  virtual bool CreateSelf() { return false; }
  virtual void Release() {}
  virtual int GetTotalVideoPinCount();
  virtual int GetTotalAudioPinCount();
  virtual int GetTotalSubtitlePinCount() { return 0; }
  virtual int GetTotalStreamPinCount() { return GetStreamPinCount(); }
  virtual int GetVideoPinCount(EOutputType) { return 0; }
  virtual CFilterPin* GetVideoPin(EOutputType, int) { return nullptr; }
  virtual int GetAudioPinCount(EOutputType) { return 0; }
  virtual CFilterPin* GetAudioPin(EOutputType, int) { return nullptr; }
  virtual int GetStreamPinCount() { return 0; }
  virtual CFilterPin* GetStreamPin(int) { return nullptr; }
  virtual CFilterPin* GetSubtitlePin(int) { return nullptr; }
  virtual bool Connect() { return false; }
  virtual void Disconnect() {}
  virtual bool GetTags(CMediaTags&) { return false; }

  CDirectShowGraph* GetGraph() const { return mGraph; }
  // Kept only while empty.
  void SetErrorText(const char* text);
  const CString& GetErrorText() const { return mErrorText; }
  void ResetErrorText() { mErrorText.Empty(); }

 protected:
  CDirectShowGraph* mGraph;
  CString mErrorText;
};

class CBridgeFilters : public CInputFilters2 {
 public:
  explicit CBridgeFilters(CDirectShowGraph* graph) : CInputFilters2(graph) {}

  int GetTotalSubtitlePinCount() override { return mInput ? mInput->GetTotalSubtitlePinCount() : 0; }
  int GetVideoPinCount(EOutputType type) override { return mInput ? mInput->GetVideoPinCount(type) : 0; }
  CFilterPin* GetVideoPin(EOutputType type, int i) override { return mInput ? mInput->GetVideoPin(type, i) : nullptr; }
  int GetAudioPinCount(EOutputType type) override { return mInput ? mInput->GetAudioPinCount(type) : 0; }
  CFilterPin* GetAudioPin(EOutputType type, int i) override { return mInput ? mInput->GetAudioPin(type, i) : nullptr; }
  int GetStreamPinCount() override { return mInput ? mInput->GetStreamPinCount() : 0; }
  CFilterPin* GetStreamPin(int i) override { return mInput ? mInput->GetStreamPin(i) : nullptr; }
  CFilterPin* GetSubtitlePin(int i) override { return mInput ? mInput->GetSubtitlePin(i) : nullptr; }
  using CInputFilters2::Connect;
  virtual bool Connect(CInputFilters2* input);
  virtual bool VerifyInput() { return false; }

 protected:
  CInputFilters2* mInput = nullptr;
};
