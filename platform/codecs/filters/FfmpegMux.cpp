#include "platform/codecs/filters/FfmpegMux.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/MuxStream.h"
#include "platform/dshow/guids.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace codecs {

// What a row does with raw pictures or PCM: store them, encode them into
// the muxer's own codec of that kind, or refuse them.
enum class Raw { kStore, kEncode, kRefuse };

struct MuxRow {
  const CLSID* clsid;
  const char* name;
  const char* format;  // FFmpeg's muxer
  const char16_t* output;
  bool video, audio;  // the kinds of stream it holds
  Raw rawVideo, rawAudio;
  const char* videoEncoder = nullptr;  // FFmpeg's encoders of the raw input it encodes
  const char* audioEncoder = nullptr;
  std::vector<AVCodecID> also = {};  // compressed codecs stored beyond what the muxer's tables list
  bool tagged = false;  // also any codec with a compression FOURCC or wave format tag (Matroska's VfW and ACM tracks)
  bool presentation = false;  // pictures keep their presentation times (the file stores no decoding order of its own)
  size_t inputs = 64;         // the most streams the file holds
};

namespace {

constexpr AVRational kUnits{1, 10000000};
const GUID kDvsd = com::FourCCGuid(MAKEFOURCC('d', 'v', 's', 'd'));
// The bytes of one DV frame (25 Mbit/s): 525-line and 625-line systems.
constexpr LONG kDvNtscFrame = 120000, kDvPalFrame = 144000;

constexpr GUID kOggMux = CLSID_FfOggMux;
constexpr GUID kMatroskaMux = CLSID_FfMatroskaMux;
constexpr GUID kFlacMux = CLSID_FfFlacMux;
constexpr GUID kAnimatedGifMux = CLSID_FfAnimatedGifMux;
// The picture encoders' GIF pictures (one GIF file per frame).
constexpr GUID kGifPicture = MEDIASUBTYPE_GifPicture;

const MuxRow kRows[] = {
    {.clsid = &CLSID_AviDest, .name = "AVI Mux", .format = "avi", .output = u"AVI Out", .video = true,
     .audio = true, .rawVideo = Raw::kStore, .rawAudio = Raw::kStore},
    {.clsid = &CLSID_DVMux, .name = "DV Mux", .format = "dv", .output = u"AVI Out", .video = true, .audio = true,
     .rawVideo = Raw::kStore, .rawAudio = Raw::kStore},
    {.clsid = &kOggMux, .name = "Ogg Mux", .format = "ogg", .output = u"Ogg Out", .video = true, .audio = true,
     .rawVideo = Raw::kEncode, .rawAudio = Raw::kEncode, .videoEncoder = "libtheora", .audioEncoder = "libvorbis",
     .also = {AV_CODEC_ID_FLAC, AV_CODEC_ID_OPUS, AV_CODEC_ID_SPEEX, AV_CODEC_ID_VP8}},
    {.clsid = &kMatroskaMux, .name = "Matroska Mux", .format = "matroska", .output = u"Matroska Out", .video = true,
     .audio = true, .rawVideo = Raw::kEncode, .rawAudio = Raw::kStore, .videoEncoder = "libx264", .tagged = true,
     .presentation = true},
    {.clsid = &kFlacMux, .name = "FLAC Mux", .format = "flac", .output = u"FLAC Out", .video = false, .audio = true,
     .rawVideo = Raw::kRefuse, .rawAudio = Raw::kEncode, .audioEncoder = "flac", .inputs = 1},
    {.clsid = &kAnimatedGifMux, .name = "Animated GIF Mux", .format = "gif", .output = u"GIF Out", .video = true,
     .audio = false, .rawVideo = Raw::kEncode, .rawAudio = Raw::kRefuse, .videoEncoder = "gif", .inputs = 1},
};

const MuxRow& RowOf(REFCLSID clsid) {
  for (const MuxRow& row : kRows)
    if (*row.clsid == clsid) return row;
  return kRows[0];
}

bool Known(REFCLSID clsid) {
  for (const MuxRow& row : kRows)
    if (*row.clsid == clsid) return true;
  return false;
}

// The bitmap header of a picture type's format block (VIDEOINFOHEADER or VIDEOINFOHEADER2).
const BITMAPINFOHEADER* BitmapOf(const AM_MEDIA_TYPE& type) {
  if (!type.pbFormat) return nullptr;
  if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
  if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
  return nullptr;
}

bool IsGifPicture(const AM_MEDIA_TYPE& type) {
  return type.majortype == MEDIATYPE_Video && type.subtype == kGifPicture && BitmapOf(type);
}

// The picture size of a GIF picture type.
void PictureSize(const AM_MEDIA_TYPE& type, int* width, int* height) {
  const BITMAPINFOHEADER& bmi = *BitmapOf(type);
  *width = static_cast<int>(bmi.biWidth);
  *height = static_cast<int>(bmi.biHeight < 0 ? -bmi.biHeight : bmi.biHeight);
}

// The encoder a row uses for raw input of a kind: its own, else FFmpeg's choice for the muxer's codec.
const AVCodec* EncoderFor(const MuxRow& row, bool video) {
  const char* name = video ? row.videoEncoder : row.audioEncoder;
  if (const AVCodec* own = name ? avcodec_find_encoder_by_name(name) : nullptr) return own;
  const AVOutputFormat* muxer = av_guess_format(row.format, nullptr, nullptr);
  if (!muxer || (video ? row.rawVideo : row.rawAudio) != Raw::kEncode) return nullptr;
  return avcodec_find_encoder(video ? muxer->video_codec : muxer->audio_codec);
}

struct Parameters {
  Parameters() : par(avcodec_parameters_alloc()) {}
  ~Parameters() { avcodec_parameters_free(&par); }
  AVCodecParameters* par;
};

// Whether the muxer needs a codec header the stream's type does not carry:
// H.264 and HEVC byte streams in Matroska, whose header is taken from the first pictures.
bool NeedsHeader(const MuxRow& row, const AVCodecParameters& par) {
  return std::strcmp(row.format, "matroska") == 0 && par.extradata_size == 0 &&
         (par.codec_id == AV_CODEC_ID_H264 || par.codec_id == AV_CODEC_ID_HEVC);
}

// Whether raw input of this type is encoded by the row (and can be).
bool EncodesRaw(const MuxRow& row, const AM_MEDIA_TYPE& type) {
  if (IsGifPicture(type)) return false;
  Parameters p;
  for (bool video : {true, false}) {
    if (!p.par || !CEncoderCore::RawParameters(type, video, p.par)) continue;
    if ((video ? row.rawVideo : row.rawAudio) != Raw::kEncode) return false;
    return CEncoderCore::Check(EncoderFor(row, video), type, EncoderSettings{}) == S_OK;
  }
  return false;
}

// Whether the muxer stores the codec of this type as it comes.
bool Stores(const MuxRow& row, const AM_MEDIA_TYPE& type) {
  if (IsGifPicture(type)) return std::strcmp(row.format, "gif") == 0;
  Parameters p;
  if (!p.par || !ParametersFromMediaType(type, p.par)) return false;
  const bool video = p.par->codec_type == AVMEDIA_TYPE_VIDEO;
  if (video ? !row.video : !row.audio) return false;
  const bool raw = p.par->codec_id == AV_CODEC_ID_RAWVIDEO || PcmLayout(p.par->codec_id) != AV_SAMPLE_FMT_NONE;
  if (raw && (video ? row.rawVideo : row.rawAudio) != Raw::kStore) return false;
  if (std::strcmp(row.format, "dv") == 0)
    return p.par->codec_id == AV_CODEC_ID_DVVIDEO || p.par->codec_id == AV_CODEC_ID_PCM_S16LE;
  if (std::find(row.also.begin(), row.also.end(), p.par->codec_id) != row.also.end()) return true;
  const AVOutputFormat* muxer = av_guess_format(row.format, nullptr, nullptr);
  if (!muxer) return false;
  if (avformat_query_codec(muxer, p.par->codec_id, 0) == 1) return true;
  return row.tagged && muxer->codec_tag && av_codec_get_tag(muxer->codec_tag, p.par->codec_id) != 0;
}

}  // namespace

// ---- GIF pictures --------------------------------------------------------

namespace {

// The length of a run of GIF data sub-blocks from `at` (to past the empty
// block that ends it); 0 when the run does not end inside the picture.
size_t SubBlocks(const BYTE* data, size_t size, size_t at) {
  size_t end = at;
  while (end < size) {
    const size_t length = data[end];
    end += 1 + length;
    if (length == 0) return end <= size ? end - at : 0;
  }
  return 0;
}

// One GIF picture (a whole GIF file, as the picture encoders write one per
// frame) as a frame of the animation in the form FFmpeg's GIF muxer takes from
// its encoder: the first frame with the file's header and screen descriptor,
// every frame its graphic control block and its image with the picture's own
// colours (the screen's colour table becomes the image's local one after the
// first frame). Other extension blocks and the trailer are left out. False
// for bytes that are no GIF picture.
bool GifFrame(const BYTE* data, size_t size, bool first, std::vector<uint8_t>& out) {
  out.clear();
  if (size < 13 || std::memcmp(data, "GIF8", 4) != 0) return false;
  const BYTE screen = data[10];
  const size_t table = (screen & 0x80) ? 3u << ((screen & 7) + 1) : 0;
  if (13 + table > size) return false;
  if (first) out.insert(out.end(), data, data + 13 + table);
  size_t at = 13 + table;
  bool control = false;
  while (at < size) {
    const BYTE kind = data[at];
    if (kind == 0x21 && at + 2 <= size) {  // an extension: only the graphic control is kept
      const size_t run = SubBlocks(data, size, at + 2);
      if (!run) return false;
      if (data[at + 1] == 0xF9 && !control) {
        out.insert(out.end(), data + at, data + at + 2 + run);
        control = true;
      }
      at += 2 + run;
    } else if (kind == 0x2C && at + 11 <= size) {  // the image
      if (!control) {
        static const uint8_t kControl[] = {0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
        out.insert(out.end(), kControl, kControl + sizeof kControl);
      }
      const BYTE flags = data[at + 9];
      const size_t local = (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
      const size_t head = 10 + local;
      if (at + head + 1 > size) return false;
      const size_t run = SubBlocks(data, size, at + head + 1);  // after the LZW code size
      if (!run) return false;
      out.insert(out.end(), data + at, data + at + 9);
      if (!local && table && !first) {
        out.push_back(static_cast<uint8_t>((flags & 0x70) | 0x80 | (screen & 7)));
        out.insert(out.end(), data + 13, data + 13 + table);
      } else {
        out.push_back(flags);
        out.insert(out.end(), data + at + 10, data + at + head);
      }
      out.insert(out.end(), data + at + head, data + at + head + 1 + run);
      return true;  // one image a picture
    } else {
      return false;
    }
  }
  return false;
}

// The DV Mux's frames may also go on as samples.
bool IsDvMux(CBaseFilter* filter) {
  CLSID clsid{};
  return filter && SUCCEEDED(filter->GetClassID(&clsid)) && clsid == CLSID_DVMux;
}

}  // namespace

// ---- Pins ----------------------------------------------------------------

CMuxInputPin::CMuxInputPin(CFfmpegMux* mux, CCritSec* lock, HRESULT* result, LPCWSTR name)
    : CBaseInputPin("Mux input", mux, lock, result, name), m_mux(mux) {}

CMuxInputPin::~CMuxInputPin() = default;

HRESULT CMuxInputPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  const MuxRow& row = m_mux->m_row;
  return Stores(row, *type) || EncodesRaw(row, *type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CMuxInputPin::CompleteConnect(IPin* receiver) {
  HRESULT hr = CBaseInputPin::CompleteConnect(receiver);
  if (SUCCEEDED(hr)) m_mux->AddInput();
  return hr;
}

HRESULT CMuxInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return m_mux->Write(this, sample);
}

HRESULT CMuxInputPin::EndOfStream() {
  m_mux->Drain(this);
  m_ended = true;
  m_mux->InputEnded();
  return S_OK;
}

CMuxOutputPin::CMuxOutputPin(CFfmpegMux* mux, CCritSec* lock, HRESULT* result)
    : CBaseOutputPin("Mux output", mux, lock, result, reinterpret_cast<LPCWSTR>(mux->m_row.output)) {}

HRESULT CMuxOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBaseOutputPin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // The DV Mux also hands its frames on as samples (to a writer that
  // appends them, or the AVI Mux).
  if (IsDvMux(m_pFilter)) return S_OK;
  // The file is written through the receiver's byte stream.
  IStream* stream = nullptr;
  if (FAILED(pin->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream))) || !stream) return E_NOINTERFACE;
  stream->Release();
  return S_OK;
}

HRESULT CMuxOutputPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  if (IsDvMux(m_pFilter) && type->majortype == MEDIATYPE_Video)
    return type->subtype == kDvsd ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  return type->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CMuxOutputPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  // The DV Mux offers its frames as DV pictures first: 720 x 480 (NTSC) or
  // 576 (PAL) by its picture input's height.
  if (IsDvMux(m_pFilter) && position == 0)
    return static_cast<CFfmpegMux*>(m_pFilter)->DvFrameType(type);
  if (position > (IsDvMux(m_pFilter) ? 1 : 0)) return VFW_S_NO_MORE_ITEMS;
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Stream);
  type->SetSubtype(&MEDIASUBTYPE_Avi);
  return S_OK;
}

HRESULT CMuxOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES want = *request;
  want.cBuffers = std::max<LONG>(want.cBuffers, 1);
  want.cbBuffer = std::max<LONG>(want.cbBuffer, IsDvMux(m_pFilter) ? kDvPalFrame : 4096);
  want.cbAlign = std::max<LONG>(want.cbAlign, 1);
  return dshow::base::RequestBuffers(allocator, want);
}

// ---- The filter ----------------------------------------------------------

CFfmpegMux::CFfmpegMux(IUnknown* outer, HRESULT* result, REFCLSID clsid)
    : CBaseFilter(RowOf(clsid).name, outer, &m_lock, clsid, result),
      m_row(RowOf(clsid)),
      m_output(this, &m_lock, result) {
  AddInput();
}

CFfmpegMux::~CFfmpegMux() { Close(); }

CUnknown* CFfmpegMux::Create(IUnknown* outer, HRESULT* result, REFCLSID clsid) {
  if (!Known(clsid)) {
    if (result) *result = E_FAIL;
    return nullptr;
  }
  auto* filter = new (std::nothrow) CFfmpegMux(outer, result, clsid);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CUnknown* CFfmpegMux::CreateAvi(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CFfmpegMux(outer, result, CLSID_AviDest);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CUnknown* CFfmpegMux::CreateDv(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CFfmpegMux(outer, result, CLSID_DVMux);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

HRESULT CFfmpegMux::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IConfigInterleaving) return GetInterface(static_cast<IConfigInterleaving*>(this), object);
  if (iid == IID_IAnimatedGifMux && m_row.clsid == &kAnimatedGifMux)
    return GetInterface(static_cast<IAnimatedGifMux*>(this), object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

int CFfmpegMux::GetPinCount() { return 1 + static_cast<int>(m_inputs.size()); }

CBasePin* CFfmpegMux::GetPin(int n) {
  if (n == 0) return &m_output;
  if (n > 0 && n <= static_cast<int>(m_inputs.size())) return m_inputs[static_cast<size_t>(n - 1)].get();
  return nullptr;
}

void CFfmpegMux::AddInput() {
  for (auto& in : m_inputs)
    if (!in->IsConnected()) return;  // a free one is there
  if (m_inputs.size() >= m_row.inputs) return;  // as many as the file holds
  char number[24];
  std::snprintf(number, sizeof number, "%02zu", m_inputs.size() + 1);
  std::u16string name = u"Input ";
  for (const char* c = number; *c; ++c) name += static_cast<char16_t>(*c);
  HRESULT hr = S_OK;
  m_inputs.push_back(std::make_unique<CMuxInputPin>(this, &m_lock, &hr, name.c_str()));
  if (FAILED(hr)) m_inputs.pop_back();
  IncrementPinVersion();
}

HRESULT CFfmpegMux::put_Mode(InterleavingMode mode) {
  if (mode < INTERLEAVE_NONE || mode > INTERLEAVE_NONE_BUFFERED) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(m_write);
  m_mode = mode;
  return S_OK;
}
HRESULT CFfmpegMux::get_Mode(InterleavingMode* mode) {
  if (!mode) return E_POINTER;
  std::lock_guard<std::mutex> hold(m_write);
  *mode = m_mode;
  return S_OK;
}
HRESULT CFfmpegMux::put_Interleaving(const REFERENCE_TIME* leaving, const REFERENCE_TIME* preroll) {
  if ((leaving && *leaving < 0) || (preroll && *preroll < 0)) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(m_write);
  if (leaving) m_leaving = *leaving;
  if (preroll) m_preroll = *preroll;
  return S_OK;
}
HRESULT CFfmpegMux::get_Interleaving(REFERENCE_TIME* leaving, REFERENCE_TIME* preroll) {
  if (!leaving || !preroll) return E_POINTER;
  std::lock_guard<std::mutex> hold(m_write);
  *leaving = m_leaving;
  *preroll = m_preroll;
  return S_OK;
}

HRESULT CFfmpegMux::SetLoop(bool loop) {
  std::lock_guard<std::mutex> hold(m_write);
  m_loop = loop;
  return S_OK;
}

// ---- Writing -------------------------------------------------------------

int CFfmpegMux::WriteBytes(void* opaque, uint8_t* buffer, int size) {
  auto* mux = static_cast<CFfmpegMux*>(opaque);
  if (!mux->m_stream) return mux->DeliverFrames(buffer, size) == S_OK ? size : AVERROR(EIO);
  ULONG written = 0;
  if (FAILED(mux->m_stream->Write(buffer, static_cast<ULONG>(size), &written)) || written != ULONG(size))
    return AVERROR(EIO);
  return size;
}

int64_t CFfmpegMux::SeekBytes(void* opaque, int64_t offset, int whence) {
  auto* mux = static_cast<CFfmpegMux*>(opaque);
  if (!mux->m_stream) return AVERROR(ESPIPE);  // frames handed on are not revisited
  if (whence & AVSEEK_SIZE) return -1;  // the size is not asked of a stream being written
  whence &= ~AVSEEK_FORCE;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
  LARGE_INTEGER move;
  move.QuadPart = offset;
  ULARGE_INTEGER at{};
  if (FAILED(mux->m_stream->Seek(move, static_cast<DWORD>(whence), &at))) return AVERROR(EIO);
  return static_cast<int64_t>(at.QuadPart);
}

HRESULT CFfmpegMux::Pause() {
  CAutoLock hold(&m_lock);
  const bool starting = IsStopped();
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr) || !starting || !m_output.IsConnected()) return hr;
  for (auto& in : m_inputs) in->m_ended = false;
  // Streams the muxer refuses fail the pause: the run does not start.
  const HRESULT opened = Open();
  if (FAILED(opened)) {
    Close();
    return opened;
  }
  return hr;
}

HRESULT CFfmpegMux::Stop() {
  HRESULT hr = CBaseFilter::Stop();
  Close();  // a run that did not end leaves its file unfinished: the writer keeps the old one
  return hr;
}

HRESULT CFfmpegMux::Open() {
  Close();
  std::lock_guard<std::mutex> hold(m_write);
  av_log_set_level(AV_LOG_QUIET);
  m_failed = false;
  m_finished = false;
  m_base = -1;
  IPin* peer = m_output.GetConnected();
  if (!peer) return E_NOINTERFACE;
  // Without a byte stream downstream the DV Mux hands its frames on as samples.
  if (FAILED(peer->QueryInterface(IID_IStream, reinterpret_cast<void**>(&m_stream))) || !m_stream) {
    m_stream = nullptr;
    if (m_clsid != CLSID_DVMux) return E_NOINTERFACE;
  }
  m_pending.clear();
  m_frames = 0;
  if (avformat_alloc_output_context2(&m_ctx, nullptr, m_row.format, nullptr) < 0 || !m_ctx) return E_OUTOFMEMORY;
  m_io = NewOutput(this, &WriteBytes, &SeekBytes);
  if (!m_io) return E_OUTOFMEMORY;
  m_ctx->pb = m_io;
  m_ctx->max_interleave_delta = m_leaving / 10;
  bool any = false;
  for (auto& in : m_inputs) {
    in->m_stream = nullptr;
    in->m_last = INT64_MIN;
    in->m_end = 0;
    if (!in->IsConnected()) continue;
    AVStream* st = avformat_new_stream(m_ctx, nullptr);
    if (!st) return E_OUTOFMEMORY;
    const CMediaType& type = in->CurrentMediaType();
    if (!Stores(m_row, type)) {
      const HRESULT opened = OpenEncoder(in.get(), st);
      if (FAILED(opened)) return opened;
      in->m_stream = st;
      any = true;
      continue;
    }
    in->m_gifPictures = IsGifPicture(type);
    if (in->m_gifPictures) {
      st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
      st->codecpar->codec_id = AV_CODEC_ID_GIF;
      PictureSize(type, &st->codecpar->width, &st->codecpar->height);
      st->time_base = {1, 100};  // the frames' delays count hundredths of a second
    } else if (!StreamFromMediaType(type, st, m_ctx->oformat)) {
      return VFW_E_TYPE_NOT_ACCEPTED;
    }
    in->m_stream = st;
    any = true;
  }
  if (!any) return VFW_E_NOT_CONNECTED;
  // The animation repeats for ever (0) or plays once (-1).
  if (m_row.clsid == &kAnimatedGifMux) av_opt_set_int(m_ctx->priv_data, "loop", m_loop ? 0 : -1, 0);
  m_packet = av_packet_alloc();
  m_held = av_packet_alloc();
  if (!m_packet || !m_held) return E_OUTOFMEMORY;
  // A stream whose codec header comes with its first pictures holds the header back until then.
  for (auto& in : m_inputs)
    if (in->m_stream && NeedsHeader(m_row, *in->m_stream->codecpar)) {
      const AVBitStreamFilter* extract = av_bsf_get_by_name("extract_extradata");
      if (!extract || av_bsf_alloc(extract, &in->m_headerFilter) < 0 ||
          avcodec_parameters_copy(in->m_headerFilter->par_in, in->m_stream->codecpar) < 0 ||
          av_bsf_init(in->m_headerFilter) < 0)
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
  return Pending() ? S_OK : WriteHeader();
}

HRESULT CFfmpegMux::OpenEncoder(CMuxInputPin* in, AVStream* st) {
  const CMediaType& raw = in->CurrentMediaType();
  const bool video = raw.majortype == MEDIATYPE_Video;
  EncoderSettings settings;
  settings.globalHeader = (m_ctx->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  in->m_encoder = std::make_unique<CEncoderCore>();
  const HRESULT hr = in->m_encoder->Open(EncoderFor(m_row, video), raw, settings);
  if (FAILED(hr)) return hr;
  const AVCodecContext* ctx = in->m_encoder->Context();
  if (avcodec_parameters_from_context(st->codecpar, ctx) < 0) return E_OUTOFMEMORY;
  st->time_base = ctx->time_base;
  if (video) st->avg_frame_rate = ctx->framerate;
  return S_OK;
}

void CFfmpegMux::Close() {
  std::lock_guard<std::mutex> hold(m_write);
  for (auto& in : m_inputs) {
    in->m_stream = nullptr;
    in->m_encoder.reset();
    av_bsf_free(&in->m_headerFilter);
  }
  for (AVPacket*& held : m_waiting) av_packet_free(&held);
  m_waiting.clear();
  m_headerWritten = false;
  av_packet_free(&m_held);
  FreeOutput(m_ctx, m_io);
  av_packet_free(&m_packet);
  if (m_stream) m_stream->Release();
  m_stream = nullptr;
}

void CFfmpegMux::Fail(HRESULT why) {
  if (FirstFailure(m_write, m_failed)) NotifyEvent(EC_ERRORABORT, why, 0);
}

HRESULT CFfmpegMux::Write(CMuxInputPin* pin, IMediaSample* sample) {
  HRESULT hr = S_OK;
  {
    std::lock_guard<std::mutex> hold(m_write);
    if (m_failed || m_finished) return S_FALSE;
    if (!m_ctx || !pin->m_stream) return S_OK;  // connected after the run began: not in this file
    REFERENCE_TIME start = 0, stop = 0;
    if (m_base < 0 && SUCCEEDED(sample->GetTime(&start, &stop))) m_base = start;
    hr = pin->m_encoder ? Encode(pin, sample) : Store(pin, sample);
  }
  if (FAILED(hr)) {
    Fail(hr);
    return hr;
  }
  return hr == S_FALSE ? S_FALSE : S_OK;
}

HRESULT CFfmpegMux::Store(CMuxInputPin* pin, IMediaSample* sample) {
  AVStream* st = pin->m_stream;
  if (sample->GetActualDataLength() <= 0) return S_OK;
  if (!PacketFromSample(sample, m_packet)) return E_OUTOFMEMORY;
  if (pin->m_gifPictures) {
    // A picture that is no GIF is left out; the animation goes on.
    const bool first = pin->m_last == INT64_MIN;
    if (!GifFrame(m_packet->data, static_cast<size_t>(m_packet->size), first, pin->m_frame)) {
      av_packet_unref(m_packet);
      return S_OK;
    }
    const int grow = static_cast<int>(pin->m_frame.size()) - m_packet->size;
    if (grow > 0 && av_grow_packet(m_packet, grow) < 0) return E_OUTOFMEMORY;
    if (grow < 0) av_shrink_packet(m_packet, static_cast<int>(pin->m_frame.size()));
    std::memcpy(m_packet->data, pin->m_frame.data(), pin->m_frame.size());
  }
  if (m_packet->pts != AV_NOPTS_VALUE) {
    m_packet->pts = m_packet->dts =
        av_rescale_q(std::max<int64_t>(m_packet->pts - m_base, 0), kUnits, st->time_base);
    m_packet->duration = av_rescale_q(m_packet->duration, kUnits, st->time_base);
  }
  m_packet->stream_index = st->index;
  if (m_row.presentation && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && m_packet->pts != AV_NOPTS_VALUE) {
    m_packet->dts = DecodingTime(pin, m_packet->pts, m_packet->duration);
  } else if (m_packet->dts == AV_NOPTS_VALUE || (pin->m_last != INT64_MIN && m_packet->dts <= pin->m_last)) {
    // The interleaver wants times that only grow: a late or untimed sample follows the last.
    m_packet->pts = m_packet->dts = pin->m_last == INT64_MIN ? 0 : pin->m_last + 1;
  }
  pin->m_last = m_packet->dts;
  pin->m_end = std::max(pin->m_end, m_packet->pts + std::max<int64_t>(m_packet->duration, 0));
  if (pin->m_headerFilter) TakeHeader(pin);
  const HRESULT hr = Send(m_packet);
  av_packet_unref(m_packet);
  return hr;
}

int64_t CFfmpegMux::DecodingTime(CMuxInputPin* pin, int64_t pts, int64_t duration) {
  // The least of the last three presentation times: pictures may come up to
  // two ahead of their turn (as the B-pictures of a group do), and the
  // decoding times that follow from it only grow and never pass a picture's own.
  auto& last = pin->m_reorder;
  if (pin->m_last == INT64_MIN) {
    const int64_t step = std::max<int64_t>(duration, 1);
    last = {pts - 2 * step, pts - step, pts};
  } else {
    last[0] = pts;
    for (size_t i = 0; i + 1 < last.size() && last[i] > last[i + 1]; ++i) std::swap(last[i], last[i + 1]);
  }
  return pin->m_last == INT64_MIN ? last[0] : std::max(last[0], pin->m_last);
}

void CFfmpegMux::TakeHeader(CMuxInputPin* pin) {
  AVPacket* copy = av_packet_clone(m_packet);
  if (!copy || av_bsf_send_packet(pin->m_headerFilter, copy) < 0) {
    av_packet_free(&copy);
    return;
  }
  av_packet_free(&copy);
  AVCodecParameters* par = pin->m_stream->codecpar;
  while (av_bsf_receive_packet(pin->m_headerFilter, m_held) >= 0) {
    size_t size = 0;
    const uint8_t* header = av_packet_get_side_data(m_held, AV_PKT_DATA_NEW_EXTRADATA, &size);
    if (header && size > 0 && !par->extradata) {
      par->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
      if (par->extradata) {
        std::memcpy(par->extradata, header, size);
        par->extradata_size = static_cast<int>(size);
      }
    }
    av_packet_unref(m_held);
  }
  if (par->extradata) av_bsf_free(&pin->m_headerFilter);
}

bool CFfmpegMux::Pending() const {
  for (const auto& in : m_inputs)
    if (in->m_headerFilter) return true;
  return false;
}

HRESULT CFfmpegMux::WriteHeader() {
  if (avformat_write_header(m_ctx, nullptr) < 0) return VFW_E_TYPE_NOT_ACCEPTED;
  m_headerWritten = true;
  for (AVPacket*& held : m_waiting) {
    const bool ok = av_interleaved_write_frame(m_ctx, held) >= 0;
    av_packet_free(&held);
    if (!ok) return E_FAIL;
  }
  m_waiting.clear();
  return S_OK;
}

HRESULT CFfmpegMux::DvFrameType(CMediaType* type) {
  LONG height = 480;
  for (auto& in : m_inputs) {
    if (!in->IsConnected() || in->CurrentMediaType().majortype != MEDIATYPE_Video) continue;
    AVCodecParameters* par = avcodec_parameters_alloc();
    if (par && ParametersFromMediaType(in->CurrentMediaType(), par) && par->height > 480) height = 576;
    avcodec_parameters_free(&par);
  }
  VIDEOINFOHEADER info{};
  info.rcSource = RECT{0, 0, 720, height};
  info.rcTarget = info.rcSource;
  info.AvgTimePerFrame = height > 480 ? 400000 : 333667;
  info.dwBitRate = (height > 480 ? kDvPalFrame : kDvNtscFrame) * 8 * 10000000LL / info.AvgTimePerFrame;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 720;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = kDvsd.Data1;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(height > 480 ? kDvPalFrame : kDvNtscFrame);
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Video);
  type->SetSubtype(&kDvsd);
  type->SetFormatType(&FORMAT_VideoInfo);
  type->SetFormat(reinterpret_cast<BYTE*>(&info), sizeof info);
  type->SetSampleSize(info.bmiHeader.biSizeImage);
  return S_OK;
}

HRESULT CFfmpegMux::DeliverFrames(const uint8_t* bytes, int size) {
  const CMediaType& out = m_output.CurrentMediaType();
  const auto* info = out.formattype == FORMAT_VideoInfo && out.cbFormat >= sizeof(VIDEOINFOHEADER)
                         ? reinterpret_cast<const VIDEOINFOHEADER*>(out.pbFormat)
                         : nullptr;
  const bool pal = m_ctx && m_ctx->nb_streams > 0 && [&] {
    for (unsigned i = 0; i < m_ctx->nb_streams; ++i)
      if (m_ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return m_ctx->streams[i]->codecpar->height > 480;
    return false;
  }();
  const size_t frame = pal ? kDvPalFrame : kDvNtscFrame;
  const REFERENCE_TIME step = info && info->AvgTimePerFrame > 0 ? info->AvgTimePerFrame : (pal ? 400000 : 333667);
  m_pending.insert(m_pending.end(), bytes, bytes + size);
  size_t used = 0;
  HRESULT hr = S_OK;
  while (hr == S_OK && m_pending.size() - used >= frame) {
    IMediaSample* sample = nullptr;
    REFERENCE_TIME start = m_frames * step, stop = start + step;
    hr = m_output.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr) || !sample) break;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    if (sample->GetSize() < static_cast<LONG>(frame)) {
      sample->Release();
      return E_FAIL;
    }
    std::memcpy(data, m_pending.data() + used, frame);
    sample->SetActualDataLength(static_cast<LONG>(frame));
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    hr = m_output.Deliver(sample);
    sample->Release();
    used += frame;
    ++m_frames;
  }
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CFfmpegMux::Send(AVPacket* packet) {
  if (m_headerWritten) return av_interleaved_write_frame(m_ctx, packet) < 0 ? E_FAIL : S_OK;
  // Held until every stream has its codec header; a stream that gives none
  // in its first pictures is written without it (which its muxer may refuse).
  AVPacket* held = av_packet_clone(packet);
  if (!held) return E_OUTOFMEMORY;
  m_waiting.push_back(held);
  if (m_waiting.size() >= kMostWaiting)
    for (auto& in : m_inputs) av_bsf_free(&in->m_headerFilter);
  return Pending() ? S_OK : WriteHeader();
}

HRESULT CFfmpegMux::Encode(CMuxInputPin* pin, IMediaSample* sample) {
  return pin->m_encoder->Feed(sample, [this, pin](AVPacket& packet) { return WritePacket(pin, packet); });
}

HRESULT CFfmpegMux::WritePacket(CMuxInputPin* pin, AVPacket& packet) {
  AVStream* st = pin->m_stream;
  const AVCodecContext* ctx = pin->m_encoder->Context();
  // The encoder counts from its stream's first sample, the file from the run's.
  const int64_t shift =
      av_rescale_q(pin->m_encoder->Base() - std::max<REFERENCE_TIME>(m_base, 0), kUnits, ctx->time_base);
  if (packet.pts != AV_NOPTS_VALUE) packet.pts += shift;
  if (packet.dts != AV_NOPTS_VALUE) packet.dts += shift;
  av_packet_rescale_ts(&packet, ctx->time_base, st->time_base);
  packet.stream_index = st->index;
  if (packet.pts != AV_NOPTS_VALUE) pin->m_end = std::max(pin->m_end, packet.pts + std::max<int64_t>(packet.duration, 0));
  const HRESULT hr = Send(&packet);
  av_packet_unref(&packet);
  return hr;
}

void CFfmpegMux::Drain(CMuxInputPin* pin) {
  HRESULT hr = S_OK;
  {
    std::lock_guard<std::mutex> hold(m_write);
    if (!m_ctx || !pin->m_encoder || !pin->m_stream || m_failed || m_finished) return;
    hr = pin->m_encoder->Drain([this, pin](AVPacket& packet) { return WritePacket(pin, packet); });
  }
  if (FAILED(hr)) Fail(hr);
}

bool CFfmpegMux::CountSamples(CMuxInputPin* pin) {
  // A FLAC file's stream information gets the number of samples written
  // (neither the compressors nor the encoder core pass on the encoder's last
  // word on it): the muxer writes it at the end from a packet of side data.
  const AVCodecParameters* par = pin->m_stream->codecpar;
  if (std::strcmp(m_row.format, "flac") != 0 || par->codec_id != AV_CODEC_ID_FLAC || par->extradata_size < 34 ||
      pin->m_end <= 0)
    return true;
  AVPacket* info = av_packet_alloc();
  uint8_t* block = info ? av_packet_new_side_data(info, AV_PKT_DATA_NEW_EXTRADATA, 34) : nullptr;
  if (!block) {
    av_packet_free(&info);
    return false;
  }
  std::memcpy(block, par->extradata, 34);
  const auto samples = static_cast<uint64_t>(pin->m_end);  // the stream counts in samples
  block[13] = static_cast<uint8_t>((block[13] & 0xF0) | ((samples >> 32) & 0x0F));
  for (int i = 0; i < 4; ++i) block[14 + i] = static_cast<uint8_t>(samples >> (24 - 8 * i));
  info->stream_index = pin->m_stream->index;
  info->pts = info->dts = pin->m_end;
  const bool ok = av_interleaved_write_frame(m_ctx, info) >= 0;
  av_packet_free(&info);
  return ok;
}

void CFfmpegMux::InputEnded() {
  // The inputs change only while stopped; their end flags are atomic.
  for (auto& in : m_inputs)
    if (in->IsConnected() && !in->m_ended) return;
  bool ok = false;
  {
    std::lock_guard<std::mutex> hold(m_write);
    if (!m_ctx || m_finished || m_failed) return;
    m_finished = true;
    // Streams that never gave their codec header are written without it.
    for (auto& in : m_inputs) av_bsf_free(&in->m_headerFilter);
    ok = m_headerWritten || SUCCEEDED(WriteHeader());
    for (auto& in : m_inputs)
      if (in->m_stream) ok = ok && CountSamples(in.get());
    ok = ok && av_write_trailer(m_ctx) >= 0;
    avio_flush(m_io);
    ok = ok && !m_io->error;
  }
  if (!ok) {
    Fail(E_FAIL);
    return;
  }
  m_output.DeliverEndOfStream();
}

}  // namespace codecs
