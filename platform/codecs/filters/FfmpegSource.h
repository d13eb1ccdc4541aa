// The sources that read a file themselves, on the FFmpeg demux (no input
// pin, no File Source before them):
//
//   "ffMpeg Decoder"   demux and decoders in one: pictures (I420, YUY2,
//                      RGB32, RGB24) and 16-bit PCM on its pins, the file's
//                      metadata through IFilterTagSource under the frame ids
//                      the graph layer uses ("TT2", "TP1", "TAL" ...).
//   "ASF Reader", "WM Media Source"
//                      the streams as they are (WMV, WMA ... of the media-type
//                      table), the header attributes through IWMHeaderInfo
//                      ("Title", "Author", "WM/AlbumTitle", "Duration" ...).
//
// IFileSourceFilter::Load opens the file and makes the pins at once; a file
// FFmpeg cannot read fails Load (the filter keeps no pins). One file per
// filter. The filter answers IMediaSeeking as its pins do. Tags and
// attributes are read at Load and stay until the filter goes; their calls
// take the filter lock.
#pragma once

#include <string>
#include <vector>

#include "platform/codecs/ffmpeg/Metadata.h"
#include "platform/codecs/filters/FfmpegDemux.h"
#include "platform/dshow/tag_interfaces.h"
#include "platform/dshow/wm_header_info.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CFfmpegSource final : public CFfmpegDemux,
                            public CDemuxSeeking,
                            public IFileSourceFilter,
                            public IWMHeaderInfo {
 public:
  static CUnknown* CreateDecoding(IUnknown* outer, HRESULT* result);
  // The ASF Reader and the WM Media Source, answering to `clsid`.
  static CUnknown* CreateWindowsMedia(IUnknown* outer, HRESULT* result, REFCLSID clsid);
  CFfmpegSource(IUnknown* outer, HRESULT* result, REFCLSID clsid, bool decoding);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // IFileSourceFilter
  HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* type) override;
  HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override;

  // IWMHeaderInfo: the attributes of stream 0 (the file); other streams have none.
  HRESULT GetAttributeCount(WORD stream, WORD* count) override;
  HRESULT GetAttributeByIndex(WORD index, WORD* stream, WCHAR* name, WORD* nameLength, WMT_ATTR_DATATYPE* type,
                              BYTE* value, WORD* length) override;
  HRESULT GetAttributeByName(WORD* stream, LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value, WORD* length) override;
  // The header of a file that is only read takes no attributes.
  HRESULT SetAttribute(WORD stream, LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE* value, WORD length) override;

 private:
  struct Attribute {
    std::u16string name;
    WMT_ATTR_DATATYPE type;
    std::vector<BYTE> value;
  };
  void ReadAttributes();
  static HRESULT CopyValue(const Attribute& a, WMT_ATTR_DATATYPE* type, BYTE* value, WORD* length);

  bool m_decoding;
  bool m_loaded = false;
  std::u16string m_file;
  std::vector<Attribute> m_attributes;
};

}  // namespace codecs
