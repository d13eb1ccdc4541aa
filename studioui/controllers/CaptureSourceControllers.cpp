/*
 * Keeps the combo boxes, buttons and slider of a capture panel in step with the source being
 * edited. The source holds its device by name, and GetDevice turns that name into a catalogue
 * entry, subject to the virtual ShowDevice test that also decides what the lists offer. Reflect
 * methods copy the source to the controls, and Enter methods pass the user's choice to the source
 * and redraw the control when the setter returns false. Change codes reach Respond, while device
 * arrivals, removals and the end of a catalogue reach ListenToMessage. Lists must be filled before
 * a Reflect method can select in them.
 */
#include "studioui/controllers/CaptureSourceControllers.h"

#include "corekit/persist/StringBuffer.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "mediamodel/CaptureSource2.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"

namespace {

// The run-time type test comes before the cast, so a null or a device of another kind gives null
// and lookup results can be passed in directly.
CAudioCaptureDevice2* AsAudio(CCaptureDevice2* device) {
  return device && device->IsInstanceOf(CAudioCaptureDevice2::kType) ? static_cast<CAudioCaptureDevice2*>(device)
                                                                     : nullptr;
}

CVideoCaptureDevice2* AsVideo(CCaptureDevice2* device) {
  return device && device->IsInstanceOf(CVideoCaptureDevice2::kType) ? static_cast<CVideoCaptureDevice2*>(device)
                                                                     : nullptr;
}

}  // namespace

// Catalogue link.

void CDeviceCatalogLink::Attach(CListener* owner, CDevicesInfo* catalog) {
  // Leaving the old catalogue first keeps the owner from staying registered there. A null
  // catalogue simply detaches.
  if (mBroadcaster) mBroadcaster->RemoveListener(owner);
  mCatalog = catalog;
  // The same object is kept a second time as its broadcaster part, because Is compares plain
  // addresses and a base part may lie at another address than the whole object.
  mBroadcaster = catalog;
  if (mBroadcaster) mBroadcaster->AddListener(owner);
}

// The pointers are dropped without RemoveListener, since the broadcaster is already going away.
// From then on Get returns null and the controllers find no devices.
bool CDeviceCatalogLink::Forget(const void* dying) {
  if (!Is(dying)) return false;
  mCatalog = nullptr;
  mBroadcaster = nullptr;
  return true;
}

// Any capture source.

CCaptureSource2Controller::CCaptureSource2Controller() { SetAcceptedType(CCaptureSource2::kType); }

CCaptureSource2* CCaptureSource2Controller::GetSource() const { return static_cast<CCaptureSource2*>(GetObject()); }

bool CCaptureSource2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  // The result is ignored on purpose of order: the link is cleared first, then the base class
  // still receives the same message.
  if (message == kBroadcasterDyingMessage) mCatalog.Forget(p);
  return CObjectController2::ListenToMessage(message, p, q);
}

// Null has several causes: no catalogue, no source, an unknown name, or a device that ShowDevice
// refuses. A source naming a deactivated device therefore counts as having none, though the
// catalogue lists it.
CCaptureDevice2* CCaptureSource2Controller::GetDevice() {
  if (!GetCatalog() || !GetSource()) return nullptr;
  CCaptureDevice2* device = GetCatalog()->Find(GetSource()->GetName());
  return device && ShowDevice(device) ? device : nullptr;
}

bool CCaptureSource2Controller::ShowDevice(CCaptureDevice2* device) { return device && device->IsActivated(); }

// Appends without clearing, so that more than one catalogue can feed the same list. The display
// name added here is what EnterDevice later stores as the source's name and GetDevice looks up.
void CCaptureSource2Controller::AddShownDevices(CDevicesInfo* catalog) {
  if (!catalog) return;
  for (int i = 0; i < catalog->GetDeviceInfoCount(); ++i) {
    CCaptureDevice2* device = catalog->GetDeviceInfo(i);
    if (ShowDevice(device)) UControllerControls::AddItem(mDevice, device->GetDisplayName());
  }
}

CString CCaptureSource2Controller::GetFirstShownName(CDevicesInfo* catalog) {
  for (int i = 0; catalog && i < catalog->GetDeviceInfoCount(); ++i)
    if (ShowDevice(catalog->GetDeviceInfo(i))) return catalog->GetDeviceInfo(i)->GetDisplayName();
  return CString();
}

// Clearing first prevents duplicates on a repeated refresh. It also loses the selection, so
// ReflectDevice has to follow.
void CCaptureSource2Controller::PopulateDeviceCombo() {
  UControllerControls::ResetContent(mDevice);
  AddShownDevices(GetCatalog());
}

void CCaptureSource2Controller::ReflectDevice() {
  // A name that is not in the list, such as that of an unplugged device, leaves the combo without
  // a selection; the source keeps the name.
  if (GetSource()) UControllerControls::SelectText(mDevice, GetSource()->GetName(), false);
}

void CCaptureSource2Controller::EnterDevice() {
  CString name;
  // Without a selection the source is left as it is, rather than given an empty name.
  if (!GetSource() || !UControllerControls::GetSelectedText(mDevice, name)) return;
  if (!GetSource()->SetName(name)) ReflectDevice();
}

void CCaptureSource2Controller::Refresh() {
  // Both calls are virtual, so a derived class's own list and its dependent controls are refreshed
  // here too.
  PopulateDeviceCombo();
  ReflectDevice();
}

bool CCaptureSource2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CNamedObject::kNameChanged) {
    ReflectDevice();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

// Sound inputs.

CAudioSource2Controller::CAudioSource2Controller() {
  // Replaces the wider type set by the base constructor; the unchecked cast in GetAudioSource
  // relies on it.
  SetAcceptedType(CAudioSource2::kType);
  mCatalog.Attach(this, CAudioDevicesInfo::sInfo);
}

CAudioSource2* CAudioSource2Controller::GetAudioSource() const { return static_cast<CAudioSource2*>(GetObject()); }

// Also null when the current device is of another kind, as with a camcorder chosen in the DV
// controller.
CAudioCaptureDevice2* CAudioSource2Controller::GetAudioDevice() { return AsAudio(GetDevice()); }

void CAudioSource2Controller::SetMoreControls(CComboBox* connector, CButton* autoVolume, CButton* manualVolume,
                                              CSliderCtrl* volume) {
  mConnector = connector;
  mAuto = autoVolume;
  mManual = manualVolume;
  mVolume = volume;
  // The slider needs its window by now, because SetSliderRange skips a control without one.
  // EnterVolume clamps to this same range.
  UControllerControls::SetSliderRange(mVolume, 0, 100);
}

bool CAudioSource2Controller::ShowDevice(CCaptureDevice2* device) {
  CAudioCaptureDevice2* audio = AsAudio(device);
  return audio && audio->IsActivated() && audio->GetConnectorCount() > 0;
}

void CAudioSource2Controller::FillConnectors(CAudioCaptureDevice2* device) {
  // The list is emptied before the null test, so losing the device does not leave its connectors
  // on offer.
  UControllerControls::ResetContent(mConnector);
  if (!device) return;
  for (int i = 0; i < device->GetConnectorCount(); ++i)
    UControllerControls::AddItem(mConnector, device->GetConnector(i)->GetName());
}

void CAudioSource2Controller::PopulateConnectorCombo() { FillConnectors(GetAudioDevice()); }

void CAudioSource2Controller::ShowPortAndVolume(bool show) {
  UControllerControls::Show(mPortLabel, show);
  UControllerControls::Show(mVolumeLabel, show);
  UControllerControls::Show(mConnector, show);
  UControllerControls::Show(mAuto, show);
  UControllerControls::Show(mManual, show);
  // The slider has a condition of its own: with show true and automatic volume on, the labels,
  // connector list and buttons appear but the slider stays hidden.
  UControllerControls::Show(mVolume, show && GetAudioSource() && !GetAudioSource()->GetAutoVolume());
}

// The connectors belong to the device, so a new device means a refilled connector list, and the
// stored connector can be selected after that.
void CAudioSource2Controller::ReflectDevice() {
  CCaptureSource2Controller::ReflectDevice();
  CAudioCaptureDevice2* device = GetAudioDevice();
  ShowPortAndVolume(device && device->GetConnectorCount() > 0);
  PopulateConnectorCombo();
  ReflectConnector();
}

void CAudioSource2Controller::ReflectConnector() {
  if (GetAudioSource()) UControllerControls::SelectText(mConnector, GetAudioSource()->GetConnector(), false);
}

void CAudioSource2Controller::EnterConnector() {
  CString name;
  if (!GetAudioSource() || !UControllerControls::GetSelectedText(mConnector, name)) return;
  if (!GetAudioSource()->SetConnector(name)) ReflectConnector();
}

void CAudioSource2Controller::ReflectAutoVolume() {
  CAudioSource2* source = GetAudioSource();
  if (!source) return;
  UControllerControls::SetCheck(mAuto, source->GetAutoVolume());
  UControllerControls::SetCheck(mManual, !source->GetAutoVolume());
  UControllerControls::Show(mVolume, !source->GetAutoVolume());
}

void CAudioSource2Controller::EnterAutoVolume(bool autoVolume) {
  // An accepted change is not drawn here; kAutoVolumeChanged in Respond leads to
  // ReflectAutoVolume.
  if (GetAudioSource() && !GetAudioSource()->SetAutoVolume(autoVolume)) ReflectAutoVolume();
}

void CAudioSource2Controller::ReflectVolume() {
  if (GetAudioSource()) UControllerControls::SetSliderPos(mVolume, GetAudioSource()->GetVolume());
}

void CAudioSource2Controller::EnterVolume() {
  int position = 0;
  if (!GetAudioSource() || !UControllerControls::GetSliderPos(mVolume, position)) return;
  // The clamp must precede the cast to unsigned char, where -1 would turn into 255 and 300 into
  // 44.
  if (position < 0) position = 0;
  if (position > 100) position = 100;
  if (!GetAudioSource()->SetVolume(static_cast<unsigned char>(position))) ReflectVolume();
}

// A device that GetDevice still finds is kept. Otherwise the first shown name of the main
// catalogue is taken, which is empty when nothing qualifies, and HotPlugAddDevice looks for
// exactly that empty name. The connector comes last because it depends on the device.
void CAudioSource2Controller::SetDefault() {
  CAudioSource2* source = GetAudioSource();
  if (!source) return;
  if (!GetDevice()) source->SetName(GetFirstShownName(GetCatalog()));
  SetDefaultConnector();
}

// A stored connector that the device has is left alone. Failing that, a close match for "mic" is
// preferred, then connector 0, which exists because a count of zero has already returned.
void CAudioSource2Controller::SetDefaultConnector() {
  CAudioSource2* source = GetAudioSource();
  CAudioCaptureDevice2* device = GetAudioDevice();
  if (!source || !device || device->GetConnectorCount() == 0) return;
  if (device->Find(source->GetConnector())) return;
  CAudioCaptureConnector2* connector = device->FindClose("mic");
  if (!connector) connector = device->GetConnector(0);
  source->SetConnector(connector->GetName());
}

void CAudioSource2Controller::HotPlugAddDevice(CCaptureDevice2*) {
  // Only an empty name is filled in, so a newly plugged device does not displace a named one that
  // happens to be absent. The list is refreshed in both cases.
  if (GetSource() && GetSource()->GetName().IsEmpty()) SetDefault();
  Refresh();
}

void CAudioSource2Controller::HotPlugRemoveDevice(CCaptureDevice2* device) {
  // Removing some other device leaves the source untouched. Even for its own device, SetDefault
  // changes the name only once GetDevice no longer finds it.
  if (device && GetSource() && device->GetDisplayName() == GetSource()->GetName()) SetDefault();
  Refresh();
}

bool CAudioSource2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  // The pointer is used as a device under the two device messages alone; for other messages the
  // converted value goes unused. The sender is not compared, so a second catalogue's messages take
  // the same path.
  auto* device = static_cast<CCaptureDevice2*>(const_cast<void*>(q));
  if (message == CDevicesInfo::kDeviceArrivedMessage) {
    HotPlugAddDevice(device);
    return true;
  }
  if (message == CDevicesInfo::kDeviceRemovedMessage) {
    HotPlugRemoveDevice(device);
    return true;
  }
  return CCaptureSource2Controller::ListenToMessage(message, p, q);
}

void CAudioSource2Controller::Refresh() {
  // This already fills the connectors through the virtual ReflectDevice. Filling them again below
  // gives the same list, as FillConnectors clears it first.
  CCaptureSource2Controller::Refresh();
  PopulateConnectorCombo();
  ReflectConnector();
  ReflectAutoVolume();
  ReflectVolume();
}

char* CAudioSource2Controller::GetText() {
  CAudioSource2* source = GetAudioSource();
  if (!source) return UStringBuffer::Text("");
  CString text = source->GetName() + "-" + source->GetConnector();
  return UStringBuffer::Text(text.c_str());
}

bool CAudioSource2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CAudioSource2::kConnectorChanged:
      ReflectConnector();
      return true;
    case CAudioSource2::kAutoVolumeChanged:
      ReflectAutoVolume();
      return true;
    case CAudioSource2::kVolumeChanged:
      ReflectVolume();
      return true;
    case CNamedObject::kNameChanged:
      // The connector is settled for the new device before ReflectDevice refills the list and
      // selects it; in the other order the selection would search for the previous device's
      // connector.
      SetDefaultConnector();
      ReflectDevice();
      return true;
    default:
      return CCaptureSource2Controller::Respond(code, sender, value1, value2);
  }
}

// Sound of DV recordings.

CDvAudioSource2Controller::CDvAudioSource2Controller() { mVideoCatalog.Attach(this, CVideoDevicesInfo::sInfo); }

bool CDvAudioSource2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  // Each link tests the dying address for itself, so passing the message on lets the base class
  // check the sound catalogue.
  if (message == kBroadcasterDyingMessage) mVideoCatalog.Forget(p);
  return CAudioSource2Controller::ListenToMessage(message, p, q);
}

bool CDvAudioSource2Controller::ShowDevice(CCaptureDevice2* device) {
  // Cameras are judged here completely: one that is not DV is refused and does not go on to the
  // sound input rule.
  if (CVideoCaptureDevice2* video = AsVideo(device)) return video->IsActivated() && video->GetIsDv();
  return CAudioSource2Controller::ShowDevice(device);
}

CCaptureDevice2* CDvAudioSource2Controller::GetDevice() {
  // Sound inputs come first, so a name present in both catalogues means the sound input.
  if (CCaptureDevice2* device = CAudioSource2Controller::GetDevice()) return device;
  if (!mVideoCatalog.Get() || !GetSource()) return nullptr;
  CCaptureDevice2* device = mVideoCatalog.Get()->Find(GetSource()->GetName());
  return device && ShowDevice(device) ? device : nullptr;
}

void CDvAudioSource2Controller::PopulateDeviceCombo() {
  // The base call has to come first because it clears the list; the camcorders are then added to
  // the sound inputs.
  CAudioSource2Controller::PopulateDeviceCombo();
  AddShownDevices(mVideoCatalog.Get());
}

void CDvAudioSource2Controller::PopulateConnectorCombo() { FillConnectors(GetAudioDevice()); }

void CDvAudioSource2Controller::SetDefaultConnector() {
  CCaptureDevice2* device = GetDevice();
  if (!device || !GetAudioSource()) return;
  if (AsAudio(device)) {
    CAudioSource2Controller::SetDefaultConnector();
    return;
  }
  // Clears a connector left over from an earlier sound input. With no device at all the method has
  // returned, and the stored connector stays.
  GetAudioSource()->SetConnector("");
}

// Cameras and camcorders.

CVideoSource2Controller::CVideoSource2Controller() {
  SetAcceptedType(CVideoSource2::kType);
  mCatalog.Attach(this, CVideoDevicesInfo::sInfo);
}

bool CVideoSource2Controller::ShowDevice(CCaptureDevice2* device) {
  CVideoCaptureDevice2* video = AsVideo(device);
  return video && video->GetSizeCount() > 0 && video->IsActivated();
}

char* CVideoSource2Controller::GetText() {
  return UStringBuffer::Text(GetSource() ? GetSource()->GetName().c_str() : "");
}

CDvSource2Controller::CDvSource2Controller() {
  SetAcceptedType(CVideoSource2::kType);
  // Read only: the recorder controller that owns this one follows the
  // devices; the link is kept only to learn when the catalogue goes.
  mCatalog.Attach(this, CVideoDevicesInfo::sInfo);
}

bool CDvSource2Controller::ShowDevice(CCaptureDevice2* device) {
  CVideoCaptureDevice2* video = AsVideo(device);
  // Unlike CVideoSource2Controller, this does not ask for capture sizes, so a DV device that
  // reports none is still offered.
  return video && video->GetIsDv() && video->IsActivated();
}

char* CDvSource2Controller::GetText() { return UStringBuffer::Text(GetSource() ? GetSource()->GetName().c_str() : ""); }
