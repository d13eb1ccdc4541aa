// The rows of the properties list of a probed media file: file name, folder
// and type, a block per video and per audio track (its rows indented under a
// heading row), and the number of subtitle tracks. Rows are appended; the
// list is not cleared first.
#pragma once

#include "datakit/PropertyList.h"
#include "mediamodel/MediaFile2.h"

class UMediaProperties {
 public:
  UMediaProperties& operator=(const UMediaProperties&) { return *this; }

  static void FillProperties(CPropertyList& list, CMediaFile2& file);
  // The heading reads "Video %d" with index + 1 when numbered, else "Video".
  static void FillProperties(CPropertyList& list, CVideoTrack& track, int index, bool numbered);
  static void FillProperties(CPropertyList& list, CAudioTrack& track, int index, bool numbered);
};
