/*
 * Turns a probed media file into label and text rows. The file-level FillProperties reads the
 * track counts, then hands each track it gets to the overload for its kind, which adds a heading
 * and the detail rows. Local helpers make the texts, so the overloads keep no state between calls
 * and the order of calls is the order of the rows.
 */
#include "mediamodel/MediaProperties.h"

#include "corekit/persist/GuidUtils.h"
#include "corekit/persist/StringBuffer.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/VideoTrack.h"

namespace {

// The format must hold a single conversion for a double; "%.2f" turns 23.976 into "23.98".
CString Formatted(const char* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

CString Number(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

CString Heading(const char* kind, int index, bool numbered) {
  if (!numbered) return kind;
  CString text;
  text.Format("%s %d", kind, index + 1);
  return text;
}

}  // namespace

void UMediaProperties::FillProperties(CPropertyList& list, CMediaFile2& file) {
  CPersistFile2& path = file.GetFilePath();
  list.AddProperty("File Name", path.GetFileNameOnly());
  list.AddProperty("Path", path.GetPathOnly());
  list.AddProperty("Type", file.GetFileType());
  const int videoCount = file.GetVideoTrackCount();
  // Numbering follows the slot, not the tracks shown: with three slots and a null in the middle,
  // the headings read "Video 1" and "Video 3".
  for (int i = 0; i < videoCount; ++i)
    if (CVideoTrack* track = file.GetVideoTrack(i)) FillProperties(list, *track, i, videoCount > 1);
  const int audioCount = file.GetAudioTrackCount();
  for (int i = 0; i < audioCount; ++i)
    if (CAudioTrack* track = file.GetAudioTrack(i)) FillProperties(list, *track, i, audioCount > 1);
  list.AddProperty("Subtitle", Number(file.GetSubtitleTrackCount()));
}

void UMediaProperties::FillProperties(CPropertyList& list, CVideoTrack& track, int index, bool numbered) {
  list.AddProperty(Heading("Video", index, numbered), "");
  // Both rows depend on a decoder, so an uncompressed track without one shows neither, even if its
  // code is set.
  if (track.GetDecoder() != GUID_NULL) {
    list.AddProperty("  Compression", UStringBuffer::FourccToText(track.GetFourcc()));
    list.AddProperty("  Decoder", UGuidUtils::GuidToString(track.GetDecoder()));
  }
  CVideoInfo2& info = track.GetVideoInfo();
  list.AddProperty("  Width", Number(info.GetWidth()));
  list.AddProperty("  Height", Number(info.GetHeight()));
  list.AddProperty("  Frame Rate", Formatted("%.2f", info.GetFrameRate()));
  list.AddProperty("  Aspect Ratio", Formatted("%.2f", track.GetAspectRatio().GetOriginal()));
}

void UMediaProperties::FillProperties(CPropertyList& list, CAudioTrack& track, int index, bool numbered) {
  list.AddProperty(Heading("Audio", index, numbered), "");
  if (track.GetDecoder() != GUID_NULL) list.AddProperty("  Decoder", UGuidUtils::GuidToString(track.GetDecoder()));
  CAudioInfo2& info = track.GetAudioInfo();
  // The cast is there because Number formats with "%d", which needs an int.
  list.AddProperty("  Sample Rate", Number(static_cast<int>(info.GetSampleRate())));
  list.AddProperty("  Channel", Number(info.GetChannel()));
  list.AddProperty("  Bits/Sample", Number(info.GetBitsPerSample()));
}
