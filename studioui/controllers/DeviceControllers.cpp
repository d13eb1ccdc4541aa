/*
 * Keeps the device list, profile lists, quality slider and bitrate combos in step with a
 * device-conversion document. The device type controller turns the document's device name into
 * that device's settings record, listens to the record and hands it to the dependent panels; the
 * profile and quality controllers edit such a record. Enter methods read a control and call a
 * setter; change codes arriving in Respond lead to Reflect methods, which write the stored value
 * back to the control. Lists are filled before a value is selected in them, and the shared
 * catalogue behind them may be null.
 */
#include "studioui/controllers/DeviceControllers.h"

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/StringBuffer.h"
#include "mediamodel/ZandoroData.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/panels/Panel.h"

namespace {

constexpr ULONG kLyrafoldId = 34921;

// The pointer is read at each call and can be null, so the callers here test it before use.
CTargetDecisions* Catalogue() { return CTargetDecisions::sDecisions; }

}  // namespace

// Device type.

CZandoroDeviceTypeController::CZandoroDeviceTypeController() { SetAcceptedType(CZandoroData::kType); }

// The record is not owned and can live on, so it must not keep this controller among its
// listeners.
CZandoroDeviceTypeController::~CZandoroDeviceTypeController() {
  if (mTarget) mTarget->RemoveListener(this);
  mTarget = nullptr;
}

// The cast rests on the accepted type set in the constructor; a null object stays null.
CZandoroData* CZandoroDeviceTypeController::GetData() const { return static_cast<CZandoroData*>(GetObject()); }

// A dying record is forgotten here, so that neither SetTarget nor the destructor calls
// RemoveListener on it later. The pointer is converted to CBroadcaster before the comparison
// because a base part may lie at another address than the whole object.
bool CZandoroDeviceTypeController::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p && mTarget && p == static_cast<CBroadcaster*>(mTarget))
    mTarget = nullptr;
  // The dying message goes on to the base class too.
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CZandoroDeviceTypeController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CZandoroData::kDeviceChanged && sender == GetObject()) {
    // The order matters: reflecting moves mTarget to the new device's record, and only then can
    // SetDefault fill the profiles of that record instead of the previous one's.
    ReflectDeviceType();
    SetDefault();
    return true;
  }
  // The record's own changes are its panels' business.
  if (mTarget && sender == static_cast<CBroadcaster*>(mTarget)) return false;
  return CObjectController2::Respond(code, sender, value1, value2);
}

// The base call comes first, since UpdateTarget reads the document through GetObject.
void CZandoroDeviceTypeController::SetObjectSelf(CPersistObject* object) {
  CObjectController2::SetObjectSelf(object);
  UpdateTarget();
}

// Goes from the document's device name to the record kept for it. Without a document the target
// becomes null, which also takes the record away from the panels.
void CZandoroDeviceTypeController::UpdateTarget() {
  CZandoroData* data = GetData();
  SetTarget(data ? data->EnsureDevice(data->GetDevice()) : nullptr);
}

// The comparison guards only the listening. The panels are handed their objects on every call, so
// a panel newly put in place by SetPanels gets its object even when the record stays the same. A
// null record is allowed.
void CZandoroDeviceTypeController::SetTarget(CPortableMediaConversion* record) {
  if (record != mTarget) {
    if (mTarget) mTarget->RemoveListener(this);
    mTarget = record;
    if (mTarget) mTarget->AddListener(this);
  }
  if (mPanels[kProfilePanel]) mPanels[kProfilePanel]->SetObject(record);
  if (mPanels[kQualityPanel]) mPanels[kQualityPanel]->SetObject(record);
  if (mPanels[kSaveDirPanel]) mPanels[kSaveDirPanel]->SetObject(record ? &record->GetSaveDir() : nullptr);
  if (mPanels[kAlbumPanel]) mPanels[kAlbumPanel]->SetObject(record);
  // For a platform that cannot sync, the sync panel gets null although there is a record.
  if (mPanels[kSyncOptionPanel]) mPanels[kSyncOptionPanel]->SetObject(record && CanSync() ? record : nullptr);
  if (mPanels[kPlatformInfoPanel]) mPanels[kPlatformInfoPanel]->SetObject(GetPlatformforInfo());
}

// The new panels get no object here; the next UpdateTarget, for example through Refresh, hands it
// to them.
void CZandoroDeviceTypeController::SetPanels(CObjectPanel* profile, CObjectPanel* quality, CObjectPanel* saveDir,
                                             CObjectPanel* album, CObjectPanel* syncOption,
                                             CObjectPanel* platformInfo) {
  // The order must follow EPanel, because the loop copies by position: index 2, for instance, has
  // to be kSaveDirPanel.
  CObjectPanel* panels[kPanelCount] = {profile, quality, saveDir, album, syncOption, platformInfo};
  for (int i = 0; i < kPanelCount; ++i) {
    if (mPanels[i]) mPanels[i]->SetObject(nullptr);
    mPanels[i] = panels[i];
  }
}

// Answers for the device named in the document, and says no when the document, the catalogue or
// the platform is not there.
bool CZandoroDeviceTypeController::CanSync() {
  CZandoroData* data = GetData();
  if (!data || !Catalogue()) return false;
  CTargetPlatform* platform = Catalogue()->EnsurePlatform(data->GetDevice());
  return platform && platform->GetCanSync();
}

// A platform without notes counts as nothing to show: the result is null, and SetTarget leaves the
// info panel without an object.
CTargetPlatform* CZandoroDeviceTypeController::GetPlatformforInfo() {
  CZandoroData* data = GetData();
  if (!data || !Catalogue()) return nullptr;
  CTargetPlatform* platform = Catalogue()->EnsurePlatform(data->GetDevice());
  return platform && !platform->GetNotes().IsEmpty() ? platform : nullptr;
}

void CZandoroDeviceTypeController::PopulateDeviceTypeCombo() {
  if (!mDeviceList || !Catalogue()) return;
  UControllerControls::ResetContent(mDeviceList);
  CTargetDecisions* catalogue = Catalogue();
  for (int i = 0; i < catalogue->GetPlatformCount(); ++i) {
    CTargetPlatform* platform = catalogue->GetPlatform(i);
    // A platform without a name is left out, since the name is what EnterDeviceType reads back and
    // stores as the device.
    if (!platform || platform->GetName().IsEmpty() || !platform->GetActive() || !ShouldAdd(platform)) continue;
    // The filter is compared with the whole name; an empty filter lets every platform pass this
    // test.
    if (!mFilter.IsEmpty() && platform->GetName() != mFilter) continue;
    UControllerControls::AddItem(mDeviceList, platform->GetName());
  }
}

// Asked in addition to the platform's general active flag, so a platform has to pass both.
bool CZandoroDeviceTypeController::ShouldAdd(CTargetPlatform* platform) {
  if (!platform) return false;
  // The sync program lists only the devices it can sync.
  if (StApplicationId::Id() == kLyrafoldId) return platform->GetLyrafoldActive();
  return true;
}

// The target is updated even without a list or a catalogue, so the panels follow the document when
// no list is attached.
void CZandoroDeviceTypeController::ReflectDeviceType() {
  if (mDeviceList && Catalogue() && GetData())
    UControllerControls::SelectText(mDeviceList, GetData()->GetDevice(), false);
  UpdateTarget();
}

void CZandoroDeviceTypeController::EnterDeviceType() {
  CString name;
  if (!GetData() || !mDeviceList) return;
  UControllerControls::GetSelectedText(mDeviceList, name);
  // A false result puts the list back to the stored device. The follow-up to a real change is left
  // to Respond, on kDeviceChanged.
  if (!GetData()->SetDevice(name)) ReflectDeviceType();
}

// Fills in only the profiles for which the record has no name yet, so an earlier choice stays. If
// the catalogue finds no profile for the record's name and the media type, the name stays empty.
void CZandoroDeviceTypeController::SetDefault() {
  CObjectController2::SetDefault();
  CTargetDecisions* catalogue = Catalogue();
  if (!mTarget || !catalogue) return;
  if (mTarget->GetVideoTarget().IsEmpty())
    if (CTargetConversion* profile = catalogue->FindTarget(mTarget->GetName(), kMediaTypeVideo))
      mTarget->SetVideoTarget(profile->GetName());
  // mTarget is tested again because setting the video profile can notify listeners before this
  // line is reached.
  if (mTarget && mTarget->GetAudioTarget().IsEmpty())
    if (CTargetConversion* profile = catalogue->FindTarget(mTarget->GetName(), kMediaTypeAudio))
      mTarget->SetAudioTarget(profile->GetName());
}

// Besides the list this updates the target, and so hands the panels in place their objects again.
void CZandoroDeviceTypeController::Refresh() {
  PopulateDeviceTypeCombo();
  ReflectDeviceType();
}

char* CZandoroDeviceTypeController::GetText() {
  return UStringBuffer::Text(GetData() ? GetData()->GetDevice().c_str() : "");
}

void CZandoroDeviceTypeController::SetControls(CComboBox* deviceList) {
  mDeviceList = deviceList;
  Refresh();
}

// Profiles.

CDeviceProfileController::CDeviceProfileController() { SetAcceptedType(CPortableMediaConversion::kType); }

CPortableMediaConversion* CDeviceProfileController::GetRecord() const {
  return static_cast<CPortableMediaConversion*>(GetObject());
}

// Only the selection is renewed: the items depend on the record's name and not on the chosen
// profile, so the lists need no rebuilding.
bool CDeviceProfileController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CPortableMediaConversion::kVideoTargetChanged) {
    ReflectVideo();
    return true;
  }
  if (code == CPortableMediaConversion::kAudioTargetChanged) {
    ReflectAudio();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

namespace {

// Offers the active, named profiles of one media type whose platform equals the record's name. The
// list is emptied before the null tests, so without a record or a catalogue it ends up empty.
void PopulateProfiles(CComboBox* list, CPortableMediaConversion* record, EMediaType type) {
  if (!list) return;
  UControllerControls::ResetContent(list);
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  if (!record || !catalogue) return;
  for (int i = 0; i < catalogue->GetTargetCount(); ++i) {
    CTargetConversion* profile = catalogue->GetTarget(i);
    if (profile && profile->GetActive() && profile->GetMediaType() == type &&
        profile->GetPlatform() == record->GetName() && !profile->GetName().IsEmpty())
      UControllerControls::AddItem(list, profile->GetName());
  }
}

// The notes are looked up by profile name, platform and media type together, because the catalogue
// keeps the profiles of different platforms and types in one sequence.
void ReflectProfile(CComboBox* list, CStatic* notes, CPortableMediaConversion* record, const CString& name,
                    EMediaType type) {
  if (!record) return;
  UControllerControls::SelectText(list, name, false);
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  if (!notes || !catalogue) return;
  if (CTargetConversion* profile = catalogue->FindTarget(name, record->GetName(), type))
    UControllerControls::SetText(notes, profile->GetNotes());
}

}  // namespace

void CDeviceProfileController::PopulateVideoCombo() { PopulateProfiles(mVideoList, GetRecord(), kMediaTypeVideo); }

void CDeviceProfileController::PopulateAudioCombo() { PopulateProfiles(mAudioList, GetRecord(), kMediaTypeAudio); }

void CDeviceProfileController::ReflectVideo() {
  if (GetRecord()) ReflectProfile(mVideoList, mVideoNotes, GetRecord(), GetRecord()->GetVideoTarget(), kMediaTypeVideo);
}

void CDeviceProfileController::ReflectAudio() {
  if (GetRecord()) ReflectProfile(mAudioList, mAudioNotes, GetRecord(), GetRecord()->GetAudioTarget(), kMediaTypeAudio);
}

// A profile is stored by its name, so the selected text is all that is needed. When the setter
// returns false, the list goes back to the stored name.
void CDeviceProfileController::EnterVideo() {
  CString name;
  if (!GetRecord() || !mVideoList) return;
  UControllerControls::GetSelectedText(mVideoList, name);
  if (!GetRecord()->SetVideoTarget(name)) ReflectVideo();
}

void CDeviceProfileController::EnterAudio() {
  CString name;
  if (!GetRecord() || !mAudioList) return;
  UControllerControls::GetSelectedText(mAudioList, name);
  if (!GetRecord()->SetAudioTarget(name)) ReflectAudio();
}

// Resetting a list drops its selection, so both are filled before the stored names are selected.
void CDeviceProfileController::Refresh() {
  PopulateVideoCombo();
  PopulateAudioCombo();
  ReflectVideo();
  ReflectAudio();
}

char* CDeviceProfileController::GetText() {
  if (!GetRecord()) return UStringBuffer::Text("");
  // With profiles named Film and Song this gives "Video:Film, Audio:Song".
  CString text = UControllerControls::Print("Video:%s, Audio:%s", GetRecord()->GetVideoTarget().c_str(),
                                            GetRecord()->GetAudioTarget().c_str());
  return UStringBuffer::Text(text.c_str());
}

void CDeviceProfileController::SetControls(CComboBox* videoList, CComboBox* audioList, CStatic* videoNotes,
                                           CStatic* audioNotes) {
  mVideoList = videoList;
  mAudioList = audioList;
  mVideoNotes = videoNotes;
  mAudioNotes = audioNotes;
  Refresh();
}

// Quality and bitrate caps.

CDeviceQualityController::CDeviceQualityController() { SetAcceptedType(CPortableMediaConversion::kType); }

// The controls may be gone already (a panel's controls go before its
// controller); the listener base lets go of whatever is left.
CDeviceQualityController::~CDeviceQualityController() { SetDevice(nullptr); }

CPortableMediaConversion* CDeviceQualityController::GetRecord() const {
  return static_cast<CPortableMediaConversion*>(GetObject());
}

// The device and the two combos are separate broadcasters, so each is dropped on its own when it
// dies; otherwise SetDevice or SetControls would later call RemoveListener on it. A committed edit
// ends here, while the dying message goes on to the base class.
bool CDeviceQualityController::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p) {
    if (mDevice && p == static_cast<CBroadcaster*>(mDevice)) mDevice = nullptr;
    if (mVideoList && p == static_cast<CBroadcaster*>(mVideoList)) mVideoList = nullptr;
    if (mAudioList && p == static_cast<CBroadcaster*>(mAudioList)) mAudioList = nullptr;
  }
  if (message == kEntryCommittedMessage) {
    if (mVideoList && UControllerControls::IsSender(p, mVideoList)) {
      EnterVideoBitrateByEdit();
      return true;
    }
    if (mAudioList && UControllerControls::IsSender(p, mAudioList)) {
      EnterAudioBitrateByEdit();
      return true;
    }
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

// The codes belong to two classes, the record and its device. Another profile can have another
// maximum bitrate, so its list is rebuilt before the cap is selected; a changed cap needs only the
// selection.
bool CDeviceQualityController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CPortableMediaConversion::kVideoTargetChanged:
      PopulateVideoBitrateCombo();
      ReflectVideoBitrate();
      return true;
    case CTargetDevice::kVideoMaxBitrateChanged:
      ReflectVideoBitrate();
      return true;
    case CPortableMediaConversion::kAudioTargetChanged:
      PopulateAudioBitrateCombo();
      ReflectAudioBitrate();
      return true;
    case CTargetDevice::kAudioMaxBitrateChanged:
      ReflectAudioBitrate();
      return true;
    case CTargetDevice::kQualityChanged:
      ReflectQuality();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

// GetRecord sees the new object only after the base call. The device inside the record has
// listeners of its own, so it is followed separately.
void CDeviceQualityController::SetObjectSelf(CPersistObject* object) {
  CObjectController2::SetObjectSelf(object);
  SetDevice(GetRecord() ? &GetRecord()->GetDevice() : nullptr);
}

// The early return keeps the controller from registering twice with the same device. Null just
// ends the listening.
void CDeviceQualityController::SetDevice(CTargetDevice* device) {
  if (device == mDevice) return;
  if (mDevice) mDevice->RemoveListener(this);
  mDevice = device;
  if (mDevice) mDevice->AddListener(this);
}

// The old combos are let go before the new ones are stored. Either combo may be null, and passing
// the same one again only renews the listening.
void CDeviceQualityController::SetControls(CSliderCtrl* quality, CEntryCombo* videoList, CEntryCombo* audioList) {
  UControllerControls::SetSliderRange(quality, 0, 100);
  mQuality = quality;
  if (mVideoList) mVideoList->RemoveListener(this);
  if (mAudioList) mAudioList->RemoveListener(this);
  mVideoList = videoList;
  mAudioList = audioList;
  if (mVideoList) mVideoList->AddListener(this);
  if (mAudioList) mAudioList->AddListener(this);
}

// Gives null without a record or a catalogue; PopulateBitrates then leaves its list empty.
CTargetConversion* CDeviceQualityController::FindProfile(bool video) const {
  CPortableMediaConversion* record = GetRecord();
  if (!record || !CTargetDecisions::sDecisions) return nullptr;
  return CTargetDecisions::sDecisions->FindTarget(video ? record->GetVideoTarget() : record->GetAudioTarget(),
                                                  record->GetName(), video ? kMediaTypeVideo : kMediaTypeAudio);
}

// Offers the fixed rates up to the profile's maximum. With a maximum of 800000 the video list gets
// the ten entries from 160000 to 800000, and those from 1024000 on are left out.
void CDeviceQualityController::PopulateBitrates(CComboBox* list, bool video) {
  if (!list) return;
  UControllerControls::ResetContent(list);
  CTargetConversion* profile = FindProfile(video);
  if (!profile) return;
  if (video)
    for (ULONG bitrate : kVideoBitrates) AddBitrateChoice(list, bitrate, profile->GetMaxBitrate());
  else
    for (ULONG bitrate : kAudioBitrates) AddBitrateChoice(list, bitrate, profile->GetMaxBitrate());
}

void CDeviceQualityController::PopulateVideoBitrateCombo() { PopulateBitrates(mVideoList, true); }

void CDeviceQualityController::PopulateAudioBitrateCombo() { PopulateBitrates(mAudioList, false); }

// The maximum itself is still offered. The exact number goes along as item data, so picking an
// entry needs no parsing of its text.
void CDeviceQualityController::AddBitrateChoice(CComboBox* list, ULONG bitrate, ULONG maximum) {
  if (!list || bitrate > maximum) return;
  UControllerControls::AddItem(list, GetBitrateText(bitrate), bitrate);
}

CString CDeviceQualityController::GetBitrateText(ULONG bitrate) {
  if (bitrate == 0) return "-";
  // 128000 gives "128.0 kb/sec" and 1234567 gives "1234.6 kb/sec".
  return UControllerControls::Print("%.1f kb/sec", bitrate * 0.001);
}

// Decimals are dropped, so "128.0 kb/sec" reads as 128000 and "1234.6 kb/sec" as 1234000.
ULONG CDeviceQualityController::GetBitrate(const char* text) { return UControllerControls::ReadInteger(text) * 1000; }

// Slider and number are both written from the device, so they agree even after a refused value.
void CDeviceQualityController::ReflectQuality() {
  if (!mDevice) return;
  UControllerControls::SetSliderPos(mQuality, mDevice->GetQuality());
  UControllerControls::SetText(mQualityNumber, UControllerControls::Print("%d", mDevice->GetQuality()));
}

void CDeviceQualityController::ReflectVideoBitrate() {
  if (mDevice && mVideoList)
    UControllerControls::SelectText(mVideoList, GetBitrateText(mDevice->GetVideoMaxBitrate()), true);
}

void CDeviceQualityController::ReflectAudioBitrate() {
  if (mDevice && mAudioList)
    UControllerControls::SelectText(mAudioList, GetBitrateText(mDevice->GetAudioMaxBitrate()), true);
}

void CDeviceQualityController::EnterQuality() {
  int position = 0;
  if (!mDevice || !UControllerControls::GetSliderPos(mQuality, position)) return;
  // The limits are applied before the cast because an unsigned char would wrap: 300 would turn
  // into 44.
  if (position < 0) position = 0;
  if (position > 100) position = 100;
  if (!mDevice->SetQuality(static_cast<unsigned char>(position))) ReflectQuality();
}

// Serves a choice from the list and takes the bitrate from the item data that AddBitrateChoice
// attached. Without such data nothing is changed.
void CDeviceQualityController::EnterVideoBitrate() {
  DWORD_PTR bitrate = 0;
  if (!mDevice || !UControllerControls::GetSelectedData(mVideoList, bitrate)) return;
  if (!mDevice->SetVideoMaxBitrate(static_cast<ULONG>(bitrate))) ReflectVideoBitrate();
}

// Serves typed text, reached from ListenToMessage. It reflects whatever the setter returns, so the
// typed text gives way to the stored cap in the list's format: "500" is passed on as 500000 and,
// once stored, shows as "500.0 kb/sec".
void CDeviceQualityController::EnterVideoBitrateByEdit() {
  if (!mDevice || !mVideoList) return;
  mDevice->SetVideoMaxBitrate(GetBitrate(UControllerControls::GetText(mVideoList)));
  ReflectVideoBitrate();
}

void CDeviceQualityController::EnterAudioBitrate() {
  DWORD_PTR bitrate = 0;
  if (!mDevice || !UControllerControls::GetSelectedData(mAudioList, bitrate)) return;
  if (!mDevice->SetAudioMaxBitrate(static_cast<ULONG>(bitrate))) ReflectAudioBitrate();
}

// The text is not compared with the list, so a rate that is not in kAudioBitrates can be passed to
// the device this way.
void CDeviceQualityController::EnterAudioBitrateByEdit() {
  if (!mDevice || !mAudioList) return;
  mDevice->SetAudioMaxBitrate(GetBitrate(UControllerControls::GetText(mAudioList)));
  ReflectAudioBitrate();
}

// Populating resets the combos, so the caps are reflected after it. The slider does not depend on
// the profile, and its place in this order is free.
void CDeviceQualityController::Refresh() {
  ReflectQuality();
  PopulateVideoBitrateCombo();
  PopulateAudioBitrateCombo();
  ReflectVideoBitrate();
  ReflectAudioBitrate();
}

char* CDeviceQualityController::GetText() {
  if (!mDevice) return UStringBuffer::Text("");
  // The cast makes the quality go out as a number and not as a character.
  return UStringBuffer::Text(static_cast<int>(mDevice->GetQuality()));
}
