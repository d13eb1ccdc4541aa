// The input set of a media file (or of a list of files read as one stream),
// and the pair of such sets that reads the two files of a 3-D pair side by
// side. Without filter ids from its owner, the file set chooses the source
// and splitters from the file-type catalogue: first the candidates of the
// file's extension, in order, then every file source the catalogue knows.
// After a successful search the ids of the filters that read the file stay
// set (GetInputId, GetSplitterId, GetChainSplitter), so the owner can store
// them and open the file again with fixed ids.
//
// Owned and used as every input set (InputFilters.h): created with new on a
// graph, CreateAndConnect, pin queries, Disconnect, Release, delete; only on
// the thread that owns the graph.
#pragma once

#include <string>
#include <vector>

#include "graphengine/graph/InputFilters.h"
#include "platform/dshow/guids.h"

class CMultiFilesReaderFilter;

class CFileInputFilters2 : public CSplitterInputFilters2 {
 public:
  explicit CFileInputFilters2(CDirectShowGraph* graph);
  ~CFileInputFilters2() override;

  void SetFilePath(const char* path) override;
  bool CreateAndConnect() override;
  // Fills the tags through the reader that fits the source; always false.
  bool GetTags(CMediaTags& tags) override;
  bool CreateInput() override;
  // The extension's candidates, then every file source.
  bool DynamicConnectInput() override;
  bool DynamicConnectFileSource(CFilterData* source) override;
  virtual bool DynamicConnectInputPreferedPath();
  virtual bool DynamicConnectInputAllPath();
  // Hands the graph the pin through which it seeks.
  virtual void ReconnectSeeker();

  const CString& GetFilePath() const { return mFilePath; }
  void SetQuickTimeBlock(bool block) { mQuickTimeBlock = block; }
  void AddMultiFilePath(const char* path) { mMultiFilePaths.emplace_back(path ? path : ""); }
  void SetStart(LONGLONG start) { mStart = start; }
  void SetEnd(LONGLONG end) { mEnd = end; }
  // The multi-file list, start and end back to their defaults.
  void Reset();

  // The extension of the path's file name in lower case; "" without one.
  static CString GetLowerExtension(const char* path);

 protected:
  CMultiFilesReaderFilter* FileSource() const;

  CString mFilePath;
  std::vector<std::string> mMultiFilePaths;
  LONGLONG mStart = 0;
  LONGLONG mEnd = 0;
  bool mQuickTimeBlock = true;
};

class CDualFileInputFilters2 : public CInputFilters2 {
 public:
  explicit CDualFileInputFilters2(CDirectShowGraph* graph);
  ~CDualFileInputFilters2() override;

  void Reset();
  void SetFilePath(const char* path) override { mFirst.SetFilePath(path); }
  void SetFilePath2(const char* path) { mSecond.SetFilePath(path); }
  void SetInputId(const GUID& id);
  void SetSplitterId(const GUID& id, int index);
  void SetChainSplitter(bool chain);
  const GUID& GetInputId() const { return mFirst.GetInputId(); }
  GUID GetSplitterId(int index) const { return mFirst.GetSplitterId(index); }
  bool GetChainSplitter() const { return mFirst.GetChainSplitter(); }

  // The first set, then (only when it succeeded) the second.
  bool CreateAndConnect() override;
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;
  int GetStreamPinCount() override;
  CFilterPin* GetStreamPin(int index) override;

  CFileInputFilters2& GetFirst() { return mFirst; }
  CFileInputFilters2& GetSecond() { return mSecond; }

 private:
  CFileInputFilters2 mFirst;
  CFileInputFilters2 mSecond;
};
