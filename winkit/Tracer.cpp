/*
 * Registers the first tracer made while none is current; texts traced through it end in empty
 * methods.
 */
#include "winkit/Tracer.h"

CTracer* CTracer::sTracer = nullptr;

CTracer::CTracer() {
  if (!sTracer) sTracer = this;
}

CTracer::~CTracer() {
  if (sTracer == this) sTracer = nullptr;
}

void CTracer::Trace(const char* text) {
  if (sTracer) sTracer->DebugTrace(text);
}

void CTracer::Prompt(const char*) {}
void CTracer::DebugTrace(const char*) {}
void CTracer::DebugPrompt(const char*) {}
