// Writes the seed inputs of the binary-store target into a folder: streams
// of lists holding every persistent class, and of the all-types object; with
// a second folder, the tag parsers' seeds there: ID3v2.2, 2.3 and 2.4 tags in
// each text encoding followed by an ID3v1 block, and an MPEG-4 item list.
#include <cstdio>
#include <cstring>
#include <string>

#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"
#include "corekit/persist/PersistStorage.h"
#include "fuzz_types.h"
#include "graphengine/testing/id3_builder.h"

namespace {

// Succeeds only if every byte was written and the close worked, since buffered bytes may fail as
// late as fclose. The close stands first in the condition, so a short write still closes the file.
// An empty string makes an empty file and counts as success.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The writes are chained, so the first failure skips the rest.
bool WriteTagSeeds(const std::string& dir) {
  using namespace id3test;
  const std::string v1 = Id3v1("Title", "Artist", "Album", "2001", "Comment", 3, 17);
  // A comment frame's body: encoding byte 1 for UTF-16, the language, a description, its end, then
  // the text. The end takes two zero bytes because UTF-16 units are two bytes wide.
  const std::string comment = std::string("\1eng", 4) + Utf16Bytes(u"d", false, true) + std::string(2, '\0') +
                              Utf16Bytes(u"Caf\u00e9", false, true);
  // The ID3v1 block goes last because readers look for it at the end of a file; v23.id3 has none.
  // That tag instead sets flag 0x40 for an extended header, whose size field says 6 and is
  // followed by six zero bytes.
  return WriteBytes(dir + "/v22.id3",
                    Tag(2).Frame("TT2", Latin1Text("Song")).Frame("TCO", Latin1Text("(17)")).Bytes() + v1) &&
         WriteBytes(dir + "/v23.id3", Tag(3, 0x40)
                                          .Raw(BigEndian(6, 4) + std::string(6, '\0'))
                                          .Frame("TIT2", Utf16Text(u"Caf\u00e9", true))
                                          .Frame("TPE1", Utf16Text(u"Band", false))
                                          .Frame("COMM", comment)
                                          .Bytes()) &&
         WriteBytes(dir + "/v24.id3", Tag(4).Frame("TIT2", Utf8Text("Caf\xC3\xA9"))
                                              .Frame("TALB", Utf16BigEndianText(u"LP"))
                                              .Frame("TYER", Latin1Text("1999"), 0x08)
                                              .Bytes() +
                                          v1) &&
         WriteBytes(dir + "/movie.mp4",
                    Movie(Item("\xA9nam", 1, "Song") + Item("trkn", 0, std::string("\0\0\0\x05\0\x0C\0\0", 8))));
}

// The two forms suit different loaders: SaveComplete output is for LoadComplete, which creates the
// object itself, and Stream output is for Load on an object that already exists.
bool Write(const std::string& path, CPersistObject& o, bool complete) {
  std::string bytes;
  if (complete) {
    CPersistStorage st;
    o.SaveComplete(st);
    ULONG size = 0;
    unsigned char* data = st.GetData(size);
    // Copied by length, so zero bytes within the stream are kept.
    bytes.assign(reinterpret_cast<const char*>(data), size);
  } else {
    bytes = Stream(o);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string dir = argv[1];
  // Tag seeds come first, and their failure ends the run before any store seed is written. Both
  // folders must exist, as fopen creates none.
  if (argc > 2 && !WriteTagSeeds(argv[2])) return 1;

  CPersistList list;
  auto* h = new CPersistHandle;
  h->SetData("\x01\x02\x03", 3);
  list.Add(h);
  auto* t = new CTaggedHandle;
  t->SetTag(7);
  list.Add(t);
  auto* v = new CPersistValueList;
  v->Add(5);
  v->Add(-1);
  list.Add(v);
  auto* c = new CTaggedCollection;
  c->AddTag(3, "ab", 2);
  list.Add(c);
  auto* all = new CFuzzAllTypes;
  all->b = true, all->l = -7, all->d = 2.5, all->text = "text", all->i64 = 1;
  // The array needs room for six bytes, the terminator included.
  std::strcpy(all->fixed, "fixed");
  list.Add(all);
  auto* nested = new CPersistList;
  nested->Add(new CPersistHandle);
  list.Add(nested);

  CFuzzAllTypes single;
  single.text = "a text";
  // The largest 32-bit unsigned value, which would turn negative if it were stored as signed.
  single.ul = 4294967295u;
  // The last file holds nested by itself: a list with one handle that was given no data. The same
  // object is also saved inside list.
  bool ok = Write(dir + "/list.bin", list, false) && Write(dir + "/complete.bin", list, true) &&
            Write(dir + "/alltypes.bin", single, false) && Write(dir + "/empty-list.bin", *nested, false);
  return ok ? 0 : 1;
}
