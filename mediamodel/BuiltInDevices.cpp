/*
 * Holds a compile-time table of portable players and copies a player's row into a target catalogue
 * as conversion rules and a platform entry. AddBuiltInDevice drives the work: it asks the
 * catalogue for a video rule and an audio rule, fills each one it gets through the matching Apply
 * overload, and sets up the platform's folders last. Both overloads pass codec, size and rate
 * values on to SetVideo and SetAudio, once for the upper bound and once for the lower. The rows
 * stand in enumerator order, which lets BuiltInDevice index the table directly. The table is the
 * only data kept here, and it is read-only.
 */
#include "mediamodel/BuiltInDevices.h"

#include "mediamodel/TargetConversion.h"
#include "mediamodel/TargetDecisions.h"

namespace {

// The sample rates are 48000 and 44100 Hz, and the MP3 rules write the MP3
// format with the LAME encoder's catalogue name.
constexpr double kNtscRate = 29.97;
// Reaches the MP3 rules' outputs through SetDisplayName as a codec name; nothing here opens a file
// of that name, in spite of its ending.
constexpr const char* kLame = "Lame_enc.dll";

// The players without folders keep their media where no copy onto a volume
// reaches: in folders that their own database lists (files copied there are
// never played, and emptying them would take their library), or they talk
// only their media-transfer protocol and never show up as a volume.
// clang-format off
constexpr SBuiltInDevice kDevices[] = {
    {.device = EBuiltInDevice::kIPod,
     .platform = "iPod",
     .video = {.name = "MPEG-4 for iPod, flexible resolution",
               .format = kSplitterMpeg4,
               .maxPixels = 307200,
               .minPixels = 4800,
               .maxVideo = {.codec = "MPEG-4 Video Improved", .width = 640, .height = 480, .frameRate = 30, .bitrate = 2500000},
               .minVideo = {.width = 80, .height = 60, .frameRate = 1, .bitrate = 128000},
               .maxAudio = {.codec = "AAC-LC", .sampleRate = 48000, .channels = 2},
               .minAudio = {.sampleRate = 8000, .channels = 1},
               .maxBitrate = 2500000,
               .discreteFrameRate = true},
     .audio = {.name = "AAC for iPod",
               .format = kSplitterMpeg4,
               .maxAudio = {.codec = "AAC-LC", .sampleRate = 48000, .channels = 2},
               .minAudio = {.sampleRate = 8000, .channels = 1},
               .maxBitrate = 320000}},
    {.device = EBuiltInDevice::kPsp,
     .platform = "PSP",
     .video = {.name = "MPEG-4 for PSP, 320 x 240",
               .format = kSplitterffMpeg4Psp,
               .maxPixels = 76800,
               .minPixels = 76800,
               .maxVideo = {.codec = "MPEG-4", .width = 320, .height = 240, .frameRate = kNtscRate, .bitrate = 800000},
               .minVideo = {.width = 320, .height = 240, .frameRate = kNtscRate, .bitrate = 128000},
               .maxAudio = {.codec = "AAC", .sampleRate = 24000, .channels = 2},
               .minAudio = {.sampleRate = 24000, .channels = 2},
               .maxBitrate = 800000,
               .discreteVideo = true,
               .discreteFrameRate = true,
               .discreteAudio = true},
     .audio = {.name = "MP3 for PSP",
               .format = kSplitterMp3,
               .maxAudio = {.codec = kLame, .sampleRate = 48000, .channels = 2},
               .minAudio = {.sampleRate = 8000, .channels = 1},
               .maxBitrate = 320000},
     // Its memory stick's folders: the player lists the MPEG-4 files of
     // MP_ROOT\100MNV01 (numbered names, a thumbnail beside each).
     .folders = {.video = CTargetDecisions::kPspVideoFolder, .audio = "MUSIC", .picture = "PICTURE", .offered = true}},
    {.device = EBuiltInDevice::kPmc,
     .platform = "PMC",
     .video = {.name = "WMV for PMC",
               .format = kSplitterWmvProfileCustom,
               .maxPixels = 76800,
               .minPixels = 4800,
               .maxVideo = {.width = 320, .height = 240, .frameRate = kNtscRate, .bitrate = 800000},
               .minVideo = {.width = 80, .height = 60, .frameRate = 16, .bitrate = 128000},
               .maxAudio = {.sampleRate = 44100, .channels = 2},
               .minAudio = {.sampleRate = 44100, .channels = 1},
               .maxBitrate = 800000,
               .wmProfile = "PMC"},
     .audio = {.name = "WMA for PMC",
               .format = kSplitterWmv,
               .maxAudio = {.sampleRate = 44100, .channels = 2},
               .minAudio = {.sampleRate = 11025, .channels = 1},
               .maxBitrate = 320000}},
    {.device = EBuiltInDevice::kZenVision,
     .platform = "Zen Vision",
     .video = {.name = "WMV for Zen Vision, up to 320 x 240",
               .format = kSplitterWmvProfileCustom,
               .maxPixels = 76800,
               .minPixels = 4800,
               .maxVideo = {.width = 320, .height = 240, .frameRate = 25, .bitrate = 800000},
               .minVideo = {.width = 80, .height = 60, .frameRate = 16, .bitrate = 128000},
               .maxAudio = {.sampleRate = 44100, .channels = 2},
               .minAudio = {.sampleRate = 44100, .channels = 1},
               .maxBitrate = 800000,
               .wmProfile = "Zen Vision"},
     .audio = {.name = "WMA for Zen Vision",
               .format = kSplitterWmv,
               .maxAudio = {.sampleRate = 44100, .channels = 2},
               .minAudio = {.sampleRate = 11025, .channels = 1},
               .maxBitrate = 320000}},
    {.device = EBuiltInDevice::kZune,
     .platform = "Zune",
     .video = {.name = "WMV for Zune, up to 320 x 240",
               .format = kSplitterWmv,
               .maxPixels = 76800,
               .minPixels = 4800,
               .maxVideo = {.width = 320, .height = 240, .frameRate = kNtscRate, .bitrate = 800000},
               .minVideo = {.width = 80, .height = 60, .frameRate = 15, .bitrate = 128000},
               .maxAudio = {.sampleRate = 48000, .channels = 2},
               .minAudio = {.sampleRate = 8000, .channels = 1},
               .maxBitrate = 800000},
     .audio = {.name = "WMA for Zune",
               .format = kSplitterWmv,
               .maxAudio = {.sampleRate = 48000, .channels = 2},
               .minAudio = {.sampleRate = 8000, .channels = 1},
               .maxBitrate = 320000}},
    {.device = EBuiltInDevice::kArchos,
     .platform = "Archos",
     .video = {.name = "MPEG-4 for Archos",
               .format = kSplitterMpeg4,
               .maxPixels = 307200,
               .minPixels = 4800,
               .maxVideo = {.codec = "MPEG-4 Video Improved", .width = 640, .height = 480, .frameRate = kNtscRate, .bitrate = 2500000},
               .minVideo = {.width = 0, .height = 0, .frameRate = 15, .bitrate = 128000},
               .maxAudio = {.codec = "AAC-LC", .sampleRate = 48000, .channels = 2},
               .minAudio = {.sampleRate = 8000, .channels = 1},
               .maxBitrate = 800000},
     .audio = {.name = "WMA for Archos",
               .format = kSplitterWmv,
               .maxAudio = {.sampleRate = 48000, .channels = 2},
               .minAudio = {.sampleRate = 8000, .channels = 1},
               .maxBitrate = 320000},
     // A disk drive with its own media folders at the root.
     .folders = {.video = "Video", .audio = "Music", .picture = "Pictures", .offered = true}},
    {.device = EBuiltInDevice::kCellPhone,
     .platform = "Cell Phone",
     .video = {.name = "3GP for GSM Phones",
               .format = kSplitter3gp,
               .maxPixels = 76800,
               .minPixels = 12288,
               .maxVideo = {.codec = "MPEG-4 Video", .width = 320, .height = 240, .frameRate = 15, .bitrate = 160000},
               .minVideo = {.width = 128, .height = 96, .frameRate = 8, .bitrate = 96000},
               .maxAudio = {.codec = "AAC-LC", .sampleRate = 48000, .channels = 2},
               .minAudio = {.sampleRate = 8000, .channels = 1},
               .maxBitrate = 800000},
     .audio = {.name = "MP3 for Cell Phones",
               .format = kSplitterMp3,
               .maxAudio = {.codec = kLame, .sampleRate = 48000, .channels = 2},
               .minAudio = {.sampleRate = 8000, .channels = 1},
               .maxBitrate = 800000},
     // The media folders a phone keeps on its memory card.
     .folders = {.video = "Movies", .audio = "Music", .picture = "Pictures", .ringtone = "Ringtones", .offered = true}},
};
// clang-format on

// Each row stands at the place of its player, so a player finds its row.
constexpr bool InPlace() {
  // Runs during the build, as the static_assert below is its caller. With the kPsp and kPmc rows
  // swapped, i = 1 would meet a row whose device is 2, and the build would stop.
  for (size_t i = 0; i < std::size(kDevices); ++i)
    if (static_cast<size_t>(kDevices[i].device) != i) return false;
  return true;
}
// BuiltInDevice relies on this order, because it turns the enumerator into an index without
// searching. The check walks the rows that exist, so an enumerator added at the end must get its
// row in the same change.
static_assert(InPlace(), "the rows follow EBuiltInDevice");

// Serves the upper and the lower bound of both kinds of rule. In the table no minimum names a
// codec, and neither do the Windows Media rules, so for those only the numbers are written.
void SetAudio(CAudioOutput2& output, const SBuiltInAudio& audio) {
  if (audio.codec) output.SetDisplayName(audio.codec);
  output.GetAudioInfo().SetSampleRate(audio.sampleRate);
  output.GetAudioInfo().SetChannel(audio.channels);
}

// Unlike the codec, the numbers have no "leave as it is" value: a field left out of a row arrives
// here as 0 and is written like any other. The bitrate belongs to the output itself, the other
// numbers to its video info.
void SetVideo(CVideoOutput2& output, const SBuiltInVideo& video) {
  if (video.codec) output.SetDisplayName(video.codec);
  output.GetVideoInfo().SetWidth(video.width);
  output.GetVideoInfo().SetHeight(video.height);
  output.GetVideoInfo().SetFrameRate(video.frameRate);
  output.SetBitrate(video.bitrate);
}

// Fills a video rule. Output 0 carries the upper bound and the separate minimum output the lower
// one. For the PSP both bounds say 320 x 240 at 29.97 frames, so only the video bitrate has room
// to move, from 128000 to 800000.
void Apply(CTargetConversion& rule, const SBuiltInVideoRule& r) {
  rule.SetSplitterType(r.format);
  rule.SetWantsVideo(true);
  rule.SetWantsAudio(true);
  // The pixel counts are areas given beside the widths and heights: 307200 is 640 x 480, 76800 is
  // 320 x 240 and 4800 is 80 x 60. Nothing derives one from the other, so a row whose size changes
  // needs its count changed too.
  rule.SetMaxVideoPixels(r.maxPixels);
  rule.SetMinVideoPixels(r.minPixels);
  SetVideo(rule.GetVideoOutput(0), r.maxVideo);
  SetAudio(rule.GetAudioOutput(0), r.maxAudio);
  SetVideo(rule.GetMinVideoOutput(), r.minVideo);
  SetAudio(rule.GetMinAudioOutput(), r.minAudio);
  rule.SetMaxBitrate(r.maxBitrate);
  // These three flags are written even when false. The PSP row sets all three, the iPod row only
  // the one for the frame rate, and the other rows leave them at their default of false.
  rule.SetDiscreteVideo(r.discreteVideo);
  rule.SetDiscreteFrameRate(r.discreteFrameRate);
  rule.SetDiscreteAudio(r.discreteAudio);
  // Of the table's rows only PMC and Zen Vision name a profile. The Zune rule also writes Windows
  // Media but has none, so this block is skipped and no version or profile is set for it.
  if (r.wmProfile) {
    rule.GetWmOutput().SetVersion(9);
    rule.GetWmOutput().SetProfile(r.wmProfile);
  }
}

// Fills an audio rule. It sets no pixel limits, discrete flags or Windows Media profile, because
// SBuiltInAudioRule has no such fields; they stay as the new rule came.
void Apply(CTargetConversion& rule, const SBuiltInAudioRule& r) {
  rule.SetSplitterType(r.format);
  rule.SetWantsAudio(true);
  // Turned off explicitly, where the video overload turns both kinds on because a video rule
  // carries sound as well.
  rule.SetWantsVideo(false);
  SetAudio(rule.GetAudioOutput(0), r.maxAudio);
  SetAudio(rule.GetMinAudioOutput(), r.minAudio);
  // The only bitrate an audio rule gets, since SBuiltInAudio has no bitrate field for the single
  // outputs.
  rule.SetMaxBitrate(r.maxBitrate);
}

}  // namespace

// The span points at the static table, so it stays valid for the whole run and callers copy
// nothing.
std::span<const SBuiltInDevice> BuiltInDevices() { return kDevices; }

// kPsp has the value 1 and so gives the second row. The argument must be one of the enumerators,
// as the index is not checked. The reference points into the static table and does not expire.
const SBuiltInDevice& BuiltInDevice(EBuiltInDevice device) { return kDevices[static_cast<size_t>(device)]; }

// Can be called again for a player that is already present: each of the three parts is added only
// where it is lacking, and what is there keeps its settings.
void AddBuiltInDevice(CTargetDecisions& catalogue, const SBuiltInDevice& device) {
  // A null result means that an active rule with this name, platform and media type exists, and it
  // is left alone. The row's name is part of that match, so after renaming a rule in the table, a
  // catalogue that holds the old name gains a second rule beside it.
  if (CTargetConversion* rule = catalogue.CreateNewTarget(device.video.name, device.platform, kMediaTypeVideo))
    Apply(*rule, device.video);
  // Asked for independently of the video rule, so a player that lacks only its audio rule gets
  // just that one.
  if (CTargetConversion* rule = catalogue.CreateNewTarget(device.audio.name, device.platform, kMediaTypeAudio))
    Apply(*rule, device.audio);
  // Stands after the rules on purpose of order: a player whose platform already exists still
  // receives its missing rules, and only the folder setup is skipped.
  if (catalogue.FindPlatform(device.platform)) return;
  CTargetPlatform* platform = catalogue.CreatePlatform(device.platform);
  platform->SetVideoDir(device.folders.video);
  platform->SetAudioDir(device.folders.audio);
  platform->SetPictureDir(device.folders.picture);
  platform->SetRingtoneDir(device.folders.ringtone);
  // True for the rows that list folders (PSP, Archos and Cell Phone). iPod, PMC, Zen Vision and
  // Zune get a platform entry as well, but with this switched off.
  platform->SetLyrafoldActive(device.folders.offered);
}
