#include "fuzz_types.h"

#include "corekit/persist/MetaClass.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace {

CPersistObject* CreateAllTypes() { return new CFuzzAllTypes; }

struct Registration {
  CMetaClass meta;
  Registration() {
    meta.SetType(CFuzzAllTypes::kType);
    meta.SetNewObjectFunc(&CreateAllTypes);
  }
} sRegistration;

}  // namespace

CPersistObject* CFuzzAllTypes::Clone() {
  auto* o = new CFuzzAllTypes;
  o->b = b, o->uc = uc, o->c = c, o->s = s, o->us = us, o->l = l, o->ul = ul, o->i64 = i64, o->d = d, o->f = f;
  o->text = text;
  std::memcpy(o->fixed, fixed, sizeof fixed);
  std::memcpy(o->bytes, bytes, sizeof bytes);
  o->handle = handle;
  o->guid = guid;
  return o;
}

void CFuzzAllTypes::Clear() {
  b = false, uc = 0, c = 0, s = 0, us = 0, l = 0, ul = 0, i64 = 0, d = 0, f = 0;
  text.Empty();
  std::memset(fixed, 0, sizeof fixed);
  std::memset(bytes, 0, sizeof bytes);
  handle.Clear();
  guid = GUID{};
}

void CFuzzAllTypes::SaveSelf(const char* key, CPersistStorage& st) {
  CPersistObject::SaveSelf(key, st);
  st.Save("bool", b);
  st.Save("uchar", uc);
  st.Save("char", c);
  st.Save("short", s);
  st.Save("ushort", us);
  st.Save("long", l);
  st.Save("ulong", ul);
  st.Save("int64", i64);
  st.Save("double", d);
  st.Save("float", f);
  st.Save("text", text.c_str());
  st.Save("fixed", fixed);
  st.Save("bytes", bytes, sizeof bytes);
  st.Save("handle", handle);
  st.Save("guid", guid);
}

void CFuzzAllTypes::LoadSelf(const char* key, CPersistStorage& st) {
  CPersistObject::LoadSelf(key, st);
  st.Load("bool", b);
  st.Load("uchar", uc);
  st.Load("char", c);
  st.Load("short", s);
  st.Load("ushort", us);
  st.Load("long", l);
  st.Load("ulong", ul);
  st.Load("int64", i64);
  st.Load("double", d);
  st.Load("float", f);
  UPersistUtils::Load(st, "text", text);
  st.Load("fixed", fixed, sizeof fixed);
  st.Load("bytes", bytes, sizeof bytes);
  st.Load("handle", handle);
  st.Load("guid", guid);
}
