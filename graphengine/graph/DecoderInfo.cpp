#include "graphengine/graph/DecoderInfo.h"

#include <cstdio>

namespace {

std::string Text(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(g.Data1),
                unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

}  // namespace

CVideoDecoderInfo CVideoDecoderInfo::sDecoderInfo;
CAudioDecoderInfo CAudioDecoderInfo::sDecoderInfo;

GUID CDecoderInfo::GetCodecId(int index) const {
  return index >= 0 && index < GetCodecCount() ? mCodecs[static_cast<size_t>(index)].id : GUID_NULL;
}

void CDecoderInfo::AddDefaultCodec(const GUID& id, const char* name, bool isDmo) {
  for (Item& item : mCodecs)
    if (item.id == id) {
      item.name = name;
      item.isDmo = isDmo;
      return;
    }
  mCodecs.push_back({id, name, isDmo});
}

bool CDecoderInfo::UseDecoder(const GUID& id, const GUID& subtype, bool& isDmo, bool& known) {
  const Item* found = nullptr;
  for (const Item& item : mCodecs)
    if (item.id == id) {
      found = &item;
      break;
    }
  if (!found) return false;
  isDmo = found->isDmo;
  auto mark = mGuard.find({Text(subtype), Text(id)});
  const int value = mark == mGuard.end() ? 0 : mark->second;
  known = value != 0;
  return value == 0 || value == 1;
}

void CDecoderInfo::SetUseDecoder(const GUID& id, const GUID& subtype, bool survived) {
  mGuard[{Text(subtype), Text(id)}] = survived ? 1 : 2;
}
