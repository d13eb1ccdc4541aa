// A persistent class with one field of every stored type, and the binary
// stream of an object as the measure of equality. Shared by the storage
// tests and the fuzz targets.
#pragma once

#include <cstring>
#include <string>

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "platform/mfc/CString.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace storage_test {

// A new field has to be added in Copy, SaveSelf and LoadSelf alike: left out of the first it is
// lost in clones, left out of the save it cannot make two streams differ.
class CAllTypes : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("xatt");
  LONG GetObjectType() override { return kType; }
  bool IsInstanceOf(LONG type) override { return type == kType || CPersistObject::IsInstanceOf(type); }
  CPersistObject* Clone() override { return new CAllTypes(*this); }
  // Assigning a default object brings the fields below back to their initializers through Copy.
  void Clear() override { *this = CAllTypes(); }

  bool b = false;
  unsigned char uc = 0;
  char c = 0;
  SHORT s = 0;
  USHORT us = 0;
  LONG l = 0;
  ULONG ul = 0;
  __int64 i64 = 0;
  double d = 0;
  float f = 0;
  CString text;
  char fixed[16] = {};  // a text read into a buffer of fixed size
  unsigned char bytes[4] = {};
  CHandle handle;
  GUID guid{};

  CAllTypes() = default;
  CAllTypes(const CAllTypes& o) : CPersistObject(o) { Copy(o); }
  CAllTypes& operator=(const CAllTypes& o) {
    Copy(o);
    return *this;
  }
  // Shared by the copy constructor and the assignment; handles the fields declared in this class.
  // The two arrays are copied at full size, including what follows the terminator in fixed.
  void Copy(const CAllTypes& o) {
    b = o.b, uc = o.uc, c = o.c, s = o.s, us = o.us, l = o.l, ul = o.ul, i64 = o.i64, d = o.d, f = o.f;
    text = o.text;
    std::memcpy(fixed, o.fixed, sizeof fixed);
    std::memcpy(bytes, o.bytes, sizeof bytes);
    handle = o.handle;
    guid = o.guid;
  }

  void SaveSelf(const char* key, CPersistStorage& st) override {
    CPersistObject::SaveSelf(key, st);
    st.Save("a bool", b);
    st.Save("b uchar", uc);
    st.Save("c char", c);
    st.Save("d short", s);
    st.Save("e ushort", us);
    st.Save("f long", l);
    st.Save("g ulong", ul);
    st.Save("h int64", i64);
    st.Save("i double", d);
    st.Save("j float", f);
    st.Save("k text", text.c_str());
    // Passed without a size, so the text must end with a zero inside the 16 bytes, which leaves 15
    // for characters.
    st.Save("ka fixed", static_cast<const char*>(fixed));
    // Raw bytes go with their size, as a zero among them is data and not an end.
    st.Save("l bytes", bytes, sizeof bytes);
    st.Save("m handle", handle);
    st.Save("n guid", guid);
  }
  // Uses the same keys in the same order as SaveSelf; keep the two lists in step.
  void LoadSelf(const char* key, CPersistStorage& st) override {
    CPersistObject::LoadSelf(key, st);
    st.Load("a bool", b);
    st.Load("b uchar", uc);
    st.Load("c char", c);
    st.Load("d short", s);
    st.Load("e ushort", us);
    st.Load("f long", l);
    st.Load("g ulong", ul);
    st.Load("h int64", i64);
    st.Load("i double", d);
    st.Load("j float", f);
    UPersistUtils::Load(st, "k text", text);
    st.Load("ka fixed", fixed, sizeof fixed);
    st.Load("l bytes", bytes, sizeof bytes);
    st.Load("m handle", handle);
    st.Load("n guid", guid);
  }
};

// The object's binary stream: two objects are equal when their streams are.
inline std::string Stream(CPersistObject& o) {
  CPersistStorage st;
  // The key is the same for both objects compared, so that it cannot make their streams differ.
  o.Save("Settings", st);
  ULONG size = 0;
  unsigned char* data = st.GetData(size);
  // The explicit size keeps zero bytes inside the stream, and the string holds its own copy after
  // st is gone.
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace storage_test
