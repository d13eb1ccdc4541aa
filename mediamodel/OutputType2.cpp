#include "mediamodel/OutputType2.h"

#include <cstring>

#include "corekit/persist/EnumMap.h"

IMPLEMENT_PERSISTENT_CLASS(COutputType2, CPersistObject, kType)

namespace {
struct SplitterText {
  LONG type;
  const char* text;
};

// In the order of the enumeration display; several types share a name.
constexpr SplitterText kSplitterTexts[] = {
    {0, "-"},
    {100, "AVI"},
    {300, "MPEG-1"},
    {400, "MPEG-2"},
    {250, "Windows Media (Profile)"},
    {251, "Windows Media (Profile)"},
    {252, "Windows Media (Profile)"},
    {500, "WAV"},
    {600, "QuickTime"},
    {1000, "RealMedia"},
    {3000, "Live DV"},
    {3010, "Analog Video"},
    {4000, "MIDI"},
    {4010, "MOD"},
    {290, "ASF"},
    {1900, "Audio CD"},
    {495, "MPEG-2"},
    {900, "DV"},
    {650, "AIFF"},
    {700, "3ivx MPEG-4"},
    {200, "Windows Media"},
    {1100, "OGG"},
    {800, "AC-3"},
    {9000, "Open MG"},
    {490, "MPEG-2"},
    {491, "MPEG-2"},
    {492, "MPEG-2"},
    {493, "MPEG-2"},
    {494, "MPEG-2"},
    {350, "MPEG Layer-3"},
    {120, "DivX"},
    {130, "XviD"},
    {630, "3GPP"},
    {1600, "Animted GIF"},
    {1500, "Audible"},
    {1200, "Matroska"},
    {1700, "Images"},
    {1300, "Flash"},
    {1800, "Web Images"},
    {1400, "FLAC"},
    {1410, "Monkey Audio"},
    {1420, "TTA"},
    {1421, "TTA"},
    {1430, "Musepack"},
    {1440, "OptimFROG"},
    {620, "FLC"},
};
}  // namespace

COutputType2::COutputType2() : mSplitterType(kSplitterNone) {}

COutputType2::COutputType2(const COutputType2& other) : CPersistObject(other), mSplitterType(other.mSplitterType) {}

COutputType2& COutputType2::operator=(const COutputType2& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mSplitterType = other.mSplitterType;
  return *this;
}

COutputType2::~COutputType2() = default;

bool COutputType2::GetEnumText(const char* key, CEnumMap& map) {
  if (key && std::strcmp(key, kSplitterTypeTag) == 0) {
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
  LoadEnum(storage, kSplitterTypeTag, mSplitterType);
}

bool COutputType2::UseVbrExtension() { return false; }

IMPLEMENT_PLAIN_DATA_PROPERTY(COutputType2, SplitterType, ESplitterType, ESplitterType, mSplitterType,
                              kSplitterTypeChanged)
