// The binding of the MP3 encoder library: where it is taken from, and whether
// a library there offers the four stream entry points.
#pragma once

#include <string>

class CLameDll {
 public:
  CLameDll();
  CLameDll(const CLameDll&) = delete;
  CLameDll& operator=(const CLameDll&) = delete;
  virtual ~CLameDll();

  // The library of the platform, beside the filter modules.
  static std::string DefaultPath();
  // The file to load for a configured path: the default for an empty one;
  // otherwise the path itself when it is absolute and names a regular file
  // that no other user can replace (owned by root or by us, and neither the
  // file nor its folder writable by group or others); else empty. No search
  // path is ever consulted.
  static std::string ResolvePath(const char* configured);

  // Loads the resolved file; true when it offers beInitStream,
  // beEncodeChunk, beDeinitStream and beCloseStream.
  bool LoadLibrary(const char* configured);
  void Release();

 private:
  void* mHandle = nullptr;
};
