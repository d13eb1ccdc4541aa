// Bridges: the sets between an input set and the output sets (see
// CBridgeFilters). Each one checks the input's pins (VerifyInput), places its
// own filters, connects them and offers the resulting pins by output type.
// Made and owned like every input set, on the thread that owns the graph.
#pragma once

#include "graphengine/graph/InputFilters.h"

// Playback of what an input set reads: its NIL pins stay NIL, its render and
// processing pins all go to the render set; nothing goes to processing. It
// places no filters of its own.
class CPreviewBridge : public CBridgeFilters {
 public:
  explicit CPreviewBridge(CDirectShowGraph* graph) : CBridgeFilters(graph) {}

  bool CreateSelf() override { return true; }
  bool Connect() override { return true; }
  using CBridgeFilters::Connect;
  // An input without stream pins.
  bool VerifyInput() override;
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;
};
