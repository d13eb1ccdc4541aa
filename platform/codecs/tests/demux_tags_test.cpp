// The demux under a splitter's class id, behind a File Source: the tags of
// the container it reads (and of the stream where Ogg keeps them) through
// IFilterTagSource while its input is connected, none once it is not.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/tag_interfaces.h"
#include "platform/dshow/guids.h"

namespace {

using codecs::testing::As;
using codecs::testing::ClipSpec;
using codecs::testing::Pins;
using com::Ptr;

const CLSID kWavParser = CLSID_WavParser;
const CLSID kOggSplitter = CLSID_OggSplitter;
const CLSID kMatroskaSplitter = CLSID_MastrokaSplitter;

// The map is empty when the filter has no tag interface, when the count fails and when there are
// no tags, so a caller cannot tell these apart.
std::map<std::string, std::string> FilterTags(IBaseFilter* filter) {
  std::map<std::string, std::string> tags;
  auto source = As<IFilterTagSource>(filter, IID_IFilterTagSource);
  int count = 0;
  if (!source || FAILED(source->GetCount(&count))) return tags;
  for (int i = 0; i < count; ++i) {
    int nameLength = 0, valueLength = 0;
    // The lengths are asked for first because GetItem is given bare pointers and no sizes. An item
    // whose lengths cannot be read is skipped and the rest are still collected.
    if (FAILED(source->GetItemLengths(&nameLength, &valueLength, i))) continue;
    std::vector<char> name(static_cast<size_t>(nameLength)), value(static_cast<size_t>(valueLength));
    // The buffers are read back as C strings, so the lengths have to count the closing zero. Of
    // two items with the same name the later one wins.
    if (SUCCEEDED(source->GetItem(name.data(), value.data(), i))) tags[name.data()] = value.data();
  }
  return tags;
}

class DemuxTags : public codecs::testing::ClipFixture {};

TEST_F(DemuxTags, TheSplitterGivesTheContainersTagsWhileItsInputIsConnected) {
  // The values go beyond ASCII on purpose of length: the title has 5 characters but 9 bytes in
  // UTF-8, so a length counted in characters would cut it short.
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"title", "\u00c9t\u00e9 \u266b"}, {"artist", "Zo\u00eb"}, {"album", "\u0141\u00f3d\u017a"}};
  const struct {
    const char* name;
    ClipSpec desc;
    CLSID splitter;
  } cases[] = {
      {"riff.wav", {"wav", "", "pcm_s16le", 1.0}, kWavParser},
      {"comments.ogg", {"ogg", "", "libvorbis", 1.0}, kOggSplitter},  // on the stream
      {"movie.mkv", {"matroska", "mpeg4", "libvorbis", 1.0}, kMatroskaSplitter},
  };
  for (const auto& c : cases) {
    // Names the container in the failure messages, as all three run through the same checks.
    SCOPED_TRACE(c.name);
    ClipSpec desc = c.desc;
    desc.tags = tags;
    const std::string path = Clip(c.name, desc);
    codecs::testing::RenderedGraph g;
    ASSERT_TRUE(g.graph);
    const std::u16string name = com::Widen(path);
    Ptr<IBaseFilter> source, demux;
    ASSERT_EQ(g.graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive()), S_OK);
    ASSERT_EQ(CoCreateInstance(c.splitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, demux.ReceiveVoid()), S_OK);
    g.graph->AddFilter(demux.get(), u"Splitter");
    EXPECT_TRUE(FilterTags(demux.get()).empty()) << "nothing read yet";
    IPin* output = Pins(source.get(), PINDIR_OUTPUT).at(0).get();
    IPin* input = Pins(demux.get(), PINDIR_INPUT).at(0).get();
    ASSERT_EQ(g.graph->ConnectDirect(output, input, nullptr), S_OK);
    const auto read = FilterTags(demux.get());
    // The names are the three-letter ID3v2.2 ones for title, artist and album, whatever the
    // container calls them. A tag not found compares as an empty string, so the check fails
    // without at() throwing.
    EXPECT_EQ(read.count("TT2") ? read.at("TT2") : "", "\u00c9t\u00e9 \u266b");
    EXPECT_EQ(read.count("TP1") ? read.at("TP1") : "", "Zo\u00eb");
    EXPECT_EQ(read.count("TAL") ? read.at("TAL") : "", "\u0141\u00f3d\u017a");
    // Disconnect on the graph breaks one side of a connection, so both pins are named.
    g.graph->Disconnect(input);
    g.graph->Disconnect(output);
    EXPECT_TRUE(FilterTags(demux.get()).empty()) << "no tags of a file no longer read";
  }
}

}  // namespace
