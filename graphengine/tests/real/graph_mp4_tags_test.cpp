// MP4 tags written into generated movies and read back by FFmpeg's demuxer:
// a movie atom at the end and one followed by other atoms, earlier user data,
// and the files that must be left exactly as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "graphengine/graph/Mp4TagWriter.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/win32/testing/TempHome.h"

namespace {

namespace fs = std::filesystem;
using codecs::testing::ClipSpec;

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t Big32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

struct Atom {
  std::string type;
  size_t offset, size;
};

// The top-level atoms (and, with a parent, that atom's children).
std::vector<Atom> Atoms(const std::vector<uint8_t>& b, size_t from, size_t to) {
  std::vector<Atom> atoms;
  for (size_t at = from; at + 8 <= to;) {
    const size_t size = Big32(b, at);
    if (size < 8) break;
    atoms.push_back({std::string(b.begin() + long(at) + 4, b.begin() + long(at) + 8), at, size});
    at += size;
  }
  return atoms;
}

// The first atom of the type; an empty type when there is none.
Atom Find(const std::vector<Atom>& atoms, const std::string& type) {
  for (const Atom& a : atoms)
    if (a.type == type) return a;
  return {"", 0, 0};
}

class Mp4Tags : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(home.Root()) / "movies";
    fs::create_directories(dir);
    clip = (dir / "clip.mp4").string();
    ClipSpec shape;
    shape.container = "mp4";
    shape.videoCodec = "mpeg4";
    shape.audioCodec = "aac";
    shape.seconds = 1.0;
    shape.tags = {{"title", "Old Title"}, {"comment", "old"}};
    std::string error;
    ASSERT_TRUE(codecs::testing::WriteClip(clip, shape, &error)) << error;
  }
  CLookupList Tags() {
    CLookupList tags;
    tags.AddLookup("TT2", "Rain Song");
    tags.AddLookup("TP1", "The Band");
    tags.AddLookup("TP2", "Ens\xC3\xA9mble");
    tags.AddLookup("TRK", "7");
    tags.AddLookup("TPA", "2");
    tags.AddLookup("ZZZ", "no item");
    return tags;
  }
  // Only the movie is in the folder: no temporary was left behind.
  void ExpectNoTemporary() {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
  }

  win32::testing::TempHome home;
  CTagMaps maps;
  fs::path dir;
  std::string clip;
};

TEST_F(Mp4Tags, TheItemListIsAppendedToTheMovieAndReadBack) {
  const auto before = Bytes(clip);
  const Atom moov = Find(Atoms(before, 0, before.size()), "moov");
  ASSERT_EQ(moov.type, "moov");
  ASSERT_EQ(moov.offset + moov.size, before.size()) << "the clip's movie atom ends it";
  CLookupList tags = Tags();
  CMp4TagWriter().WriteTags(tags, clip.c_str());
  ExpectNoTemporary();

  const auto after = Bytes(clip);
  const Atom moved = Find(Atoms(after, 0, after.size()), "moov");
  ASSERT_EQ(moved.type, "moov");
  EXPECT_EQ(moved.offset, moov.offset);
  EXPECT_EQ(moved.offset + moved.size, after.size());
  const auto children = Atoms(after, moved.offset + 8, moved.offset + moved.size);
  ASSERT_FALSE(children.empty());
  EXPECT_EQ(children.back().type, "udta") << "the new block is the last child";
  EXPECT_EQ(Find(children, "free").type, "free") << "the clip's own user data is kept as free space";
  EXPECT_EQ(std::count_if(children.begin(), children.end(), [](const Atom& a) { return a.type == "udta"; }), 1);

  const auto probe = codecs::testing::ProbeFile(clip);
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(probe.tags.at("title"), "Rain Song");
  EXPECT_EQ(probe.tags.at("artist"), "The Band");
  EXPECT_EQ(probe.tags.at("album_artist"), "Ens\xC3\xA9mble");
  EXPECT_EQ(probe.tags.at("track"), "7");
  EXPECT_EQ(probe.tags.at("disc"), "2");
  EXPECT_EQ(probe.tags.count("comment"), 0u) << "the old user data is gone";
  ASSERT_EQ(probe.streams.size(), 2u);
  for (const auto& s : probe.streams) EXPECT_EQ(s.decodeErrors, 0);
}

TEST_F(Mp4Tags, AMovieAtomBeforeOtherAtomsMovesToTheEnd) {
  auto bytes = Bytes(clip);
  const Atom moov = Find(Atoms(bytes, 0, bytes.size()), "moov");
  // Something after the movie atom.
  const uint8_t trailer[16] = {0, 0, 0, 16, 'f', 'r', 'e', 'e'};
  bytes.insert(bytes.end(), std::begin(trailer), std::end(trailer));
  Save(clip, bytes);
  CLookupList tags = Tags();
  CMp4TagWriter().WriteTags(tags, clip.c_str());
  ExpectNoTemporary();

  const auto after = Bytes(clip);
  const auto atoms = Atoms(after, 0, after.size());
  ASSERT_GE(atoms.size(), 2u);
  EXPECT_EQ(atoms.back().type, "moov");
  EXPECT_EQ(atoms.back().offset, bytes.size()) << "appended at the old end";
  bool freed = false;
  for (const Atom& a : atoms) freed |= a.offset == moov.offset && a.type == "free" && a.size == moov.size;
  EXPECT_TRUE(freed) << "the old place is free space of the same size";
  const auto probe = codecs::testing::ProbeFile(clip);
  ASSERT_TRUE(probe.opened);
  EXPECT_EQ(probe.tags.at("title"), "Rain Song");
  EXPECT_GT(probe.duration, 0.5);
}

TEST_F(Mp4Tags, AFailedWriteLeavesTheFileAsItWas) {
  const auto original = Bytes(clip);
  const Atom moov = Find(Atoms(original, 0, original.size()), "moov");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    // A child of size 0 inside the movie atom.
    auto b = original;
    const auto children = Atoms(b, moov.offset + 8, moov.offset + moov.size);
    ASSERT_FALSE(children.empty());
    const size_t at = children.back().offset;
    b[at] = b[at + 1] = b[at + 2] = b[at + 3] = 0;
    cases.push_back({"a child of size 0", b});
  }
  {
    // A movie atom whose size runs past the end of the file.
    auto b = original;
    const uint32_t lying = uint32_t(moov.size + 4096);
    for (int i = 0; i < 4; ++i) b[moov.offset + size_t(i)] = uint8_t(lying >> (24 - 8 * i));
    cases.push_back({"a size past the end", b});
  }
  {
    // A movie atom that claims 4 GB.
    auto b = original;
    for (int i = 0; i < 4; ++i) b[moov.offset + size_t(i)] = 0xFF;
    cases.push_back({"a huge size", b});
  }
  {
    // A sample description whose entry runs past its box: a reader finds
    // its way through it only by what follows the movie atom.
    auto b = original;
    const uint8_t stsd[] = {'s', 't', 's', 'd'};
    auto found = std::search(b.begin() + long(moov.offset), b.begin() + long(moov.offset + moov.size), stsd, stsd + 4);
    ASSERT_NE(found, b.begin() + long(moov.offset + moov.size));
    const size_t entry = size_t(found - b.begin()) + 4 + 8;
    b[entry + 2] ^= 0x01;
    cases.push_back({"an entry of the sample description larger than its box", b});
  }
  {
    // A movie atom followed by an atom cut short: moved behind it, a reader
    // walking by the sizes would jump over it.
    auto b = original;
    Save(clip, b);
    const auto top = Atoms(b, 0, b.size());
    if (top.back().type == "moov") {
      // Put the movie first: the media data follows it.
      std::vector<uint8_t> moved(b.begin(), b.begin() + long(moov.offset));
      moved.insert(moved.begin() + long(top[0].size), b.begin() + long(moov.offset), b.end());
      b = moved;
    }
    b.resize(b.size() - 16);
    cases.push_back({"an atom after the movie cut short", b});
  }
  cases.push_back({"no movie atom", std::vector<uint8_t>(original.begin(), original.begin() + long(moov.offset))});
  cases.push_back({"an empty file", {}});
  for (const Case& c : cases) {
    Save(clip, c.bytes);
    CLookupList tags = Tags();
    CMp4TagWriter().WriteTags(tags, clip.c_str());
    EXPECT_EQ(Bytes(clip), c.bytes) << c.what;
    ExpectNoTemporary();
  }
  CLookupList tags = Tags();
  CMp4TagWriter().WriteTags(tags, (dir / "missing.mp4").string().c_str());
  EXPECT_FALSE(fs::exists(dir / "missing.mp4"));
}

TEST_F(Mp4Tags, TheUserDataBlockHasItsFixedShape) {
  CLookupList tags;
  tags.AddLookup("TRK", "7");
  tags.AddLookup("ZZZ", "no item");
  std::vector<uint8_t> block;
  CMp4TagWriter().BuildUserData(tags, block);
  // udta, meta (4 zero bytes), hdlr "mdir" (34 bytes), ilst with one trkn.
  ASSERT_EQ(block.size(), 8u + 8 + 4 + 34 + 8 + 32);
  EXPECT_EQ(Big32(block, 0), block.size());
  const size_t trkn = 8 + 8 + 4 + 34 + 8;
  EXPECT_EQ(std::string(block.begin() + long(trkn) + 4, block.begin() + long(trkn) + 8), "trkn");
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + long(trkn) + 24, block.end()),
            (std::vector<uint8_t>{0, 0, 0, 7, 0, 0, 0, 0}));
}

}  // namespace
