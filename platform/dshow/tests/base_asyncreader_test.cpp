// The async reader: reads by sample times, short reads at the end, the
// bounded request queue, flushing that cancels queued requests, the pin's
// connection rule, and the file stream.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "platform/dshow/base/asyncio.h"
#include "platform/dshow/tests/test_filters.h"
#include "platform/win32/errors.h"
#include "platform/win32/testing/TempHome.h"

using namespace dshow::tests;

namespace {

// Runs a CAsyncReader over memory, gated and file streams and checks what a pulling input pin gets
// back. ReaderFixture::Open connects the reader to PullFilter, whose pin takes IAsyncReader during
// the connection, and then commits an allocator; SampleFor needs that allocator, so Open comes
// first. A request goes in as a sample with a user number, and WaitForNext returns both. Pattern
// sets byte i to i * 7 + 3 cut to eight bits, which repeats after 256 bytes, so data from a wrong
// offset is noticed unless it is off by a multiple of 256.
std::vector<BYTE> Pattern(size_t n) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>(i * 7 + 3);
  return v;
}

// A stream whose reads wait until the test opens the gate.
class GatedStream final : public CAsyncStream {
 public:
  // m_memory takes a pointer into m_data, so m_data has to stay declared before it: members are
  // built in declaration order.
  explicit GatedStream(std::vector<BYTE> data) : m_data(std::move(data)), m_memory(m_data.data(), 0) {}
  HRESULT SetPointer(LONGLONG position) override {
    m_position = position;
    return S_OK;
  }
  HRESULT Read(BYTE* buffer, DWORD length, BOOL, DWORD* read) override {
    // Counted before the wait, so a test can tell that a read has begun while it is still held at
    // the gate.
    ++reads;
    // The limit of ten seconds keeps a gate that stays shut from hanging the run.
    gate.Wait(10000);
    // Less than length may be left, or a negative amount if the position is past the end; the
    // clamp below gives a short count or zero. With 100 bytes, position 95 and length 10, five
    // bytes are copied.
    LONGLONG left = static_cast<LONGLONG>(m_data.size()) - m_position;
    *read = static_cast<DWORD>(std::max<LONGLONG>(0, std::min<LONGLONG>(left, length)));
    std::memcpy(buffer, m_data.data() + m_position, *read);
    return S_OK;
  }
  LONGLONG Size(LONGLONG* available) override {
    if (available) *available = static_cast<LONGLONG>(m_data.size());
    return static_cast<LONGLONG>(m_data.size());
  }
  DWORD Alignment() override { return 1; }
  void Lock() override {}
  void Unlock() override {}
  // A manual-reset event: one Set lets all reads through until the test calls Reset.
  CAMEvent gate{TRUE};
  // Atomic because the test polls it while another thread is inside Read.
  std::atomic<int> reads{0};

 private:
  std::vector<BYTE> m_data;
  CMemoryStream m_memory;
  LONGLONG m_position = 0;
};

class Reader final : public CAsyncReader {
 public:
  Reader(CAsyncStream* stream, HRESULT* hr) : CAsyncReader("Test Reader", nullptr, stream, hr, kTestFilter) {}
};

// An input pin that pulls: it asks the upstream pin for IAsyncReader.
class PullPin final : public CBasePin {
 public:
  PullPin(CBaseFilter* filter, CCritSec* lock) : CBasePin("Pull pin", filter, lock, nullptr, u"Input", PINDIR_INPUT) {}
  HRESULT CheckMediaType(const CMediaType* type) override { return *type->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE; }
  // The base class checks the pin first. After that the query's result is the answer, so a pin
  // without IAsyncReader fails the connection, and success leaves the interface in reader.
  HRESULT CheckConnect(IPin* pin) override {
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) return hr;
    return reader.QueryFrom(pin, IID_IAsyncReader);
  }
  // Gives back the reference CheckConnect took, so that a disconnected pin does not keep the
  // upstream one alive.
  HRESULT BreakConnect() override {
    reader.Reset();
    return S_OK;
  }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  com::Ptr<IAsyncReader> reader;
};

class PullFilter final : public CBaseFilter {
 public:
  PullFilter() : CBaseFilter("Pull", nullptr, &m_lock, GUID_NULL), pin(this, &m_lock) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &pin : nullptr; }
  // Shared by the filter and its pin; it stands before pin so that it is destroyed after it.
  CCritSec m_lock;
  PullPin pin;
};

struct ReaderFixture : ::testing::Test {
  void Open(CAsyncStream* stream) {
    HRESULT hr = S_OK;
    reader = Hold(new Reader(stream, &hr));
    // puller is a member of the fixture, not a heap object. The extra reference keeps its count
    // from falling to zero, where it would delete itself.
    puller.AddRef();
    ASSERT_EQ(reader->GetPin(0)->Connect(&puller.pin, nullptr), S_OK);
    // Four buffers of 1000 bytes: a test can hold four samples at once, and a fifth SampleFor
    // would block.
    ALLOCATOR_PROPERTIES props{4, 1000, 1, 0};
    ASSERT_EQ(puller.pin.reader->RequestAllocator(nullptr, &props, allocator.Receive()), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
  }
  void TearDown() override {
    if (reader) {
      // Disconnect acts on one end only, so both pins are told, and before the reader goes away.
      reader->GetPin(0)->Disconnect();
      puller.pin.Disconnect();
    }
    allocator.Reset();
    reader.Reset();
  }
  IMediaSample* SampleFor(LONGLONG from, LONGLONG to) {
    IMediaSample* s = nullptr;
    allocator->GetBuffer(&s, nullptr, nullptr, 0);
    // Byte positions travel as sample times, scaled by UNITS (10,000,000): byte 1000 becomes
    // 10,000,000,000. The caller owns the returned sample.
    REFERENCE_TIME start = from * UNITS, stop = to * UNITS;
    s->SetTime(&start, &stop);
    return s;
  }
  PullFilter puller;
  com::Ptr<Reader> reader;
  com::Ptr<IMemAllocator> allocator;
};

TEST_F(ReaderFixture, ReadsRangesInOrderAndShortAtTheEnd) {
  std::vector<BYTE> data = Pattern(2500);
  CMemoryStream stream(data.data(), static_cast<LONGLONG>(data.size()));
  Open(&stream);
  IAsyncReader* r = puller.pin.reader.get();
  LONGLONG total = 0, available = 0;
  EXPECT_EQ(r->Length(&total, &available), S_OK);
  EXPECT_EQ(total, 2500);

  ASSERT_EQ(r->Request(SampleFor(0, 1000), 1), S_OK);
  ASSERT_EQ(r->Request(SampleFor(1000, 2000), 2), S_OK);
  // This range runs 500 bytes past the end of the 2500. It is accepted all the same, and the short
  // read shows up in WaitForNext as S_FALSE with a length of 500.
  ASSERT_EQ(r->Request(SampleFor(2000, 3000), 3), S_OK);
  for (DWORD_PTR expected = 1; expected <= 3; ++expected) {
    IMediaSample* s = nullptr;
    DWORD_PTR user = 0;
    HRESULT hr = r->WaitForNext(5000, &s, &user);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(user, expected);
    EXPECT_EQ(hr, expected == 3 ? S_FALSE : S_OK);
    LONG n = s->GetActualDataLength();
    EXPECT_EQ(n, expected == 3 ? 500 : 1000);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    EXPECT_EQ(std::memcmp(p, data.data() + (expected - 1) * 1000, static_cast<size_t>(n)), 0);
    s->Release();
  }
  // Nothing more: the wait ends on its time-out.
  IMediaSample* none = nullptr;
  DWORD_PTR user = 0;
  EXPECT_EQ(r->WaitForNext(10, &none, &user), VFW_E_TIMEOUT);
  EXPECT_EQ(none, nullptr);

  BYTE bytes[10];
  EXPECT_EQ(r->SyncRead(100, 10, bytes), S_OK);
  EXPECT_EQ(bytes[0], data[100]);
  // Only five bytes are left from 2495, which makes this a short read too.
  EXPECT_EQ(r->SyncRead(2495, 10, bytes), S_FALSE);
  IMediaSample* s = SampleFor(5, 15);
  EXPECT_EQ(r->SyncReadAligned(s), S_OK);
  EXPECT_EQ(s->GetActualDataLength(), 10);
  s->Release();
  // A range larger than the sample is refused.
  s = SampleFor(0, 2000);
  EXPECT_EQ(r->Request(s, 9), VFW_E_BUFFER_OVERFLOW);
  // A refused request leaves the sample with the caller.
  s->Release();
}

TEST_F(ReaderFixture, FlushCancelsQueuedRequestsAndTheQueueIsBounded) {
  GatedStream stream(Pattern(100000));
  Open(&stream);
  IAsyncReader* r = puller.pin.reader.get();
  // Four samples: the first is read (and waits at the gate), three wait in the queue.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(r->Request(SampleFor(i * 10, i * 10 + 10), static_cast<DWORD_PTR>(i)), S_OK);
  // Waits until the first request is inside Read. If the flush came earlier, that request could be
  // cancelled as well and there would be four instead of three.
  for (int i = 0; i < 5000 && stream.reads.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(stream.reads.load(), 1);
  ASSERT_EQ(r->BeginFlush(), S_OK);
  int cancelled = 0;
  for (int i = 0; i < 3; ++i) {
    IMediaSample* s = nullptr;
    DWORD_PTR user = 0;
    // A cancelled request still returns its sample, with an error code, so that the puller can
    // release it.
    EXPECT_EQ(r->WaitForNext(1000, &s, &user), VFW_E_WRONG_STATE);
    ASSERT_NE(s, nullptr);
    ++cancelled;
    s->Release();
  }
  EXPECT_EQ(cancelled, 3);
  // Three samples have come back, so a buffer is free although the first is still being read.
  IMediaSample* refused = SampleFor(0, 10);
  EXPECT_EQ(r->Request(refused, 9), VFW_E_WRONG_STATE);
  refused->Release();
  // The one being read completes when the gate opens; then, flushing and idle,
  // the wait returns at once.
  stream.gate.Set();
  IMediaSample* s = nullptr;
  DWORD_PTR user = 0;
  // The flush does not spoil a read already under way: request 0 is delivered with S_OK.
  EXPECT_EQ(r->WaitForNext(5000, &s, &user), S_OK);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(user, 0u);
  s->Release();
  // Runs on another thread so that a five-second limit can be put on an infinite wait.
  auto idle = std::async(std::launch::async, [&] {
    IMediaSample* x = nullptr;
    DWORD_PTR u = 0;
    return r->WaitForNext(INFINITE, &x, &u);
  });
  ASSERT_EQ(idle.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(idle.get(), VFW_E_WRONG_STATE);
  ASSERT_EQ(r->EndFlush(), S_OK);

  // The queue refuses what is beyond its bound.
  stream.gate.Reset();
  CAsyncIo io(&stream);
  BYTE buffer[4];
  HRESULT hr = S_OK;
  size_t accepted = 0;
  // Ends at the first refusal; the + 5 keeps the loop finite if the bound did not hold.
  while (accepted < CAsyncIo::kMaxRequests + 5 && (hr = io.Request(0, 4, FALSE, buffer, nullptr, 0)) == S_OK)
    ++accepted;
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  EXPECT_EQ(accepted, CAsyncIo::kMaxRequests);
  // Flushing before the gate opens drops the queued requests instead of letting them be read one
  // by one.
  io.BeginFlush();
  stream.gate.Set();
}

TEST(AsyncReader, OffersAStreamAndRefusesPinsThatDoNotPull) {
  std::vector<BYTE> data = Pattern(10);
  CMemoryStream stream(data.data(), 10);
  HRESULT hr = S_OK;
  auto reader = Hold(new Reader(&stream, &hr));
  dshow::testing::TestSink sink;
  sink.AddRef();
  // PullPin takes IAsyncReader while connecting. A pin that does not ask for it would have no way
  // to get data from this output, hence VFW_E_NO_TRANSPORT.
  EXPECT_EQ(reader->GetPin(0)->Connect(&sink.Pin(), nullptr), VFW_E_NO_TRANSPORT);
  EXPECT_FALSE(sink.Pin().IsConnected());
  CMediaType offered;
  ASSERT_EQ(reader->GetPin(0)->GetMediaType(0, &offered), S_OK);
  EXPECT_EQ(offered.majortype, MEDIATYPE_Stream);
  EXPECT_EQ(offered.subtype, GUID_NULL);
  EXPECT_TRUE(offered.IsTemporalCompressed());
  EXPECT_EQ(offered.GetSampleSize(), 1u);
}

TEST(AsyncReader, FileStreamReadsAFileAndReportsMissingOnes) {
  win32::testing::TempHome home;
  std::string path = home.Path("input.bin");
  std::vector<BYTE> data = Pattern(3000);
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before it is opened below.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 3000);
  CFileStream file;
  EXPECT_EQ(file.Open(home.Path("missing.bin")), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // A directory exists but cannot be read as a file, so it gets a different code from a missing
  // path.
  EXPECT_EQ(file.Open(home.Root()), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  ASSERT_EQ(file.Open(path), S_OK);
  EXPECT_EQ(file.Size(nullptr), 3000);
  CAsyncIo io(&file);
  BYTE buffer[100];
  LONG read = 0;
  // 2950 plus 100 passes the end at 3000, which leaves 50 bytes and S_FALSE.
  EXPECT_EQ(io.SyncRead(2950, 100, buffer, &read), S_FALSE);
  EXPECT_EQ(read, 50);
  EXPECT_EQ(buffer[0], data[2950]);
}

}  // namespace
