// The engine's pin: one named pin of a wrapped filter, found on demand in the
// filter once it exists, by name, by index or by the media type it offers,
// and connected directly to another pin through the graph.
//
// A pin belongs to its filter wrapper (which owns it) and holds one reference
// on the platform pin it found. Partners point at each other after Connect;
// Disconnect and Release break both links. Used only by the thread that owns
// the graph.
#pragma once

#include "platform/dshow/interfaces.h"
#include "platform/mfc/CString.h"

class CDirectShowFilter;
class CDirectShowGraph;

class CFilterPin {
 public:
  CFilterPin(CDirectShowFilter* filter, const char* label, bool isInput);
  // Copies share the platform pin without a reference of their own.
  CFilterPin(const CFilterPin& other) = default;
  CFilterPin& operator=(const CFilterPin& other) = default;
  virtual ~CFilterPin();

  // Forgets the pin found so far, then keeps the wanted type.
  void SetMediaType(const GUID& major, const GUID& subtype);
  bool IsInputPin() const { return mIsInput; }
  CDirectShowFilter* GetFilter() const { return mFilter; }
  CDirectShowGraph* GetGraph() const;
  // The platform pin, found (and cached) on first use; null when the filter
  // does not exist or has no such pin.
  IPin* GetPin();
  // Takes over a pin found by someone else, with its reference.
  void SetPin(IPin* pin);
  bool Connect(CFilterPin* other, const AM_MEDIA_TYPE* type = nullptr, bool retryWithoutType = false);
  void Disconnect();
  CFilterPin* GetConnectedPin() const { return mConnectedPin; }
  void Release();

  bool HasSubType(const GUID& subtype);
  bool HasFormatType(const GUID& formatType);
  bool GetTypes(GUID* major, GUID* subtype, GUID* formatType);

  void SearchTag(const char* text, bool byName);
  void SearchTag2(const char* text) { mSearchText2 = text; }
  void MakeDynamic(bool dynamic) { mDynamic = dynamic; }
  void SetIndex(int index) { mIndex = index; }
  const CString& GetLabel() const { return mSearchText; }

 private:
  // Whether the connection type (connected) or some offered type (not
  // connected) satisfies the test.
  template <class Test>
  bool AnyType(Test test);

  CDirectShowFilter* mFilter;
  CString mSearchText;
  CString mSearchText2;
  bool mIsInput;
  IPin* mPin = nullptr;
  CFilterPin* mConnectedPin = nullptr;
  GUID mMajorType = GUID_NULL;
  GUID mSubType = GUID_NULL;
  bool mSearchByName = false;
  bool mDynamic = false;
  int mIndex = -1;
};
