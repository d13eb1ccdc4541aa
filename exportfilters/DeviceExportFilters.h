// The device export module's factory table: six movie export filters, each
// the movie export filter of the filter module with its own name, class id
// and exporter subtype, and (row 5) the QuickTime Encoder, which writes
// movies with a writer of its own (QtEncoderFilter.h).
#pragma once

#include "platform/dshow/base/factory.h"

namespace exportfilters {

inline constexpr int kModuleRowCount = 7;
extern const CFactoryTemplate kModuleTemplates[kModuleRowCount];

}  // namespace exportfilters
