// OLE automation as far as the suite uses it: counted wide strings, variants,
// late-bound calls by member name (IDispatch), property bags, monikers and
// their enumerators.
//
// BSTR texts are UTF-16 (WCHAR), as the interfaces that carry them define;
// the helpers below convert to and from the suite's UTF-8 texts.
#pragma once

#include <string>

#include "platform/com/unknown.h"

class IDispatch;

typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE static_cast<VARIANT_BOOL>(-1)
#define VARIANT_FALSE static_cast<VARIANT_BOOL>(0)

// A string with its length in bytes before the first unit; freed with SysFreeString.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

enum VARENUM : uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_UNKNOWN = 13,
  VT_BOOL = 11,
  VT_UI1 = 17,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
};
typedef uint16_t VARTYPE;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    ULONG ulVal;
    LONGLONG llVal;
    ULONGLONG ullVal;
    SHORT iVal;
    BYTE bVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    INT intVal;
    UINT uintVal;
    double date;  // days since 30 December 1899
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
  };
};
typedef VARIANT VARIANTARG;

void VariantInit(VARIANT* v);
// Frees what the variant holds (string, reference) and empties it.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);

namespace com {
// UTF-8 <-> UTF-16 for BSTR and wide names; invalid sequences become U+FFFD.
std::u16string Widen(const std::string& text);
std::string Narrow(const WCHAR* text);
std::string Narrow(const WCHAR* text, size_t length);
// A new BSTR of a UTF-8 text.
BSTR AllocString(const std::string& text);
}  // namespace com

// Late-bound calls: a member's id by its name, then Invoke with the id.
typedef LONG DISPID;
typedef DWORD LCID;
#define DISPID_PROPERTYPUT (-3)
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8
#define LOCALE_USER_DEFAULT 0x400
#define LOCALE_SYSTEM_DEFAULT 0x800
#define DISP_E_UNKNOWNNAME static_cast<HRESULT>(0x80020006)
#define DISP_E_MEMBERNOTFOUND static_cast<HRESULT>(0x80020003)
#define DISP_E_BADPARAMCOUNT static_cast<HRESULT>(0x8002000E)

struct DISPPARAMS {
  VARIANTARG* rgvarg;  // the arguments, last one first
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};
struct EXCEPINFO;
class ITypeInfo;

inline constexpr IID IID_IDispatch = com::MakeGuid("00020400-0000-0000-C000-000000000046");
inline constexpr IID IID_NULL = GUID{};

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argumentError) = 0;
};

inline constexpr IID IID_IPropertyBag = com::MakeGuid("55272A00-42CB-11CE-8135-00AA004BB851");
inline constexpr IID IID_IErrorLog = com::MakeGuid("3127CA40-446E-11CE-8135-00AA004BB851");
inline constexpr IID IID_IMoniker = com::MakeGuid("0000000F-0000-0000-C000-000000000046");
inline constexpr IID IID_IEnumMoniker = com::MakeGuid("00000102-0000-0000-C000-000000000046");
inline constexpr IID IID_IBindCtx = com::MakeGuid("0000000E-0000-0000-C000-000000000046");

class IErrorLog : public IUnknown {
 public:
  virtual HRESULT AddError(LPCOLESTR property, void* excepInfo) = 0;
};

class IPropertyBag : public IUnknown {
 public:
  // Reads a property; with *value of type VT_EMPTY the bag's own type comes back.
  virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
  virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;
};

// An object that takes its settings from a property bag: a device filter
// reads which device it is from its moniker's bag when the moniker binds it.
inline constexpr IID IID_IPersistPropertyBag = com::MakeGuid("37D84F60-42CB-11CE-8135-00AA004BB851");

class IPersistPropertyBag : public IPersist {
 public:
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
  virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) = 0;
};

class IBindCtx : public IUnknown {};

// A moniker names one object (a device, a compressor) and binds to it. Only
// the calls the suite makes: binding to the object or to its property bag,
// and the display name.
class IMoniker : public IPersist {
 public:
  virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
  virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
  // A new string from CoTaskMemAlloc, freed by the caller.
  virtual HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) = 0;
};

class IEnumMoniker : public IUnknown {
 public:
  virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMoniker** copy) = 0;
};
