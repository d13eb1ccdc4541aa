#include "app/MediaRuntime.h"

#include "platform/codecs/filters/Filters.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/runtime.h"
#include "platform/itunes/itunes.h"
#include "platform/wmf/writer/Register.h"
#include "winkit/DirectoryUtils.h"

namespace LyrafoldRuntime {

bool Start(std::string* missing) {
  // The program runs as the desktop user: the installation's files stay as
  // the installation wrote them, and what the program keeps goes to the
  // user's copies.
  UDirectoryUtils::SetCommonDataKept(true);
  codecs::RegisterFilters();
  wmf::RegisterAsfWriter();
  const struct {
    bool present;
    const char* name;
  } parts[] = {
      {dshow::LinkRuntime(), "the media runtime"},
      {com::IsClassRegistered(CLSID_AsyncReader), "the installed filters"},
      {itunes::RegisterApplication(), "the music library reader"},
  };
  for (const auto& part : parts) {
    if (part.present) continue;
    if (missing) *missing = part.name;
    return false;
  }
  return true;
}

}  // namespace LyrafoldRuntime
