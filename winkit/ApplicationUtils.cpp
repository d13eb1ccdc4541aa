/*
 * Maps an application id to its names through a small constant table and builds display texts from
 * the row found. Texts put together here are returned through UStringBuffer, while the plain names
 * point straight at string constants.
 */
#include "winkit/ApplicationUtils.h"

#include <string>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/StringBuffer.h"
#include "platform/win32/library.h"
#include "winkit/Version.h"

namespace {

struct Row {
  ULONG id;
  const char* registryName;
  const char* shortName;
  const char* brand;
};

const Row kRows[] = {
    {34921, "zLyrafold", "Lyrafold", "Ombrelle"},
};
const Row kFallback = {0, "zSoftware", "Software", "Ombrelle"};

// An unknown id gives the fallback row, so callers need no null check.
const Row& rowOf(ULONG id) {
  for (const Row& r : kRows)
    if (r.id == id) return r;
  return kFallback;
}

}  // namespace

const char* UApplicationUtils::GetRegistryName(ULONG id) { return rowOf(id).registryName; }
const char* UApplicationUtils::GetShortApplicationName(ULONG id) { return rowOf(id).shortName; }

char* UApplicationUtils::GetApplicationName(ULONG id) {
  const Row& r = rowOf(id);
  if (!r.brand || !*r.brand) return UStringBuffer::Text(r.shortName);
  return UStringBuffer::Text((std::string(r.brand) + " " + r.shortName).c_str());
}

char* UApplicationUtils::GetApplicationName() { return GetApplicationName(StApplicationId::Id()); }

char* UApplicationUtils::GetVersion() {
  char path[4096];
  CVersion version;
  // If the path cannot be obtained, version keeps its default value and a text is still returned.
  if (GetModuleFileNameA(nullptr, path, sizeof path) > 0) version = CVersion(path);
  return UStringBuffer::Text(" ", version.GetSimpleVersionText());
}

char* UApplicationUtils::GetApplicationNameWithVersion() {
  // The name is copied before GetVersion puts its own text into UStringBuffer.
  std::string name = GetApplicationName();
  return UStringBuffer::Text(name.c_str(), GetVersion());
}

bool UApplicationUtils::HasApplicationId() { return StApplicationId::Exists(); }
