// The audio compression manager as far as PCM goes: rate, channel and sample
// size changes between PCM formats, on libswresample.
//
// A stream converts one source PCM format to one destination PCM format
// (1 to 8 channels; 8-bit unsigned, 16-, 24- or 32-bit signed samples; rates
// up to 768 kHz). Non-PCM formats are not possible (no codec drivers are
// installed). The caller owns both buffers of a stream header; a conversion
// reads whole source frames and writes whole destination frames, never more
// than either length, and reports how many bytes of each it used: source
// bytes beyond the used length are the caller's to hand over again. A stream
// is used by one thread at a time; handles of closed streams are refused.
#pragma once

#include "platform/dshow/mediatype.h"
#include "platform/win32/types.h"

#ifndef MMSYSERR_NOERROR
typedef UINT MMRESULT;
#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_NOMEM 7u
#define MMSYSERR_INVALFLAG 10u
#define MMSYSERR_INVALPARAM 11u
#endif
#ifndef MMSYSERR_NOTSUPPORTED
#define MMSYSERR_NOTSUPPORTED 8u
#endif
#define ACMERR_NOTPOSSIBLE 512u
#define ACMERR_BUSY 513u
#define ACMERR_UNPREPARED 514u

typedef struct HACMOBJ__* HACMOBJ;
typedef struct HACMSTREAM__* HACMSTREAM;
typedef HACMSTREAM* LPHACMSTREAM;
typedef struct HACMDRIVER__* HACMDRIVER;
typedef WAVEFORMATEX* LPWAVEFORMATEX;
struct WAVEFILTER;
typedef WAVEFILTER* LPWAVEFILTER;

// acmMetrics
#define ACM_METRIC_MAX_SIZE_FORMAT 50u

// acmStreamOpen
#define ACM_STREAMOPENF_QUERY 0x00000001u
#define ACM_STREAMOPENF_ASYNC 0x00000002u
#define ACM_STREAMOPENF_NONREALTIME 0x00000004u

// acmStreamSize
#define ACM_STREAMSIZEF_SOURCE 0x00000000u
#define ACM_STREAMSIZEF_DESTINATION 0x00000001u

// acmStreamConvert
#define ACM_STREAMCONVERTF_BLOCKALIGN 0x00000004u
#define ACM_STREAMCONVERTF_START 0x00000010u
#define ACM_STREAMCONVERTF_END 0x00000020u

#define ACMSTREAMHEADER_STATUSF_DONE 0x00010000u
#define ACMSTREAMHEADER_STATUSF_PREPARED 0x00020000u
#define ACMSTREAMHEADER_STATUSF_INQUEUE 0x00100000u

// One conversion's buffers. cbStruct is sizeof(ACMSTREAMHEADER) (84 bytes in
// a 32-bit process, larger here where pointers are 64 bits).
struct ACMSTREAMHEADER {
  DWORD cbStruct;
  DWORD fdwStatus;
  DWORD_PTR dwUser;
  LPBYTE pbSrc;
  DWORD cbSrcLength;
  DWORD cbSrcLengthUsed;
  DWORD_PTR dwSrcUser;
  LPBYTE pbDst;
  DWORD cbDstLength;
  DWORD cbDstLengthUsed;
  DWORD_PTR dwDstUser;
  DWORD dwReservedDriver[10];
};
typedef ACMSTREAMHEADER* LPACMSTREAMHEADER;

// ACM_METRIC_MAX_SIZE_FORMAT: the largest format block any installed driver
// uses (a DWORD); the object must be null.
MMRESULT acmMetrics(HACMOBJ object, UINT metric, LPVOID value);
// Opens a stream (driver, filter and callback must be absent; no flags but
// NONREALTIME). With ACM_STREAMOPENF_QUERY only tells whether it is possible.
MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, const WAVEFORMATEX* source,
                       const WAVEFORMATEX* destination, LPWAVEFILTER filter, DWORD_PTR callback, DWORD_PTR instance,
                       DWORD flags);
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags);
// SOURCE: the destination bytes that `input` source bytes give at most;
// DESTINATION: the source bytes that fill `input` destination bytes.
MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, LPDWORD output, DWORD flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
// Converts synchronously. END also gives out what the rate converter still
// holds; START forgets what it held from earlier conversions.
MMRESULT acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
