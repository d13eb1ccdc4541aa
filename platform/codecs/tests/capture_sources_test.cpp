// The capture sources: the video source over a stand-in device (its types,
// capabilities, chosen format, pictures and stream control), V4L2 refusing
// files that are no capture device, and the sound source over ALSA, bound
// through the device enumerator, on a capture device a generated ALSA
// configuration makes of a tone file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/codecs/filters/AudioCapture.h"
#include "platform/codecs/filters/VideoCapture.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/codecs/testing/CaptureDevices.h"
#include "platform/com/propertybag.h"
#include "platform/dshow/base/factory.h"
#include "platform/win32/testing/TempHome.h"

namespace {

using codecs::CaptureFormat;
using codecs::testing::As;
using codecs::testing::Pins;
using com::Ptr;

using codecs::testing::k30;
using codecs::testing::k5;
using codecs::testing::StandInCamera;

// An empty path writes no DevicePath value at all, so the bag stands for a device that names none;
// the load tests expect E_INVALIDARG for such a bag.
Ptr<IPropertyBag> BagOf(const std::string& path) {
  com::CPropertyBag* bag = com::CPropertyBag::Create();
  if (!path.empty()) bag->WriteText("DevicePath", path);
  // The Ptr takes a reference of its own before the creation reference is given back. The other
  // way round the count could reach zero and the bag would be gone before it is returned.
  Ptr<IPropertyBag> held(bag);
  bag->Release();
  return held;
}

// A video source over the stand-in, loaded from `path`.
Ptr<IBaseFilter> StandInSource(const std::string& path, HRESULT* load) {
  // The result of Load goes to `load`, and the filter is returned even when Load failed, so a
  // caller has to look at `load` before using the filter.
  HRESULT hr = S_OK;
  CUnknown* made = codecs::CVideoCaptureSource::CreateOver(nullptr, &hr, &StandInCamera::Open);
  // A temporary reference keeps the new object alive while the filter interface is queried. Once
  // it is released, `filter` is the owner; had the query failed, that release would let the object
  // go instead of leaking it.
  made->NonDelegatingAddRef();
  Ptr<IBaseFilter> filter;
  filter.QueryFrom(made->GetInner(), IID_IBaseFilter);
  made->NonDelegatingRelease();
  *load = As<IPersistPropertyBag>(filter.get(), IID_IPersistPropertyBag)->Load(BagOf(path).get(), nullptr);
  return filter;
}

// Plain copies of the fields the tests compare, so they stay valid after the media type they came
// from is deleted.
struct VideoType {
  GUID subtype;
  LONG width, height;
  REFERENCE_TIME frameTime;
};

// The format block must hold a VIDEOINFOHEADER, which the cast takes for granted. The height keeps
// its sign: for RGB, positive means bottom-up and negative means top-down.
VideoType Describe(const AM_MEDIA_TYPE& type) {
  const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
  return {type.subtype, info->bmiHeader.biWidth, info->bmiHeader.biHeight, info->AvgTimePerFrame};
}

// Drains a fresh enumerator of the pin, so the result shows the types and their order at the time
// of the call. Calling it again after SetFormat shows the changed list.
std::vector<VideoType> Offered(IPin* pin) {
  std::vector<VideoType> out;
  Ptr<IEnumMediaTypes> types;
  pin->EnumMediaTypes(types.Receive());
  AM_MEDIA_TYPE* type = nullptr;
  // Next gives S_OK when it fetched the one type asked for and S_FALSE at the end, which ends the
  // loop.
  while (types->Next(1, &type, nullptr) == S_OK) {
    out.push_back(Describe(*type));
    // Next allocates the type and its format block for the caller. Describe has copied the fields
    // by now, so both can be freed.
    DeleteMediaType(type);
  }
  return out;
}

// Takes one pin through its whole format life: the list the device gives, the capability records,
// a choice by SetFormat, and types it has to refuse. The counts build on each other, so the order
// of the steps matters.
TEST(VideoCaptureSource, OffersTheDevicesFormatsAsCapabilities) {
  HRESULT load = E_FAIL;
  Ptr<IBaseFilter> source = StandInSource("/dev/video0", &load);
  ASSERT_EQ(load, S_OK);
  auto outputs = Pins(source.get(), PINDIR_OUTPUT);
  ASSERT_EQ(outputs.size(), 1u);
  PIN_INFO info{};
  outputs[0]->QueryPinInfo(&info);
  // QueryPinInfo hands out the filter with a reference added, which would keep the source alive
  // beyond the test if it were not released.
  info.pFilter->Release();
  EXPECT_EQ(com::Narrow(info.achName), "Capture");

  auto types = Offered(outputs[0].get());
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0].width, 640);
  EXPECT_EQ(types[1].subtype, MEDIASUBTYPE_YUY2);
  EXPECT_EQ(types[2].subtype, MEDIASUBTYPE_RGB24);
  EXPECT_EQ(types[2].height, 240) << "bottom-up RGB";

  auto config = As<IAMStreamConfig>(outputs[0].get(), IID_IAMStreamConfig);
  ASSERT_TRUE(config);
  int count = 0, size = 0;
  ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
  EXPECT_EQ(count, 3);
  // The size is that of VIDEO_STREAM_CONFIG_CAPS, the structure GetStreamCaps fills through its
  // BYTE pointer.
  EXPECT_EQ(size, 128) << "the record the capture wrappers read";
  AM_MEDIA_TYPE* type = nullptr;
  VIDEO_STREAM_CONFIG_CAPS caps{};
  // Index 1 is the 320x240 YUY2 format. The shortest frame interval means the highest rate, so the
  // minimum is k30 and the maximum is k5.
  ASSERT_EQ(config->GetStreamCaps(1, &type, reinterpret_cast<BYTE*>(&caps)), S_OK);
  EXPECT_EQ(caps.MinFrameInterval, k30);
  EXPECT_EQ(caps.MaxFrameInterval, k5);
  EXPECT_EQ(caps.MaxOutputSize.cx, 320);
  // YUY2 takes two bytes a pixel: 320 * 240 * 2 = 153,600 bytes a picture.
  EXPECT_EQ(type->lSampleSize, 320u * 240 * 2);

  // 320x240 at 15 pictures a second: offered first from now on.
  reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->AvgTimePerFrame = 666667;
  // AvgTimePerFrame counts units of 100 ns, so 10,000,000 / 666,667 gives about 15 pictures a
  // second, which lies inside the range from k30 to k5 read above.
  EXPECT_EQ(config->SetFormat(type), S_OK);
  auto chosen = Offered(outputs[0].get());
  // The chosen format is put in front of the device's three and replaces none of them, which makes
  // four.
  ASSERT_EQ(chosen.size(), 4u);
  EXPECT_EQ(chosen[0].width, 320);
  EXPECT_EQ(chosen[0].frameTime, 666667);
  AM_MEDIA_TYPE* current = nullptr;
  ASSERT_EQ(config->GetFormat(&current), S_OK);
  EXPECT_EQ(Describe(*current).frameTime, 666667);
  DeleteMediaType(current);

  // Refused: a rate outside the range, a size the device lacks, top-down RGB.
  struct Bad {
    // Index of the capability the refused type starts from; the fields after it overwrite the good
    // values, so a row is wrong in just one respect.
    int caps;
    LONG width, height;
    REFERENCE_TIME frameTime;
  } bad[] = {{1, 320, 240, 100000}, {1, 352, 288, k30}, {2, 320, -240, k30}};
  // In the first row 100,000 units of 100 ns would be 100 pictures a second, faster than k30
  // allows. The third row starts from the RGB24 capability, where a height of -240 asks for
  // top-down rows.
  for (const Bad& b : bad) {
    AM_MEDIA_TYPE* t = nullptr;
    // A fresh copy is fetched for each row, so what one row changed cannot make the next one fail.
    ASSERT_EQ(config->GetStreamCaps(b.caps, &t, reinterpret_cast<BYTE*>(&caps)), S_OK);
    auto* v = reinterpret_cast<VIDEOINFOHEADER*>(t->pbFormat);
    v->bmiHeader.biWidth = b.width;
    v->bmiHeader.biHeight = b.height;
    v->AvgTimePerFrame = b.frameTime;
    EXPECT_EQ(config->SetFormat(t), VFW_E_INVALIDMEDIATYPE) << b.width << "x" << b.height;
    // QueryAccept has to agree with SetFormat; otherwise a downstream filter could connect with a
    // type that SetFormat turns down.
    EXPECT_NE(outputs[0]->QueryAccept(t), S_OK);
    DeleteMediaType(t);
  }
  DeleteMediaType(type);
}

TEST(VideoCaptureSource, ALoadWithoutAUsableDeviceFails) {
  HRESULT load = S_OK;
  // The returned filter is dropped at the end of the statement, as just the load result is of
  // interest here.
  StandInSource("", &load);
  EXPECT_EQ(load, E_INVALIDARG) << "no device path";
  StandInSource("/dev/missing", &load);
  EXPECT_EQ(load, VFW_E_NO_CAPTURE_HARDWARE);

  // The V4L2 device: a plain file, a character device that is no camera, nothing.
  win32::testing::TempHome home;
  // The file bears the name of a video device, so a check that went by the name alone would be
  // fooled.
  std::ofstream(home.Path("video0")) << "USB Camera\n";
  for (const std::string& path : {home.Path("video0"), std::string("/dev/null"), home.Path("absent")}) {
    // Starts as a success code, so the FAILED check below holds only if the call itself reports
    // the error. /dev/null can be opened like a device, so its refusal has to come from a later
    // step than the opening.
    HRESULT hr = S_OK;
    EXPECT_EQ(codecs::OpenV4l2Device(path, &hr), nullptr) << path;
    EXPECT_TRUE(FAILED(hr)) << path;
  }
}

TEST(VideoCaptureSource, PicturesFlowWhileRunningAndStopOnRequest) {
  codecs::testing::RenderedGraph g;
  HRESULT load = E_FAIL;
  Ptr<IBaseFilter> source = StandInSource("/dev/video0", &load);
  ASSERT_EQ(load, S_OK);
  g.graph->AddFilter(source.get(), u"Video Capture");
  Ptr<IBaseFilter> sink;
  codecs::CNullRenderer* renderer =
      codecs::testing::AddNullRenderer(g.graph.get(), CLSID_VideoRenderer, u"Video Renderer", sink);
  // The list Pins returned is gone after this statement, so the raw pointer relies on `source`
  // holding on to its own pin; `source` has to outlive it.
  IPin* capture = Pins(source.get(), PINDIR_OUTPUT).at(0).get();
  auto config = As<IAMStreamConfig>(capture, IID_IAMStreamConfig);
  AM_MEDIA_TYPE* type = nullptr;
  VIDEO_STREAM_CONFIG_CAPS caps{};
  ASSERT_EQ(config->GetStreamCaps(1, &type, reinterpret_cast<BYTE*>(&caps)), S_OK);
  // Without this choice the connection would start from the first type offered, which is 640 wide;
  // the width of 320 checked after connecting shows that the choice was followed.
  ASSERT_EQ(config->SetFormat(type), S_OK);
  DeleteMediaType(type);
  ASSERT_EQ(g.graph->ConnectDirect(capture, Pins(sink.get(), PINDIR_INPUT).at(0).get(), nullptr), S_OK);
  EXPECT_EQ(Describe(renderer->ConnectedType()).width, 320);

  auto control = As<IMediaControl>(g.graph.get(), IID_IMediaControl);
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  // Polls up to 400 times at 5 ms, about 2 s, and returns the count reached either way. A stalled
  // stream thus fails the expectation instead of hanging the test.
  auto waitFor = [&](LONGLONG samples) {
    for (int i = 0; i < 400 && renderer->Samples() < samples; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return renderer->Samples();
  };
  EXPECT_GE(waitFor(5), 5);
  // What the device was started with has to match the connected type, not merely what the pin
  // reported.
  EXPECT_EQ(StandInCamera::last->started.width, 320);
  EXPECT_EQ(StandInCamera::last->startedFrameTime, k30);
  // Each picture arrives whole: 5 samples make 5 * 153,600 = 768,000 bytes.
  EXPECT_EQ(renderer->Bytes(), renderer->Samples() * 320 * 240 * 2);

  // Stream control: stopped now, nothing more arrives; started again, it flows.
  auto gate = As<IAMStreamControl>(capture, IID_IAMStreamControl);
  ASSERT_TRUE(gate);
  // A null time means at once, and FALSE asks for no extra sample after the stop.
  gate->StopAt(nullptr, FALSE, 0);
  // The first pause lets a picture already under way arrive before the count is taken. The 60 ms
  // after it are longer than one frame time at 30 pictures a second, about 33 ms, so a gate left
  // open would show in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  LONGLONG held = renderer->Samples();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(renderer->Samples(), held);
  gate->StartAt(nullptr, 0);
  EXPECT_GT(waitFor(held + 3), held);
  control->Stop();
}

// The sound source, on a capture device "hw:C,D" that a generated ALSA
// configuration reads from a stereo 16-bit tone file.
class AudioCaptureSource : public ::testing::Test {
 protected:
  // The first moniker of the sound input category, bound.
  Ptr<IBaseFilter> BindListed(HRESULT* hr) {
    // `hr` is written by BindToObject alone. On an earlier return it keeps the caller's value,
    // which is why the tests start it at E_FAIL.
    Ptr<ICreateDevEnum> devices;
    CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, devices.ReceiveVoid());
    Ptr<IEnumMoniker> monikers;
    Ptr<IBaseFilter> filter;
    // An empty category gives S_FALSE and no enumerator, which SUCCEEDED would let through;
    // comparing with S_OK catches it.
    if (!devices || devices->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, monikers.Receive(), 0) != S_OK)
      return filter;
    Ptr<IMoniker> moniker;
    if (monikers->Next(1, moniker.Receive(), nullptr) != S_OK) return filter;
    *hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid());
    return filter;
  }

  // The order of these members counts: `input` is given a path inside `home`, so `home` is
  // constructed first, and in the reverse order of destruction the graph goes before the device
  // and the folder.
  win32::testing::TempHome home;
  codecs::testing::ToneInput input{home.Path(""), "Line Input"};
  codecs::testing::RenderedGraph g;
};

// Binds the listed device, fixes its format and buffer size, then connects and runs it. Format and
// buffers are set before ConnectDirect because the connection settles the type and the allocator.
TEST_F(AudioCaptureSource, BindsTheListedDeviceAndCapturesItsSound) {
  HRESULT hr = E_FAIL;
  Ptr<IBaseFilter> source = BindListed(&hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(source);
  EXPECT_TRUE(Pins(source.get(), PINDIR_INPUT).empty()) << "a device without a mixer has no lines";
  IPin* capture = Pins(source.get(), PINDIR_OUTPUT).at(0).get();

  // PCM by rising rate, stereo before mono, 16 before 8 bits.
  Ptr<IEnumMediaTypes> types;
  capture->EnumMediaTypes(types.Receive());
  std::vector<std::tuple<DWORD, WORD, WORD>> offered;
  AM_MEDIA_TYPE* type = nullptr;
  while (types->Next(1, &type, nullptr) == S_OK) {
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
    offered.emplace_back(wave->nSamplesPerSec, wave->nChannels, wave->wBitsPerSample);
    DeleteMediaType(type);
  }
  // A rate has four entries, two channel counts by two sample sizes, so 36 entries are 9 rates.
  // Index 3 is the last entry of the lowest rate and index 35 the last of the highest.
  ASSERT_EQ(offered.size(), 36u);
  EXPECT_EQ(offered[0], std::make_tuple(8000u, WORD(2), WORD(16)));
  EXPECT_EQ(offered[3], std::make_tuple(8000u, WORD(1), WORD(8)));
  EXPECT_EQ(offered[35], std::make_tuple(96000u, WORD(1), WORD(8)));

  // The tone as 44100 Hz stereo 16-bit, in buffers of the size suggested.
  auto config = As<IAMStreamConfig>(capture, IID_IAMStreamConfig);
  CMediaType chosen;
  ASSERT_EQ(codecs::PcmMediaType({44100, 2, 16}, &chosen), S_OK);
  ASSERT_EQ(config->SetFormat(&chosen), S_OK);
  // Three buffers of 4410 frames at 4 bytes, 17,640 bytes or a tenth of a second each. The -1
  // values state no wish for alignment and prefix.
  ALLOCATOR_PROPERTIES suggested{3, 4410 * 4, -1, -1};
  ASSERT_EQ(As<IAMBufferNegotiation>(capture, IID_IAMBufferNegotiation)->SuggestAllocatorProperties(&suggested), S_OK);
  g.graph->AddFilter(source.get(), u"Audio Capture");
  Ptr<IBaseFilter> sink;
  codecs::CNullRenderer* renderer =
      codecs::testing::AddNullRenderer(g.graph.get(), CLSID_DSoundRender, u"Audio Renderer", sink);
  ASSERT_EQ(g.graph->ConnectDirect(capture, Pins(sink.get(), PINDIR_INPUT).at(0).get(), nullptr), S_OK);
  // Read after connecting, so these are the values agreed with the renderer and not an echo of the
  // suggestion.
  ALLOCATOR_PROPERTIES granted{};
  As<IAMBufferNegotiation>(capture, IID_IAMBufferNegotiation)->GetAllocatorProperties(&granted);
  EXPECT_EQ(granted.cBuffers, 3);
  EXPECT_EQ(granted.cbBuffer, 4410 * 4);

  auto control = As<IMediaControl>(g.graph.get(), IID_IMediaControl);
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  // Waits at most about 2 s for four buffers, which hold 0.4 s of sound at the suggested size.
  for (int i = 0; i < 400 && renderer->Samples() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  control->Stop();
  EXPECT_GE(renderer->Samples(), 4);
  // Two channels of 16 bits make a frame of 4 bytes; a remainder would mean that a buffer was cut
  // in the middle of a frame.
  EXPECT_EQ(renderer->Bytes() % 4, 0) << "whole sample frames";
  EXPECT_EQ(renderer->FirstStart(), 0);
  EXPECT_GT(renderer->LastStop(), 0);
}

TEST_F(AudioCaptureSource, RefusesTypesAndDevicesItCannotUse) {
  HRESULT hr = E_FAIL;
  Ptr<IBaseFilter> source = BindListed(&hr);
  ASSERT_TRUE(source);
  IPin* capture = Pins(source.get(), PINDIR_OUTPUT).at(0).get();
  CMediaType odd;
  // PcmMediaType builds the six-channel type without complaint, so the refusal has to come from
  // the pin, in QueryAccept and SetFormat alike.
  ASSERT_EQ(codecs::PcmMediaType({44100, 6, 16}, &odd), S_OK);
  EXPECT_NE(capture->QueryAccept(&odd), S_OK);
  EXPECT_EQ(As<IAMStreamConfig>(capture, IID_IAMStreamConfig)->SetFormat(&odd), VFW_E_INVALIDMEDIATYPE);

  // A device ALSA does not know fails the load.
  HRESULT made = S_OK;
  // Created directly instead of through the enumerator, so that Load can be given a device name of
  // the test's choosing. The temporary reference works as in StandInSource.
  CUnknown* object = codecs::CAudioCaptureSource::CreateInstance(nullptr, &made);
  object->NonDelegatingAddRef();
  Ptr<IPersistPropertyBag> persist;
  persist.QueryFrom(object->GetInner(), IID_IPersistPropertyBag);
  object->NonDelegatingRelease();
  EXPECT_EQ(persist->Load(BagOf("nosuchdevice").get(), nullptr), VFW_E_NO_CAPTURE_HARDWARE);
  // The same filter is loaded again after a failure, so a failed Load has to leave it able to
  // judge the next bag.
  EXPECT_EQ(persist->Load(BagOf("").get(), nullptr), E_INVALIDARG);
}

// Drives the gate by sample times alone, without a graph or clock, so the outcome depends on
// nothing but the calls and their order.
TEST(StreamGate, StartAndStopTimes) {
  codecs::CStreamGate gate;
  // A sample whose start time is all that varies. It lives on the stack, so AddRef and Release
  // report a fixed count and delete nothing.
  struct Sample final : IMediaSample {
    REFERENCE_TIME at = 0;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetPointer(BYTE**) override { return E_NOTIMPL; }
    LONG GetSize() override { return 0; }
    // The comma expression writes both times, a span of 10 units, and then yields S_OK.
    HRESULT GetTime(REFERENCE_TIME* s, REFERENCE_TIME* e) override { return *s = at, *e = at + 10, S_OK; }
    HRESULT SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return S_OK; }
    HRESULT IsSyncPoint() override { return S_OK; }
    HRESULT SetSyncPoint(BOOL) override { return S_OK; }
    HRESULT IsPreroll() override { return S_FALSE; }
    HRESULT SetPreroll(BOOL) override { return S_OK; }
    LONG GetActualDataLength() override { return 0; }
    HRESULT SetActualDataLength(LONG) override { return S_OK; }
    HRESULT GetMediaType(AM_MEDIA_TYPE**) override { return S_FALSE; }
    HRESULT SetMediaType(AM_MEDIA_TYPE*) override { return S_OK; }
    HRESULT IsDiscontinuity() override { return S_FALSE; }
    HRESULT SetDiscontinuity(BOOL) override { return S_OK; }
    HRESULT GetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetMediaTime(LONGLONG*, LONGLONG*) override { return S_OK; }
  } s;
  auto pass = [&](REFERENCE_TIME at) {
    s.at = at;
    return gate.Pass(&s, nullptr, nullptr);
  };
  EXPECT_TRUE(pass(0)) << "on until told otherwise";
  REFERENCE_TIME start = 100, stop = 200;
  // A start time still ahead closes the gate until then: 50 is dropped and 100 passes. The sample
  // at 200 meets the stop and passes because TRUE asks for one more; by 210 that allowance is used
  // up.
  gate.StartAt(&start, 1);
  gate.StopAt(&stop, TRUE, 2);
  EXPECT_FALSE(pass(50));
  EXPECT_TRUE(pass(100));
  EXPECT_TRUE(pass(200)) << "the one extra sample after the stop";
  EXPECT_FALSE(pass(210));
  gate.StartAt(nullptr, 0);
  EXPECT_TRUE(pass(300)) << "started at once, the passed stop dropped";
  gate.StopAt(nullptr, FALSE, 0);
  EXPECT_FALSE(pass(400));
  // The largest REFERENCE_TIME. A start set for that time leaves the stopped gate stopped, so the
  // sample at 500 is dropped.
  REFERENCE_TIME never = 0x7FFFFFFFFFFFFFFFLL;
  gate.StartAt(&never, 0);
  EXPECT_FALSE(pass(500));
}

}  // namespace
