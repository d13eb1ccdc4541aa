// PCM wave output on the default sound device (ALSA). Without a sound card
// the device opens as a null device that consumes each block at once. A
// player thread plays queued blocks in order and reports each finished one to
// the callback (WOM_DONE); wave-output functions may be called from there.
#pragma once

#include <vector>

#include "platform/win32/types.h"
#include "platform/win32/wave_format.h"

typedef struct HWAVEOUT__* HWAVEOUT;
typedef HWAVEOUT* LPHWAVEOUT;
typedef UINT MMRESULT;

#define WAVE_MAPPER 0xFFFFFFFFu
#define WAVE_FORMAT_PCM 0x0001  // spelled as the media types spell it
#define CALLBACK_NULL 0x00000000u
#define CALLBACK_FUNCTION 0x00030000u

#define WOM_OPEN 0x3BB
#define WOM_CLOSE 0x3BC
#define WOM_DONE 0x3BD

#define WHDR_DONE 0x00000001u
#define WHDR_PREPARED 0x00000002u
#define WHDR_INQUEUE 0x00000010u

#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_NODRIVER 6u
#define MMSYSERR_NOMEM 7u
#define MMSYSERR_INVALFLAG 10u
#define MMSYSERR_INVALPARAM 11u
#define WAVERR_BADFORMAT 32u
#define WAVERR_STILLPLAYING 33u
#define WAVERR_UNPREPARED 34u

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
typedef WAVEHDR* LPWAVEHDR;

typedef void (*LPWAVECALLBACK)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

// PCM only: 1 to 8 channels, 8, 16, 24 or 32 bits, block alignment and byte
// rate consistent with them; otherwise WAVERR_BADFORMAT.
MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Stops playing; every queued block is reported done.
MMRESULT waveOutReset(HWAVEOUT device);
// WAVERR_STILLPLAYING while blocks are queued.
MMRESULT waveOutClose(HWAVEOUT device);

namespace win32 {

// A PCM format record with the block alignment and byte rate that follow.
WAVEFORMATEX PcmFormat(WORD channels, WORD bitsPerSample, DWORD samplesPerSecond);

enum class EWaveOutBackend {
  kAuto,  // the sound card, or the null device when there is none
  kNull,  // always the null device
  kHeld,  // a null device whose blocks finish only through CompleteHeldWaveBlocks
};

// For the devices opened from now on.
void SetWaveOutBackend(EWaveOutBackend backend);

// Held devices: finishes up to `count` of the oldest queued blocks (of every
// held device), calling their callbacks on the calling thread. Gives how many.
int CompleteHeldWaveBlocks(int count);

// What the null and held devices were given, for tests.
struct WaveOutRecord {
  WAVEFORMATEX format{};          // of the latest open
  std::vector<DWORD> blockSizes;  // every block queued since the last clear, in order
};
WaveOutRecord GetWaveOutRecord();
void ClearWaveOutRecord();

}  // namespace win32
