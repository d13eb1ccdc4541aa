// The compressors: listed by the system device enumerator in their categories
// under their codec names, and run in graphs (generated clip, demux, decoder
// or PCM, the compressor, a sink that keeps the packets) whose packets
// FFmpeg's decoders take back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/filters/FfmpegEncoder.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/com/propertybag.h"
#include "platform/dshow/base/filter.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using com::Ptr;
namespace fs = std::filesystem;

// Builds a DirectShow graph around one compressor at a time, runs it and judges the output by
// decoding it again. Build joins the filters and stores the compressor's and the sink's connection
// results in a Chain, so that a test can expect a refusal as well as a success. RunToEnd drives
// the graph while the sink's pin stores packets, start times and a key count, and DecodeBack turns
// the packets into a number of pictures or samples. The sink fills during streaming, so its
// contents are read after RunToEnd has stopped the graph. Row finds class ids by codec name in the
// encoder table, and the suite's set-up registers the filters before any graph is made.
const CLSID kAviSplitter = CLSID_AviSplitter;
const CLSID kWavParse = CLSID_WavParser;
const CLSID kVideoDecoder = CLSID_FfdShowDecoder;
const CLSID kDvEncoder = CLSID_DVVideoEnc;

using codecs::testing::As;
using codecs::testing::Pins;

// A sink that keeps every packet it receives.
class CPacketSink;
class CPacketPin final : public CRenderedInputPin {
 public:
  CPacketPin(CPacketSink* sink, CCritSec* lock, HRESULT* result);
  // Takes whatever type is offered, so the sink never narrows what the compressor proposes and the
  // agreed type is the compressor's choice.
  HRESULT CheckMediaType(const CMediaType* type) override { return type ? S_OK : E_POINTER; }
  HRESULT Receive(IMediaSample* sample) override;

 private:
  // Not reference counted: the pin is a member of the sink and cannot outlive it.
  CPacketSink* m_sink;
};

class CPacketSink final : public CBaseFilter {
 public:
  explicit CPacketSink(HRESULT* result)
      : CBaseFilter("Packet sink", nullptr, &m_lock, GUID_NULL, result), m_pin(this, &m_lock, result) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  // The type agreed when the pins connected. DecodeBack derives the decoder's parameters from it,
  // so it has to describe the packets fully.
  const CMediaType& Type() const { return m_pin.CurrentMediaType(); }

  // Guards packets, starts and keys while the graph streams. The tests read them without it, which
  // is sound only after the stop.
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> packets;
  // Runs parallel to packets, one entry each; -1 stands for a sample that gave no time.
  std::vector<REFERENCE_TIME> starts;
  // Samples whose IsSyncPoint is exactly S_OK; S_FALSE is a success code too, so SUCCEEDED would
  // count every packet.
  int keys = 0;

 private:
  // Declared before m_pin, which receives its address on construction, so the lock is built first
  // and destroyed last.
  CCritSec m_lock;
  CPacketPin m_pin;
};

CPacketPin::CPacketPin(CPacketSink* sink, CCritSec* lock, HRESULT* result)
    : CRenderedInputPin("Packet sink input", sink, lock, result, u"In"), m_sink(sink) {}

// Lets the base class judge the sample first; any answer but S_OK, such as S_FALSE during a flush,
// goes back to the compressor and nothing is stored. The bytes are copied because the buffer
// returns to its allocator once the sample is released.
HRESULT CPacketPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  std::lock_guard<std::mutex> hold(m_sink->mutex);
  m_sink->packets.emplace_back(data, data + sample->GetActualDataLength());
  REFERENCE_TIME start = -1, stop = -1;
  sample->GetTime(&start, &stop);
  m_sink->starts.push_back(start);
  if (sample->IsSyncPoint() == S_OK) ++m_sink->keys;
  return S_OK;
}

// What FFmpeg's decoder makes of the packets: pictures, or sound samples per channel.
int64_t DecodeBack(const AM_MEDIA_TYPE& type, const std::vector<std::vector<uint8_t>>& packets, int* width = nullptr) {
  // The result stays -1 if the type cannot be translated or no decoder opens, and is 0 if a
  // decoder opens but yields nothing. A test that expects 50 pictures therefore fails in both
  // cases, with a different number for each.
  AVCodecParameters* par = avcodec_parameters_alloc();
  int64_t made = -1;
  const AVCodec* codec = nullptr;
  // The decoder is looked up only after the translation has succeeded, since codec_id is filled in
  // by it.
  if (codecs::ParametersFromMediaType(type, par) && (codec = avcodec_find_decoder(par->codec_id))) {
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    if (avcodec_open2(ctx, codec, nullptr) >= 0) {
      made = 0;
      AVFrame* frame = av_frame_alloc();
      AVPacket* packet = av_packet_alloc();
      // Empties the decoder after each packet. A decoder with unread frames may refuse further
      // input, and one packet can give no frame or several; the loop ends on the negative code for
      // "needs more input" or "end of stream".
      auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) >= 0) {
          // nb_samples counts per channel, so one second of 44100 Hz stereo adds up to 44100 and
          // not 88200.
          made += par->codec_type == AVMEDIA_TYPE_VIDEO ? 1 : frame->nb_samples;
          if (width) *width = frame->width;
          av_frame_unref(frame);
        }
      };
      for (const auto& p : packets) {
        // The packet carries no buffer reference, so avcodec_send_packet makes its own copy. The
        // vector keeps ownership, the const bytes are not written to, and av_packet_free does not
        // free them.
        packet->data = const_cast<uint8_t*>(p.data());
        packet->size = static_cast<int>(p.size());
        avcodec_send_packet(ctx, packet);
        drain();
      }
      // A null packet switches the decoder to draining, which releases the frames it held back for
      // reordering or delay. Without it the count could fall short by those frames; no packet may
      // follow it.
      avcodec_send_packet(ctx, nullptr);
      drain();
      av_packet_free(&packet);
      av_frame_free(&frame);
    }
    avcodec_free_context(&ctx);
  }
  avcodec_parameters_free(&par);
  return made;
}

class Compressors : public codecs::testing::ClipFixture {
 protected:
  // This static function hides the base's, which would not run unless called here.
  static void SetUpTestSuite() {
    ClipFixture::SetUpTestSuite();
    dshow::LinkRuntime();
    codecs::RegisterFilters();
  }
};

using codecs::testing::Listed;

TEST_F(Compressors, TheDeviceEnumeratorListsThemUnderTheirCodecNames) {
  win32::testing::TempHome home;
  ASSERT_EQ(codecs::RegisterCompressors(true), S_OK);
  const auto video = Listed(CLSID_VideoCompressorCategory);
  const auto audio = Listed(CLSID_AudioCompressorCategory);
  for (const char* name : {"DV Video Encoder", "MJPEG Compressor", "MPEG-4 Video", "DivX MPEG-4 Video",
                           "XviD MPEG-4 Video", "WMVideo8 Encoder", "H.263", "FLV Video"}) {
    ASSERT_TRUE(video.count(name)) << name;
    // A display name is the category's class id in braces followed by the codec name, as in
    // "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\H.263".
    EXPECT_EQ(video.at(name), "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\" + std::string(name));
  }
  for (const char* name : {"WMAudio8 Encoder", "PCM", "AC-3 Audio Encoder", "CoreFLAC Audio Encoder", "Vorbis Encoder",
                           "MPEG Layer-2 Audio"})
    EXPECT_TRUE(audio.count(name)) << name;
  EXPECT_FALSE(audio.count("Lame_enc.dll")) << "the system's own filter, not a compressor of this module";
  EXPECT_FALSE(video.count("WMAudio8 Encoder"));
  // The Windows Media codecs are the Windows Media runtime's: a compressor by
  // one of their names would be taken for one of them in every other format.
  for (const auto* listed : {&video, &audio})
    for (const auto& [name, display] : *listed) EXPECT_NE(name.rfind("Windows Media", 0), 0u) << name;

  // Every listed compressor binds; only video rows answer IAMVideoCompression, only DV IDVEnc.
  for (const auto& [name, display] : video) {
    // The enumerator gives names while CoCreateInstance needs a class id, so the row is found by
    // name. A listed video compressor that has no row in the table fails here.
    const codecs::EncoderEntry* row = nullptr;
    size_t count = 0;
    const codecs::EncoderEntry* rows = codecs::EncoderEntries(&count);
    for (size_t i = 0; i < count; ++i)
      if (name == rows[i].name) row = &rows[i];
    ASSERT_NE(row, nullptr) << name;
    Ptr<IBaseFilter> filter;
    ASSERT_EQ(CoCreateInstance(row->clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid()), S_OK)
        << name;
    // This interface belongs to the output pin, while IDVEnc below is asked of the filter itself.
    EXPECT_TRUE(As<IAMVideoCompression>(Pins(filter.get(), PINDIR_OUTPUT).at(0).get(), IID_IAMVideoCompression))
        << name;
    // Comparing two booleans tests both directions: the DV encoder must answer, and every other
    // listed row must not.
    EXPECT_EQ(bool(As<IDVEnc>(filter.get(), IID_IDVEnc)), row->clsid == kDvEncoder) << name;
  }

  // Without the store's records the process's own stay listed, as they were:
  // RegisterFilters put them in its class table's categories.
  ASSERT_EQ(codecs::RegisterCompressors(false), S_OK);
  // Whole maps are compared, so a missing row, an added row or a changed display name each fail.
  EXPECT_EQ(Listed(CLSID_VideoCompressorCategory), video);
  EXPECT_EQ(Listed(CLSID_AudioCompressorCategory), audio);
}

struct Chain {
  Ptr<IGraphBuilder> graph;
  Ptr<IBaseFilter> encoder;
  // Borrowed: sinkFilter holds the reference that keeps it alive.
  CPacketSink* sink = nullptr;
  Ptr<IBaseFilter> sinkFilter;
  // Preset to failure, so a step that Build never reached reads as a refused connection.
  HRESULT encoderConnect = E_FAIL, sinkConnect = E_FAIL;
  LONG code = 0;
};

// clip → splitter → (decoder) → compressor → sink, built but not run.
void Build(Chain& r, const std::string& path, REFCLSID splitterId, bool decode, REFCLSID compressor,
           bool connectSink = true) {
  // An ASSERT in this helper leaves only Build, not the calling test. The failure is still
  // recorded, and the preset E_FAIL results then stop a caller that asserts on them.
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, r.graph.ReceiveVoid());
  ASSERT_TRUE(r.graph);
  // Without a clock the samples are not held until their start times, so a clip of two seconds
  // need not take two seconds.
  As<IMediaFilter>(r.graph.get(), IID_IMediaFilter)->SetSyncSource(nullptr);
  const std::u16string name = com::Widen(path);
  Ptr<IBaseFilter> source, splitter, decoder;
  ASSERT_EQ(r.graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive()), S_OK);
  CoCreateInstance(splitterId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, splitter.ReceiveVoid());
  r.graph->AddFilter(splitter.get(), u"Splitter");
  // ConnectDirect joins exactly these two pins and never inserts a filter between them. A
  // compressor that refuses its input is thus seen to refuse, and is not helped by a decoder the
  // graph found.
  ASSERT_EQ(r.graph->ConnectDirect(Pins(source.get(), PINDIR_OUTPUT).at(0).get(),
                                   Pins(splitter.get(), PINDIR_INPUT).at(0).get(), nullptr),
            S_OK);
  // Asked for only after the input is connected, because the splitter creates its output pins from
  // what it finds in the file. From here on, end is the last open output of the chain.
  Ptr<IPin> end = Pins(splitter.get(), PINDIR_OUTPUT).at(0);
  if (decode) {
    CoCreateInstance(kVideoDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, decoder.ReceiveVoid());
    r.graph->AddFilter(decoder.get(), u"Decoder");
    ASSERT_EQ(r.graph->ConnectDirect(end.get(), Pins(decoder.get(), PINDIR_INPUT).at(0).get(), nullptr), S_OK);
    end = Pins(decoder.get(), PINDIR_OUTPUT).at(0);
  }
  ASSERT_EQ(CoCreateInstance(compressor, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, r.encoder.ReceiveVoid()),
            S_OK);
  r.graph->AddFilter(r.encoder.get(), u"Compressor");
  r.encoderConnect = r.graph->ConnectDirect(end.get(), Pins(r.encoder.get(), PINDIR_INPUT).at(0).get(), nullptr);
  HRESULT hr = S_OK;
  r.sink = new CPacketSink(&hr);
  // Holds the object through the query. Afterwards sinkFilter owns it, and the extra reference can
  // be dropped without destroying it.
  r.sink->NonDelegatingAddRef();
  r.sinkFilter.QueryFrom(r.sink->GetInner(), IID_IBaseFilter);
  r.sink->NonDelegatingRelease();
  r.graph->AddFilter(r.sinkFilter.get(), u"Sink");
  // With connectSink false the compressor's output stays open, so a test can still choose the
  // format before an output type is agreed.
  if (SUCCEEDED(r.encoderConnect) && connectSink)
    r.sinkConnect = r.graph->ConnectDirect(Pins(r.encoder.get(), PINDIR_OUTPUT).at(0).get(),
                                           Pins(r.sinkFilter.get(), PINDIR_INPUT).at(0).get(), nullptr);
}

// Returns -1 if the graph does not start, 0 if it does not finish within 20 seconds, and otherwise
// the event code, EC_COMPLETE on success. A timed-out graph is stopped as well, so no streaming
// thread still writes to the sink when the caller reads it.
LONG RunToEnd(Chain& r) {
  auto control = As<IMediaControl>(r.graph.get(), IID_IMediaControl);
  if (FAILED(control->Run())) return -1;
  LONG code = 0;
  if (As<IMediaEvent>(r.graph.get(), IID_IMediaEvent)->WaitForCompletion(20000, &code) != S_OK) code = 0;
  control->Stop();
  return code;
}

// An unknown name yields GUID_NULL, so a misspelled row shows up as a failed CoCreateInstance in
// Build and not here.
const CLSID& Row(const char* name) {
  size_t count = 0;
  const codecs::EncoderEntry* rows = codecs::EncoderEntries(&count);
  for (size_t i = 0; i < count; ++i)
    if (std::string(name) == rows[i].name) return rows[i].clsid;
  return GUID_NULL;
}

TEST_F(Compressors, VideoCompressorsMakePacketsFfmpegDecodes) {
  // 2 s at 25 frames a second: 50 pictures in, 50 out.
  const std::string clip = Clip("clip.avi", {"avi", "mpeg4", "", 2.0, 176, 144, 25, 25});
  struct Case {
    const char* name;
    DWORD code;  // the output's FOURCC
  };
  // The clip's 176x144 is one of the sizes H.263 allows, so one clip serves all rows.
  for (const Case& c :
       {Case{"MPEG-4 Video", MAKEFOURCC('F', 'M', 'P', '4')}, Case{"DivX MPEG-4 Video", MAKEFOURCC('D', 'X', '5', '0')},
        Case{"MJPEG Compressor", MAKEFOURCC('M', 'J', 'P', 'G')},
        Case{"WMVideo8 Encoder", MAKEFOURCC('W', 'M', 'V', '2')}, Case{"Video 1", MAKEFOURCC('C', 'R', 'A', 'M')},
        Case{"H.263", MAKEFOURCC('H', '2', '6', '3')}}) {
    SCOPED_TRACE(c.name);
    Chain r;
    Build(r, clip, kAviSplitter, true, Row(c.name));
    ASSERT_EQ(r.encoderConnect, S_OK);
    ASSERT_EQ(r.sinkConnect, S_OK);
    auto compression =
        As<IAMVideoCompression>(Pins(r.encoder.get(), PINDIR_OUTPUT).at(0).get(), IID_IAMVideoCompression);
    ASSERT_TRUE(compression);
    // Set after the pins are connected and before the run. Quality goes from 0 to 1, so 1.5 below
    // is refused.
    EXPECT_EQ(compression->put_Quality(0.5), S_OK);
    EXPECT_EQ(compression->put_KeyFrameRate(10), S_OK);
    EXPECT_EQ(compression->put_Quality(1.5), E_INVALIDARG);
    EXPECT_EQ(RunToEnd(r), EC_COMPLETE);
    const CMediaType& type = r.sink->Type();
    // A subtype made from a FOURCC holds the code in Data1, so that field is enough to tell the
    // codecs apart.
    EXPECT_EQ(type.subtype.Data1, c.code);
    EXPECT_EQ(DecodeBack(type, r.sink->packets), 50);
    // The first packet must keep the clip's start; -1 here would mean it carried no time.
    EXPECT_EQ(r.sink->starts.at(0), 0);
    if (std::string(c.name) == "MPEG-4 Video") {
      // 50 pictures at a key rate of 10 give keys at 0, 10, 20, 30 and 40. Other codecs differ:
      // MJPEG, for one, makes every picture a key.
      EXPECT_EQ(r.sink->keys, 5) << "a key frame every 10 pictures";
    }
    auto config = As<IAMStreamConfig>(Pins(r.encoder.get(), PINDIR_OUTPUT).at(0).get(), IID_IAMStreamConfig);
    // GetFormat hands over an allocated copy that the caller must free with DeleteMediaType.
    AM_MEDIA_TYPE* format = nullptr;
    ASSERT_EQ(config->GetFormat(&format), S_OK);
    EXPECT_TRUE(format->subtype == type.subtype);
    DeleteMediaType(format);
  }
}

TEST_F(Compressors, DvEncoderWritesTheChosenStandard) {
  const std::string clip = Clip("clip.avi", {"avi", "mpeg4", "", 2.0, 176, 144, 25, 25});
  for (int standard : {DVENCODERVIDEOFORMAT_NTSC, DVENCODERVIDEOFORMAT_PAL}) {
    Chain r;
    // The sink is left unconnected, because the standard has to be chosen before the output type
    // is agreed.
    Build(r, clip, kAviSplitter, true, kDvEncoder, false);
    ASSERT_EQ(r.encoderConnect, S_OK);
    auto dv = As<IDVEnc>(r.encoder.get(), IID_IDVEnc);
    ASSERT_TRUE(dv);
    EXPECT_EQ(dv->put_IFormatResolution(standard, DVENCODERFORMAT_DVSL, DVENCODERRESOLUTION_720x480, 0, nullptr),
              E_INVALIDARG);
    ASSERT_EQ(dv->put_IFormatResolution(standard, DVENCODERFORMAT_DVSD, DVENCODERRESOLUTION_720x480, 0, nullptr), S_OK);
    r.sinkConnect = r.graph->ConnectDirect(Pins(r.encoder.get(), PINDIR_OUTPUT).at(0).get(),
                                           Pins(r.sinkFilter.get(), PINDIR_INPUT).at(0).get(), nullptr);
    ASSERT_EQ(r.sinkConnect, S_OK);
    int format = 0, kind = 0, size = 0;
    ASSERT_EQ(dv->get_IFormatResolution(&format, &kind, &size, 0, nullptr), S_OK);
    EXPECT_EQ(format, standard);
    EXPECT_EQ(RunToEnd(r), EC_COMPLETE);
    const CMediaType& type = r.sink->Type();
    EXPECT_EQ(type.subtype.Data1, MAKEFOURCC('d', 'v', 's', 'd'));
    ASSERT_FALSE(r.sink->packets.empty());
    // A DV frame is made of sequences of 12000 bytes: 12 of them for PAL give 144000, 10 for NTSC
    // give 120000.
    EXPECT_EQ(r.sink->packets[0].size(), standard == DVENCODERVIDEOFORMAT_PAL ? 144000u : 120000u);
    int width = 0;
    // No exact count is asked: the clip has 25 pictures a second and NTSC has another rate.
    EXPECT_GT(DecodeBack(type, r.sink->packets, &width), 0);
    // The clip is 176 wide, so 720 shows that the encoder scaled the picture.
    EXPECT_EQ(width, 720);
  }
}

TEST_F(Compressors, AudioCompressorsMakePacketsFfmpegDecodes) {
  const std::string clip = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0, 0, 0, 25, 25, 44100, 2});
  for (const char* name : {"WMAudio8 Encoder", "PCM", "AC-3 Audio Encoder", "CoreFLAC Audio Encoder", "Vorbis Encoder",
                           "MPEG Layer-2 Audio", "IMA ADPCM"}) {
    SCOPED_TRACE(name);
    Chain r;
    // No decoder is needed: the parser's output is already PCM.
    Build(r, clip, kWavParse, false, Row(name));
    ASSERT_EQ(r.encoderConnect, S_OK);
    ASSERT_EQ(r.sinkConnect, S_OK);
    EXPECT_FALSE(As<IAMVideoCompression>(Pins(r.encoder.get(), PINDIR_OUTPUT).at(0).get(), IID_IAMVideoCompression));
    EXPECT_EQ(RunToEnd(r), EC_COMPLETE);
    // Counted per channel, so one second is 44100; the two bounds below allow 42052 to 48196.
    const int64_t samples = DecodeBack(r.sink->Type(), r.sink->packets);
    // One second, give or take the encoder's frame and its delay.
    EXPECT_GE(samples, 44100 - 2048);
    EXPECT_LE(samples, 44100 + 4096);
  }
}

TEST_F(Compressors, StreamConfigurationSetsTheBitRateOfTheNextRun) {
  const std::string clip = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0, 0, 0, 25, 25, 44100, 2});
  size_t bytes[2] = {};
  for (int i = 0; i < 2; ++i) {
    Chain r;
    Build(r, clip, kWavParse, false, Row("MPEG Layer-2 Audio"));
    ASSERT_EQ(r.sinkConnect, S_OK);
    auto config = As<IAMStreamConfig>(Pins(r.encoder.get(), PINDIR_OUTPUT).at(0).get(), IID_IAMStreamConfig);
    AM_MEDIA_TYPE* format = nullptr;
    ASSERT_EQ(config->GetFormat(&format), S_OK);
    // Changes one field of the format the pin itself returned, so the rest stays acceptable. The
    // cast holds because an audio pin's format block starts with a WAVEFORMATEX.
    reinterpret_cast<WAVEFORMATEX*>(format->pbFormat)->nAvgBytesPerSec = i == 0 ? 8000 : 32000;  // 64, 256 kbit/s
    EXPECT_EQ(config->SetFormat(format), S_OK);
    // Only the major type differs from the format just accepted, so the refusal can have no other
    // cause. The run that follows also shows that the refused call left the earlier bit rate in
    // force.
    format->majortype = MEDIATYPE_Video;
    EXPECT_EQ(config->SetFormat(format), VFW_E_INVALIDMEDIATYPE);
    DeleteMediaType(format);
    EXPECT_EQ(RunToEnd(r), EC_COMPLETE);
    for (const auto& p : r.sink->packets) bytes[i] += p.size();
  }
  // The clip lasts one second, so the total size equals the bytes per second asked: 6500 to 9500
  // passes here, 29000 to 35000 below.
  EXPECT_NEAR(double(bytes[0]), 8000.0, 1500.0);
  EXPECT_NEAR(double(bytes[1]), 32000.0, 3000.0);
}

TEST_F(Compressors, InputsAnEncoderCannotTakeAreRefused) {
  // H.263 takes only its own picture sizes; compressed input needs a decoder first.
  const std::string odd = Clip("odd.avi", {"avi", "mpeg4", "", 1.0, 170, 100, 25, 25});
  Chain h263;
  Build(h263, odd, kAviSplitter, true, Row("H.263"));
  EXPECT_FALSE(SUCCEEDED(h263.encoderConnect));
  Chain compressed;
  // Without a decoder the splitter offers MPEG-4 packets, and even the MPEG-4 compressor accepts
  // only raw pictures.
  Build(compressed, odd, kAviSplitter, false, Row("MPEG-4 Video"));
  EXPECT_FALSE(SUCCEEDED(compressed.encoderConnect));
  // A class id of no row is no class.
  Ptr<IBaseFilter> none;
  EXPECT_EQ(CoCreateInstance(com::MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4CFF"), nullptr, CLSCTX_INPROC_SERVER,
                             IID_IBaseFilter, none.ReceiveVoid()),
            REGDB_E_CLASSNOTREG);
}

}  // namespace
