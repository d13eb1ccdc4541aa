// The engine's handle on one filter in one graph. Every filter the graph
// layer inserts is held by a CDirectShowFilter or one of its subclasses: the
// wrapper creates the filter (by class id with up to two fall-backs, from a
// compressor category by name, or through the DMO wrapper), adds it to its
// graph under its name, exposes seeking and the pass time, lists the
// filter's property pages and finds the file that implements it.
//
// Wrappers are plain objects owned by the sets and chains that make them;
// the wrapper holds one reference on its filter until Release, which also
// takes the filter out of the graph. Only the thread that owns the graph uses
// a wrapper.
#pragma once

#include <functional>
#include <string>

#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/mfc/CString.h"

class CDirectShowGraph;
class CFilterPin;
class IPassTime;

class CDirectShowFilter {
 public:
  CDirectShowFilter(CDirectShowGraph* graph, const char* name);
  // Copies share the interfaces without references of their own.
  CDirectShowFilter(const CDirectShowFilter& other) = default;
  CDirectShowFilter& operator=(const CDirectShowFilter& other) = default;
  virtual ~CDirectShowFilter();

  // False while start-up builds its catalogues: failed creations stay silent
  // until the engine has started.
  static bool sPromptError;

  void SetGraph(CDirectShowGraph* graph);
  void SetName(const char* name);
  void SetId(const GUID& clsid, bool isDmo = false, bool isVcm = false, bool isAcm = false);
  void SetFallbackIds(const GUID& first, const GUID& second = GUID_NULL);
  void SetDmoCategory(const GUID& category) { mDmoCategory = category; }
  void SetCompressorNames(const char* first, const char* second);
  const CString& GetName() const { return mName; }
  const GUID& GetId() const { return mClsid; }
  IBaseFilter* GetFilter() const { return mFilter; }
  CDirectShowGraph* GetGraph() const { return mGraph; }

  virtual bool Create();
  virtual void Release();
  virtual void CompleteCreate() {}
  virtual void PromptCreateError();
  virtual bool SetPosition(double seconds);
  virtual bool GetPosition(double* seconds);
  virtual bool GetDuration(double* seconds);
  virtual bool GetPassTime(double* seconds);
  virtual CString GetStatus() { return CString(); }
  virtual CString GetComponentFilePath();
  // Wrappers with pins answer these (null here).
  virtual CFilterPin* GetInputPin() { return nullptr; }
  virtual CFilterPin* GetOutputPin() { return nullptr; }

  bool CreateFilter();
  bool CreateDmo();
  bool CreateVcm();
  bool CreateAcm();

  bool HasSettings();
  void ShowSettings();
  CString GetVersion();
  static CString GetDllVersion(const char* path);
  static CString GetResourceVersion(const char* path);
  static CString GetFileVersion(const char* path);
  static CString GetFilterFilePath(const char* clsidText);
  static CString GetVcmFilePath(const char* codecName);
  static CString GetAcmFilePath(const char* codecName);
  static CString GetDmoFilePath() { return CString(); }
  // The module of the filter that the compressor category lists under that
  // friendly name; empty when none.
  static CString GetCategoryFilterFilePath(const GUID& category, const char* friendlyName);
  // Whether a compressor's moniker display name holds the name as its own
  // word: right after a backslash or a digit (its format tag).
  static bool DisplayNameMatches(const std::string& displayName, const char* name);

 protected:
  // Adds the created filter to the graph under the wrapper's name.
  void AddToGraph();
  // Binds the first moniker of the category that `accept` takes (display
  // name, friendly name) to mFilter.
  using MonikerTest = std::function<bool(const std::string& displayName, const std::string& friendlyName)>;
  bool BindFromCategory(const GUID& category, const MonikerTest& accept, DWORD context = CLSCTX_INPROC_SERVER);
  bool CreateCompressor(const GUID& category);
  IMediaSeeking* Seeking();

  CDirectShowGraph* mGraph;
  IBaseFilter* mFilter = nullptr;
  IMediaSeeking* mSeeking = nullptr;
  IPassTime* mPassTime = nullptr;
  CString mName;
  CString mCompressorName1;
  CString mCompressorName2;
  GUID mClsid = GUID_NULL;
  GUID mFallbackClsid1 = GUID_NULL;
  GUID mFallbackClsid2 = GUID_NULL;
  GUID mDmoCategory = GUID_NULL;
  bool mIsDmo = false;
  bool mIsVcm = false;
  bool mIsAcm = false;
  bool mPromptInstallation = false;
  bool mPromptDirectX = false;
};

// Queries the object for an interface the wrapper then holds (one reference);
// false, and null held, when the object is null or does not answer.
template <class T>
bool QueryHeld(IUnknown* object, REFIID iid, T*& target) {
  if (object && SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&target))) && target) return true;
  target = nullptr;
  return false;
}

// Releases what an owner made (a wrapper, a chain, a set), deletes it and
// clears the pointer; nothing for null.
template <class T>
void ReleaseAndDelete(T*& p) {
  if (!p) return;
  p->Release();
  delete p;
  p = nullptr;
}

// Releases and clears an interface pointer a wrapper holds.
template <class T>
void ReleaseInterface(T*& p) {
  if (p) p->Release();
  p = nullptr;
}
