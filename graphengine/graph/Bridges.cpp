#include "graphengine/graph/Bridges.h"

namespace {

// The preview's view of one kind of the input's pins: render followed by
// processing, NIL as it is, processing none.
template <class Count>
int PreviewCount(EOutputType type, Count count) {
  switch (type) {
    case kOutputNil:
      return count(kOutputNil);
    case kOutputRender:
      return count(kOutputRender) + count(kOutputProcessing);
    default:
      return 0;
  }
}

template <class Count, class Get>
CFilterPin* PreviewPin(EOutputType type, int index, Count count, Get get) {
  if (index < 0) return nullptr;
  switch (type) {
    case kOutputNil:
      return get(kOutputNil, index);
    case kOutputRender: {
      const int render = count(kOutputRender);
      return index < render ? get(kOutputRender, index) : get(kOutputProcessing, index - render);
    }
    default:
      return nullptr;
  }
}

}  // namespace

bool CPreviewBridge::VerifyInput() { return mInput && mInput->GetStreamPinCount() == 0; }

int CPreviewBridge::GetVideoPinCount(EOutputType type) {
  if (!mInput) return 0;
  return PreviewCount(type, [this](EOutputType t) { return mInput->GetVideoPinCount(t); });
}

CFilterPin* CPreviewBridge::GetVideoPin(EOutputType type, int index) {
  if (!mInput) return nullptr;
  return PreviewPin(
      type, index, [this](EOutputType t) { return mInput->GetVideoPinCount(t); },
      [this](EOutputType t, int i) { return mInput->GetVideoPin(t, i); });
}

int CPreviewBridge::GetAudioPinCount(EOutputType type) {
  if (!mInput) return 0;
  return PreviewCount(type, [this](EOutputType t) { return mInput->GetAudioPinCount(t); });
}

CFilterPin* CPreviewBridge::GetAudioPin(EOutputType type, int index) {
  if (!mInput) return nullptr;
  return PreviewPin(
      type, index, [this](EOutputType t) { return mInput->GetAudioPinCount(t); },
      [this](EOutputType t, int i) { return mInput->GetAudioPin(t, i); });
}
