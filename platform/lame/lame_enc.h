// The MP3 encoder library: a shared library of its own (lame_enc.so, beside
// the filter modules) with the four stream entry points the MP3 encoding
// filter resolves by name, over libmp3lame.
//
// A caller fills one configuration record (every byte zero first, then the
// fields it wants), opens a stream with beInitStream, which tells it how many
// 16-bit samples (all channels counted) one chunk holds and how large an
// output buffer one chunk can need, then feeds chunks of at most that many
// samples to beEncodeChunk, ends with beDeinitStream (the last frames) and
// releases the stream with beCloseStream. A stream is used by one thread at a
// time; separate streams are independent.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

typedef uintptr_t HBE_STREAM;
typedef DWORD BE_ERR;

#define BE_ERR_SUCCESSFUL 0x00000000u
#define BE_ERR_INVALID_FORMAT 0x00000001u
#define BE_ERR_INVALID_FORMAT_PARAMETERS 0x00000002u
#define BE_ERR_NO_MORE_HANDLES 0x00000003u
#define BE_ERR_INVALID_HANDLE 0x00000004u
#define BE_ERR_BUFFER_TOO_SMALL 0x00000005u

// Record kinds: only the LAME form is served.
#define BE_CONFIG_MP3 0u
#define BE_CONFIG_LAME 256u

#define BE_MP3_MODE_STEREO 0
#define BE_MP3_MODE_JSTEREO 1
#define BE_MP3_MODE_DUALCHANNEL 2
#define BE_MP3_MODE_MONO 3

#define MPEG1 1u
#define MPEG2 0u

#define LQP_NOPRESET (-1)

#define CURRENT_STRUCT_VERSION 1u
#define CURRENT_STRUCT_SIZE 331u

#pragma pack(push, 1)
// The configuration record in its LAME form: 331 bytes, fixed layout.
struct BE_CONFIG {
  DWORD dwConfig;  // BE_CONFIG_LAME
  union {
    struct {
      DWORD dwStructVersion;  // 1
      DWORD dwStructSize;     // 331
      DWORD dwSampleRate;     // input rate in Hz
      DWORD dwReSampleRate;   // output rate, 0 = the input rate
      LONG nMode;             // BE_MP3_MODE_*
      DWORD dwBitrate;        // kbit/s (the minimum one with VBR)
      DWORD dwMaxBitrate;     // kbit/s with VBR, 0 = none
      LONG nPreset;           // LQP_NOPRESET or a preset number
      DWORD dwMpegVersion;    // MPEG1 or MPEG2
      DWORD dwPsyModel;
      DWORD dwEmphasis;
      BOOL bPrivate;
      BOOL bCRC;
      BOOL bCopyright;
      BOOL bOriginal;
      BOOL bWriteVBRHeader;
      BOOL bEnableVBR;
      INT nVBRQuality;     // 0 (best) .. 9
      DWORD dwVbrAbr_bps;  // average bit rate in bit/s, 0 = none
      INT nVbrMethod;
      BOOL bNoRes;      // no bit reservoir
      BOOL bStrictIso;  // strict ISO frame sizes
      // Encoder quality: the low byte is the quality (0 best .. 9 fastest)
      // and counts only when the high byte is its complement; any other
      // value leaves the encoder's default quality.
      WORD nQuality;
      BYTE btReserved[237];
    } LHV1;
  } format;
};
#pragma pack(pop)
static_assert(sizeof(BE_CONFIG) == CURRENT_STRUCT_SIZE);

extern "C" {
// Opens a stream. dwSamples receives the samples (16-bit values, all channels
// counted) of one chunk, dwBufferSize the output bytes one chunk can need.
BE_ERR beInitStream(BE_CONFIG* config, DWORD* dwSamples, DWORD* dwBufferSize, HBE_STREAM* stream);
// Encodes nSamples interleaved 16-bit samples (at most one chunk) into output,
// which holds at least dwBufferSize bytes; outputBytes receives the bytes
// written (frames may be held back until later chunks complete them).
BE_ERR beEncodeChunk(HBE_STREAM stream, DWORD nSamples, const SHORT* samples, BYTE* output, DWORD* outputBytes);
// Writes the frames still held in the encoder (output of dwBufferSize bytes).
BE_ERR beDeinitStream(HBE_STREAM stream, BYTE* output, DWORD* outputBytes);
// Releases the stream.
BE_ERR beCloseStream(HBE_STREAM stream);
}

// The entry points' types, as a caller resolving them by name declares them.
typedef BE_ERR (*BEINITSTREAM)(BE_CONFIG*, DWORD*, DWORD*, HBE_STREAM*);
typedef BE_ERR (*BEENCODECHUNK)(HBE_STREAM, DWORD, const SHORT*, BYTE*, DWORD*);
typedef BE_ERR (*BEDEINITSTREAM)(HBE_STREAM, BYTE*, DWORD*);
typedef BE_ERR (*BECLOSESTREAM)(HBE_STREAM);
