#include "studioui/runtime/MediaDiagnosis.h"

#include <cctype>
#include <string>

#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/MediaOutput2.h"
#include "platform/mfc/Dialogs.h"
#include "winkit/FileUtils.h"

namespace {

struct SGuess {
  const char* extensions[3];
  const char* audioAndVideo;
  const char* video;  // null: as for audio and video
  const char* audio;  // null: as for audio and video
};

const SGuess kGuesses[] = {
    {{"sd2"},
     "%s appears to be a Sound Designer 2 audio file.",
     nullptr,
     "%s appears to be a Sound Designer 2 audio file. Please make sure the latest QuickTime is installed and the file "
     "can be played in QT Player."},
    {{"shn"},
     "%s appears to be a Shortened WAV Format audio file. Please install DirectShow SHN Filter.",
     "%s appears to be a Shortened WAV Format audio file.",
     nullptr},
    {{"aif", "aiff"},
     "%s appears to be an AIFF audio file.",
     nullptr,
     "%s appears to be an AIFF audio file. Please make sure the latest QuickTime is installed."},
    {{"aifc"},
     "%s appears to be an AIFC audio file.",
     nullptr,
     "%s appears to be an AIFC audio file. Please make sure the latest QuickTime is installed."},
    {{"amr"},
     "%s appears to be an AMR audio file.",
     nullptr,
     "%s appears to be an AMR audio file. Please make sure the latest QuickTime is installed."},
    {{"au"},
     "%s appears to be an Unix audio file.",
     nullptr,
     "%s appears to be an Unix audio file. Please make sure the latest QuickTime is installed."},
    {{"midi"},
     "%s appears to be a MIDI audio file.",
     nullptr,
     "%s appears to be a MIDI audio file. We cannot decode MIDI audio."},
    {{"m4a"},
     "%s appears to be a MPEG-4 audio file.",
     nullptr,
     "%s appears to be a MPEG-4 audio file. Please make sure the latest QuickTime is installed."},
    {{"m4p"},
     "%s appears to be a encrypted iTune MPEG-4 audio file.",
     nullptr,
     "%s appears to be a encrypted iTune MPEG-4 audio file. We cannot decode protected iTune files."},
    {{"mp4"},
     "%s appears to be a MPEG-4 video file. Please make sure the latest QuickTime is installed.",
     nullptr,
     nullptr},
    {{"asf"}, "%s appears to be a ASF file. Please make sure the latest DirectX is installed.", nullptr, nullptr},
    {{"wma"},
     "%s appears to be a Windows Media Audio file.",
     nullptr,
     "%s appears to be a Windows Media Audio file. Please make sure the latest DirectX is installed."},
    {{"wmv"},
     "%s appears to be a Windows Media Video file. Please make sure the latest DirectX is installed.",
     nullptr,
     nullptr},
    {{"cda"}, "%s appears to be an audio CD track.", nullptr, nullptr},
    {{"flac"},
     "%s appears to be a FLAC audio file.",
     nullptr,
     "%s appears to be a FLAC audio file. Please make sure CoreFLAC is installed."},
    {{"ape"},
     "%s appears to be a Monkey Audio file.",
     nullptr,
     "%s appears to be a Monkey Audio file. Please make sure RadLight APE DirectShow Filter is installed."},
    {{"mpc"},
     "%s appears to be a MPEG Plus audio file.",
     nullptr,
     "%s appears to be a MPEG Plus audio file. Please make sure RadLight MPC DirectShow Filter is installed."},
    {{"ofr"},
     "%s appears to be an OptimFROG audio file.",
     nullptr,
     "%s appears to be an OptimFROG audio file. Please make sure RadLight OptimFROG DirectShow Filter is installed."},
    {{"tta"},
     "%s appears to be a TTA audio file.",
     nullptr,
     "%s appears to be a TTA audio file. Please make sure RadLight TTA DirectShow Filter is installed"},
    {{"avi"}, "%s appears to be a corrupted AVI file.", nullptr, "%s appears to be a AVI file with video only."},
    {{"wav"},
     "%s appears to be a WAV audio file.",
     nullptr,
     "%s appears to be a WAV audio file. Please make sure the latest DirectX is installed."},
    {{"ra"},
     "%s appears to be a RealAudio file.",
     nullptr,
     "%s appears to be a RealAudio file. Please make sure Real Alternative is installed."},
    {{"rm", "ram", "rmvb"},
     "%s appears to be a RealMedia file. Please make sure Real Alternative is installed.",
     nullptr,
     nullptr},
    {{"mka"},
     "%s appears to be a Matroska Audio file.",
     nullptr,
     "%s appears to be a Matroska Audio file. Please make sure Matroska Pack is installed."},
    {{"mkv"}, "%s appears to be a Matroska Video file. Please make sure Matroska Pack is installed.", nullptr, nullptr},
    {{"ogg"},
     "%s appears to be an OGG Audio file.",
     nullptr,
     "%s appears to be an OGG Audio file. Please make sure OGG DirectShow Filters are installed."},
    {{"ogm"},
     "%s appears to be an OGG Media file. Please make sure OGG DirectShow Filters are installed.",
     nullptr,
     nullptr},
    {{"ac3"},
     "%s appears to be a Dolby Digital AC-3 audio file.",
     nullptr,
     "%s appears to be a Dolby Digital AC-3 audio file. Please make sure the AC-3 Decoder Filter is installed"},
    {{"mpa"},
     "%s appears to be a MPEG Audio file.",
     nullptr,
     "%s appears to be a MPEG Audio file. Please make sure your DirectX installation is up to date."},
    {{"mpv", "mpg"},
     "%s appears to be a MPEG file.",
     "%s appears to be a MPEG file. MPEG-2 is not an officially supported format at this moment.",
     nullptr},
};

bool IsMpeg2Splitter(const GUID& id) {
  using namespace MediaFilterIds;
  for (const GUID& splitter : {kElecardMpeg2Splitter, kMainConceptMpeg2Splitter, kMpeg2Splitter, kMpeg2Demultiplexer})
    if (id == splitter) return true;
  return false;
}

}  // namespace

CString UMediaDiagnosis::GetExtension(const CMediaFile2& file) {
  const std::string name = const_cast<CMediaFile2&>(file).GetFilePath().GetFileNameOnly().c_str();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return CString();
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return CString(extension.c_str());
}

CString UMediaDiagnosis::GuessByExtension(const char* extension, EGuessColumn column) {
  if (!extension || !*extension) return CString();
  for (const SGuess& guess : kGuesses)
    for (const char* candidate : guess.extensions) {
      if (!candidate || std::string(candidate) != extension) continue;
      const char* text = column == kGuessVideo ? guess.video : column == kGuessAudio ? guess.audio : nullptr;
      return CString(text ? text : guess.audioAndVideo);
    }
  return CString();
}

CString UMediaDiagnosis::CheckVideo(const CMediaFile2& file, const char* extension) {
  const GUID& source = file.GetFileSourceId();
  const GUID& splitter = file.GetSplitterId(0);
  const std::string ext = extension ? extension : "";
  if (file.HasVideo()) {
    if (source == MediaFilterIds::kAsfReader) return "%s is a ASF video file. We cannot decode the video";
    if (source == MediaFilterIds::kNetShowSource)
      return "%s is a Windows Media Video file. We cannot decode the video.";
    if (splitter == MediaFilterIds::kAviSplitter) return "%s is an AVI file. We cannot decode the video.";
    if (splitter == MediaFilterIds::kRealMediaSplitter) return "%s is a RealMedia file. We cannot decode the video.";
    if (splitter == MediaFilterIds::kMatroskaSplitter)
      return "%s is a Matroska Video file. We cannot decode the video. Please install ffdShow.";
    if (splitter == MediaFilterIds::kOggSplitter)
      return "%s is an OGG Media file. We cannot decode the video. Please install ffdShow.";
    if (IsMpeg2Splitter(splitter)) return "%s is a MPEG-2 file. Please install GPL MPEG-2 Decoder.";
    if (splitter == MediaFilterIds::kMpeg4Splitter3ivx) return "%s is a MPEG-4 file. We cannot decode the video.";
    return CString();
  }
  if (!file.HasAudio()) return CString();
  if (source == MediaFilterIds::kQuickTimeDecoder) {
    if (ext == "sd2") return "%s is a Sound Designer 2 audio file.";
    if (ext == "aif" || ext == "aiff") return "%s is an AIFF audio file.";
    if (ext == "aifc") return "%s is an AIFC audio file.";
    if (ext == "amr") return "%s is an AMR audio file.";
    if (ext == "au") return "%s is an Unix audio file.";
    if (ext == "midi") return "%s is a MIDI audio file.";
    if (ext == "m4a") return "%s is a MPEG-4 audio file.";
    return "%s is an QuickTime file with audio only.";
  }
  if (source == MediaFilterIds::kAsfReader) return "%s is a ASF Audio file without video.";
  if (source == MediaFilterIds::kNetShowSource) return "%s is a Windows Media Audio file without video.";
  if (source == MediaFilterIds::kAudioCdReader) return "%s is an audio CD track.";
  if (source == MediaFilterIds::kCoreFlacSource) return "%s is a FLAC audio file without video.";
  if (source == MediaFilterIds::kApeDecoder) return "%s is a Monkey Audio file without video.";
  if (source == MediaFilterIds::kMpcDecoder) return "%s is a MPEG Plus audio file without video.";
  if (source == MediaFilterIds::kOptimFrogDecoder) return "%s is an OptimFROG audio file without video.";
  if (source == MediaFilterIds::kTtaDecoder) return "%s is a TTA audio file without video.";
  if (splitter == MediaFilterIds::kAviSplitter) return "%s is an AVI file. We cannot find a recognizable video track.";
  if (splitter == MediaFilterIds::kWavParser) return "%s is a WAV audio file.";
  if (splitter == MediaFilterIds::kRealMediaSplitter)
    return ext == "ra" ? "%s is a RealAudio file."
                       : "%s is a RealMedia file. We cannot find a recognizable video track.";
  if (splitter == MediaFilterIds::kMatroskaSplitter)
    return ext == "mka" ? "%s is a Matroska Audio file."
                        : "%s is a Matroska Video file. We cannot find a recognizable video track.";
  if (splitter == MediaFilterIds::kOggSplitter)
    return ext == "ogg" ? "%s is an OGG Audio file."
                        : "%s is an OGG Media file. We cannot find a recognizable video track.";
  if (splitter == MediaFilterIds::kAc3Splitter) return "%s is a Dolby Digital AC-3 audio file.";
  if (IsMpeg2Splitter(splitter))
    return ext == "mpa" ? "%s is a MPEG Audio file."
                        : "%s is a MPEG-2 file. We cannot find a recognizable video track. Please install GPL MPEG-2 "
                          "Decoder.";
  if (splitter == MediaFilterIds::kMpeg4Splitter3ivx)
    return "%s is a MPEG-4 file. We cannot find a recognizable video track.";
  return CString();
}

CString UMediaDiagnosis::CheckVideoWithoutAudio(const CMediaFile2& file, const char* extension) {
  if (!file.HasVideo() || file.HasAudio()) return CString();
  const GUID& source = file.GetFileSourceId();
  const GUID& splitter = file.GetSplitterId(0);
  if (source == MediaFilterIds::kQuickTimeDecoder)
    return std::string(extension ? extension : "") == "gif" ? "%s is a GIF image file."
                                                            : "%s is an QuickTime file with video only.";
  if (source == MediaFilterIds::kAsfReader) return "%s is a ASF video file without audio.";
  if (source == MediaFilterIds::kNetShowSource) return "%s is a Windows Media Video file without audio.";
  if (splitter == MediaFilterIds::kAviSplitter) return "%s is an AVI file. We cannot find a recognizable audio track.";
  if (splitter == MediaFilterIds::kRealMediaSplitter)
    return "%s is a RealMedia file. We cannot find a recognizable audio track.";
  if (splitter == MediaFilterIds::kMatroskaSplitter)
    return "%s is a Matroska Video file. We cannot find a recognizable audio track.";
  if (splitter == MediaFilterIds::kOggSplitter)
    return "%s is an OGG Media file. We cannot find a recognizable audio track.";
  if (IsMpeg2Splitter(splitter)) return "%s is a MPEG file. We cannot find a recognizable audio track.";
  if (splitter == MediaFilterIds::kMpeg4Splitter3ivx)
    return "%s is a MPEG-4 file. We cannot find a recognizable audio track.";
  return CString();
}

bool UMediaDiagnosis::HasUnusableName(const char* path) {
  for (const char* c = path; c && *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte == '\\') return true;
  }
  return false;
}

CString UMediaDiagnosis::GetGivenPath(const CMediaFile2* file, const TGivenPaths* given) {
  if (!file) return CString();
  if (given) {
    auto found = given->find(file);
    if (found != given->end()) return CString(found->second.c_str());
  }
  return const_cast<CMediaFile2*>(file)->GetFilePath().GetFilePath();
}

CString UMediaDiagnosis::GetText(const CMediaFile2* file, bool addAudio, bool addVideo, bool requireAudio,
                                 const TGivenPaths* given) {
  if (!file) return "Unknown error";
  const CString extension = GetExtension(*file);
  const CString path = GetGivenPath(file, given);
  CString text;
  if (HasUnusableName(path)) {
    text = kUnusableNameText;
  } else if (addAudio && addVideo) {
    text = GuessByExtension(extension, kGuessAudioAndVideo);
    text = text.IsEmpty() ? CString("%s does not contain recognizable video or audio.")
                          : text + " However, we failed to decode it.";
  } else if (addAudio) {
    text = CheckVideoWithoutAudio(*file, extension);
    if (text.IsEmpty()) text = GuessByExtension(extension, kGuessAudio);
    if (text.IsEmpty()) text = "%s does not contain recognizable audio.";
  } else if (addVideo) {
    if (requireAudio && file->HasVideo() && !file->HasAudio()) {
      text = "%s contains video but does not contain recognizable audio.";
    } else {
      text = CheckVideo(*file, extension);
      if (text.IsEmpty()) text = GuessByExtension(extension, kGuessVideo);
      if (text.IsEmpty()) text = "%s does not contain recognizable video.";
    }
  } else {
    return "Unexpected error";
  }
  // The template has one "%s"; the name goes in as text, never as a format.
  const CString name = UFileUtils::GetFileNameOnly(path);
  std::string out = text.c_str();
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, name.c_str());
  return CString(out.c_str());
}

bool UMediaValidator::Validate(CMediaOutput2& output, bool skip) {
  if (!output.GetWantsVideo() || !output.GetWantsAudio() || skip) return true;
  return ValidateMp3(output);
}

bool UMediaValidator::ValidateMp3(CMediaOutput2& output) {
  if (CFormatTypes::Describe(output.GetSplitterType()).mp3Warning &&
      output.GetAudioOutput(0).GetDisplayName() == "MPEG Layer-3")
    AfxMessageBox(kMp3Warning, MB_OK);
  return true;
}
