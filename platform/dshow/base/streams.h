// The base classes of the media runtime in one include, for filter modules.
//
//   unknown.h    CUnknown, aggregation, the module's object count
//   sync.h       CCritSec, CAutoLock, CAMEvent, CAMThread
//   mtype.h      CMediaType
//   filter.h     CBaseFilter and the pin bases, enumerators
//   allocator.h  CMemAllocator, CMediaSample
//   transform.h  CTransformFilter          transip.h  CTransInPlaceFilter
//   source.h     CSource, CSourceStream    renderer.h CBaseRenderer
//   pospass.h    CPosPassThru, CRendererPosPassThru, CreatePosPassThru
//   seeking.h    the reading of SetPositions, CMediaTimeSeeking
//   factory.h    the factory table, setup records, module entry points
//   mapper.h     the filter mapper's registration records
//   asyncio.h    the async reader: stream, request queue, reader filter
//   log.h        a log category per filter instance (LYRA_LOG)
#pragma once

#include "platform/dshow/base/allocator.h"
#include "platform/dshow/base/filter.h"
#include "platform/dshow/base/log.h"
#include "platform/dshow/base/mtype.h"
#include "platform/dshow/base/pospass.h"
#include "platform/dshow/base/renderer.h"
#include "platform/dshow/base/seeking.h"
#include "platform/dshow/base/source.h"
#include "platform/dshow/base/sync.h"
#include "platform/dshow/base/transform.h"
#include "platform/dshow/base/transip.h"
#include "platform/dshow/base/unknown.h"
