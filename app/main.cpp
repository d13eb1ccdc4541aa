// The program: its one application object, run by the toolkit.
#include "app/LyrafoldApp.h"

namespace {

CLyrafoldApp theApp;

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
