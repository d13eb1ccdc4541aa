/*
 * Carries one output's compression choices into a QuickTime component and back, one settings group
 * at a time. Apply reads each group before changing it, so fields it does not assign keep the
 * component's values. Read turns the same groups back into the units of the choices; apart from
 * the state, a value the component fails to report stays as it was.
 */
#include "graphengine/catalog/QuickTimeCompression.h"

#include <cmath>
#include <cstring>

#include "graphengine/catalog/QuickTimeStart.h"
#include "platform/quicktime/QuickTime.h"

void UQtCompression::Apply(ComponentInstanceRecord* compressor, const CQtCompressionChoices& c) {
  if (!compressor) return;
  SCSpatialSettings spatial{};
  SCGetInfo(compressor, QtFourCC("sptl"), &spatial);
  spatial.codecType = c.codec;
  spatial.codec = nullptr;
  spatial.depth = 0;
  spatial.spatialQuality = c.quality;
  SCSetInfo(compressor, QtFourCC("sptl"), &spatial);
  SCTemporalSettings temporal{};
  SCGetInfo(compressor, QtFourCC("tprl"), &temporal);
  temporal.frameRate = UQuickTimeUtils::DoubleToFixed(c.frameRate);
  temporal.keyFrameRate = c.keyFrameRate;
  temporal.temporalQuality = c.keyFrameRate ? c.quality : 0;
  SCSetInfo(compressor, QtFourCC("tprl"), &temporal);
  DataRateParams rate{};
  SCGetInfo(compressor, QtFourCC("drat"), &rate);
  rate.dataRate = c.bitRate / 8;
  // Whole milliseconds per frame: 29.97 frames per second gives 1000 / 29.97 = 33.4, stored as 33;
  // the test avoids a division by zero.
  rate.frameDuration = c.frameRate > 0 ? int32_t(std::lround(1000.0 / c.frameRate)) : 0;
  rate.minSpatialQuality = rate.minTemporalQuality = c.quality;
  SCSetInfo(compressor, QtFourCC("drat"), &rate);
  if (c.state.empty()) return;
  Handle state = NewHandle(int32_t(c.state.size()));
  if (!state) return;
  std::memcpy(*state, c.state.data(), c.state.size());
  SCSetInfo(compressor, QtFourCC("ssta"), &state);
  DisposeHandle(state);
}

bool UQtCompression::Read(ComponentInstanceRecord* compressor, CQtCompressionChoices* c) {
  if (!compressor || !c) return false;
  SCTemporalSettings temporal{};
  if (SCGetInfo(compressor, QtFourCC("tprl"), &temporal) == noErr) {
    c->frameRate = UQuickTimeUtils::FixedToDouble3(temporal.frameRate);
    c->keyFrameRate = temporal.keyFrameRate;
  }
  SCSpatialSettings spatial{};
  if (SCGetInfo(compressor, QtFourCC("sptl"), &spatial) == noErr) {
    c->codec = spatial.codecType;
    c->quality = spatial.spatialQuality;
  }
  DataRateParams rate{};
  // Apply divides by 8 in integers, so 1001 bits per second goes in as 125 bytes and reads back as
  // 1000.
  if (SCGetInfo(compressor, QtFourCC("drat"), &rate) == noErr) c->bitRate = rate.dataRate * 8;
  c->state.clear();
  Handle state = nullptr;
  if (SCGetInfo(compressor, QtFourCC("ssta"), &state) == noErr && state) {
    c->state.assign(*state, *state + GetHandleSize(state));
    DisposeHandle(state);
  }
  return true;
}
