// Mp3 Mux: MP3 frames behind an ID3v2.2 tag built from the tags received
// through IFilterTagSink (they must arrive before the first sample). The tag
// is built once per streaming run, at the first sample, and the audio starts
// right after the room kept for it; the tag is written at the end.
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/Id3v2Writer.h"
#include "mediafilters/MuxTransform.h"

namespace mediafilters {
namespace {

class CMp3Mux final : public CMuxTransform {
 public:
  CMp3Mux(IUnknown* outer, HRESULT* result)
      : CMuxTransform("Mp3 Mux", outer, CLSID_Mp3Mux, result), m_tags(GetOwner()) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IFilterTagSink) {
      CAutoLock lock(&m_muxLock);
      return m_tags.Answer(iid, object) ? S_OK : E_NOINTERFACE;
    }
    return CMuxTransform::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT CheckInputType(const CMediaType* type) override {
    return type->majortype == MEDIATYPE_Audio && type->subtype == MEDIASUBTYPE_MP3 ? S_OK : E_FAIL;
  }

  CMuxPositionRecord* GetPositionRecord(LONG) override {
    if (m_records.empty()) {
      m_tagBytes.clear();
      CId3v2Writer(&m_maps).Write(m_tags.Tags(), m_tagBytes);
      auto record = std::make_unique<CMuxPositionRecord>();
      record->headerSize = static_cast<LONGLONG>(m_tagBytes.size());
      m_records.push_back(std::move(record));
    }
    return m_records.front().get();
  }

  void WriteRecordFinal(CMuxPositionRecord&, IStream* stream) override {
    if (m_tagBytes.empty()) return;
    if (!SeekTo(stream, 0) || !WriteAll(stream, m_tagBytes.data(), static_cast<ULONG>(m_tagBytes.size())))
      Log().Log("the ID3 tag could not be written");
  }

 private:
  CFilterTagList m_tags;
  CTagMaps& m_maps = CTagMaps::Registered();  // the genre lookup
  std::vector<BYTE> m_tagBytes;
};

}  // namespace

CUnknown* CreateMp3Mux(IUnknown* outer, HRESULT* result) { return CreateFilter<CMp3Mux>(outer, result); }

}  // namespace mediafilters
