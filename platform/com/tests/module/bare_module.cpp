// A shared library without the entry points of a module.
extern "C" int LyraBareModuleValue() { return 7; }
