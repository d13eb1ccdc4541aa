// Any bytes as a movie file that gets tags: the writer never makes a file
// that FFmpeg could open before and cannot open after, and never drops a
// byte of the movie. The platform's movie check is FFmpeg's MP4 demuxer here.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "corekit/persist/TagMaps.h"
#include "graphengine/graph/Mp4TagWriter.h"
#include "platform/quicktime/QuickTime.h"

namespace {

// Whether FFmpeg's MP4 demuxer opens the file and reads its streams.
bool Opens(const std::string& path) {
  const AVInputFormat* mp4 = av_find_input_format("mov");
  AVFormatContext* context = nullptr;
  if (avformat_open_input(&context, path.c_str(), mp4, nullptr) < 0) return false;
  bool ok = avformat_find_stream_info(context, nullptr) >= 0 && context->nb_streams > 0;
  avformat_close_input(&context);
  return ok;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

bool IsReadableMovieFile(const char* path) { return path && Opens(path); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CTagMaps maps;
  static const std::string folder = [] {
    av_log_set_level(AV_LOG_QUIET);
    char pattern[] = "/tmp/lyra-fuzz-mp4-XXXXXX";
    return std::string(::mkdtemp(pattern) ? pattern : "/tmp");
  }();
  const std::string path = folder + "/movie.mp4";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  const bool before = Opens(path);
  CLookupList tags;
  tags.AddLookup("TT2", "Été à Noël");
  tags.AddLookup("TP1", "Zoë");
  tags.AddLookup("TRK", "7");
  CMp4TagWriter writer;
  writer.WriteTags(tags, path.c_str());
  const std::vector<uint8_t> after = Bytes(path);
  if (before && !Opens(path)) std::abort();  // a readable movie made unreadable
  if (after.size() < size) std::abort();     // nothing of the movie is ever dropped
  std::remove(path.c_str());
  return 0;
}
