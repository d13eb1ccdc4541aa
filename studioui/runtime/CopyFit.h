// Whether a probed file may go to a device as it is, under the rule that
// would otherwise convert it: its container is the one the rule writes (the
// caller has matched the extension), and its streams are what the device
// plays within the rule's bounds: the codec of each stream (an MP3 for an
// MP3 file, AAC, not Apple Lossless, in an MPEG-4 file, Windows Media Audio
// in a Windows Media file; H.264 or MPEG-4 video), its sample rate and
// channels between the rule's minimum and maximum, its frame size and rate
// at most the rule's, and the file's bitrate at most the rule's total.
//
// A stream whose compression the probe did not read is never taken as
// fitting. The bitrate is the file's bytes (an ID3v2 tag at its start left
// out) over its duration; a file of unknown length or size is not judged by
// it. Stateless; any thread.
#pragma once

#include "datakit/CatalogTypes.h"

class CMediaFile2;
class CTargetConversion;

namespace UCopyFit {

// The streams of the input fit the rule for a file of the given container.
bool Fits(CMediaFile2& input, CTargetConversion& rule, ESplitterType container);

// The file's bitrate in bit/s, 0 when it is not known.
double FileBitrate(CMediaFile2& input);

}  // namespace UCopyFit
