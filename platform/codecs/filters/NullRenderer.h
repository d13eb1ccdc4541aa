// Renderers that consume what they receive: the stand-ins for the sound
// renderer (its volume is kept and read back, nothing is played) and for the
// video renderers when no window draws. One input pin ("In") accepting any
// audio or video type, ending the stream for the graph (EC_COMPLETE through
// the rendered-pin rule). Samples are counted, never kept; the counters are
// read by whoever holds the object.
#pragma once

#include <atomic>

#include "platform/dshow/base/filter.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CNullRenderer;

// The volume and balance a sound renderer keeps: hundredths of a decibel,
// 0 (full) to -10000 (silent); balance -10000 (left) to 10000 (right).
struct CAudioLevels {
  HRESULT PutVolume(LONG value);
  HRESULT GetVolume(LONG* value) const;
  HRESULT PutBalance(LONG value);
  HRESULT GetBalance(LONG* value) const;
  std::atomic<LONG> volume{0}, balance{0};
};

class CNullInputPin final : public CRenderedInputPin {
 public:
  CNullInputPin(CNullRenderer* filter, CCritSec* lock, HRESULT* result);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT BeginFlush() override;

 private:
  CNullRenderer* m_renderer;
};

class CNullRenderer final : public CBaseFilter, public IBasicAudio {
 public:
  // One class for the stand-ins; `clsid` is the one it was created under.
  CNullRenderer(IUnknown* outer, HRESULT* result, REFCLSID clsid);
  static CUnknown* CreateSound(IUnknown* outer, HRESULT* result);
  static CUnknown* CreateVideo(IUnknown* outer, HRESULT* result);
  static CUnknown* CreateNull(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }

  // IBasicAudio (the sound renderer only): the volume is kept, in hundredths of a decibel.
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;

  // What arrived since the last start (or flush).
  LONGLONG Samples() const { return m_samples.load(); }
  LONGLONG Bytes() const { return m_bytes.load(); }
  REFERENCE_TIME FirstStart() const { return m_first.load(); }
  REFERENCE_TIME LastStop() const { return m_last.load(); }
  bool SawEndOfStream() { return m_pin.AtEndOfStream(); }
  const CMediaType& ConnectedType() const { return m_pin.CurrentMediaType(); }

  HRESULT Pause() override;

 private:
  friend class CNullInputPin;
  void Reset();
  CCritSec m_lock;
  CNullInputPin m_pin;
  bool m_sound;
  CAudioLevels m_levels;
  std::atomic<LONGLONG> m_samples{0}, m_bytes{0};
  std::atomic<REFERENCE_TIME> m_first{-1}, m_last{-1};
};

}  // namespace codecs
