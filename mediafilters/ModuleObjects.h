// Small objects that many of the module's filters embed, and the time rules
// they share.
//
// An interface object lives inside its filter (or pin) and forwards
// QueryInterface, AddRef and Release to the owner's controlling unknown, so
// holding the interface holds the filter. The owner answers the interface's
// identifier with the object in its NonDelegatingQueryInterface.
#pragma once

#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "platform/dshow/base/streams.h"
#include "platform/dshow/interfaces.h"

namespace mediafilters {

// Seconds to reference time (100-ns units): add 0.5, truncate toward zero.
inline REFERENCE_TIME Rounded(double units) { return static_cast<REFERENCE_TIME>(units + 0.5); }
inline REFERENCE_TIME SecondsToTime(double seconds) { return Rounded(seconds * 10000000.0); }
inline double TimeToSeconds(REFERENCE_TIME time) { return static_cast<double>(time) * 0.0000001; }

// A media type the sample carries (a format change on the way): true with it.
bool CarriedType(IMediaSample* sample, CMediaType* type);

// A transform's pins of the given classes (constructed with the filter and a
// result code); false, with neither left, when one cannot be made.
template <class In, class Out, class Filter, class InBase, class OutBase>
bool MakePins(Filter* filter, InBase*& in, OutBase*& out) {
  HRESULT hr = S_OK;
  in = new (std::nothrow) In(filter, &hr);
  if (in && SUCCEEDED(hr)) {
    out = new (std::nothrow) Out(filter, &hr);
    if (out && SUCCEEDED(hr)) return true;
    delete out;
    out = nullptr;
  }
  delete in;
  in = nullptr;
  return false;
}

template <class Interface>
class CForwardingInterface : public Interface {
 public:
  explicit CForwardingInterface(IUnknown* owner) : m_owner(owner) {}
  CForwardingInterface(const CForwardingInterface&) = delete;
  CForwardingInterface& operator=(const CForwardingInterface&) = delete;
  HRESULT QueryInterface(REFIID iid, void** object) override { return m_owner->QueryInterface(iid, object); }
  ULONG AddRef() override { return m_owner->AddRef(); }
  ULONG Release() override { return m_owner->Release(); }

 protected:
  ~CForwardingInterface() = default;
  IUnknown* const m_owner;
};

// ISpecifyPropertyPages of a filter: a fixed list of page class ids (the
// module serves no class for them; a host that knows them shows them).
class CPropertyPageList final : public CForwardingInterface<ISpecifyPropertyPages> {
 public:
  // `pages` is a constant array that outlives the object.
  CPropertyPageList(IUnknown* owner, const GUID* pages, ULONG count)
      : CForwardingInterface(owner), m_pages(pages), m_count(count) {}
  // A CoTaskMemAlloc block of the ids; E_OUTOFMEMORY when that fails.
  HRESULT GetPages(CAUUID* pages) override;

 private:
  const GUID* m_pages;
  ULONG m_count;
};

// The file name of a file sink (IFileSinkFilter): narrow text of fewer than
// 260 bytes; the graph layer's thread sets it, the streaming side reads it.
class CSinkFileName {
 public:
  static constexpr size_t kLimit = 260;  // bytes of the name, terminator included
  // E_POINTER for none; a name of 260 bytes or more is refused
  // (ERROR_FILENAME_EXCED_RANGE) and the old one kept.
  HRESULT Set(LPCWSTR file);
  // A CoTaskMemAlloc copy (at most 259 characters); the type, if given, zeroed.
  HRESULT Get(LPWSTR* file, AM_MEDIA_TYPE* type) const;
  std::string Name() const;

 private:
  mutable std::mutex m_mutex;
  std::string m_name;
};

// The pass time of a filter or pin: written by the streaming thread, read by
// the graph layer's thread (one atomic double, no lock).
class CPassTimeHolder final : public CForwardingInterface<IPassTime> {
 public:
  explicit CPassTimeHolder(IUnknown* owner) : CForwardingInterface(owner) {}
  HRESULT GetPassTime(double* seconds) override;
  void Set(double seconds) { m_seconds.store(seconds); }
  void Clear() { m_seconds.store(0.0); }
  double Get() const { return m_seconds.load(); }

 private:
  std::atomic<double> m_seconds{0.0};
};

// The tags a writer filter receives (IFilterTagSink) and a source hands out
// (IFilterTagSource), in insertion order. Filled by the graph layer before
// streaming and read by the writer's streaming thread; no lock of its own.
class CFilterTagList {
 public:
  explicit CFilterTagList(IUnknown* owner) : m_sink(this, owner), m_source(this, owner) {}
  IFilterTagSink* Sink() { return &m_sink; }
  IFilterTagSource* Source() { return &m_source; }
  // Answers the two identifiers; false for any other.
  bool Answer(REFIID iid, void** object);

  void Add(const char* name, const char* value);
  const std::vector<std::pair<std::string, std::string>>& Tags() const { return m_tags; }

 private:
  class SinkPart final : public CForwardingInterface<IFilterTagSink> {
   public:
    SinkPart(CFilterTagList* list, IUnknown* owner) : CForwardingInterface(owner), m_list(list) {}
    HRESULT AddTag(const char* name, const char* value) override;

   private:
    CFilterTagList* m_list;
  };
  class SourcePart final : public CForwardingInterface<IFilterTagSource> {
   public:
    SourcePart(CFilterTagList* list, IUnknown* owner) : CForwardingInterface(owner), m_list(list) {}
    HRESULT GetCount(int* count) override;
    HRESULT GetItemLengths(int* nameLength, int* valueLength, int index) override;
    HRESULT GetItem(char* name, char* value, int index) override;

   private:
    CFilterTagList* m_list;
  };
  std::vector<std::pair<std::string, std::string>> m_tags;
  SinkPart m_sink;
  SourcePart m_source;
};

}  // namespace mediafilters
