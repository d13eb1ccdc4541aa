// Tags between the system's tag lists and the user data of a QuickTime
// movie, through the QuickTime types of the tag tables (CTagMaps::sMaps):
// types whose first byte is 0xA9 carry text, 'trkn', 'disk' and 'gnre' carry
// numbers (the payloads of the MP4 item list). Without registered tag tables
// neither class reads or writes anything. Each is made for one call.
#pragma once

#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "platform/quicktime/QuickTime.h"

namespace mediafilters {

class CQtMovieTagWriter {
 public:
  virtual ~CQtMovieTagWriter() = default;
  virtual void WriteTags(CLookupList& tags, Movie movie);
  virtual void WriteAll(CLookupList& tags, UserData userData);
  virtual void WriteTag(CTextPair& tag, UserData userData, int16_t region);
};

class CQtMovieTagReader {
 public:
  virtual ~CQtMovieTagReader() = default;
  virtual void ReadTags(CLookupList& tags, Movie movie);
  virtual void ReadAll(CLookupList& tags, UserData userData, int16_t region);
  virtual void ReadTag(CLookupList& tags, CTextPair& mapping, UserData userData, int16_t region);
  // The 'meta' items, read only when the classic entries gave no tag.
  virtual void ReadMetaItems(CLookupList& tags, UserData userData);
  virtual void ReadMetaItem(CLookupList& tags, const uint8_t* bytes, size_t length);
  virtual void ReadItemList(CLookupList& tags, const uint8_t* bytes, size_t length);
  virtual void ReadItem(CLookupList& tags, const uint8_t* item, size_t length);
};

// The payload of a numeric type for a tag text, and the text of a payload
// (empty for types without a number, or data too short).
std::vector<uint8_t> EncodeQtNumber(OSType type, const char* text);
std::string DecodeQtNumber(OSType type, const uint8_t* bytes, size_t length);

}  // namespace mediafilters
