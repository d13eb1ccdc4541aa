/*
 * Implements counted wide strings, variant ownership and the conversions between UTF-8 and UTF-16.
 * A string pointer addresses the first unit of a malloc block whose byte count sits just before
 * it, so allocation, length and release must all agree on that layout. Variants build on it:
 * clearing frees or releases what the tag says is held, and copying clears the target before
 * giving it its own string or reference.
 */
#include "platform/com/automation.h"

#include <cstdlib>

#include "platform/com/com.h"
#include "platform/win32/utf8.h"

namespace {

size_t Length(const OLECHAR* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The length prefix (bytes, 32 bits) stands right before the first unit.
  auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  // Three units take 4 + (3 + 1) * 2 = 12 bytes, and the prefix holds 6: the terminator is
  // allocated but not counted.
  block[0] = length * static_cast<uint32_t>(sizeof(OLECHAR));
  auto* units = reinterpret_cast<OLECHAR*>(block + 1);
  // Null text gives a zeroed string of the asked length, for the caller to fill.
  if (text)
    std::memcpy(units, text, size_t(length) * sizeof(OLECHAR));
  else
    std::memset(units, 0, size_t(length) * sizeof(OLECHAR));
  units[length] = 0;
  return units;
}

BSTR SysAllocString(const OLECHAR* text) {
  // Null stays null instead of becoming an empty string.
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(Length(text)));
}

void SysFreeString(BSTR text) {
  // Steps back over the prefix to the address malloc returned.
  if (text) std::free(reinterpret_cast<uint32_t*>(text) - 1);
}

UINT SysStringLen(BSTR text) {
  return text ? reinterpret_cast<uint32_t*>(text)[-1] / static_cast<UINT>(sizeof(OLECHAR)) : 0;
}

void VariantInit(VARIANT* v) {
  if (v) std::memset(v, 0, sizeof(VARIANT));
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (v->vt == VT_BSTR)
    SysFreeString(v->bstrVal);
  else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal)
    v->punkVal->Release();
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  // Without this, clearing the target would free the very value about to be copied.
  if (target == source) return S_OK;
  // The target must already be initialised, because its tag decides what is freed.
  VariantClear(target);
  *target = *source;
  if (source->vt == VT_BSTR && source->bstrVal) {
    target->bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (!target->bstrVal) {
      // Leaves VT_EMPTY rather than a string tag with no string.
      VariantInit(target);
      return E_OUTOFMEMORY;
    }
  } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
    source->punkVal->AddRef();
  }
  return S_OK;
}

namespace com {

std::u16string Widen(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  // The loop has no increment: the decoder moves `i` past each sequence.
  for (size_t i = 0; i < text.size();) {
    char32_t c = win32::DecodeUtf8(s, text.size(), i);
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Narrow(const WCHAR* text, size_t length) {
  std::string out;
  if (!text) return out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    // Only a complete pair inside `length` is joined; a lone surrogate goes to AppendUtf8 as it
    // is.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    win32::AppendUtf8(out, c);
  }
  return out;
}

std::string Narrow(const WCHAR* text) { return Narrow(text, Length(text)); }

BSTR AllocString(const std::string& text) {
  std::u16string wide = Widen(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

}  // namespace com
