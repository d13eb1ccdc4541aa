/*
 * Fills a CMediaTags list from one of three places: a filter's own tag interface, the Windows
 * Media header interface of the source filter, or the media file itself, opened a second time by
 * its path. Read calls the subclass's ReadTags and goes on to AfterRead only when that returns
 * true. The file readers share one ReadTags, which opens the file and passes it to ParseFile,
 * where the UTagParsers functions do the decoding. Tags are added as they are found, so a false
 * result does not mean that the list is unchanged.
 */
#include "graphengine/graph/TagReaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "datakit/MediaTags.h"
#include "graphengine/graph/DynamicPinsFilter.h"
#include "platform/com/automation.h"
#include "platform/dshow/tag_interfaces.h"

namespace {

// The longest name or value taken from a filter's tag interface.
constexpr int kMaxFilterTagLength = 1 << 20;

}  // namespace

// The readers

CTagReader::~CTagReader() = default;

bool CTagReader::Read(CMediaTags& tags) {
  if (!ReadTags(tags)) return false;
  AfterRead();
  return true;
}

namespace {

// The filter's tag interface (a reference the caller releases), or null.
IFilterTagSource* TagSourceOf(CDirectShowFilter* owner) {
  IBaseFilter* filter = owner ? owner->GetFilter() : nullptr;
  IFilterTagSource* source = nullptr;
  if (!filter || FAILED(filter->QueryInterface(IID_IFilterTagSource, reinterpret_cast<void**>(&source)))) return nullptr;
  return source;
}

}  // namespace

// Asks the splitter only when the source filter lacks the interface; a source that has it but
// reports no items still ends the search. The result is false even after tags were added, so Read
// then skips AfterRead.
bool CFilterTagReader::ReadTags(CMediaTags& tags) {
  IFilterTagSource* source = TagSourceOf(mSource);
  if (!source) source = TagSourceOf(mSplitter);
  if (!source) return false;
  int count = 0;
  if (SUCCEEDED(source->GetCount(&count))) {
    for (int i = 0; i < count; ++i) {
      int nameLength = 0, valueLength = 0;
      // Both lengths come from the filter, so they are bounded before they size a buffer; a
      // refused item is skipped and the rest are still read.
      if (FAILED(source->GetItemLengths(&nameLength, &valueLength, i)) || nameLength < 0 || valueLength < 0 ||
          nameLength > kMaxFilterTagLength || valueLength > kMaxFilterTagLength)
        continue;
      std::vector<char> name(size_t(nameLength) + 1, 0), value(size_t(valueLength) + 1, 0);
      if (FAILED(source->GetItem(name.data(), value.data(), i))) continue;
      // The buffers are one byte longer than reported, so a length of 5 gives 6 bytes, and
      // clearing the last one ends the text even if the filter filled them all.
      name.back() = value.back() = 0;
      tags.AddValue(name.data(), value.data());
    }
  }
  // Failed items only continue the loop, so every path that obtained the interface gives its
  // reference back here.
  source->Release();
  return false;
}

bool CWmTagReader::ReadTags(CMediaTags& tags) {
  IBaseFilter* filter = mSource ? mSource->GetFilter() : nullptr;
  IWMHeaderInfo* info = nullptr;
  CTagMaps* maps = CTagMaps::sMaps;
  if (!maps || !filter || FAILED(filter->QueryInterface(IID_IWMHeaderInfo, reinterpret_cast<void**>(&info))) || !info)
    return false;
  WORD count = 0;
  // Stream 0 selects the attributes of the file as a whole.
  if (SUCCEEDED(info->GetAttributeCount(0, &count))) {
    for (WORD i = 0; i < count; ++i) {
      WORD stream = 0, nameLength = 0, valueLength = 0;
      WMT_ATTR_DATATYPE type = WMT_TYPE_DWORD;
      // With null buffers the call only reports the type and lengths; the second call fetches the
      // data.
      if (FAILED(info->GetAttributeByIndex(i, &stream, nullptr, &nameLength, &type, nullptr, &valueLength))) continue;
      // Zero-filled with room for a terminator the attribute may lack.
      std::vector<WCHAR> name(size_t(nameLength) + 2, 0);
      std::vector<BYTE> value(size_t(valueLength) + 4, 0);
      // The call may rewrite the sizes passed to it, so it gets copies and valueLength keeps the
      // length that the checks below rely on.
      WORD nameRoom = nameLength, valueRoom = valueLength;
      if (FAILED(info->GetAttributeByIndex(i, &stream, name.data(), &nameRoom, &type, value.data(), &valueRoom)))
        continue;
      std::string attribute = com::Narrow(name.data());
      std::string id = maps->GetTagFromWm(attribute.c_str());
      std::string text;
      if (type == WMT_TYPE_DWORD && valueLength >= 4) {
        DWORD number = 0;
        std::memcpy(&number, value.data(), sizeof number);
        // Goes through int, so a DWORD of 0xFFFFFFFF becomes "-1".
        text = std::to_string(int(number));
      } else if (type == WMT_TYPE_WORD && valueLength >= 2) {
        WORD number = 0;
        std::memcpy(&number, value.data(), sizeof number);
        text = std::to_string(int(number));
      } else if (type == WMT_TYPE_STRING) {
        // The length is in bytes: 10 bytes give 5 UTF-16 units, and an odd last byte is dropped.
        // Conversion stops at the first NUL.
        std::u16string wide(valueLength / 2, u'\0');
        std::memcpy(wide.data(), value.data(), wide.size() * 2);
        text = com::Narrow(reinterpret_cast<const WCHAR*>(wide.c_str()));
      }
      if (id.empty() || text.empty()) continue;
      if (attribute == "WM/GenreID") text = UTagParsers::MapGenre(text);
      tags.AddValue(id.c_str(), text.c_str());
    }
  }
  info->Release();
  return false;
}

namespace {

// A file opened read-only for the parsers.
class CFileInput : public CTagInput {
 public:
  explicit CFileInput(const std::string& path) : mFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st {};
    // Anything but a regular file is closed again, leaving IsOpen false and the size 0.
    if (mFd >= 0 && ::fstat(mFd, &st) == 0 && S_ISREG(st.st_mode))
      mSize = uint64_t(st.st_size);
    else
      Close();
  }
  ~CFileInput() override { Close(); }
  CFileInput(const CFileInput&) = delete;
  CFileInput& operator=(const CFileInput&) = delete;
  bool IsOpen() const { return mFd >= 0; }
  uint64_t Size() const override { return mSize; }
  bool ReadAt(uint64_t offset, void* out, size_t length) const override {
    // Subtracting instead of adding offset and length avoids overflow: with 100 bytes, offset 90
    // and length 20, 20 exceeds the 10 left and the read fails.
    if (offset > mSize || length > mSize - offset) return false;
    auto* bytes = static_cast<uint8_t*>(out);
    while (length > 0) {
      // pread may return fewer bytes than asked, hence the loop; 0 means that the file ended
      // before the size taken at opening, and out may then be partly written.
      ssize_t n = ::pread(mFd, bytes, length, off_t(offset));
      if (n <= 0) return false;
      bytes += n;
      offset += uint64_t(n);
      length -= size_t(n);
    }
    return true;
  }

 private:
  void Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    mSize = 0;
  }
  int mFd;
  uint64_t mSize = 0;
};

}  // namespace

bool CFileTagReader::ReadTags(CMediaTags& tags) {
  // The cast also gives null for a null mSource, so both cases end here.
  auto* source = dynamic_cast<CSourceFilter*>(mSource);
  if (!source) return false;
  CFileInput file(source->GetFilePath().str());
  return file.IsOpen() && ParseFile(file, tags);
}

// The result is that of the ID3v1 block alone: a file with only ID3v2 frames has them added but
// returns false.
bool CId3TagReader::ParseFile(const CTagInput& file, CMediaTags& tags) {
  UTagParsers::ParseId3v2(file, tags);
  return UTagParsers::ParseId3v1(file, tags);
}

// True as soon as an item list is found, even if no item in it gave a tag.
bool CMp4TagReader::ParseFile(const CTagInput& file, CMediaTags& tags) { return UTagParsers::ParseMp4(file, tags); }
