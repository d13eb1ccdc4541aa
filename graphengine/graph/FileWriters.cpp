#include "graphengine/graph/FileWriters.h"

#include "platform/com/automation.h"
#include "platform/dshow/interfaces.h"

CFileWriter::CFileWriter(CDirectShowGraph* graph, const char* name) : COutputFilter(graph, name) {
  mClsid = kFileWriter;
  mPromptInstallation = true;
}

CFileWriter::~CFileWriter() { CFileWriter::Release(); }

bool CFileWriter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  if (!mFileSink && !QueryHeld(mFilter, IID_IFileSinkFilter, mFileSink)) return false;
  const std::u16string path = com::Widen(mFilePath.c_str());
  return SUCCEEDED(mFileSink->SetFileName(path.c_str(), nullptr));
}

void CFileWriter::Release() {
  ReleaseInterface(mFileSink);
  COutputFilter::Release();
}
