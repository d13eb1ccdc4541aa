/*
 * Renames the metadata of FFmpeg's demuxers through one static table. FrameTags and WmTags differ
 * only in the flag they hand to Tags, which picks the dictionaries; Collect walks each one and
 * asks FindMetadataName for the row with the new name. Nothing is kept between calls.
 */
#include "platform/codecs/ffmpeg/Metadata.h"

#include <strings.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace codecs {

namespace {

// Keys FFmpeg's demuxers use, first the one a name translates back to.
const MetadataName kNames[] = {
    {"title", "TT2", "Title"},
    {"artist", "TP1", "Author"},
    {"author", "TP1", "Author"},
    {"album", "TAL", "WM/AlbumTitle"},
    {"product", "TAL", "WM/AlbumTitle"},  // an AVI's INFO list names the album so
    {"album_artist", "TP2", "WM/AlbumArtist"},
    {"comment", "COM", "Description"},
    {"description", "COM", "Description"},
    {"composer", "TCM", "WM/Composer"},
    {"conductor", "TP3", "WM/Conductor"},
    {"genre", "TCO", "WM/Genre"},
    {"date", "TYE", "WM/Year"},
    {"year", "TYE", "WM/Year"},
    {"track", "TRK", "WM/TrackNumber"},
    {"disc", "TPA", "WM/PartOfSet"},
    {"copyright", "TCR", "Copyright"},
    {"publisher", "TPB", "WM/Publisher"},
    {"language", "TLA", "WM/Language"},
    {"grouping", "TT1", "WM/ContentGroupDescription"},
    {"lyricist", "TXT", "WM/Writer"},
};

bool Has(const TagList& tags, const std::string& name) {
  for (const auto& tag : tags)
    if (tag.first == name) return true;
  return false;
}

// Several keys share an id, so the first value found keeps it: once "artist" has given TP1, an
// "author" entry is dropped. Tags relies on this when it collects the container before a stream.
void Collect(const AVDictionary* dict, bool wm, TagList* tags) {
  const AVDictionaryEntry* entry = nullptr;
  // The empty key with this flag matches every entry; passing the last entry back in continues the
  // walk.
  while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
    const MetadataName* name = FindMetadataName(entry->key);
    if (!name || !entry->value || !*entry->value) continue;
    const std::string id = wm ? name->wm : name->frame;
    if (!Has(*tags, id)) tags->emplace_back(id, entry->value);
  }
}

TagList Tags(const AVFormatContext& format, bool wm) {
  TagList tags;
  Collect(format.metadata, wm, &tags);
  for (const AVMediaType type : {AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_VIDEO}) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
      if (format.streams[i]->codecpar->codec_type != type) continue;
      Collect(format.streams[i]->metadata, wm, &tags);
      // Returns even if this stream added nothing, so a video stream is read only when there is no
      // audio stream.
      return tags;
    }
  }
  return tags;
}

}  // namespace

const MetadataName* FindMetadataName(const char* key) {
  if (!key) return nullptr;
  // The first match wins: "description" already matches the "comment" row by its attribute, which
  // gives the same two names.
  for (const MetadataName& name : kNames)
    if (!strcasecmp(key, name.key) || !strcasecmp(key, name.wm)) return &name;
  return nullptr;
}

TagList FrameTags(const AVFormatContext& format) { return Tags(format, false); }
TagList WmTags(const AVFormatContext& format) { return Tags(format, true); }

}  // namespace codecs
