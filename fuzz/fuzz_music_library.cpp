// The music library's property-list reader on arbitrary bytes: it must give a
// library or refuse, never crash, hang or read outside what it was given.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/itunes/Library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<const itunes::Library> library = itunes::ParseLibraryText(text);
  if (library) {
    // Every playlist's entries name tracks of the library.
    for (const itunes::Playlist& p : library->playlists)
      for (size_t i : p.tracks)
        if (i >= library->tracks.size()) __builtin_trap();
    if (library->master >= library->playlists.size()) __builtin_trap();
    for (const itunes::Track& t : library->tracks) (void)itunes::LocationToPath(t.location);
  }
  return 0;
}
