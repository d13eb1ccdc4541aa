// A subtitle stream of a media file.
#pragma once

#include "mediamodel/MediaTrack.h"

class CSubtitleTrack : public CMediaTrack {
 public:
  static constexpr LONG kType = FourCC("strk");

  CSubtitleTrack();
  CSubtitleTrack(const CSubtitleTrack& other);
  CSubtitleTrack& operator=(const CSubtitleTrack& other);
  ~CSubtitleTrack() override;

  DECLARE_PERSISTENT_CLASS();
  // Empty.
  CString GetSummary() override;
};
