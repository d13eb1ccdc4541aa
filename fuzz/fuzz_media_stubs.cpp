// The fuzz targets of the media filters create no class through the class
// table: task memory is all they need of COM.
#include <cstdlib>

#include "platform/com/com.h"

void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void* CoTaskMemRealloc(void* block, size_t bytes) { return std::realloc(block, bytes ? bytes : 1); }
void CoTaskMemFree(void* block) { std::free(block); }
