// The QuickTime settings of outputs written through QuickTime: the movie
// exporter's settings block of an output (kept in the engine's export
// settings store per TV standard, codec names and audio numbers) and the
// video compressor's settings block of a QuickTime movie output (kept per
// codec format in the engine's QuickTime data), each edited in QuickTime's
// own dialog. The output controllers and the output type controllers call
// these functions; none of them shows a message.
//
// Used on the user-interface thread only.
#pragma once

#include "corekit/persist/Handle.h"
#include "datakit/CatalogTypes.h"

class COutputType2;
class CMediaOutput2;
class CVideoOutput2;

// What the video compressor's dialog edits.
struct SQtCompressorChoice {
  ULONG format = 0;  // the codec's four-character code
  double frameRate = 0;
  ULONG keyFrame = 0;
  ULONG quality = 0;  // QuickTime's scale, 0 to 1023
  ULONG bitrate = 0;
  CHandle settings;
};

// The QuickTime dialogs: the runtime's own unless another set is given
// (tests give theirs).
class CQuickTimeDialogs {
 public:
  virtual ~CQuickTimeDialogs();
  // The movie exporter of the file type edits the block; false when it
  // cannot be opened or the user cancels (the block is then as it was).
  virtual bool EditExportSettings(ULONG fileType, CHandle& settings);
  // The standard compressor edits the choice; false when there is none or
  // the user cancels.
  virtual bool EditCompressorSettings(SQtCompressorChoice& choice);

  static CQuickTimeDialogs& Get();
  // Not owned; null returns to the runtime's own.
  static void Set(CQuickTimeDialogs* dialogs);
};

// The export settings entry of the output (its TV standard, first video and
// audio outputs), made when missing with the block of the nearest entry,
// edited in the exporter's dialog; false without the stores or on cancel.
bool RunQuickTimeExportSettings(COutputType2* output);
// The exporter of the output's format edits the block: only for a format
// exported through QuickTime (configure flag 1), whose first flag is the
// exporter's file type.
bool ShowQuickTimeExportDialog(COutputType2* output, CHandle& settings);
// An output without a settings block takes the one stored for its codec;
// with prompt the compressor's dialog follows, and what it chose is stored
// for the codec.
void ApplyQuickTimeCodecSettings(ESplitterType type, CVideoOutput2* output, bool prompt);
// The compressor's dialog over the output's codec, rates, quality and
// block; on OK the output takes the choice (a codec the format's list lacks
// is added to it and to the engine under its four-character name).
bool ShowQuickTimeCompressorDialog(ESplitterType type, CVideoOutput2* output);

// Batch editing over the audio combinations of the output's first audio
// codec (in catalogue order: rate, channels, bits, bitrate).
// The first combination without an export settings entry; false when every
// one has one or the codec is not in the catalogue.
bool FindEmptyQuickTimeSettings(CMediaOutput2* output, ULONG& sampleRate, USHORT& channels, USHORT& bits,
                                ULONG& bitrate);
// Every combination without an entry, until the user cancels.
void RunQuickTimeSettings(CMediaOutput2* output);
// Every combination of the current audio codec, until the user cancels;
// false once cancelled.
bool RunCodecQuickTimeSettings(CMediaOutput2* output);
// The same for every activated audio codec of the output's type.
void RunAllQuickTimeSettings(CMediaOutput2* output);
