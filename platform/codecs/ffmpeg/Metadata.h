// A file's metadata as FFmpeg's demuxers give it (a dictionary of generic
// keys: "title", "artist", "album" ...), named the two ways the sources hand
// it on: under the three-letter frame ids the graph layer reads from
// IFilterTagSource ("TT2", "TP1", "TAL" ...), and as Windows Media header
// attributes ("Title", "Author", "WM/AlbumTitle" ...). Stateless; any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct AVDictionary;
struct AVFormatContext;

namespace codecs {

struct MetadataName {
  const char* key;    // FFmpeg's generic key
  const char* frame;  // the frame id
  const char* wm;     // the Windows Media attribute
};

// The row of a key, matched without regard to case against FFmpeg's key or
// the attribute name (an ASF file's names FFmpeg leaves as they are); null
// for a key outside the table.
const MetadataName* FindMetadataName(const char* key);

// The tags of a file, one per frame id (or attribute), in the order FFmpeg
// gives them: the container's first, then those of its first audio stream
// (Ogg and Opus keep them there), or of its first video stream when it has
// no audio, for names not yet given. Empty values are left out.
typedef std::vector<std::pair<std::string, std::string>> TagList;
TagList FrameTags(const AVFormatContext& format);
TagList WmTags(const AVFormatContext& format);

}  // namespace codecs
