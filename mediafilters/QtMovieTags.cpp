/*
 * Maps each tag to a QuickTime type through the tag tables and stores it as text or as a packed
 * 16-bit number, and does the reverse on reading. Writing runs from WriteTags through WriteAll to
 * WriteTag. Reading first asks for the types the table lists, then, if the list is still empty,
 * parses the nested 'meta' bytes from ReadMetaItems down to ReadItem. WriteAll and ReadTags check
 * that the tables exist; the steps below them rely on that check.
 */
#include "mediafilters/QtMovieTags.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corekit/persist/CoverPicture.h"

namespace mediafilters {
namespace {

// The top byte is the first character: '\xA9nam' is 0xA96E616D and gives 0xA9, while 'trkn' gives
// 0x74.
bool IsText(OSType type) { return (type >> 24) == 0xA9; }

// Reads byte by byte, so neither alignment nor the host's byte order matters. The caller makes
// sure that four bytes are there.
uint32_t Big32(const uint8_t* bytes) {
  return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// A handle with these bytes; null when memory is short.
Handle HandleOf(const void* bytes, size_t length) {
  Handle handle = NewHandle(int32_t(length));
  // An empty value still yields a valid handle of size 0, which the caller disposes like the
  // others.
  if (handle && length) std::memcpy(*handle, bytes, length);
  return handle;
}

}  // namespace

// atoi stops at the first character that is no digit, so "3/12" for 'trkn' gives 3 and the bytes 0
// 0 0 3 0 0 0 0. Text without a number is stored as 0.
std::vector<uint8_t> EncodeQtNumber(OSType type, const char* text) {
  const auto n = uint16_t(std::atoi(text ? text : ""));
  const uint8_t hi = uint8_t(n >> 8), lo = uint8_t(n);
  if (type == QtFourCC("trkn")) return {0, 0, hi, lo, 0, 0, 0, 0};
  if (type == QtFourCC("disk")) return {0, 0, hi, lo, 0, 0};
  if (type == QtFourCC("gnre")) return {hi, lo};
  return {};
}

// Inverse of EncodeQtNumber: a 'trkn' payload 0 0 1 44 0 0 0 0 gives 1 * 256 + 44, so "300". Bytes
// after the number are ignored.
std::string DecodeQtNumber(OSType type, const uint8_t* bytes, size_t length) {
  size_t at = 0, need = 0;
  if (type == QtFourCC("trkn") || type == QtFourCC("disk")) at = 2, need = 4;
  if (type == QtFourCC("gnre")) at = 0, need = 2;
  // need is still 0 for a type without a number, so this one test turns away both unknown types
  // and short data.
  if (!need || length < need) return {};
  return std::to_string((unsigned(bytes[at]) << 8) | bytes[at + 1]);
}

void CQtMovieTagWriter::WriteTags(CLookupList& tags, Movie movie) {
  if (tags.GetLookupCount() == 0) return;
  if (UserData userData = GetMovieUserData(movie)) WriteAll(tags, userData);
}

void CQtMovieTagWriter::WriteAll(CLookupList& tags, UserData userData) {
  if (!CTagMaps::sMaps) return;
  // Text is filed under a region code; ReadTags asks with the same system value.
  const auto region = int16_t(GetScriptManagerVariable(smRegionCode));
  for (int i = 0; i < tags.GetLookupCount(); ++i)
    if (CTextPair* tag = tags.GetLookup(i)) WriteTag(*tag, userData, region);
}

void CQtMovieTagWriter::WriteTag(CTextPair& tag, UserData userData, int16_t region) {
  const auto type = OSType(CTagMaps::sMaps->GetQtTag(tag.GetName()));
  // A name without a QuickTime type is skipped, and the other tags are still written.
  if (type == 0) return;
  const char* value = tag.GetValue();
  if (IsText(type)) {
    if (Handle text = HandleOf(value, std::strlen(value))) {
      AddUserDataText(userData, text, type, 1, region);
      // The user data holds its own copy, so the handle is ours to dispose of.
      DisposeHandle(text);
    }
    return;
  }
  const std::vector<uint8_t> bytes = EncodeQtNumber(type, value);
  if (bytes.empty()) return;
  if (Handle data = HandleOf(bytes.data(), bytes.size())) {
    AddUserData(userData, data, type);
    DisposeHandle(data);
  }
}

void CQtMovieTagReader::ReadTags(CLookupList& tags, Movie movie) {
  // Cleared before the checks, so an early return leaves an empty list and no tags of an earlier
  // movie.
  tags.Reset();
  if (!CTagMaps::sMaps) return;
  UserData userData = GetMovieUserData(movie);
  if (!userData) return;
  ReadAll(tags, userData, int16_t(GetScriptManagerVariable(smRegionCode)));
  if (tags.GetLookupCount() == 0) ReadMetaItems(tags, userData);
}

// Movie files written by FFmpeg put their artist in '\xA9ART', the type the
// table reads as the album artist: with no artist ('\xA9aut') given, that
// text is the artist as well (and stays the album artist).
void CQtMovieTagReader::ReadAll(CLookupList& tags, UserData userData, int16_t region) {
  // The table drives the loop, so user data of a type it does not list is not read here.
  for (int i = 0; i < CTagMaps::sMaps->GetQtTagCount(); ++i)
    if (CTextPair* mapping = CTagMaps::sMaps->GetQtTag(i)) ReadTag(tags, *mapping, userData, region);
  // \251 is 0xA9 in octal. A hex escape would also swallow the 'a' that follows, as it has no
  // length limit.
  const std::string artist = CTagMaps::sMaps->GetTagFromQt(LONG(QtFourCC("\251aut")));
  const std::string albumArtist = CTagMaps::sMaps->GetTagFromQt(LONG(QtFourCC("\251ART")));
  if (artist.empty() || albumArtist.empty()) return;
  const char* given = tags.GetValue(artist.c_str());
  const char* album = tags.GetValue(albumArtist.c_str());
  if ((given && *given) || !album || !*album) return;
  // Copied first, because the pointer may refer to text inside the list that AddLookup changes.
  const std::string text = album;
  tags.AddLookup(artist.c_str(), text.c_str());
}

void CQtMovieTagReader::ReadTag(CLookupList& tags, CTextPair& mapping, UserData userData, int16_t region) {
  const auto type = OSType(mapping.GetFourccName());
  // The size is only a start: the user data calls resize the handle to fit what they return.
  Handle data = NewHandle(4);
  if (!data) return;
  if (IsText(type)) {
    // The handle's text has no terminator, so its length comes from the handle size.
    if (GetUserDataText(userData, data, type, 1, region) == noErr)
      tags.AddLookup(mapping.GetValue(), std::string(*data, size_t(GetHandleSize(data))).c_str());
  } else if (GetUserData(userData, data, type, 1) == noErr) {
    const std::string value =
        DecodeQtNumber(type, reinterpret_cast<const uint8_t*>(*data), size_t(GetHandleSize(data)));
    tags.AddLookup(mapping.GetValue(), value.c_str());
  }
  DisposeHandle(data);
}

void CQtMovieTagReader::ReadMetaItems(CLookupList& tags, UserData userData) {
  const int16_t count = CountUserDataType(userData, QtFourCC("meta"));
  // User data items are counted from 1, not 0.
  for (int16_t i = 1; i <= count; ++i) {
    Handle data = NewHandle(4);
    if (!data) return;
    if (GetUserData(userData, data, QtFourCC("meta"), i) == noErr)
      ReadMetaItem(tags, reinterpret_cast<const uint8_t*>(*data), size_t(GetHandleSize(data)));
    DisposeHandle(data);
  }
}

// Children are walked by their sizes; a size below 8, or one that reaches
// past the parent, ends the walk.
void CQtMovieTagReader::ReadMetaItem(CLookupList& tags, const uint8_t* bytes, size_t length) {
  // The first four bytes are version and flags; the children begin after them.
  if (length < 4 || Big32(bytes) != 0) return;
  for (size_t at = 4; at + 8 <= length;) {
    const size_t size = Big32(bytes + at);
    // Comparing with the rest, length - at, cannot overflow as at + size could. With length 100
    // and at 4, a child may take up to 96 bytes.
    if (size < 8 || size > length - at) return;
    if (Big32(bytes + at + 4) == QtFourCC("ilst")) ReadItemList(tags, bytes + at + 8, size - 8);
    at += size;
  }
}

void CQtMovieTagReader::ReadItemList(CLookupList& tags, const uint8_t* bytes, size_t length) {
  for (size_t at = 0; at + 8 <= length;) {
    const size_t size = Big32(bytes + at);
    if (size < 8 || size > length - at) return;
    // The item goes on with its own 8-byte header, so the offsets in ReadItem count from the
    // item's size field.
    ReadItem(tags, bytes + at, size);
    at += size;
  }
}

// Layout: item size at 0, type at 4, inner size at 8, 'data' at 12, indicator in the byte at 19,
// value from 24. An item with the text "Abc" is 27 bytes long, and 27 - 24 leaves 3.
void CQtMovieTagReader::ReadItem(CLookupList& tags, const uint8_t* item, size_t length) {
  if (length < 24) return;
  const auto type = OSType(Big32(item + 4));
  if (type == QtFourCC("covr")) {
    // The first picture that encodes wins; later ones are passed over.
    if (Big32(item + 12) != QtFourCC("data") || tags.Find(UCoverPicture::kTag)) return;
    const std::string cover = UCoverPicture::Encode(item + 24, length - 24);
    if (!cover.empty()) tags.AddLookup(UCoverPicture::kTag, cover.c_str());
    return;
  }
  // The item list is the MPEG-4 form: its types are read as MPEG-4 items
  // first (a '\xA9ART' item is the artist there).
  const char* name = CTagMaps::sMaps->GetTagFromMp4(LONG(type));
  if (!name || !*name) name = CTagMaps::sMaps->GetTagFromQt(LONG(type));
  if (!name || !*name) return;
  if (Big32(item + 12) != QtFourCC("data")) return;
  // 1 marks text; 0 marks a value whose form follows from the item type, here a number. Items with
  // other indicators are dropped.
  const uint8_t indicator = item[19];
  const std::string key = name;  // the table's text buffer may be reused
  if (indicator == 1) {
    tags.AddLookup(key.c_str(), std::string(reinterpret_cast<const char*>(item + 24), length - 24).c_str());
  } else if (indicator == 0) {
    tags.AddLookup(key.c_str(), DecodeQtNumber(type, item + 24, length - 24).c_str());
  }
}

}  // namespace mediafilters
