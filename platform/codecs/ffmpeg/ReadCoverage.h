// How far the read of a file got, against what its container's index lists:
// a movie (MP4, MOV, 3GP ...) or an AVI whose index lists samples past the
// last packet read was cut after its index was written, and its read ended
// early rather than at the file's end. Containers without such an index
// end where their data ends. Header only: the demux and the movie reader
// each read with FFmpeg of their own. One reader's thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace codecs {

class CReadCoverage {
 public:
  explicit CReadCoverage(const AVFormatContext* format)
      : mIndexed(ListsEverySample(format)), mMarks(format->nb_streams) {}

  // A packet read from the file.
  void Note(const AVPacket& packet) {
    if (packet.stream_index < 0 || static_cast<size_t>(packet.stream_index) >= mMarks.size()) return;
    SMark& mark = mMarks[static_cast<size_t>(packet.stream_index)];
    if (packet.dts != AV_NOPTS_VALUE) mark.dts = std::max(mark.dts, packet.dts);
    mark.pos = std::max(mark.pos, packet.pos);
  }

  // The read ended with the index of the stream listing a sample it never
  // reached (samples the index drops, as an edit list's, do not count).
  bool StopsShort(AVFormatContext* format, int stream) const {
    if (!mIndexed || stream < 0 || static_cast<unsigned>(stream) >= format->nb_streams ||
        static_cast<size_t>(stream) >= mMarks.size())
      return false;
    AVStream* s = format->streams[stream];
    const SMark& mark = mMarks[static_cast<size_t>(stream)];
    for (int i = avformat_index_get_entries_count(s) - 1; i >= 0; --i) {
      const AVIndexEntry* entry = avformat_index_get_entry(s, i);
      if (!entry || (entry->flags & AVINDEX_DISCARD_FRAME)) continue;
      return mark.dts < entry->timestamp && mark.pos < entry->pos;
    }
    return false;
  }

 private:
  // Containers whose index, read at the open, lists every sample.
  static bool ListsEverySample(const AVFormatContext* format) {
    const char* name = format->iformat ? format->iformat->name : nullptr;
    return name && (std::strncmp(name, "mov,", 4) == 0 || std::strcmp(name, "avi") == 0);
  }

  struct SMark {
    int64_t dts = INT64_MIN;
    int64_t pos = -1;
  };
  bool mIndexed;
  std::vector<SMark> mMarks;
};

}  // namespace codecs
