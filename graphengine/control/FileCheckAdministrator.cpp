/*
 * Supplies the base administrator's build with a file input set and a decoding test set, then
 * reads the duration from the built graph.
 */
#include "graphengine/control/FileCheckAdministrator.h"

#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "winkit/FileUtils.h"

// Inside a destructor virtual calls no longer reach subclasses, so both calls name their class.
// The graph is released before the paths and range are cleared.
CFileCheckAdministrator2::~CFileCheckAdministrator2() {
  CDirectShowAdministrator2::Release();
  CFileCheckAdministrator2::Reset();
}

bool CFileCheckAdministrator2::CreateInputFilters() {
  auto* input = new CFileInputFilters2(mGraph);
  input->SetFilePath(mFilePath.c_str());
  // The further files are added in the order in which they were given, after the main path.
  for (const std::string& path : mMultiFilePaths) input->AddMultiFilePath(path.c_str());
  input->SetStart(mStart);
  input->SetEnd(mEnd);
  mInputFilters = input;
  return true;
}

bool CFileCheckAdministrator2::CreateProcessingOutputFilters() {
  mProcessingOutputFilters = new CDecodingTestOutputFilters2(mGraph);
  return true;
}

void CFileCheckAdministrator2::Reset() {
  mFilePath.Empty();
  mMultiFilePaths.clear();
  mStart = 0;
  mEnd = 0;
}

CString CFileCheckAdministrator2::GetVideoName() const {
  return CString(UFileUtils::GetFileNameWithoutExtension(mFilePath.c_str()));
}

double CFileCheckAdministrator2::GetDuration() {
  double seconds = 0;
  if (!mGraph || !mGraph->GetDuration(&seconds)) return 0;
  return seconds;
}
