// The voices of a sync (switched on by LYRA_LOG, see platform/win32/log.h),
// each line headed by the device it is for and naming the item it is about:
//   sync      the steps of a sync and how each item ended
//             "[sync iPod] song.mp3: done"
//   decision  what the format decision made of an item, and why
//             "[decision iPod] song.mp3: copy to Music/song.mp3 (mp3 on an audio rule)"
//   output    where an item is written, or why its place is refused
//             "[output iPod] song.mp3: writes /media/IPOD/Music/song.mp3"
#pragma once

#include "mediamodel/ConversionList.h"
#include "platform/win32/log.h"

class USyncLog {
 public:
  static const win32::LogCategory& Sync();
  static const win32::LogCategory& Decision();
  static const win32::LogCategory& Output();

  // What a line is about for a batch: the device a device document writes
  // to; "" for another batch.
  static CString DeviceOf(CConversionBatch* batch);
  // The name a line gives an item: its input's file name.
  static CString ItemName(CMediaFile2& input);
};
