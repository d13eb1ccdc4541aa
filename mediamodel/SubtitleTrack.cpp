/*
 * Gives subtitle streams their own type on top of CMediaTrack; it copies no further data, and the
 * summary is an empty text.
 */
#include "mediamodel/SubtitleTrack.h"

IMPLEMENT_PERSISTENT_CLASS(CSubtitleTrack, CMediaTrack, kType)

CSubtitleTrack::CSubtitleTrack() = default;
CSubtitleTrack::CSubtitleTrack(const CSubtitleTrack& other) = default;

CSubtitleTrack& CSubtitleTrack::operator=(const CSubtitleTrack& other) {
  if (this == &other) return *this;
  CMediaTrack::operator=(other);
  return *this;
}

CSubtitleTrack::~CSubtitleTrack() = default;

CString CSubtitleTrack::GetSummary() { return CString(); }
