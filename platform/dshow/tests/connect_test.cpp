// Connections through the graph on the base classes' pins: a partial media
// type ends in the receiving pin's preferred type, and a filter that
// reconnects its output from inside the connection of its input changes the
// type downstream before anything runs.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dshow/base/filter.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/graph_helpers.h"

namespace {

using com::Ptr;
using graphtest::As;
using graphtest::NewGraph;

CMediaType VideoType(const GUID& subtype) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_None);
  return mt;
}

// One input and, unless it is an end, one output. Each pin takes the subtypes
// it is given and offers them in that order; a following filter's output
// offers and takes only its input's type, and reconnects the output when the
// input's type is set.
class VideoFilter : public CBaseFilter {
 public:
  class In : public CBaseInputPin {
   public:
    In(VideoFilter* f, HRESULT* hr) : CBaseInputPin("In", f, &f->mLock, hr, u"In"), mOwner(f) {}
    HRESULT CheckMediaType(const CMediaType* mt) override { return mOwner->Takes(mOwner->mInTypes, mt); }
    HRESULT GetMediaType(int position, CMediaType* mt) override {
      return mOwner->Offer(mOwner->mInTypes, position, mt);
    }
    HRESULT CompleteConnect(IPin* receiver) override {
      HRESULT hr = CBaseInputPin::CompleteConnect(receiver);
      if (SUCCEEDED(hr) && mOwner->mFollow && mOwner->mOut && mOwner->mOut->IsConnected())
        hr = mOwner->ReconnectPin(mOwner->mOut.get(), nullptr);
      return hr;
    }
    VideoFilter* mOwner;
  };
  class Out : public CBaseOutputPin {
   public:
    Out(VideoFilter* f, HRESULT* hr) : CBaseOutputPin("Out", f, &f->mLock, hr, u"Out"), mOwner(f) {}
    HRESULT CheckMediaType(const CMediaType* mt) override {
      if (mOwner->mFollow && mOwner->mIn->IsConnected())
        return *mt->Subtype() == *mOwner->mIn->CurrentMediaType().Subtype() ? S_OK : S_FALSE;
      return mOwner->Takes(mOwner->mOutTypes, mt);
    }
    HRESULT GetMediaType(int position, CMediaType* mt) override {
      if (mOwner->mFollow && mOwner->mIn->IsConnected()) {
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        *mt = mOwner->mIn->CurrentMediaType();
        return S_OK;
      }
      return mOwner->Offer(mOwner->mOutTypes, position, mt);
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
      ALLOCATOR_PROPERTIES want{std::max<LONG>(1, request->cBuffers), std::max<LONG>(4096, request->cbBuffer), 1, 0};
      return dshow::base::RequestBuffers(allocator, want);
    }
    VideoFilter* mOwner;
  };

  VideoFilter(std::vector<GUID> inTypes, std::vector<GUID> outTypes, bool follow = false, bool end = false)
      : CBaseFilter("VideoFilter", nullptr, &mLock, GUID_NULL),
        mInTypes(std::move(inTypes)),
        mOutTypes(std::move(outTypes)),
        mFollow(follow) {
    HRESULT hr = S_OK;
    mIn = std::make_unique<In>(this, &hr);
    if (!end) mOut = std::make_unique<Out>(this, &hr);
  }
  int GetPinCount() override { return mOut ? 2 : 1; }
  CBasePin* GetPin(int n) override {
    return n == 0 ? static_cast<CBasePin*>(mIn.get()) : n == 1 ? mOut.get() : nullptr;
  }

  HRESULT Takes(const std::vector<GUID>& list, const CMediaType* mt) {
    if (*mt->Type() != MEDIATYPE_Video) return S_FALSE;
    for (auto& g : list)
      if (*mt->Subtype() == g) return S_OK;
    return S_FALSE;
  }
  HRESULT Offer(const std::vector<GUID>& list, int position, CMediaType* mt) {
    if (position < 0) return E_INVALIDARG;
    if (size_t(position) >= list.size()) return VFW_S_NO_MORE_ITEMS;
    *mt = VideoType(list[position]);
    return S_OK;
  }
  GUID InputSubtype() { return *mIn->CurrentMediaType().Subtype(); }

  CCritSec mLock;
  std::vector<GUID> mInTypes, mOutTypes;
  bool mFollow;
  std::unique_ptr<In> mIn;
  std::unique_ptr<Out> mOut;
};

template <class F>
F* Put(IFilterGraph* graph, F* filter, LPCWSTR name) {
  filter->NonDelegatingAddRef();
  EXPECT_EQ(graph->AddFilter(filter, name), S_OK);
  filter->NonDelegatingRelease();
  return filter;
}

TEST(GraphConnect, APartialTypeTakesTheReceivingPinsPreferredType) {
  auto graph = NewGraph();
  auto* up = Put(graph.get(), new VideoFilter({}, {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32, MEDIASUBTYPE_YUY2}), u"up");
  auto* down = Put(graph.get(), new VideoFilter({MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB32}, {}, false, true), u"down");
  CMediaType partial(&MEDIATYPE_Video);
  ASSERT_EQ(graph->ConnectDirect(up->mOut.get(), down->mIn.get(), &partial), S_OK);
  EXPECT_EQ(down->InputSubtype(), MEDIASUBTYPE_YUY2);
  EXPECT_NE(up->mOut->PeekAllocator(), nullptr) << "the pins agreed on an allocator";

  // A partial type that names the subtype narrows the choice; one nobody takes fails.
  ASSERT_EQ(graph->Disconnect(up->mOut.get()), S_OK);
  CMediaType rgb32(&MEDIATYPE_Video);
  rgb32.SetSubtype(&MEDIASUBTYPE_RGB32);
  ASSERT_EQ(graph->ConnectDirect(up->mOut.get(), down->mIn.get(), &rgb32), S_OK);
  EXPECT_EQ(down->InputSubtype(), MEDIASUBTYPE_RGB32);
  graph->Disconnect(up->mOut.get());
  CMediaType audio(&MEDIATYPE_Audio);
  EXPECT_TRUE(FAILED(graph->ConnectDirect(up->mOut.get(), down->mIn.get(), &audio)));
  EXPECT_FALSE(up->mOut->IsConnected());
  EXPECT_FALSE(down->mIn->IsConnected());
}

TEST(GraphConnect, AReconnectionFromInsideAConnectionChangesTheTypeDownstream) {
  auto graph = NewGraph();
  auto* src = Put(graph.get(), new VideoFilter({}, {MEDIASUBTYPE_RGB32}), u"src");
  auto* mid =
      Put(graph.get(),
          new VideoFilter({MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32}, {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32}, true),
          u"mid");
  auto* end = Put(graph.get(), new VideoFilter({MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32}, {}, false, true), u"end");
  // The output first, while the input is free: the first type both take.
  ASSERT_EQ(graph->ConnectDirect(mid->mOut.get(), end->mIn.get(), nullptr), S_OK);
  EXPECT_EQ(end->InputSubtype(), MEDIASUBTYPE_RGB24);
  // Then the input: its connection reconnects the output with the new type.
  ASSERT_EQ(graph->ConnectDirect(src->mOut.get(), mid->mIn.get(), nullptr), S_OK);
  EXPECT_EQ(mid->InputSubtype(), MEDIASUBTYPE_RGB32);
  EXPECT_TRUE(mid->mOut->IsConnected());
  EXPECT_EQ(end->InputSubtype(), MEDIASUBTYPE_RGB32);

  // ReconnectEx with a type the pins refuse fails and leaves the working connection.
  CMediaType yuy2 = VideoType(MEDIASUBTYPE_YUY2);
  EXPECT_TRUE(FAILED(graph->ReconnectEx(end->mIn.get(), &yuy2)));
  EXPECT_TRUE(end->mIn->IsConnected());
  EXPECT_EQ(end->InputSubtype(), MEDIASUBTYPE_RGB32);
}

}  // namespace
