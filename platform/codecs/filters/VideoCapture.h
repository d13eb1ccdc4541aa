// The video capture source: a camera seen through V4L2, bound from the video
// input category by its moniker, which hands it the device file in
// "DevicePath" (IPersistPropertyBag::Load). Loading opens the device and
// reads what it offers; a file that is no V4L2 capture device, or one that
// offers no picture layout listed below, fails the load, and with it the
// binding.
//
// One output pin, "Capture", a live source: pictures only while the graph
// runs, stamped with the stream time of their arrival (counted in frame
// times without a clock). It answers IAMStreamConfig (one capability per
// layout, size and frame-time range, with a 128-byte VIDEO_STREAM_CONFIG_CAPS;
// SetFormat chooses the type offered first and the frame time asked of the
// device), IAMStreamControl and IAMBufferNegotiation.
//
// Layouts: YUYV, UYVY, YVYU as YUY2, UYVY, YVYU; YUV 4:2:0 planar as I420,
// YVU as YV12, NV12; BGR24 and BGR32 as bottom-up RGB24 and RGB32; Motion JPEG
// as 'MJPG'. Multi-planar and read-only devices are refused.
//
// The device is reached through CaptureDevice, so that tests can stand a
// device of their own in (CreateOver). Threads: the pin streams on its own
// worker; the configuration comes from the graph's thread under the filter
// lock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/codecs/filters/StreamControl.h"
#include "platform/com/automation.h"
#include "platform/dshow/base/source.h"
#include "platform/dshow/controls.h"

namespace codecs {

// One picture layout, size and frame-time range a device offers.
struct CaptureFormat {
  GUID subtype;
  LONG width;
  LONG height;
  REFERENCE_TIME frameTime;     // the fastest the device offers: the default
  REFERENCE_TIME maxFrameTime;  // the slowest
};

// A capture device: what it offers, and pictures in the layout of the media
// type (bottom-up RGB, planes one after the other, no padding).
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  virtual const std::vector<CaptureFormat>& Formats() const = 0;
  // Starts capturing one of Formats() at the frame time asked.
  virtual HRESULT Start(const CaptureFormat& format, REFERENCE_TIME frameTime) = 0;
  // The next picture into `buffer`: S_OK with its length, S_FALSE when none
  // came within `milliseconds`, an error when the device failed.
  virtual HRESULT Read(BYTE* buffer, LONG size, LONG* length, int milliseconds) = 0;
  virtual void Stop() = 0;
};

// Opens a device file; null with *result set when it cannot be used.
using CaptureDeviceOpener = std::unique_ptr<CaptureDevice> (*)(const std::string& path, HRESULT* result);

// The V4L2 device of a file (its errors: E_ACCESSDENIED, VFW_E_NO_CAPTURE_HARDWARE
// for a file that is no capture device, VFW_E_NO_ACCEPTABLE_TYPES).
std::unique_ptr<CaptureDevice> OpenV4l2Device(const std::string& path, HRESULT* result);

// The "DevicePath" text of a device moniker's bag (E_INVALIDARG when empty).
HRESULT ReadDevicePath(IPropertyBag* bag, std::string* path);

// The media type of a format (VIDEOINFOHEADER) at a frame time.
HRESULT CaptureMediaType(const CaptureFormat& format, REFERENCE_TIME frameTime, CMediaType* type);
// The bytes of one picture of that format (for MJPG: the most it may take).
LONG CapturePictureSize(const CaptureFormat& format);

class CVideoCaptureSource;

class CVideoCapturePin final : public CCaptureStream, public IAMStreamConfig {
 public:
  CVideoCapturePin(HRESULT* result, CVideoCaptureSource* filter);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // The chosen format first, then each capability in the device's order.
  HRESULT GetMediaType(int position, CMediaType* type) override;
  // A type of one of the device's formats, its frame time within their range.
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadDestroy() override;
  HRESULT FillBuffer(IMediaSample* sample) override;

  // IAMStreamConfig
  HRESULT SetFormat(AM_MEDIA_TYPE* type) override;
  HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
  HRESULT GetNumberOfCapabilities(int* count, int* size) override;
  HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

 private:
  // The format and frame time of a type, or false.
  bool FindFormat(const AM_MEDIA_TYPE& type, CaptureFormat* format, REFERENCE_TIME* frameTime) const;

  CVideoCaptureSource* m_source;
  CMediaType m_chosen;  // set by SetFormat; empty: the first capability
  REFERENCE_TIME m_frameTime = 0;
  LONGLONG m_frames = 0;
};

class CVideoCaptureSource final : public CSource, public IPersistPropertyBag {
 public:
  CVideoCaptureSource(IUnknown* outer, HRESULT* result, CaptureDeviceOpener opener);
  ~CVideoCaptureSource() override;
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  // The same filter over the devices another opener gives.
  static CUnknown* CreateOver(IUnknown* outer, HRESULT* result, CaptureDeviceOpener opener);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT GetClassID(CLSID* clsid) override { return CSource::GetClassID(clsid); }

  // IPersistPropertyBag: "DevicePath" names the device file.
  HRESULT InitNew() override { return S_OK; }
  HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
  HRESULT Save(IPropertyBag*, BOOL, BOOL) override { return E_NOTIMPL; }

  // The device's formats; empty before a load.
  const std::vector<CaptureFormat>& Formats() const;
  CaptureDevice* Device() const { return m_device.get(); }

 private:
  CaptureDeviceOpener m_opener;
  std::unique_ptr<CaptureDevice> m_device;
  CVideoCapturePin* m_pin;  // the filter's stream: CSource deletes it
};

}  // namespace codecs
