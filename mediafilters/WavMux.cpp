// Wav Mux: a RIFF WAVE file. The data follows a header of the input format
// size + 28 bytes ("RIFF" size "WAVE", "fmt " size format, "data" size), which
// is written at the end of streaming; a sample that would take the file past
// 32-bit RIFF sizes is refused.
#include <cstring>
#include <vector>

#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/MuxTransform.h"

namespace mediafilters {
namespace {

void PutLe32(std::vector<BYTE>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void PutTag(std::vector<BYTE>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

class CWavMux final : public CMuxTransform {
 public:
  CWavMux(IUnknown* outer, HRESULT* result) : CMuxTransform("Wav Mux", outer, CLSID_WavMux, result) {}

  HRESULT CheckInputType(const CMediaType* type) override {
    return type->formattype == FORMAT_WaveFormatEx && type->cbFormat >= sizeof(WAVEFORMATEX) && type->pbFormat ? S_OK
                                                                                                               : E_FAIL;
  }

  CMuxPositionRecord* GetPositionRecord(LONG length) override {
    if (m_records.empty()) {
      auto record = std::make_unique<CMuxPositionRecord>();
      record->headerSize = static_cast<LONGLONG>(InputPin()->CurrentMediaType().cbFormat) + 28;
      m_records.push_back(std::move(record));
    }
    CMuxPositionRecord* record = m_records.front().get();
    if (record->Position() + length > 0xFFFFFFFFLL) {
      Log().Log("a sample of %ld bytes would take the file past 4 GB", static_cast<long>(length));
      return nullptr;
    }
    return record;
  }

  void WriteRecordFinal(CMuxPositionRecord& record, IStream* stream) override {
    const CMediaType& type = InputPin()->CurrentMediaType();
    std::vector<BYTE> header;
    PutTag(header, "RIFF");
    PutLe32(header, static_cast<uint32_t>(record.headerSize + record.dataSize - 8));
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    PutLe32(header, type.cbFormat);
    header.insert(header.end(), type.pbFormat, type.pbFormat + type.cbFormat);
    PutTag(header, "data");
    PutLe32(header, static_cast<uint32_t>(record.dataSize));
    if (!SeekTo(stream, record.fileOffset) || !WriteAll(stream, header.data(), static_cast<ULONG>(header.size())))
      Log().Log("the RIFF header could not be written");
  }
};

}  // namespace

CUnknown* CreateWavMux(IUnknown* outer, HRESULT* result) { return CreateFilter<CWavMux>(outer, result); }

}  // namespace mediafilters
