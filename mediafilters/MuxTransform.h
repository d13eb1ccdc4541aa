// CMuxTransform: the base of the audio muxes. An in-place filter ("Input",
// "Output") in front of a positioning file writer: every sample leaves stamped
// with its byte position in the output stream (start = position, stop =
// position + length), so that the writer puts its bytes in place, and gets its
// own stamps back afterwards. At the end of streaming the subclass writes its
// headers through the IStream of the downstream pin.
//
// The output type is the input type made a byte stream (AdjustOutputType).
// Receive runs on the upstream streaming thread under the receive lock; the
// position records live from StartStreaming to StopStreaming.
#pragma once

#include <memory>
#include <vector>

#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/transip.h"

namespace mediafilters {

// Where a mux's data goes: the stream position of the next sample is header
// size + data size.
struct CMuxPositionRecord {
  LONGLONG fileOffset = 0;  // where the header goes
  LONGLONG headerSize = 0;  // bytes reserved in front of the data
  LONGLONG dataSize = 0;    // bytes of samples delivered so far
  LONGLONG Position() const { return headerSize + dataSize; }
};

class CMuxTransform : public CTransInPlaceFilter {
 public:
  CMuxTransform(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // The output type made of an input type: major type MEDIATYPE_Stream.
  virtual void AdjustOutputType(CMediaType* type);
  // Whether `output` is what the filter makes of `upstream`: equal subtypes,
  // both WAVEFORMATEX with equal rate, channels and byte rate.
  virtual bool MatchesOutputType(const CMediaType& upstream, const CMediaType& output);
  // The record for a sample of `length` bytes; null refuses the sample.
  virtual CMuxPositionRecord* GetPositionRecord(LONG length);
  // Hands every record to WriteRecordFinal with the downstream IStream.
  virtual void WriteFinal();
  virtual void WriteRecordFinal(CMuxPositionRecord&, IStream*) {}
  virtual void ClearRecords();

  bool CreatePins() override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receiver) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT Transform(IMediaSample*) override { return S_OK; }

  // The first upstream type that MatchesOutputType pairs with `output`.
  bool FindUpstreamType(const CMediaType& output, CMediaType* found);

 protected:
  CPassTimeHolder m_passTime;
  CCritSec m_muxLock;  // for the subclass's state
  std::vector<std::unique_ptr<CMuxPositionRecord>> m_records;
};

// Writes all bytes at the stream's current position; false on any failure.
bool WriteAll(IStream* stream, const void* bytes, ULONG length);
bool SeekTo(IStream* stream, LONGLONG position);

}  // namespace mediafilters
