// Choosing a capture device from the engine's device catalogues: cameras, DV
// camcorders and sound inputs with their input connector and level. The
// lists hold only the devices that suit the source, and follow devices that
// are plugged in or removed while they are shown.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "platform/mfc/CString.h"

class CAudioCaptureDevice2;
class CAudioSource2;
class CButton;
class CCaptureDevice2;
class CCaptureSource2;
class CComboBox;
class CDevicesInfo;
class CSliderCtrl;
class CStatic;

// A device catalogue a controller reads: forgotten when the catalogue goes,
// so that a controller never touches an engine that has been shut down.
class CDeviceCatalogLink {
 public:
  CDeviceCatalogLink() = default;
  CDeviceCatalogLink(const CDeviceCatalogLink&) = delete;
  CDeviceCatalogLink& operator=(const CDeviceCatalogLink&) = delete;

  void Attach(CListener* owner, CDevicesInfo* catalog);
  // True when the dying broadcaster was the catalogue.
  bool Forget(const void* dying);
  bool Is(const void* sender) const { return sender && sender == mBroadcaster; }
  CDevicesInfo* Get() const { return mCatalog; }

 private:
  CDevicesInfo* mCatalog = nullptr;
  CBroadcaster* mBroadcaster = nullptr;
};

class CCaptureSource2Controller : public CObjectController2 {
 public:
  CCaptureSource2Controller();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  void SetControls(CComboBox* device) { mDevice = device; }
  // The catalogue's device of the source's name when ShowDevice takes it.
  virtual CCaptureDevice2* GetDevice();
  virtual void PopulateDeviceCombo();
  // Whether the device belongs in the list; here: activated.
  virtual bool ShowDevice(CCaptureDevice2* device);
  virtual void ReflectDevice();
  void EnterDevice();

  CDevicesInfo* GetCatalog() const { return mCatalog.Get(); }
  CComboBox* GetDeviceCombo() const { return mDevice; }
  // The name of the catalogue's first device that ShowDevice takes; empty
  // when there is none.
  CString GetFirstShownName(CDevicesInfo* catalog);

 protected:
  CCaptureSource2* GetSource() const;
  // Adds the name of every device of the catalogue that ShowDevice takes.
  void AddShownDevices(CDevicesInfo* catalog);

  CDeviceCatalogLink mCatalog;
  CComboBox* mDevice = nullptr;
};

class CAudioSource2Controller : public CCaptureSource2Controller {
 public:
  CAudioSource2Controller();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetDefault() override;
  void Refresh() override;
  // Device name, "-" and connector name.
  char* GetText() override;
  // Activated and with at least one connector.
  bool ShowDevice(CCaptureDevice2* device) override;
  void ReflectDevice() override;

  // The slider's range becomes 0 to 100.
  void SetMoreControls(CComboBox* connector, CButton* autoVolume, CButton* manualVolume, CSliderCtrl* volume);
  void SetMoreStatics(CStatic* portLabel, CStatic* volumeLabel) {
    mPortLabel = portLabel;
    mVolumeLabel = volumeLabel;
  }

  virtual void PopulateConnectorCombo();
  virtual void SetDefaultConnector();
  virtual void HotPlugAddDevice(CCaptureDevice2* device);
  virtual void HotPlugRemoveDevice(CCaptureDevice2* device);

  void ReflectConnector();
  void EnterConnector();
  void ReflectAutoVolume();
  void EnterAutoVolume(bool autoVolume);
  void ReflectVolume();
  void EnterVolume();

 protected:
  CAudioSource2* GetAudioSource() const;
  // The current device when it is a sound input.
  CAudioCaptureDevice2* GetAudioDevice();
  // The connectors of the current device, or none.
  void FillConnectors(CAudioCaptureDevice2* device);
  void ShowPortAndVolume(bool show);

  CStatic* mPortLabel = nullptr;
  CComboBox* mConnector = nullptr;
  CStatic* mVolumeLabel = nullptr;
  CButton* mAuto = nullptr;
  CButton* mManual = nullptr;
  CSliderCtrl* mVolume = nullptr;
};

// Sound of a DV recording: a sound input or a DV camcorder's own sound.
class CDvAudioSource2Controller : public CAudioSource2Controller {
 public:
  CDvAudioSource2Controller();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  CCaptureDevice2* GetDevice() override;
  void PopulateDeviceCombo() override;
  // A sound input: activated with connectors; a camera: activated and DV.
  bool ShowDevice(CCaptureDevice2* device) override;
  // Port and volume stay those of a sound input (a camcorder has none).
  void PopulateConnectorCombo() override;
  // A camcorder has no connector.
  void SetDefaultConnector() override;

 private:
  CDeviceCatalogLink mVideoCatalog;
};

class CVideoSource2Controller : public CCaptureSource2Controller {
 public:
  CVideoSource2Controller();
  // Activated and with at least one capture size.
  bool ShowDevice(CCaptureDevice2* device) override;
  char* GetText() override;
};

class CDvSource2Controller : public CCaptureSource2Controller {
 public:
  CDvSource2Controller();
  // Activated DV devices only.
  bool ShowDevice(CCaptureDevice2* device) override;
  char* GetText() override;
};
