// The DV output set: writes the first stream pin of an input set (a DV
// capture stream) unchanged into a file, straight through the own File
// Writer or, for the AVI form, through the AVI Mux into the standard file
// writer. Before it builds anything it settles what happens to a file that
// exists: ask, replace, or take the first free numbered name beside it (the
// name is claimed at once, as an empty file, so that no other writer takes
// it meanwhile). Made and owned as every output set.
#pragma once

#include "datakit/CatalogTypes.h"
#include "graphengine/graph/OutputSets.h"
#include "uikit/transfer/FileReplace.h"
#include "platform/dshow/guids.h"

class CFileWriter;
class CMuxFilter;

class CDvOutputFilters2 : public COutputFilters2 {
 public:
  static constexpr CLSID kAviMux = CLSID_AviDest;

  explicit CDvOutputFilters2(CDirectShowGraph* graph);
  ~CDvOutputFilters2() override;

  bool Connect(CInputFilters2* input) override;
  void Disconnect() override;
  void Release() override;
  virtual bool PrepareOutput(CInputFilters2* input);
  virtual bool CanCreateFile();
  // "<path> already exists. Would you like to replace the file?", Yes or No.
  virtual bool PromptReplaceFile();
  virtual bool AutoRenameFilePath();
  virtual bool ConnectOutput(CInputFilters2* input);

  void SetFilePath(const char* path) { mFilePath = path ? path : ""; }
  const CString& GetFilePath() const { return mFilePath; }
  void SetFileOption(EFileReplace option) { mFileOption = option; }
  void SetOutputForm(ESplitterType form) { mOutputForm = form; }
  CMuxFilter* GetMux() const { return mMux; }
  CFileWriter* GetWriter() const { return mWriter; }

 private:
  CMuxFilter* mMux = nullptr;
  CFileWriter* mWriter = nullptr;
  ESplitterType mOutputForm = kSplitterAvi;
  CString mFilePath;
  EFileReplace mFileOption = kFileReplaceAsk;
};
