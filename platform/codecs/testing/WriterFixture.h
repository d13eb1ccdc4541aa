// Test helper: a graph of its own (no clock: as fast as it goes) in which a
// writer filter takes the streams of a generated clip, decoded by the ffMpeg
// Decoder source (raw pictures and PCM) or split as they are (compressed).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/codecs/filters/FfmpegSource.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"

namespace codecs::testing {

class WriterFixture : public ClipFixture {
 protected:
  void SetUp() override {
    dshow::LinkRuntime();
    codecs::RegisterFilters();
    out_ = std::filesystem::path(dir_) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(out_);
    NewGraph();
  }

  // A graph of its own for each case of a table.
  void NewGraph() {
    graph_ = com::Ptr<IGraphBuilder>();
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph_.ReceiveVoid());
    As<IMediaFilter>(graph_.get(), IID_IMediaFilter)->SetSyncSource(nullptr);
  }

  com::Ptr<IBaseFilter> Make(REFCLSID clsid) {
    com::Ptr<IBaseFilter> filter;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid());
    if (filter) graph_->AddFilter(filter.get(), nullptr);
    return filter;
  }

  // The clip's streams as pins: decoded by the ffMpeg Decoder, or split as they are.
  std::vector<com::Ptr<IPin>> Source(const std::string& clip, bool decoded = true) {
    static const CLSID kAviSplitter = CLSID_AviSplitter;
    const std::u16string name = com::Widen(clip);
    if (decoded) {
      com::Ptr<IBaseFilter> source = Make(CLSID_FfmpegDecoderSource);
      EXPECT_EQ(As<IFileSourceFilter>(source.get(), IID_IFileSourceFilter)
                    ->Load(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr),
                S_OK);
      return Pins(source.get(), PINDIR_OUTPUT);
    }
    com::Ptr<IBaseFilter> source, splitter = Make(kAviSplitter);
    EXPECT_EQ(graph_->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive()), S_OK);
    EXPECT_EQ(graph_->ConnectDirect(Pins(source.get(), PINDIR_OUTPUT).at(0).get(),
                                    Pins(splitter.get(), PINDIR_INPUT).at(0).get(), nullptr),
              S_OK);
    return Pins(splitter.get(), PINDIR_OUTPUT);
  }

  static HRESULT Name(IBaseFilter* writer, const std::string& path) {
    const std::u16string name = com::Widen(path);
    return As<IFileSinkFilter>(writer, IID_IFileSinkFilter)->SetFileName(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr);
  }

  // Each source pin into the writer's pin of its kind ("Video", "Audio").
  HRESULT ConnectAll(const std::vector<com::Ptr<IPin>>& outs, IBaseFilter* writer) {
    for (const com::Ptr<IPin>& out : outs) {
      com::Ptr<IEnumMediaTypes> types;
      out->EnumMediaTypes(types.Receive());
      AM_MEDIA_TYPE* type = nullptr;
      bool video = false;
      if (types && types->Next(1, &type, nullptr) == S_OK) {
        video = type->majortype == MEDIATYPE_Video;
        DeleteMediaType(type);
      }
      com::Ptr<IPin> in;
      writer->FindPin(video ? u"Video" : u"Audio", in.Receive());
      if (!in) return E_NOINTERFACE;
      const HRESULT hr = graph_->ConnectDirect(out.get(), in.get(), nullptr);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  std::string Target(const std::string& name) const { return (out_ / name).string(); }

  com::Ptr<IGraphBuilder> graph_;
  std::filesystem::path out_;
};

}  // namespace codecs::testing
