// The camera recorders: one camera or two (left and right, for 3-D), webcam
// or DV. Only what the chosen device offers is offered: sizes from the
// device, frame rates from the chosen size; when the device or the size
// changes, the stored values move to ones the device can do. All of them
// follow cameras plugged in or removed.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"
#include "studioui/controllers/CaptureSourceControllers.h"

class CButton;
class CComboBox;
class CDvRecording;
class CPanel;
class CVideoCaptureDevice2;
class CVideoCaptureSize2;
class CVideoRecorder2;
class CVideoRecorder3d2;
class CVideoSource2;

class CVideoHotPlugController : public CObjectController2 {
 public:
  CVideoHotPlugController();

  void SetObjectSelf(CPersistObject* object) override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  virtual void SetVideoSource(CVideoSource2* source);
  // The catalogue's camera of the source's name, when activated.
  virtual CVideoCaptureDevice2* GetCaptureDevice();
  virtual void HotPlugAddDevice(CCaptureDevice2* device);
  virtual void HotPlugRemoveDevice(CCaptureDevice2* device);
  virtual void RefreshSource() {}

  CVideoSource2* GetVideoSource() const { return mVideoSource; }
  CDevicesInfo* GetCatalog() const { return mCatalog.Get(); }

 protected:
  CVideoRecorder2* GetRecorder() const;
  // The camera of that name in the catalogue; activation not tested.
  CVideoCaptureDevice2* FindCamera(CVideoSource2* source) const;
  // Two cameras chosen again: both present keep everything; with one the
  // other's name is cleared and only the present one is on. False when
  // neither is present.
  bool KeepPresentCameras(CVideoRecorder3d2* recorder);
  // After a first camera was chosen: the left one on, the right one off.
  static void UseLeftCamera(CVideoRecorder3d2* recorder);
  // A camera's check box stored (the right or the left camera); false when
  // the recorder refused it.
  static bool StoreCameraCheck(CVideoRecorder3d2* recorder, CButton* box, bool right);
  // Moves the listening from one source to another, and forgets a source
  // that is destroyed (the recorder owns it).
  void Follow(CVideoSource2*& slot, CBroadcaster*& broadcaster, CVideoSource2* to);

  CVideoSource2* mVideoSource = nullptr;
  CBroadcaster* mVideoSourceBroadcaster = nullptr;
  // The right camera of the two-camera recorders.
  CVideoSource2* mVideoSource2 = nullptr;
  CBroadcaster* mVideoSource2Broadcaster = nullptr;
  CDeviceCatalogLink mCatalog;
};

class CVideoRecorder2Controller : public CVideoHotPlugController {
 public:
  CVideoRecorder2Controller();

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetDefault() override;
  void Refresh() override;
  // "device, W x H, R fps".
  char* GetText() override;
  void SetVideoSource(CVideoSource2* source) override;
  void RefreshSource() override;

  void SetControls(CComboBox* device, CButton* more, CComboBox* size, CComboBox* frameRate, CButton* captureAudio,
                   CButton* timeStamp);
  void SetPanels(CPanel* audioPanel);

  virtual void RefreshSize();
  virtual void RefreshFrameRate();
  virtual void PopulateSizeCombo();
  virtual void PopulateFrameRateCombo();
  virtual CVideoCaptureSize2* GetCaptureSize();
  virtual void ReflectDevice();
  virtual void ReflectAdvancedSettings();
  virtual void ReflectSize();
  virtual void ReflectFrameRate();
  virtual void ReflectCaptureAudio();
  virtual void ReflectAddTimeStamp();
  virtual void SetDefaultSize();
  virtual void SetDefualtFrameRate();
  // The device's size closest to the given one (least sum of the width and
  // height differences; the first of equal ones); false without sizes.
  virtual bool FindBestSize(USHORT& width, USHORT& height);
  // The size's rate nearest to the given one (the first of equal ones). A
  // rate below 10 is raised: then only rates of 10 or more count while the
  // size has any. False without rates.
  virtual bool FindBestFrameRate(double& rate);

  void EnterDevice();
  void EnterSize();
  void EnterFrameRate();
  void EnterCaptureAudio();
  void EnterAddTimeStamp();

  static CString GetSizeText(USHORT width, USHORT height);
  static CString GetFrameRateText(double rate);
  // The rule of FindBestFrameRate over any list of rates.
  static bool FindNearestRate(const double* rates, int count, double& rate);
  CVideoSource2Controller& GetSourceController() { return mSourceController; }

 protected:
  // The sizes of one device, or of the first that the second offers too.
  void SizesOf(CVideoCaptureDevice2* device, CVideoCaptureDevice2* also, CComboBox* list, bool& found, USHORT& width,
               USHORT& height);

  CVideoSource2Controller mSourceController;
  CButton* mMore = nullptr;
  CComboBox* mSize = nullptr;
  CComboBox* mFrameRate = nullptr;
  CButton* mCaptureAudio = nullptr;
  CButton* mTimeStamp = nullptr;
  CPanel* mAudioPanel = nullptr;
};

class CVideoRecorder3d2Controller : public CVideoRecorder2Controller {
 public:
  CVideoRecorder3d2Controller();

  void SetObjectSelf(CPersistObject* object) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetDefault() override;
  void Refresh() override;
  // "left device, W x H R" (no "fps").
  char* GetText() override;
  void RefreshSource() override;
  void HotPlugRemoveDevice(CCaptureDevice2* device) override;
  // While the camera is on.
  CVideoCaptureDevice2* GetCaptureDevice() override;
  void PopulateSizeCombo() override;
  void PopulateFrameRateCombo() override;
  void SetDefaultSize() override;
  void SetDefualtFrameRate() override;

  void SetMoreControls(CComboBox* rightDevice, CButton* rightMore, CButton* leftOn, CButton* rightOn);
  void SetMorePanels(CPanel* panel3d);
  void SetVideoSource2(CVideoSource2* source);

  virtual CVideoCaptureDevice2* GetCaptureDevice2();
  virtual CVideoCaptureSize2* GetCaptureSize2();
  virtual void ReflectDevice2();
  virtual void ReflectAdvancedSettings2();
  virtual void Reflect3d();
  virtual void ReflectLeftOn();
  virtual void ReflectRightOn();

  void EnterDevice2();
  void EnterVideoSource1Check();
  void EnterVideoSource2Check();

 private:
  CVideoRecorder3d2* GetRecorder3d() const;
  // The rates of the left size (the right's without one), restricted to
  // those of the right size when both are there.
  std::vector<double> CommonRates();

  CVideoSource2Controller mSourceController2;
  CButton* mMore2 = nullptr;
  CButton* mLeftOn = nullptr;
  CButton* mRightOn = nullptr;
  CPanel* m3dPanel = nullptr;
};

class CDvRecorder2Controller : public CVideoHotPlugController {
 public:
  CDvRecorder2Controller();

  void SetDefault() override;
  // The video source's name.
  char* GetText() override;
  void SetVideoSource(CVideoSource2* source) override;
  void RefreshSource() override;

  void SetControls(CComboBox* device) { mSourceController.SetControls(device); }
  void EnterDevice() { mSourceController.EnterDevice(); }
  CDvSource2Controller& GetSourceController() { return mSourceController; }

 protected:
  CDvSource2Controller mSourceController;
};

class CDvRecorder3d2Controller : public CDvRecorder2Controller {
 public:
  CDvRecorder3d2Controller();

  void SetObjectSelf(CPersistObject* object) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetDefault() override;
  void Refresh() override;
  void RefreshSource() override;
  void HotPlugRemoveDevice(CCaptureDevice2* device) override;
  CVideoCaptureDevice2* GetCaptureDevice() override;

  void SetMoreControls(CComboBox* rightDevice, CButton* leftOn, CButton* rightOn);
  void SetVideoSource2(CVideoSource2* source);
  virtual CVideoCaptureDevice2* GetCaptureDevice2();
  virtual void ReflectLeftOn();
  virtual void ReflectRightOn();
  void EnterDevice2() { mSourceController2.EnterDevice(); }
  void EnterVideoSource1Check();
  void EnterVideoSource2Check();

 private:
  CVideoRecorder3d2* GetRecorder3d() const;

  CDvSource2Controller mSourceController2;
  CButton* mLeftOn = nullptr;
  CButton* mRightOn = nullptr;
};

class CDvRecordingController : public CObjectController2 {
 public:
  CDvRecordingController();

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  char* GetText() override;

  void SetControls(CButton* recordToTape, CButton* recordToFile) {
    mRecordToTape = recordToTape;
    mRecordToFile = recordToFile;
  }
  // Panels that matter only while recording to a file.
  void SetPanels(CPanel* first, CPanel* second) {
    mPanel1 = first;
    mPanel2 = second;
  }
  virtual void ReflectRecordToTape();
  virtual void ReflectRecordToFile();
  void EnterRecordToTapeCheck();
  void EnterRecordToFileCheck();

 private:
  CDvRecording* GetRecording() const;

  CButton* mRecordToTape = nullptr;
  CButton* mRecordToFile = nullptr;
  CPanel* mPanel1 = nullptr;
  CPanel* mPanel2 = nullptr;
};
