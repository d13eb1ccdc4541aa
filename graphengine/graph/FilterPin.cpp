/*
 * Finds a platform pin inside a wrapped filter on demand and links it to a partner pin through the
 * graph. The search settings only steer the next lookup in GetPin, whose result stays cached until
 * Release, or until an unconnected dynamic pin is asked for again. Connect records the link on
 * both sides and Disconnect clears it, so the two objects must agree on their partner. The type
 * queries share AnyType, which looks at the connection's type first.
 */
#include "graphengine/graph/FilterPin.h"

#include <cstring>

#include "graphengine/graph/DirectShowFilter.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"

CFilterPin::CFilterPin(CDirectShowFilter* filter, const char* label, bool isInput)
    : mFilter(filter), mSearchText(label), mIsInput(isInput) {}

CFilterPin::~CFilterPin() { Release(); }

void CFilterPin::SetMediaType(const GUID& major, const GUID& subtype) {
  Release();
  mMajorType = major;
  mSubType = subtype;
}

CDirectShowGraph* CFilterPin::GetGraph() const { return mFilter ? mFilter->GetGraph() : nullptr; }

IPin* CFilterPin::GetPin() {
  if (mPin) {
    if (!mDynamic || mConnectedPin) return mPin;
    Release();  // a dynamic pin without a partner may have been replaced
  }
  IBaseFilter* filter = mFilter ? mFilter->GetFilter() : nullptr;
  if (!filter) return nullptr;
  // Name wins over index, and index over media type; the media type is tried only while mIndex is
  // -1.
  if (mSearchByName) {
    mPin = UDirectShowUtils::FindPinByName(filter, mIsInput, mSearchText);
    if (!mPin && !mSearchText2.IsEmpty()) mPin = UDirectShowUtils::FindPinByName(filter, mIsInput, mSearchText2);
  } else if (mIndex != -1) {
    mPin = UDirectShowUtils::FindPinByIndex(filter, mIsInput, mIndex);
  } else {
    mPin = UDirectShowUtils::FindPinByType(filter, mIsInput, mMajorType, mSubType);
  }
  return mPin;
}

void CFilterPin::SetPin(IPin* pin) {
  if (mPin && mPin != pin) mPin->Release();
  mPin = pin;
}

bool CFilterPin::Connect(CFilterPin* other, const AM_MEDIA_TYPE* type, bool retryWithoutType) {
  CDirectShowGraph* graph = GetGraph();
  if (!graph || !other) return false;
  // Old links of both ends go first, so a failed attempt leaves both pins without a partner.
  Disconnect();
  other->Disconnect();
  bool connected = graph->ConnectPins(this, other, type);
  if (!connected && retryWithoutType && type) connected = graph->ConnectPins(this, other, nullptr);
  if (connected) {
    mConnectedPin = other;
    other->mConnectedPin = this;
  }
  return connected;
}

void CFilterPin::Disconnect() {
  CDirectShowGraph* graph = GetGraph();
  if (!graph || !mConnectedPin) return;
  CFilterPin* partner = mConnectedPin;
  // The partner is only touched while it still points back here; one since linked elsewhere keeps
  // its link.
  if (partner->mConnectedPin == this) {
    graph->DisconnectPin(partner);
    partner->mConnectedPin = nullptr;
  }
  graph->DisconnectPin(this);
  mConnectedPin = nullptr;
}

void CFilterPin::Release() {
  // Disconnecting works on the platform pin, so it comes before the reference is given up.
  Disconnect();
  if (mPin) mPin->Release();
  mPin = nullptr;
}

template <class Test>
bool CFilterPin::AnyType(Test test) {
  IPin* pin = GetPin();
  if (!pin) return false;
  AM_MEDIA_TYPE connection;
  std::memset(&connection, 0, sizeof connection);
  if (SUCCEEDED(pin->ConnectionMediaType(&connection))) {
    bool result = test(&connection);
    // FreeMediaType frees only what the structure points to, as the structure itself is on the
    // stack; DeleteMediaType below frees the listed type's structure as well.
    FreeMediaType(connection);
    return result;
  }
  for (int i = 0;; ++i) {
    AM_MEDIA_TYPE* type = UDirectShowUtils::GetMediaType(pin, i);
    if (!type) return false;
    bool result = test(type);
    DeleteMediaType(type);
    if (result) return true;
  }
}

bool CFilterPin::HasSubType(const GUID& subtype) {
  return AnyType([&](const AM_MEDIA_TYPE* type) { return type->subtype == subtype; });
}

bool CFilterPin::HasFormatType(const GUID& formatType) {
  return AnyType([&](const AM_MEDIA_TYPE* type) { return type->formattype == formatType; });
}

bool CFilterPin::GetTypes(GUID* major, GUID* subtype, GUID* formatType) {
  bool first = true;
  // Accepts the first type it is shown, which ends the search; the outputs stay untouched when the
  // pin is missing or offers no type.
  return AnyType([&](const AM_MEDIA_TYPE* type) {
    if (!first) return false;
    first = false;
    if (major) *major = type->majortype;
    if (subtype) *subtype = type->subtype;
    if (formatType) *formatType = type->formattype;
    return true;
  });
}

void CFilterPin::SearchTag(const char* text, bool byName) {
  mSearchText = text;
  mSearchByName = byName;
}
