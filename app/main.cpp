// The program: its one application object, run by the toolkit.
#include "app/LyrafoldApp.h"
#include "platform/win32/version.h"

// The program file's version, which its window title shows.
LYRA_VERSION_RECORD(LYRA_VERSION_MAJOR, LYRA_VERSION_MINOR, LYRA_VERSION_PATCH, 0);

namespace {

CLyrafoldApp theApp;

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
