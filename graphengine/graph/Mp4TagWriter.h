// Tags into a finished MP4 or QuickTime movie file: an item list ('udta',
// 'meta', 'hdlr' "mdir", 'ilst') appended as the last child of the movie
// atom. Earlier 'udta' children become 'free' atoms; a movie atom that is
// not the last atom of the file is moved to its end first (its old place
// becomes 'free'). The work is done on a temporary copy beside the file,
// renamed over it when complete and when a movie that opened before still
// opens, so a failure leaves the file as it was. A movie atom larger than
// 256 MiB is not read, and one whose boxes do not add up (the containers down
// to the sample descriptions) is left as it is. Runs on the thread that
// exported the file, after the file was closed; touches that file only.
// Compiled into the engine and into the filter modules that export MP4.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"

class CMp4TagWriter {
 public:
  CMp4TagWriter() = default;
  CMp4TagWriter(const CMp4TagWriter&) = default;
  CMp4TagWriter& operator=(const CMp4TagWriter&) = default;
  virtual ~CMp4TagWriter() = default;

  // The top-level 'moov': its offset and size, and whether it ends the file.
  virtual bool FindMovie(std::fstream& file, uint64_t* offset, uint64_t* size, bool* isLast);
  // Turns the movie atom's 'udta' children into 'free' atoms.
  virtual bool RemoveUserData(std::fstream& file, uint64_t offset, uint64_t size, int* removed);
  // Nothing for an empty list, a missing file or a file without a movie atom.
  virtual void WriteTags(CLookupList& tags, const char* path);
  virtual void BuildUserData(CLookupList& tags, std::vector<uint8_t>& block);
  virtual void AppendMetaHeader(std::vector<uint8_t>& block);
  virtual void AppendHandler(std::vector<uint8_t>& block);
  virtual void AppendItemList(CLookupList& tags, std::vector<uint8_t>& block);
  virtual void AppendItem(CTextPair& pair, std::vector<uint8_t>& block);

 private:
  // The tag block appended into the movie atom of the file; false on any
  // failure (the file is then a discarded copy).
  bool WriteTagsInPlace(const std::vector<uint8_t>& block, const char* path);
};
