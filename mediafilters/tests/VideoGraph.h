// Video through a real graph: a source of generated frames of one media type,
// a filter of the module, and a renderer that takes only the types a test
// names and keeps every frame it got. The graph runs without a clock to
// EC_COMPLETE.
#pragma once

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/video/ColorFormat.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/testing/Mp3Road.h"
#include "platform/dshow/base/renderer.h"
#include "platform/dshow/base/source.h"
#include "platform/dshow/testing/ChainFilters.h"

namespace mediafilters::tests {

// A video type of the colour format and size (VIDEOINFO), 25 frames a second.
inline CMediaType VideoType(EColorFormat color, WORD width, WORD height, bool topDown = false) {
  CMediaType type(&MEDIATYPE_Video);
  type.SetFormatType(&FORMAT_VideoInfo);
  UDirectShowUtils::MakeVideoInfo(&type, color, topDown, width, height);
  reinterpret_cast<VIDEOINFOHEADER*>(type.Format())->AvgTimePerFrame = 400000;
  return type;
}

// The harness's source -> filter -> sink with a video type, the source's
// buffers large enough for its frames.
inline bool ConnectVideo(dshow::testing::FilterHarness& h, const CMediaType& type) {
  h.Source().buffers.cbBuffer = static_cast<LONG>(type.GetSampleSize());
  return Connect(h, type);
}

// Writes frame `index` into `data` (the source's whole buffer of `size` bytes).
using FrameMaker = std::function<void(int index, BYTE* data, LONG size)>;

class FrameStream final : public CSourceStream {
 public:
  FrameStream(CSource* filter, HRESULT* hr, CMediaType type, int frames, FrameMaker make)
      : CSourceStream("FrameStream", hr, filter, u"Out"),
        m_type(std::move(type)),
        m_frames(frames),
        m_make(std::move(make)) {}
  HRESULT GetMediaType(CMediaType* type) override {
    *type = m_type;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES want{std::max<LONG>(2, request->cBuffers), static_cast<LONG>(m_type.GetSampleSize()),
                              std::max<LONG>(1, request->cbAlign), request->cbPrefix};
    return dshow::base::RequestBuffers(allocator, want);
  }
  HRESULT FillBuffer(IMediaSample* sample) override {
    if (m_next >= m_frames) return S_FALSE;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const LONG size = static_cast<LONG>(m_type.GetSampleSize());
    m_make(m_next, data, size);
    sample->SetActualDataLength(size);
    REFERENCE_TIME start = m_next * 400000LL, stop = start + 400000;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    ++m_next;
    return S_OK;
  }

 private:
  CMediaType m_type;
  int m_frames;
  FrameMaker m_make;
  int m_next = 0;
};

class FrameSource final : public CSource {
 public:
  FrameSource(CMediaType type, int frames, FrameMaker make) : CSource("FrameSource", nullptr, GUID_NULL, nullptr) {
    HRESULT hr = S_OK;
    new FrameStream(this, &hr, std::move(type), frames, std::move(make));  // owned by CSource
  }
};

// Takes a type whose subtype and size match one of `accepted` (partially:
// major type, subtype, format type), keeps the frames and the type it got.
class FrameRenderer final : public CBaseRenderer {
 public:
  explicit FrameRenderer(std::vector<CMediaType> accepted)
      : CBaseRenderer(GUID_NULL, "FrameRenderer", nullptr, nullptr), m_accepted(std::move(accepted)) {}
  HRESULT CheckMediaType(const CMediaType* type) override {
    for (const CMediaType& t : m_accepted) {
      if (!type->MatchesPartial(&t) || !type->Format()) continue;
      LONG w = 0, h = 0, tw = 0, th = 0;
      UDirectShowUtils::GetVideoSize(type, &w, &h);
      UDirectShowUtils::GetVideoSize(&t, &tw, &th);
      if (w == tw && h == th) return S_OK;
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT DoRenderSample(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    std::lock_guard<std::mutex> lock(m_mutex);
    frames.emplace_back(data, data + sample->GetActualDataLength());
    return S_OK;
  }
  CMediaType Type() {
    CMediaType type;
    type = m_pInputPin->CurrentMediaType();
    return type;
  }
  std::vector<std::vector<BYTE>> frames;

 private:
  std::vector<CMediaType> m_accepted;
  std::mutex m_mutex;
};

// A renderer the test holds (one reference), released with the test.
struct HeldRenderer {
  explicit HeldRenderer(std::vector<CMediaType> types) : r(dshow::testing::Make<FrameRenderer>(std::move(types))) {}
  ~HeldRenderer() { r->NonDelegatingRelease(); }
  FrameRenderer* operator->() const { return r; }
  FrameRenderer* r;
};

// Runs the connected graph to EC_COMPLETE and stops it; "" or what failed.
inline std::string RunToCompletion(IGraphBuilder* graph) {
  com::Ptr<IMediaControl> control;
  control.QueryFrom(graph, IID_IMediaControl);
  com::Ptr<IMediaEvent> events;
  events.QueryFrom(graph, IID_IMediaEvent);
  LONG code = 0;
  std::string failed;
  if (FAILED(control->Run()))
    failed = "run";
  else if (events->WaitForCompletion(20000, &code) != S_OK || code != EC_COMPLETE)
    failed = "no completion";
  control->Stop();
  return failed;
}

// Source -> filter -> renderer in a graph, run to the end; "" or what failed.
// The caller holds a reference on the renderer.
inline std::string RunVideoGraph(IBaseFilter* filter, CMediaType input, int frames, const FrameMaker& make,
                                 FrameRenderer* renderer) {
  com::Ptr<IGraphBuilder> graph = ClocklessGraph();
  if (!graph) return "no graph";
  auto* source = new FrameSource(std::move(input), frames, make);
  source->NonDelegatingAddRef();
  std::string failed;
  graph->AddFilter(source, u"Frames");
  graph->AddFilter(filter, u"Converter");
  graph->AddFilter(renderer, u"Renderer");
  if (FAILED(
          graph->ConnectDirect(FirstPin(source, PINDIR_OUTPUT).get(), FirstPin(filter, PINDIR_INPUT).get(), nullptr)))
    failed = "source to filter";
  else if (FAILED(graph->ConnectDirect(FirstPin(filter, PINDIR_OUTPUT).get(), FirstPin(renderer, PINDIR_INPUT).get(),
                                       nullptr)))
    failed = "filter to renderer";
  if (failed.empty()) failed = RunToCompletion(graph.get());
  graph->RemoveFilter(source);
  graph->RemoveFilter(filter);
  graph->RemoveFilter(renderer);
  source->NonDelegatingRelease();
  return failed;
}

}  // namespace mediafilters::tests
