// CMemAllocator and CMediaSample: layout, blocking and cancelled waits,
// buffers that outlive a Decommit, sample properties, faults.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/dshow/base/allocator.h"
#include "platform/win32/faults.h"

namespace {

// Takes a CMemAllocator through its life by way of IMemAllocator: SetProperties, Commit,
// GetBuffer, Release of the sample, Decommit. SetUp gives each test a new allocator, and Set keeps
// the granted sizes in actual, since the grant may be larger than the request. Impl looks behind
// the interface for the number of samples handed out and for whether the memory is still there.
// Several tests use a single buffer, so that one held sample is enough to exhaust the allocator
// and the next GetBuffer meets the same sample again.
struct AllocatorFixture : ::testing::Test {
  void SetUp() override { ASSERT_EQ(CMemAllocator::Create(allocator.Receive()), S_OK); }
  HRESULT Set(LONG count, LONG size, LONG align = 1, LONG prefix = 0) {
    ALLOCATOR_PROPERTIES want{count, size, align, prefix};
    return allocator->SetProperties(&want, &actual);
  }
  CMemAllocator* Impl() { return static_cast<CMemAllocator*>(allocator.get()); }
  com::Ptr<IMemAllocator> allocator;
  ALLOCATOR_PROPERTIES actual{};
};

TEST_F(AllocatorFixture, BuffersHaveTheirPrefixAndAlignment) {
  ASSERT_EQ(Set(3, 1000, 64, 12), S_OK);
  EXPECT_EQ(actual.cBuffers, 3);
  EXPECT_GE(actual.cbBuffer, 1000);
  // Buffers lie one after another, so prefix plus data must be a multiple of 64 for every data
  // pointer to be aligned. With a prefix of 12 and at least 1000 bytes of data, the smallest fit
  // is 1024, which makes cbBuffer 1012 or more.
  EXPECT_EQ((actual.cbBuffer + actual.cbPrefix) % 64, 0);
  ASSERT_EQ(allocator->Commit(), S_OK);
  std::vector<IMediaSample*> samples;
  for (int i = 0; i < 3; ++i) {
    IMediaSample* s = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(s->GetSize(), actual.cbBuffer);
    // The prefix in front of the data is ours to write.
    std::memset(p - 12, 0xAB, static_cast<size_t>(12 + s->GetSize()));
    samples.push_back(s);
  }
  IMediaSample* none = nullptr;
  // All three buffers are held on this thread, so a waiting call would block with nobody left to
  // return one. AM_GBF_NOWAIT turns that wait into an immediate time-out.
  EXPECT_EQ(allocator->GetBuffer(&none, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
  EXPECT_EQ(none, nullptr);
  for (IMediaSample* s : samples) s->Release();
  EXPECT_EQ(Impl()->Outstanding(), 0);
}

TEST_F(AllocatorFixture, RefusesBadPropertiesAndChangesWhileInUse) {
  EXPECT_EQ(Set(2, 100, 3), VFW_E_BADALIGN);
  EXPECT_EQ(Set(2, 100, 0), VFW_E_BADALIGN);
  EXPECT_EQ(Set(-1, 100), E_INVALIDARG);
  // The product is 2 to the 32nd, which wraps to 0 in 32 bits, so the total has to be worked out
  // in a wider type to be refused.
  EXPECT_EQ(Set(0x10000, 0x10000), E_OUTOFMEMORY);  // 4 GB of buffers
  // The refused calls left no sizes behind, so there is nothing to commit yet.
  EXPECT_EQ(allocator->Commit(), VFW_E_SIZENOTSET);
  ASSERT_EQ(Set(2, 100), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  EXPECT_EQ(Set(4, 100), VFW_E_ALREADY_COMMITTED);
  IMediaSample* s = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  allocator->Decommit();
  // Decommit ends the committed state, but the sample still out now blocks the change, with a
  // different code, until it is released.
  EXPECT_EQ(Set(4, 100), VFW_E_BUFFERS_OUTSTANDING);
  s->Release();
  EXPECT_EQ(Set(4, 100), S_OK);
}

TEST_F(AllocatorFixture, DecommitWakesAWaiterAndBuffersLiveUntilTheLastSampleReturns) {
  ASSERT_EQ(Set(1, 64), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  IMediaSample* held = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&held, nullptr, nullptr, 0), S_OK);
  BYTE* data = nullptr;
  held->GetPointer(&data);

  // The one buffer is held, so this call blocks on a thread of its own. The async policy is
  // needed: a deferred task would not start, and wait_for would report that instead of a time-out.
  auto waiter = std::async(std::launch::async, [&] {
    IMediaSample* s = nullptr;
    HRESULT hr = allocator->GetBuffer(&s, nullptr, nullptr, 0);
    if (s) s->Release();
    return hr;
  });
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  // Decommit returns although a sample is still out; it does not wait for the sample.
  ASSERT_EQ(allocator->Decommit(), S_OK);
  ASSERT_EQ(waiter.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waiter.get(), VFW_E_NOT_COMMITTED);

  // The held sample still has its memory (ASan sees a use after free otherwise).
  EXPECT_TRUE(Impl()->HasBuffers());
  std::memset(data, 1, 64);
  held->Release();
  // The return of the last sample frees the memory that Decommit had to leave in place.
  EXPECT_FALSE(Impl()->HasBuffers());
  IMediaSample* s = nullptr;
  EXPECT_EQ(allocator->GetBuffer(&s, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
}

TEST_F(AllocatorFixture, SamplesKeepTheAllocatorAlive) {
  ASSERT_EQ(Set(1, 64), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  IMediaSample* s = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  LONG before = CBaseObject::ObjectsActive();
  // Drops the test's reference while the sample is out. The object count stays the same because
  // the sample holds a reference of its own.
  allocator.Reset();
  EXPECT_EQ(CBaseObject::ObjectsActive(), before);
  s->Release();  // the last reference on the allocator goes with it
  EXPECT_EQ(CBaseObject::ObjectsActive(), before - 1);
}

TEST_F(AllocatorFixture, InjectedFaults) {
  ASSERT_EQ(Set(1, 64), S_OK);
  // The armed fault is spent by one call: the first Commit fails and the second succeeds without
  // new properties, so a failed Commit leaves the allocator usable.
  win32::InjectFault(win32::EFault::kAllocatorCommit, 1);
  EXPECT_EQ(allocator->Commit(), E_OUTOFMEMORY);
  ASSERT_EQ(allocator->Commit(), S_OK);
  win32::InjectFault(win32::EFault::kAllocatorGetBuffer, 1);
  IMediaSample* s = nullptr;
  EXPECT_EQ(allocator->GetBuffer(&s, nullptr, nullptr, 0), E_OUTOFMEMORY);
  ASSERT_EQ(allocator->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  s->Release();
}

TEST_F(AllocatorFixture, SamplePropertiesAreClearedOnReturn) {
  ASSERT_EQ(Set(1, 64), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  IMediaSample* s = nullptr;
  REFERENCE_TIME start = 10, stop = 20;
  ASSERT_EQ(allocator->GetBuffer(&s, &start, &stop, 0), S_OK);
  REFERENCE_TIME a = 0, b = 0;
  EXPECT_EQ(s->GetTime(&a, &b), S_OK);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 20);
  // Without a stop time GetTime still succeeds, but says so with VFW_S_NO_STOP_TIME.
  EXPECT_EQ(s->SetTime(&start, nullptr), S_OK);
  EXPECT_EQ(s->GetTime(&a, &b), VFW_S_NO_STOP_TIME);
  // The buffer holds 64 bytes, so 65 is one too many. The 5 accepted next must not survive the
  // return of the sample.
  EXPECT_EQ(s->SetActualDataLength(65), VFW_E_BUFFER_OVERFLOW);
  EXPECT_EQ(s->SetActualDataLength(5), S_OK);
  LONGLONG ms = 0, me = 0;
  EXPECT_EQ(s->GetMediaTime(&ms, &me), VFW_E_MEDIA_TIME_NOT_SET);
  LONGLONG m1 = 3, m2 = 4;
  EXPECT_EQ(s->SetMediaTime(&m1, &m2), S_OK);
  EXPECT_EQ(s->GetMediaTime(&ms, &me), S_OK);
  EXPECT_EQ(ms, 3);
  s->SetSyncPoint(TRUE);
  s->SetDiscontinuity(TRUE);
  s->SetPreroll(TRUE);
  AM_MEDIA_TYPE* type = nullptr;
  EXPECT_EQ(s->GetMediaType(&type), S_FALSE);
  AM_MEDIA_TYPE t{};
  t.majortype = MEDIATYPE_Audio;
  EXPECT_EQ(s->SetMediaType(&t), S_OK);
  ASSERT_EQ(s->GetMediaType(&type), S_OK);
  EXPECT_EQ(type->majortype, MEDIATYPE_Audio);
  // GetMediaType hands out a copy that the caller owns.
  DeleteMediaType(type);
  s->Release();

  // With one buffer this has to be the sample just released, so any property left over from its
  // first use would show below.
  ASSERT_EQ(allocator->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(s->GetTime(&a, &b), VFW_E_SAMPLE_TIME_NOT_SET);
  EXPECT_EQ(s->IsSyncPoint(), S_FALSE);
  EXPECT_EQ(s->IsDiscontinuity(), S_FALSE);
  EXPECT_EQ(s->IsPreroll(), S_FALSE);
  EXPECT_EQ(s->GetMediaType(&type), S_FALSE);
  EXPECT_EQ(s->GetMediaTime(&ms, &me), VFW_E_MEDIA_TIME_NOT_SET);
  EXPECT_EQ(s->GetActualDataLength(), 64);
  s->Release();
}

TEST_F(AllocatorFixture, ReleaseBufferRefusesForeignSamples) {
  ASSERT_EQ(Set(1, 64), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  com::Ptr<IMemAllocator> other;
  ASSERT_EQ(CMemAllocator::Create(other.Receive()), S_OK);
  ALLOCATOR_PROPERTIES want{1, 64, 1, 0}, got{};
  other->SetProperties(&want, &got);
  other->Commit();
  IMediaSample* s = nullptr;
  ASSERT_EQ(other->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  // The sample belongs to the other allocator and must not enter this one's free list. The refusal
  // leaves the reference with the caller, who still has to release it.
  EXPECT_EQ(allocator->ReleaseBuffer(s), E_INVALIDARG);
  s->Release();
}

}  // namespace
