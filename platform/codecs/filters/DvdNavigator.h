// The "DVD Navigator": a DVD-Video disc read through libdvdnav and
// libdvdread, from a drive's device, a DVD-Video folder (the one holding
// VIDEO_TS, or VIDEO_TS itself) or a disc image. IDvdControl2::
// SetDVDDirectory opens the disc and plays its first title; its streams are
// then on the pins, as the MPEG-2 splitter gives them ("Video", "Audio",
// "Audio 2" ...: MPEG-2 video, AC-3, MPEG audio, LPCM), read by the FFmpeg
// demux from the title's cells in play order (one angle of an angle block).
//
// IDvdInfo2 answers the disc's title count and volume, a title's chapters,
// and of the playing title the angles, the audio and subpicture streams and
// their languages (as locale ids). IDvdControl2:
//   PlayChaptersAutoStop  plays chapters of a title and stops after them: a
//                         seek to the first chapter's start with the stop at
//                         the last one's end. Another title is opened while no
//                         pin is connected (its pins replace the old ones) and
//                         refused (VFW_E_DVD_OPERATION_INHIBITED) while one is.
//   SelectAngle           the same for the title's other angle.
//   SelectAudioStream, SelectSubpictureStream, SetSubpictureState
//                         the choice the info then reports; every audio stream
//                         has a pin of its own, and no subpicture is drawn.
//   PlayForwards          speed 1 only (the demux plays at its own pace).
// A path that holds no DVD-Video fails SetDVDDirectory and the filter keeps no
// pin; an unknown title, chapter, angle or stream is E_INVALIDARG.
#pragma once

#include <memory>

#include "platform/codecs/filters/FfmpegDemux.h"
#include "platform/dshow/controls.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CDvdTitleStream;
struct DvdDisc;

class CDvdNavigator final : public CFfmpegDemux, public CDemuxSeeking, public IDvdInfo2, public IDvdControl2 {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CDvdNavigator(IUnknown* outer, HRESULT* result);
  ~CDvdNavigator() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // IDvdInfo2
  HRESULT GetCurrentAngle(ULONG* anglesAvailable, ULONG* currentAngle) override;
  HRESULT GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) override;
  HRESULT GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* disabled) override;
  HRESULT GetDVDVolumeInfo(ULONG* volumes, ULONG* volume, DVD_DISC_SIDE* side, ULONG* titles) override;
  HRESULT GetNumberOfChapters(ULONG title, ULONG* chapters) override;
  HRESULT GetAudioLanguage(ULONG stream, LCID* language) override;
  HRESULT GetSubpictureLanguage(ULONG stream, LCID* language) override;

  // IDvdControl2
  HRESULT PlayChaptersAutoStop(ULONG title, ULONG chapter, ULONG chapters, DWORD flags, IDvdCmd** cmd) override;
  HRESULT PlayForwards(double speed, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SelectAudioStream(ULONG stream, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SelectSubpictureStream(ULONG stream, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SetSubpictureState(BOOL show, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SelectAngle(ULONG angle, DWORD flags, IDvdCmd** cmd) override;
  HRESULT SetDVDDirectory(LPCWSTR path) override;

  // The locale id of an ISO 639 two-letter language code; 0 for one not known.
  static LCID LanguageId(char first, char second);

 private:
  // Opens the title (from 1) at the angle (from 1) when it is not the one open.
  HRESULT OpenTitle(ULONG title, ULONG angle);
  // Plays chapters [chapter, chapter + count) (from 1) of the open title.
  HRESULT PlayChapters(ULONG chapter, ULONG count);
  bool AnyPinConnected();

  std::unique_ptr<DvdDisc> m_disc;
  std::unique_ptr<CDvdTitleStream> m_stream;
  ULONG m_title = 0;  // from 1; 0 while none is open
  ULONG m_angle = 1;
  ULONG m_audio = 0;
  ULONG m_subpicture = 0;
  bool m_subpictureShown = false;
};

}  // namespace codecs
