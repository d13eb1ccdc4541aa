/*
 * Keeps an ordered list of decoders in step with an INI file and stores in that same file how
 * trials of them went. Building a list runs Start, which reads the file, merges in a built-in
 * table and writes the result back; the destructors write it once more. The list itself lives in
 * memory until SaveIni, whereas trial marks bypass it: UseDecoder reads them from the profile at
 * each call and SetUseDecoder writes them at once. Find ties the two together, since a decoder has
 * to be in the list before its marks count.
 */
#include "graphengine/graph/DecoderInfo.h"

#include <string>

#include "corekit/media/FilterIds.h"
#include "corekit/persist/GuidUtils.h"
#include "corekit/persist/PersistStorage.h"
#include "corekit/persist/StringBuffer.h"
#include "winkit/DirectoryUtils.h"
#include "platform/dshow/guids.h"
#include "winkit/Registry.h"

namespace {

// LoadIni and the save code share these names, so changing one makes the values in existing files
// unreadable under the new name.
constexpr const char* kCodecSection = "Codec";
constexpr const char* kCountKey = "Count";
constexpr const char* kNameKey = "Name";
constexpr const char* kIdKey = "Id";
constexpr const char* kDmoKey = "Dmo";

using SDefault = CDecoderInfo::SDefault;

// Row order matters for decoders a file doesn't hold yet: Start appends them in this order, and
// that becomes their place in the list. The last column is the DMO flag that UseDecoder hands back
// to its caller.
const SDefault kVideoDecoders[] = {
    {"MJPEG Decoder", CLSID_MJPEGDecoder, false},
    {"ffdShow Decoder", CLSID_FfdShowDecoder, false},
    {"Indeo 51 Decoder", CLSID_Indeo51Decoder, false},
    {"Indeo 44 Decoder", CLSID_Indeo44Decoder, false},
    {"Indeo 32 Decoder", CLSID_Indeo44Decoder, false},
    {"AVI Decoder", CLSID_AVIDec, false},
    {"Microsoft DV Decoder", CLSID_DVDecoder, false},
    {"Windows Media Video Decoder DMO", CLSID_WMVideoDecoderDMO, true},
    {"Windows Media Video Advanced Decoder DMO", CLSID_WindowsMediaVideoAdvancedDecoderDMO, true},
    {"Windows Media Screen DMO", CLSID_WindowsMediaScreenDMO, true},
    {"Windows Media 8 Video Decoder", CLSID_WindowsMedia8VideoDecoder, false},
    {"Windows Media Video", CLSID_WMVideoDecoder, false},
    {"MPEG-4 Decoder", CLSID_MPEG4Decoder, false},
    {"MPEG-4 Video DMO", CLSID_MPEG4VideoDMO, true},
    {"MPEG-4/3 Video DMO", CLSID_MPEG43VideoDMO, true},
    {"MPEG-4/S Video DMO", CLSID_MPEG4SVideoDMO, true},
    {"3ivx Video Decoder", CLSID_3ivxVideoDecoder, false},
    {"Real Video Decoder", CLSID_RealVideoDecoder, false},
    {"Divx Decoder", CLSID_DivxDecoder, false},
    {"Divx MPEG-4 Video Decoder", CLSID_DivxMPEG4VideoDecoder, false},
    {"Xvid MPEG-4 Video Decoder", CLSID_XvidMPEG4VideoDecoder, false},
    {"Radlight Theora Video Decoder", CLSID_RadlightTheoraVideoDecoder, false},
    {"VP6 Video Decoder", CLSID_VP6VideoDecoder, false},
    {"VP7 Video Decoder", CLSID_VP7VideoDecoder, false},
    {"Panasonic MPEG-4 Video Decoder DMO", CLSID_PanasonicMPEG4VideoDecoderDMO, true},
    {"Moonlight MPEG-2 Decoder 4", CLSID_MoonlightMPEG2Decoder4, false},
    {"Moonlight MPEG-2 Decoder", CLSID_MoonlightMPEG2Decoder, false},
    {"MainConcept MPEG-2 Decoder", CLSID_MainConceptMPEG2Decoder, false},
    {"MPEG-1 Decoder", CLSID_Mpeg1Decoder, false},
    {"Cyberlink Video Decoder", CLSID_CyberlinkVideoDecoder, false},
    {"FLV Video Decoder", CLSID_FLVVideoDecoder, false},
};

// Merged like the video table: an entry already in the file keeps its position but takes the name
// and flag given here.
const SDefault kAudioDecoders[] = {
    {"MPEG Layer-3 Audio Decoder", CLSID_MPEGLayer3AudioDecoder, false},
    {"Windows Media Audio Decoder", CLSID_WMAudioDecoder, false},
    {"Windows Media Audio DMO", CLSID_WindowsMediaAudioDMO, true},
    {"Windows Media Speech DMO", CLSID_WindowsMediaSpeechDMO, true},
    {"MainConcept MPEG Audio Decoder", CLSID_MainConceptMPEGAudioDecoder, false},
    {"MPEG-1 Audio Decoder", CLSID_MPEG1AudioDecoder, false},
    {"LPCM Audio Decoder", mediafilters::CLSID_LpcmDecoder, false},
    {"InterVideo Audio Decoder", CLSID_InterVideoAudioDecoder, false},
    {"AC-3 Audio Decoder", CLSID_AC3AudioDecoder, false},
    {"ffdShow Audio Decoder", CLSID_FfdShowAudioDecoder, false},
    {"Core AAC Audio Decoder", CLSID_CoreAACAudioDecoder, false},
    {"Core AAC Audio Decoder 2", CLSID_CoreAACAudioDecoder2, false},
    {"Real Audio Decoder", CLSID_RealAudioDecoder, false},
    {"3ivx Audio Decoder", CLSID_3ivxAudioDecoder, false},
    {"ACE LP Audio Decoder", CLSID_ACELPAudioDecoder, false},
    {"Radlight Vorbis Audio Decoder", CLSID_RadlightVorbisAudioDecoder, false},
    {"Radlight Speex Audio Decoder", CLSID_RadlightSpeexAudioDecoder, false},
    {"Core Vorbis Audio Decoder", CLSID_CoreVorbisAudioDecoder, false},
    {"OGG Vorbis Audio Decoder", CLSID_OGGVorbisAudioDecoder, false},
    {"Sharp G.726 Audio Decoder", CLSID_SharpG726AudioDecoder, false},
    {"Core Flac Audio Decoder", CLSID_CoreFlacAudioDecoder, false},
    {"TTA Audio Decoder", CLSID_TTAAudioDecoder, false},
    {"WavPack Audio Decoder", CLSID_WavPackAudioDecoder, false},
    {"ACM Wrapper", CLSID_ACMWrapper, false},
};

std::string IndexText(int index) { return std::to_string(index); }

// A name is one line of the file: line breaks become blanks.
std::string OneLine(const char* text) {
  // Null text gives an empty name. Each break character is replaced by itself, so "A\r\nB" becomes
  // "A", two blanks, "B" and the length stays the same.
  std::string line = text ? text : "";
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  return line;
}

}  // namespace

// CDecoderItem

IMPLEMENT_DATA_CLASS(CDecoderItem, kType, CNamedObject::kType)

CDecoderItem::CDecoderItem() = default;
CDecoderItem::CDecoderItem(const CDecoderItem& other) : CNamedObject(other), mId(other.mId), mIsDmo(other.mIsDmo) {}
CDecoderItem& CDecoderItem::operator=(const CDecoderItem& other) {
  CNamedObject::operator=(other);
  mId = other.mId;
  mIsDmo = other.mIsDmo;
  return *this;
}
CDecoderItem::~CDecoderItem() = default;

GUID CDecoderItem::ValidateId(const GUID& id) { return id; }
void CDecoderItem::SideEffectIdChanged() {}
bool CDecoderItem::ValidateIsDmo(bool isDmo) { return isDmo; }
void CDecoderItem::SideEffectIsDmoChanged() {}

// The validate hook runs first and may change the value in an override; the side-effect hook runs
// only once Store has returned true. SetIsDmo follows the same pattern.
bool CDecoderItem::SetId(const GUID& id) {
  if (!UDataClass::Store(*this, mId, ValidateId(id), kIdChanged)) return false;
  SideEffectIdChanged();
  return true;
}

bool CDecoderItem::SetIsDmo(bool isDmo) {
  if (!UDataClass::Store(*this, mIsDmo, ValidateIsDmo(isDmo), kIsDmoChanged)) return false;
  SideEffectIsDmoChanged();
  return true;
}

// Reports the first problem found: the name, then the id, then whatever the base class checks.
// GUID_NULL counts as "no id entered", so it can't serve as a real decoder id here.
char* CDecoderItem::ValidateSelf() {
  if (mName.IsEmpty()) return UStringBuffer::Text("Please specify a name.");
  if (mId == GUID_NULL) return UStringBuffer::Text("Please enter the GUID for the decoder.");
  return CNamedObject::ValidateSelf();
}

// This is the object storage route, separate from the INI route below and with its own tags.
// LoadSelf has to mirror it, base class part first.
void CDecoderItem::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kIdTag, mId);
  storage.Save(kDmoTag, mIsDmo);
}

void CDecoderItem::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kIdTag, mId);
  storage.Load(kDmoTag, mIsDmo);
}

// The values go through the setters, so the validate and side-effect hooks apply to file data too.
// Any nonzero "Dmo" reads as true, and a missing one as false.
void CDecoderItem::LoadIni(CIniProfile& profile, int index) {
  const std::string section = IndexText(index);
  SetName(CRegistry(section.c_str(), kNameKey, &profile).GetTextValue(""));
  SetId(UGuidUtils::GuidFromString(CRegistry(section.c_str(), kIdKey, &profile).GetTextValue("")));
  SetIsDmo(CRegistry(section.c_str(), kDmoKey, &profile).GetValue(0) != 0);
}

// Item 3 goes to section "3". The list sections are plain numbers and the trial marks sit under
// GUID texts, so both kinds share one file without clashing.
void CDecoderItem::AppendIniEntries(std::vector<CIniProfile::SEntry>& entries, int index) const {
  const std::string section = IndexText(index);
  entries.push_back({section, kNameKey, OneLine(mName)});
  entries.push_back({section, kIdKey, UGuidUtils::GuidToString(mId)});
  entries.push_back({section, kDmoKey, mIsDmo ? "1" : "0"});
}

void CDecoderItem::SaveIni(CIniProfile& profile, int index) {
  std::vector<CIniProfile::SEntry> entries;
  AppendIniEntries(entries, index);
  profile.WriteAll(entries);
}

// CDecoderInfo

CDecoderInfo::CDecoderInfo() { mCodecs.SetChildClassId(CDecoderItem::kType); }
CDecoderInfo::~CDecoderInfo() = default;

CDecoderItem* CDecoderInfo::GetCodec(int index) const { return static_cast<CDecoderItem*>(mCodecs.GetAt(index)); }

GUID CDecoderInfo::GetCodecId(int index) const {
  CDecoderItem* item = GetCodec(index);
  return item ? item->GetId() : GUID_NULL;
}

// Index -1 appends. An item the list refuses is deleted here, so the caller must not touch its
// pointer afterwards without looking it up again.
void CDecoderInfo::AddCodec(CDecoderItem* item) {
  if (item && mCodecs.AddAt(item, -1) < 0) delete item;
}

void CDecoderInfo::AddCodec(CDecoderItem* item, int index) {
  if (item && mCodecs.AddAt(item, index) < 0) delete item;
}

void CDecoderInfo::RemoveCodec(CDecoderItem* item) { mCodecs.Remove(item); }

// A linear search in list order: with duplicate ids the first entry wins.
CDecoderItem* CDecoderInfo::Find(const GUID& id) const {
  for (int i = 0; i < GetCodecCount(); ++i)
    if (CDecoderItem* item = GetCodec(i); item && item->GetId() == id) return item;
  return nullptr;
}

// Replaces the list in memory, dropping changes not yet saved. The count is cast to a signed type,
// so a stored 0xFFFFFFFF becomes -1, passes the upper limit and gives zero rounds, hence an empty
// list.
void CDecoderInfo::LoadIni() {
  mCodecs.Clear();
  LONG count = LONG(CRegistry(kCodecSection, kCountKey, &mProfile).GetValue(0));
  // A damaged count must not make the list grow without end.
  if (count > kMaxCodecs) count = kMaxCodecs;
  for (int i = 0; i < count; ++i) {
    auto* item = new CDecoderItem;
    item->LoadIni(mProfile, i);
    AddCodec(item);
  }
}

// The count and all rows go out in a single WriteAll, so the file can't end up with a count that
// disagrees with its rows.
bool CDecoderInfo::SaveIni() {
  std::vector<CIniProfile::SEntry> entries;
  entries.push_back({kCodecSection, kCountKey, std::to_string(GetCodecCount())});
  for (int i = 0; i < GetCodecCount(); ++i) GetCodec(i)->AppendIniEntries(entries, i);
  return mProfile.WriteAll(entries);
}

void CDecoderInfo::AddDefaultCodec(const GUID& id, const char* name, bool isDmo) {
  CDecoderItem* item = Find(id);
  if (!item) {
    item = new CDecoderItem;
    // The id has to be set before the item is added, because the lookup after AddCodec goes by id.
    // That second lookup is needed since AddCodec may have deleted the item.
    item->SetId(id);
    AddCodec(item);
    item = Find(id);
    if (!item) return;
  }
  item->SetName(name);
  item->SetIsDmo(isDmo);
}

// For a decoder not in the list, isDmo and known are left untouched, so callers need to initialise
// them. Otherwise isDmo is filled in even when the answer is false. Mark 0 gives true with known
// false, 1 gives true with known true, and 2 gives false with known true.
bool CDecoderInfo::UseDecoder(const GUID& decoderId, const GUID& subtype, bool& isDmo, bool& known) {
  CDecoderItem* item = Find(decoderId);
  if (!item) return false;
  isDmo = item->GetIsDmo();
  std::string section = UGuidUtils::GuidToString(subtype);
  std::string key = UGuidUtils::GuidToString(decoderId);
  ULONG mark = CRegistry(section.c_str(), key.c_str(), &mProfile).GetValue(0);
  if (mark == 0) {
    known = false;
    return true;
  }
  known = true;
  return mark == 1;
}

// Written straight to the file, not held until SaveIni: a mark of 2 has to be on disk before the
// trial, or a crash would leave no trace of it.
bool CDecoderInfo::SetUseDecoder(const GUID& decoderId, const GUID& subtype, bool survived) {
  std::string section = UGuidUtils::GuidToString(subtype);
  std::string key = UGuidUtils::GuidToString(decoderId);
  return CRegistry(section.c_str(), key.c_str(), &mProfile).SetValue(survived ? 1 : 2);
}

// The file is loaded before the defaults are merged, so the saved order and any entries of the
// user's own survive, while missing defaults go to the end. The profile needs its path before
// LoadIni can read anything.
void CDecoderInfo::Start(const char* fileName, const SDefault* defaults, size_t count) {
  std::string path = std::string(UDirectoryUtils::GetCommonAppDataDirectory()) + fileName;
  // A program that keeps the common folder as it is writes the user's twin
  // only, which the profile makes where it is needed.
  if (!UDirectoryUtils::IsCommonDataKept()) UDirectoryUtils::EstablishPath(path.c_str());
  SetIniFile(path.c_str());
  LoadIni();
  for (size_t i = 0; i < count; ++i)
    AddDefaultCodec(defaults[i].id, defaults[i].name, defaults[i].isDmo);
  SaveIni();
}

// The two lists

CVideoDecoderInfo* CVideoDecoderInfo::sDecoderInfo = nullptr;

// Only the first instance becomes the shared one; a later one still loads and saves the same file.
CVideoDecoderInfo::CVideoDecoderInfo() {
  if (!sDecoderInfo) sDecoderInfo = this;
  Start(kFileName, kVideoDecoders, std::size(kVideoDecoders));
}

// Saving happens here while the base class still holds the list and profile. The shared pointer is
// cleared only by the instance that owns it, so destroying a second list leaves it valid.
CVideoDecoderInfo::~CVideoDecoderInfo() {
  SaveIni();
  if (sDecoderInfo == this) sDecoderInfo = nullptr;
}

CAudioDecoderInfo* CAudioDecoderInfo::sDecoderInfo = nullptr;

CAudioDecoderInfo::CAudioDecoderInfo() {
  if (!sDecoderInfo) sDecoderInfo = this;
  Start(kFileName, kAudioDecoders, std::size(kAudioDecoders));
}

CAudioDecoderInfo::~CAudioDecoderInfo() {
  SaveIni();
  if (sDecoderInfo == this) sDecoderInfo = nullptr;
}
