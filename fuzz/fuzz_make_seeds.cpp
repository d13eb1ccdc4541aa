// Writes the seed inputs of the binary-store target into a folder: streams
// of lists holding every persistent class, and of the all-types object.
#include <cstdio>
#include <cstring>
#include <string>

#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"
#include "corekit/persist/PersistStorage.h"
#include "fuzz_types.h"

namespace {

bool Write(const std::string& path, CPersistObject& o, bool complete) {
  std::string bytes;
  if (complete) {
    CPersistStorage st;
    o.SaveComplete(st);
    ULONG size = 0;
    unsigned char* data = st.GetData(size);
    bytes.assign(reinterpret_cast<const char*>(data), size);
  } else {
    bytes = Stream(o);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string dir = argv[1];

  CPersistList list;
  auto* h = new CPersistHandle;
  h->SetData("\x01\x02\x03", 3);
  list.Add(h);
  auto* t = new CTaggedHandle;
  t->SetTag(7);
  list.Add(t);
  auto* v = new CPersistValueList;
  v->Add(5);
  v->Add(-1);
  list.Add(v);
  auto* c = new CTaggedCollection;
  c->AddTag(3, "ab", 2);
  list.Add(c);
  auto* all = new CFuzzAllTypes;
  all->b = true, all->l = -7, all->d = 2.5, all->text = "text", all->i64 = 1;
  std::strcpy(all->fixed, "fixed");
  list.Add(all);
  auto* nested = new CPersistList;
  nested->Add(new CPersistHandle);
  list.Add(nested);

  CFuzzAllTypes single;
  single.text = "a text";
  single.ul = 4294967295u;
  bool ok = Write(dir + "/list.bin", list, false) && Write(dir + "/complete.bin", list, true) &&
            Write(dir + "/alltypes.bin", single, false) && Write(dir + "/empty-list.bin", *nested, false);
  return ok ? 0 : 1;
}
