// The process-wide trace sink. Trace calls are accepted and produce no output;
// their texts serve as markers only.
#pragma once

#include "winkit/Library.h"

class CTracer : public CLibrary {
 public:
  // Becomes the current tracer when there is none.
  CTracer();
  ~CTracer() override;

  // Loads nothing.
  bool LoadLibraryA() override { return false; }

  static void Trace(const char* text);
  static void Prompt(const char* text);
  void DebugTrace(const char* text);
  void DebugPrompt(const char* text);

  static CTracer* sTracer;
};
