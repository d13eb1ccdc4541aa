// The file writer in a graph fed by a byte-stream source of the test: samples
// land at the offsets their start times give, a header written through the
// pin's IStream after the stop lands at offset 0, and an unfinished run keeps
// the old file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codecs/filters/FileWriter.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/com/com.h"
#include "platform/dshow/base/allocator.h"
#include "platform/dshow/runtime.h"

namespace {

using com::Ptr;
namespace fs = std::filesystem;

// Pushes bytes by hand into a file writer and looks at the disk before and after the graph stops.
// The source has no thread of its own: Push delivers on the test's thread once the graph has been
// started, and a sample's start time serves as its byte offset in the file. The fixture builds the
// graph without a clock, and Connect names the file before it joins the pins. The target appears
// at the stop if an end of stream came before it; otherwise the old file stays.
class ByteSource;

class BytePin final : public CBaseOutputPin {
 public:
  BytePin(CBaseFilter* filter, CCritSec* lock, HRESULT* result)
      : CBaseOutputPin("Byte source", filter, lock, result, u"Output") {}
  HRESULT CheckMediaType(const CMediaType* type) override {
    return type->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    // Only one type is offered; any other position ends the enumeration.
    if (position != 0) return VFW_S_NO_MORE_ITEMS;
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Stream);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES want = *request;
    want.cBuffers = 2;
    // The upper limit for one Push, which copies its bytes into a single buffer of this size.
    want.cbBuffer = 4096;
    want.cbAlign = 1;
    return dshow::base::RequestBuffers(allocator, want);
  }
  // The bytes at `offset`, stamped as a mux stamps them.
  HRESULT Push(REFERENCE_TIME offset, const std::string& bytes) {
    IMediaSample* sample = nullptr;
    // Works only while the allocator is committed, that is after the graph has been paused or run;
    // otherwise Push returns the error.
    HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    std::memcpy(data, bytes.data(), bytes.size());
    sample->SetActualDataLength(static_cast<LONG>(bytes.size()));
    // The stop is the offset just past the last byte: "BBBB" at 100 is stamped 100 to 104.
    REFERENCE_TIME stop = offset + static_cast<REFERENCE_TIME>(bytes.size());
    sample->SetTime(&offset, &stop);
    hr = Deliver(sample);
    // Released whether or not the delivery succeeded. With only two buffers, samples that were
    // kept would soon leave GetDeliveryBuffer waiting.
    sample->Release();
    return hr;
  }
};

class ByteSource final : public CBaseFilter {
 public:
  explicit ByteSource(HRESULT* result)
      : CBaseFilter("Byte source", nullptr, &m_lock, GUID_NULL, result), pin(this, &m_lock, result) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &pin : nullptr; }
  // Declared before pin, which takes its address on construction.
  CCritSec m_lock;
  BytePin pin;
};

// A file that is not there reads as an empty string. Binary mode keeps each byte as it is.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FileWriterGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/lyra-writer-XXXXXX";
    dir = mkdtemp(tmpl);
    dshow::LinkRuntime();
    codecs::RegisterFilters();
    ASSERT_EQ(
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.ReceiveVoid()),
        S_OK);
    Ptr<IMediaFilter> clockless;
    clockless.QueryFrom(graph.get(), IID_IMediaFilter);
    // Start times are byte offsets here, so no filter may wait for a clock to reach them.
    clockless->SetSyncSource(nullptr);
    HRESULT hr = S_OK;
    source = new ByteSource(&hr);
    // Keeps the object alive through the query; afterwards sourceFilter owns it and source is a
    // borrowed pointer.
    source->NonDelegatingAddRef();
    sourceFilter.QueryFrom(source->GetInner(), IID_IBaseFilter);
    source->NonDelegatingRelease();
    ASSERT_EQ(CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               writer.ReceiveVoid()),
              S_OK);
    graph->AddFilter(sourceFilter.get(), u"Source");
    graph->AddFilter(writer.get(), u"Writer");
    control.QueryFrom(graph.get(), IID_IMediaControl);
    events.QueryFrom(graph.get(), IID_IMediaEvent);
  }
  void TearDown() override {
    // Stopped first, so that the writer is done with its files before the folder is removed.
    control->Stop();
    fs::remove_all(dir);
  }
  HRESULT Connect(const std::string& path) {
    Ptr<IFileSinkFilter> sink;
    sink.QueryFrom(writer.get(), IID_IFileSinkFilter);
    const std::u16string name = com::Widen(path);
    HRESULT hr = sink->SetFileName(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr);
    if (FAILED(hr)) return hr;
    Ptr<IPin> in;
    writer->FindPin(u"in", in.Receive());
    return graph->ConnectDirect(&source->pin, in.get(), nullptr);
  }

  std::string dir;
  Ptr<IGraphBuilder> graph;
  ByteSource* source = nullptr;
  Ptr<IBaseFilter> sourceFilter, writer;
  Ptr<IMediaControl> control;
  Ptr<IMediaEvent> events;
};

TEST_F(FileWriterGraph, SamplesAtTheirOffsetsAndAHeaderAtZero) {
  const std::string path = dir + "/out.wav";
  ASSERT_EQ(Connect(path), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_EQ(source->pin.Push(100, "BBBB"), S_OK);
  EXPECT_EQ(source->pin.Push(104, "CCCC"), S_OK);
  // Leaves the bytes from 108 to 199 unwritten, just as the first push left those before 100.
  EXPECT_EQ(source->pin.Push(200, "DD"), S_OK);
  EXPECT_EQ(source->pin.DeliverEndOfStream(), S_OK);
  LONG code = 0;
  ASSERT_EQ(events->WaitForCompletion(5000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_FALSE(fs::exists(path)) << "nothing in place before the stop";
  ASSERT_EQ(control->Stop(), S_OK);

  // The mux stops after the writer and writes its header then.
  Ptr<IStream> stream;
  // The stream is asked of the writer's input pin, which stays connected after the stop.
  ASSERT_EQ(stream.QueryFrom(source->pin.GetConnected(), IID_IStream), S_OK);
  LARGE_INTEGER zero{};
  ASSERT_EQ(stream->Seek(zero, 0, nullptr), S_OK);
  ULONG written = 0;
  ASSERT_EQ(stream->Write("HEAD", 4, &written), S_OK);
  EXPECT_EQ(written, 4u);

  const std::string bytes = ReadAll(path);
  // The last sample ends at 200 + 2, and the header overwrites the front without lengthening the
  // file. Asserted, because substr throws when its start lies beyond the end.
  ASSERT_EQ(bytes.size(), 202u);
  EXPECT_EQ(bytes.substr(0, 4), "HEAD");
  EXPECT_EQ(bytes.substr(100, 8), "BBBBCCCC");
  EXPECT_EQ(bytes.substr(200, 2), "DD");
  EXPECT_EQ(bytes[50], '\0');  // the hole between reads as zeros
  size_t files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file left";
}

TEST_F(FileWriterGraph, AnUnfinishedRunKeepsTheOldFile) {
  const std::string path = dir + "/out.mp3";
  std::ofstream(path) << "OLD";
  ASSERT_EQ(Connect(path), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  // The push succeeds although its data is never kept: it does not go to the target itself.
  EXPECT_EQ(source->pin.Push(0, "NEW DATA"), S_OK);
  ASSERT_EQ(control->Stop(), S_OK);  // cancelled: no end of stream
  EXPECT_EQ(ReadAll(path), "OLD");
  size_t files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(FileWriterGraph, AFolderThatIsNotThereFailsTheStart) {
  // Naming and connecting succeed because the folder is not looked at until the graph starts.
  ASSERT_EQ(Connect(dir + "/missing/out.wav"), S_OK);
  EXPECT_TRUE(FAILED(control->Run()));
  Ptr<IFileSinkFilter> sink;
  sink.QueryFrom(writer.get(), IID_IFileSinkFilter);
  LPWSTR name = nullptr;
  // The name survives the failed start. The string is allocated for the caller, who frees it with
  // CoTaskMemFree.
  ASSERT_EQ(sink->GetCurFile(&name, nullptr), S_OK);
  EXPECT_EQ(com::Narrow(name), dir + "/missing/out.wav");
  CoTaskMemFree(name);
}

}  // namespace
