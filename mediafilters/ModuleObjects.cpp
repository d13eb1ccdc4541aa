/*
 * Implements the small helpers that filters embed or call for sample types, file names, property
 * pages, pass time and tags. Memory handed out for a file name or a page list comes from
 * CoTaskMemAlloc and is the caller's to free, whereas tag text is copied into buffers the caller
 * provides. The file name is guarded by a mutex and the pass time is atomic; the tag list relies
 * on being filled before it is read.
 */
#include "mediafilters/ModuleObjects.h"

#include <cstring>

#include "platform/com/com.h"

namespace mediafilters {

bool CarriedType(IMediaSample* sample, CMediaType* type) {
  AM_MEDIA_TYPE* carried = nullptr;
  // S_FALSE is the usual answer for a sample whose type has not changed, so only S_OK counts.
  if (sample->GetMediaType(&carried) != S_OK || !carried) return false;
  type->Set(*carried);
  // The sample handed over an allocated copy, which must be freed once `type` has taken its
  // contents.
  DeleteMediaType(carried);
  return true;
}

HRESULT CPassTimeHolder::GetPassTime(double* seconds) {
  if (!seconds) return E_FAIL;
  *seconds = m_seconds.load();
  return S_OK;
}

HRESULT CSinkFileName::Set(LPCWSTR file) {
  if (!file) return E_POINTER;
  std::string name = com::Narrow(file);
  // The limit counts bytes after narrowing, not characters: 259 pass, 260 are refused.
  if (name.size() >= kLimit) return HRESULT_FROM_WIN32(206L);  // ERROR_FILENAME_EXCED_RANGE
  std::lock_guard<std::mutex> lock(m_mutex);
  m_name = std::move(name);
  return S_OK;
}

HRESULT CSinkFileName::Get(LPWSTR* file, AM_MEDIA_TYPE* type) const {
  if (!file) return E_POINTER;
  std::u16string wide = com::Widen(Name());
  // Cutting to 259 leaves room for the terminator in the fixed block of 260.
  if (wide.size() >= kLimit) wide.resize(kLimit - 1);
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc(kLimit * sizeof(WCHAR)));
  if (!out) return E_OUTOFMEMORY;
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  *file = out;
  if (type) std::memset(type, 0, sizeof(AM_MEDIA_TYPE));
  return S_OK;
}

std::string CSinkFileName::Name() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_name;
}

HRESULT CPropertyPageList::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  // The count stays zero until the ids are copied, so a failed allocation leaves an empty list.
  pages->cElems = 0;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * m_count));
  if (!pages->pElems) return E_OUTOFMEMORY;
  std::memcpy(pages->pElems, m_pages, sizeof(GUID) * m_count);
  pages->cElems = m_count;
  return S_OK;
}

bool CFilterTagList::Answer(REFIID iid, void** object) {
  if (iid == IID_IFilterTagSink) {
    *object = static_cast<IFilterTagSink*>(&m_sink);
  } else if (iid == IID_IFilterTagSource) {
    *object = static_cast<IFilterTagSource*>(&m_source);
  } else {
    return false;
  }
  // The reference is counted on the owner, so it keeps the whole filter alive.
  static_cast<IUnknown*>(*object)->AddRef();
  return true;
}

void CFilterTagList::Add(const char* name, const char* value) {
  // Null arguments and empty names are dropped silently, and AddTag still returns S_OK. Empty
  // values and repeated names are kept.
  if (!name || !value || !*name) return;
  m_tags.emplace_back(name, value);
}

HRESULT CFilterTagList::SinkPart::AddTag(const char* name, const char* value) {
  m_list->Add(name, value);
  return S_OK;
}

HRESULT CFilterTagList::SourcePart::GetCount(int* count) {
  if (!count) return E_FAIL;
  *count = static_cast<int>(m_list->m_tags.size());
  return S_OK;
}

// Both lengths include the terminator: "Title" gives 6.
HRESULT CFilterTagList::SourcePart::GetItemLengths(int* nameLength, int* valueLength, int index) {
  if (!nameLength || !valueLength || index < 0 || index >= static_cast<int>(m_list->m_tags.size())) return E_FAIL;
  const auto& tag = m_list->m_tags[static_cast<size_t>(index)];
  *nameLength = static_cast<int>(tag.first.size()) + 1;
  *valueLength = static_cast<int>(tag.second.size()) + 1;
  return S_OK;
}

// No buffer sizes are passed, so the caller must first size both buffers with GetItemLengths for
// the same index.
HRESULT CFilterTagList::SourcePart::GetItem(char* name, char* value, int index) {
  if (!name || !value || index < 0 || index >= static_cast<int>(m_list->m_tags.size())) return E_FAIL;
  const auto& tag = m_list->m_tags[static_cast<size_t>(index)];
  std::memcpy(name, tag.first.c_str(), tag.first.size() + 1);
  std::memcpy(value, tag.second.c_str(), tag.second.size() + 1);
  return S_OK;
}

}  // namespace mediafilters
