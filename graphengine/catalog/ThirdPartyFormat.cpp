/*
 * Describes which codecs an output format offers and, for audio, which combinations of sample
 * rate, channels, bits and bitrate each codec accepts. A format object holds a video and an audio
 * codec list; the Add methods fill them from bitrate tables or from a compression ratio, and the
 * lookups search them by index, format number or display name. The loader builds one such object
 * per row of a fixed format table and owns the objects until it is reset. Lookups hand out plain
 * pointers to the entries, with null or 0 for no match.
 */
#include "graphengine/catalog/ThirdPartyFormat.h"

#include <cstring>
#include <initializer_list>

namespace {

// One sample rate of a bitrate table with its mono and stereo bitrates.
struct SRateRow {
  // In samples per second; the bitrates beside it are in bits per second.
  ULONG rate;
  // The two lists may differ in length, and each bitrate becomes a setting of its own.
  std::initializer_list<ULONG> mono;
  std::initializer_list<ULONG> stereo;
};

// Used for MP3 as well as AAC, because AddMp3AudioCodec goes through AddAacAudioCodec; an edit
// here changes both. The 8000 row alone yields seven settings, two mono and five stereo.
const SRateRow kAacTable[] = {
    {8000, {8000, 16000}, {16000, 20000, 24000, 28000, 32000}},
    {11025, {8000, 16000, 20000}, {16000, 20000, 24000, 28000, 32000, 40000}},
    {12000, {16000, 20000, 24000}, {24000, 28000, 32000, 40000, 48000}},
    {16000, {16000, 20000, 24000, 28000, 32000, 40000}, {24000, 28000, 32000, 40000, 48000, 56000, 64000, 80000}},
    {22050, {16000, 20000, 24000, 28000, 32000, 40000, 48000}, {32000, 40000, 48000, 56000, 64000, 80000, 96000}},
    {24000, {20000, 24000, 28000, 32000, 40000, 48000, 56000}, {40000, 48000, 56000, 64000, 80000, 96000, 112000}},
    {32000, {24000, 28000, 32000, 40000, 48000, 56000, 64000}, {48000, 56000, 64000, 80000, 96000, 112000}},
    {44100,
     {40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000},
     {64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000}},
    {48000,
     {56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000},
     {112000, 128000, 160000, 192000, 224000, 256000, 320000}},
};

// One bitrate per rate and channel count, since IMA ADPCM has a fixed size of 4 bits per sample.
// At 44100 mono that is 176400 bits per second, and the table's 177000 lies slightly above it.
const SRateRow kAdpcmTable[] = {
    {8000, {32400}, {64900}},   {11025, {44700}, {89400}},   {16000, {64900}, {129800}},  {22050, {88800}, {177600}},
    {24000, {96700}, {193300}}, {32000, {128900}, {257800}}, {44100, {177000}, {354000}}, {48000, {192700}, {385300}},
};

// Combined with three sample rates in AddMp2AudioCodec, so these 14 bitrates give 42 settings.
const ULONG kMp2Bitrates[] = {32000,  48000,  56000,  64000,  80000,  96000,  112000,
                              128000, 160000, 192000, 224000, 256000, 320000, 384000};

// The rates for codecs described by a compression ratio; with mono and stereo they make 18
// settings.
const ULONG kRatioRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// Turns table rows into settings, row by row, mono before stereo. The row count is passed
// separately because the array arrives as a bare pointer.
void AddTable(CAudioCodecInfo* codec, const SRateRow* rows, size_t count, USHORT bits) {
  // The callers pass on the result of AddAudioCodec unchecked, and it is null when the list did
  // not take the codec.
  if (!codec) return;
  for (size_t i = 0; i < count; ++i) {
    for (ULONG bitrate : rows[i].mono) codec->AddSetting(rows[i].rate, 1, bits, bitrate, 0);
    for (ULONG bitrate : rows[i].stereo) codec->AddSetting(rows[i].rate, 2, bits, bitrate, 0);
  }
}

// The cast is not checked at run time, so the type asked for must be the one the list holds:
// CVideoCodecInfo for the video list, CAudioCodecInfo for the audio list. If two codecs share a
// format number, the first one added is found.
template <typename Codec>
Codec* FindByFormat(const CCodecsInfo& list, ULONG format) {
  for (int i = 0; i < list.GetCodecInfoCount(); ++i)
    if (list.GetCodecInfo(i)->GetFormat() == format) return static_cast<Codec*>(list.GetCodecInfo(i));
  return nullptr;
}

// Shared by the video and audio name getters; an index without a codec gives null rather than an
// empty text.
const char* NameAt(const CCodecsInfo& list, int index) {
  CCodecInfo* codec = list.GetCodecInfo(index);
  return codec ? codec->GetDisplayName().c_str() : nullptr;
}

// Compares case-sensitively and takes the first match. A null or unknown name gives 0, so 0 cannot
// serve as the format number of a codec that is to be found by name.
ULONG FormatByName(const CCodecsInfo& list, const char* name) {
  if (!name) return 0;
  for (int i = 0; i < list.GetCodecInfoCount(); ++i)
    if (std::strcmp(list.GetCodecInfo(i)->GetDisplayName().c_str(), name) == 0)
      return list.GetCodecInfo(i)->GetFormat();
  return 0;
}

}  // namespace

// CThirdPartyFormat

CThirdPartyFormat::CThirdPartyFormat() : mSplitterType(kSplitterNone), mVideoCodecs(false), mAudioCodecs(false) {}

CThirdPartyFormat::CThirdPartyFormat(const CThirdPartyFormat& other)
    : mSplitterType(other.mSplitterType), mVideoCodecs(other.mVideoCodecs), mAudioCodecs(other.mAudioCodecs) {}

// Copies member by member, like the copy constructor; a new member has to be added in both places
// or it is lost in copies.
CThirdPartyFormat& CThirdPartyFormat::operator=(const CThirdPartyFormat& other) {
  mSplitterType = other.mSplitterType;
  mVideoCodecs = other.mVideoCodecs;
  mAudioCodecs = other.mAudioCodecs;
  return *this;
}

CThirdPartyFormat::~CThirdPartyFormat() = default;

// The codec is entered in the list first and completed afterwards; if the list returns none, there
// is nothing to fill in and the caller gets null.
CVideoCodecInfo* CThirdPartyFormat::AddVideoCodec(const char* displayName, const char* deviceName, ULONG format,
                                                  USHORT blockSize, LONG encoderControl) {
  CVideoCodecInfo* codec = mVideoCodecs.Add(displayName, deviceName);
  if (!codec) return nullptr;
  codec->SetFormat(format);
  // The step for frame sizes: the MPEG-4 entry passes 2 to get even sizes, the other ffMpeg
  // entries pass 1.
  codec->SetBlockSize(blockSize);
  codec->SetEncoderControl(encoderControl);
  return codec;
}

// Leaves the codec without settings. The more specific Add methods call this first and then supply
// the settings.
CAudioCodecInfo* CThirdPartyFormat::AddAudioCodec(const char* displayName, const char* deviceName, ULONG format) {
  CAudioCodecInfo* codec = mAudioCodecs.Add(displayName, deviceName);
  if (codec) codec->SetFormat(format);
  return codec;
}

// Derives the bitrates from a compression ratio instead of a table. With 16 bits and a ratio of 4,
// the 8000 mono setting gets 8000 x 16 / 4 = 32000 bits per second. A ratio of 0 still adds the
// codec, but with no settings.
CAudioCodecInfo* CThirdPartyFormat::AddAudioCodec(const char* displayName, const char* deviceName, ULONG format,
                                                  USHORT bits, USHORT ratio) {
  CAudioCodecInfo* codec = AddAudioCodec(displayName, deviceName, format);
  for (ULONG rate : kRatioRates) {
    AddAudioSetting(codec, rate, 1, bits, ratio);
    AddAudioSetting(codec, rate, 2, bits, ratio);
  }
  return codec;
}

CAudioCodecInfo* CThirdPartyFormat::AddAacAudioCodec(const char* displayName, const char* deviceName, ULONG format,
                                                     USHORT bits) {
  CAudioCodecInfo* codec = AddAudioCodec(displayName, deviceName, format);
  AddTable(codec, kAacTable, std::size(kAacTable), bits);
  return codec;
}

CAudioCodecInfo* CThirdPartyFormat::AddMp3AudioCodec(const char* displayName, const char* deviceName, ULONG format,
                                                     USHORT bits) {
  // MP3 shares the AAC table and differs just in the names and format number passed in.
  return AddAacAudioCodec(displayName, deviceName, format, bits);
}

// The last parameter is unnamed because it has no effect: the settings are stereo with 16 bits
// whatever the caller passes.
CAudioCodecInfo* CThirdPartyFormat::AddMp2AudioCodec(const char* displayName, const char* deviceName, ULONG format,
                                                     USHORT) {
  CAudioCodecInfo* codec = AddAudioCodec(displayName, deviceName, format);
  if (!codec) return nullptr;
  for (ULONG rate : {32000UL, 44100UL, 48000UL})
    for (ULONG bitrate : kMp2Bitrates) codec->AddSetting(rate, 2, 16, bitrate, 0);
  return codec;
}

void CThirdPartyFormat::AddAudioSetting(CAudioCodecInfo* codec, ULONG sampleRate, USHORT channels, USHORT bits,
                                        USHORT ratio) {
  // Catches a codec that could not be added and keeps the division below from dividing by zero.
  if (!codec || ratio == 0) return;
  // A bit depth of 0 is reckoned as 16 for the bitrate, while the setting itself still records the
  // 0.
  uint32_t bitsPerSample = bits ? bits : 16;
  // Multiplying before dividing keeps the precision; the quotient is cut off, not rounded. For
  // 44100 stereo at 16 bits and a ratio of 11: 1411200 / 11 gives 128290. The product is held in
  // 32 bits, which 48000 stereo at 16 bits, 1536000, fits easily.
  uint32_t bitrate = bitsPerSample * channels * static_cast<uint32_t>(sampleRate) / ratio;
  codec->AddSetting(sampleRate, channels, bits, bitrate, 0);
}

// The list hands out the common base type. The cast holds because entries of this list are created
// as video codecs, and a null stays null.
CVideoCodecInfo* CThirdPartyFormat::GetVideoCodec(int index) const {
  return static_cast<CVideoCodecInfo*>(mVideoCodecs.GetCodecInfo(index));
}
const char* CThirdPartyFormat::GetVideoCodecName(int index) const { return NameAt(mVideoCodecs, index); }
CVideoCodecInfo* CThirdPartyFormat::FindVideoCodec(ULONG format) const {
  return FindByFormat<CVideoCodecInfo>(mVideoCodecs, format);
}
// Null for an unknown format, so callers have to check before using the text.
const char* CThirdPartyFormat::GetVideoCodecNameByFormat(ULONG format) const {
  CVideoCodecInfo* codec = FindVideoCodec(format);
  return codec ? codec->GetDisplayName().c_str() : nullptr;
}
ULONG CThirdPartyFormat::GetVideoCodecFormatByName(const char* name) const { return FormatByName(mVideoCodecs, name); }

// The audio lookups mirror the video ones on the other list, so a format number is searched among
// audio codecs alone.
CAudioCodecInfo* CThirdPartyFormat::GetAudioCodec(int index) const {
  return static_cast<CAudioCodecInfo*>(mAudioCodecs.GetCodecInfo(index));
}
const char* CThirdPartyFormat::GetAudioCodecName(int index) const { return NameAt(mAudioCodecs, index); }
CAudioCodecInfo* CThirdPartyFormat::FindAudioCodec(ULONG format) const {
  return FindByFormat<CAudioCodecInfo>(mAudioCodecs, format);
}
const char* CThirdPartyFormat::GetAudioCodecNameByFormat(ULONG format) const {
  CAudioCodecInfo* codec = FindAudioCodec(format);
  return codec ? codec->GetDisplayName().c_str() : nullptr;
}
ULONG CThirdPartyFormat::GetAudioCodecFormatByName(const char* name) const { return FormatByName(mAudioCodecs, name); }

// StffMpegLoader

StffMpegLoader* StffMpegLoader::sLoader = nullptr;

StffMpegLoader::StffMpegLoader() {
  // The first loader becomes the shared one; a later loader still builds a full set of formats of
  // its own.
  if (!sLoader) sLoader = this;
  Load();
}

StffMpegLoader::~StffMpegLoader() {
  // The shared pointer is withdrawn before the formats are deleted, so it does not lead to objects
  // already freed.
  if (sLoader == this) sLoader = nullptr;
  Reset();
}

namespace {

// Selects the group of audio codecs a format gets. The DVD value stands for the same codec as the
// MPEG audio one but with a much shorter list of settings.
enum class EFfAudio { kMp3Adpcm, kMpegAudio, kDvdAudio, kAac };
enum class EFfVideo { kFlash, kMpeg1, kMpeg2, kMpeg4 };

// A row pairs a format with one audio group and one video group, so a new format made of existing
// groups needs just a new row.
struct SFfFormat {
  ESplitterType type;
  const char* text;
  EFfAudio audio;
  EFfVideo video;
};

// Types and texts both serve as search keys and the first match wins, so both must stay unique in
// this table.
const SFfFormat kFfFormats[] = {
    {kSplitterffSwf, "swf", EFfAudio::kMp3Adpcm, EFfVideo::kFlash},
    {kSplitterffFlv, "flv", EFfAudio::kMp3Adpcm, EFfVideo::kFlash},
    {kSplitterffMpeg1, "mpeg", EFfAudio::kMpegAudio, EFfVideo::kMpeg1},
    {kSplitterffMpeg1Vcd, "vcd", EFfAudio::kMpegAudio, EFfVideo::kMpeg1},
    {kSplitterffMpeg2, "vob", EFfAudio::kMpegAudio, EFfVideo::kMpeg2},
    {kSplitterffMpeg2Svcd, "svcd", EFfAudio::kMpegAudio, EFfVideo::kMpeg2},
    {kSplitterffMpeg2Dvd, "dvd", EFfAudio::kDvdAudio, EFfVideo::kMpeg2},
    {kSplitterffMpeg4Psp, "psp", EFfAudio::kAac, EFfVideo::kMpeg4},
};

void AddFfAudio(CThirdPartyFormat& format, EFfAudio audio) {
  // There is no default branch: a new enumerator without a case here would leave its formats with
  // no audio codec.
  switch (audio) {
    case EFfAudio::kMp3Adpcm: {
      format.AddMp3AudioCodec("MPEG Layer-3", "ffMpeg MPEG Layer-3", 86017, 16);
      CAudioCodecInfo* adpcm = format.AddAudioCodec("ADPCM", "ffMpeg ADPCM IMA WAV", 69633);
      // The plain AddAudioCodec gives no settings, so the ADPCM table is applied separately.
      AddTable(adpcm, kAdpcmTable, std::size(kAdpcmTable), 16);
      break;
    }
    case EFfAudio::kMpegAudio:
      format.AddMp2AudioCodec("MPEG Audio", "ffMpeg MPEG Audio", 86016, 16);
      break;
    // DVD gets 48000 stereo with five bitrates, five settings in place of the 42 that
    // AddMp2AudioCodec would add, which is why that method is not used.
    case EFfAudio::kDvdAudio: {
      CAudioCodecInfo* codec = format.AddAudioCodec("MPEG Audio", "ffMpeg MPEG Audio", 86016);
      if (codec)
        for (ULONG bitrate : {128000UL, 144000UL, 160000UL, 196000UL, 224000UL})
          codec->AddSetting(48000, 2, 16, bitrate, 0);
      break;
    }
    case EFfAudio::kAac:
      format.AddAacAudioCodec("AAC", "ffMpeg AAC Audio", 86018, 16);
      break;
  }
}

// Adds the video codecs of a group; Flash is the group with two, and Flash Video comes before
// MJPEG in the list.
void AddFfVideo(CThirdPartyFormat& format, EFfVideo video) {
  switch (video) {
    case EFfVideo::kFlash:
      format.AddVideoCodec("Flash Video", "ffMpeg Flash Video", 21, 1, 4);
      format.AddVideoCodec("MJPEG", "ffMpeg MJPEG", 8, 1, 4);
      break;
    case EFfVideo::kMpeg1:
      format.AddVideoCodec("MPEG-1 Video", "ffMpeg MPEG-1 Video", 1, 1, 32);
      break;
    case EFfVideo::kMpeg2:
      format.AddVideoCodec("MPEG-2 Video", "ffMpeg MPEG-2 Video", 2, 1, 32);
      break;
    case EFfVideo::kMpeg4:
      // FFmpeg's MPEG-4 encoder takes any frame size (it pads the last
      // macroblocks itself), so only 4:2:0's even sizes are asked for: a
      // step of 16 would stretch a 160 x 120 picture to 160 x 128.
      format.AddVideoCodec("MPEG-4", "ffMpeg MPEG-4 Video", 12, 2, 32);
      break;
  }
}

}  // namespace

// Does not clear what is there: a second call without Reset would append another set of formats,
// and the lookups would go on finding the first.
void StffMpegLoader::Load() {
  for (const SFfFormat& row : kFfFormats) {
    // Owned by the loader from here on; the list holds the bare pointer and Reset deletes it.
    auto* format = new CffMpegFormat;
    format->SetSplitterType(row.type);
    format->SetFormatText(row.text);
    AddFfAudio(*format, row.audio);
    AddFfVideo(*format, row.video);
    mFormats.Add(format);
  }
}

// Deletes the formats and then empties the list, so that no dead pointers remain and Load can run
// again. Pointers obtained earlier from the lookups are invalid afterwards.
void StffMpegLoader::Reset() {
  for (int i = 0; i < mFormats.GetItemCount(); ++i) delete GetFormat(i);
  mFormats.RemoveAll();
}

// The format returned still belongs to the loader; callers must not delete it. A type without a
// row gives null.
CffMpegFormat* StffMpegLoader::GetSplitterCodecs(ESplitterType type) const {
  for (int i = 0; i < mFormats.GetItemCount(); ++i)
    if (GetFormat(i)->GetSplitterType() == type) return GetFormat(i);
  return nullptr;
}

// The same search by format text, with an exact, case-sensitive match: "vob" finds the row for
// kSplitterffMpeg2, "VOB" finds nothing.
CffMpegFormat* StffMpegLoader::GetFormatTextCodecs(const char* text) const {
  if (!text) return nullptr;
  for (int i = 0; i < mFormats.GetItemCount(); ++i)
    if (std::strcmp(GetFormat(i)->GetFormatText().c_str(), text) == 0) return GetFormat(i);
  return nullptr;
}
