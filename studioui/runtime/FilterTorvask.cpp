/*
 * Lists the installed DirectShow filters and the video and audio encoders as objects with a name,
 * a file version and a path. Filters are read from the registry records under CLSID, encoders from
 * the system's device categories. Both routes put an entry into a temporary wrapper and end in
 * AddObject, which leaves out entries without an existing component file. The Fill functions
 * return false only when the COM object they start with cannot be created, so true can go with an
 * empty list.
 */
#include "studioui/runtime/FilterTorvask.h"

#include <set>
#include <string>

#include "corekit/persist/GuidUtils.h"
#include "corekit/persist/PersistList.h"
#include "graphengine/graph/DeviceMonikers.h"
#include "graphengine/graph/DirectShowFilter.h"
#include "graphengine/graph/TransformerFilter.h"
#include "mediamodel/DxCodecs.h"
#include "platform/com/com.h"
#include "platform/dshow/guids.h"
#include "winkit/FileUtils.h"
#include "winkit/RegistryUtils.h"

namespace {

// In-process server, in-process handler or local server.
constexpr DWORD kDeviceEnumeratorContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// The class id of a braced class text; GUID_NULL for anything else.
GUID ClassIdOf(const std::string& text) {
  // 38 characters are the 36 of the id plus two braces; only the inner 36 are parsed.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return GUID_NULL;
  return UGuidUtils::GuidFromString(text.substr(1, 36).c_str());
}

std::string TextValue(HKEY key, const char* name) { return URegistryUtils::GetTextValue(key, name); }

// One filter record of the mapper: CLSID\{category}\Instance\<instance>.
struct FilterRecord {
  GUID clsid;
  std::string name;
};

// Calls `visit` for every filter record under every category of the store,
// categories and instances in the store's order.
template <class Visit>
void ForEachFilterRecord(Visit visit) {
  HKEY classes = URegistryUtils::GetTopRegistryForEnum(HKEY_CLASSES_ROOT, "CLSID");
  if (!classes) return;
  for (int c = 0;; ++c) {
    const std::string category = URegistryUtils::EnumKey(classes, c);
    // An empty name marks the end of the enumeration, here and in the inner loop.
    if (category.empty()) break;
    const std::string instancesPath = "CLSID\\" + category + "\\Instance";
    HKEY instances = URegistryUtils::GetTopRegistryForEnum(HKEY_CLASSES_ROOT, instancesPath.c_str());
    // Every key under CLSID is tried as a category; one without an Instance key is simply passed
    // over.
    if (!instances) continue;
    for (int i = 0;; ++i) {
      const std::string instance = URegistryUtils::EnumKey(instances, i);
      if (instance.empty()) break;
      HKEY record = URegistryUtils::GetTopRegistryForEnum(HKEY_CLASSES_ROOT, (instancesPath + "\\" + instance).c_str());
      if (!record) continue;
      FilterRecord filter{ClassIdOf(TextValue(record, "CLSID")), TextValue(record, "FriendlyName")};
      // Both values are already copied into the record, so the key can be closed before the
      // visitor runs.
      URegistryUtils::CloseRegistry(record);
      // A record whose class id is absent or malformed cannot be tied to a component, so it is not
      // visited.
      if (filter.clsid != GUID_NULL) visit(filter);
    }
    URegistryUtils::CloseRegistry(instances);
  }
  URegistryUtils::CloseRegistry(classes);
}

// Adds the object for a wrapper whose component file exists. The version is
// read from the file's version record: the file is never loaded.
void AddObject(CDirectShowFilter& wrapper, CPersistList* list, const char* name) {
  const CString path = wrapper.GetComponentFilePath();
  if (!list || path.IsEmpty() || !UFileUtils::FileExist(path)) return;
  auto* object = new CDxObject;
  object->SetName(name);
  object->SetVersion(CDirectShowFilter::GetResourceVersion(path));
  object->SetFilePath(path);
  // The list keeps the object once it is added; a negative result means it was not taken, and it
  // is freed here.
  if (list->Add(object) < 0) delete object;
}

// The wrapper type selects the kind of encoder. The friendly name serves as the wrapper's display
// name and as the listed name, while the device's own display string goes in as the device name.
template <class Wrapper>
void AddEncoder(CDirectShowGraph* graph, CPersistList* list, const char* friendlyName, const char* displayName) {
  Wrapper wrapper(graph, friendlyName);
  wrapper.SetDisplayName(friendlyName);
  wrapper.SetDeviceName(displayName);
  AddObject(wrapper, list, friendlyName);
}

}  // namespace

bool UFilterTorvask::FillFiltersInfo(CDirectShowGraph* graph, CPersistList& list) {
  com::Ptr<IFilterMapper2> mapper;
  // The mapper is created but not called afterwards; its creation decides whether the function
  // fails.
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                              mapper.ReceiveVoid())))
    return false;
  // The mapper's records, read where it keeps them; a filter registered in
  // several categories is listed once.
  std::set<std::string> seen;
  ForEachFilterRecord([&](const FilterRecord& filter) {
    // insert reports false for a class id met before, so the first record decides the name: a
    // filter stored as "A" in one category and "B" in a later one is tried once, as "A". An id
    // counts as seen even when its file turns out not to exist.
    if (seen.insert(com::GuidText(filter.clsid)).second) AddFilter(graph, &list, filter.clsid, filter.name.c_str());
  });
  return true;
}

bool UFilterTorvask::FillVideoEncodersInfo(CDirectShowGraph* graph, CPersistList& list) {
  // The lambda adapts AddVideoEncoder to the callback's parameters; it needs neither the moniker
  // nor the returned value.
  return IteratorThroughDevices(graph, list, CLSID_VideoCompressorCategory,
                                [](CPersistList* l, IMoniker*, CDirectShowGraph* g, const char* f, const char* d) {
                                  AddVideoEncoder(g, l, f, d);
                                });
}

bool UFilterTorvask::FillAudioEncodersInfo(CDirectShowGraph* graph, CPersistList& list) {
  return IteratorThroughDevices(graph, list, CLSID_AudioCompressorCategory,
                                [](CPersistList* l, IMoniker*, CDirectShowGraph* g, const char* f, const char* d) {
                                  AddAudioEncoder(g, l, f, d);
                                });
}

bool UFilterTorvask::IteratorThroughDevices(CDirectShowGraph* graph, CPersistList& list, const GUID& category,
                                            DeviceCallback callback) {
  {
    // This enumerator is only a probe and is released at the end of the block, before the walk
    // begins. It tells a system without an enumerator, which is a failure, from a category without
    // devices.
    com::Ptr<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, kDeviceEnumeratorContext, IID_ICreateDevEnum,
                                devices.ReceiveVoid())))
      return false;
  }
  // An empty category is no failure.
  ForEachDeviceMoniker(category, kDeviceEnumeratorContext,
                       [&](IMoniker* moniker, const std::string& display, const std::string& friendly, bool named) {
                         // Devices without a name are skipped, because the encoder wrappers are
                         // built from the friendly name.
                         if (named && callback) callback(&list, moniker, graph, friendly.c_str(), display.c_str());
                         return true;
                       });
  return true;
}

bool UFilterTorvask::AddFilter(CDirectShowGraph* graph, CPersistList* list, const GUID& clsid, const char* name) {
  CDirectShowFilter wrapper(graph, name);
  // The id is set before AddObject, which asks the wrapper for its component file.
  wrapper.SetId(clsid);
  AddObject(wrapper, list, name);
  return true;
}

bool UFilterTorvask::AddVideoEncoder(CDirectShowGraph* graph, CPersistList* list, const char* friendlyName,
                                     const char* displayName) {
  AddEncoder<CVideoCompressorFilter2>(graph, list, friendlyName, displayName);
  // True does not mean that an object was added: AddObject may have left the encoder out for want
  // of a file.
  return true;
}

bool UFilterTorvask::AddAudioEncoder(CDirectShowGraph* graph, CPersistList* list, const char* friendlyName,
                                     const char* displayName) {
  // Differs from the video version only in the wrapper type; the same file check and ownership
  // rules apply.
  AddEncoder<CAudioCompressorFilter2>(graph, list, friendlyName, displayName);
  return true;
}
