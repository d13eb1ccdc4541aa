// What the recording tests share: a preview recording administrator over the
// test source (its picture previewed, its sound the processed stream; while
// it records a counting set stands in for the file writer), with the test
// filters registered and the source paced so that it runs until stopped.
#pragma once

#include <gtest/gtest.h>

#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "graphengine/testing/graph_sets_support.h"
#include "platform/dshow/runtime.h"
#include "studioui/runtime/RecordingAdministrators.h"

namespace recording_test {

using namespace setstest;

// The preview's time changer: passes the picture on.
class TimeChange : public Converter, public ITimeChange {
 public:
  explicit TimeChange(const CLSID& clsid) : Converter(clsid) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ITimeChange) return GetInterface(static_cast<ITimeChange*>(this), object);
    return Converter::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT SetMode(LONG) override { return S_OK; }
  HRESULT GetMode(LONG* mode) override {
    *mode = 0;
    return S_OK;
  }
  HRESULT SetFactor(double) override { return S_OK; }
  HRESULT GetFactor(double* factor) override {
    *factor = 1;
    return S_OK;
  }
};

// The picture goes to the render set, the sound to processing.
class PreviewInputSet : public TestInputSet {
 public:
  explicit PreviewInputSet(CDirectShowGraph* graph) : TestInputSet(graph, kTestSource, kOutputRender) {}
  int GetAudioPinCount(EOutputType kind) override {
    return kind == kOutputProcessing ? Source().GetAudioPinCount() : 0;
  }
  CFilterPin* GetAudioPin(EOutputType kind, int i) override {
    return kind == kOutputProcessing ? Source().GetAudioPin(i) : nullptr;
  }
};

class TestPreviewAdministrator : public CPreviewRecordingAdministrator2 {
 public:
  bool CreateInputFilters() override {
    mInputFilters = new PreviewInputSet(mGraph);
    return true;
  }
  bool CreateProcessingOutputFilters() override {
    if (!IsRecording()) return CPreviewRecordingAdministrator2::CreateProcessingOutputFilters();
    ++recordings;
    if (failRecording) return false;
    mProcessingOutputFilters = new CDecodingTestOutputFilters2(mGraph);
    return true;
  }
  bool CreateRenderOutputFilters() override {
    if (!CPreviewRecordingAdministrator2::CreateRenderOutputFilters()) return false;
    // The snapshot filter is the platform's; the test renders without it.
    static_cast<CRenderOutputFilters2*>(mRenderOutputFilters)->SetWantsSnapShot(false);
    return true;
  }
  // Samples the stand-in writer took in this recording.
  ULONG Recorded() const {
    auto* set = dynamic_cast<CDecodingTestOutputFilters2*>(mProcessingOutputFilters);
    return set && set->GetTestRendererCount() ? set->GetTestRenderer(0)->GetSampleCount() : 0;
  }
  int recordings = 0;
  bool failRecording = false;
};

class RecordingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    gWorld = World();
    gWorld.present = {kTestSource,
                      ownfilters::kVideoMixingRenderer9,
                      ownfilters::kDirectSoundRenderer,
                      mediafilters::CLSID_UntimedRenderer,
                      ownfilters::kVideoRenderer,
                      mediafilters::CLSID_TimeChange};
    RegisterSourceAndRenderers();
    com::RegisterClass(mediafilters::CLSID_TimeChange, &Make<mediafilters::CLSID_TimeChange, TimeChange>);
    StreamSpec video, audio;
    video.plan.type = Rgb32Type(16, 8, 400000);
    video.plan.blockBytes = 16 * 8 * 4;
    video.plan.blockTime = 400000;
    video.plan.blocks = 1000000;
    video.plan.paceMilliseconds = 5;
    audio.plan.blocks = 1000000;
    audio.plan.paceMilliseconds = 5;
    gStreams = {video, audio};
  }
  void TearDown() override {
    com::UnregisterClass(mediafilters::CLSID_TimeChange);
    UnregisterSourceAndRenderers();
  }
  static bool RunUntil(const std::function<bool()>& done) { return win32::RunMessageLoopUntil(done, 20000); }
};

}  // namespace recording_test
