// Movies: opened files, their user data, and writing the user data back.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>

#include "platform/quicktime/internal.h"
#include "platform/win32/files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quicktime {
namespace {

// The descriptor behind one open input. OpenInput allocates it and hands it to the I/O context as
// the opaque pointer, ReadFile and SeekInput get it back from there, and CloseInput closes and
// deletes it.
struct InputFile {
  int fd = -1;
};

// Read callback of the input's I/O context. read() reports the end of the file as 0 bytes, but the
// library expects AVERROR_EOF there, so the two are translated; a short read is passed on as it
// is.
int ReadFile(void* opaque, uint8_t* buffer, int size) {
  const ssize_t got = ::read(static_cast<InputFile*>(opaque)->fd, buffer, size_t(size));
  if (got < 0) return AVERROR(EIO);
  return got == 0 ? AVERROR_EOF : int(got);
}

// Seek callback of the input's I/O context. The library may add AVSEEK_FORCE to `whence`, a bit
// that lseek does not know, so it is masked off before both uses.
int64_t SeekInput(void* opaque, int64_t offset, int whence) {
  const int fd = static_cast<InputFile*>(opaque)->fd;
  if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) {
    // A size query must leave the read position alone, so the position is saved, the end is
    // measured by seeking there, and the position is put back.
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, here, SEEK_SET);
    return end;
  }
  const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(EIO) : at;
}

}  // namespace

// Reads a big-endian 32-bit number, so 00 00 00 1C gives 28. The bytes are widened to uint32_t
// before the shift because a first byte of 0x80 or more would run into the sign bit of an int. The
// caller must have four bytes at `p`.
uint32_t Big32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Opens a file through callbacks of our own. On success *format is to be released with CloseInput,
// since avformat_close_input alone would leave the I/O context, its buffer and the descriptor
// behind. On failure *format is null and nothing stays open. A file in which no stream is found
// counts as a failure.
bool OpenInput(const std::string& path, AVFormatContext** format) {
  *format = nullptr;
  auto* file = new InputFile;
  file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file->fd < 0) {
    delete file;
    return false;
  }
  auto* buffer = static_cast<unsigned char*>(av_malloc(65536));
  AVIOContext* io = avio_alloc_context(buffer, 65536, 0, file, ReadFile, nullptr, SeekInput);
  AVFormatContext* context = avformat_alloc_context();
  if (!io || !context) {
    // Either allocation may have failed. The I/O context does not free its buffer, so the buffer
    // is released separately, and the free functions used here accept null.
    av_free(buffer);
    avio_context_free(&io);
    avformat_free_context(context);
    ::close(file->fd);
    delete file;
    return false;
  }
  context->pb = io;
  // Marks `pb` as ours, so that closing the format context does not try to close it too.
  context->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_open_input(&context, nullptr, nullptr, nullptr) < 0 || avformat_find_stream_info(context, nullptr) < 0 ||
      context->nb_streams == 0) {
    // avformat_open_input frees the context and nulls the pointer when it fails; the context is
    // still there only if a later condition failed.
    if (context) avformat_close_input(&context);
    // Freed through io->buffer and not `buffer`, because the library may have replaced the buffer
    // while probing the format.
    av_freep(&io->buffer);
    avio_context_free(&io);
    ::close(file->fd);
    delete file;
    return false;
  }
  *format = context;
  return true;
}

// Undoes OpenInput; a null *format is ignored. The I/O context and the InputFile are fetched first
// because avformat_close_input frees the format context that leads to them and nulls *format.
void CloseInput(AVFormatContext** format) {
  if (!*format) return;
  AVIOContext* io = (*format)->pb;
  auto* file = static_cast<InputFile*>(io->opaque);
  avformat_close_input(format);
  av_freep(&io->buffer);
  avio_context_free(&io);
  ::close(file->fd);
  delete file;
}

}  // namespace quicktime

// Tells whether OpenInput accepts the file. The packets are not walked to the end as ReadTracks
// does, so a file that passes here can still be refused by NewMovieFromFile when it is cut short.
bool IsReadableMovieFile(const char* path) {
  AVFormatContext* format = nullptr;
  if (!path || !quicktime::OpenInput(path, &format)) return false;
  quicktime::CloseInput(&format);
  return true;
}

namespace quicktime {

// Atoms are walked by their 32-bit sizes (1: a 64-bit size follows; 0: to
// the end); a size below the header, or one past its parent, ends the walk.
bool ReadUserDataAtoms(const std::string& path, std::vector<UserItem>* items) {
  // The result says whether a movie atom was read, not whether it held items. False leaves the
  // list empty and makes NewMovieFromFile turn to ImportUserData; true with an empty list means a
  // movie without user data, and no tags are imported.
  items->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const uint64_t fileSize = uint64_t(in.tellg());
  uint64_t at = 0;
  while (at + 8 <= fileSize) {
    uint8_t header[16];
    in.seekg(std::streamoff(at));
    if (!in.read(reinterpret_cast<char*>(header), 8)) return false;
    uint64_t size = Big32(header);
    const uint32_t type = Big32(header + 4);
    uint64_t headerSize = 8;
    if (size == 1) {
      if (!in.read(reinterpret_cast<char*>(header + 8), 8)) return false;
      // The 64-bit size stands after the type and counts all 16 header bytes, so the body is size
      // - 16 long.
      size = (uint64_t(Big32(header + 8)) << 32) | Big32(header + 12);
      headerSize = 16;
    } else if (size == 0) {
      size = fileSize - at;
    }
    // The lower bound keeps size - headerSize from wrapping below zero and makes the walk advance
    // by at least 8 bytes a step.
    if (size < headerSize || at + size > fileSize) return false;
    if (type == QtFourCC("moov")) {
      constexpr uint64_t kLargestMovieAtom = 64u << 20;
      // The body is loaded into memory whole, so its size is capped at 64 MiB (67,108,864 bytes);
      // a larger atom is treated like a file without one.
      if (size > kLargestMovieAtom) return false;
      std::vector<uint8_t> moov(size_t(size - headerSize));
      // No seek is needed: the stream stands just after the 8 or 16 header bytes that were read
      // last.
      if (!in.read(reinterpret_cast<char*>(moov.data()), std::streamsize(moov.size()))) return false;
      for (size_t c = 0; c + 8 <= moov.size();) {
        const size_t childSize = Big32(&moov[c]);
        // Inside the movie atom only plain 32-bit sizes are followed. The special sizes 0 and 1
        // are below 8 and end the walk, and the items found so far are kept.
        if (childSize < 8 || c + childSize > moov.size()) break;
        if (Big32(&moov[c + 4]) == QtFourCC("udta")) {
          // Items start after the 8-byte header of the user data atom. With a 28-byte atom and one
          // 20-byte item, `u` goes from c + 8 to c + 28 and the loop ends. A closing word of four
          // zero bytes ends it as well, being too short for an item header.
          for (size_t u = c + 8; u + 8 <= c + childSize;) {
            const size_t itemSize = Big32(&moov[u]);
            if (itemSize < 8 || u + itemSize > c + childSize) break;
            // The item keeps its type and its payload without the 8-byte header; AppendUserData
            // puts the header back when writing. A 20-byte item is stored as 12 bytes.
            items->push_back({Big32(&moov[u + 4]), {moov.begin() + long(u + 8), moov.begin() + long(u + itemSize)}});
            u += itemSize;
          }
        }
        c += childSize;
      }
      return true;
    }
    at += size;
  }
  return false;
}

namespace {

// FFmpeg's keys and the movie codes of their text items.
constexpr struct {
  // Compared without regard to case. Two keys may share a code, as "artist" and "author" do; the
  // one met first in the dictionary then supplies the item.
  const char* key;
  OSType code;
} kImportedKeys[] = {
    {"title", 0xA96E616D},         // '\xA9nam'
    {"artist", 0xA9617574},        // '\xA9aut'
    {"author", 0xA9617574},        // an AIFF's AUTH chunk
    {"album", 0xA9616C62},         // '\xA9alb'
    {"album_artist", 0xA9415254},  // '\xA9ART'
    {"genre", 0xA967656E},         // '\xA9gen'
    {"date", 0xA9646179},          // '\xA9day'
    {"track", 0xA974726B},         // '\xA9trk'
    {"comment", 0xA9636D74},       // '\xA9cmt'
    {"composer", 0xA9636F6D},      // '\xA9com'
    {"copyright", 0xA9637079},     // '\xA9cpy'
};

// Turns the tags of one dictionary into text items. An empty key with AV_DICT_IGNORE_SUFFIX
// matches every entry, so the loop visits the whole dictionary. Keys without a row in the table
// are dropped.
void ImportDictionary(const AVDictionary* dict, std::vector<UserItem>* items) {
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
    const size_t length = entry->value ? std::strlen(entry->value) : 0;
    // The length field of a text item has 16 bits, so a longer text is left out as a whole, as is
    // an empty one.
    if (length == 0 || length > 0xFFFF) continue;
    for (const auto& name : kImportedKeys) {
      if (strcasecmp(entry->key, name.key) != 0) continue;
      // A type already in the list is left alone, which is what gives the dictionary imported
      // first its precedence.
      if (std::none_of(items->begin(), items->end(), [&](const UserItem& item) { return item.type == name.code; })) {
        // Text layout: a big-endian length, two bytes of language left at zero, then the
        // characters without a terminator. "Hello" becomes 00 05 00 00 48 65 6C 6C 6F, the form
        // GetUserDataText reads.
        std::vector<uint8_t> text{uint8_t(length >> 8), uint8_t(length), 0, 0};
        text.insert(text.end(), entry->value, entry->value + length);
        items->push_back({name.code, std::move(text)});
      }
      break;
    }
  }
}

}  // namespace

// The container's tags go first and win over those of the first audio stream. The stream has to be
// asked too because formats such as Ogg keep their tags there.
void ImportUserData(const AVFormatContext& format, std::vector<UserItem>* items) {
  items->clear();
  ImportDictionary(format.metadata, items);
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    if (format.streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    ImportDictionary(format.streams[i]->metadata, items);
    break;
  }
}

}  // namespace quicktime

// Movie files: reference numbers of the paths opened, with their permission.
namespace {

// What a reference number stands for. No descriptor is kept: each operation opens the path again,
// so the file must still be there when it runs.
struct OpenFile {
  std::string path;
  int8_t permission;
};
// Guards gFiles and gNextRef.
std::mutex gFilesLock;
std::map<int16_t, OpenFile> gFiles;
int16_t gNextRef = 1;
// Kept per thread, so GetMoviesError reports the last result set on the calling thread. Reading it
// does not clear it.
thread_local OSErr gMoviesError = noErr;

// Copies the entry out, so that the caller can go on with it after the lock is released, even if
// another thread closes the reference.
bool FindFile(int16_t ref, OpenFile* file) {
  std::lock_guard lock(gFilesLock);
  auto it = gFiles.find(ref);
  if (it == gFiles.end()) return false;
  *file = it->second;
  return true;
}

// The muxer that writes a file of the same family as the one read: by its
// 'ftyp' brand.
const char* MuxerFor(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t header[12] = {};
  // Files of fewer than 12 bytes and files that do not begin with an 'ftyp' atom, as older
  // QuickTime movies do not, are taken for the "mov" family.
  if (!in.read(reinterpret_cast<char*>(header), 12)) return "mov";
  if (quicktime::Big32(header + 4) != QtFourCC("ftyp")) return "mov";
  const OSType brand = quicktime::Big32(header + 8);
  if (brand == QtFourCC("qt  ")) return "mov";
  // The last character of these brands is a version, so it is shifted away: "3gp5" and "3gp " both
  // leave 0x336770.
  if ((brand >> 8) == (QtFourCC("3gp ") >> 8) || (brand >> 8) == (QtFourCC("3g2 ") >> 8)) return "3gp";
  if (brand == QtFourCC("M4V ") || brand == QtFourCC("M4A ") || brand == QtFourCC("M4VP") || brand == QtFourCC("M4VH"))
    return "ipod";
  return "mp4";
}

}  // namespace

OSErr GetMoviesError() { return gMoviesError; }
void quicktime::SetMoviesError(OSErr error) { gMoviesError = error; }

int16_t quicktime::AddFileReference(const std::string& path, int8_t permission) {
  std::lock_guard lock(gFilesLock);
  // References stay positive. After 32767 the 16-bit counter turns negative, and the next call
  // starts again from 1.
  if (gNextRef <= 0) gNextRef = 1;
  const int16_t ref = gNextRef++;
  gFiles[ref] = {path, permission};
  return ref;
}

// Both outputs are left as they were when the reference is unknown.
bool quicktime::FileOfReference(int16_t ref, std::string* path, int8_t* permission) {
  OpenFile file;
  if (!FindFile(ref, &file)) return false;
  *path = file.path;
  *permission = file.permission;
  return true;
}

OSErr OpenMovieFile(const FSSpec* file, int16_t* refNum, int8_t permission) {
  if (!file || !refNum) return gMoviesError = paramErr;
  // The path may fill its array with no terminating zero, so its length is bounded by the array's
  // size.
  const std::string path(file->path, strnlen(file->path, sizeof(file->path)));
  // Asking to write requires read access as well, because UpdateMovieResource reads the old file
  // while writing the new one. Missing permission is reported as fnfErr, the same as a missing
  // file.
  const int mode = (permission & fsWrPerm) ? (R_OK | W_OK) : R_OK;
  if (path.empty() || ::access(path.c_str(), mode) != 0) return gMoviesError = fnfErr;
  *refNum = quicktime::AddFileReference(path, permission);
  return gMoviesError = noErr;
}

// Forgets the reference only. A movie made from it has its own copy of the path and stays usable.
OSErr CloseMovieFile(int16_t refNum) {
  std::lock_guard lock(gFilesLock);
  return gMoviesError = gFiles.erase(refNum) ? noErr : paramErr;
}

// Builds a movie from the file behind a reference. *movie stays null unless everything succeeds,
// and the input opened here is closed before returning; later reading opens the file again by the
// record's path.
OSErr NewMovieFromFile(Movie* movie, int16_t refNum, int16_t* resId, unsigned char*, int16_t, Boolean* changed) {
  if (!movie) return gMoviesError = paramErr;
  *movie = nullptr;
  if (changed) *changed = 0;
  OpenFile file;
  if (!FindFile(refNum, &file)) return gMoviesError = paramErr;
  AVFormatContext* input = nullptr;
  if (!quicktime::OpenInput(file.path, &input)) return gMoviesError = invalidMovie;
  auto* record = new MovieRecord;
  record->path = file.path;
  // The duration comes in microseconds and is kept in 600ths of a second: 2,500,000 gives 1500. It
  // must be set before ReadTracks, which falls back on it for streams that state no duration. An
  // unknown duration is negative and is skipped.
  if (input->duration > 0) record->duration = TimeValue(std::llround(double(input->duration) / AV_TIME_BASE * 600));
  const bool whole = quicktime::ReadTracks(record, input);
  if (!whole) {  // cut short of what its index lists
    quicktime::CloseInput(&input);
    delete record;
    return gMoviesError = invalidMovie;
  }
  // The raw items are preferred because they keep types that have no tag name, and these can then
  // be written back. Tags are imported only if no movie atom could be read.
  if (!quicktime::ReadUserDataAtoms(file.path, &record->userData.items))
    quicktime::ImportUserData(*input, &record->userData.items);
  quicktime::CloseInput(&input);
  if (resId) *resId = 0;
  *movie = record;
  return gMoviesError = noErr;
}

Movie NewMovie(int32_t) { return new (std::nothrow) MovieRecord; }
TimeValue GetMovieDuration(Movie movie) { return movie ? movie->duration : 0; }
TimeScale GetMovieTimeScale(Movie movie) { return movie ? movie->timeScale : 0; }
// Points into the movie, so it is valid only as long as the movie is.
UserData GetMovieUserData(Movie movie) { return movie ? &movie->userData : nullptr; }

// MuxFile

namespace quicktime {
namespace {

// Write callback of the output. `size` is the furthest position written and not the current one,
// because a muxer goes back to patch fields: after 1000 bytes, going back to 40 and writing 8
// leaves it at 1000.
int WriteMux(void* opaque, uint8_t* bytes, int length) {
  auto* out = static_cast<MuxFile*>(opaque);
  if (!out->file.Write(bytes, size_t(length))) return AVERROR(EIO);
  out->size = std::max(out->size, out->file.Position());
  return length;
}

// Seek callback of the output. A size query is answered from `size` without moving the file, and a
// target before the start is refused.
int64_t SeekMux(void* opaque, int64_t offset, int whence) {
  auto* out = static_cast<MuxFile*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return out->size;
  const long long to = whence == SEEK_CUR   ? out->file.Position() + offset
                       : whence == SEEK_END ? out->size + offset
                                            : offset;
  return to >= 0 && out->file.Seek(to) ? to : AVERROR(EIO);
}

}  // namespace

// Does not flush: bytes still in the buffer are lost unless Flush or Commit ran before. The buffer
// is freed first because the context does not free it.
MuxFile::~MuxFile() {
  if (io) {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
}

// The I/O context keeps `this` as its opaque pointer, so the object must not be moved or copied
// once it is open.
bool MuxFile::Open(const std::string& path) {
  if (!file.Open(path)) return false;
  auto* buffer = static_cast<unsigned char*>(av_malloc(65536));
  io = buffer ? avio_alloc_context(buffer, 65536, 1, this, nullptr, WriteMux, SeekMux) : nullptr;
  if (!io) {
    av_free(buffer);
    file.Abandon();
    return false;
  }
  return true;
}

// avio_flush returns nothing; a failed write is remembered in io->error, so this also reports
// failures of earlier writes.
bool MuxFile::Flush() {
  avio_flush(io);
  return io->error == 0;
}

bool MuxFile::Commit() { return Flush() && file.Commit(); }

// Adds a user data atom to the end of the movie atom, which must be the last atom of the file and
// start at `movieStart`. It writes directly to the file, past the I/O buffer, so that buffer must
// be flushed beforehand and no more may be written through it.
bool AppendUserData(MuxFile& out, long long movieStart, const std::vector<UserItem>& items) {
  if (items.empty()) return true;
  auto put32 = [](std::vector<uint8_t>& to, size_t at, uint32_t value) {
    to[at] = uint8_t(value >> 24);
    to[at + 1] = uint8_t(value >> 16);
    to[at + 2] = uint8_t(value >> 8);
    to[at + 3] = uint8_t(value);
  };
  // Eight bytes are held for the atom's own header and filled in after the loop, when the total
  // size is known.
  std::vector<uint8_t> block(8);
  for (const auto& item : items) {
    const size_t at = block.size();
    block.resize(at + 8);
    put32(block, at, uint32_t(item.data.size() + 8));
    put32(block, at + 4, item.type);
    block.insert(block.end(), item.data.begin(), item.data.end());
  }
  put32(block, 0, uint32_t(block.size()));
  put32(block, 4, QtFourCC("udta"));
  const long long end = out.size;
  // The movie atom grows by the block. With a start of 1000, an end of 1500 and one item of 12
  // bytes, the item takes 20, the block 28, and the size field becomes 528. The field has 32 bits,
  // so a larger total is refused.
  const uint64_t movieSize = uint64_t(end - movieStart) + block.size();
  if (movieSize > 0xFFFFFFFFu) return false;
  std::vector<uint8_t> sizeField(4);
  put32(sizeField, 0, uint32_t(movieSize));
  if (!out.file.Seek(end) || !out.file.Write(block.data(), block.size()) || !out.file.Seek(movieStart) ||
      !out.file.Write(sizeField.data(), 4))
    return false;
  out.size = end + (long long)block.size();
  return true;
}

// The muxer writes the movie atom last: it starts where the media ended.
bool FinishMovieFile(MuxFile& target, AVFormatContext* output, const std::vector<UserItem>& items) {
  // Writing a null packet drains those held back for interleaving. Without this and the flush,
  // `size` would fall short of the end of the media and movieStart would be wrong.
  if (av_interleaved_write_frame(output, nullptr) < 0 || !target.Flush()) return false;
  const long long movieStart = target.size;
  // The trailer has to reach the file before AppendUserData seeks in it and patches the movie
  // atom's size.
  if (av_write_trailer(output) < 0 || !target.Flush()) return false;
  return AppendUserData(target, movieStart, items) && target.Commit();
}

}  // namespace quicktime

// The streams are copied into a new file of the same family, with the
// movie's user data as it stands (the entries as stored, 'meta' included);
// the new file replaces the old one only when complete.
OSErr UpdateMovieResource(Movie movie, int16_t refNum, int16_t, const unsigned char*) {
  if (!movie) return gMoviesError = invalidMovie;
  OpenFile file;
  // The media is taken from the file behind this reference, while the user data written is that of
  // `movie`. The reference must have been opened for writing.
  if (!FindFile(refNum, &file) || !(file.permission & fsWrPerm)) return gMoviesError = paramErr;
  AVFormatContext* input = nullptr;
  if (!quicktime::OpenInput(file.path, &input)) return gMoviesError = invalidMovie;
  AVFormatContext* output = nullptr;
  quicktime::MuxFile target;
  OSErr result = ioErr;
  // A single pass whose breaks lead to the shared cleanup below, with `result` still ioErr.
  do {
    if (avformat_alloc_output_context2(&output, nullptr, MuxerFor(file.path), nullptr) < 0) break;
    if (!target.Open(file.path)) break;
    output->pb = target.io;
    output->flags |= AVFMT_FLAG_CUSTOM_IO;
    bool streams = true;
    for (unsigned i = 0; i < input->nb_streams && streams; ++i) {
      AVStream* out = avformat_new_stream(output, nullptr);
      // One output stream is made for each input stream, in the same order, so a packet's
      // stream_index is valid on both sides.
      streams = out && avcodec_parameters_copy(out->codecpar, input->streams[i]->codecpar) >= 0;
      if (streams) {
        // A zero tag lets the muxer choose its own; the tag of the source container may not be one
        // it accepts.
        out->codecpar->codec_tag = 0;
        // Only a wish: avformat_write_header may choose another time base, which is why packets
        // are rescaled afterwards from the values found in the streams.
        out->time_base = input->streams[i]->time_base;
      }
    }
    if (!streams) break;
    output->flags |= AVFMT_FLAG_BITEXACT;  // no user data of the muxer's own
    if (avformat_write_header(output, nullptr) < 0) break;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (ok && av_read_frame(input, packet) >= 0) {
      AVStream* in = input->streams[packet->stream_index];
      av_packet_rescale_ts(packet, in->time_base, output->streams[packet->stream_index]->time_base);
      // The byte position belongs to the old file, so it is marked as unknown.
      packet->pos = -1;
      // This call takes over the packet's data and leaves the packet blank for the next read.
      ok = av_interleaved_write_frame(output, packet) >= 0;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (ok && quicktime::FinishMovieFile(target, output, movie->userData.items)) result = noErr;
  } while (false);
  if (result != noErr) target.file.Abandon();
  // Freeing the output does not touch its `pb`; the I/O context belongs to `target`, whose
  // destructor runs later.
  if (output) avformat_free_context(output);
  quicktime::CloseInput(&input);
  return gMoviesError = result;
}

// User data: entries by type, in the order stored; indexes count from 1.
namespace {

// Finds the index-th item of a type. Counting starts at 1, so an index of 0 or less finds nothing.
// The pointer leads into the vector and is void once an item is added.
quicktime::UserItem* Nth(UserData userData, OSType type, int32_t index) {
  int32_t seen = 0;
  for (auto& item : userData->items)
    if (item.type == type && ++seen == index) return &item;
  return nullptr;
}

// Makes the handle exactly `length` bytes long and copies into it. SetHandleSize reports through
// MemError, and *data is read after it because resizing may move the block. Zero bytes are not
// copied, as an empty vector's data may be a null pointer.
OSErr Fill(Handle data, const uint8_t* bytes, size_t length) {
  SetHandleSize(data, int32_t(length));
  if (MemError() != noErr) return memFullErr;
  if (length) std::memcpy(*data, bytes, length);
  return noErr;
}

}  // namespace

// Returns the stored bytes as they are, including the 4-byte header of a text item. A null handle
// turns the call into a test of whether the item exists.
OSErr GetUserData(UserData userData, Handle data, OSType type, int32_t index) {
  if (!userData) return paramErr;
  quicktime::UserItem* item = Nth(userData, type, index);
  if (!item) return -2026;  // userDataItemNotFound
  return data ? Fill(data, item->data.data(), item->data.size()) : noErr;
}

// Appends a copy of the handle's bytes, even if items of that type exist. No text header is added,
// so text meant for GetUserDataText has to go through AddUserDataText.
OSErr AddUserData(UserData userData, Handle data, OSType type) {
  if (!userData || !data) return paramErr;
  auto* bytes = reinterpret_cast<const uint8_t*>(*data);
  userData->items.push_back({type, {bytes, bytes + GetHandleSize(data)}});
  return noErr;
}

int16_t CountUserDataType(UserData userData, OSType type) {
  if (!userData) return 0;
  return int16_t(std::count_if(userData->items.begin(), userData->items.end(),
                               [&](const quicktime::UserItem& item) { return item.type == type; }));
}

OSErr GetUserDataText(UserData userData, Handle data, OSType type, int32_t index, int16_t) {
  if (!userData || !data) return paramErr;
  quicktime::UserItem* item = Nth(userData, type, index);
  if (!item || item->data.size() < 4) return -2026;
  // The stored length is limited to the bytes present: a 9-byte entry that claims 200 characters
  // yields 5. The size check above keeps the subtraction from wrapping.
  const size_t length = std::min<size_t>((size_t(item->data[0]) << 8) | item->data[1], item->data.size() - 4);
  return Fill(data, item->data.data() + 4, length);
}

// Index 1 replaces the text of an entry of that type, or adds one.
OSErr AddUserDataText(UserData userData, Handle data, OSType type, int32_t index, int16_t region) {
  if (!userData || !data) return paramErr;
  const size_t length = std::min<size_t>(size_t(GetHandleSize(data)), 0xFFFF);
  // Length and region are stored big-endian ahead of the text, which is cut at 65535 bytes to fit
  // the length field. The region goes through uint16_t so that a negative value is split into its
  // two plain bytes.
  std::vector<uint8_t> entry{uint8_t(length >> 8), uint8_t(length), uint8_t(uint16_t(region) >> 8), uint8_t(region)};
  entry.insert(entry.end(), *data, *data + length);
  // The rule holds for other indexes too: with two entries of the type, index 2 replaces the
  // second, and index 5 finds none and adds a third.
  if (quicktime::UserItem* item = Nth(userData, type, index))
    item->data = std::move(entry);
  else
    userData->items.push_back({type, std::move(entry)});
  return noErr;
}
