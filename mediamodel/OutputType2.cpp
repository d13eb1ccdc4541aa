/*
 * Lets one stored value, the output format type, be shown, saved, loaded, copied and set. The
 * number itself is what goes to storage, under the same "type" key that GetEnumText answers to;
 * the short names from the table serve display alone. The property macro at the end supplies the
 * validated setter, while loading and copying write the field directly.
 */
#include "mediamodel/OutputType2.h"

#include <cstring>

#include "corekit/persist/EnumMap.h"

IMPLEMENT_PERSISTENT_CLASS(COutputType2, CPersistObject, kType)

namespace {
// One row pairs a format type value with its display text. The text is a string literal, so the
// pointer stays valid for the whole run.
struct SplitterText {
  LONG type;
  const char* text;
};

// In the order of the enumeration display; several types share a name.
constexpr SplitterText kSplitterTexts[] = {
    {kSplitterNone, "-"},
    {kSplitterAvi, "AVI"},
    {kSplitterMpeg1, "MPEG-1"},
    {kSplitterMpeg2, "MPEG-2"},
    {kSplitterWmvProfile, "Windows Media (Profile)"},
    {kSplitterWmvProfileResized, "Windows Media (Profile)"},
    {kSplitterWmvProfileCustom, "Windows Media (Profile)"},
    {kSplitterWav, "WAV"},
    {kSplitterMov, "QuickTime"},
    {kSplitterRealMedia, "RealMedia"},
    {kSplitterLiveDv, "Live DV"},
    {kSplitterAnalogVideo, "Analog Video"},
    {kSplitterMidi, "MIDI"},
    {kSplitterMod, "MOD"},
    {kSplitterAsf, "ASF"},
    {kSplitterAudioCd, "Audio CD"},
    {kSplitterMpeg2Display495, "MPEG-2"},
    {kSplitterDv, "DV"},
    {kSplitterAiff, "AIFF"},
    {kSplitter3ivx, "3ivx MPEG-4"},
    {kSplitterWmv, "Windows Media"},
    {kSplitterOgg, "OGG"},
    {kSplitterAc3, "AC-3"},
    {kSplitterOpenMg, "Open MG"},
    {kSplitterMpeg2Display490, "MPEG-2"},
    {kSplitterMpeg2Display491, "MPEG-2"},
    {kSplitterMpeg2Display492, "MPEG-2"},
    {kSplitterMpeg2Display493, "MPEG-2"},
    {kSplitterMpeg2Display494, "MPEG-2"},
    {kSplitterMp3, "MPEG Layer-3"},
    {kSplitterDivx, "DivX"},
    {kSplitterXvid, "XviD"},
    {kSplitter3gp, "3GPP"},
    {kSplitterAnimatedGif, "Animted GIF"},
    {kSplitterAudible, "Audible"},
    {kSplitterMatroska, "Matroska"},
    {kSplitterImageFiles, "Images"},
    {kSplitterFlash, "Flash"},
    {kSplitterImageUpload, "Web Images"},
    {kSplitterFlac, "FLAC"},
    {kSplitterMonkeyAudio, "Monkey Audio"},
    {kSplitterTta, "TTA"},
    {kSplitterTta2, "TTA"},
    {kSplitterMusepack, "Musepack"},
    {kSplitterOptimFrog, "OptimFROG"},
    {kSplitterFlc, "FLC"},
};
}  // namespace

COutputType2::COutputType2() : mSplitterType(kSplitterNone) {}

COutputType2::COutputType2(const COutputType2& other) : CPersistObject(other), mSplitterType(other.mSplitterType) {}

// Writes the field without SetSplitterType, so the derived class adds no validation and no change
// code of its own here.
COutputType2& COutputType2::operator=(const COutputType2& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mSplitterType = other.mSplitterType;
  return *this;
}

COutputType2::~COutputType2() = default;

bool COutputType2::GetEnumText(const char* key, CEnumMap& map) {
  // A null key skips the comparison, since strcmp needs a real string, and goes to the base class
  // like any foreign key.
  if (key && std::strcmp(key, kSplitterTypeTag) == 0) {
    // Values that share a name are each added: seven of them read "MPEG-2", so a text can't be
    // turned back into one value.
    for (const SplitterText& entry : kSplitterTexts) map.Add(entry.type, entry.text);
    return true;
  }
  return CPersistObject::GetEnumText(key, map);
}

void COutputType2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kSplitterTypeTag, static_cast<LONG>(mSplitterType));
}

void COutputType2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // The stored number is cast back as it is, without a lookup in the table.
  LoadEnum(storage, kSplitterTypeTag, mSplitterType);
}

// The base answer is no; a derived output type overrides this to use the second extension.
bool COutputType2::UseVbrExtension() { return false; }

IMPLEMENT_PLAIN_DATA_PROPERTY(COutputType2, SplitterType, ESplitterType, ESplitterType, mSplitterType,
                              kSplitterTypeChanged)
