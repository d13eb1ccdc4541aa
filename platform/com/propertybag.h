// Property bags and monikers kept in memory: what the device enumerator hands
// out for each device or compressor it lists.
//
// CPropertyBag holds named variants (names compare exactly, as written).
// CObjectMoniker names one object by a display name and a class id: binding
// creates the class through CoCreateInstance (a moniker without a class id
// fails as an absent class does) and loads an object that answers
// IPersistPropertyBag from the moniker's bag (its failure fails the binding);
// binding to storage gives the property bag.
// CEnumMoniker walks a fixed list. All three are reference counted with atomic
// counts; the bag locks its table, so it may be read from any thread; the
// enumerator, as every enumerator, belongs to one thread at a time.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/implements.h"

namespace com {

class CPropertyBag final : public Implements<IPropertyBag> {
 public:
  // A new bag with one reference, the caller's.
  static CPropertyBag* Create() { return new CPropertyBag(); }

  HRESULT QueryInterface(REFIID iid, void** object) override;

  // Reading with *value VT_EMPTY gives the stored type; asking VT_BSTR of a
  // number, or a number of a text, is refused (E_FAIL) rather than guessed.
  HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
  HRESULT Write(LPCOLESTR name, VARIANT* value) override;

  // Conveniences for the code that fills a bag.
  void WriteText(const std::string& name, const std::string& text);
  void WriteNumber(const std::string& name, LONG number);

 private:
  CPropertyBag() = default;
  ~CPropertyBag() override;

  std::mutex mLock;
  std::map<std::u16string, VARIANT> mValues;
};

class CObjectMoniker final : public Implements<IMoniker> {
 public:
  // Takes a reference on `bag` (may be null: BindToStorage then fails).
  static CObjectMoniker* Create(const std::string& displayName, REFCLSID clsid, IPropertyBag* bag);

  HRESULT QueryInterface(REFIID iid, void** object) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID iid, void** object) override;
  HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) override;
  HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) override;

 private:
  CObjectMoniker(const std::string& displayName, REFCLSID clsid, IPropertyBag* bag);
  ~CObjectMoniker() override;

  std::u16string mDisplayName;
  CLSID mClsid;
  IPropertyBag* mBag;
};

class CEnumMoniker final : public Implements<IEnumMoniker> {
 public:
  // Adds a reference on each moniker.
  static CEnumMoniker* Create(const std::vector<IMoniker*>& monikers);

  HRESULT QueryInterface(REFIID iid, void** object) override;

  HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumMoniker** copy) override;

 private:
  explicit CEnumMoniker(const std::vector<IMoniker*>& monikers);
  ~CEnumMoniker() override;

  std::vector<IMoniker*> mItems;
  size_t mNext = 0;
};

// The moniker class id the enumerator's monikers report.
inline constexpr CLSID CLSID_ObjectMoniker = MakeGuid("4315D437-5B8C-11D0-BD3B-00A0C911CE86");

}  // namespace com
