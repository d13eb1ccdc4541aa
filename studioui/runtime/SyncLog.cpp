/*
 * Supplies the parts of a sync's log lines: three categories, each a function-local static built
 * on its first use and returned by every later call, and the device and item names read from a
 * batch and an input.
 */
#include "studioui/runtime/SyncLog.h"

#include "mediamodel/ZandoroData.h"

const win32::LogCategory& USyncLog::Sync() {
  static const win32::LogCategory log("sync");
  return log;
}

const win32::LogCategory& USyncLog::Decision() {
  static const win32::LogCategory log("decision");
  return log;
}

const win32::LogCategory& USyncLog::Output() {
  static const win32::LogCategory log("output");
  return log;
}

CString USyncLog::DeviceOf(CConversionBatch* batch) {
  // A null batch also gives the empty string, and the type is tested before the cast.
  return batch && batch->IsInstanceOf(CZandoroData::kType) ? static_cast<CZandoroData*>(batch)->GetDevice() : CString();
}

CString USyncLog::ItemName(CMediaFile2& input) { return input.GetFilePath().GetFileNameOnly(); }
