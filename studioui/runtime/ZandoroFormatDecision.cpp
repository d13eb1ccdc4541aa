/*
 * Decides the output format of each conversion item in a device document and whether its file can
 * be copied unchanged. The document leads to the device's profile, its quality settings and the
 * file list, and Rebind sets each of these pointers. A changed device, target or quality setting
 * decides the whole list again, while an added item is decided alone; both end by numbering equal
 * names. Pointers to dying objects are cleared in ListenToMessage.
 */
#include "studioui/runtime/ZandoroFormatDecision.h"

#include <array>
#include <vector>

#include "graphengine/catalog/FormatTypes.h"
#include "studioui/runtime/CopyFit.h"
#include "studioui/runtime/MonitorBinding.h"
#include "studioui/runtime/OutputFileName.h"
#include "winkit/FileUtils.h"

using UMonitorBinding::Rebind;

namespace {

// Lower case matters because the extensions are compared exactly later: "Song.MP3" must give
// "mp3".
CString LowerExtension(const char* name) {
  CString extension = UFileUtils::GetFileExtension(name);
  extension.MakeLower();
  return extension;
}

}  // namespace

CZandoroFormatDecision::CZandoroFormatDecision()
    : mData(nullptr), mProfile(nullptr), mQuality(nullptr), mFileList(nullptr) {}

// The copy refers to the same document, profile, quality and list as the other. The pointers are
// null first so that Rebind is not handed uninitialised ones.
CZandoroFormatDecision::CZandoroFormatDecision(const CZandoroFormatDecision& other)
    : CFormatDecision(other),
      CListener(other),
      mData(nullptr),
      mProfile(nullptr),
      mQuality(nullptr),
      mFileList(nullptr) {
  Rebind(this, mData, other.mData);
  Rebind(this, mProfile, other.mProfile);
  Rebind(this, mQuality, other.mQuality);
  Rebind(this, mFileList, other.mFileList);
}

CZandoroFormatDecision& CZandoroFormatDecision::operator=(const CZandoroFormatDecision& other) {
  if (this == &other) return *this;
  CFormatDecision::operator=(other);
  Rebind(this, mData, other.mData);
  Rebind(this, mProfile, other.mProfile);
  Rebind(this, mQuality, other.mQuality);
  Rebind(this, mFileList, other.mFileList);
  return *this;
}

// With a document still set, this also clears the profile, quality and list through the update
// methods.
CZandoroFormatDecision::~CZandoroFormatDecision() { SetData(nullptr); }

unsigned char CZandoroFormatDecision::GetQuality() {
  // The device's own setting takes precedence, and the base class answers when no device is bound.
  // The two bitrate limits follow the same rule.
  return mQuality ? mQuality->GetQuality() : CFormatDecision::GetQuality();
}

ULONG CZandoroFormatDecision::GetMaxVideoBitrate() {
  return mQuality ? mQuality->GetVideoMaxBitrate() : CFormatDecision::GetMaxVideoBitrate();
}

ULONG CZandoroFormatDecision::GetMaxAudioBitrate() {
  return mQuality ? mQuality->GetAudioMaxBitrate() : CFormatDecision::GetMaxAudioBitrate();
}

// The profile and the list must both belong to the new document before the last step, which
// decides its items. Setting the same document again does nothing.
void CZandoroFormatDecision::SetData(CZandoroData* data) {
  if (data == mData) return;
  Rebind(this, mData, data);
  UpdateProfile();
  UpdateFileList();
  UpdateFormat();
}

void CZandoroFormatDecision::UpdateProfile() {
  if (!mData) {
    SetPlatform("");
    SetProfile(nullptr);
    return;
  }
  CString device = mData->GetDevice();
  SetPlatform(device);
  // An empty device name drops the profile here, so EnsureDevice is not called without a name.
  if (device.IsEmpty()) {
    SetProfile(nullptr);
    return;
  }
  SetProfile(mData->EnsureDevice(device));
  UpdateFormat();
}

void CZandoroFormatDecision::SetProfile(CPortableMediaConversion* profile) {
  if (profile == mProfile) return;
  Rebind(this, mProfile, profile);
  // The quality belongs to the profile, so the two change together; a quality kept from the former
  // profile would give the wrong limits.
  SetQuality(profile ? &profile->GetDevice() : nullptr);
}

void CZandoroFormatDecision::SetQuality(CTargetDevice* quality) { Rebind(this, mQuality, quality); }

void CZandoroFormatDecision::SetFileList(CPersistList* files) { Rebind(this, mFileList, files); }

void CZandoroFormatDecision::UpdateFileList() { SetFileList(mData ? mData->GetConversionList().GetFiles() : nullptr); }

void CZandoroFormatDecision::Decide(CMediaConversionData* item, bool fromTracks) {
  // Starts at false and is stored either way, so an item that was to be copied loses the flag when
  // the new decision no longer allows it.
  bool copy = false;
  SetFormat(&item->GetInput(), &item->GetMediaOutput(), fromTracks, copy);
  item->SetCopyFile(copy);
}

void CZandoroFormatDecision::UpdateFormat() {
  // The count is read again each turn: a decision may change the list.
  for (int i = 0; mFileList && i < mFileList->GetItemCount(); ++i) {
    CPersistObject* item = static_cast<CPersistObject*>(mFileList->GetAt(i));
    if (item && item->IsInstanceOf(CMediaConversionData::kType))
      Decide(static_cast<CMediaConversionData*>(item), false);
  }
  // Numbering comes after all decisions, since a decision to copy sets the output file name
  // afresh.
  NumberSameNames();
}

// Gathers the inputs of the whole list, because a name can clash with that of any other item. The
// pointers refer to the items' own inputs and are used only during this call.
void CZandoroFormatDecision::NumberSameNames() {
  std::vector<CMediaFile2*> inputs;
  for (int i = 0; mFileList && i < mFileList->GetItemCount(); ++i) {
    CPersistObject* item = static_cast<CPersistObject*>(mFileList->GetAt(i));
    if (item && item->IsInstanceOf(CMediaConversionData::kType))
      inputs.push_back(&static_cast<CMediaConversionData*>(item)->GetInput());
  }
  UOutputFileName::NumberSameNames(inputs);
}

// The video target applies only when the input has a selected video and the output wants one. A
// film going to an audio-only output therefore looks up the audio target.
CTargetConversion* CZandoroFormatDecision::FindTarget(CMediaFile2* input, CMediaOutput2* output) {
  if (!mProfile || !input || !output || !CTargetDecisions::sDecisions) return nullptr;
  bool video = input->GetSelectedVideo() && output->GetWantsVideo();
  CString name = video ? mProfile->GetVideoTarget() : mProfile->GetAudioTarget();
  return CTargetDecisions::sDecisions->FindTarget(name, mPlatformName, video ? kMediaTypeVideo : kMediaTypeAudio);
}

void CZandoroFormatDecision::ConfigureFormat(CMediaFile2* input, CMediaOutput2* output, bool fromTracks,
                                             bool& copyFile) {
  // The base class goes first because the checks below read the container it leaves in the output.
  // What follows can only turn copying on, not off.
  CFormatDecision::ConfigureFormat(input, output, fromTracks, copyFile);
  if (mData) {
    if (CPortableMediaConversion* profile = mData->FindDevice(mData->GetDevice()))
      mFileNameMonitor.SetCreateAlbumFolder(profile->GetCreateAlbumFolder());
  }
  if (!mProfile || !input || !output) return;
  CString name = input->GetFilePath().GetFileNameOnly();
  CString extension = LowerExtension(name);
  ESplitterType type = output->GetSplitterType();
  // A file of the rule's container goes as it is only when its streams are
  // what the rule would write; an MP3 goes as MP3 whatever the rule writes.
  CTargetConversion* rule = FindTarget(input, output);
  // False without a rule, so whenever copy becomes true the rule exists; the reason texts below
  // read its name without a test for that reason.
  auto fits = [&](ESplitterType container) { return rule && UCopyFit::Fits(*input, *rule, container); };
  const SFormatRow& row = CFormatTypes::Describe(type);
  auto listed = [&](const std::array<const char*, 2>& extensions) {
    // An entry may be null and is skipped before the comparison.
    for (const char* listedExtension : extensions)
      if (listedExtension && extension == listedExtension) return true;
    return false;
  };
  bool copy = false;
  if (mProfile->GetCopyCompatibleAudio() && output->GetWantsAudio() && !output->GetWantsVideo()) {
    // An mp3 is tested against the MP3 container, not the output's current one, and on success the
    // output is switched to MP3. Other extensions must be listed for the current container and fit
    // it.
    if (extension == "mp3") {
      copy = fits(kSplitterMp3);
      if (copy) output->SetSplitterType(kSplitterMp3);
    } else {
      copy = listed(row.copyAudioExtensions) && fits(type);
    }
  }
  // The audio branch requires an output without video and this one requires video, so at most one
  // of them applies to an item.
  if (!copy && mProfile->GetCopyCompatibleVideo() && output->GetWantsVideo())
    copy = listed(row.copyVideoExtensions) && fits(type);
  if (!copy) return;
  if (output->GetWantsVideo())
    mReason = extension + " fits the video rule \"" + rule->GetName() + "\"";
  else if (extension == "mp3")
    mReason = "mp3 on an audio rule";
  else
    mReason = extension + " fits the audio rule \"" + rule->GetName() + "\"";
  // The copy keeps the input's own name and extension, as its content is not converted.
  input->GetOutputFile().SetFilePath(name);
  copyFile = true;
}

bool CZandoroFormatDecision::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p) {
    // What dies is forgotten; the objects it held are dying with it.
    if (mData && p == static_cast<CBroadcaster*>(mData))
      mData = nullptr, mProfile = nullptr, mQuality = nullptr, mFileList = nullptr;
    if (mProfile && p == static_cast<CBroadcaster*>(mProfile)) mProfile = nullptr, mQuality = nullptr;
    if (mQuality && p == static_cast<CBroadcaster*>(mQuality)) mQuality = nullptr;
    if (mFileList && p == static_cast<CBroadcaster*>(mFileList)) mFileList = nullptr;
  }
  return CListener::ListenToMessage(message, p, q);
}

bool CZandoroFormatDecision::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CZandoroData::kDeviceChanged:
      UpdateProfile();
      // UpdateProfile returns early for an empty device without deciding the items, so this call
      // covers that case.
      UpdateFormat();
      return true;
    case CPortableMediaConversion::kVideoTargetChanged:
    case CPortableMediaConversion::kAudioTargetChanged:
    case CTargetDevice::kQualityChanged:
    case CTargetDevice::kVideoMaxBitrateChanged:
    case CTargetDevice::kAudioMaxBitrateChanged:
      UpdateFormat();
      return true;
    case CPersistList::kItemAddedNotify: {
      CPersistObject* item = reinterpret_cast<CPersistObject*>(value1);
      // Only additions to the current list count. The new item is decided with fromTracks true,
      // unlike the later passes over the list, and then all names are numbered again because the
      // newcomer may clash with an earlier one.
      if (sender == mFileList && item && item->IsInstanceOf(CMediaConversionData::kType)) {
        Decide(static_cast<CMediaConversionData*>(item), true);
        NumberSameNames();
      }
      return true;
    }
    default:
      return CListener::Respond(code, sender, value1, value2);
  }
}
