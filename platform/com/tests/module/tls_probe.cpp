// tls-probe <library>: loads the library of tls_library.cpp, has the main
// thread's copy of its thread-local block made in a heap chunk that starts
// sixteen bytes into a page, unloads the library and exits. Under the
// sanitizers, the leak check at exit then walks the threads' blocks.
//
// Exit status: 0 when the process ended cleanly, 2 when the library cannot be
// used, 3 when the block did not land where it was meant to (the heap is laid
// out otherwise than this program expects).
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The sanitizer's heap hands out the chunks of one size class one after the
// other, each behind a sixteen-byte header; a 40-byte block takes 64 bytes.
constexpr size_t kBlockSize = 40;
constexpr uintptr_t kChunkStride = 64;
constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kHeader = 16;

uintptr_t PageOffset(const void* p) { return reinterpret_cast<uintptr_t>(p) % kPage; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) return 2;
  void* symbol = ::dlsym(library, "LyraThreadBlock");
  char* (*block)() = nullptr;
  std::memcpy(&block, &symbol, sizeof block);
  if (!block) return 2;

  // Chunks of the block's size until the next one starts a page: the block,
  // made on first use, takes that one.
  std::vector<void*> kept;
  kept.reserve(kPage / kChunkStride + 1);
  while (kept.size() < kept.capacity()) {
    kept.push_back(std::malloc(kBlockSize));
    if (PageOffset(kept.back()) == kPage - kChunkStride + kHeader) break;
  }
  const bool placed = PageOffset(block()) == kHeader;
  ::dlclose(library);
  for (void* p : kept) std::free(p);
  return placed ? 0 : 3;
}
