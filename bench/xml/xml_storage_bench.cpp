// A product document of 40,000 objects (about 11 MB of XML) loaded and saved
// through the XML storages, and the same file parsed and written by pugixml.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "corekit/persist/MetaClass.h"
#include "corekit/persist/PersistList.h"
#include "corekit/persist/PersistStorage.h"
#include "platform/mfc/CString.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "uikit/storage/XmlReader.h"

namespace {

// A media file entry with the kinds of fields documents hold.
class CBenchItem : public CPersistObject {
 public:
  // The one value that ties the pieces together: the object reports it, Registration files the
  // factory under it, and both the generated list and the list being loaded name it as their child
  // class.
  static constexpr LONG kType = FourCC("bnch");
  LONG GetObjectType() override { return kType; }
  static CPersistObject* Create() { return new CBenchItem; }

  CString name, path;
  LONG width = 0, height = 0, bitrate = 0;
  ULONG flags = 0;
  double duration = 0;
  bool checked = false;
  __int64 size = 0;
  unsigned char id[16] = {};

  void Clear() override {
    name.Empty();
    path.Empty();
    width = height = bitrate = 0;
    flags = 0;
    duration = 0;
    checked = false;
    size = 0;
  }
  // Each key here must appear in LoadSelf with the same spelling and a matching type, including
  // the space in "bit rate". The base class part goes first on both sides.
  void SaveSelf(const char* key, CPersistStorage& st) override {
    CPersistObject::SaveSelf(key, st);
    st.Save("name", name.c_str());
    st.Save("path", path.c_str());
    st.Save("width", width);
    st.Save("height", height);
    st.Save("bit rate", bitrate);
    st.Save("flags", flags);
    st.Save("duration", duration);
    st.Save("checked", checked);
    st.Save("size", size);
    // A raw array carries no length of its own, so its 16 bytes are passed explicitly, here and on
    // loading.
    st.Save("id", id, sizeof id);
  }
  void LoadSelf(const char* key, CPersistStorage& st) override {
    CPersistObject::LoadSelf(key, st);
    UPersistUtils::Load(st, "name", name);
    UPersistUtils::Load(st, "path", path);
    st.Load("width", width);
    st.Load("height", height);
    st.Load("bit rate", bitrate);
    st.Load("flags", flags);
    st.Load("duration", duration);
    st.Load("checked", checked);
    st.Load("size", size);
    st.Load("id", id, sizeof id);
  }
};

// Holds the metaclass as a member, so the type and its factory function stay in place as long as
// the object lives. Document() keeps it as a function static.
struct Registration {
  CMetaClass meta;
  Registration() {
    meta.SetType(CBenchItem::kType);
    meta.SetNewObjectFunc(&CBenchItem::Create);
  }
};

const int kItems = 40000;

std::string Folder() {
  static std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/lyra-bench-xml-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of t and
    // not a literal.
    char* made = ::mkdtemp(t.data());
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

// Builds the list on the first call and keeps it until the process ends. The registration is
// initialised before the list. BM_StorageLoad registers nothing itself: its call to DocumentPath()
// comes through here first, so the item type is known before its own list is read.
CPersistList& Document() {
  static Registration registration;
  static CPersistList* list = [] {
    auto* l = new CPersistList;
    l->SetChildClassId(CBenchItem::kType);
    for (int i = 0; i < kItems; ++i) {
      auto* item = new CBenchItem;
      // The ampersand here and the angle brackets in the path must be escaped in XML, so the
      // timings include that work. Item 13 becomes "Track 00013" in "Album 1" with track number
      // 01.
      item->name.Format("Track %05d - Some Artist & Band", i);
      item->path.Format("/home/user/Music/Some Artist/Album %d/%02d Track name <live>.m4a", i / 12, i % 12);
      item->width = 320 + i % 7;
      item->height = 240;
      item->bitrate = 128000 + i;
      // The top bit puts the value beyond a signed 32-bit number: item 5 gets 2147483653, which a
      // signed path through the storage would turn negative.
      item->flags = 0x80000000u | static_cast<ULONG>(i);
      item->duration = 180.25 + i;
      item->checked = i % 3 != 0;
      item->size = 4000000LL + i * 1234LL;
      // The cast keeps the low eight bits. Item 10 starts at 310, stored as 54, and runs up to 69.
      // Items 256 apart get equal bytes, so this field does not identify an item.
      for (int b = 0; b < 16; ++b) item->id[b] = static_cast<unsigned char>(i * 31 + b);
      l->Add(item);
    }
    return l;
  }();
  return *list;
}

// Saves the document on the first call only. The benchmarks that read it call this ahead of their
// loops, which keeps building and writing it out of their times.
std::string DocumentPath() {
  static std::string path = [] {
    std::string p = Folder() + "/document.xml";
    UPersistStorage::SaveFile(Document(), "Settings", p.c_str());
    return p;
  }();
  return path;
}

void SetBytes(benchmark::State& state) {
  // The rate is based on the size of document.xml even for the benchmarks that write another file,
  // so all of them are measured against the same number of bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(DocumentPath())));
}

void BM_StorageLoad(benchmark::State& state) {
  std::string path = DocumentPath();
  for (auto _ : state) {
    // The list is local to the iteration, so creating the items and destroying them again are both
    // part of the measured time.
    CPersistList list;
    list.SetChildClassId(CBenchItem::kType);
    bool ok = UPersistStorage::LoadFile(list, "Settings", path.c_str());
    if (!ok || list.GetItemCount() != kItems) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(list);
  }
  SetBytes(state);
}

void BM_StorageParse(benchmark::State& state) {
  std::string path = DocumentPath();
  for (auto _ : state) {
    // Stops at the reader, with no list or items filled, so the difference from BM_StorageLoad
    // shows what building the objects costs.
    CXmlReader reader;
    reader.SetFilePath(path.c_str());
    if (!reader.HasData()) state.SkipWithError("parse failed");
  }
  SetBytes(state);
}

void BM_StorageSave(benchmark::State& state) {
  CPersistList& doc = Document();
  // A separate name leaves document.xml, the input of the load benchmarks, untouched.
  std::string path = Folder() + "/saved.xml";
  for (auto _ : state)
    if (!UPersistStorage::SaveFile(doc, "Settings", path.c_str())) state.SkipWithError("save failed");
  SetBytes(state);
}

void BM_PugiLoad(benchmark::State& state) {
  std::string path = DocumentPath();
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) state.SkipWithError("pugixml load failed");
  }
  SetBytes(state);
}

// The document's bytes.
std::string DocumentBytes(benchmark::State& state) {
  std::string path = DocumentPath();
  std::string bytes(std::filesystem::file_size(path), '\0');
  // A short read counts as a failure too, since the rest of the buffer would still be zero bytes.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("read failed");
  if (f) std::fclose(f);
  return bytes;
}

// pugixml's parse alone: the file's bytes already in memory.
void BM_PugiParse(benchmark::State& state) {
  const std::string bytes = DocumentBytes(state);
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) state.SkipWithError("pugixml parse failed");
  }
  SetBytes(state);
}

// pugixml's fastest parse: in place in a copy of the bytes (the copy made
// outside the timing).
void BM_PugiParseInPlace(benchmark::State& state) {
  const std::string bytes = DocumentBytes(state);
  std::string work = bytes;
  for (auto _ : state) {
    state.PauseTiming();
    // Parsing in place writes into the buffer, so each iteration needs the original text back. The
    // tree points into that buffer, and it is gone before the next copy because doc is local to
    // the loop body.
    std::memcpy(work.data(), bytes.data(), bytes.size());
    state.ResumeTiming();
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(work.data(), work.size())) state.SkipWithError("pugixml parse failed");
  }
  SetBytes(state);
}

// Parsed once from the file the storage wrote and shared by both pugixml save benchmarks, so their
// times hold no parsing.
pugi::xml_document& PugiDocument() {
  static pugi::xml_document* doc = [] {
    auto* d = new pugi::xml_document;
    d->load_file(DocumentPath().c_str());
    return d;
  }();
  return *doc;
}

void BM_PugiSave(benchmark::State& state) {
  pugi::xml_document& doc = PugiDocument();
  std::string path = Folder() + "/pugi.xml";
  for (auto _ : state)
    if (!doc.save_file(path.c_str())) state.SkipWithError("pugixml save failed");
  SetBytes(state);
}

// pugixml's write with the same care as the storages: a temporary file,
// flushed to disk and renamed over the old one.
void BM_PugiSaveDurable(benchmark::State& state) {
  pugi::xml_document& doc = PugiDocument();
  std::string path = Folder() + "/pugi-durable.xml";
  std::string temp = path + ".tmp";
  for (auto _ : state) {
    if (!doc.save_file(temp.c_str())) state.SkipWithError("pugixml save failed");
    // fsync acts on the file and not on the descriptor that wrote it, so reopening it read-only is
    // enough to flush what save_file left in the system's cache.
    int fd = ::open(temp.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
    // Both names lie in the same folder, so the rename stays within one file system and replaces
    // the old file in one step.
    std::rename(temp.c_str(), path.c_str());
  }
  SetBytes(state);
}

}  // namespace

// The fastest repetition is the least disturbed by other work on the machine.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// The "min" row is worked out across repetitions, so it needs a run with more than one, for
// example --benchmark_repetitions=5.
BENCHMARK(BM_StorageLoad)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_PugiLoad)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_PugiParse)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_PugiParseInPlace)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_StorageParse)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_StorageSave)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_PugiSaveDurable)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  return 0;
}
