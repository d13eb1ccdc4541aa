// Input sets: the first stage of every graph. An input set places the filters
// that read or capture the media and offers their output pins, sorted into
// video, audio, subtitle and stream pins, to the stages behind it (bridges,
// transform chains, output sets). CInputFilters2 fixes the life cycle, the pin
// queries and the error text; CBridgeFilters is the base of the sets that sit
// between an input set and the output sets; CSplitterInputFilters2 reads
// through a source filter followed by up to four splitters, either with the
// class ids its owner sets or chosen from the file-type catalogue.
//
// A set is created with new by its owner on a graph (not owned), built with
// CreateAndConnect, queried for pins, then disconnected, released and
// deleted. The set owns its wrappers. Only the thread that owns the graph
// uses a set (the user-interface thread, or the worker thread of a file check
// or codec test); nothing is locked.
#pragma once

#include "graphengine/graph/DynamicPinsFilter.h"
#include "platform/mfc/CString.h"
#include "platform/dshow/guids.h"

class CDirectShowGraph;
class CFilterData;
class CFilterPin;
class CMediaTags;

// Which kind of output set asks for a pin.
enum EOutputType {
  kOutputNil = 0,         // a null renderer that only drains a stream
  kOutputRender = 1,      // preview on screen and speakers
  kOutputProcessing = 2,  // decoding, encoding and writing
  kOutputStream = 3,      // the NIL set that ends stream pins
};

// Class ids the input sets compare with.
inline constexpr CLSID CLSID_WMSourceFilter = CLSID_WMMediaSource;
inline constexpr CLSID CLSID_AsfReaderFilter = CLSID_WMAsfReader;

class CInputFilters2 {
 public:
  explicit CInputFilters2(CDirectShowGraph* graph);
  CInputFilters2(const CInputFilters2& other) = default;
  CInputFilters2& operator=(const CInputFilters2& other) = default;
  virtual ~CInputFilters2();

  virtual void SetFilePath(const char* path);
  // Create, then Connect.
  virtual bool CreateAndConnect();
  // Prepare, then CreateSelf.
  virtual bool Create();
  virtual bool Prepare();
  virtual bool CreateSelf();
  virtual void Release();
  // Sums over the kinds processing, render and NIL.
  virtual int GetTotalVideoPinCount();
  virtual int GetTotalAudioPinCount();
  virtual int GetTotalSubtitlePinCount();
  virtual int GetTotalStreamPinCount();
  virtual int GetVideoPinCount(EOutputType type);
  virtual CFilterPin* GetVideoPin(EOutputType type, int index);
  virtual int GetAudioPinCount(EOutputType type);
  virtual CFilterPin* GetAudioPin(EOutputType type, int index);
  virtual int GetStreamPinCount();
  virtual CFilterPin* GetStreamPin(int index);
  virtual CFilterPin* GetSubtitlePin(int index);
  virtual bool Connect();
  virtual void Disconnect();
  // Fills the tags the input carries; the answer is always false, callers
  // read the tags object.
  virtual bool GetTags(CMediaTags& tags);

  CDirectShowGraph* GetGraph() const { return mGraph; }
  // Stored only while the error text is empty, so that the first (innermost)
  // failure survives the generic texts the outer steps add.
  void SetErrorText(const char* text);
  const CString& GetErrorText() const { return mErrorText; }
  void ResetErrorText() { mErrorText.Empty(); }

 protected:
  CDirectShowGraph* mGraph;
  CString mErrorText;
};

// The base of the sets between an input set and the output sets: every pin
// query goes to the input set unless the bridge answers it itself.
class CBridgeFilters : public CInputFilters2 {
 public:
  explicit CBridgeFilters(CDirectShowGraph* graph);
  CBridgeFilters(const CBridgeFilters& other) = default;
  CBridgeFilters& operator=(const CBridgeFilters& other) = default;
  ~CBridgeFilters() override;

  bool CreateSelf() override;
  void Release() override;
  int GetTotalSubtitlePinCount() override;
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;
  int GetStreamPinCount() override;
  CFilterPin* GetStreamPin(int index) override;
  CFilterPin* GetSubtitlePin(int index) override;
  bool Connect() override;
  void Disconnect() override;

  // Stores the input; when VerifyInput agrees, builds and connects the bridge.
  virtual bool Connect(CInputFilters2* input);
  // Whether the input offers the pins this bridge needs.
  virtual bool VerifyInput();

  CInputFilters2* GetInput() const { return mInput; }

 protected:
  CInputFilters2* mInput = nullptr;
};

class CSplitterInputFilters2 : public CInputFilters2 {
 public:
  static constexpr int kMaxSplitters = 4;

  explicit CSplitterInputFilters2(CDirectShowGraph* graph);
  CSplitterInputFilters2(const CSplitterInputFilters2& other) = delete;
  CSplitterInputFilters2& operator=(const CSplitterInputFilters2& other) = delete;
  // Releases as Release does and deletes the wrappers.
  ~CSplitterInputFilters2() override;

  // The dynamic search when no ids are set, else the fixed build.
  bool CreateAndConnect() override;
  bool CreateSelf() override;
  void Release() override;
  int GetTotalSubtitlePinCount() override;
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;
  CFilterPin* GetSubtitlePin(int index) override;
  bool Connect() override;
  void Disconnect() override;

  virtual bool CreateInput();
  virtual bool CreateSplitter(int index);
  virtual void ReleaseSplitter(int index);
  virtual bool ConnectSplitter(int index);
  virtual void DisconnectSplitter(int index);
  virtual bool DynamicConnectInput() = 0;
  virtual bool DynamicConnectFileSource(CFilterData* source);
  virtual bool DynamicConnectSplitter(CFilterData* source);
  virtual bool DynamicConnectStreamSplitter(CFilterData* source, int streamIndex);
  virtual bool DynamicConnectSingleSplitter(int index, CFilterData* splitter);
  virtual bool DynamicConnectSplitter1(CFilterData* splitter);
  virtual bool DynamicConnectSplitter2(CFilterData* splitter);

  void SetInputId(const GUID& id) { mInputId = id; }
  const GUID& GetInputId() const { return mInputId; }
  // An index of 4 or more is ignored (GUID_NULL read back).
  void SetSplitterId(const GUID& id, int index);
  GUID GetSplitterId(int index) const;
  void SetChainSplitter(bool chain) { mChainSplitter = chain; }
  bool GetChainSplitter() const { return mChainSplitter; }

  // The wrappers; null where none exists.
  CSourceFilter* GetSource() const { return mSource; }
  CSplitterFilter* GetSplitter(int index) const;

 protected:
  // The filter whose pins of a kind the set offers: in a chain the last
  // splitter, else across the parallel splitters in index order.
  using PinCount = int (CDynamicPinsFilter::*)();
  using PinAt = CFilterPin* (CDynamicPinsFilter::*)(int);
  int CountPins(PinCount count);
  CFilterPin* PinAtIndex(PinCount count, PinAt at, int index);
  // The filter whose pins a chain offers: the last splitter, else the source.
  CDynamicPinsFilter* ChainEnd() const;
  void ClearIds();
  void ReleaseSource();

  GUID mInputId = GUID_NULL;
  GUID mSplitterIds[kMaxSplitters] = {GUID_NULL, GUID_NULL, GUID_NULL, GUID_NULL};
  CSourceFilter* mSource = nullptr;
  CSplitterFilter* mSplitters[kMaxSplitters] = {nullptr, nullptr, nullptr, nullptr};
  bool mChainSplitter = false;
};
