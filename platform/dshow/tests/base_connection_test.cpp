// Connection: the try order of types, partial types, refusals, allocator
// agreement with the granted sizes checked, and aggregation of CUnknown.
#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "platform/dshow/tests/test_filters.h"

using dshow::testing::FilterHarness;
using dshow::testing::MakeType;
using dshow::testing::RefCount;
using namespace dshow::tests;

namespace {

// Connects the source and sink pins of a FilterHarness, set up with type lists, buffer
// requirements or an allocator of their own, and checks the outcome on both ends. ConnectOrder
// runs one test body over a table of type lists, while single tests cover refusals, enumeration
// and the choice of allocator. Inner and Outer then aggregate one CUnknown in another to check
// identity and shared counting. The two Unknown tests compare CBaseObject::ObjectsActive before
// and after, so an object left alive makes them fail.
const CMediaType kRgb24 = MakeType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo);
const CMediaType kYuy2 = MakeType(MEDIATYPE_Video, MEDIASUBTYPE_YUY2, FORMAT_VideoInfo);
const CMediaType kPcm = MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx);

struct ConnectCase {
  // Printed when a row fails. The tests themselves are named by index, because gtest names cannot
  // hold spaces or apostrophes.
  const char* name;
  std::vector<CMediaType> offered;    // the output's types
  std::vector<CMediaType> preferred;  // the input's types
  std::vector<CMediaType> accepted;   // what the input takes (empty: any)
  // When false, Connect gets a null pointer and type is ignored.
  bool hasType;
  CMediaType type;  // what Connect is given (partial or complete)
  HRESULT result;
  // Compared only when result is a success, so the failing rows put GUID_NULL here.
  GUID subtype;  // of the connection
};

class ConnectOrder : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectOrder, PicksTheFirstTypeBothSidesTake) {
  const ConnectCase& c = GetParam();
  HRESULT hr = S_OK;
  // The harness needs a filter, but ConnectDirect joins source and sink to each other and leaves
  // this one out.
  auto filter = Hold(new CountingInPlace(false, &hr));
  FilterHarness h(filter.get());
  h.Source().types = c.offered;
  h.Sink().preferred = c.preferred;
  h.Sink().accepted = c.accepted;
  EXPECT_EQ(h.ConnectDirect(&h.Source(), &h.Sink(), c.hasType ? &c.type : nullptr), c.result) << c.name;
  if (SUCCEEDED(c.result)) {
    AM_MEDIA_TYPE mt{};
    ASSERT_EQ(h.Sink().ConnectionMediaType(&mt), S_OK);
    EXPECT_EQ(mt.subtype, c.subtype) << c.name;
    // ConnectionMediaType returned a copy whose format block belongs to the caller.
    FreeMediaType(mt);
    com::Ptr<IPin> peer;
    EXPECT_EQ(h.Source().ConnectedTo(peer.Receive()), S_OK);
    EXPECT_EQ(peer.get(), static_cast<IPin*>(&h.Sink()));
  } else {
    // A failed attempt must leave neither end believing it is connected.
    EXPECT_FALSE(h.Source().IsConnected()) << c.name;
    EXPECT_FALSE(h.Sink().IsConnected()) << c.name;
  }
}

// The receiver's list is walked before the connector's, and the first type both sides take wins.
// In the second row the sink's own PCM is not in its accepted list, so the source's list follows:
// RGB24 is refused and YUY2 taken. A null subtype matches any subtype of that major type, so
// {Video, null} passes over PCM and finds RGB24. A complete type is tried alone, which is why its
// refusal is VFW_E_TYPE_NOT_ACCEPTED and not VFW_E_NO_ACCEPTABLE_TYPES.
INSTANTIATE_TEST_SUITE_P(
    Types, ConnectOrder,
    ::testing::Values(
        ConnectCase{
            "receiver's types come first", {kRgb24, kYuy2}, {kYuy2, kRgb24}, {}, false, {}, S_OK, MEDIASUBTYPE_YUY2},
        ConnectCase{"then the connector's", {kRgb24, kYuy2}, {kPcm}, {kYuy2}, false, {}, S_OK, MEDIASUBTYPE_YUY2},
        ConnectCase{"partial type: major only",
                    {kPcm, kRgb24},
                    {},
                    {},
                    true,
                    MakeType(MEDIATYPE_Video, GUID_NULL),
                    S_OK,
                    MEDIASUBTYPE_RGB24},
        ConnectCase{"partial type filters the receiver's types too",
                    {kRgb24},
                    {kYuy2, kRgb24},
                    {},
                    true,
                    MakeType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24),
                    S_OK,
                    MEDIASUBTYPE_RGB24},
        ConnectCase{"complete type is tried as given", {}, {kRgb24}, {}, true, kYuy2, S_OK, MEDIASUBTYPE_YUY2},
        ConnectCase{"complete type refused", {}, {}, {kRgb24}, true, kYuy2, VFW_E_TYPE_NOT_ACCEPTED, GUID_NULL},
        ConnectCase{"nothing in common", {kRgb24}, {kPcm}, {kPcm}, false, {}, VFW_E_NO_ACCEPTABLE_TYPES, GUID_NULL},
        ConnectCase{"partial type nobody offers",
                    {kRgb24},
                    {kYuy2},
                    {},
                    true,
                    MakeType(MEDIATYPE_Audio, GUID_NULL),
                    VFW_E_NO_ACCEPTABLE_TYPES,
                    GUID_NULL}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(Connect, RefusesWrongDirectionsAndSecondConnections) {
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(false, &hr));
  FilterHarness h(filter.get());
  com::Ptr<IPin> filterOut;
  // Attach takes over the reference FilterPin returned, without adding another.
  filterOut.Attach(h.FilterPin(PINDIR_OUTPUT));
  // Source and filterOut are both outputs.
  EXPECT_EQ(h.Source().Connect(filterOut.get(), &kPcm), VFW_E_INVALID_DIRECTION);
  EXPECT_EQ(h.Source().Connect(nullptr, &kPcm), E_POINTER);
  ASSERT_EQ(h.ConnectDirect(&h.Source(), &h.Sink(), &kPcm), S_OK);
  EXPECT_EQ(h.Source().Connect(&h.Sink(), &kPcm), VFW_E_ALREADY_CONNECTED);
  // Not while running.
  h.SinkFilter().Pause();
  EXPECT_EQ(h.Sink().Disconnect(), VFW_E_NOT_STOPPED);
  h.SinkFilter().Stop();
  EXPECT_EQ(h.Sink().Disconnect(), S_OK);
  // Disconnecting an unconnected pin is no error, but S_FALSE tells that nothing was done.
  EXPECT_EQ(h.Sink().Disconnect(), S_FALSE);
}

TEST(Connect, PinInfoEnumerationAndQueryAccept) {
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(false, &hr));
  FilterHarness h(filter.get());
  com::Ptr<IEnumPins> pins;
  ASSERT_EQ(filter->EnumPins(pins.Receive()), S_OK);
  IPin* got[3] = {};
  ULONG n = 0;
  // Three are asked for and two exist, so Next returns S_FALSE with n set to 2. The assertion on n
  // guards the uses of got[0] and got[1] below.
  EXPECT_EQ(pins->Next(3, got, &n), S_FALSE);
  ASSERT_EQ(n, 2u);
  PIN_INFO info{};
  ASSERT_EQ(got[0]->QueryPinInfo(&info), S_OK);
  EXPECT_EQ(std::u16string(info.achName), u"Input");
  EXPECT_EQ(info.dir, PINDIR_INPUT);
  EXPECT_EQ(info.pFilter, static_cast<IBaseFilter*>(filter.get()));
  // QueryPinInfo adds a reference to the filter it reports; without this release the filter would
  // stay alive.
  info.pFilter->Release();
  LPWSTR id = nullptr;
  ASSERT_EQ(got[1]->QueryId(&id), S_OK);
  EXPECT_EQ(std::u16string(id), u"Output");
  CoTaskMemFree(id);
  com::Ptr<IPin> found;
  EXPECT_EQ(filter->FindPin(u"Output", found.Receive()), S_OK);
  EXPECT_EQ(found.get(), got[1]);
  EXPECT_EQ(filter->FindPin(u"Nothing", found.Receive()), VFW_E_NOT_FOUND);
  got[0]->Release();
  got[1]->Release();

  // QueryAccept puts the type to the filter's own check without connecting anything, so the flag
  // shows at once: video is refused and audio still passes.
  filter->refuseVideo = true;
  com::Ptr<IPin> in;
  in.Attach(h.FilterPin(PINDIR_INPUT));
  EXPECT_EQ(in->QueryAccept(&kRgb24), S_FALSE);
  EXPECT_EQ(in->QueryAccept(&kPcm), S_OK);

  FILTER_INFO finfo{};
  ASSERT_EQ(filter->QueryFilterInfo(&finfo), S_OK);
  EXPECT_EQ(std::u16string(finfo.achName), u"Under Test");
  // The harness itself plays the graph, and the pointer carries a reference that has to be
  // released.
  EXPECT_EQ(finfo.pGraph, static_cast<IFilterGraph*>(&h));
  finfo.pGraph->Release();
}

// An allocator that grants less than it is asked.
class StingyAllocator final : public IMemAllocator {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IMemAllocator) return com::GetInterface(this, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
    *actual = *request;
    // A request for 1000 bytes becomes 500; the count, alignment and prefix pass unchanged.
    actual->cbBuffer = request->cbBuffer / 2;
    return S_OK;
  }
  HRESULT GetProperties(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  HRESULT Commit() override { return E_FAIL; }
  HRESULT Decommit() override { return S_OK; }
  HRESULT GetBuffer(IMediaSample**, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) override { return E_FAIL; }
  HRESULT ReleaseBuffer(IMediaSample*) override { return E_FAIL; }
  std::atomic<LONG> refs{1};
};

TEST(Allocator, InputRequirementsAreMetAndGrantsChecked) {
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(false, &hr));
  FilterHarness h(filter.get());
  h.Sink().hasRequirements = true;
  // The two sides differ in every field, and the agreed allocator has to meet the larger of each:
  // 6 buffers over 2, 5000 bytes over 100, alignment 16 over 1 and prefix 8 over 0.
  h.Sink().requirements = ALLOCATOR_PROPERTIES{6, 100, 16, 8};
  h.Source().buffers = ALLOCATOR_PROPERTIES{2, 5000, 1, 0};
  ASSERT_EQ(h.ConnectDirect(&h.Source(), &h.Sink(), &kPcm), S_OK);
  ALLOCATOR_PROPERTIES props{};
  ASSERT_NE(h.Source().PeekAllocator(), nullptr);
  // Both ends must hold the same allocator, or samples would come from one the other side did not
  // agree to.
  EXPECT_EQ(h.Source().PeekAllocator(), h.Sink().PeekAllocator());
  h.Source().PeekAllocator()->GetProperties(&props);
  EXPECT_EQ(props.cBuffers, 6);
  EXPECT_GE(props.cbBuffer, 5000);
  EXPECT_EQ(props.cbAlign, 16);
  EXPECT_EQ(props.cbPrefix, 8);

  // A pin whose allocator grants too little gets one of ours instead.
  StingyAllocator stingy;
  // Each end drops its own side of the connection, so both have to be disconnected before
  // connecting again.
  h.Sink().Disconnect();
  h.Source().Disconnect();
  h.Sink().offeredAllocator = &stingy;
  ASSERT_EQ(h.ConnectDirect(&h.Source(), &h.Sink(), &kPcm), S_OK);
  EXPECT_NE(h.Source().PeekAllocator(), static_cast<IMemAllocator*>(&stingy));
  EXPECT_EQ(h.Source().PeekAllocator(), h.Sink().PeekAllocator());
  // The rejected allocator was tried and then released completely.
  EXPECT_EQ(stingy.refs.load(), 1);
  // stingy is declared after h and destroyed before it, so the harness lets go of everything while
  // the allocator still exists.
  h.Teardown();
}

TEST(Allocator, RequestBuffersRefusesAShortGrant) {
  StingyAllocator stingy;
  ALLOCATOR_PROPERTIES want{2, 1000, 1, 0}, granted{};
  // SetProperties itself returns S_OK here; the failure comes from comparing 500 with 1000. The
  // granted sizes are still passed back.
  EXPECT_EQ(dshow::base::RequestBuffers(&stingy, want, &granted), E_FAIL);
  EXPECT_EQ(granted.cbBuffer, 500);
}

// --- aggregation ---

const IID IID_ITestInner = com::MakeGuid("0B1E2F3A-0000-4000-8000-000000000001");
const IID IID_ITestOuter = com::MakeGuid("0B1E2F3A-0000-4000-8000-000000000002");

class ITestInner : public IUnknown {
 public:
  virtual int Value() = 0;
};
class ITestOuter : public IUnknown {
 public:
  virtual int Other() = 0;
};

// Reference and interface calls made through ITestInner go to the owner given to the constructor.
// The NonDelegating methods answer for this object alone, and the owner uses those to reach it.
class Inner final : public CUnknown, public ITestInner {
 public:
  Inner(IUnknown* outer, HRESULT* hr) : CUnknown("Inner", outer, hr) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ITestInner) return GetInterface(static_cast<ITestInner*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
  }
  int Value() override { return 7; }
};

class Outer final : public CUnknown, public ITestOuter {
 public:
  Outer() : CUnknown("Outer", nullptr) {
    HRESULT hr = S_OK;
    auto* inner = new Inner(GetOwner(), &hr);
    // Holds the inner object's own IUnknown, not the delegating one. A reference through the
    // delegating one would count on Outer itself, which could then not reach zero.
    m_inner = inner->GetInner();
    // A CUnknown starts with a count of zero, so this is the first reference; the destructor gives
    // it back and so deletes the inner object.
    m_inner->AddRef();
  }
  ~Outer() override { m_inner->Release(); }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ITestOuter) return GetInterface(static_cast<ITestOuter*>(this), object);
    // Passed to the inner object's own IUnknown. The ITestInner pointer that comes back delegates,
    // so its reference is counted on Outer.
    if (iid == IID_ITestInner) return m_inner->QueryInterface(iid, object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
  }
  int Other() override { return 3; }

 private:
  IUnknown* m_inner;
};

TEST(Unknown, AggregatedObjectForwardsToItsOwner) {
  LONG before = CBaseObject::ObjectsActive();
  auto* outer = new Outer;
  outer->NonDelegatingAddRef();
  // Two objects: the outer one and the inner one it built.
  EXPECT_EQ(CBaseObject::ObjectsActive(), before + 2);

  com::Ptr<ITestInner> inner;
  ASSERT_EQ(inner.QueryFrom(static_cast<ITestOuter*>(outer), IID_ITestInner), S_OK);
  EXPECT_EQ(inner->Value(), 7);
  // The inner object's IUnknown is the outer one, and its references are the outer's.
  EXPECT_EQ(outer->RefCount(), 2);
  com::Ptr<ITestOuter> back;
  ASSERT_EQ(back.QueryFrom(inner.get(), IID_ITestOuter), S_OK);
  EXPECT_EQ(back->Other(), 3);
  IUnknown* viaInner = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaInner)), S_OK);
  // COM identity: asking any interface of an object for IUnknown must give the same address.
  EXPECT_EQ(viaInner, outer->GetInner());
  viaInner->Release();
  // Starts non-null so that the check below shows that a failed query clears it.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(inner->QueryInterface(IID_IPin, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  inner.Reset();
  back.Reset();
  EXPECT_EQ(outer->RefCount(), 1);
  // The last release deletes Outer, whose destructor releases Inner, so the object count falls by
  // two.
  outer->NonDelegatingRelease();
  EXPECT_EQ(CBaseObject::ObjectsActive(), before);
}

TEST(Unknown, FilterAndPinReferencesAreOneCount) {
  HRESULT hr = S_OK;
  // Taken before anything exists. The nested blocks matter: the harness ends before the filter's
  // count is compared with base, and the filter ends before the objects are counted.
  LONG before = CBaseObject::ObjectsActive();
  {
    auto filter = Hold(new CountingInPlace(false, &hr));
    ULONG base = RefCount(filter.get());
    {
      FilterHarness h(filter.get());
      h.Source().types = {kPcm};
      ASSERT_EQ(h.ConnectInput(&kPcm), S_OK);
      ASSERT_EQ(h.ConnectOutput(), S_OK);
      h.Run();
      ASSERT_EQ(h.Source().Push(std::vector<BYTE>(10, 1), 0, 10), S_OK);
      com::Ptr<IPin> pin;
      pin.Attach(h.FilterPin(PINDIR_INPUT));
      EXPECT_GT(RefCount(filter.get()), base + 1);  // the pin's reference counts on the filter
      pin.Reset();
      h.Teardown();
    }
    EXPECT_EQ(RefCount(filter.get()), base);
  }
  EXPECT_EQ(CBaseObject::ObjectsActive(), before);
}

}  // namespace
