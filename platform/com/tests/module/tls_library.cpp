// A shared library with a thread-local block of its own: loaded with dlopen,
// its block is made for each thread on that thread's first use of it.
namespace {

thread_local char tBlock[40];

}  // namespace

extern "C" char* LyraThreadBlock() {
  tBlock[0] = 1;
  return tBlock;
}
