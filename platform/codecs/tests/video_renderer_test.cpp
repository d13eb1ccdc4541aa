// The Video Renderer behind the video decoder, in graphs on a generated clip:
// it takes the decoder's planar YUV as it comes (no conversion on the way), and
// the picture it hands out is the one the RGB road gave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/codecs/filters/NullRenderer.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/dshow/guids.h"

namespace {

using codecs::testing::As;
using codecs::testing::Pins;
using com::Ptr;

const CLSID kSplitter = CLSID_AviSplitter;
const CLSID kVideoDecoder = CLSID_FfdShowDecoder;

class VideoRenderer : public codecs::testing::ClipFixture {
 protected:
  static std::string Bars() { return Clip("bars.mp4", {"mp4", "libx264", "", 1.0, 162, 120, 25, 25}); }
};

// File Source, the splitter, the decoder and the Video Renderer; the
// decoder's output connected with `subtype` (null: as the pins agree).
struct DecodeGraph : codecs::testing::RenderedGraph {
  // Any early return leaves `connected` at E_FAIL, so a test that asserts S_OK on it also catches
  // a missing source, a failed upstream link or a subtype the decoder doesn't offer.
  DecodeGraph(const std::string& path, const GUID* subtype) {
    const std::u16string name = com::Widen(path);
    Ptr<IBaseFilter> source, splitter, decoder;
    if (FAILED(graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive()))) return;
    // Each tuple pairs a class id with the address of the pointer to fill, so one loop sets two
    // locals and the `renderer` member. Filters join the graph before any pin is connected.
    for (auto [clsid, filter, label] : {std::tuple{&kSplitter, &splitter, u"Splitter"},
                                        std::tuple{&kVideoDecoder, &decoder, u"Video Decoder"},
                                        std::tuple{&CLSID_VideoRenderer, &renderer, u"Video Renderer"}}) {
      CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter->ReceiveVoid());
      graph->AddFilter(filter->get(), label);
    }
    input = Pins(renderer.get(), PINDIR_INPUT).at(0);
    if (FAILED(graph->ConnectDirect(Pins(source.get(), PINDIR_OUTPUT).at(0).get(),
                                    Pins(splitter.get(), PINDIR_INPUT).at(0).get(), nullptr)) ||
        FAILED(graph->ConnectDirect(Pins(splitter.get(), PINDIR_OUTPUT).at(0).get(),
                                    Pins(decoder.get(), PINDIR_INPUT).at(0).get(), nullptr)))
      return;
    // The decoder's output is used only after its input is connected, because a transform filter's
    // output types normally follow from its input type.
    output = Pins(decoder.get(), PINDIR_OUTPUT).at(0);
    AM_MEDIA_TYPE* chosen = nullptr;
    if (subtype) {
      Ptr<IEnumMediaTypes> types;
      output->EnumMediaTypes(types.Receive());
      AM_MEDIA_TYPE* mt = nullptr;
      // Each type handed out by Next is owned here. A mismatch is freed at once; the match ends
      // the loop and is kept for the connection.
      while (!chosen && types->Next(1, &mt, nullptr) == S_OK) {
        if (mt->subtype == *subtype) chosen = mt;
        else DeleteMediaType(mt);
      }
      if (!chosen) return;
    }
    // A null `chosen` leaves the choice to the two pins; otherwise they must connect with exactly
    // this type.
    connected = graph->ConnectDirect(output.get(), input.get(), chosen);
    if (chosen) DeleteMediaType(chosen);
  }

  // The renderer's current picture: its header and its bytes.
  bool Image(BITMAPINFOHEADER* header, std::vector<BYTE>* bits) {
    auto video = As<IBasicVideo>(renderer.get(), IID_IBasicVideo);
    LONG size = 0;
    // The call with a null buffer only asks for the size, header included. A result too small for
    // the header counts as no picture.
    if (video->GetCurrentImage(&size, nullptr) != S_OK || size < LONG(sizeof *header)) return false;
    // LONG elements keep the buffer aligned for a header, and the extra one covers the division's
    // remainder. For 162x120 at 32 bits the size is 40 + 77760 = 77800 bytes, giving 19451
    // elements.
    std::vector<LONG> image(size_t(size) / sizeof(LONG) + 1);
    if (video->GetCurrentImage(&size, image.data()) != S_OK) return false;
    const auto* bytes = reinterpret_cast<const BYTE*>(image.data());
    std::memcpy(header, bytes, sizeof *header);
    // Pixels are taken to follow the header directly, which holds for uncompressed 32-bit bitmaps
    // as they have no colour table.
    bits->assign(bytes + sizeof *header, bytes + size);
    return true;
  }

  Ptr<IBaseFilter> renderer;
  Ptr<IPin> input, output;
  HRESULT connected = E_FAIL;
};

TEST_F(VideoRenderer, TakesTheDecodersPlanarPicturesAndShowsWhatTheRgbRoadShowed) {
  const std::string clip = Bars();
  DecodeGraph yuv(clip, nullptr), rgb(clip, &MEDIASUBTYPE_RGB32);
  ASSERT_EQ(yuv.connected, S_OK);
  ASSERT_EQ(rgb.connected, S_OK);
  AM_MEDIA_TYPE taken{};
  ASSERT_EQ(yuv.input->ConnectionMediaType(&taken), S_OK);
  EXPECT_EQ(taken.subtype, MEDIASUBTYPE_I420) << "the decoder's first offer, taken as it is";
  FreeMediaType(taken);

  BITMAPINFOHEADER header{};
  std::vector<BYTE> bits;
  EXPECT_FALSE(yuv.Image(&header, &bits)) << "no picture before the run";
  // Both graphs run to completion before either picture is read, so each renderer holds the last
  // frame of the same clip.
  ASSERT_EQ(yuv.Run(), EC_COMPLETE);
  ASSERT_EQ(rgb.Run(), EC_COMPLETE);
  BITMAPINFOHEADER rgbHeader{};
  std::vector<BYTE> rgbBits;
  ASSERT_TRUE(yuv.Image(&header, &bits));
  ASSERT_TRUE(rgb.Image(&rgbHeader, &rgbBits));
  EXPECT_EQ(header.biWidth, 162);
  EXPECT_EQ(header.biHeight, 120) << "a bottom-up bitmap";
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, 0u);
  // A row is 162 * 4 = 648 bytes, already a multiple of four, so no padding enters the total of
  // 77760.
  EXPECT_EQ(header.biSizeImage, 162u * 4 * 120);
  ASSERT_EQ(bits.size(), rgbBits.size());
  EXPECT_TRUE(bits == rgbBits) << "the last picture, converted when asked for, is the RGB road's";
}

// Starts from the type the pins really agreed on and changes it step by step. It is first shown to
// be accepted unchanged, so a later refusal comes from the change.
TEST_F(VideoRenderer, RefusesWhatItCannotShow) {
  DecodeGraph g(Bars(), nullptr);
  ASSERT_EQ(g.connected, S_OK);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(g.input->ConnectionMediaType(&mt), S_OK);
  // Points into the format block of `mt`, so edits through it alter the type passed to
  // QueryAccept. It dangles once FreeMediaType has run.
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat);
  EXPECT_EQ(g.input->QueryAccept(&mt), S_OK);
  info->bmiHeader.biHeight = -120;
  EXPECT_NE(g.input->QueryAccept(&mt), S_OK) << "YUV pictures are top-down by their height alone";
  // The height is restored first, so that from here on only the subtype differs from the accepted
  // type.
  info->bmiHeader.biHeight = 120;
  mt.subtype = MEDIASUBTYPE_YV12;
  EXPECT_EQ(g.input->QueryAccept(&mt), S_OK);
  for (const GUID* other : {&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_UYVY, &MEDIASUBTYPE_RGB565}) {
    mt.subtype = *other;
    // Compared with S_OK rather than tested with FAILED, since a pin's usual refusal is S_FALSE,
    // which is a success code.
    EXPECT_NE(g.input->QueryAccept(&mt), S_OK);
  }
  FreeMediaType(mt);
}

}  // namespace
