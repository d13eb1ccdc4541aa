// The module's filter bases: the multi-input filter's completion and the
// two-buffer in-place input pin.
#include <gtest/gtest.h>

#include "mediafilters/BufferedInPlaceInputPin.h"
#include "mediafilters/MultiInputFilter.h"
#include "mediafilters/PassThroughTransform.h"
#include "mediafilters/testing/FilterUnderTest.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

// Tests two filter base classes through small subclasses, with a FilterHarness acting as graph,
// source and sink. TwoInputs gets data from the harness's source on one pin and from SecondSource
// on the other, and its tests count EC_COMPLETE events to see when the end is reported. Buffered
// installs its own input pin, and its test reads back the allocator settled during connection.
// Each new filter goes through Hold before it is used, so that a com::Ptr owns it.
const CMediaType kAudio = dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_None);

class TwoInputs final : public CMultiInputFilter {
 public:
  TwoInputs()
      : CMultiInputFilter("Two Inputs", nullptr, &m_lock, GUID_NULL),
        m_a("A", this, &m_lock, nullptr, u"A"),
        m_b("B", this, &m_lock, nullptr, u"B") {}
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_a : n == 1 ? &m_b : nullptr; }

 private:
  class Pin final : public CMultiInputPin {
   public:
    using CMultiInputPin::CMultiInputPin;
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  };
  // Declared before the pins, which are given its address, so it is constructed before them and
  // destroyed after them.
  CCritSec m_lock;
  Pin m_a, m_b;
};

// A new filter has a reference count of zero, so it is held during the query; the count goes 0, 1,
// 2, 1 and the returned pointer keeps the last reference.
com::Ptr<IBaseFilter> Hold(CBaseFilter* f) {
  f->NonDelegatingAddRef();
  com::Ptr<IBaseFilter> p;
  f->NonDelegatingQueryInterface(IID_IBaseFilter, p.ReceiveVoid());
  f->NonDelegatingRelease();
  return p;
}

// The second input fed by a source of its own in the same harness graph.
struct SecondSource {
  explicit SecondSource(FilterHarness& h) : harness(h) {
    // This reference is never given back: the source is a member, and a count falling to zero
    // would delete it.
    source.AddRef();
    source.JoinFilterGraph(&h, u"Second Source");
  }
  ~SecondSource() {
    harness.Stop();  // pins disconnect only while stopped
    source.Stop();
    // A connection is recorded in both pins, so each side has to be disconnected.
    if (IPin* peer = source.Pin().GetConnected()) peer->Disconnect();
    source.Pin().Disconnect();
    source.JoinFilterGraph(nullptr, nullptr);
  }
  FilterHarness& harness;
  dshow::testing::TestSource source;
};

TEST(MultiInputFilter, CompletesWhenEveryConnectedInputHasEnded) {
  auto* raw = new TwoInputs;
  auto filter = Hold(raw);
  FilterHarness h(filter.get());
  // Declared after h so that it is destroyed first, while the harness it stops still exists.
  SecondSource second(h);
  ASSERT_EQ(h.ConnectInput(&kAudio, 0), S_OK);
  com::Ptr<IPin> b;
  b.Attach(h.FilterPin(PINDIR_INPUT, 1));
  ASSERT_EQ(h.ConnectDirect(&second.source.Pin(), b.get(), &kAudio), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  second.source.Run(0);
  h.Source().DeliverEndOfStream();
  h.Source().DeliverEndOfStream();  // a second one on the same pin changes nothing
  // Input B is connected and has not ended. Counting calls instead of pins would have reached two
  // here and completed too early.
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 0);
  second.source.Pin().DeliverEndOfStream();
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 1);
}

TEST(MultiInputFilter, OneConnectedInputAndAnEndWhilePausedReportedAtRun) {
  auto* raw = new TwoInputs;
  auto filter = Hold(raw);
  FilterHarness h(filter.get());
  // Input B stays unconnected, so A's end alone completes the filter.
  ASSERT_EQ(h.ConnectInput(&kAudio, 0), S_OK);
  ASSERT_EQ(h.Pause(), S_OK);
  h.Source().DeliverEndOfStream();
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 0);
  ASSERT_EQ(h.Run(), S_OK);
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 1);
}

class Buffered final : public CPassThroughTransform {
 public:
  explicit Buffered(HRESULT* hr) : CPassThroughTransform("Buffered", nullptr, GUID_NULL, hr) {}
  bool CreatePins() override {
    HRESULT hr = S_OK;
    m_pInput = new CBufferedInPlaceInputPin("Buffered input", this, &hr, u"Input");
    m_pOutput = new CTransInPlaceOutputPin("Buffered output", this, &hr, u"Output");
    return true;
  }
};

TEST(BufferedInPlaceInputPin, OneBufferBecomesTwoLargerCountsStay) {
  for (LONG count : {1, 3}) {
    SCOPED_TRACE(count);
    HRESULT hr = S_OK;
    auto* raw = new Buffered(&hr);
    auto filter = Hold(raw);
    FilterHarness h(filter.get());
    h.Source().buffers.cBuffers = count;
    ASSERT_TRUE(Connect(h, kAudio));
    ALLOCATOR_PROPERTIES p{};
    ASSERT_NE(raw->InputPin()->PeekAllocator(), nullptr);
    ASSERT_EQ(raw->InputPin()->PeekAllocator()->GetProperties(&p), S_OK);
    EXPECT_EQ(p.cBuffers, count == 1 ? 2 : count);
  }
}

}  // namespace
