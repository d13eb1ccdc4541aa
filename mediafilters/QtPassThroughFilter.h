// CQtExportPassFilter: the export pass-through base of the filters that write
// a movie through a QuickTime movie exporter or a movie writer of their own
// (the movie writer the subclass hands out, GetMovieWriter). Two inputs, "Video In" and "Audio In", and no
// output: every proposed type is checked with the exporter, every sample goes
// to the exporter's video or audio track, the export starts when the graph
// leaves the stopped state and finishes when it stops. The filter is the
// graph's file sink, passes seeking upstream and offers the exporter's
// quality and bit rates (IEncodeRates). The subclass creates the exporter.
//
// Samples arrive on the pins' streaming threads (the exporter serialises
// them); Pause and Stop come from the graph's thread.
#pragma once

#include <memory>

#include "corekit/persist/TagMaps.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/MultiInputFilter.h"
#include "platform/dshow/base/pospass.h"

namespace mediafilters {

// The exporter as the pass-through base drives it: the movie export engine
// derives from it (its settings, the export component and its thread come
// with the engine). Times are seconds.
class CQuickTimeExportBase2 {
 public:
  virtual ~CQuickTimeExportBase2() = default;
  virtual bool VideoAvailable() { return true; }
  virtual bool AudioAvailable() { return true; }
  virtual void SetHasVideo(bool has) = 0;
  virtual void SetHasAudio(bool has) = 0;
  virtual void SetPath(const char* path) = 0;
  virtual bool CanAcceptVideo(int width, int height, bool topDown, double frameRate, EColorFormat color,
                              double aspect) = 0;
  virtual bool CanAcceptAudio(DWORD samplesPerSecond, WORD channels, WORD bits) = 0;
  virtual void SetVideoFormat(int width, int height, bool topDown, double frameRate, EColorFormat color,
                              double aspect) = 0;
  // The rates and the quality (percent) are kept here.
  virtual void SetVideoBitRate(int bitsPerSecond) { mVideoBitRate = bitsPerSecond; }
  virtual int GetVideoBitRate() { return mVideoBitRate; }
  virtual void SetQuality(BYTE percent) { mQuality = percent; }
  virtual BYTE GetQuality() { return mQuality; }
  virtual void SetAudioFormat(DWORD samplesPerSecond, WORD channels, WORD bits) = 0;
  virtual void SetAudioBitRate(int bitsPerSecond) { mAudioBitRate = bitsPerSecond; }
  virtual int GetAudioBitRate() { return mAudioBitRate; }
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual bool WriteVideo(const BYTE* data, LONG length, double start, double stop) = 0;
  // The same frame as the sample that carries it: an exporter that queues
  // frames may keep the sample by reference instead of copying its bytes,
  // at most `mayHold` of the sender's samples at once. The base copies.
  virtual bool WriteVideoSample(IMediaSample* /*sample*/, int /*mayHold*/, const BYTE* data, LONG length,
                                double start, double stop) {
    return WriteVideo(data, length, start, stop);
  }
  virtual bool WriteAudio(const BYTE* data, LONG length, double start, double stop) = 0;
  virtual bool EndVideo() = 0;
  virtual bool EndAudio() = 0;
  // Whether WriteVideoSample keeps samples (the video pin then offers an
  // allocator with room for them).
  virtual bool KeepsSamples() const { return false; }
  // The tags the filter received; the number of pairs given.
  virtual int SetTags(const CLookupList& tags) = 0;

 protected:
  int32_t mVideoBitRate = 0;
  BYTE mQuality = 100;
  int32_t mAudioBitRate = 0;
};

class CQtExportPassFilter;

class CQtPassThroughInputPin : public CMultiInputPin {
 public:
  CQtPassThroughInputPin(const char* objectName, CQtExportPassFilter* filter, CCritSec* lock, HRESULT* result,
                         LPCWSTR pinName);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;

  // The exporter takes the pin's format / one sample of it.
  virtual void ApplyFormat(const CMediaType& type) = 0;
  virtual bool Deliver(IMediaSample* sample, const BYTE* data, LONG length, double start, double stop) = 0;

 protected:
  // The track's end: the exporter's answer (false: the pin reports itself).
  HRESULT EndTrack(bool ended);

  CQtExportPassFilter* m_owner;
  CPassTimeHolder m_passTime;
};

class CQtPassThroughVideoPin : public CQtPassThroughInputPin {
 public:
  CQtPassThroughVideoPin(CQtExportPassFilter* filter, CCritSec* lock, HRESULT* result);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT EndOfStream() override;
  void ApplyFormat(const CMediaType& type) override;
  bool Deliver(IMediaSample* sample, const BYTE* data, LONG length, double start, double stop) override;
  // For an exporter that keeps samples, an allocator of at least kFrames
  // buffers, so that frames can wait in its queue while the sender goes on.
  HRESULT GetAllocator(IMemAllocator** allocator) override;
  static constexpr LONG kFrames = 14;
  // Buffers of the sender's allocator left to the sender (and to filters
  // between it and here) while frames are held.
  static constexpr LONG kSpareFrames = 2;
};

class CQtPassThroughAudioPin : public CQtPassThroughInputPin {
 public:
  CQtPassThroughAudioPin(CQtExportPassFilter* filter, CCritSec* lock, HRESULT* result);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT EndOfStream() override;
  void ApplyFormat(const CMediaType& type) override;
  bool Deliver(IMediaSample* sample, const BYTE* data, LONG length, double start, double stop) override;
};

class CQtExportPassFilter : public CMultiInputFilter {
 public:
  CQtExportPassFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result);
  ~CQtExportPassFilter() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  // Creates both pins when the video pin does not exist yet.
  virtual bool EnsurePins();
  virtual bool CreatePins();
  // The movie writer (an export engine or a writer of the subclass's own),
  // created on the first call (null when it cannot be made).
  virtual CQuickTimeExportBase2* GetMovieWriter() = 0;
  virtual bool StartExport();
  virtual void FinishExport();

  CQtPassThroughVideoPin* VideoPin() { return m_video.get(); }
  CQtPassThroughAudioPin* AudioPin() { return m_audio.get(); }
  const CFilterTagList& Tags() const { return m_tags; }
  std::string FileName() const { return m_fileName.Name(); }

 protected:
  CCritSec m_lock;
  // Set by the subclass's GetMovieWriter; deleted with the filter.
  std::unique_ptr<CQuickTimeExportBase2> m_exporter;
  // Made by CreatePins (a subclass may make pins of its own kind).
  std::unique_ptr<CQtPassThroughVideoPin> m_video;
  std::unique_ptr<CQtPassThroughAudioPin> m_audio;

 private:
  class FileSink final : public CForwardingInterface<IFileSinkFilter> {
   public:
    explicit FileSink(CQtExportPassFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) override { return m_filter->m_fileName.Set(file); }
    HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override { return m_filter->m_fileName.Get(file, type); }

   private:
    CQtExportPassFilter* m_filter;
  };
  class Rates final : public CForwardingInterface<IEncodeRates> {
   public:
    explicit Rates(CQtExportPassFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetQuality(int quality) override;
    HRESULT GetQuality(BYTE* quality) override;
    HRESULT SetVideoBitRate(int bitsPerSecond) override;
    HRESULT GetVideoBitRate(int* bitsPerSecond) override;
    HRESULT SetAudioBitRate(int bitsPerSecond) override;
    HRESULT GetAudioBitRate(int* bitsPerSecond) override;

   private:
    CQtExportPassFilter* m_filter;
  };

  CFilterTagList m_tags;
  CSinkFileName m_fileName;
  CPosPassThru* m_seeking = nullptr;  // the seeking pass-through, made on first request
  FileSink m_fileSink;
  Rates m_rates;
};

}  // namespace mediafilters
