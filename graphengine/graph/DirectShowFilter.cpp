/*
 * Creates one COM filter, puts it into a graph and later takes it out again, with helpers that
 * locate the filter's module and read its version. Create picks one of four creation routes, adds
 * the result to the graph and then runs the CompleteCreate hook; Release undoes this. The setters
 * only prepare state for a later Create, so the class id, names and category have to be in place
 * before it. Seeking and pass-time interfaces are queried from the filter on first use and held
 * until Release.
 */
#include "graphengine/graph/DirectShowFilter.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "corekit/media/FilterInterfaces.h"
#include "corekit/persist/GuidUtils.h"
#include "graphengine/graph/DeviceMonikers.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/GraphPrompts.h"
#include "platform/com/module.h"
#include "platform/dshow/controls.h"
#include "platform/win32/registry.h"
#include "platform/win32/version.h"
#include "winkit/Version.h"

bool CDirectShowFilter::sPromptError = false;

CDirectShowFilter::CDirectShowFilter(CDirectShowGraph* graph, const char* name) : mGraph(graph), mName(name) {}

// The qualified call names this class's Release; virtual dispatch from a base destructor could not
// reach a subclass override anyway, so subclasses must free their own state themselves.
CDirectShowFilter::~CDirectShowFilter() { CDirectShowFilter::Release(); }

void CDirectShowFilter::SetGraph(CDirectShowGraph* graph) {
  // Must come before the pointer changes: Release removes the filter from the graph stored in
  // mGraph, which still has to be the old one.
  Release();
  mGraph = graph;
}

void CDirectShowFilter::SetName(const char* name) {
  // The graph learns the name only when the filter is added, so the current filter is dropped and
  // the next Create adds a new one under the new name.
  Release();
  mName = name;
}

// Leaves an existing filter alone; the new id and kind count from the next Create that has to
// build one.
void CDirectShowFilter::SetId(const GUID& clsid, bool isDmo, bool isVcm, bool isAcm) {
  mClsid = clsid;
  mIsDmo = isDmo;
  mIsVcm = isVcm;
  mIsAcm = isAcm;
}

void CDirectShowFilter::SetFallbackIds(const GUID& first, const GUID& second) {
  mFallbackClsid1 = first;
  mFallbackClsid2 = second;
}

void CDirectShowFilter::SetCompressorNames(const char* first, const char* second) {
  mCompressorName1 = first;
  mCompressorName2 = second;
}

bool CDirectShowFilter::Create() {
  // A held filter makes repeated calls succeed without adding it to the graph twice.
  if (mFilter) return true;
  // The kind flags rank DMO, then VCM, then ACM; with none set, the class id is created directly.
  // GetComponentFilePath tests them in the same order.
  bool created = mIsDmo ? CreateDmo() : mIsVcm ? CreateVcm() : mIsAcm ? CreateAcm() : CreateFilter();
  if (!created) {
    // A route can fail with mFilter already set, as CreateDmo does when Init fails, so the partial
    // result is released before reporting.
    Release();
    if (sPromptError) PromptCreateError();
    return false;
  }
  // CompleteCreate runs after this so that an override finds the filter already offered to the
  // graph. Create still returns true when there is no graph to add it to.
  AddToGraph();
  CompleteCreate();
  return true;
}

void CDirectShowFilter::AddToGraph() {
  if (!mFilter || !mGraph || !mGraph->GetGraph()) return;
  std::u16string name = com::Widen(mName.str());
  mGraph->GetGraph()->AddFilter(mFilter, name.c_str());
}

void CDirectShowFilter::Release() {
  // The derived interfaces go first, then the graph lets go of the filter while mFilter is still
  // valid, and the wrapper's own reference goes last. Pointers are cleared on the way, so a second
  // call does nothing.
  ReleaseInterface(mSeeking);
  ReleaseInterface(mPassTime);
  if (mFilter) {
    if (mGraph && mGraph->GetGraph()) mGraph->GetGraph()->RemoveFilter(mFilter);
    ReleaseInterface(mFilter);
  }
}

bool CDirectShowFilter::CreateFilter() {
  auto attempt = [this](const GUID& clsid) {
    HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&mFilter));
    if (FAILED(hr)) mFilter = nullptr;
    return SUCCEEDED(hr);
  };
  // The second fall-back is reached only through the first: if mFallbackClsid1 is GUID_NULL,
  // mFallbackClsid2 is never tried.
  bool done = attempt(mClsid);
  if (!done && mFallbackClsid1 != GUID_NULL) {
    done = attempt(mFallbackClsid1);
    if (!done && mFallbackClsid2 != GUID_NULL) done = attempt(mFallbackClsid2);
  }
  return done && mFilter != nullptr;
}

bool CDirectShowFilter::CreateDmo() {
  if (FAILED(CoCreateInstance(CLSID_DMOWrapperFilter, nullptr, CLSCTX_INPROC, IID_IBaseFilter,
                              reinterpret_cast<void**>(&mFilter))) ||
      !mFilter) {
    mFilter = nullptr;
    return false;
  }
  com::Ptr<IDMOWrapperFilter> wrapper;
  if (FAILED(wrapper.QueryFrom(mFilter, IID_IDMOWrapperFilter))) {
    ReleaseInterface(mFilter);
    return false;
  }
  // The wrapper filter is an empty host until Init loads the DMO named by mClsid under
  // mDmoCategory. On failure mFilter stays set, and Create releases it.
  return SUCCEEDED(wrapper->Init(mClsid, mDmoCategory));
}

bool CDirectShowFilter::DisplayNameMatches(const std::string& displayName, const char* name) {
  if (!name || !*name) return false;
  size_t at = displayName.find(name);
  // A match at index 0 has no preceding character to judge, and rejecting it also keeps the at - 1
  // below in range. For the name "cvid", "x\cvid" and "x7cvid" match while "xcvid" does not.
  if (at == std::string::npos || at == 0) return false;
  char before = displayName[at - 1];
  return before == '\\' || (before >= '0' && before <= '9');
}

bool CDirectShowFilter::BindFromCategory(const GUID& category, const MonikerTest& accept, DWORD context) {
  ForEachDeviceMoniker(
      category, context, [&](IMoniker* moniker, const std::string& display, const std::string& friendly, bool) {
        if (accept(display, friendly) &&
            FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&mFilter))))
          mFilter = nullptr;
        // True asks for the next moniker. An accepted moniker that fails to bind therefore does
        // not end the search; the first one that yields a filter does.
        return mFilter == nullptr;
      });
  return mFilter != nullptr;
}

bool CDirectShowFilter::CreateCompressor(const GUID& category) {
  // Each moniker is tried with the first name, then with the second.
  return BindFromCategory(category, [this](const std::string& display, const std::string&) {
    return DisplayNameMatches(display, mCompressorName1) || DisplayNameMatches(display, mCompressorName2);
  });
}

bool CDirectShowFilter::CreateVcm() { return CreateCompressor(CLSID_VideoCompressorCategory); }
bool CDirectShowFilter::CreateAcm() { return CreateCompressor(CLSID_AudioCompressorCategory); }

void CDirectShowFilter::PromptCreateError() {
  CString text = "Failed to create " + mName + " component.\n";
  // Installation advice wins when both flags are set. With neither set, the text is built but no
  // prompt appears.
  if (mPromptInstallation) {
    text += "This is usually caused by installation problems. ";
    text += "Please reinstall the software.";
    CGraphPrompts::PromptError(text, nullptr);
  } else if (mPromptDirectX) {
    text += "This is a standard Microsoft component. ";
    text += "This is usually caused by outdated DirectX installation.";
    text += "Would you like to install the latest DirectX?";
    if (CGraphPrompts::PromptError(text, "Install DX"))
      CGraphPrompts::OpenAddress(CGraphPrompts::GetDxDownloadAddress());
  }
}

IMediaSeeking* CDirectShowFilter::Seeking() {
  // Queried once and then cached; a filter without seeking leaves null, so the query is repeated
  // on the next call.
  if (!mSeeking) QueryHeld(mFilter, IID_IMediaSeeking, mSeeking);
  return mSeeking;
}

bool CDirectShowFilter::SetPosition(double seconds) {
  IMediaSeeking* seeking = Seeking();
  if (!seeking) return false;
  // Media time counts units of 100 ns, so 2.5 seconds becomes 25,000,000; the fraction of a unit
  // is cut off.
  LONGLONG position = static_cast<LONGLONG>(seconds * 10000000.0);
  return SUCCEEDED(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                         AM_SEEKING_NoPositioning));
}

bool CDirectShowFilter::GetPosition(double* seconds) {
  IMediaSeeking* seeking = Seeking();
  LONGLONG position = 0;
  // On failure the caller's value is left untouched, as in GetDuration below.
  if (!seeking || !seconds || FAILED(seeking->GetCurrentPosition(&position))) return false;
  *seconds = static_cast<double>(position) * 1e-7;
  return true;
}

bool CDirectShowFilter::GetDuration(double* seconds) {
  IMediaSeeking* seeking = Seeking();
  LONGLONG duration = 0;
  if (!seeking || !seconds || FAILED(seeking->GetDuration(&duration))) return false;
  *seconds = static_cast<double>(duration) * 1e-7;
  return true;
}

bool CDirectShowFilter::GetPassTime(double* seconds) {
  if (!mPassTime) QueryHeld(mFilter, IID_IPassTime, mPassTime);
  return mPassTime && seconds && SUCCEEDED(mPassTime->GetPassTime(seconds));
}

CString CDirectShowFilter::GetComponentFilePath() {
  if (mIsDmo) return GetDmoFilePath();
  if (mIsVcm) return GetVcmFilePath(mCompressorName1);
  if (mIsAcm) return GetAcmFilePath(mCompressorName1);
  // The braces make the 38-character form that GetFilterFilePath strips back to 36. DMOs yield an
  // empty path, and compressors are looked up by their first name only.
  return GetFilterFilePath(CString("{") + UGuidUtils::GuidToString(mClsid) + "}");
}

bool CDirectShowFilter::HasSettings() {
  com::Ptr<ISpecifyPropertyPages> pages;
  if (!mFilter || FAILED(pages.QueryFrom(mFilter, IID_ISpecifyPropertyPages))) return false;
  CAUUID list{0, nullptr};
  if (FAILED(pages->GetPages(&list))) return false;
  // GetPages allocates the array and the caller owns it. The count lives in the local structure,
  // so it can still be read after the array is freed.
  CoTaskMemFree(list.pElems);
  return list.cElems != 0;
}

void CDirectShowFilter::ShowSettings() {
  // No property frame exists on this platform: the pages the filter names are
  // served by no module, so there is nothing to show.
}

CString CDirectShowFilter::GetVersion() {
  CString path = GetComponentFilePath();
  if (path.IsEmpty()) return CString();
  // The sources are asked in turn, and the first that gives text wins: the module's own
  // DllGetVersion, then its version record.
  CString version = GetDllVersion(path);
  if (version.IsEmpty()) version = GetResourceVersion(path);
  if (version.IsEmpty()) version = GetFileVersion(path);
  return version;
}

CString CDirectShowFilter::GetDllVersion(const char* path) {
  // The 20-byte record a library's DllGetVersion fills.
  struct DllVersionInfo {
    DWORD size, major, minor, build, platform;
  };
  typedef HRESULT (*DllGetVersionFunction)(DllVersionInfo*);
  if (!path || !*path) return CString();
  void* library = com::LoadTrustedModule(path);
  if (!library) return CString();
  CString text;
  auto entry = reinterpret_cast<DllGetVersionFunction>(dlsym(library, "DllGetVersion"));
  // The size field is filled in beforehand because DllGetVersion uses it to tell which layout the
  // caller passed.
  DllVersionInfo info{sizeof(DllVersionInfo), 0, 0, 0, 0};
  if (entry && SUCCEEDED(entry(&info))) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d.%d.%d", int(info.major), int(info.minor), int(info.build));
    text = buffer;
  }
  // The entry point lies inside the library, so unloading waits until the call is over and its
  // numbers are copied into text.
  dlclose(library);
  return text;
}

CString CDirectShowFilter::GetResourceVersion(const char* path) {
  if (!path || !*path) return CString();
  return CString(CVersion(path).GetVersionText());
}

CString CDirectShowFilter::GetFileVersion(const char*) {
  // Our files carry one version record (GetResourceVersion), no string table.
  return CString();
}

CString CDirectShowFilter::GetFilterFilePath(const char* clsidText) {
  if (!clsidText || !*clsidText) return CString();
  std::string text = clsidText;
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  // Only a bare 36-character GUID is parsed; a text of another length, such as one with a single
  // brace, gives an empty path.
  if (text.size() != 36) return CString();
  return CString(com::RegisteredModulePath(UGuidUtils::GuidFromString(text.c_str())));
}

CString CDirectShowFilter::GetCategoryFilterFilePath(const GUID& category, const char* friendlyName) {
  // The records the device enumerator lists: CLSID\{category}\Instance\<name>
  // with "FriendlyName" and "CLSID".
  if (!friendlyName || !*friendlyName) return CString();
  std::string path = "CLSID\\" + com::GuidText(category) + "\\Instance";
  HKEY instances = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &instances) != ERROR_SUCCESS) return CString();
  auto read = [](HKEY key, const char* value) {
    char buffer[1024];
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      return std::string();
    // The stored size may or may not count a terminating zero, so the length stops at the first
    // zero or at size, whichever comes first. Values over 1024 bytes fail the query and read as
    // empty.
    return std::string(buffer, strnlen(buffer, size));
  };
  CString found;
  char name[256];
  // The loop runs until a path is found, not merely a name: a matching record whose class id has
  // no registered module lets the search go on to later records.
  for (DWORD i = 0; found.IsEmpty() && RegEnumKeyA(instances, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    HKEY record = nullptr;
    if (RegOpenKeyExA(instances, name, 0, KEY_READ, &record) != ERROR_SUCCESS) continue;
    if (read(record, "FriendlyName") == friendlyName) found = GetFilterFilePath(read(record, "CLSID").c_str());
    RegCloseKey(record);
  }
  RegCloseKey(instances);
  return found;
}

CString CDirectShowFilter::GetVcmFilePath(const char* codecName) {
  return GetCategoryFilterFilePath(CLSID_VideoCompressorCategory, codecName);
}

CString CDirectShowFilter::GetAcmFilePath(const char* codecName) {
  return GetCategoryFilterFilePath(CLSID_AudioCompressorCategory, codecName);
}
