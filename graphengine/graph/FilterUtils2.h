// The writer factory: for every output format, the writer wrapper and the
// multiplexers a conversion needs, and whether this machine can write the
// format at all. The installation tests build each filter once per run: the
// answers are kept in the format table's tested and loaded flags and in the
// process-wide filter tracker.
//
// Wrappers made here belong to the caller, which creates, releases and
// deletes them. Used on the thread that owns the graph (the tests build a
// graph of their own).
#pragma once

#include "datakit/CatalogTypes.h"
#include "platform/com/com.h"
#include "platform/win32/library.h"
#include "winkit/Library.h"

class CDirectShowGraph;
class CMuxFilter;
class COutputFilter;
class CHandle;

class UFilterUtils2 {
 public:
  // A new, not yet created writer for the format; null for a format without
  // writer.
  static COutputFilter* CreateOutput(CDirectShowGraph* graph, ESplitterType type);
  // A new multiplexer "Mux" of the format's first (second) multiplexer class
  // id; null without format table or row, or when the format has none.
  static CMuxFilter* CreateMultiplexer(CDirectShowGraph* graph, ESplitterType type);
  static CMuxFilter* CreateMultiplexer2(CDirectShowGraph* graph, ESplitterType type);

  static bool FormatInstalled(ESplitterType type);
  static bool NoneAliasFormatInstalled(ESplitterType type);
  static bool AliasSupported(ESplitterType type, const char* pattern);
  static bool FilterInstalled(const CLSID& clsid);

  static void PromptVideoAbout(const char* codecDisplayName);
  static void PromptVideoSetting(const char* codecDisplayName, CHandle& settings);
};

// The loader of the system library's SetDllDirectoryA that the file input
// set keeps. Only absolute paths load here, so on this platform the library
// is not found and the address stays unknown.
class CDllDirectoryLibrary : public CLibrary {
 public:
  CDllDirectoryLibrary() : CLibrary("Kernel32.dll") {}
  // True when the address of SetDllDirectoryA is known.
  bool LoadLibraryA() override;
  FARPROC GetSetDllDirectory() const { return mSetDllDirectory; }

 private:
  FARPROC mSetDllDirectory = nullptr;
};
