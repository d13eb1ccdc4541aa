// Any bytes as a storage XML file: parsing, writing the tree back (which must
// read again into the same text), and loading objects from it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "corekit/persist/PersistHandle.h"
#include "fuzz_types.h"
#include "uikit/storage/XmlNode.h"
#include "uikit/storage/XmlPersistStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> bytes(new char[size + 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  bytes[size] = 0;
  CXmlDocument doc;
  if (!doc.ParseBuffer(std::move(bytes), size)) return 0;

  // What is written reads back into the same text.
  std::string first;
  doc.AppendDocument(first);
  CXmlDocument again;
  if (!again.Parse(first.c_str())) {
    // Only a tree that writes nothing but the declaration reads as no data.
    if (first != std::string(CXmlDocument::kDeclaration) + "\r\n") std::abort();
  } else {
    std::string second;
    again.AppendDocument(second);
    if (second != first) std::abort();
  }

  // Objects load from whatever the tree holds.
  {
    CXmlPersistReader reader(static_cast<CXmlNode*>(&doc));
    CFuzzAllTypes all;
    all.Load("Settings", reader);
  }
  {
    CXmlPersistReader reader(static_cast<CXmlNode*>(&doc));
    CTaggedHandle tagged;
    tagged.Load("Settings", reader);
  }
  // Walking by names of the data found.
  for (int i = 0; i < doc.GetChildCount() && i < 64; ++i) {
    CXmlNode* child = doc.GetChild(i);
    if (doc.FindChild(child->KeyText(), false) == nullptr) std::abort();
  }
  return 0;
}
