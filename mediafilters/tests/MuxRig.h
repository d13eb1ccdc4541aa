// A mux under test between the harness's source and a positioning file
// writer (the platform's, whose pin answers IStream): push samples, end the
// stream, stop (the writer first, as a graph does), read the file.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "mediafilters/testing/FilterUnderTest.h"
#include "platform/codecs/filters/FileWriter.h"
#include "platform/com/automation.h"

namespace mediafilters::tests {

class MuxRig {
 public:
  MuxRig(IBaseFilter* mux, const std::string& path) : harness(mux), m_path(path) {
    HRESULT hr = S_OK;
    CUnknown* object = codecs::CFileWriter::CreateInstance(nullptr, &hr);
    object->NonDelegatingAddRef();
    object->NonDelegatingQueryInterface(IID_IBaseFilter, writer.ReceiveVoid());
    object->NonDelegatingRelease();
    com::Ptr<IFileSinkFilter> sink;
    writer->QueryInterface(IID_IFileSinkFilter, sink.ReceiveVoid());
    sink->SetFileName(com::Widen(path).c_str(), nullptr);
    writer->JoinFilterGraph(&harness, u"Writer");
  }
  ~MuxRig() {
    writer->Stop();
    harness.Stop();
    harness.Teardown();
    writer->JoinFilterGraph(nullptr, nullptr);
  }

  HRESULT Connect(const CMediaType& type) {
    harness.Source().types = {type};
    HRESULT hr = harness.ConnectInput(&type);
    if (FAILED(hr)) return hr;
    com::Ptr<IPin> out, in;
    out.Attach(harness.FilterPin(PINDIR_OUTPUT));
    com::Ptr<IEnumPins> pins;
    writer->EnumPins(pins.Receive());
    ULONG got = 0;
    pins->Next(1, in.Receive(), &got);
    return harness.ConnectDirect(out.get(), in.get(), nullptr);
  }
  HRESULT Run() {
    HRESULT hr = writer->Run(0);
    return FAILED(hr) ? hr : harness.Run();
  }
  // Ends the stream and stops; the file's bytes.
  std::string Finish() {
    harness.Source().DeliverEndOfStream();
    writer->Stop();
    harness.Stop();
    std::ifstream f(m_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  dshow::testing::FilterHarness harness;
  com::Ptr<IBaseFilter> writer;

 private:
  std::string m_path;
};

}  // namespace mediafilters::tests
