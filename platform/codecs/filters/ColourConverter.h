// "Color Space Converter": the last-resort converter between a decoder and a
// renderer. Input "Input": planar 4:2:0 pictures (I420 or YV12, with a
// VIDEOINFOHEADER); output "XForm Out": the same picture size as I420, YUY2,
// RGB32 or RGB24 (see ffmpeg/Pictures.h). Each sample is converted into a
// buffer of its own on the upstream streaming thread, keeping its times.
#pragma once

#include <vector>

#include "platform/dshow/base/filter.h"

namespace codecs {

inline constexpr CLSID CLSID_Colour = com::MakeGuid("1643E180-90F5-11CE-97D5-00AA0055595A");

class CColourConverter;

class CColourInputPin final : public CBaseInputPin {
 public:
  CColourInputPin(CColourConverter* filter, CCritSec* lock, HRESULT* result);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT BreakConnect() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CColourConverter* m_converter;
};

class CColourOutputPin final : public CBaseOutputPin {
 public:
  CColourOutputPin(CColourConverter* filter, CCritSec* lock, HRESULT* result);
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 private:
  CColourConverter* m_converter;
};

class CColourConverter final : public CBaseFilter {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CColourConverter(IUnknown* outer, HRESULT* result);
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;

 private:
  friend class CColourInputPin;
  friend class CColourOutputPin;
  CCritSec m_lock;
  CColourInputPin m_input;
  CColourOutputPin m_output;
  std::vector<CMediaType> m_outTypes;
  int m_outFormat = 0;
  int m_width = 0, m_height = 0;
  bool m_yv12 = false;
};

}  // namespace codecs
