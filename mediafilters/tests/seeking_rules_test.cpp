// The three that answer IMediaSeeking read its flags and answer alike: the
// FFmpeg demux (on the decoding source filter of a generated clip), the
// module's seekable source, and the filter graph over the two Untimed
// Renderers on the clip's pins (one seek reaches the one demux through both).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediafilters/Filters.h"
#include "mediafilters/SeekableSource.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/dshow/base/seeking.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/testing/ChainFilters.h"

namespace {

using codecs::testing::As;
using com::Ptr;

// One second in media time, which counts units of 100 ns.
constexpr LONGLONG kSecond = 10000000;

// A seekable source of four seconds that refuses places outside them.
class FourSeconds final : public mediafilters::CSeekableSource {
 public:
  FourSeconds() : CSeekableSource("Four seconds", nullptr, GUID_NULL) {}
  double GetDuration() override { return 4.0; }
  double GetCurrentPosition() override { return current; }
  double GetStopPosition() override { return stop; }
  // Both ends of the range are allowed, so 4.0 itself is accepted. A refused place leaves the
  // current position as it was.
  bool SetCurrentPosition(double seconds) override {
    if (seconds < 0 || seconds > 4.0) return false;
    current = seconds;
    return true;
  }
  // Takes any value without limiting it. The row "stop before zero" still expects 0, so that limit
  // has to come from the base class around these operations.
  bool SetStopPosition(double seconds) override {
    stop = seconds;
    return true;
  }
  double current = 0, stop = 4.0;
};

struct Subject {
  std::string name;
  Ptr<IMediaSeeking> seeking;
  bool relative;  // seeks relative places too (the seekable source's operations take absolute ones only)
};

class SeekingRules : public codecs::testing::ClipFixture {
 protected:
  // Builds two separate graphs from one clip, one to reach the demux directly and one to seek as a
  // whole, so that moving one subject can't move another.
  void SetUp() override {
    const std::string clip = Clip("seek.mp4", codecs::testing::ClipSpec{"mp4", "mpeg4", "aac", 4.0});
    demux_ = Load(&demuxWorld_, clip);
    graphSource_ = Load(&graphWorld_, clip);
    // Load gives null on failure. Stopping here keeps the pin loop from working on a missing
    // source.
    ASSERT_TRUE(demux_ && graphSource_);
    // The ends of a conversion graph: an Untimed Renderer on each pin.
    for (auto& out : codecs::testing::Pins(graphSource_.get(), PINDIR_OUTPUT)) {
      auto renderer = mediafilters::tests::MakeFilter(mediafilters::CreateUntimedRenderer);
      ASSERT_TRUE(renderer);
      // The renderer has to be in the graph before ConnectDirect can join its pin. The graph then
      // holds its own reference, so the local pointer may go at the end of each round.
      graphWorld_.graph->AddFilter(renderer.get(), u"Untimed Renderer");
      ASSERT_EQ(graphWorld_.graph->ConnectDirect(
                    out.get(), codecs::testing::Pins(renderer.get(), PINDIR_INPUT).at(0).get(), nullptr),
                S_OK);
      ++renderers;
    }
    ASSERT_EQ(renderers, 2) << "a video and a sound renderer";
    // Make returns a plain pointer whose reference the fixture owns; TearDown gives it back.
    seekable_ = dshow::testing::Make<FourSeconds>();
    Ptr<IMediaSeeking> seekable;
    seekable_->NonDelegatingQueryInterface(IID_IMediaSeeking, seekable.ReceiveVoid());
    subjects_ = {{"demux", As<IMediaSeeking>(demux_.get(), IID_IMediaSeeking), true},
                 {"seekable source", seekable, false},
                 {"graph", As<IMediaSeeking>(graphWorld_.graph.get(), IID_IMediaSeeking), true}};
    for (const Subject& s : subjects_) ASSERT_TRUE(s.seeking) << s.name;
  }
  void TearDown() override {
    // The subjects hold an interface of the seekable source, so they go first and the fixture's
    // own reference last. The null check covers a SetUp that stopped before the source was made.
    subjects_.clear();
    if (seekable_) seekable_->NonDelegatingRelease();
  }

  // Creates the decoding source, puts it in the graph and then loads the clip. It returns null if
  // either the creation or the load fails, so callers need only one check.
  static Ptr<IBaseFilter> Load(codecs::testing::RenderedGraph* world, const std::string& path) {
    Ptr<IBaseFilter> source;
    CoCreateInstance(CLSID_FfmpegDecoderSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, source.ReceiveVoid());
    if (!source) return source;
    world->graph->AddFilter(source.get(), u"Source");
    const std::u16string name = com::Widen(path);
    if (FAILED(As<IFileSourceFilter>(source.get(), IID_IFileSourceFilter)
                   ->Load(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr)))
      source.Reset();
    return source;
  }

  // Members are destroyed in reverse order, so the filter pointers declared below are released
  // before the graphs.
  codecs::testing::RenderedGraph demuxWorld_, graphWorld_;
  Ptr<IBaseFilter> demux_, graphSource_;
  FourSeconds* seekable_ = nullptr;
  std::vector<Subject> subjects_;
  int renderers = 0;
};

// Runs every row against every subject. A subject that takes no relative places must refuse those
// rows as a whole, with both ends left alone.
TEST_F(SeekingRules, FlagCombinationsMoveTheSameEnds) {
  constexpr DWORD kAbsolute = AM_SEEKING_AbsolutePositioning, kRelative = AM_SEEKING_RelativePositioning;
  constexpr DWORD kNone = AM_SEEKING_NoPositioning, kReturn = AM_SEEKING_ReturnTime;
  struct Row {
    const char* what;
    LONGLONG current;
    DWORD currentFlags;
    // When false, the call gets a null pointer in place of the time.
    bool currentGiven;
    LONGLONG stop;
    DWORD stopFlags;
    bool stopGiven;
    HRESULT want;
    // The positions afterwards, from current 1 s and stop 3 s, and what the
    // caller's times hold after the call.
    LONGLONG current2, stop2, currentBack, stopBack;
  };
  const LONGLONG s = kSecond;
  // The 7 marks a time that goes with NoPositioning: it must not be used as a place, and it stays
  // 7 unless ReturnTime is set, as in "times returned", where the stop comes back as 3 s.
  // "Relative stop" goes from 3 s by -0.5 s to 2.5 s, while the caller's value stays -0.5 s. In
  // "stop without a time" the current place is valid, but the missing stop fails the call before
  // anything moves, so the position remains 1 s.
  const Row rows[] = {
      {"absolute current", 2 * s, kAbsolute, true, 7, kNone, true, S_OK, 2 * s, 3 * s, 2 * s, 7},
      {"incremental is absolute", 2 * s, AM_SEEKING_IncrementalPositioning, true, 7, kNone, true, S_OK, 2 * s, 3 * s,
       2 * s, 7},
      {"relative current", s / 2, kRelative, true, 7, kNone, true, S_OK, 3 * s / 2, 3 * s, s / 2, 7},
      {"times returned", 2 * s, kAbsolute | AM_SEEKING_SeekToKeyFrame | kReturn, true, 7, kNone | kReturn, true, S_OK,
       2 * s, 3 * s, 2 * s, 3 * s},
      {"stop alone", 7, kNone, true, 5 * s / 2, kAbsolute, true, S_OK, s, 5 * s / 2, 7, 5 * s / 2},
      {"relative stop", 7, kNone, true, -s / 2, kRelative, true, S_OK, s, 5 * s / 2, 7, -s / 2},
      {"stop before zero", 7, kNone, true, -s, kAbsolute, true, S_OK, s, 0, 7, -s},
      {"both ends", s / 2, kAbsolute, true, 2 * s, kAbsolute | kReturn, true, S_OK, s / 2, 2 * s, s / 2, 2 * s},
      {"current without a time", 0, kAbsolute, false, 7, kNone, true, E_POINTER, s, 3 * s, 0, 7},
      {"stop without a time", 2 * s, kAbsolute, true, 0, kAbsolute, false, E_POINTER, s, 3 * s, 2 * s, 0},
      {"nothing moves", 0, kNone, false, 0, kNone, false, S_OK, s, 3 * s, 0, 0},
  };
  for (const Subject& subject : subjects_) {
    for (const Row& row : rows) {
      SCOPED_TRACE(subject.name + ": " + row.what);
      LONGLONG from = s, until = 3 * s;
      // Puts the subject back to 1 s and 3 s before each row, so no row depends on what the one
      // before it did.
      ASSERT_EQ(subject.seeking->SetPositions(&from, kAbsolute, &until, kAbsolute), S_OK);
      // The mask leaves only the positioning mode, so modifiers such as ReturnTime and
      // SeekToKeyFrame don't disturb the comparison.
      const bool relative = (row.currentFlags & AM_SEEKING_PositioningBitsMask) == kRelative ||
                            (row.stopFlags & AM_SEEKING_PositioningBitsMask) == kRelative;
      const bool refused = relative && !subject.relative;
      // The call may write through its pointers, so it gets copies and the table stays fit for the
      // next subject.
      LONGLONG current = row.current, stop = row.stop;
      const HRESULT hr = subject.seeking->SetPositions(row.currentGiven ? &current : nullptr, row.currentFlags,
                                                       row.stopGiven ? &stop : nullptr, row.stopFlags);
      EXPECT_EQ(hr, refused ? E_NOTIMPL : row.want);
      // The -1 start values are not places in any row, so they show up if GetPositions leaves its
      // outputs unwritten.
      LONGLONG now = -1, end = -1;
      EXPECT_EQ(subject.seeking->GetPositions(&now, &end), S_OK);
      EXPECT_EQ(now, refused ? s : row.current2);
      EXPECT_EQ(end, refused ? 3 * s : row.stop2);
      // After a refusal only the result and the positions are fixed; what the caller's times hold
      // is not checked.
      if (!refused) {
        EXPECT_EQ(current, row.currentGiven ? row.currentBack : row.current);
        EXPECT_EQ(stop, row.stopGiven ? row.stopBack : row.stop);
      }
    }
  }
}

TEST_F(SeekingRules, CapabilitiesAndTimeFormatsAnswerAlike) {
  struct Asked {
    DWORD asked;
    HRESULT want;
    DWORD kept;
  };
  // The answer is S_OK when all the asked bits are there, S_FALSE when some are and E_FAIL when
  // none is. The argument is cut down to the bits that are there: asking for absolute seeking and
  // backwards play gives S_FALSE and keeps only absolute seeking.
  const Asked checks[] = {
      {dshow::base::kSeekCapabilities, S_OK, dshow::base::kSeekCapabilities},
      {AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration, S_OK,
       AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration},
      {AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanPlayBackwards, S_FALSE, AM_SEEKING_CanSeekAbsolute},
      {AM_SEEKING_CanPlayBackwards | AM_SEEKING_CanDoSegments, E_FAIL, 0},
  };
  for (const Subject& subject : subjects_) {
    SCOPED_TRACE(subject.name);
    IMediaSeeking* seeking = subject.seeking.get();
    DWORD caps = 0;
    EXPECT_EQ(seeking->GetCapabilities(&caps), S_OK);
    EXPECT_EQ(caps, dshow::base::kSeekCapabilities);
    for (const Asked& check : checks) {
      // CheckCapabilities overwrites its argument, so each check works on a copy.
      DWORD asked = check.asked;
      EXPECT_EQ(seeking->CheckCapabilities(&asked), check.want) << check.asked;
      EXPECT_EQ(asked, check.kept) << check.asked;
    }
    EXPECT_EQ(seeking->CheckCapabilities(nullptr), E_POINTER);

    GUID format = GUID_NULL;
    EXPECT_EQ(seeking->QueryPreferredFormat(&format), S_OK);
    EXPECT_EQ(format, TIME_FORMAT_MEDIA_TIME);
    EXPECT_EQ(seeking->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_OK);
    EXPECT_NE(seeking->IsFormatSupported(&TIME_FORMAT_FRAME), S_OK);
    // Only failure is required here, not a particular code. The next check makes sure that the
    // refusal left media time in use.
    EXPECT_TRUE(FAILED(seeking->SetTimeFormat(&TIME_FORMAT_FRAME)));
    EXPECT_EQ(seeking->IsUsingTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK) << "the refused format is not taken";
    EXPECT_EQ(seeking->GetTimeFormat(&format), S_OK);
    EXPECT_EQ(format, TIME_FORMAT_MEDIA_TIME);
  }
}

}  // namespace
