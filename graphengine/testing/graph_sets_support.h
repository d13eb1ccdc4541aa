// What the tests of chains, output sets and administrators share: test
// filters under the class ids the chains and sets create (a converter with a
// chosen output form, a renderer that takes only chosen subtypes, an untimed
// renderer that counts), each switched on or off per test, an input set over
// one test source, and the owner of an administrator.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <set>
#include <vector>

#include "corekit/media/FilterIds.h"
#include "corekit/media/FilterInterfaces.h"
#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DynamicPinsFilter.h"
#include "graphengine/graph/InputFilters.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/testing/graph_test_support.h"
#include "platform/com/com.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/win32/message_queue.h"

namespace setstest {

using dshow::testing::PcmType;
using dshow::testing::Rgb32Type;

inline CMediaType VideoType(const GUID& subtype, DWORD fourcc, WORD bits, LONG width = 160, LONG height = 120) {
  CMediaType mt = Rgb32Type(width, height, 400000);
  mt.SetSubtype(&subtype);
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.Format());
  vih->bmiHeader.biCompression = fourcc;
  vih->bmiHeader.biBitCount = bits;
  vih->bmiHeader.biSizeImage = DWORD(width * height * bits / 8);
  mt.SetSampleSize(vih->bmiHeader.biSizeImage);
  return mt;
}

inline CMediaType Pcm(WORD bits, WORD channels = 2, DWORD rate = 44100) {
  CMediaType mt = PcmType(channels, rate);
  auto* wave = reinterpret_cast<WAVEFORMATEX*>(mt.Format());
  wave->wBitsPerSample = bits;
  wave->nBlockAlign = WORD(channels * bits / 8);
  wave->nAvgBytesPerSec = rate * wave->nBlockAlign;
  mt.SetSampleSize(wave->nBlockAlign);
  return mt;
}

struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};
using GuidSet = std::set<GUID, GuidLess>;
template <class V>
using GuidMap = std::map<GUID, V, GuidLess>;

// Which test filters exist, what they take and make. Reset by each fixture.
struct World {
  GuidSet present;             // class ids whose creation succeeds
  GuidMap<CMediaType> output;  // a converter's output form
  GuidMap<GuidSet> takes;      // subtypes a class takes; absent: any
  GuidMap<int> created;        // filters made per class id
  GuidMap<WORD> onlyBits;      // the only sample size a class takes
  double regulatedRate = -1;
};
inline World gWorld;

inline bool Takes(const CLSID& clsid, const CMediaType* type) {
  auto it = gWorld.takes.find(clsid);
  if (!type->IsValid() || (it != gWorld.takes.end() && it->second.count(*type->Subtype()) == 0)) return false;
  auto bits = gWorld.onlyBits.find(clsid);
  if (bits == gWorld.onlyBits.end()) return true;
  const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->Format());
  return type->FormatLength() >= sizeof(WAVEFORMATEX) && wave->wBitsPerSample == bits->second;
}

// Takes what its class takes; gives its class's output form, or its input.
class Converter : public CTransformFilter, public IPulseRegulator {
 public:
  explicit Converter(const CLSID& clsid) : CTransformFilter("Converter", nullptr, clsid, nullptr), mClass(clsid) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IPulseRegulator) return GetInterface(static_cast<IPulseRegulator*>(this), object);
    return CTransformFilter::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT CheckInputType(const CMediaType* type) override {
    return Takes(mClass, type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT CheckTransform(const CMediaType*, const CMediaType* out) override {
    CMediaType want;
    return SUCCEEDED(Output(&want)) && want == *out ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0 || !InputPin()->IsConnected()) return VFW_S_NO_MORE_ITEMS;
    return Output(type);
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES want{std::max<LONG>(2, request->cBuffers), 160 * 120 * 4, 1, 0};
    return dshow::base::RequestBuffers(allocator, want);
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    out->SetActualDataLength(std::min(in->GetActualDataLength(), out->GetSize()));
    return S_OK;
  }
  HRESULT SetFrameRate(double rate) override {
    gWorld.regulatedRate = rate;
    return S_OK;
  }
  HRESULT GetFrameRate(double* rate) override {
    *rate = gWorld.regulatedRate;
    return S_OK;
  }
  HRESULT SetRegulate(bool) override { return S_OK; }
  HRESULT SetPassThrough(bool) override { return S_OK; }

 private:
  HRESULT Output(CMediaType* type) {
    auto it = gWorld.output.find(mClass);
    *type = it != gWorld.output.end() ? it->second : InputPin()->CurrentMediaType();
    return S_OK;
  }
  CLSID mClass;
};

// Takes what its class takes; counts what it renders.
class Renderer : public dshow::testing::NullRenderer, public ISampleCount {
 public:
  explicit Renderer(const CLSID& clsid) : mClass(clsid) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ISampleCount) return GetInterface(static_cast<ISampleCount*>(this), object);
    return NullRenderer::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT CheckMediaType(const CMediaType* type) override {
    return Takes(mClass, type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT ResetSampleCount() override { return S_OK; }
  HRESULT GetSampleCount(ULONG* count) override {
    *count = ULONG(rendered.load());
    return S_OK;
  }

 private:
  CLSID mClass;
};

template <const CLSID& id, class F>
IUnknown* Make(IUnknown* outer, HRESULT* result) {
  if (!gWorld.present.count(id)) {
    *result = REGDB_E_CLASSNOTREG;
    return nullptr;
  }
  ++gWorld.created[id];
  return graphtest::CreateAs(outer, result, new F(id));
}

// One stream of the test source: its plan, further types its pin offers
// after the plan's, and the block at which its worker fails (-1: never).
struct StreamSpec {
  dshow::testing::StreamPlan plan;
  std::vector<CMediaType> extra;
  LONG failAt = -1;
};
inline std::vector<StreamSpec> gStreams;

class TestStream : public dshow::testing::PlannedStream {
 public:
  TestStream(CSource* filter, HRESULT* hr, LPCWSTR name, const StreamSpec& desc)
      : PlannedStream(filter, hr, name, desc.plan), mExtra(desc.extra), mFailAt(desc.failAt) {}
  using PlannedStream::GetMediaType;
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position == 0) return GetMediaType(type);
    if (size_t(position) > mExtra.size()) return VFW_S_NO_MORE_ITEMS;
    *type = mExtra[size_t(position) - 1];
    return S_OK;
  }
  HRESULT CheckMediaType(const CMediaType* type) override {
    CMediaType mine;
    for (int i = 0; GetMediaType(i, &mine) == S_OK; ++i)
      if (mine == *type) return S_OK;
    return E_FAIL;
  }
  HRESULT FillBuffer(IMediaSample* sample) override {
    if (mFailAt >= 0 && sent.load() >= mFailAt) return E_FAIL;
    return PlannedStream::FillBuffer(sample);
  }

 private:
  std::vector<CMediaType> mExtra;
  LONG mFailAt;
};

class TestSource : public CSource {
 public:
  TestSource() : CSource("TestSource", nullptr, GUID_NULL, nullptr) {
    HRESULT hr = S_OK;
    for (size_t i = 0; i < gStreams.size(); ++i) {
      mNames.push_back(u"Out" + std::u16string(1, char16_t(u'1' + i)));
      new TestStream(this, &hr, mNames.back().c_str(), gStreams[i]);
    }
  }

 private:
  std::vector<std::u16string> mNames;
};

inline constexpr CLSID kTestSource = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455A0");

// The test source and the renderers the render, NIL and test sets create, in
// the class table; each is made only while gWorld.present holds its id.
inline void RegisterSourceAndRenderers() {
  com::RegisterClass(kTestSource, [](IUnknown* outer, HRESULT* result) -> IUnknown* {
    if (!gWorld.present.count(kTestSource)) {
      *result = REGDB_E_CLASSNOTREG;
      return nullptr;
    }
    return graphtest::CreateAs(outer, result, new TestSource());
  });
  com::RegisterClass(ownfilters::kVideoMixingRenderer9, &Make<ownfilters::kVideoMixingRenderer9, Renderer>);
  com::RegisterClass(ownfilters::kVideoRenderer, &Make<ownfilters::kVideoRenderer, Renderer>);
  com::RegisterClass(ownfilters::kDirectSoundRenderer, &Make<ownfilters::kDirectSoundRenderer, Renderer>);
  com::RegisterClass(mediafilters::CLSID_UntimedRenderer, &Make<mediafilters::CLSID_UntimedRenderer, Renderer>);
}

inline void UnregisterSourceAndRenderers() {
  for (const CLSID* id : {&kTestSource, &ownfilters::kVideoMixingRenderer9, &ownfilters::kVideoRenderer,
                          &ownfilters::kDirectSoundRenderer, &mediafilters::CLSID_UntimedRenderer})
    com::UnregisterClass(*id);
}

// An input set over one source wrapper: its video and audio pins go to the
// output type chosen, its stream pins are offered as they are.
class TestInputSet : public CInputFilters2 {
 public:
  TestInputSet(CDirectShowGraph* graph, const CLSID& source, EOutputType kind)
      : CInputFilters2(graph), mSource(graph, "File"), mKind(kind) {
    mSource.SetId(source);
  }
  ~TestInputSet() override { TestInputSet::Release(); }
  bool CreateSelf() override { return mSource.Create(); }
  bool Connect() override { return mSource.GetFilter() != nullptr; }
  void Release() override { mSource.Release(); }
  int GetVideoPinCount(EOutputType kind) override { return kind == mKind ? mSource.GetVideoPinCount() : 0; }
  CFilterPin* GetVideoPin(EOutputType kind, int i) override { return kind == mKind ? mSource.GetVideoPin(i) : nullptr; }
  int GetAudioPinCount(EOutputType kind) override { return kind == mKind ? mSource.GetAudioPinCount() : 0; }
  CFilterPin* GetAudioPin(EOutputType kind, int i) override { return kind == mKind ? mSource.GetAudioPin(i) : nullptr; }
  int GetStreamPinCount() override { return mSource.GetStreamPinCount(); }
  CFilterPin* GetStreamPin(int i) override { return mSource.GetStreamPin(i); }
  int GetTotalSubtitlePinCount() override { return mSource.GetSubtitlePinCount(); }
  CFilterPin* GetSubtitlePin(int i) override { return mSource.GetSubtitlePin(i); }
  CSourceFilter& Source() { return mSource; }

 private:
  CSourceFilter mSource;
  EOutputType mKind;
};

// Listens to the administrator, passes the graph's notifications to it, and
// lets go of it when told to, from inside the notification named.
struct Owner : public CListener {
  enum Act { kKeep, kRelease, kDelete, kPlainDelete };
  explicit Owner(CDirectShowAdministrator2* a) : admin(a) {
    window = CreateMessageWindow("owner", WS_POPUP, RECT{0, 0, 320, 240}, &Proc, this);
    admin->AddListener(this);
  }
  ~Owner() override {
    if (admin) admin->RemoveListener(this);
    DestroyWindow(window);
  }
  static LRESULT Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = static_cast<Owner*>(GetWindowUserData(window));
    if (message == kGraphNotifyMessage && self && self->admin && self->admin->GetGraph())
      self->admin->GetGraph()->HandleEvent(w, l);
    return 0;
  }
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kAdministratorBuilt || message == kAdministratorReleased || message == kAdministratorComplete ||
        message == kAdministratorStateChanged || message == kAdministratorFailed) {
      codes.push_back(message);
      EXPECT_EQ(p, static_cast<const void*>(static_cast<CBroadcaster*>(admin ? admin : seen)));
    }
    if (message == kAdministratorBuilt && admin) {
      admin->GetGraph()->SetNotifyWindow(window);
      if (noClock) admin->GetGraph()->TurnOffReferenceClock();
    }
    if (message == actOn && admin && act != kKeep) {
      CDirectShowAdministrator2* a = admin;
      seen = a;
      if (act != kRelease) admin = nullptr;
      if (act == kRelease) a->Release();
      if (act == kDelete) CDirectShowAdministrator2::Delete(a);
      if (act == kPlainDelete) delete a;
      act = kKeep;
    }
    return CListener::ListenToMessage(message, p, q);
  }
  int Count(LONG code) const { return int(std::count(codes.begin(), codes.end(), code)); }

  CDirectShowAdministrator2* admin;
  CDirectShowAdministrator2* seen = nullptr;
  HWND window = nullptr;
  std::vector<LONG> codes;
  bool noClock = false;
  LONG actOn = 0;
  Act act = kKeep;
};

}  // namespace setstest
