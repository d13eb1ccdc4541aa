// The media runtime's shared library: linking it registers its classes in the
// in-process class table at load (the graph manager, the system clock, the
// system device enumerator). A program that creates them only through
// CoCreateInstance calls LinkRuntime once, so that the linker keeps the library.
#pragma once

namespace dshow {

// True once the runtime's classes are in the class table.
bool LinkRuntime();

}  // namespace dshow
