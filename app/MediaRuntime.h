// What the program needs in its process besides its own libraries: the media
// runtime (graph manager, clock, device enumerator, mapper), the installed
// filters with the Windows Media writer, and the music library's application
// class. Each of those libraries puts its classes in the process's class
// table only when asked, here, so that none of them is left to the linker:
// a class the program creates only through CoCreateInstance is otherwise
// never referenced, and a library nothing references is dropped.
#pragma once

#include <string>

namespace LyrafoldRuntime {

// Registers everything and keeps the common data folder from the process (a
// desktop user's program writes only that user's copies); false with the name
// of what is missing in *missing.
bool Start(std::string* missing = nullptr);

}  // namespace LyrafoldRuntime
