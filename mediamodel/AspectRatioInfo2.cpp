/*
 * Keeps three display ratios and a scaling mode consistent with each other. The setters form a
 * chain: a changed original becomes the input, and an input or output that then equals the other
 * selects stretch scaling. The equality test is exact, and works for the standard shapes because
 * validation first snaps near values onto the same two constants. Copying and the first step of
 * loading write the fields directly and so bypass the chain; loading then runs the setters on
 * purpose.
 */
#include "mediamodel/AspectRatioInfo2.h"

#include <cmath>

#include "corekit/persist/EnumMap.h"

IMPLEMENT_PERSISTENT_CLASS(CAspectRatioInfo2, CPersistObject, kType)

namespace {
constexpr double kRatio4x3 = 4.0 / 3.0;
constexpr double kRatio16x9 = 16.0 / 9.0;
// An absolute distance: 1.3333 lies about 0.00003 from 4/3 and snaps, while 1.333 lies about
// 0.0003 away and is kept as it is.
constexpr double kSnapDistance = 0.0001;
}  // namespace

// No setter runs here, so letterbox stands although input and output are equal at zero.
CAspectRatioInfo2::CAspectRatioInfo2() : mOriginal(0), mInput(0), mOutput(0), mScaling(kVideoScalingLetterBox) {}

CAspectRatioInfo2::CAspectRatioInfo2(const CAspectRatioInfo2& other)
    : CPersistObject(other),
      mOriginal(other.mOriginal),
      mInput(other.mInput),
      mOutput(other.mOutput),
      mScaling(other.mScaling) {}

CAspectRatioInfo2& CAspectRatioInfo2::operator=(const CAspectRatioInfo2& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  // Direct assignment rather than the setters, so the copied scaling is not replaced by stretch
  // when input and output match.
  mOriginal = other.mOriginal;
  mInput = other.mInput;
  mOutput = other.mOutput;
  mScaling = other.mScaling;
  Notify(kObjectChangedNotify, 0, 0);
  return *this;
}

CAspectRatioInfo2::~CAspectRatioInfo2() = default;

bool CAspectRatioInfo2::GetEnumText(const char* key, CEnumMap& map) {
  // The null test comes first, so no string is built from a null key; other keys go to the base
  // class.
  if (key && CString(key) == kScalingTag) {
    map.Add(kVideoScalingStretch, "Stretch");
    map.Add(kVideoScalingPanScan, "Pan & Scan / Tilt & Scan");
    map.Add(kVideoScalingLetterBox, "Letterbox / Pillarbox");
    return true;
  }
  return CPersistObject::GetEnumText(key, map);
}

void CAspectRatioInfo2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kOriginalTag, mOriginal);
  storage.Save(kInputTag, mInput);
  storage.Save(kOutputTag, mOutput);
  storage.Save(kScalingTag, static_cast<LONG>(mScaling));
}

void CAspectRatioInfo2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kOriginalTag, mOriginal);
  storage.Load(kInputTag, mInput);
  storage.Load(kOutputTag, mOutput);
  // Read before the setters run, so that a stretch they select is not overwritten by the stored
  // mode.
  LoadEnum(storage, kScalingTag, mScaling);
  // Stored ratios close to 4:3 or 16:9 are snapped, with the side effects of
  // a change: a snapped original is copied into the input.
  SetOriginal(mOriginal);
  // Takes the input as it stands after the original's side effect, which may just have replaced
  // the value read from storage.
  SetInput(mInput);
  SetOutput(mOutput);
}

double CAspectRatioInfo2::ValidateAspectRatio(double ratio) {
  if (std::fabs(ratio - kRatio4x3) < kSnapDistance) return kRatio4x3;
  if (std::fabs(ratio - kRatio16x9) < kSnapDistance) return kRatio16x9;
  return ratio;
}

double CAspectRatioInfo2::ValidateOriginal(double ratio) { return ValidateAspectRatio(ratio); }
void CAspectRatioInfo2::SideEffectOriginalChanged() { SetInput(mOriginal); }
double CAspectRatioInfo2::ValidateInput(double ratio) { return ValidateAspectRatio(ratio); }
void CAspectRatioInfo2::SideEffectInputChanged() {
  // Equal shapes need neither bars nor cropping. The step is one way: when the ratios differ again
  // later, the mode stays at stretch.
  if (mInput == mOutput) SetScaling(kVideoScalingStretch);
}
double CAspectRatioInfo2::ValidateOutput(double ratio) { return ValidateAspectRatio(ratio); }
void CAspectRatioInfo2::SideEffectOutputChanged() {
  if (mInput == mOutput) SetScaling(kVideoScalingStretch);
}

// These three have their validators and side effects written out above; Scaling has no rule of its
// own and gets its hooks from the plain macro.
IMPLEMENT_DATA_SETTER(CAspectRatioInfo2, Original, double, mOriginal, kOriginalChanged)
IMPLEMENT_DATA_SETTER(CAspectRatioInfo2, Input, double, mInput, kInputChanged)
IMPLEMENT_DATA_SETTER(CAspectRatioInfo2, Output, double, mOutput, kOutputChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CAspectRatioInfo2, Scaling, TVideoScaling, TVideoScaling, mScaling, kScalingChanged)
