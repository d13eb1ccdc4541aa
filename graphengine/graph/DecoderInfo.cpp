#include "graphengine/graph/DecoderInfo.h"

#include <string>

#include "corekit/persist/GuidUtils.h"
#include "corekit/persist/PersistStorage.h"
#include "corekit/persist/StringBuffer.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/Registry.h"

namespace {

constexpr const char* kCodecSection = "Codec";
constexpr const char* kCountKey = "Count";
constexpr const char* kNameKey = "Name";
constexpr const char* kIdKey = "Id";
constexpr const char* kDmoKey = "Dmo";

using SDefault = CDecoderInfo::SDefault;

const SDefault kVideoDecoders[] = {
    {"MJPEG Decoder", "301056D0-6DFF-11D2-9EEB-006008039E37", false},
    {"ffdShow Decoder", "04FE9017-F873-410E-871E-AB91661A4EF7", false},
    {"Indeo 51 Decoder", "30355649-0000-0010-8000-00AA00389B71", false},
    {"Indeo 44 Decoder", "31345649-0000-0010-8000-00AA00389B71", false},
    {"Indeo 32 Decoder", "31345649-0000-0010-8000-00AA00389B71", false},
    {"AVI Decoder", "CF49D4E0-1115-11CE-B03A-0020AF0BA770", false},
    {"Microsoft DV Decoder", "B1B77C00-C3E4-11CF-AF79-00AA00B67A42", false},
    {"Windows Media Video Decoder DMO", "82D353DF-90BD-4382-8BC2-3F6192B76E34", true},
    {"Windows Media Video Advanced Decoder DMO", "03BE3AC4-84B7-4E0E-A78D-D3524E60395A", true},
    {"Windows Media Screen DMO", "7BAFB3B1-D8F4-4279-9253-27DA423108DE", true},
    {"Windows Media 8 Video Decoder", "521FB373-7654-49F2-BDB1-0C6E6660714F", false},
    {"Windows Media Video", "4FACBBA1-FFD8-4CD7-8228-61E2F65CB1AE", false},
    {"MPEG-4 Decoder", "82CCD3E0-F71A-11D0-9FE5-00609778EA66", false},
    {"MPEG-4 Video DMO", "F371728A-6052-4D47-827C-D039335DFE0A", true},
    {"MPEG-4/3 Video DMO", "CBA9E78B-49A3-49EA-93D4-6BCBA8C4DE07", true},
    {"MPEG-4/S Video DMO", "2A11BAE2-FE6E-4249-864B-9E9ED6E8DBC2", true},
    {"3ivx Video Decoder", "0E6772C0-DD80-11D4-B58F-A86B66D0611C", false},
    {"Real Video Decoder", "238D0F23-5DC9-45A6-9BE2-666160C324DD", false},
    {"Divx Decoder", "78766964-0000-0010-8000-00AA00389B71", false},
    {"Divx MPEG-4 Video Decoder", "82CCD3E0-F71A-11D0-9FE5-00609778AAAA", false},
    {"Xvid MPEG-4 Video Decoder", "64697678-0000-0010-8000-00AA00389B71", false},
    {"Radlight Theora Video Decoder", "E9935DAE-640E-4F2B-9A72-C78525D2ECB9", false},
    {"VP6 Video Decoder", "01CFC007-C263-420A-80DC-2988DA4C6105", false},
    {"VP7 Video Decoder", "C204438D-6E1A-4309-B09C-0C0F749863AF", false},
    {"Panasonic MPEG-4 Video Decoder DMO", "482AE847-C2FA-4F73-A4D1-00F976FF5AA5", true},
    {"Moonlight MPEG-2 Decoder 4", "BC4EB321-771F-4E9F-AF67-37C631ECA106", false},
    {"Moonlight MPEG-2 Decoder", "F50B3F13-19C4-11CF-AA9A-02608C9BABA2", false},
    {"MainConcept MPEG-2 Decoder", "2BE4D140-6F2E-4B3A-B0BD-E880917238DC", false},
    {"MPEG-1 Decoder", "FEB50740-7BEF-11CE-9BD9-0000E202599C", false},
    {"Cyberlink Video Decoder", "9BC1B781-85E3-11D2-98D0-0080C84E9C39", false},
    {"FLV Video Decoder", "7CEEEECF-3FEE-4548-B529-C254CAF4D182", false},
};

const SDefault kAudioDecoders[] = {
    {"MPEG Layer-3 Audio Decoder", "38BE3000-DBF4-11D0-860E-00A024CFEF6D", false},
    {"Windows Media Audio Decoder", "22E24591-49D0-11D2-BB50-006008320064", false},
    {"Windows Media Audio DMO", "2EEB4ADF-4578-4D10-BCA7-BB955F56320A", true},
    {"Windows Media Speech DMO", "874131CB-4ECC-443B-8948-746B89595D20", true},
    {"MainConcept MPEG Audio Decoder", "2BE4D130-6F2E-4B3A-B0BD-E880917238DC", false},
    {"MPEG-1 Audio Decoder", "4A2286E0-7BEF-11CE-9BD9-0000E202599C", false},
    {"LPCM Audio Decoder", "93DE3579-3726-4B18-901A-287014D97E39", false},
    {"InterVideo Audio Decoder", "7E2E0DC1-31FD-11D2-9C21-00104B3801F6", false},
    {"AC-3 Audio Decoder", "A753A1EC-973E-4718-AF8E-A3F554D45C44", false},
    {"ffdShow Audio Decoder", "0F40E1E5-4F79-4988-B1A9-CC98794E6B55", false},
    {"Core AAC Audio Decoder", "6AC7C19E-8CA0-4E3D-9A9F-2881DE29E0AC", false},
    {"Core AAC Audio Decoder 2", "5DBB7F32-16AF-41C8-9D4B-7D47654B7650", false},
    {"Real Audio Decoder", "941A4793-A705-4312-8DFC-C11CA05F397E", false},
    {"3ivx Audio Decoder", "68D0B5CF-3EC6-4113-86DF-8A34456B3A0C", false},
    {"ACE LP Audio Decoder", "4009F700-AEBA-11D1-8344-00C04FB92EB7", false},
    {"Radlight Vorbis Audio Decoder", "21336D1A-35E8-4169-A2EF-5D0AC2A37A97", false},
    {"Radlight Speex Audio Decoder", "A2A37EB7-2D72-42D7-AE30-CBDABC12A1CE", false},
    {"Core Vorbis Audio Decoder", "0835DC4B-AA01-48C3-A42D-FD62C530A3E1", false},
    {"OGG Vorbis Audio Decoder", "02391F44-2767-4E6A-A484-9B47B506F3A4", false},
    {"Sharp G.726 Audio Decoder", "52003641-6800-11D2-9CF9-00C04FCB385A", false},
    {"Core Flac Audio Decoder", "6AC7C10E-8CA0-4E3D-9A9F-2881DE29E0AC", false},
    {"TTA Audio Decoder", "680EF885-41CF-4F81-AA06-B724BC963A31", false},
    {"WavPack Audio Decoder", "4B420C26-B393-48B3-8A84-BC60827689E8", false},
    {"ACM Wrapper", "6A08CF80-0E18-11CF-A24D-0020AFD79767", false},
};

std::string IndexText(int index) { return std::to_string(index); }

// A name is one line of the file: line breaks become blanks.
std::string OneLine(const char* text) {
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

char* CDecoderItem::ValidateSelf() {
  if (mName.IsEmpty()) return UStringBuffer::Text("Please specify a name.");
  if (mId == GUID_NULL) return UStringBuffer::Text("Please enter the GUID for the decoder.");
  return CNamedObject::ValidateSelf();
}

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

void CDecoderItem::LoadIni(CIniProfile& profile, int index) {
  const std::string section = IndexText(index);
  SetName(CRegistry(section.c_str(), kNameKey, &profile).GetTextValue(""));
  SetId(UGuidUtils::GuidFromString(CRegistry(section.c_str(), kIdKey, &profile).GetTextValue("")));
  SetIsDmo(CRegistry(section.c_str(), kDmoKey, &profile).GetValue(0) != 0);
}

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

void CDecoderInfo::AddCodec(CDecoderItem* item) {
  if (item && mCodecs.AddAt(item, -1) < 0) delete item;
}

void CDecoderInfo::AddCodec(CDecoderItem* item, int index) {
  if (item && mCodecs.AddAt(item, index) < 0) delete item;
}

void CDecoderInfo::RemoveCodec(CDecoderItem* item) { mCodecs.Remove(item); }

CDecoderItem* CDecoderInfo::Find(const GUID& id) const {
  for (int i = 0; i < GetCodecCount(); ++i)
    if (CDecoderItem* item = GetCodec(i); item && item->GetId() == id) return item;
  return nullptr;
}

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
    item->SetId(id);
    AddCodec(item);
    item = Find(id);
    if (!item) return;
  }
  item->SetName(name);
  item->SetIsDmo(isDmo);
}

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

bool CDecoderInfo::SetUseDecoder(const GUID& decoderId, const GUID& subtype, bool survived) {
  std::string section = UGuidUtils::GuidToString(subtype);
  std::string key = UGuidUtils::GuidToString(decoderId);
  return CRegistry(section.c_str(), key.c_str(), &mProfile).SetValue(survived ? 1 : 2);
}

void CDecoderInfo::Start(const char* fileName, const SDefault* defaults, size_t count) {
  std::string path = std::string(UDirectoryUtils::GetCommonAppDataDirectory()) + fileName;
  // A program that keeps the common folder as it is writes the user's twin
  // only, which the profile makes where it is needed.
  if (!UDirectoryUtils::IsCommonDataKept()) UDirectoryUtils::EstablishPath(path.c_str());
  SetIniFile(path.c_str());
  LoadIni();
  for (size_t i = 0; i < count; ++i)
    AddDefaultCodec(UGuidUtils::GuidFromString(defaults[i].id), defaults[i].name, defaults[i].isDmo);
  SaveIni();
}

// The two lists

CVideoDecoderInfo* CVideoDecoderInfo::sDecoderInfo = nullptr;

CVideoDecoderInfo::CVideoDecoderInfo() {
  if (!sDecoderInfo) sDecoderInfo = this;
  Start(kFileName, kVideoDecoders, std::size(kVideoDecoders));
}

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
