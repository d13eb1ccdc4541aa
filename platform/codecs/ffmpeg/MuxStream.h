// What the muxes and the writers share when they store a compressed stream
// as it is: the muxer's stream for the media type, and a packet of a sample;
// and what they share around their output: the byte writer they give the
// muxer, its release with the muxer's context, and the one failure a run
// reports.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/dshow/base/filter.h"

struct AVFormatContext;
struct AVIOContext;
struct AVOutputFormat;
struct AVPacket;
struct AVStream;

namespace codecs {

// The stream's codec parameters from the type (a DV type gets the picture
// layout its lines imply), its time base (the picture time; the sample rate
// for sound) and no codec tag the muxer would not take for the codec; false
// for a type the media-type table does not read.
bool StreamFromMediaType(const AM_MEDIA_TYPE& type, AVStream* st, const AVOutputFormat* muxer);

// The sample's bytes, key-frame mark and times (100 ns as the sample has
// them, AV_NOPTS_VALUE without; the duration when the stop is later) into
// the packet; false for an empty sample or no memory.
bool PacketFromSample(IMediaSample* sample, AVPacket* packet);

// A byte writer over the owner's callbacks with a buffer of its own; null
// for no memory.
AVIOContext* NewOutput(void* owner, int (*write)(void*, uint8_t*, int), int64_t (*seek)(void*, int64_t, int));

// Frees the muxer's context (without the byte writer it was given) and then
// the byte writer with its buffer; both null after. Either may be null.
void FreeOutput(AVFormatContext*& ctx, AVIOContext*& io);

// Marks the run failed under `lock`; true for the run's first failure, the
// one its owner reports.
bool FirstFailure(std::mutex& lock, bool& failed);

}  // namespace codecs
