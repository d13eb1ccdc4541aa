// 3D Mixer: a left-eye ("Input 1") and a right-eye ("Input 2") stream into
// one 32-bit RGB stereo picture per frame pair, by colour-channel mix or
// split-frame layout. The input pins only queue samples; the output pin's own
// thread pairs them by the pairing mode, mixes them with the stereo converter
// and delivers the result.
//
// Threads and locks: the inputs' streaming threads queue under the queue lock
// and signal the receive event (an auto-reset event of the filter's own); the
// output thread waits on it, takes pairs under the queue lock and mixes under
// the conversion lock, which also guards the settings the graph layer's
// thread changes, so a setting never changes in the middle of a mix.
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "corekit/media/FilterIds.h"
#include "corekit/video/ColorFormatSelector.h"
#include "corekit/video/ColorSpace.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/SeekableSource.h"
#include "mediafilters/StereoConverter.h"
#include "mediafilters/VideoFrame.h"

namespace mediafilters {
namespace {

const GUID kMixerPropertyPage = com::MakeGuid("D61491A3-FFEB-45AB-A917-893A07C47C66");

class C3dMixer;

// The integer value of a pin identifier's digits (-1 for none).
long IdNumber(LPCWSTR id) {
  // Stays -1 until the first digit, so an empty identifier is told from "0".
  long n = -1;
  // For "12" the value goes from -1 to 1, then to 1 * 10 + 2 = 12.
  for (; *id >= u'0' && *id <= u'9'; ++id) n = (n < 0 ? 0 : n * 10) + (*id - u'0');
  // Anything after the digits spoils the whole identifier: "2a" gives -1, not 2.
  return *id ? -1 : n;
}

// One eye's input. It hands samples to the mixer's queue and returns; the mixing never runs on
// this pin's streaming thread.
class C3dMixerInputPin final : public CBaseInputPin {
 public:
  C3dMixerInputPin(C3dMixer* mixer, CCritSec* lock, HRESULT* result, int eye, LPCWSTR name);
  HRESULT CheckMediaType(const CMediaType* type) override {
    return media_blocks::IsVideoBlock(type) && type->majortype == MEDIATYPE_Video &&
                   UDirectShowUtils::GetColorFormat(type) != kColorNone
               ? S_OK
               : E_FAIL;
  }
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  // The upstream pin's IMediaSeeking (null when not connected or none).
  com::Ptr<IMediaSeeking> UpstreamSeeking();
  // The upstream pin's IQualityControl, null under the same conditions.
  com::Ptr<IQualityControl> UpstreamQuality();

 private:
  C3dMixer* m_mixer;
  // 0 for left, 1 for right; also the index of this input's queue, counter and end flag in the
  // mixer.
  int m_eye;
};

// Drives the mixing from its own thread: each FillBuffer asks the mixer for one pair, then moves
// the times so that the output starts at zero.
class C3dMixerOutputPin final : public CSourceStream {
 public:
  C3dMixerOutputPin(C3dMixer* mixer, HRESULT* result);
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadDestroy() override;
  HRESULT Notify(IBaseFilter* self, Quality quality) override;
  // Stores the type alone, without the checks and the set-up of SetMediaType; FillBuffer calls
  // SetUpOutput itself afterwards.
  void TakeType(const CMediaType& type) { m_mt = type; }

 protected:
  bool StreamEnds() override;

 private:
  C3dMixer* m_mixer;
  // Output thread only.
  REFERENCE_TIME m_firstStart = 0, m_firstMediaStart = 0, m_lastStop = 0;
  // False until the first timed picture of a run, which sets the time base.
  bool m_delivered = false;
};

// Holds the two sample queues between the input threads and the output thread. The queue lock and
// the conversion lock are never held together: each method leaves one before it takes the other.
class C3dMixer final : public CSeekableSource {
 public:
  C3dMixer(IUnknown* outer, HRESULT* result)
      : CSeekableSource("3D Mixer", outer, CLSID_3dMixer, result),
        m_mixer(this),
        m_pages(GetOwner(), &kMixerPropertyPage, 1) {
    // Shared by the three pins, so a failure in any of them can reach the creator's result.
    HRESULT hr = S_OK;
    m_output = new (std::nothrow) C3dMixerOutputPin(this, &hr);  // owned by the source base
    m_inputs[0] = new (std::nothrow) C3dMixerInputPin(this, &m_cStateLock, &hr, 0, u"Input 1");
    m_inputs[1] = new (std::nothrow) C3dMixerInputPin(this, &m_cStateLock, &hr, 1, u"Input 2");
    // A pin's own error is reported first; a null pin with no error means the memory ran out.
    if (result && (!m_output || !m_inputs[0] || !m_inputs[1] || FAILED(hr))) *result = FAILED(hr) ? hr : E_OUTOFMEMORY;
  }
  ~C3dMixer() override {
    // Queued samples still carry a reference; releasing them lets their buffers go back to the
    // upstream allocators.
    flushQueues();
    // The inputs belong to this class, unlike the output, so they are deleted here.
    delete m_inputs[0];
    delete m_inputs[1];
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_I3dMixer || iid == IID_I3dMixer2 || iid == IID_I3dMixer3)
      return GetInterface(static_cast<I3dMixer*>(&m_mixer), object);
    if (iid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(&m_pages), object);
    return CSeekableSource::NonDelegatingQueryInterface(iid, object);
  }

  int GetPinCount() override { return 3; }
  CBasePin* GetPin(int n) override {
    if (n == 0 || n == 1) return m_inputs[n];
    return n == 2 ? m_output : nullptr;
  }
  HRESULT FindPin(LPCWSTR id, IPin** pin) override {
    // Only the identifier "2" is answered here, the output's index in GetPin. All others go to the
    // base class.
    if (id && pin && IdNumber(id) == 2) {
      *pin = m_output;
      // The caller receives a reference of its own and must release it.
      m_output->AddRef();
      return S_OK;
    }
    return CSeekableSource::FindPin(id, pin);
  }
  HRESULT Run(REFERENCE_TIME start) override {
    {
      std::lock_guard<std::mutex> lock(m_queueMutex);
      // Pairing 3 counts samples, so each run starts again by keeping the first sample of each
      // input.
      m_counters[0] = m_counters[1] = 0;
    }
    return CBaseFilter::Run(start);
  }

  // --- seeking, through the upstream pins ---
  double GetDuration() override { return upstream(&IMediaSeeking::GetDuration); }
  double GetCurrentPosition() override { return upstream(&IMediaSeeking::GetCurrentPosition); }
  double GetStopPosition() override { return upstream(&IMediaSeeking::GetStopPosition); }
  bool SetCurrentPosition(double seconds) override { return seek(seconds, true); }
  bool SetStopPosition(double seconds) override { return seek(seconds, false); }

  // --- from the pins ---
  void SetUpEye(int eye, const CMediaType* type) {
    SVideoFrame frame;
    // A type that cannot be described leaves the eye's earlier set-up in place.
    if (!DescribeFrame(type, &frame)) return;
    std::lock_guard<std::mutex> lock(m_convertMutex);
    CVideoConverter& c = m_stereo.Eye(eye);
    c.SetInputColor(frame.color);
    c.SetOriginalWidth(frame.width);
    c.SetOriginalHeight(frame.height);
    c.SetInputImageWidth(frame.imageWidth);
    c.SetInputImageHeight(frame.imageHeight);
    c.SetInputTopDown(frame.topDown);
  }
  void SetUpOutput(const CMediaType* type) {
    SVideoFrame frame;
    if (!DescribeFrame(type, &frame)) return;
    std::lock_guard<std::mutex> lock(m_convertMutex);
    m_stereo.SetOutputColor(frame.color);
    // Must follow the new colour, since the eyes' output codes are derived from it.
    m_stereo.Recompute();
    // Both eyes write into the same picture and so get the same output geometry.
    for (int eye = 0; eye < 2; ++eye) {
      CVideoConverter& c = m_stereo.Eye(eye);
      c.SetTargetWidth(frame.width);
      c.SetTargetHeight(frame.height);
      c.SetOutputImageWidth(frame.imageWidth);
      c.SetOutputImageHeight(frame.imageHeight);
      c.SetOutputTopDown(frame.topDown);
    }
  }
  // The left eye alone decides the size of the offered picture; the right eye's size is not
  // consulted.
  void LeftSize(uint16_t* width, uint16_t* height) {
    std::lock_guard<std::mutex> lock(m_convertMutex);
    *width = m_stereo.Eye(0).GetOriginalWidth();
    *height = m_stereo.Eye(0).GetOriginalHeight();
  }
  bool InputConnected(int i) const { return m_inputs[i] && m_inputs[i]->IsConnected(); }
  C3dMixerInputPin* Input(int i) { return m_inputs[i]; }
  CColorFormatSelector& Selector() { return m_selector; }
  int Pairing() {
    std::lock_guard<std::mutex> lock(m_convertMutex);
    return m_pairing;
  }

  HRESULT Receive(int i, IMediaSample* sample) {
    // Read before the queue lock is taken, because Pairing takes the conversion lock and the two
    // must not nest.
    const int pairing = Pairing();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // Samples that come before the output thread starts, or after this input's end, are dropped
    // with S_OK, so upstream sees no error.
    if (!m_accepting || m_ended[i]) return S_OK;
    // The other input ended with nothing left to pair with: dropped, so that
    // this input's upstream is never starved of buffers and reaches its end.
    if (unpairable(i)) return S_OK;
    std::deque<IMediaSample*>& q = m_queues[i];
    switch (pairing) {
      case 0:
        // Pairing 0 keeps only the newest sample of each input. If L1 and L2 arrive before R1, L1
        // is released and L2 is mixed with R1.
        for (IMediaSample* s : q) s->Release();
        q.clear();
        queue(q, sample);
        break;
      // Pairing 1 matches by time: after each arrival, align drops the samples that have no
      // overlapping partner left.
      case 1:
        queue(q, sample);
        align();
        break;
      // Pairing 2 matches by order of arrival, first with first, whatever the times say.
      case 2:
        queue(q, sample);
        break;
      case 3:
        // Pairing 3 keeps one sample in five: the counter is tested before it grows, so 0, 5 and
        // 10 pass, which are the 1st, 6th and 11th samples.
        if (m_counters[i]++ % 5 == 0) queue(q, sample);
        break;
      // With any other pairing value nothing is queued and so nothing is mixed.
      default:
        break;
    }
    return S_OK;
  }
  void InputEnded(int i) {
    {
      std::lock_guard<std::mutex> lock(m_queueMutex);
      m_ended[i] = true;
    }
    // Wakes a Mix that is waiting for samples this input will no longer send.
    m_event.Set();
  }

  // --- the output thread ---
  void StartAccepting() {
    {
      std::lock_guard<std::mutex> lock(m_queueMutex);
      // End flags left by the last run would make Receive drop the new samples and StreamEnds
      // report the end at once.
      m_ended[0] = m_ended[1] = false;
    }
    m_event.Set();
    setAccepting(true);
  }
  // Runs on the output thread as it exits, when no Mix is under way. Receive drops samples from
  // here on, and setAccepting releases those still queued.
  void StopAccepting() {
    {
      std::lock_guard<std::mutex> lock(m_queueMutex);
      m_ended[0] = m_ended[1] = true;
    }
    m_event.Set();
    setAccepting(false);
  }
  bool PairQueued() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return !m_queues[0].empty() && !m_queues[1].empty();
  }
  bool BothEnded() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_ended[0] && m_ended[1];
  }
  // Mixes the oldest pair into the sample; S_FALSE when there is none.
  HRESULT Mix(IMediaSample* out) {
    if (!accepting()) return S_FALSE;
    // Waits at most three times, up to 100 ms each, so a stop or a silent input holds the output
    // thread for about 300 ms at the longest.
    for (int waits = 0;; ++waits) {
      {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_accepting) return S_FALSE;
        // A sample in just one queue ends the wait too; whether there is a full pair is decided
        // further down.
        if (!m_queues[0].empty() || !m_queues[1].empty() || m_ended[0] || m_ended[1] || waits >= 3) break;
      }
      // Outside the queue lock, so the inputs can queue meanwhile. A signal left over from an
      // earlier sample makes it return at once, hence the new test on each turn.
      m_event.Wait(100);
    }
    IMediaSample* pair[2] = {nullptr, nullptr};
    {
      std::lock_guard<std::mutex> lock(m_queueMutex);
      // Tested again because the lock was free since the wait ended.
      if (!m_accepting) return S_FALSE;
      // Once one input has ended with an empty queue, the other's samples have no partner to come.
      // Releasing them frees upstream buffers.
      for (int i = 0; i < 2; ++i)
        if (unpairable(i)) releaseAll(m_queues[i]);
      // Both are taken under one lock, so either the pair is complete or both pointers stay null.
      if (!m_queues[0].empty() && !m_queues[1].empty())
        for (int i = 0; i < 2; ++i) {
          // The queue's reference passes to the pair and is given back at the end of the method.
          pair[i] = m_queues[i].front();
          m_queues[i].pop_front();
        }
    }
    if (!pair[0]) {
      // With one queue filled and the other empty the wait above ends at once; this pause keeps
      // the output thread from spinning until the partner arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      return S_FALSE;
    }
    BYTE* left = nullptr;
    BYTE* right = nullptr;
    BYTE* target = nullptr;
    pair[0]->GetPointer(&left);
    pair[1]->GetPointer(&right);
    out->GetPointer(&target);
    // The picture takes its times from the left sample; the right one's times matter only to
    // align.
    REFERENCE_TIME start = 0, stop = 0;
    const bool timed = pair[0]->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET;
    HRESULT hr = S_OK;
    {
      std::lock_guard<std::mutex> lock(m_convertMutex);
      // Checked under the same lock as the mix, since the sizes depend on the settings. A short
      // input or output buffer would otherwise be read or written past its end.
      if (fits(pair[0], 0) && fits(pair[1], 1) &&
          static_cast<uint32_t>(out->GetSize()) >=
              CVideoConverter::GetBufferSize(m_stereo.GetOutputColor(), m_stereo.Eye(0).GetOutputImageWidth(),
                                             m_stereo.Eye(0).GetOutputImageHeight())) {
        m_stereo.Convert(left, right, target, timed ? TimeToSeconds(start) : 0.0);
        // The buffer may be larger than the picture, so the length downstream sees is set to the
        // picture's own.
        out->SetActualDataLength(static_cast<LONG>(CVideoConverter::GetBufferSize(
            m_stereo.GetOutputColor(), m_stereo.Eye(0).GetOutputImageWidth(), m_stereo.Eye(0).GetOutputImageHeight())));
      } else {
        hr = S_FALSE;  // a frame shorter than its type: not mixed
      }
    }
    // Still the input's times; FillBuffer moves them to the start of the run.
    if (timed) out->SetTime(&start, &stop);
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (pair[0]->GetMediaTime(&mediaStart, &mediaStop) == S_OK) out->SetMediaTime(&mediaStart, &mediaStop);
    // Reached whether or not the pair was mixed, so each taken sample is released exactly once.
    pair[0]->Release();
    pair[1]->Release();
    return hr;
  }

  std::mutex m_convertMutex;  // the conversion lock: the settings and the converter
  CStereoConverter m_stereo;
  // 0 newest only, 1 by time, 2 in order of arrival, 3 every fifth sample.
  int m_pairing = 2;

 private:
  bool accepting() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_accepting;
  }
  void setAccepting(bool accepting) {
    {
      std::lock_guard<std::mutex> lock(m_queueMutex);
      m_accepting = accepting;
    }
    // After the lock is left, because flushQueues takes it again. Both starting and stopping empty
    // the queues, so no sample is carried from one run to the next.
    flushQueues();
  }
  void flushQueues() {
    std::deque<IMediaSample*> gone[2];
    {
      std::lock_guard<std::mutex> lock(m_queueMutex);
      // The queues are swapped out under the lock and released outside it, since a release can
      // call into the sample's allocator.
      gone[0].swap(m_queues[0]);
      gone[1].swap(m_queues[1]);
    }
    for (auto& q : gone)
      for (IMediaSample* s : q) s->Release();
  }
  // Under the queue lock: input i's samples can never be paired (the other
  // input has ended and has nothing queued).
  bool unpairable(int i) const { return m_ended[1 - i] && m_queues[1 - i].empty(); }
  // Under the queue lock.
  void queue(std::deque<IMediaSample*>& q, IMediaSample* sample) {
    // The queue needs its own reference, as the sender may release the sample once Receive
    // returns.
    sample->AddRef();
    q.push_back(sample);
    m_event.Set();
  }
  // 0 for a sample without a time, so untimed samples all seem to start together.
  static REFERENCE_TIME startOf(IMediaSample* s) {
    REFERENCE_TIME start = 0, stop = 0;
    s->GetTime(&start, &stop);
    return start;
  }
  static REFERENCE_TIME stopOf(IMediaSample* s) {
    REFERENCE_TIME start = 0, stop = 0;
    s->GetTime(&start, &stop);
    return stop;
  }
  static void releaseAll(std::deque<IMediaSample*>& q) {
    for (IMediaSample* s : q) s->Release();
    q.clear();
  }
  // Under the queue lock: drops what can no longer be paired.
  void align() {
    std::deque<IMediaSample*>& l = m_queues[0];
    std::deque<IMediaSample*>& r = m_queues[1];
    // With one side empty there is nothing to compare; the waiting samples are kept.
    if (l.empty() || r.empty()) return;
    // The whole right queue ended before the oldest left sample begins: with a left start of 100
    // and a last right stop of 90, no right sample can overlap. Equal times count as no overlap.
    // The next branch is the mirror case.
    if (startOf(l.front()) >= stopOf(r.back())) {
      releaseAll(r);
    } else if (startOf(r.front()) >= stopOf(l.back())) {
      releaseAll(l);
    } else {
      // Take left 0-40, 40-80, 80-120 and right 30-70, 70-110. The newest starts are 80 and 70, so
      // t is 70. Left 0-40 and right 30-70 have ended by then and are dropped, and left 40-80 is
      // paired with right 70-110.
      const REFERENCE_TIME t = std::min(startOf(l.back()), startOf(r.back()));
      for (auto* q : {&l, &r})
        for (auto it = q->begin(); it != q->end() && *it != q->back();) {
          if (stopOf(*it) <= t) {
            (*it)->Release();
            // Erasing from a deque invalidates its iterators, so the loop goes on from the one
            // returned.
            it = q->erase(it);
          } else {
            ++it;
          }
        }
    }
  }
  // Under the conversion lock: the sample holds the eye's whole frame.
  bool fits(IMediaSample* s, int eye) {
    const CVideoConverter& c = m_stereo.Eye(eye);
    // The image size describes the frame in memory; where it is zero, the original size stands in.
    const uint16_t w = c.GetInputImageWidth() ? c.GetInputImageWidth() : c.GetOriginalWidth();
    const uint16_t h = c.GetInputImageHeight() ? c.GetInputImageHeight() : c.GetOriginalHeight();
    return static_cast<uint32_t>(s->GetActualDataLength()) >= CVideoConverter::GetBufferSize(c.GetInputColor(), w, h);
  }
  // From the pin upstream of "Input 1" (which always exists here).
  template <class Get>
  double upstream(Get get) {
    com::Ptr<IMediaSeeking> seeking = m_inputs[0] ? m_inputs[0]->UpstreamSeeking() : com::Ptr<IMediaSeeking>();
    LONGLONG value = 0;
    // Anything but S_OK gives 0.0, so callers cannot tell a missing answer from a true zero.
    if (seeking && (seeking.get()->*get)(&value) == S_OK) return TimeToSeconds(value);
    return 0.0;
  }
  bool seek(double seconds, bool current) {
    LONGLONG time = SecondsToTime(seconds);
    bool given = false;
    // Both inputs are asked even after one accepts, since the eyes must move together to stay
    // paired. One success is enough for true.
    for (C3dMixerInputPin* pin : m_inputs) {
      com::Ptr<IMediaSeeking> seeking = pin ? pin->UpstreamSeeking() : com::Ptr<IMediaSeeking>();
      if (!seeking) continue;
      // The position not being set is passed as null with NoPositioning, which leaves it unchanged
      // upstream.
      HRESULT hr =
          current ? seeking->SetPositions(&time, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning)
                  : seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &time, AM_SEEKING_AbsolutePositioning);
      given = given || SUCCEEDED(hr);
    }
    return given;
  }

  class Mixer final : public CForwardingInterface<I3dMixer> {
   public:
    explicit Mixer(C3dMixer* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetMode(int mode) override {
      std::lock_guard<std::mutex> lock(m_filter->m_convertMutex);
      CStereoConverter& s = m_filter->m_stereo;
      // Modes are a short form of family and layout: 0 is family 0, 1 is family 1 with layout 0, 2
      // is family 1 with layout 1. In RGB32, mode 2 gives the codes 2000 and 2002. Another number
      // changes nothing and still returns S_OK.
      if (mode == 0) {
        s.SetFamily(0);
        s.SetLayout(0);
      } else if (mode == 1 || mode == 2) {
        s.SetFamily(1);
        s.SetLayout(mode - 1);
      }
      s.Recompute();
      return S_OK;
    }
    // The reverse of SetMode, except that layout 2, which only SetLayout can set, also reads as
    // mode 2.
    HRESULT GetMode(int* mode) override {
      if (!mode) return E_FAIL;
      std::lock_guard<std::mutex> lock(m_filter->m_convertMutex);
      const CStereoConverter& s = m_filter->m_stereo;
      *mode = s.GetFamily() == 0 ? 0 : s.GetLayout() != 0 ? 2 : 1;
      return S_OK;
    }
    HRESULT SetStereoFamily(int family) override {
      return set([&](CStereoConverter& s) { s.SetFamily(family); });
    }
    HRESULT GetStereoFamily(int* family) override {
      return get(family, [](CStereoConverter& s) { return s.GetFamily(); });
    }
    HRESULT SetLayout(int layout) override {
      return set([&](CStereoConverter& s) { s.SetLayout(layout); });
    }
    HRESULT GetLayout(int* layout) override {
      return get(layout, [](CStereoConverter& s) { return s.GetLayout(); });
    }
    // The value is stored unchecked; outside 0 to 3, Receive queues nothing. The output codes do
    // not depend on it, so no Recompute is needed.
    HRESULT SetPairing(int pairing) override {
      std::lock_guard<std::mutex> lock(m_filter->m_convertMutex);
      m_filter->m_pairing = pairing;
      return S_OK;
    }
    HRESULT GetPairing(int* pairing) override {
      // The converter argument is ignored: the pairing lives in the filter but shares the
      // conversion lock, so the same helper serves.
      return get(pairing, [this](CStereoConverter&) { return m_filter->m_pairing; });
    }

   private:
    // The change and the Recompute happen under one lock, so no mix runs with a new setting and
    // the old output codes.
    template <class F>
    HRESULT set(F f) {
      std::lock_guard<std::mutex> lock(m_filter->m_convertMutex);
      f(m_filter->m_stereo);
      m_filter->m_stereo.Recompute();
      return S_OK;
    }
    template <class F>
    HRESULT get(int* out, F f) {
      if (!out) return E_FAIL;
      std::lock_guard<std::mutex> lock(m_filter->m_convertMutex);
      *out = f(m_filter->m_stereo);
      return S_OK;
    }
    C3dMixer* m_filter;
  };

  std::mutex m_queueMutex;  // the queue lock
  // Each pointer in here holds one reference, given up on removal.
  std::deque<IMediaSample*> m_queues[2];
  int m_counters[2] = {0, 0};
  // Set at an input's end of stream, and for both inputs while the output thread is not running
  // after a stop.
  bool m_ended[2] = {false, false};
  bool m_accepting = false;
  CAMEvent m_event;  // receive event: auto-reset, the filter's own
  CColorFormatSelector m_selector;
  C3dMixerInputPin* m_inputs[2] = {nullptr, nullptr};
  C3dMixerOutputPin* m_output = nullptr;
  Mixer m_mixer;
  CPropertyPageList m_pages;
};

// --- input pins ---

C3dMixerInputPin::C3dMixerInputPin(C3dMixer* mixer, CCritSec* lock, HRESULT* result, int eye, LPCWSTR name)
    : CBaseInputPin("3D Mixer input", mixer, lock, result, name), m_mixer(mixer), m_eye(eye) {}

HRESULT C3dMixerInputPin::SetMediaType(const CMediaType* type) {
  m_mixer->SetUpEye(m_eye, type);
  return CBaseInputPin::SetMediaType(type);
}

HRESULT C3dMixerInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  HRESULT hr = S_OK;
  {
    // The pin's lock covers only the base class call; the allocator is questioned and changed
    // after it is free.
    CAutoLock lock(m_pLock);
    hr = CBaseInputPin::NotifyAllocator(allocator, readOnly);
  }
  if (FAILED(hr) || !allocator) return hr;
  ALLOCATOR_PROPERTIES have{};
  // Queued samples outlive Receive. With a single buffer, upstream could not fill the next one
  // until the first had been mixed, so at least two are asked for.
  if (SUCCEEDED(allocator->GetProperties(&have)) && have.cBuffers < 2) {
    ALLOCATOR_PROPERTIES want = have, got{};
    want.cBuffers = 2;
    // The outcome is not checked: an allocator that refuses keeps its count, and the connection
    // still stands.
    allocator->SetProperties(&want, &got);
  }
  return hr;
}

HRESULT C3dMixerInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // Only a plain S_OK goes on to the queue; any other answer of the base class, S_FALSE included,
  // is returned to upstream.
  if (hr != S_OK) return hr;
  return m_mixer->Receive(m_eye, sample);
}

// The end is only noted here, not sent downstream: the other input may still have samples to pair,
// and StreamEnds decides when the output is over.
HRESULT C3dMixerInputPin::EndOfStream() {
  m_mixer->InputEnded(m_eye);
  return S_OK;
}

com::Ptr<IMediaSeeking> C3dMixerInputPin::UpstreamSeeking() {
  com::Ptr<IMediaSeeking> seeking;
  // GetConnected adds no reference, so the peer is not released here.
  IPin* peer = GetConnected();
  if (peer) peer->QueryInterface(IID_IMediaSeeking, seeking.ReceiveVoid());
  return seeking;
}

com::Ptr<IQualityControl> C3dMixerInputPin::UpstreamQuality() {
  com::Ptr<IQualityControl> quality;
  IPin* peer = GetConnected();
  if (peer) peer->QueryInterface(IID_IQualityControl, quality.ReceiveVoid());
  return quality;
}

// --- output pin ---

C3dMixerOutputPin::C3dMixerOutputPin(C3dMixer* mixer, HRESULT* result)
    : CSourceStream("3D Mixer output", result, mixer, u"Output"), m_mixer(mixer) {}

HRESULT C3dMixerOutputPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  CColorFormatSelector& selector = m_mixer->Selector();
  selector.SelectCandidates();
  // The offered size comes from the left input, so nothing is offered before it is connected.
  if (!m_mixer->InputConnected(0)) return VFW_S_NO_MORE_ITEMS;
  EColorFormat color = kColorNone;
  bool topDown = false, videoInfo2 = false;
  if (!selector.GetCandidate(position, color, topDown, videoInfo2)) return VFW_S_NO_MORE_ITEMS;
  uint16_t width = 0, height = 0;
  m_mixer->LeftSize(&width, &height);
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Video);
  type->SetTemporalCompression(FALSE);
  bool made = videoInfo2 ? UDirectShowUtils::MakeVideoInfo2(type, color, topDown, width, height)
                         : UDirectShowUtils::MakeVideoInfo(type, color, topDown, width, height);
  // A format block that exists although the call failed ends the list; no block at all means its
  // allocation failed.
  if (!made) return type->Format() ? VFW_S_NO_MORE_ITEMS : E_OUTOFMEMORY;
  // The cast below needs a complete VIDEOINFOHEADER, so the block is checked first.
  if (!videoInfo2 && media_blocks::IsVideoBlock(type)) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->Format());
    info->rcSource = {0, 0, width, height};
    info->rcTarget = {0, 0, width, height};
    // Half a second in units of 100 ns. Two frames a second at 8 bits a byte give the factor 16 of
    // the bit rate below.
    info->AvgTimePerFrame = 5000000;
    info->dwBitRate = 16u * info->bmiHeader.biSizeImage;
  }
  return S_OK;
}

HRESULT C3dMixerOutputPin::CheckMediaType(const CMediaType* type) {
  const BITMAPINFOHEADER* bitmap = media_blocks::BitmapOf(type);
  if (!bitmap || UDirectShowUtils::GetColorFormat(type) != kColorRgb32) return E_FAIL;
  uint16_t width = 0, height = 0;
  m_mixer->LeftSize(&width, &height);
  // The height is negative for top-down pictures, so its absolute value is compared. The width is
  // not, so a type with wider rows passes.
  return std::labs(bitmap->biHeight) == height ? S_OK : E_FAIL;
}

HRESULT C3dMixerOutputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CSourceStream::SetMediaType(type);
  // Only a type the base class accepted reaches the converter.
  if (SUCCEEDED(hr)) m_mixer->SetUpOutput(type);
  return hr;
}

HRESULT C3dMixerOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  // The output needs both eyes, although the type list needs only the left one.
  if (!m_mixer->InputConnected(0) || !m_mixer->InputConnected(1)) return E_UNEXPECTED;
  const BITMAPINFOHEADER* bitmap = media_blocks::BitmapOf(&m_mt);
  if (!bitmap) return E_UNEXPECTED;
  // A top-down height makes the product negative: a line of 1,280 bytes times -240 is -307,200,
  // and the buffer needs 307,200.
  const LONG size = std::labs(static_cast<LONG>(UColorSpace::GetLineSize(UDirectShowUtils::GetColorFormat(&m_mt),
                                                                         static_cast<uint16_t>(bitmap->biWidth))) *
                              bitmap->biHeight);
  return dshow::base::RequestBuffers(allocator, {1, size, std::max<LONG>(1, request->cbAlign), request->cbPrefix});
}

HRESULT C3dMixerOutputPin::OnThreadCreate() {
  // The time base is cleared before samples are accepted, so each run starts at zero again.
  m_firstStart = m_firstMediaStart = m_lastStop = 0;
  m_delivered = false;
  m_mixer->StartAccepting();
  return S_OK;
}

HRESULT C3dMixerOutputPin::OnThreadDestroy() {
  m_mixer->StopAccepting();
  return S_OK;
}

HRESULT C3dMixerOutputPin::FillBuffer(IMediaSample* sample) {
  CMediaType carried;
  // Downstream can attach a new type to the buffer it hands out; it must be taken up before
  // mixing, because the picture is written in that format.
  if (CarriedType(sample, &carried)) TakeType(carried);
  m_mixer->SetUpOutput(&m_mt);
  HRESULT hr = m_mixer->Mix(sample);
  // Without a picture the time base and the last stop stay as they were.
  if (hr != S_OK) return hr;
  REFERENCE_TIME start = 0, stop = 0;
  if (sample->GetTime(&start, &stop) == VFW_E_SAMPLE_TIME_NOT_SET) return hr;
  LONGLONG mediaStart = 0, mediaStop = 0;
  const bool media = sample->GetMediaTime(&mediaStart, &mediaStop) == S_OK;
  if (!m_delivered) {
    // The first timed picture becomes time zero: if it runs from 50,000,000 to 50,400,000, it
    // leaves as 0 to 400,000.
    m_firstStart = start;
    m_firstMediaStart = media ? mediaStart : 0;
    sample->SetDiscontinuity(FALSE);
  } else if (stop < m_lastStop) {
    // A picture that ends before the last delivered one would step back in time, so it is not
    // delivered.
    return S_FALSE;
  } else {
    // A start after the last stop means a gap, which is marked for downstream.
    sample->SetDiscontinuity(start > m_lastStop ? TRUE : FALSE);
  }
  m_delivered = true;
  // Kept in the input's time, before the subtraction, because the next picture is compared in that
  // time too.
  m_lastStop = stop;
  start -= m_firstStart;
  stop -= m_firstStart;
  sample->SetTime(&start, &stop);
  if (media) {
    // Media times have a base of their own, as they need not start where the sample times do.
    mediaStart -= m_firstMediaStart;
    mediaStop -= m_firstMediaStart;
    sample->SetMediaTime(&mediaStart, &mediaStop);
  }
  return hr;
}

// The order matters: once both inputs have ended, Receive queues nothing more, so a pair found
// missing afterwards cannot still appear.
bool C3dMixerOutputPin::StreamEnds() {
  // Both inputs over and no pair left to mix: the output ends too.
  return m_mixer->BothEnded() && !m_mixer->PairQueued();
}

HRESULT C3dMixerOutputPin::Notify(IBaseFilter*, Quality quality) {
  // Only when pairing by time are quality messages passed on.
  if (m_mixer->Pairing() != 1) return E_NOTIMPL;
  HRESULT first = S_OK;
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    com::Ptr<IQualityControl> upstream = m_mixer->Input(i)->UpstreamQuality();
    // An input with no quality control upstream counts as a failure, but does not keep the other
    // from being told.
    HRESULT hr = upstream ? upstream->Notify(m_mixer, quality) : E_FAIL;
    if (SUCCEEDED(hr))
      any = true;
    else if (SUCCEEDED(first))
      first = hr;
  }
  // One input that accepts is enough; if both fail, the left input's error is returned.
  return any ? S_OK : first;
}

}  // namespace

CUnknown* Create3dMixer(IUnknown* outer, HRESULT* result) { return CreateFilter<C3dMixer>(outer, result); }

}  // namespace mediafilters
