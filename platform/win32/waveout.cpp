/*
 * Keeps a queue of caller-owned headers for each open device and feeds it to ALSA from a player
 * thread. waveOutWrite appends a header under the device lock; Run plays the front one with no
 * lock held, removes it and calls back. A handle is the Device pointer itself and counts as valid
 * while the global set contains it. Where both locks are needed, the global one is taken before
 * the device's, and callbacks run with neither held. A device without a card notes its blocks in
 * the shared record, and a held one has no thread, so CompleteHeldWaveBlocks empties it.
 */
#include "platform/win32/waveout.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace {

struct Device;

struct Globals {
  std::mutex mutex;
  std::unordered_set<Device*> devices;
  win32::EWaveOutBackend backend = win32::EWaveOutBackend::kAuto;
  win32::WaveOutRecord record;
};

// Allocated once and never freed, so a player thread still running at exit does not find the mutex
// destroyed.
Globals& G() {
  static Globals* globals = new Globals;
  return *globals;
}

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct Device {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<WAVEHDR*> queue;  // oldest first; the front one is playing
  bool playing = false;        // the player works on the front block
  bool abort = false;          // the playing block is to stop now
  // Set by waveOutClose; ends Run.
  bool stop = false;
  // No player thread: blocks stay queued until CompleteHeldWaveBlocks or waveOutReset takes them.
  bool held = false;
  snd_pcm_t* pcm = nullptr;  // null: the null device
  WAVEFORMATEX format{};
  LPWAVECALLBACK callback = nullptr;
  DWORD_PTR instance = 0;
  std::thread player;

  HWAVEOUT Handle() { return reinterpret_cast<HWAVEOUT>(this); }

  void Notify(UINT message, WAVEHDR* header) {
    if (callback != nullptr) callback(Handle(), message, instance, reinterpret_cast<DWORD_PTR>(header), 0);
  }

  // The flags change before the callback, which may write the same header again at once; nothing
  // here touches it afterwards. The header must already be out of the queue and the caller must
  // hold no lock.
  void Finish(WAVEHDR* header) {
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    Notify(WOM_DONE, header);
  }

  // Plays one block on the card in slices, so that a reset stops it soon.
  void Play(WAVEHDR* header) {
    if (pcm == nullptr) return;
    const DWORD frameBytes = std::max<DWORD>(format.nBlockAlign, 1);
    // Whole frames only: 4099 bytes at 4 bytes a frame give 1024 frames, and the last 3 bytes are
    // not played.
    snd_pcm_uframes_t total = header->dwBufferLength / frameBytes;
    snd_pcm_uframes_t done = 0;
    while (done < total) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (abort || stop) return;
      }
      // At 44100 Hz 4096 frames last about 93 ms, so abort and stop are looked at about that
      // often.
      snd_pcm_uframes_t n = std::min<snd_pcm_uframes_t>(total - done, 4096);
      snd_pcm_sframes_t written = snd_pcm_writei(pcm, header->lpData + done * frameBytes, n);
      if (written < 0) {
        // Recovers from an underrun or a suspend and tries the same slice again. Any other error
        // gives up the block, which Run still reports as done.
        if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) return;
        continue;
      }
      done += static_cast<snd_pcm_uframes_t>(written);
    }
  }

  void Run() {
    for (;;) {
      WAVEHDR* header = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stop || !queue.empty(); });
        if (stop) return;
        header = queue.front();
        playing = true;
        // A reset on an idle device leaves abort set; cleared here, it cannot cut short a block
        // queued later.
        abort = false;
      }
      Play(header);
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!queue.empty() && queue.front() == header) queue.pop_front();
        // Cleared before Finish, so that a waveOutReset made from the callback does not wait for
        // the very thread it runs on.
        playing = false;
        changed.notify_all();
      }
      Finish(header);
    }
  }
};

Device* Acquire(HWAVEOUT handle) {
  Globals& g = G();
  std::lock_guard<std::mutex> lock(g.mutex);
  // The pointer is only looked up, not followed, so a stale or made-up handle gives null.
  Device* d = reinterpret_cast<Device*>(handle);
  return g.devices.count(d) != 0 ? d : nullptr;
}

bool IsValidFormat(const WAVEFORMATEX* f) {
  if (f == nullptr || f->wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f->nChannels < 1 || f->nChannels > 8 || f->nSamplesPerSec == 0) return false;
  if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16 && f->wBitsPerSample != 24 && f->wBitsPerSample != 32) {
    return false;
  }
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame and, at 44100 Hz, 176400 bytes a second.
  DWORD align = static_cast<DWORD>(f->nChannels) * f->wBitsPerSample / 8;
  return f->nBlockAlign == align && f->nAvgBytesPerSec == f->nSamplesPerSec * align;
}

snd_pcm_format_t AlsaFormat(WORD bits) {
  switch (bits) {
    case 8:
      return SND_PCM_FORMAT_U8;
    case 16:
      return SND_PCM_FORMAT_S16_LE;
    // Packed in three bytes, in line with the block alignment IsValidFormat asks for: 6 for
    // stereo.
    case 24:
      return SND_PCM_FORMAT_S24_3LE;
    default:
      return SND_PCM_FORMAT_S32_LE;
  }
}

snd_pcm_t* OpenCard(const WAVEFORMATEX& f) {
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  // ALSA may resample, and buffers about half a second (500000 microseconds). A block is therefore
  // done once ALSA has taken it, which can be before it is heard.
  if (snd_pcm_set_params(pcm, AlsaFormat(f.wBitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED, f.nChannels,
                         f.nSamplesPerSec, 1, 500000) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

}  // namespace

MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  if (device == nullptr) return MMSYSERR_INVALPARAM;
  *device = nullptr;
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  if (flags != CALLBACK_NULL && flags != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
  if (!IsValidFormat(format)) return WAVERR_BADFORMAT;

  Globals& g = G();
  win32::EWaveOutBackend backend;
  {
    std::lock_guard<std::mutex> lock(g.mutex);
    backend = g.backend;
  }
  auto* d = new Device;
  d->format = *format;
  d->callback = flags == CALLBACK_FUNCTION ? reinterpret_cast<LPWAVECALLBACK>(callback) : nullptr;
  d->instance = instance;
  d->held = backend == win32::EWaveOutBackend::kHeld;
  // A card that fails to open leaves pcm null, and the open goes on as a null device without an
  // error.
  if (backend == win32::EWaveOutBackend::kAuto) d->pcm = OpenCard(*format);
  if (!d->held) {
    try {
      // The thread may start before the device is registered; with an empty queue it just waits.
      d->player = std::thread([d] { d->Run(); });
    } catch (const std::system_error&) {
      if (d->pcm != nullptr) snd_pcm_close(d->pcm);
      delete d;
      return MMSYSERR_NOMEM;
    }
  }
  {
    std::lock_guard<std::mutex> lock(g.mutex);
    g.devices.insert(d);
    if (d->pcm == nullptr) g.record.format = *format;
  }
  *device = d->Handle();
  // Comes after the handle is stored and registered, so the callback can already use it.
  d->Notify(WOM_OPEN, nullptr);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
  Device* d = Acquire(handle);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR) || (header->lpData == nullptr && header->dwBufferLength != 0)) {
    return MMSYSERR_INVALPARAM;
  }
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
  Device* d = Acquire(handle);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
  Device* d = Acquire(handle);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  // Marked before it is queued: the player may finish the block as soon as it is in the queue, and
  // a later change would overwrite its WHDR_DONE.
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  // Recorded before the block is queued, so a callback for it already finds its size in the
  // record.
  if (d->pcm == nullptr) {
    Globals& g = G();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.record.blockSizes.push_back(header->dwBufferLength);
  }
  std::lock_guard<std::mutex> lock(d->mutex);
  d->queue.push_back(header);
  d->changed.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT handle) {
  Device* d = Acquire(handle);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  std::deque<WAVEHDR*> dropped;
  {
    std::unique_lock<std::mutex> lock(d->mutex);
    d->abort = true;
    // Once playing is false the player has removed its block, so the swap takes only blocks it
    // never started and none is reported twice.
    d->changed.wait(lock, [d] { return !d->playing; });  // the player reports its own block
    dropped.swap(d->queue);
  }
  if (d->pcm != nullptr) {
    // Drop discards what ALSA has buffered and stops the stream; prepare makes it ready for the
    // next write.
    snd_pcm_drop(d->pcm);
    snd_pcm_prepare(d->pcm);
  }
  for (WAVEHDR* h : dropped) d->Finish(h);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle) {
  Device* d = Acquire(handle);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    // Checked under the same lock that sets stop, so the player is idle when it is told to end.
    if (!d->queue.empty() || d->playing) return WAVERR_STILLPLAYING;
    d->stop = true;
    d->changed.notify_all();
  }
  {
    Globals& g = G();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.devices.erase(d);
  }
  // The player uses pcm and the Device, so it must be gone before either is released; a held
  // device has no thread to join.
  if (d->player.joinable()) d->player.join();
  if (d->pcm != nullptr) {
    // Waits until the buffered rest has been heard; closing at once would cut off the end.
    snd_pcm_drain(d->pcm);
    snd_pcm_close(d->pcm);
  }
  d->Notify(WOM_CLOSE, nullptr);
  delete d;
  return MMSYSERR_NOERROR;
}

namespace win32 {

WAVEFORMATEX PcmFormat(WORD channels, WORD bitsPerSample, DWORD samplesPerSecond) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = samplesPerSecond;
  f.wBitsPerSample = bitsPerSample;
  f.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
  f.nAvgBytesPerSec = samplesPerSecond * f.nBlockAlign;
  f.cbSize = 0;
  return f;
}

void SetWaveOutBackend(EWaveOutBackend backend) {
  Globals& g = G();
  std::lock_guard<std::mutex> lock(g.mutex);
  g.backend = backend;
}

// Takes one block per round and finishes it outside both locks, so the callback may queue another.
// Such a block can be completed in the same call, but count still bounds the rounds. The set has
// no order: blocks come oldest first within a device, not across devices.
int CompleteHeldWaveBlocks(int count) {
  int completed = 0;
  while (completed < count) {
    Device* device = nullptr;
    WAVEHDR* header = nullptr;
    {
      Globals& g = G();
      std::lock_guard<std::mutex> lock(g.mutex);
      for (Device* d : g.devices) {
        std::lock_guard<std::mutex> dl(d->mutex);
        if (d->held && !d->queue.empty()) {
          device = d;
          header = d->queue.front();
          d->queue.pop_front();
          break;
        }
      }
    }
    if (header == nullptr) break;
    device->Finish(header);
    ++completed;
  }
  return completed;
}

WaveOutRecord GetWaveOutRecord() {
  Globals& g = G();
  std::lock_guard<std::mutex> lock(g.mutex);
  return g.record;
}

// Clears the block sizes only; the format of the latest open stays.
void ClearWaveOutRecord() {
  Globals& g = G();
  std::lock_guard<std::mutex> lock(g.mutex);
  g.record.blockSizes.clear();
}

}  // namespace win32
