// The "Audio CD Reader": one track of an audio CD as 16-bit stereo PCM at
// 44100 Hz on its pin "Audio", read through libcdio and its paranoia layer
// (which checks and re-reads what a drive gives wrong). A disc in a drive and
// a disc image (BIN/CUE, TOC, NRG) are read the same way.
//
// Two ways to name the track:
//   IFileSourceFilter::Load  a path: "<disc>/TrackNN.cda" is track NN of the
//                            disc (a drive's device or an image file), any
//                            other path is a disc whose first track is read.
//   ICdTrackSelection        the drive's SCSI adapter and target id, then the
//                            track from 0. A drive's address is its SCSI host
//                            and target as the kernel gives them; a disc image
//                            is attached as a drive by a value "A:T" (its
//                            adapter and target) naming the image or device
//                            in the registry key kCdDrivesKey of
//                            HKEY_LOCAL_MACHINE, which comes before the drives.
//
// A disc that cannot be opened, a track it does not have and a data track fail
// the call that names them, and the filter keeps no pin. A sector that cannot
// be read while streaming ends the stream with EC_ERRORABORT (read fault). The
// bytes go through the FFmpeg demux as a wave stream, so seeking, position and
// duration are the demux's.
#pragma once

#include <memory>
#include <string>

#include "platform/codecs/filters/FfmpegDemux.h"
#include "platform/dshow/controls.h"
#include "platform/dshow/guids.h"

namespace codecs {

// Where the drives attached by setting are recorded.
inline constexpr const char* kCdDrivesKey = "SOFTWARE\\Lyrafold\\Platform\\CD Drives";

// The device or image of the drive at the address; empty when there is none.
std::string FindCdDrive(BYTE adapter, BYTE target);

class CCdTrackStream;

class CAudioCdReader final : public CFfmpegDemux,
                             public CDemuxSeeking,
                             public IFileSourceFilter,
                             public ICdTrackSelection {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CAudioCdReader(IUnknown* outer, HRESULT* result);
  ~CAudioCdReader() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // IFileSourceFilter
  HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* type) override;
  HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override;

  // ICdTrackSelection
  HRESULT SetAdapterId(BYTE id) override;
  HRESULT GetAdapterId(BYTE* id) override;
  HRESULT SetScsiId(BYTE id) override;
  HRESULT GetScsiId(BYTE* id) override;
  HRESULT SetTrackNumber(BYTE track) override;
  HRESULT GetTrackNumber(BYTE* track) override;

 private:
  // Opens track `track` (from 0) of the disc and makes the pin.
  HRESULT OpenTrack(const std::string& disc, int track);

  std::unique_ptr<CCdTrackStream> m_track;
  std::u16string m_file;
  BYTE m_adapter = 255;
  BYTE m_target = 0;
  BYTE m_trackNumber = 0;
};

}  // namespace codecs
