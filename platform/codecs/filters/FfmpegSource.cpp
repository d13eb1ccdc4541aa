/*
 * Lets the FFmpeg demux read a file by itself: Load opens the named file through the base class
 * and, for the Windows Media sources, copies its tags into a list of attributes. The IWMHeaderInfo
 * calls then answer from that list alone, so they find nothing before a Load has succeeded. One
 * flag set at creation, m_decoding, picks the role of the base class and which of the two tag
 * interfaces is answered. Load and the calls that read its results share the filter lock.
 */
#include "platform/codecs/filters/FfmpegSource.h"

#include <cstring>
#include <new>

#include "platform/codecs/filters/FileSource.h"
#include "platform/com/automation.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace codecs {

namespace {

// Attribute lengths travel in a WORD, so a value of more bytes than this could not be reported.
constexpr WORD kMostLength = 0xFFFF;

// The text as UTF-16 bytes with its terminating zero: "abc" gives (3 + 1) * 2 = 8 bytes. The
// vector starts zeroed, so copying the characters alone leaves the terminator in place.
std::vector<BYTE> WideValue(const std::string& text) {
  const std::u16string wide = com::Widen(text);
  std::vector<BYTE> bytes((wide.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(bytes.data(), wide.data(), wide.size() * sizeof(char16_t));
  return bytes;
}

}  // namespace

CUnknown* CFfmpegSource::CreateDecoding(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CFfmpegSource(outer, result, CLSID_FfmpegDecoderSource, true);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CUnknown* CFfmpegSource::CreateWindowsMedia(IUnknown* outer, HRESULT* result, REFCLSID clsid) {
  auto* filter = new (std::nothrow) CFfmpegSource(outer, result, clsid, false);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CFfmpegSource::CFfmpegSource(IUnknown* outer, HRESULT* result, REFCLSID clsid, bool decoding)
    : CFfmpegDemux(outer, result, clsid, decoding ? DemuxRole::DecodingSource : DemuxRole::Source,
                   decoding ? "ffMpeg Decoder" : "ASF Reader"),
      CDemuxSeeking(this),
      m_decoding(decoding) {}

HRESULT CFfmpegSource::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), object);
  if (iid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), object);
  // The Windows Media sources hand on their tags as header attributes only.
  if (iid == IID_IFilterTagSource && !m_decoding) {
    // Answered here and not passed on, so the base class has no chance to offer the interface for
    // these sources.
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  if (iid == IID_IWMHeaderInfo && !m_decoding) return GetInterface(static_cast<IWMHeaderInfo*>(this), object);
  return CFfmpegDemux::NonDelegatingQueryInterface(iid, object);
}

// ---- IFileSourceFilter -----------------------------------------------------

HRESULT CFfmpegSource::Load(LPCWSTR file, const AM_MEDIA_TYPE*) {
  if (!file) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (m_loaded) return E_UNEXPECTED;  // one file per source
  std::u16string name(file);
  const std::string path = com::Narrow(name.c_str(), name.size());
  if (path.empty()) return E_INVALIDARG;
  const HRESULT hr = OpenFile(path);
  if (FAILED(hr)) return hr;
  // Set only once the file is open, so a Load that failed does not block the next one.
  m_loaded = true;
  m_file = std::move(name);
  if (!m_decoding) ReadAttributes();
  return S_OK;
}

HRESULT CFfmpegSource::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) {
  CAutoLock hold(&m_lock);
  return CurrentFileName(m_loaded, m_file, file, type);
}

// ---- IWMHeaderInfo ---------------------------------------------------------

void CFfmpegSource::ReadAttributes() {
  // Runs under the lock Load holds.
  m_attributes.clear();
  for (const auto& tag : WmTags(*Format())) {
    std::vector<BYTE> value = WideValue(tag.second);
    // Counted with the terminator: 32766 characters make 65534 bytes and stay, 32767 make 65536
    // and are left out.
    if (value.size() > kMostLength) continue;  // a length the header cannot give
    m_attributes.push_back({com::Widen(tag.first), WMT_TYPE_STRING, std::move(value)});
  }
  // Added even when the file has no tags, as the eight raw bytes of the LONGLONG.
  const LONGLONG duration = Duration();
  std::vector<BYTE> bytes(sizeof duration);
  std::memcpy(bytes.data(), &duration, sizeof duration);
  m_attributes.push_back({u"Duration", WMT_TYPE_QWORD, std::move(bytes)});
}

// Without a buffer it only reports the type and the length in bytes, so callers can ask for the
// size first. A buffer too small gets nothing copied, but the length it needs. The cast to WORD
// loses nothing because ReadAttributes keeps no longer value.
HRESULT CFfmpegSource::CopyValue(const Attribute& a, WMT_ATTR_DATATYPE* type, BYTE* value, WORD* length) {
  const WORD need = static_cast<WORD>(a.value.size());
  if (value) {
    if (*length < need) {
      *length = need;
      return ASF_E_BUFFERTOOSMALL;
    }
    std::memcpy(value, a.value.data(), need);
  }
  *length = need;
  *type = a.type;
  return S_OK;
}

HRESULT CFfmpegSource::GetAttributeCount(WORD stream, WORD* count) {
  if (!count) return E_INVALIDARG;
  CAutoLock hold(&m_lock);
  *count = stream == 0 ? static_cast<WORD>(m_attributes.size()) : 0;
  return S_OK;
}

HRESULT CFfmpegSource::GetAttributeByIndex(WORD index, WORD* stream, WCHAR* name, WORD* nameLength,
                                           WMT_ATTR_DATATYPE* type, BYTE* value, WORD* length) {
  // The name and value buffers may be null to ask for sizes; the two lengths may not.
  if (!stream || !nameLength || !type || !length) return E_INVALIDARG;
  CAutoLock hold(&m_lock);
  if (*stream != 0 || index >= m_attributes.size()) return E_INVALIDARG;
  const Attribute& a = m_attributes[index];
  // In characters with the terminator, unlike the value's length, which is in bytes: "Title" needs
  // 6.
  const WORD needName = static_cast<WORD>(a.name.size() + 1);
  if (name) {
    if (*nameLength < needName) {
      *nameLength = needName;
      return ASF_E_BUFFERTOOSMALL;
    }
    std::memcpy(name, a.name.c_str(), needName * sizeof(WCHAR));
  }
  *nameLength = needName;
  return CopyValue(a, type, value, length);
}

HRESULT CFfmpegSource::GetAttributeByName(WORD* stream, LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value,
                                          WORD* length) {
  if (!stream || !name || !type || !length) return E_INVALIDARG;
  CAutoLock hold(&m_lock);
  if (*stream == 0) {
    // The comparison is exact, case included, and the first of several equal names wins.
    const std::u16string wanted(name);
    for (const Attribute& a : m_attributes)
      if (a.name == wanted) return CopyValue(a, type, value, length);
  }
  return ASF_E_NOTFOUND;
}

HRESULT CFfmpegSource::SetAttribute(WORD, LPCWSTR, WMT_ATTR_DATATYPE, const BYTE*, WORD) { return E_NOTIMPL; }

}  // namespace codecs
