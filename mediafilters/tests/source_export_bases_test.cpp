// The seekable source's IMediaSeeking over its five operations, and the
// QuickTime pass-through base driving an exporter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mediafilters/QtPassThroughFilter.h"
#include "mediafilters/SeekableSource.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/dshow/testing/FilterHarness.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

// --- seekable source ---

class Seekable final : public CSeekableSource {
 public:
  Seekable() : CSeekableSource("Seekable", nullptr, GUID_NULL) {}
  double GetDuration() override { return 1.5; }
  double GetCurrentPosition() override { return current; }
  double GetStopPosition() override { return stop; }
  // Refuses places past the duration of 1.5 s, which gives the cases below a failure that comes
  // from the operation and not from the flags.
  bool SetCurrentPosition(double s) override {
    if (s > 1.5) return false;
    current = s;
    return true;
  }
  bool SetStopPosition(double s) override {
    stop = s;
    return true;
  }
  // Counts the base class's notices, so the test can tell completed calls from refused ones.
  void OnPositionSet() override { ++positioned; }
  double current = 0, stop = 1.5;
  int positioned = 0;
};

TEST(SeekableSource, PositionsInSecondsThroughMediaTime) {
  auto* source = dshow::testing::Make<Seekable>();
  com::Ptr<IMediaSeeking> seeking;
  ASSERT_EQ(source->NonDelegatingQueryInterface(IID_IMediaSeeking, seeking.ReceiveVoid()), S_OK);
  DWORD caps = 0;
  EXPECT_EQ(seeking->GetCapabilities(&caps), S_OK);
  // 63 is 0x3F, the six lowest capability bits. CanPlayBackwards is the next bit up, 0x40, so
  // asking for it alone below gives E_FAIL.
  EXPECT_EQ(caps, 63u);
  caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration;
  EXPECT_EQ(seeking->CheckCapabilities(&caps), S_OK);
  caps = AM_SEEKING_CanPlayBackwards;
  EXPECT_EQ(seeking->CheckCapabilities(&caps), E_FAIL);
  EXPECT_EQ(seeking->CheckCapabilities(nullptr), E_POINTER);
  EXPECT_EQ(seeking->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_OK);
  EXPECT_EQ(seeking->SetTimeFormat(&TIME_FORMAT_FRAME), E_FAIL);
  // The earliest time starts at -1 so that the expected 0 proves it was written.
  LONGLONG duration = 0, earliest = -1, latest = 0;
  EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
  // 1.5 seconds times 10000000 units.
  EXPECT_EQ(duration, 15000000);
  EXPECT_EQ(seeking->GetAvailable(&earliest, &latest), S_OK);
  EXPECT_EQ(earliest, 0);
  EXPECT_EQ(latest, 15000000);
  double rate = 0;
  EXPECT_EQ(seeking->GetRate(&rate), S_OK);
  EXPECT_EQ(rate, 1.0);
  EXPECT_EQ(seeking->SetRate(2.0), E_NOTIMPL);

  struct Case {
    LONGLONG current;
    DWORD currentFlags;
    LONGLONG stop;
    DWORD stopFlags;
    HRESULT want;
  };
  // The cases run in order on one source, without a reset between them. The first moves to 0.5 s,
  // the second asks for 2 s and is refused, and the fourth moves to 0.25 s with a stop at 0.9 s.
  // The last two fail, so these are the positions read at the end.
  const Case cases[] = {
      {5000000, AM_SEEKING_AbsolutePositioning, 0, AM_SEEKING_NoPositioning, S_OK},
      {20000000, AM_SEEKING_AbsolutePositioning, 0, AM_SEEKING_NoPositioning, E_FAIL},  // refused
      {1000000, AM_SEEKING_RelativePositioning, 0, AM_SEEKING_NoPositioning, E_NOTIMPL},
      {2500000, AM_SEEKING_IncrementalPositioning, 9000000, AM_SEEKING_AbsolutePositioning, S_OK},
      {20000000, AM_SEEKING_AbsolutePositioning, 9000000, AM_SEEKING_AbsolutePositioning, E_FAIL},
      {0, AM_SEEKING_NoPositioning, 1000000, AM_SEEKING_RelativePositioning, E_NOTIMPL},
  };
  // Each case is copied, because SetPositions takes pointers to times it may change.
  for (Case c : cases) {
    SCOPED_TRACE(c.current);
    EXPECT_EQ(seeking->SetPositions(&c.current, c.currentFlags, &c.stop, c.stopFlags), c.want);
  }
  // One notice for each call that succeeded, the first and the fourth. The fourth moved both ends
  // and still counts once.
  EXPECT_EQ(source->positioned, 2);
  LONGLONG current = 0, stop = 0;
  EXPECT_EQ(seeking->GetPositions(&current, &stop), S_OK);
  EXPECT_EQ(current, 2500000);
  EXPECT_EQ(stop, 9000000);
  // The stop flags of 0 mean no positioning, so the null stop is allowed and the error comes from
  // the missing current time.
  EXPECT_EQ(seeking->SetPositions(nullptr, AM_SEEKING_AbsolutePositioning, nullptr, 0), E_POINTER);
  // The interface pointer must let go before the reference that Make returned is released, or it
  // would point into a destroyed object.
  seeking.Reset();
  source->NonDelegatingRelease();
}

// --- QuickTime pass-through ---

struct ExportLog {
  // The log belongs to the test and is declared before the filter, so it outlives the exporter
  // that writes to it and can still be read after a stop.
  std::vector<std::string> calls;
  // The exporter reads these at each call, so a test can make a later step fail while the filter
  // is already running.
  bool startOk = true, writeOk = true, endOk = true;
  int videoBitRate = 0;
  std::vector<std::pair<std::string, std::string>> tags;
  // The times of the last sound sample, in seconds as the exporter receives them; -1 means that
  // none has come.
  double lastStart = -1, lastStop = -1;
};

class FakeExporter final : public CQuickTimeExportBase2 {
 public:
  explicit FakeExporter(ExportLog* log) : m_log(log) {}
  void SetHasVideo(bool has) override { Note(std::string("video ") + (has ? "yes" : "no")); }
  void SetHasAudio(bool has) override { Note(std::string("audio ") + (has ? "yes" : "no")); }
  void SetPath(const char* path) override { Note(std::string("path ") + path); }
  // Colour alone decides here; size and rate are ignored. The sound check below likewise looks at
  // nothing but the sample rate.
  bool CanAcceptVideo(int, int, bool, double, EColorFormat color, double) override { return color == kColorRgb32; }
  bool CanAcceptAudio(DWORD rate, WORD, WORD) override { return rate == 44100; }
  void SetVideoFormat(int w, int h, bool, double, EColorFormat, double) override {
    Note("video format " + std::to_string(w) + "x" + std::to_string(h));
  }
  void SetVideoBitRate(int b) override { m_log->videoBitRate = b; }
  int GetVideoBitRate() override { return m_log->videoBitRate; }
  void SetQuality(BYTE) override {}
  BYTE GetQuality() override { return 100; }
  void SetAudioFormat(DWORD rate, WORD channels, WORD) override {
    Note("audio format " + std::to_string(rate) + "/" + std::to_string(channels));
  }
  void SetAudioBitRate(int) override {}
  int GetAudioBitRate() override { return 0; }
  bool Start() override {
    Note("start");
    return m_log->startOk;
  }
  void Stop() override { Note("stop"); }
  bool WriteVideo(const BYTE*, LONG, double, double) override { return m_log->writeOk; }
  // Notes the length and keeps the times apart, so equal samples give equal notes. The note is
  // made even when the write is set to fail.
  bool WriteAudio(const BYTE*, LONG length, double start, double stop) override {
    Note("audio " + std::to_string(length));
    m_log->lastStart = start;
    m_log->lastStop = stop;
    return m_log->writeOk;
  }
  bool EndVideo() override { return m_log->endOk; }
  bool EndAudio() override {
    Note("end audio");
    return m_log->endOk;
  }
  int SetTags(const CLookupList& tags) override {
    for (int i = 0; i < tags.GetLookupCount(); ++i)
      m_log->tags.emplace_back(tags.GetLookup(i)->GetName(), tags.GetLookup(i)->GetValue());
    return tags.GetLookupCount();
  }

 private:
  void Note(const std::string& call) {
    // Format calls come with every sample; the first of each is enough here.
    if (call.rfind("audio format", 0) == 0 || call.rfind("audio ", 0) == 0) {
      for (const std::string& c : m_log->calls)
        if (c == call) return;
    }
    m_log->calls.push_back(call);
  }
  ExportLog* m_log;
};

class PassThrough final : public CQtExportPassFilter {
 public:
  explicit PassThrough(ExportLog* log)
      : CQtExportPassFilter("Pass Through", nullptr, GUID_NULL, nullptr), m_log(log) {}
  // The exporter is made at the first request and kept in the base class's m_exporter, so every
  // later call meets the same one. Created shows whether anyone has asked yet.
  CQuickTimeExportBase2* GetMovieWriter() override {
    if (!m_exporter) m_exporter = std::make_unique<FakeExporter>(m_log);
    return m_exporter.get();
  }
  bool Created() const { return m_exporter != nullptr; }

 private:
  ExportLog* m_log;
};

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(QtPassThrough, AudioOnlyExportsWithoutVideoAndEndsThroughTheExporter) {
  ExportLog log;
  auto* filter = dshow::testing::Make<PassThrough>(&log);
  {
    // This scope ends before the last release below, so the harness and the interface pointers are
    // gone by the time the filter is destroyed.
    com::Ptr<IBaseFilter> base;
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, base.ReceiveVoid());
    // The name and the tag are given before the run, so that the exporter can receive them when it
    // starts.
    Ask<IFileSinkFilter>(base.get(), IID_IFileSinkFilter)->SetFileName(u"/tmp/out.avi", nullptr);
    Ask<IFilterTagSink>(base.get(), IID_IFilterTagSink)->AddTag("TT2", "Title");
    FilterHarness h(base.get());
    CMediaType pcm = dshow::testing::PcmType();
    // The source offers just this type, so the connection is settled on 44100 Hz, the one rate the
    // fake exporter accepts.
    h.Source().types = {pcm};
    ASSERT_EQ(h.ConnectInput(&pcm, 1), S_OK);  // "Audio In"
    CMediaType other = dshow::testing::PcmType(2, 48000);
    h.Source().types = {other};
    EXPECT_NE(h.ConnectInput(&other, 0), S_OK);  // not video

    ASSERT_EQ(h.Run(), S_OK);
    EXPECT_TRUE(Contains(log.calls, "path /tmp/out.avi"));
    EXPECT_TRUE(Contains(log.calls, "video no"));
    EXPECT_TRUE(Contains(log.calls, "audio yes"));
    EXPECT_TRUE(Contains(log.calls, "start"));
    EXPECT_TRUE(Contains(log.calls, "audio format 44100/2"));
    // Media time becomes seconds on the way to the exporter: 5000000 arrives as 0.5 and 10000000
    // as 1.0.
    ASSERT_EQ(h.Source().Push(std::vector<BYTE>(400, 0), 5000000, 10000000), S_OK);
    EXPECT_DOUBLE_EQ(log.lastStart, 0.5);
    EXPECT_DOUBLE_EQ(log.lastStop, 1.0);
    // IPassTime is the connected pin's.
    double passed = 0;
    Ask<IPassTime>(base.get(), IID_IPassTime)->GetPassTime(&passed);
    EXPECT_DOUBLE_EQ(passed, 1.0);
    // The exporter has already started, so the failure meets a running filter and has to come back
    // to the source as the result of the push.
    log.writeOk = false;
    EXPECT_EQ(h.Source().Push(std::vector<BYTE>(400, 0), 10000000, 15000000), E_FAIL);
    // The exporter ends the track: no completion from the pin.
    EXPECT_EQ(h.Source().DeliverEndOfStream(), S_OK);
    EXPECT_TRUE(Contains(log.calls, "end audio"));
    EXPECT_EQ(h.CountEvents(EC_COMPLETE), 0);
    ASSERT_EQ(h.Stop(), S_OK);
    EXPECT_EQ(log.calls.back(), "stop");
    ASSERT_EQ(log.tags.size(), 1u);
    EXPECT_EQ(log.tags[0].second, "Title");
    h.Teardown();
  }
  filter->NonDelegatingRelease();
}

TEST(QtPassThrough, ATrackTheExporterCannotEndCompletesTheGraphAtRun) {
  ExportLog log;
  // With no exporter able to end the track, the pin itself has to report completion.
  log.endOk = false;
  auto* filter = dshow::testing::Make<PassThrough>(&log);
  {
    com::Ptr<IBaseFilter> base;
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, base.ReceiveVoid());
    FilterHarness h(base.get());
    CMediaType pcm = dshow::testing::PcmType();
    h.Source().types = {pcm};
    ASSERT_EQ(h.ConnectInput(&pcm, 1), S_OK);
    ASSERT_EQ(h.Pause(), S_OK);
    EXPECT_EQ(h.Source().DeliverEndOfStream(), S_OK);
    EXPECT_EQ(h.CountEvents(EC_COMPLETE), 0);  // paused: kept
    ASSERT_EQ(h.Run(), S_OK);
    // Exactly one event: the end kept during the pause is reported when the run begins, and not a
    // second time.
    EXPECT_EQ(h.CountEvents(EC_COMPLETE), 1);
    h.Teardown();
  }
  filter->NonDelegatingRelease();
}

TEST(QtPassThrough, StartFailureStopWithoutExporterAndTheRates) {
  ExportLog log;
  auto* filter = dshow::testing::Make<PassThrough>(&log);
  // Stop must not ask for the exporter just to stop it; the check on Created would show that.
  EXPECT_EQ(filter->Stop(), S_OK);  // never started: no exporter is made
  EXPECT_FALSE(filter->Created());
  {
    com::Ptr<IBaseFilter> base;
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, base.ReceiveVoid());
    auto rates = Ask<IEncodeRates>(base.get(), IID_IEncodeRates);
    EXPECT_EQ(rates->SetVideoBitRate(800000), S_OK);
    int bits = 0;
    EXPECT_EQ(rates->GetVideoBitRate(&bits), S_OK);
    EXPECT_EQ(bits, 800000);
    // A null pointer gives E_FAIL here, unlike the seeking calls, which answer E_POINTER.
    EXPECT_EQ(rates->GetQuality(nullptr), E_FAIL);
    auto sink = Ask<IFileSinkFilter>(base.get(), IID_IFileSinkFilter);
    // 300 characters are more than a Windows MAX_PATH of 260, and the name is refused. GetCurFile
    // then still succeeds with an empty string, which the caller has to free like any other, and
    // it accepts a null type.
    EXPECT_NE(sink->SetFileName(std::u16string(300, u'a').c_str(), nullptr), S_OK);
    LPWSTR name = nullptr;
    EXPECT_EQ(sink->GetCurFile(&name, nullptr), S_OK);
    EXPECT_EQ(name[0], 0);
    CoTaskMemFree(name);
    com::Ptr<IMediaSeeking> seeking;
    // Seeking can be asked for while nothing is connected.
    EXPECT_EQ(base->QueryInterface(IID_IMediaSeeking, seeking.ReceiveVoid()), S_OK);
    seeking.Reset();
    // Pause is where the exporter's failed start comes out, so the graph learns of it before any
    // run. Stop is called afterwards to leave the filter stopped before its release.
    log.startOk = false;
    EXPECT_EQ(base->Pause(), E_FAIL);
    base->Stop();
  }
  filter->NonDelegatingRelease();
}

}  // namespace
