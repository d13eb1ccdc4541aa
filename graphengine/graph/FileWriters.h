// The writer at the end of a conversion graph that writes a file through
// IFileSinkFilter: it creates its filter, hands it the output path and keeps
// the file sink. Subclasses choose the filter (the class id and the prompt of
// a failed creation) and add their settings. Used by the thread that owns the
// graph.
#pragma once

#include "graphengine/graph/DynamicPinsFilter.h"

class IFileSinkFilter;

class CFileWriter : public COutputFilter {
 public:
  // The system's own File Writer.
  static constexpr CLSID kFileWriter = dshow::MakeGuid("27E389B6-F54A-46F2-8798-E656BF80F2EA");

  CFileWriter(CDirectShowGraph* graph, const char* name);
  CFileWriter(const CFileWriter&) = delete;
  CFileWriter& operator=(const CFileWriter&) = delete;
  ~CFileWriter() override;

  // The filter, its file sink and the path; true only when all three succeed
  // (a failure leaves the created filter in the graph until Release).
  bool Create() override;
  void Release() override;
  void SetFilePath(const char* path) override { mFilePath = path ? path : ""; }
  const CString& GetFilePath() const { return mFilePath; }

 protected:
  CString mFilePath;
  IFileSinkFilter* mFileSink = nullptr;
};
