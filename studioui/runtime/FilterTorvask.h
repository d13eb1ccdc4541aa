// The installed filter listing: what the media runtime has installed on the
// machine (every registered filter, every video compressor, every audio
// compressor), each as a CDxObject with its name, the file that implements it
// and that file's version, in a persistent list an object list view shows.
//
// The listing only reads: the filter records of the registry store (the class
// keys and the category records the filter mapper writes) and the version
// records of the files they name. No filter is created and no module file is
// loaded to list it. A filter or compressor whose file is missing is left out.
// All operations run on the calling thread.
#pragma once

#include "platform/dshow/interfaces.h"

class CDirectShowGraph;
class CPersistList;

class UFilterTorvask {
 public:
  // Called once per device of a category: the list, the device's moniker, the
  // graph, its friendly name and its display name.
  using DeviceCallback = void (*)(CPersistList* list, IMoniker* moniker, CDirectShowGraph* graph,
                                  const char* friendlyName, const char* displayName);

  // Every filter registered with the mapper, once per class id, in the order
  // of the store. False only when the mapper cannot be created.
  static bool FillFiltersInfo(CDirectShowGraph* graph, CPersistList& list);
  // Every device of the video (audio) compressor category; false only when
  // the system device enumerator cannot be created.
  static bool FillVideoEncodersInfo(CDirectShowGraph* graph, CPersistList& list);
  static bool FillAudioEncodersInfo(CDirectShowGraph* graph, CPersistList& list);
  // A category without devices gives true with nothing done; a device whose
  // names cannot be read is skipped.
  static bool IteratorThroughDevices(CDirectShowGraph* graph, CPersistList& list, const GUID& category,
                                     DeviceCallback callback);

  // Add one object when the filter's file exists; always true.
  static bool AddFilter(CDirectShowGraph* graph, CPersistList* list, const GUID& clsid, const char* name);
  static bool AddVideoEncoder(CDirectShowGraph* graph, CPersistList* list, const char* friendlyName,
                              const char* displayName);
  static bool AddAudioEncoder(CDirectShowGraph* graph, CPersistList* list, const char* friendlyName,
                              const char* displayName);
};
