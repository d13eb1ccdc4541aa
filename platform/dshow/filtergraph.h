// The filter graph manager (CLSID_FilterGraph): one object that holds a graph's
// filters, connects their pins directly, changes their states, keeps the
// graph's clock, queues the filters' events for the owner and seeks over the
// renderers.
//
// Ownership. The graph holds one reference on each filter it was given; a
// filter holds none on the graph (JoinFilterGraph hands it a plain pointer,
// taken back with JoinFilterGraph(NULL, NULL) when the filter leaves). The
// last release of the graph stops every filter, breaks every connection
// between its filters (pins hold their peers, so connected filters would keep
// each other alive), lets them leave and releases them.
//
// Threads. The owner calls the graph from one thread at a time, any thread
// (worker threads build and run graphs without a window). Filters call
// IMediaEventSink::Notify from their streaming threads; it takes only the
// event queue's lock, never the graph's, so a state change that waits for a
// streaming thread to end cannot deadlock with that thread's last event.
// Reconnections from inside a filter during a connection run synchronously on
// the connecting thread (the graph's lock is re-entrant).
//
// Order. Filters change state downstream first: each filter before every
// filter upstream of it, so renderers are ready before sources start. Run from
// stopped pauses first. A filter that fails Pause or Run stops the graph again
// and the failure is returned.
//
// Events. The queue is bounded (ordinary events beyond it are dropped; the
// ends of a run, EC_COMPLETE and the aborts, are always kept). EC_COMPLETE is
// passed on once per run, when every renderer (a filter with a connected input
// and no connected output, or one whose IAMFilterMiscFlags says IS_RENDERER) has
// reported it since the run started or since the last seek. With a
// notification window the graph posts one message per queued event; the owner
// takes one event per message with GetEvent(…, 0). Posting is asynchronous, so
// the owner may stop and release the graph from inside its message handler:
// no graph code is on the stack then.
//
// Time. By default the graph runs on a system clock made at the first Pause.
// SetSyncSource(NULL) leaves it without a clock: filters then stream as fast
// as they go, and the current position is the earliest, over the renderers, of
// the latest sample end time each received (their pass-through objects keep
// it). With a clock the position is the stream time since the last seek.
#pragma once

#include "platform/dshow/interfaces.h"

namespace dshow {

// Events the queue keeps for the owner before it drops ordinary ones.
inline constexpr size_t kGraphEventQueueLimit = 1024;

}  // namespace dshow
