/*
 * Builds the tag block in memory, copies the movie file, edits the copy and puts it in place of
 * the original. Everything that can refuse the file is checked before the copy's first write: the
 * movie atom is located, read whole and its nested sizes verified. The edits then run in a fixed
 * order: move the movie to the end, neutralise old user data, append the block, and only then
 * enlarge the movie's size field. Numbers are handled as big-endian bytes throughout, because
 * atoms store them that way.
 */
#include "graphengine/graph/Mp4TagWriter.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "corekit/persist/CoverPicture.h"
#include "graphengine/graph/TemporaryFiles.h"
#include "platform/quicktime/QuickTime.h"

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void PutBig16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void SetBig32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (24 - 8 * i));
}

uint32_t Big32(const uint8_t* bytes) {
  return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// Packs a four-character type into the number Big32 yields for the same bytes, so 'moov' is
// 0x6D6F6F76. Being constexpr, it can serve as a case label. The uint8_t casts keep a character
// such as '\xA9' from sign-extending into the upper bits.
constexpr uint32_t Code(const char (&c)[5]) {
  return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
         uint32_t(uint8_t(c[3]));
}

void Header(std::vector<uint8_t>& out, uint32_t size, uint32_t type) {
  PutBig32(out, size);
  PutBig32(out, type);
}

bool ReadAt(std::fstream& file, uint64_t offset, void* bytes, size_t length) {
  // An earlier read that hit the end leaves the stream's fail bits set, and seeking or reading
  // would then do nothing; clearing them makes each access independent of the last. A short read
  // answers false.
  file.clear();
  file.seekg(std::streamoff(offset));
  return bool(file.read(static_cast<char*>(bytes), std::streamsize(length)));
}

bool WriteAt(std::fstream& file, uint64_t offset, const void* bytes, size_t length) {
  file.clear();
  file.seekp(std::streamoff(offset));
  return bool(file.write(static_cast<const char*>(bytes), std::streamsize(length)));
}

uint64_t FileEnd(std::fstream& file) {
  file.clear();
  file.seekg(0, std::ios::end);
  return uint64_t(file.tellg());
}

// A movie atom larger than this is not read whole.
constexpr uint64_t kLargestMovie = 256u << 20;

// Whether the children from `at` to `end` fill it exactly, each container
// among them well formed too. A reader finds its way through a movie whose
// sizes do not add up only by what happens to follow it, so such a movie is
// never moved or grown.
bool WellFormed(const std::vector<uint8_t>& b, size_t at, size_t end, int depth) {
  if (depth > 16) return false;
  while (at < end) {
    if (end - at < 8) return false;
    const size_t size = Big32(&b[at]);
    // Comparing with the remaining length, not with at + size, cannot overflow. The sizes 0 and 1,
    // which have special meanings at the top level, are refused here as being under 8.
    if (size < 8 || size > end - at) return false;
    const uint32_t type = Big32(&b[at + 4]);
    const size_t body = at + 8;
    switch (type) {
      case Code("trak"): case Code("mdia"): case Code("minf"): case Code("stbl"): case Code("dinf"):
      case Code("edts"): case Code("mvex"): case Code("tref"):
        if (!WellFormed(b, body, at + size, depth + 1)) return false;
        break;
      case Code("stsd"): {
        // Version and flags, the entry count, then the entries.
        if (size < 16) return false;
        // The fixed part is 16 bytes: the 8-byte header, 4 of version and flags, 4 of count. An
        // inflated count does no harm, since the loop fails as soon as fewer than 8 bytes remain.
        const uint32_t count = Big32(&b[body + 4]);
        size_t entry = body + 8;
        for (uint32_t i = 0; i < count; ++i) {
          if (at + size - entry < 8) return false;
          const size_t entrySize = Big32(&b[entry]);
          if (entrySize < 8 || entrySize > at + size - entry) return false;
          entry += entrySize;
        }
        // Bytes left over behind the last entry also count as malformed.
        if (entry != at + size) return false;
        break;
      }
      default:
        break;
    }
    at += size;
  }
  return at == end;
}

// Whether the top-level atoms from `at` reach exactly to `end`: the movie
// atom is moved behind them only then, so that a reader walking the file by
// its sizes still finds it (an atom "to the end" or one cut short would
// swallow it).
bool AtomsReachEnd(std::fstream& file, uint64_t at, uint64_t end) {
  while (at < end) {
    if (end - at < 8) return false;
    uint8_t header[16];
    if (!ReadAt(file, at, header, 8)) return false;
    uint64_t size = Big32(header);
    // A 32-bit size of 1 means that the real size follows the type as 64 bits; it then includes
    // the 16 header bytes. A size of 0 falls into the branch below and is refused.
    if (size == 1) {
      if (end - at < 16 || !ReadAt(file, at + 8, header + 8, 8)) return false;
      size = (uint64_t(Big32(header + 8)) << 32) | Big32(header + 12);
      if (size < 16) return false;
    } else if (size < 8) {
      return false;
    }
    if (size > end - at) return false;
    at += size;
  }
  return true;
}

}  // namespace

// Walks the top-level atoms from the start of the file and stops at the first movie atom; behind a
// 32-byte first atom the movie is found at offset 32. The outputs are also filled when the answer
// is false because the movie runs past the end of the file.
bool CMp4TagWriter::FindMovie(std::fstream& file, uint64_t* offset, uint64_t* size, bool* isLast) {
  const uint64_t end = FileEnd(file);
  uint64_t at = 0;
  while (at + 8 <= end) {
    uint8_t header[8];
    if (!ReadAt(file, at, header, 8)) return false;
    const uint64_t atomSize = Big32(header);
    // A size below the header (0 "to the end", 1 "64-bit size") ends the walk.
    if (atomSize < 8) return false;
    if (Big32(header + 4) == Code("moov")) {
      *offset = at;
      *size = atomSize;
      *isLast = at + atomSize == end;
      return at + atomSize <= end;
    }
    at += atomSize;
  }
  return false;
}

// Works on a copy of the movie in memory and writes it back in one go, so a malformed child ends
// the call before the file is touched.
bool CMp4TagWriter::RemoveUserData(std::fstream& file, uint64_t offset, uint64_t size, int* removed) {
  *removed = 0;
  if (size < 8 || size > kLargestMovie) return false;
  std::vector<uint8_t> movie(static_cast<size_t>(size));
  if (!ReadAt(file, offset, movie.data(), movie.size())) return false;
  for (size_t at = 8; at + 8 <= movie.size();) {
    const uint32_t childSize = Big32(&movie[at]);
    if (childSize == 0) return false;
    if (childSize < 8 || at + childSize > movie.size()) return false;
    if (Big32(&movie[at + 4]) == Code("udta")) {
      // Only the four type bytes change. The child keeps its size and content, so nothing behind
      // it moves and readers skip it as free space.
      SetBig32(movie, at + 4, Code("free"));
      ++*removed;
    }
    at += childSize;
  }
  return WriteAt(file, offset, movie.data(), movie.size());
}

void CMp4TagWriter::WriteTags(CLookupList& tags, const char* path) {
  if (!path || tags.GetLookupCount() == 0) return;
  std::vector<uint8_t> block;
  BuildUserData(tags, block);
  if (block.empty()) return;
  {
    // A file without a movie atom is left alone (no copy is made).
    std::fstream file(path, std::ios::in | std::ios::binary);
    // The stream lives only in this block, so the file is closed again before it is copied and
    // later replaced.
    uint64_t offset = 0, size = 0;
    bool isLast = false;
    if (!file || !FindMovie(file, &offset, &size, &isLast) || size > kLargestMovie) return;
  }
  // The tags go into a copy that replaces the file only when it is complete,
  // and only when a movie that opened before still opens: a failed write
  // leaves the file as it was.
  const std::string temp = UTemporaryFiles::Claim(path);
  if (temp.empty()) return;
  std::error_code error;
  // Asked of the original beforehand, so a file that was not readable to begin with is not
  // rejected for failing the same test after tagging.
  const bool readable = IsReadableMovieFile(path);
  bool ok = std::filesystem::copy_file(path, temp, std::filesystem::copy_options::overwrite_existing, error) &&
            WriteTagsInPlace(block, temp.c_str()) && (!readable || IsReadableMovieFile(temp.c_str()));
  if (ok) {
    std::filesystem::rename(temp, path, error);
    ok = !error;
  }
  if (ok)
    UTemporaryFiles::Forget(temp);
  else
    UTemporaryFiles::Delete(temp);
}

bool CMp4TagWriter::WriteTagsInPlace(const std::vector<uint8_t>& block, const char* path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) return false;
  uint64_t offset = 0, size = 0;
  bool isLast = false;
  if (!FindMovie(file, &offset, &size, &isLast) || size > kLargestMovie) return false;
  const uint64_t originalEnd = FileEnd(file);
  std::vector<uint8_t> movie(static_cast<size_t>(size));
  // The walk starts at 8 to skip the movie's own header. This is the last check before the first
  // write.
  if (!ReadAt(file, offset, movie.data(), movie.size()) || !WellFormed(movie, 8, movie.size(), 0)) return false;
  if (!isLast) {
    if (!AtomsReachEnd(file, offset + size, originalEnd)) return false;
    // The movie goes to the end before its old header is overwritten. The media data keeps its
    // place, so the absolute chunk offsets inside the movie remain valid.
    if (!WriteAt(file, originalEnd, movie.data(), movie.size())) return false;
    std::vector<uint8_t> free;
    // Eight bytes are enough to retire the old movie: with the same size and the type 'free', its
    // former body becomes the content of the free atom.
    Header(free, uint32_t(size), Code("free"));
    if (!WriteAt(file, offset, free.data(), free.size())) return false;
    offset = originalEnd;
  }
  int removed = 0;
  if (!RemoveUserData(file, offset, size, &removed)) return false;
  const uint64_t end = FileEnd(file);
  if (!WriteAt(file, end, block.data(), block.size())) return false;
  // The movie now ends the file, so its new size runs from its offset to the end of the block: a
  // movie at 5000 in a file of 6000 bytes with a block of 200 becomes 1200.
  const uint64_t newSize = end + block.size() - offset;
  if (newSize > 0xFFFFFFFFu) return false;
  uint8_t sizeField[4];
  for (int i = 0; i < 4; ++i) sizeField[i] = uint8_t(newSize >> (24 - 8 * i));
  // Written last, since until then the block lies behind the movie as a top-level atom; the larger
  // size is what makes it a child.
  if (!WriteAt(file, offset, sizeField, 4)) return false;
  // Buffered data may fail only when it is flushed, so the stream state is read afterwards.
  file.flush();
  return bool(file);
}

void CMp4TagWriter::BuildUserData(CLookupList& tags, std::vector<uint8_t>& block) {
  block.clear();
  // Both sizes start as 0 and are patched once the content is known. With no items the block has
  // 62 bytes: 8 for this header and 54 for 'meta', made of 8 + 4 + 34 + 8.
  Header(block, 0, Code("udta"));
  const size_t meta = block.size();
  Header(block, 0, Code("meta"));
  AppendMetaHeader(block);
  AppendHandler(block);
  AppendItemList(tags, block);
  SetBig32(block, meta, uint32_t(block.size() - meta));
  SetBig32(block, 0, uint32_t(block.size()));
}

void CMp4TagWriter::AppendMetaHeader(std::vector<uint8_t>& block) { PutBig32(block, 0); }

void CMp4TagWriter::AppendHandler(std::vector<uint8_t>& block) {
  // The size 34 is the sum of the 8 header bytes and the 8, 4 and 14 bytes that follow; change
  // them together.
  Header(block, 34, Code("hdlr"));
  block.insert(block.end(), 8, 0);
  PutBig32(block, Code("mdir"));
  block.insert(block.end(), 14, 0);
}

void CMp4TagWriter::AppendItemList(CLookupList& tags, std::vector<uint8_t>& block) {
  // The items are collected apart because the list's size precedes them. AppendItem may add
  // nothing for a pair.
  std::vector<uint8_t> items;
  for (int i = 0; i < tags.GetLookupCount(); ++i)
    if (CTextPair* pair = tags.GetLookup(i)) AppendItem(*pair, items);
  Header(block, uint32_t(items.size() + 8), Code("ilst"));
  block.insert(block.end(), items.begin(), items.end());
}

void CMp4TagWriter::AppendItem(CTextPair& pair, std::vector<uint8_t>& block) {
  if (!CTagMaps::sMaps) return;
  // The cover: a 'covr' item of JPEG (13) or PNG (14) data.
  std::string mime;
  std::vector<uint8_t> picture;
  if (std::strcmp(pair.GetName(), UCoverPicture::kTag) == 0) {
    if (!UCoverPicture::Decode(pair.GetValue(), mime, picture)) return;
    const auto length = uint32_t(picture.size());
    Header(block, length + 24, Code("covr"));
    Header(block, length + 16, Code("data"));
    PutBig32(block, mime == "image/png" ? 14 : 13);
    PutBig32(block, 0);
    block.insert(block.end(), picture.begin(), picture.end());
    return;
  }
  const auto type = static_cast<uint32_t>(CTagMaps::sMaps->GetMp4Tag(pair.GetName()));
  if (type == 0) return;
  const char* text = pair.GetValue();
  // Text items: the '\xA9' types and the album artist's 'aART'.
  if ((type >> 24) == 0xA9 || type == Code("aART")) {
    // An item nests a 'data' atom, whose header, data type and one zero field take 16 bytes, in an
    // outer 8-byte header. A text of 4 bytes thus gives sizes 28 and 20; the terminating zero is
    // not stored.
    const auto length = uint32_t(std::strlen(text));
    Header(block, length + 24, type);
    Header(block, length + 16, Code("data"));
    PutBig32(block, 1);
    PutBig32(block, 0);
    block.insert(block.end(), text, text + length);
    return;
  }
  // atoi stops at the first non-digit, so "7/12" gives 7, and text without a leading number gives
  // 0. The mask keeps the value within the 16-bit field.
  const uint32_t number = uint32_t(std::atoi(text)) & 0xFFFF;
  std::vector<uint8_t> payload;
  if (type == Code("trkn")) {
    PutBig16(payload, 0);
    PutBig16(payload, number);
    PutBig32(payload, 0);
  } else if (type == Code("disk")) {
    PutBig16(payload, 0);
    PutBig16(payload, number);
    PutBig16(payload, 0);
  } else if (type == Code("gnre")) {
    PutBig16(payload, number);
  } else {
    // Any other numeric type has no known layout here and yields no item.
    return;
  }
  Header(block, uint32_t(payload.size() + 24), type);
  Header(block, uint32_t(payload.size() + 16), Code("data"));
  PutBig32(block, 0);
  PutBig32(block, 0);
  block.insert(block.end(), payload.begin(), payload.end());
}
