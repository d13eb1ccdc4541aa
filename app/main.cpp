// The program: its options, then its one application object, run by the
// toolkit.
#include <cstdio>
#include <cstring>

#include "app/LyrafoldApp.h"
#include "platform/win32/version.h"

// The program file's version, which its window title shows.
LYRA_VERSION_RECORD(LYRA_VERSION_MAJOR, LYRA_VERSION_MINOR, LYRA_VERSION_PATCH, 0);

namespace {

#define LYRA_TEXT(x) #x
// The extra macro level expands the version macros before # quotes them; LYRA_TEXT used directly
// would yield their names. With 1, 2 and 3 the adjacent literals join as "1.2.3".
#define LYRA_VERSION_TEXT(major, minor, patch) LYRA_TEXT(major) "." LYRA_TEXT(minor) "." LYRA_TEXT(patch)

constexpr const char* kUsage =
    "Usage: Lyrafold [--help | --version]\n"
    "Keeps a portable media player in step with the music library's playlists.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the program's version and exit\n"
    "\n"
    "Started without options, it opens its window on the desktop's display.\n";

// Constructed before main runs, so even --help and --version build it; AfxWinMain is not passed
// it.
CLyrafoldApp theApp;

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    // An option counts only when alone: "--help x" makes argc 3, matches neither test and ends
    // with status 2.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::puts("Lyrafold " LYRA_VERSION_TEXT(LYRA_VERSION_MAJOR, LYRA_VERSION_MINOR, LYRA_VERSION_PATCH));
      return 0;
    }
    std::fprintf(stderr, "Lyrafold: unknown option or argument '%s'\n%s", argv[1], kUsage);
    return 2;
  }
  return AfxWinMain(argc, argv);
}
