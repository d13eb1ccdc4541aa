/*
 * Turns samples from the input pins into an ASF file. OpenEncoder builds a StreamEncoder per
 * connected pin, once as a trial while a type is negotiated and again when the filter leaves the
 * stopped state. Receive then hands each sample to Write, which converts it and passes frames to
 * Encode, and the muxer's bytes come back through WriteBytes and SeekBytes into m_file.
 * EndOfStream calls Finish to drain one encoder, and the last input to end also writes the
 * trailer. Stop commits the file only after that trailer succeeded, so Open, Write, Finish and
 * Stop must run in that order.
 */
#include "platform/wmf/writer/AsfWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/PictureRows.h"
#include "platform/codecs/ffmpeg/RateControl.h"
#include "platform/codecs/ffmpeg/Threads.h"
#include "platform/com/automation.h"
#include "platform/dshow/base/factory.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace wmf {

namespace {

// REFERENCE_TIME counts 100 ns steps, so 2,000,000 is 0.2 s, which av_rescale_q turns into 8820
// ticks of a 1/44100 time base.
constexpr AVRational kUnits{1, 10000000};

// The attribute names the muxer keeps in the file's description record.
const char* MetadataKey(const std::string& name) {
  // The match is exact and case-sensitive. For a name outside this table the null result makes
  // Open store the attribute under its own name.
  if (name == "Title") return "title";
  if (name == "Author") return "author";
  if (name == "Copyright") return "copyright";
  if (name == "Description") return "comment";
  if (name == "Rating") return "rating";
  return nullptr;
}

// An attribute's value as the text the muxer stores; false for a type the
// file keeps no text for.
bool AttributeText(WMT_ATTR_DATATYPE type, const std::vector<BYTE>& value, std::string* text) {
  switch (type) {
    case WMT_TYPE_STRING: {
      // Works on a copy because the byte vector promises no char16_t alignment. An odd last byte
      // is dropped, and the text is cut at the first NUL, so a stored terminator does not reach
      // the file; c_str() ends the search when the value has none.
      std::u16string wide(value.size() / 2, u'\0');
      std::memcpy(wide.data(), value.data(), wide.size() * 2);
      wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
      *text = com::Narrow(wide.c_str(), wide.size());
      return true;
    }
    case WMT_TYPE_DWORD:
    case WMT_TYPE_BOOL:
      // The size must match exactly, since SetAttribute stores whatever length the caller gave. A
      // BOOL is written as a number, so TRUE becomes "1".
      if (value.size() != 4) return false;
      {
        DWORD v;
        std::memcpy(&v, value.data(), 4);
        *text = std::to_string(v);
      }
      return true;
    case WMT_TYPE_WORD:
      if (value.size() != 2) return false;
      {
        WORD v;
        std::memcpy(&v, value.data(), 2);
        *text = std::to_string(v);
      }
      return true;
    case WMT_TYPE_QWORD:
      if (value.size() != 8) return false;
      {
        ULONGLONG v;
        std::memcpy(&v, value.data(), 8);
        *text = std::to_string(v);
      }
      return true;
    default:
      return false;
  }
}

ProfileData DefaultProfile() {
  ProfileData p;
  p.name = u"Default";
  StreamData audio;
  // Stream numbers start at 1 and have no gaps: when no audio stream can be made, the video stream
  // below gets number 1 instead of 2.
  if (!AudioCodecs().empty() && MakeAudioStream(AudioCodecs()[0], 44100, 2, 128000, &audio)) {
    audio.number = 1;
    p.streams.push_back(std::move(audio));
  }
  if (!VideoCodecs().empty()) {
    StreamData video = VideoFormat(VideoCodecs()[0]);
    video.number = static_cast<WORD>(p.streams.size() + 1);
    p.streams.push_back(std::move(video));
  }
  return p;
}

}  // namespace

// One stream's encoder and the conversion of its input into the encoder's
// layout. Used under the writer's lock.
struct StreamEncoder {
  // Also runs on a half-built encoder when OpenEncoder gives up, so each member may still be null
  // here. The stream st is not freed, because it belongs to the muxer context.
  ~StreamEncoder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(sws);
    swr_free(&swr);
    if (fifo) av_audio_fifo_free(fifo);
  }

  bool video = false;
  AVCodecContext* ctx = nullptr;
  AVStream* st = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  // srcStride is 0 for pictures whose planes are packed as av_image_fill_arrays lays them out; a
  // positive value is the row size of an RGB bitmap and overrides that layout.
  int srcFormat = -1, srcWidth = 0, srcHeight = 0, srcStride = 0, srcChannels = 0;
  bool srcFlipped = false;
  // The next free timestamp in the encoder's time base: picture ticks for video, samples for
  // audio. It only moves forward.
  int64_t pts = 0;
  // Set by the first audio sample, so that a start offset is applied once; video does not use it.
  bool started = false;
};

namespace {

// The encoder of a profile stream for the raw input type; null when either
// cannot be used.
std::unique_ptr<StreamEncoder> OpenEncoder(const StreamData& stream, const AM_MEDIA_TYPE& in) {
  // Steps that fail leave ctx, sws, swr or fifo null, and the single test at the end turns any
  // such gap into a null result. Only the failed allocation of par returns early, as everything
  // after it must reach the call that frees par.
  auto e = std::make_unique<StreamEncoder>();
  AVCodecParameters* par = avcodec_parameters_alloc();
  if (!par) return nullptr;
  const bool raw = codecs::ParametersFromMediaType(in, par);
  e->video = stream.IsVideo();
  const AVCodec* codec = nullptr;
  if (e->video) {
    const VIDEOINFOHEADER* info = stream.Video();
    const VideoCodec* row = info ? FindVideoCodec(info->bmiHeader.biCompression) : nullptr;
    codec = row ? avcodec_find_encoder_by_name(row->encoder) : nullptr;
    // The allocation stands last in the condition, so ctx becomes non-null only when the input is
    // raw video with a known pixel format and size and the encoder exists.
    if (raw && codec && par->codec_id == AV_CODEC_ID_RAWVIDEO && par->format >= 0 && par->width > 0 &&
        par->height > 0 && (e->ctx = avcodec_alloc_context3(codec))) {
      AVCodecContext* c = e->ctx;
      const REFERENCE_TIME frameTime = info->AvgTimePerFrame > 0 ? info->AvgTimePerFrame : 333667;
      AVRational step{0, 1};
      // Turns the frame time into a fraction with both terms at most 65535: 400000 becomes 1/25. A
      // frame time of 1 collapses to 0/1, which the next line replaces, since a zero time base
      // cannot be used or inverted.
      av_reduce(&step.num, &step.den, frameTime, 10000000, 65535);
      if (step.num <= 0 || step.den <= 0) step = {1001, 30000};
      c->time_base = step;
      c->framerate = av_inv_q(step);
      // Rounded up to even because 4:2:0 chroma covers blocks of 2x2 pixels: 321 becomes 322 and
      // 320 stays. The scaler fills the added column or row.
      c->width = (info->bmiHeader.biWidth + 1) & ~1;
      // A negative height marks a top-down bitmap; only its magnitude is a picture size.
      const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
      c->height = (height + 1) & ~1;
      c->pix_fmt = AV_PIX_FMT_YUV420P;
      c->sample_aspect_ratio = {1, 1};
      codecs::UseCodecThreads(c, codec);
      const DWORD bitrate = stream.bitrate ? stream.bitrate : info->dwBitRate;
      if (stream.Number(g_wszVBREnabled, FALSE)) {
        // Quality-based: 100 is the finest quantiser, 0 the coarsest. With
        // a bitrate the stream's bitrate is its cap: the quality is the
        // finest quantiser the rate control may use, and a picture that
        // needs more than the cap allows is coarser.
        const DWORD quality = std::min<DWORD>(stream.Number(g_wszVBRQuality, stream.quality), 100);
        // Quality 100 gives 2, 50 gives 31 - 14 = 17 and 0 gives 31. The arithmetic is unsigned,
        // so without the cap of 100 above a large quality would wrap round instead of going below
        // zero.
        const int quantiser = static_cast<int>(31 - quality * 29 / 100);
        if (bitrate) {
          c->qmin = quantiser;
          codecs::CapVideoBitRate(c, bitrate);
        } else {
          // With no bitrate to hold to, the quantiser is fixed for the whole stream;
          // global_quality takes it in lambda units, hence the FF_QP2LAMBDA factor.
          c->flags |= AV_CODEC_FLAG_QSCALE;
          c->global_quality = FF_QP2LAMBDA * quantiser;
        }
      } else if (bitrate) {
        codecs::CapVideoBitRate(c, bitrate);
      }
      // Both times are in the same unit, so the quotient is a number of pictures: 30,000,000 /
      // 400,000 is a key frame every 75. A spacing of zero keeps the encoder's own default.
      if (stream.keyFrameSpacing > 0)
        c->gop_size = static_cast<int>(std::clamp<LONGLONG>(stream.keyFrameSpacing / frameTime, 1, 600));
      // avcodec_free_context also nulls the pointer, which skips the source setup below and makes
      // the function return null.
      if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&e->ctx);
    }
    if (e->ctx) {
      e->srcFormat = par->format;
      e->srcWidth = par->width;
      e->srcHeight = par->height;
      const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par->format));
      const bool rgb = d && (d->flags & AV_PIX_FMT_FLAG_RGB);
      const auto* bmi = in.formattype == FORMAT_VideoInfo && in.cbFormat >= sizeof(VIDEOINFOHEADER)
                            ? &reinterpret_cast<const VIDEOINFOHEADER*>(in.pbFormat)->bmiHeader
                            : nullptr;
      // RGB bitmaps with a positive height are stored bottom row first. For other formats the sign
      // of the height is ignored.
      e->srcFlipped = rgb && bmi && bmi->biHeight > 0;
      // Bitmap rows are padded to 4 bytes: 321 pixels of 24 bits are 7704 bits, giving 241 * 4 =
      // 964 bytes rather than 963.
      e->srcStride = rgb ? ((e->srcWidth * av_get_bits_per_pixel(d) + 31) / 32) * 4 : 0;
      e->sws = sws_getContext(e->srcWidth, e->srcHeight, static_cast<AVPixelFormat>(e->srcFormat), e->ctx->width,
                              e->ctx->height, e->ctx->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    }
  } else {
    const WAVEFORMATEX* wave = stream.Wave();
    const AudioCodec* row = wave ? FindAudioCodec(wave->wFormatTag) : nullptr;
    codec = row ? avcodec_find_encoder_by_name(row->encoder) : nullptr;
    // Gives AV_SAMPLE_FMT_NONE for input that is not raw, which the next condition rejects before
    // wave is used.
    const AVSampleFormat from = raw ? codecs::PcmLayout(par->codec_id) : AV_SAMPLE_FMT_NONE;
    if (codec && from != AV_SAMPLE_FMT_NONE && par->ch_layout.nb_channels > 0 && par->sample_rate > 0 &&
        (e->ctx = avcodec_alloc_context3(codec))) {
      AVCodecContext* c = e->ctx;
      c->sample_rate = static_cast<int>(wave->nSamplesPerSec);
      // One tick is one sample, so audio timestamps can be advanced by plain sample counts.
      c->time_base = {1, c->sample_rate};
      av_channel_layout_default(&c->ch_layout, wave->nChannels);
      c->sample_fmt = AV_SAMPLE_FMT_FLTP;
      codecs::CapAudioBitRate(c, int64_t(wave->nAvgBytesPerSec) * 8);
      if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&e->ctx);
    }
    if (e->ctx) {
      e->srcFormat = from;
      e->srcChannels = par->ch_layout.nb_channels;
      AVChannelLayout layout;
      av_channel_layout_default(&layout, e->srcChannels);
      // Converts format, rate and channel count in one step. A failure leaves swr null, which the
      // final test catches.
      if (swr_alloc_set_opts2(&e->swr, &e->ctx->ch_layout, e->ctx->sample_fmt, e->ctx->sample_rate, &layout, from,
                              par->sample_rate, 0, nullptr) < 0 ||
          swr_init(e->swr) < 0)
        swr_free(&e->swr);
      av_channel_layout_uninit(&layout);
      // Holds converted samples between calls, since input buffers rarely match the encoder's
      // frame size. The 16384 samples are a starting capacity; av_audio_fifo_write grows it when
      // needed.
      e->fifo = av_audio_fifo_alloc(e->ctx->sample_fmt, e->ctx->ch_layout.nb_channels, 1 << 14);
    }
  }
  avcodec_parameters_free(&par);
  e->frame = av_frame_alloc();
  e->packet = av_packet_alloc();
  if (!e->ctx || (e->video ? !e->sws : (!e->swr || !e->fifo)) || !e->frame || !e->packet) return nullptr;
  return e;
}

}  // namespace

// ---- The pins ------------------------------------------------------------

CAsfInputPin::CAsfInputPin(CAsfWriter* writer, CCritSec* lock, HRESULT* result, LPCWSTR name, size_t stream)
    : CRenderedInputPin("ASF writer input", writer, lock, result, name), m_writer(writer), m_stream(stream) {}

// Defined here rather than in the header because destroying m_encoder needs the complete
// StreamEncoder type.
CAsfInputPin::~CAsfInputPin() = default;

HRESULT CAsfInputPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  // A retired pin keeps its index after the profile was replaced, and the new profile may have
  // fewer streams.
  if (m_stream >= m_writer->m_profile.streams.size()) return VFW_E_TYPE_NOT_ACCEPTED;
  const StreamData& stream = m_writer->m_profile.streams[m_stream];
  if (type->majortype != stream.major) return VFW_E_TYPE_NOT_ACCEPTED;
  av_log_set_level(AV_LOG_QUIET);
  // Opens a real encoder and discards it at once. Open later makes the same call with the
  // connected type, so a type it could not encode is refused at connection time rather than when
  // the graph starts.
  return OpenEncoder(stream, *type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAsfInputPin::Receive(IMediaSample* sample) {
  // Anything other than S_OK goes straight back to the caller, and the sample does not reach the
  // encoder.
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  std::lock_guard<std::mutex> hold(m_writer->m_write);
  return m_writer->Write(this, sample);
}

HRESULT CAsfInputPin::EndOfStream() {
  bool last = true;
  {
    std::lock_guard<std::mutex> hold(m_writer->m_write);
    // The result is not needed here: Fail has already told the graph about an error. Finish marks
    // the pin ended even then, so the loop below can still find that all inputs are done.
    m_writer->Finish(this);
    for (const auto& pin : m_writer->m_pins) last &= pin->m_ended;
  }
  // The graph counts a renderer once: the writer is complete when its last
  // input ends, and says so through that input.
  if (!last) return CheckStreaming();
  return CRenderedInputPin::EndOfStream();
}

// ---- The filter ------------------------------------------------------------

CUnknown* CAsfWriter::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CAsfWriter(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CAsfWriter::CAsfWriter(IUnknown* outer, HRESULT* result)
    : CBaseFilter("WM ASF Writer", outer, &m_lock, CLSID_WMAsfWriter, result), m_profile(DefaultProfile()) {
  MakePins();
}

CAsfWriter::~CAsfWriter() {
  // A file that Stop has not committed is dropped, after the muxer that writes into it is gone.
  Close();
  m_file.Abandon();
}

HRESULT CAsfWriter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), object);
  if (iid == IID_IConfigAsfWriter2) return GetInterface(static_cast<IConfigAsfWriter2*>(this), object);
  if (iid == IID_IWMHeaderInfo) return GetInterface(static_cast<IWMHeaderInfo*>(this), object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

int CAsfWriter::GetPinCount() { return static_cast<int>(m_pins.size()); }

CBasePin* CAsfWriter::GetPin(int n) {
  return n >= 0 && n < static_cast<int>(m_pins.size()) ? m_pins[static_cast<size_t>(n)].get() : nullptr;
}

void CAsfWriter::MakePins() {
  // Old pins are moved aside, not deleted, and live as long as the filter. The index given to each
  // new pin is its place in m_profile.streams, so this must run after every change of the profile.
  for (auto& pin : m_pins) m_retired.push_back(std::move(pin));
  m_pins.clear();
  for (size_t i = 0; i < m_profile.streams.size(); ++i) {
    HRESULT hr = S_OK;
    const bool video = m_profile.streams[i].IsVideo();
    m_pins.push_back(std::make_unique<CAsfInputPin>(this, &m_lock, &hr, video ? u"Video" : u"Audio", i));
  }
  // Lets pin enumerators notice that their list is out of date.
  IncrementPinVersion();
}

bool CAsfWriter::CanWrite(const ProfileData& profile) {
  int videos = 0, audios = 0;
  for (const StreamData& s : profile.streams) {
    // Comes first because the code below dereferences the stream's video and wave formats without
    // a null test.
    if (!IsWellFormed(s)) return false;
    if (s.IsVideo()) {
      if (++videos > 1 || !FindVideoCodec(s.Video()->bmiHeader.biCompression)) return false;
    } else {
      const WAVEFORMATEX* wave = s.Wave();
      const AudioCodec* codec = FindAudioCodec(wave->wFormatTag);
      StreamData check;
      // MakeAudioStream is used as a probe: it is asked for the stream's own rate, channels and
      // bitrate, and the stream it builds is thrown away.
      if (++audios > 1 || !codec ||
          !MakeAudioStream(*codec, wave->nSamplesPerSec, wave->nChannels, wave->nAvgBytesPerSec * 8, &check))
        return false;
    }
  }
  return videos + audios > 0;
}

HRESULT CAsfWriter::ConfigureFilterUsingProfile(IWMProfile* profile) {
  if (!profile) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!IsStopped()) return VFW_E_WRONG_STATE;
  // The pins are about to be replaced, so a live connection would be left on a retired one.
  for (const auto& pin : m_pins)
    if (pin->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  // Read into a local first, so a refused profile leaves the current profile and pins as they
  // were.
  ProfileData data;
  if (!ReadProfile(profile, &data) || !CanWrite(data)) return NS_E_INVALID_PROFILE;
  m_profile = std::move(data);
  MakePins();
  return S_OK;
}

HRESULT CAsfWriter::GetCurrentProfile(IWMProfile** profile) {
  if (!profile) return E_POINTER;
  CAutoLock hold(&m_lock);
  *profile = NewProfile(m_profile);
  return *profile ? S_OK : E_OUTOFMEMORY;
}

HRESULT CAsfWriter::SetIndexMode(BOOL index) {
  m_index = index;
  return S_OK;
}

HRESULT CAsfWriter::GetIndexMode(BOOL* index) {
  if (!index) return E_POINTER;
  *index = m_index;
  return S_OK;
}

HRESULT CAsfWriter::SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) {
  if (!file) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!IsStopped()) return VFW_E_WRONG_STATE;
  // Fills both members: m_name is what GetCurFile returns, m_path is what Open gives to the file.
  return dshow::base::TakeFileName(file, &m_name, &m_path);
}

HRESULT CAsfWriter::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) {
  if (!file) return E_POINTER;
  CAutoLock hold(&m_lock);
  *file = nullptr;
  if (m_path.empty()) return E_FAIL;
  *file = dshow::base::CopyWideText(m_name);
  if (type) std::memset(type, 0, sizeof *type);
  return *file ? S_OK : E_OUTOFMEMORY;
}

// ---- Attributes ------------------------------------------------------------

HRESULT CAsfWriter::GetAttributeCount(WORD stream, WORD* count) {
  if (!count) return E_POINTER;
  CAutoLock hold(&m_lock);
  *count = stream == 0 ? static_cast<WORD>(m_attributes.size()) : 0;
  return S_OK;
}

HRESULT CAsfWriter::GetAttributeByIndex(WORD index, WORD* stream, WCHAR* name, WORD* nameLength,
                                        WMT_ATTR_DATATYPE* type, BYTE* value, WORD* length) {
  if (!stream || !nameLength || !type || !length) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (index >= m_attributes.size()) return E_INVALIDARG;
  const Attribute& a = m_attributes[index];
  // Counted in characters with the terminator, so "Title" needs 6.
  const WORD needName = static_cast<WORD>(a.name.size() + 1);
  const WORD needValue = static_cast<WORD>(a.value.size());
  // A null buffer asks only for its size, so a caller can query the lengths, allocate and call
  // again. When either buffer is too short nothing is copied, but both needed sizes are returned.
  if ((name && *nameLength < needName) || (value && *length < needValue)) {
    *nameLength = needName;
    *length = needValue;
    return ASF_E_BUFFERTOOSMALL;
  }
  if (name) std::memcpy(name, a.name.c_str(), needName * sizeof(WCHAR));
  if (value && needValue) std::memcpy(value, a.value.data(), needValue);
  *nameLength = needName;
  *length = needValue;
  *type = a.type;
  *stream = 0;  // the writer keeps the file's own attributes
  return S_OK;
}

HRESULT CAsfWriter::GetAttributeByName(WORD* stream, LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value, WORD* length) {
  if (!stream || !name || !type || !length) return E_POINTER;
  CAutoLock hold(&m_lock);
  // Here stream is an input, while GetAttributeByIndex only writes to it.
  if (*stream != 0) return E_INVALIDARG;
  for (const Attribute& a : m_attributes) {
    if (a.name != name) continue;
    const WORD need = static_cast<WORD>(a.value.size());
    if (value && *length < need) {
      *length = need;
      return ASF_E_BUFFERTOOSMALL;
    }
    if (value && need) std::memcpy(value, a.value.data(), need);
    *length = need;
    *type = a.type;
    return S_OK;
  }
  return ASF_E_NOTFOUND;
}

HRESULT CAsfWriter::SetAttribute(WORD stream, LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE* value, WORD length) {
  // A null value is accepted only with length 0, which stores an empty attribute. An empty name is
  // refused like a null one.
  if (!name || !*name || (length && !value)) return E_POINTER;
  if (stream != 0 || type > WMT_TYPE_GUID) return E_INVALIDARG;
  CAutoLock hold(&m_lock);
  std::vector<BYTE> bytes(value, value + length);
  // Setting an existing name replaces its value in place, so the indexes callers use for the other
  // attributes do not shift.
  for (Attribute& a : m_attributes)
    if (a.name == name) {
      a.type = type;
      a.value = std::move(bytes);
      return S_OK;
    }
  m_attributes.push_back(Attribute{name, type, std::move(bytes)});
  return S_OK;
}

// ---- Streaming -------------------------------------------------------------

HRESULT CAsfWriter::Pause() {
  CAutoLock hold(&m_lock);
  if (IsStopped()) {
    if (m_path.empty()) return E_FAIL;  // no file name yet
    // The file holds the streams of the connected inputs (an audio-only
    // graph writes a sound file with the default profile); none is an error.
    bool any = false;
    for (const auto& pin : m_pins) any = any || pin->IsConnected();
    if (!any) return VFW_E_NOT_CONNECTED;
    // Runs before the base class changes state, so the encoders and header exist before samples
    // are accepted, and a failure leaves the filter stopped. Pausing from the running state skips
    // this block and keeps the open file.
    const HRESULT hr = Open();
    if (FAILED(hr)) return hr;
  }
  return CBaseFilter::Pause();
}

HRESULT CAsfWriter::Stop() {
  CAutoLock hold(&m_lock);
  const HRESULT hr = CBaseFilter::Stop();
  // Waits for a sample still being encoded. The order is m_lock first, then m_write, as in Pause
  // and Open; taking them the other way round could deadlock.
  std::lock_guard<std::mutex> write(m_write);
  if (m_file.IsOpen()) {
    // Needs the trailer written, no failure and a successful rename by Commit; if one is missing,
    // the temporary file is dropped.
    if (!(m_finished && !m_failed && m_file.Commit())) m_file.Abandon();
  }
  Close();
  return hr;
}

HRESULT CAsfWriter::Open() {
  std::lock_guard<std::mutex> write(m_write);
  Close();
  av_log_set_level(AV_LOG_QUIET);
  if (!m_file.Open(m_path)) return HRESULT_FROM_WIN32(win32::Win32ErrorOf(m_file.Error()));
  m_size = 0;
  m_failed = m_finished = false;
  // -1 means that no sample has set the time origin yet.
  m_base = -1;
  // Stands until the muxer and its I/O context both exist, so a failed allocation in the next two
  // steps needs no code of its own.
  HRESULT hr = E_OUTOFMEMORY;
  if (avformat_alloc_output_context2(&m_ctx, nullptr, "asf", nullptr) >= 0 && m_ctx) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(1 << 16));
    // The context is opened for writing with no read callback. The seek callback lets the muxer
    // return to the header and complete it once the lengths are known.
    m_io = buffer
               ? avio_alloc_context(buffer, 1 << 16, 1, this, nullptr, &CAsfWriter::WriteBytes, &CAsfWriter::SeekBytes)
               : nullptr;
    // Without a context nobody owns the buffer, so it is freed here; av_free accepts null when the
    // buffer itself was missing.
    if (!m_io) av_free(buffer);
  }
  if (m_io) {
    m_ctx->pb = m_io;
    // Only the attributes set are written (no muxer name of its own).
    m_ctx->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    hr = S_OK;
    for (auto& pin : m_pins) {
      pin->m_ended = !pin->IsConnected();  // an input left out never ends the file
      if (pin->m_ended) continue;
      // A new encoder for each run, so timestamps and the audio queue start empty after a stop.
      pin->m_encoder = OpenEncoder(m_profile.streams[pin->m_stream], pin->CurrentMediaType());
      StreamEncoder* e = pin->m_encoder.get();
      if (!e || !(e->st = avformat_new_stream(m_ctx, nullptr)) ||
          avcodec_parameters_from_context(e->st->codecpar, e->ctx) < 0) {
        hr = VFW_E_TYPE_NOT_ACCEPTED;
        break;
      }
      // Only a hint: avformat_write_header may choose another time base, which is why Encode
      // rescales each packet to the stream's value.
      e->st->time_base = e->ctx->time_base;
      e->st->id = m_profile.streams[pin->m_stream].number;
    }
  }
  if (hr == S_OK) {
    for (const Attribute& a : m_attributes) {
      std::string text;
      if (!AttributeText(a.type, a.value, &text)) continue;
      const std::string name = com::Narrow(a.name.c_str(), a.name.size());
      const char* key = MetadataKey(name);
      // The dictionary copies both strings, so the locals may go out of scope. If two attributes
      // end up under the same key, the later one replaces the earlier.
      av_dict_set(&m_ctx->metadata, key ? key : name.c_str(), text.c_str(), 0);
    }
    if (avformat_write_header(m_ctx, nullptr) < 0) hr = E_FAIL;
  }
  if (hr != S_OK) {
    Close();
    m_file.Abandon();
  }
  return hr;
}

void CAsfWriter::Close() {
  for (auto& pin : m_pins) pin->m_encoder.reset();
  if (m_ctx) avformat_free_context(m_ctx);
  m_ctx = nullptr;
  // The buffer is taken from the context because the library may have replaced the one Open
  // allocated, and avio_context_free does not free it. Pointers are null afterwards, so Close can
  // be called repeatedly; it neither flushes nor writes a trailer.
  if (m_io) av_freep(&m_io->buffer);
  avio_context_free(&m_io);
}

HRESULT CAsfWriter::Fail(HRESULT why) {
  // Only the first failure is reported, so one fault does not send an event for each later sample.
  // m_failed also makes Write refuse further samples and keeps Stop from committing.
  if (!m_failed) {
    m_failed = true;
    // A refused write of the file is the cause, whatever the muxer made of it.
    if (m_file.Error()) why = HRESULT_FROM_WIN32(win32::Win32ErrorOf(m_file.Error()));
    NotifyEvent(EC_ERRORABORT, why, 0);
  }
  return E_FAIL;
}

namespace {

// Sends a frame (null: drains) and writes what the encoder gives.
HRESULT Encode(AVFormatContext* ctx, StreamEncoder* e, AVFrame* frame) {
  const int sent = avcodec_send_frame(e->ctx, frame);
  // AVERROR_EOF means the encoder was already drained, which is no error here.
  if (sent < 0 && sent != AVERROR_EOF) return E_FAIL;
  while (true) {
    const int got = avcodec_receive_packet(e->ctx, e->packet);
    // The loop empties the encoder after every frame, so it can take the next one. EAGAIN ends it
    // in normal running, EOF ends it after a drain.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return S_OK;
    if (got < 0) return E_FAIL;
    e->packet->stream_index = e->st->index;
    // For example, tick 75 of a 1/25 time base becomes 3000 when the stream counts milliseconds.
    av_packet_rescale_ts(e->packet, e->ctx->time_base, e->st->time_base);
    // The muxer takes over the packet's data and leaves the packet blank, so it can be reused
    // without an unref.
    if (av_interleaved_write_frame(ctx, e->packet) < 0) return E_FAIL;
  }
}

HRESULT SendAudio(AVFormatContext* ctx, StreamEncoder* e, bool last) {
  // A frame size of 0 means the encoder takes any number of samples, and 1024 is used then.
  const int size = e->ctx->frame_size > 0 ? e->ctx->frame_size : 1024;
  // With a size of 2048 and 5000 samples queued, two frames go out and 904 samples wait for the
  // next call. With last set they go out too, as a third frame with 1144 samples of silence.
  while (av_audio_fifo_size(e->fifo) >= size || (last && av_audio_fifo_size(e->fifo) > 0)) {
    const int take = std::min(size, av_audio_fifo_size(e->fifo));
    // Each frame gets new buffers, because the encoder may still hold a reference to the previous
    // ones.
    av_frame_unref(e->frame);
    e->frame->format = e->ctx->sample_fmt;
    e->frame->sample_rate = e->ctx->sample_rate;
    av_channel_layout_copy(&e->frame->ch_layout, &e->ctx->ch_layout);
    e->frame->nb_samples = size;  // a short last frame is filled with silence
    if (av_frame_get_buffer(e->frame, 0) < 0) return E_OUTOFMEMORY;
    if (take < size) av_samples_set_silence(e->frame->data, 0, size, e->ctx->ch_layout.nb_channels, e->ctx->sample_fmt);
    if (av_audio_fifo_read(e->fifo, reinterpret_cast<void**>(e->frame->data), take) < take) return E_FAIL;
    e->frame->pts = e->pts;
    // Advances by the full frame, silence included, to match what the encoder was given.
    e->pts += size;
    const HRESULT hr = Encode(ctx, e, e->frame);
    if (hr != S_OK) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT CAsfWriter::Write(CAsfInputPin* pin, IMediaSample* sample) {
  StreamEncoder* e = pin->m_encoder.get();
  if (m_failed || !m_ctx || !e) return E_FAIL;
  if (pin->m_ended) return S_FALSE;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const LONG length = sample->GetActualDataLength();
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  // Both inputs share this origin, so their offset survives: with video starting at 5,000,000 and
  // sound at 7,000,000, the sound begins at 2,000,000, or 0.2 s. A sample from before the origin
  // is placed at 0, and -1 in at marks a sample without a time.
  if (timed && m_base < 0) m_base = start;
  const REFERENCE_TIME at = timed ? std::max<REFERENCE_TIME>(start - m_base, 0) : -1;
  HRESULT hr = S_OK;
  if (e->video) {
    const AVPixelFormat from = static_cast<AVPixelFormat>(e->srcFormat);
    uint8_t* planes[4] = {};
    int strides[4] = {};
    const int need = av_image_fill_arrays(planes, strides, data, from, e->srcWidth, e->srcHeight, 1);
    if (e->srcStride > 0) {
      strides[0] = e->srcStride;
      if (e->srcFlipped) {
        // Starts at the last stored row and steps backwards, which turns the picture upright
        // without a copy. With 240 rows of 964 bytes the start is data + 964 * 239.
        planes[0] = data + int64_t(e->srcStride) * (e->srcHeight - 1);
        strides[0] = -e->srcStride;
      }
    }
    const int64_t size = e->srcStride > 0 ? int64_t(e->srcStride) * e->srcHeight : need;
    // Tested before any pixel is read; the plane pointers above are only computed. A negative need
    // means the layout could not be worked out.
    if (need < 0 || length < size) return Fail(VFW_E_BUFFER_UNDERFLOW);
    if (!codecs::EncoderPicture(e->ctx, e->frame)) return Fail(E_OUTOFMEMORY);
    if (!codecs::BgrRowsToYuv(planes[0], strides[0], from, e->srcWidth, e->srcHeight, e->frame))
      sws_scale(e->sws, planes, strides, 0, e->srcHeight, e->frame->data, e->frame->linesize);
    // A picture without a time takes the next free tick.
    e->frame->pts = at >= 0 ? av_rescale_q(at, kUnits, e->ctx->time_base) : e->pts;
    // Two close pictures can round to one tick: at 1/25, times 400,000 and 500,000 both give 1, so
    // the second is moved to 2.
    if (e->frame->pts < e->pts) e->frame->pts = e->pts;  // strictly increasing
    e->pts = e->frame->pts + 1;
    hr = Encode(m_ctx, e, e->frame);
  } else {
    // Only the first sample's time counts. After that the position follows the number of samples
    // encoded, so later gaps or jitter in the sample times do not shift the sound.
    if (!e->started && at > 0) e->pts = av_rescale_q(at, kUnits, e->ctx->time_base);
    e->started = true;
    const int block = av_get_bytes_per_sample(static_cast<AVSampleFormat>(e->srcFormat)) * e->srcChannels;
    // Whole sample frames only: 4410 bytes of 16-bit stereo are 1102 frames, and the last 2 bytes
    // are ignored. An empty sample is accepted without effect.
    const int count = block > 0 ? length / block : 0;
    if (count <= 0) return S_OK;
    // An upper bound that includes samples the resampler still holds. The extra one keeps a bound
    // of 0 valid, while an error code stays at or below 0 and is caught by the next test.
    const int room = swr_get_out_samples(e->swr, count) + 1;
    uint8_t** out = nullptr;
    if (room <= 0 || av_samples_alloc_array_and_samples(&out, nullptr, e->ctx->ch_layout.nb_channels, room,
                                                        e->ctx->sample_fmt, 0) < 0)
      return Fail(E_OUTOFMEMORY);
    const uint8_t* in[1] = {data};
    const int made = swr_convert(e->swr, out, room, in, count);
    // Getting no samples is normal while the resampler fills its delay; only a negative result or
    // a short write to the queue is a failure.
    if (made < 0 || (made > 0 && av_audio_fifo_write(e->fifo, reinterpret_cast<void**>(out), made) < made)) hr = E_FAIL;
    // All channels share one block that out[0] points to, and out is a separate array of pointers,
    // so both are freed.
    av_freep(&out[0]);
    av_freep(&out);
    if (hr == S_OK) hr = SendAudio(m_ctx, e, false);
  }
  return hr == S_OK ? S_OK : Fail(hr);
}

HRESULT CAsfWriter::Finish(CAsfInputPin* pin) {
  // A second end of stream on the same pin does nothing, so an encoder is drained once and the
  // trailer written once.
  if (pin->m_ended || !m_ctx) return S_OK;
  pin->m_ended = true;
  StreamEncoder* e = pin->m_encoder.get();
  if (!m_failed && e) {
    // Sound left in the queue must go out before the null frame, because an encoder takes no more
    // frames once it drains.
    HRESULT hr = e->video ? S_OK : SendAudio(m_ctx, e, true);
    if (hr == S_OK) hr = Encode(m_ctx, e, nullptr);
    if (hr != S_OK) return Fail(hr);
  }
  for (const auto& other : m_pins)
    if (!other->m_ended) return S_OK;
  if (m_failed) return E_FAIL;
  if (av_write_trailer(m_ctx) < 0) return Fail(E_FAIL);
  // The muxer's last bytes may still be in the I/O buffer. They are pushed out here so that a
  // failed write shows in m_io->error before the file is declared finished; Close would discard
  // them.
  avio_flush(m_io);
  if (m_io->error < 0) return Fail(HRESULT_FROM_WIN32(112));  // ERROR_DISK_FULL
  m_finished = true;
  return S_OK;
}

int CAsfWriter::WriteBytes(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<CAsfWriter*>(opaque);
  if (size < 0 || !self->m_file.Write(buffer, static_cast<size_t>(size))) return AVERROR(EIO);
  // The maximum is kept because the muxer goes back to rewrite the header: after 1000 bytes, a
  // seek to 50 and a write of 8 leave the position at 58 but the size at 1000.
  self->m_size = std::max(self->m_size, self->m_file.Position());
  return size;
}

int64_t CAsfWriter::SeekBytes(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<CAsfWriter*>(opaque);
  // AVSEEK_FORCE is a flag added to whence and would spoil the comparisons below.
  whence &= ~AVSEEK_FORCE;
  // A query for the file size, which must not move the position.
  if (whence == AVSEEK_SIZE) return self->m_size;
  long long to = offset;
  if (whence == SEEK_CUR) to += self->m_file.Position();
  if (whence == SEEK_END) to += self->m_size;
  if (to < 0 || !self->m_file.Seek(to)) return AVERROR(EIO);
  return to;
}

}  // namespace wmf
