/*
 * Encodes or copies up to one video and one audio input into a file written by an FFmpeg muxer. A
 * table row gives each filter class its muxer, encoders and limits; the row and the settings
 * become a Plan, made once to test a type at connection and again when a run starts. Pause from
 * the stopped state opens encoders, file and header; samples then go through Feed to WritePacket,
 * and the last input to end writes the trailer and commits the file. The settings have a lock of
 * their own, m_write guards the muxer, and a pin's m_receive is taken before m_write, never after
 * it.
 */
#include "platform/codecs/filters/FfmpegWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/codecs/ffmpeg/MuxStream.h"
#include "platform/codecs/filters/FileSource.h"
#include "platform/com/automation.h"
#include "platform/dshow/guids.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/avstring.h>
}

namespace codecs {

namespace {

using com::MakeGuid;

// The unit of sample times, 100 ns, as an FFmpeg time base.
constexpr AVRational kUnits{1, 10000000};

// The format codes of the back-end loader's lists: FFmpeg's codec numbers
// (8 is the list's number for MJPEG).
constexpr ULONG kMpeg1Video = 1, kMpeg2Video = 2, kMjpeg = 8, kMpeg4 = 12, kFlashVideo = 21;
constexpr ULONG kMp2 = 86016, kMp3 = 86017, kAac = 86018, kAdpcm = 69633;

// The first entry of each list is the default, used while no code is chosen, so the order of
// entries matters.
const FfCodecChoice kMpeg1[] = {{kMpeg1Video, "mpeg1video"}};
const FfCodecChoice kMpeg2[] = {{kMpeg2Video, "mpeg2video"}};
const FfCodecChoice kMpegAudio[] = {{kMp2, "mp2"}};
const FfCodecChoice kPspVideo[] = {{kMpeg4, "mpeg4"}};
const FfCodecChoice kPspAudio[] = {{kAac, "aac"}};
const FfCodecChoice kSwfVideo[] = {{kFlashVideo, "flv"}, {kMjpeg, "mjpeg"}};
const FfCodecChoice kFlvVideo[] = {{kFlashVideo, "flv"}};
const FfCodecChoice kSwfAudio[] = {{kMp3, "libmp3lame"}};  // the SWF muxer carries MP3 only
const FfCodecChoice kFlvAudio[] = {{kMp3, "libmp3lame"}, {kAdpcm, "adpcm_swf"}};

// The lists of rates end with 0, which NearestRate needs to stop.
const int kFlashRates[] = {44100, 22050, 11025, 0};
const int kPspRates[] = {48000, 24000, 0};
const int kCdRates[] = {44100, 0};
const int kDvdRates[] = {48000, 0};

// The disc standards (the settings FFmpeg's own disc targets use).
const FfStandard kVcdNtsc{352, 240, 30000, 1001, 1150000, 44100, 224000,
                          "b=1150000:maxrate=1150000:minrate=1150000:bufsize=327680:g=18",
                          "packetsize=2324:muxrate=1411200"};
// A key picture every 15 pictures at 25 a second comes each 0.6 s, the same as 18 at 30000/1001.
// Equal least and greatest rates keep the VCD's bitrate constant.
const FfStandard kVcdPal{352, 288, 25, 1, 1150000, 44100, 224000,
                         "b=1150000:maxrate=1150000:minrate=1150000:bufsize=327680:g=15",
                         "packetsize=2324:muxrate=1411200"};
// The options here carry only the peak rate and the buffer; the average, 2040000, reaches the
// encoder through the plan's bitRate.
const FfStandard kSvcdNtsc{480, 480, 30000, 1001, 2040000, 44100, 224000, "maxrate=2516000:bufsize=1835008:g=18",
                           "packetsize=2324"};
const FfStandard kSvcdPal{480, 576, 25, 1, 2040000, 44100, 224000, "maxrate=2516000:bufsize=1835008:g=15",
                          "packetsize=2324"};
const FfStandard kDvdNtsc{720, 480, 30000, 1001, 6000000, 48000, 192000, "maxrate=9000000:bufsize=1835008:g=18",
                          "packetsize=2048:muxrate=10080000"};
const FfStandard kDvdPal{720, 576, 25, 1, 6000000, 48000, 192000, "maxrate=9000000:bufsize=1835008:g=15",
                         "packetsize=2048:muxrate=10080000"};

// Fills two fields of a row, the list and its length. It takes arrays only: std::size does not
// compile for a pointer.
#define CHOICES(list) list, std::size(list)

// The MPEG writer's row stands first; its runs take the plan of the
// ffmpeg-family row of their format.
const FfWriterRow kFfWriters[] = {
    {CLSID_HalvindMpegWriter, "Halvind MPEG Writer", "mpeg", nullptr, CHOICES(kMpeg1),
     CHOICES(kMpegAudio), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr},
    {CLSID_FfMpeg1Writer, "ff MPEG1 Writer", "mpeg", "mp2", CHOICES(kMpeg1),
     CHOICES(kMpegAudio), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr},
    {CLSID_FfMpeg1VcdWriter, "ff MPEG1 VCD Writer", "vcd", nullptr, CHOICES(kMpeg1),
     CHOICES(kMpegAudio), kCdRates, &kVcdNtsc, &kVcdPal, 0, 0, nullptr, nullptr},
    {CLSID_FfMpeg2Writer, "ff MPEG2 Writer", "vob", "mp2", CHOICES(kMpeg2),
     CHOICES(kMpegAudio), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr},
    {CLSID_FfMpeg2SvcdWriter, "ff MPEG2 SVCD Writer", "svcd", nullptr, CHOICES(kMpeg2),
     CHOICES(kMpegAudio), kCdRates, &kSvcdNtsc, &kSvcdPal, 0, 0, nullptr, nullptr},
    {CLSID_FfMpeg2DvdWriter, "ff MPEG2 DVD Writer", "dvd", nullptr, CHOICES(kMpeg2),
     CHOICES(kMpegAudio), kDvdRates, &kDvdNtsc, &kDvdPal, 0, 0, nullptr, nullptr},
    {CLSID_FfMpeg4PspWriter, "ff MPEG4 PSP Writer", "psp", nullptr, CHOICES(kPspVideo),
     CHOICES(kPspAudio), kPspRates, nullptr, nullptr, 0, 0, nullptr, nullptr},
    {CLSID_FfSwfWriter, "ff SWF Writer", "swf", nullptr, CHOICES(kSwfVideo),
     CHOICES(kSwfAudio), kFlashRates, nullptr, nullptr, 0, 0, nullptr, nullptr},
    {CLSID_FfFlvWriter, "ff FLV Writer", "flv", nullptr, CHOICES(kFlvVideo),
     CHOICES(kFlvAudio), kFlashRates, nullptr, nullptr, 0, 0, nullptr, nullptr},
};
constexpr size_t kFfWriterCount = std::size(kFfWriters);
// Adding or removing a row without changing the count in the header stops the build here.
static_assert(kFfWriterCount == kFfWriterRowCount, "the class table makes one routine per row");

#undef CHOICES

// The ffmpeg-family row an MPEG writer's format (300 .. 420) writes as.
const FfWriterRow& MpegRowOf(int format) {
  // The indexes are positions in kFfWriters, so a row inserted or moved there must be followed
  // here. Any format without a case of its own writes as the plain MPEG-1 row.
  switch (format) {
    case IMpegWriterSettings::kMpeg1Vcd:
      return kFfWriters[2];
    case IMpegWriterSettings::kMpeg2:
      return kFfWriters[3];
    case IMpegWriterSettings::kMpeg2Svcd:
      return kFfWriters[4];
    case IMpegWriterSettings::kMpeg2Dvd:
      return kFfWriters[5];
    default:
      return kFfWriters[1];
  }
}

// The format and TV type (1 NTSC, 2 PAL) of an MPEG writer's stream code.
bool StreamCodeFormat(int code, int* format, int* tvType) {
  using S = IMpegWriterSettings;
  // The place in the list is the stream code. Codes 1, 3 and 4 are the PAL discs and 5 to 7 the
  // NTSC ones: code 3 gives kMpeg2Svcd with TV type 2, code 6 the same format with 1. Codes 0 and
  // 2 fix no standard and give TV type 0.
  static const int kFormats[] = {S::kMpeg1,    S::kMpeg1Vcd, S::kMpeg2,     S::kMpeg2Svcd,
                                 S::kMpeg2Dvd, S::kMpeg1Vcd, S::kMpeg2Svcd, S::kMpeg2Dvd};
  // The outputs stay untouched for a code out of range.
  if (code < 0 || code > 7) return false;
  *format = kFormats[code];
  *tvType = code >= 5 ? 1 : (code == 0 || code == 2) ? 0 : 2;
  return true;
}

// The encoder's name for a code, the list's first for code 0, and null for a code the list lacks.
// StoreCodec uses that null to tell whether a code is allowed.
const char* EncoderOf(const FfCodecChoice* list, size_t count, ULONG code) {
  if (!list || count == 0) return nullptr;
  if (code == 0) return list[0].encoder;
  for (size_t i = 0; i < count; ++i)
    if (list[i].code == code) return list[i].encoder;
  return nullptr;
}

// PAL when the pictures come at 25 or 50 a second or have PAL's lines.
bool LooksPal(const CMediaType* video) {
  if (!video) return false;
  const REFERENCE_TIME frame = FrameTimeOf(*video);
  // Frame times are in 100 ns units: 25 pictures a second last 400000 and 50 last 200000, while
  // 30000/1001 gives about 333667, far outside the tolerance. A known frame time decides alone,
  // whatever the number of lines.
  if (frame > 0) return std::abs(frame - 400000) < 2000 || std::abs(frame - 200000) < 1000;
  // Only a type without a frame time is judged by its height.
  AVCodecParameters* par = avcodec_parameters_alloc();
  const bool pal = par && ParametersFromMediaType(*video, par) && (par->height == 576 || par->height == 288);
  avcodec_parameters_free(&par);
  return pal;
}

// The listed rate closest to the input's: for 32000 the Flash list gives 22050, which is 9950
// away, and not 44100, which is 12100 away. On a tie the earlier entry stays. Without a list the
// input's rate is returned as it is.
int NearestRate(const int* rates, int rate) {
  if (!rates || !rates[0]) return rate;
  int best = rates[0];
  for (const int* r = rates; *r; ++r)
    if (std::abs(*r - rate) < std::abs(best - rate)) best = *r;
  return best;
}

// Returns 0 when there is no audio type or it cannot be read, and then leaves *channels alone, so
// the caller must set it beforehand.
int InputRate(const CMediaType* audio, int* channels) {
  AVCodecParameters* par = avcodec_parameters_alloc();
  int rate = 0;
  if (par && audio && ParametersFromMediaType(*audio, par)) {
    rate = par->sample_rate;
    *channels = par->ch_layout.nb_channels;
  }
  avcodec_parameters_free(&par);
  return rate;
}

// A setting stored or handed out under its lock.
template <class T, class U>
HRESULT Store(CCritSec& lock, T& field, U value) {
  CAutoLock hold(&lock);
  field = static_cast<T>(value);
  return S_OK;
}
template <class T, class U>
HRESULT Give(CCritSec& lock, const T& field, U* out) {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock);
  *out = static_cast<U>(field);
  return S_OK;
}

// A codec of the kind's choices stored (E_INVALIDARG for one not among
// them), and handed out: the one chosen, the default (the first) while none is.
HRESULT StoreCodec(CCritSec& lock, ULONG& field, const FfCodecChoice* list, size_t count, ULONG code) {
  // Code 0 passes as well, since EncoderOf answers it with the default; storing it takes an
  // earlier choice back.
  return EncoderOf(list, count, code) ? Store(lock, field, code) : E_INVALIDARG;
}
HRESULT GiveCodec(CCritSec& lock, const ULONG& field, const FfCodecChoice* list, ULONG* code) {
  const HRESULT hr = Give(lock, field, code);
  if (hr == S_OK && !*code && list) *code = list[0].code;
  return hr;
}

}  // namespace

const FfWriterRow* FfWriterRows(size_t* count) {
  if (count) *count = kFfWriterCount;
  return kFfWriters;
}

// Null for an id without a row. The rows are static, so a filter can keep a reference to its row
// for as long as it lives.
const FfWriterRow* FindFfWriter(REFCLSID clsid) {
  for (const FfWriterRow& row : kFfWriters)
    if (row.clsid == clsid) return &row;
  return nullptr;
}

// ---- Pins ----------------------------------------------------------------

CFfWriterPin::CFfWriterPin(CFfmpegWriter* writer, CCritSec* lock, HRESULT* result, bool video)
    : CBaseInputPin(video ? "Writer video input" : "Writer audio input", writer, lock, result,
                    video ? u"Video" : u"Audio"),
      m_writer(writer),
      m_video(video) {}

// The major type must fit the pin; the writer then tests the rest against the plan a run would
// take with the present settings.
HRESULT CFfWriterPin::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  if (type->majortype != (m_video ? MEDIATYPE_Video : MEDIATYPE_Audio)) return VFW_E_TYPE_NOT_ACCEPTED;
  return m_writer->CheckInput(m_video, *type);
}

// The pin proposes no types of its own, so the upstream pin has to offer one.
HRESULT CFfWriterPin::GetMediaType(int position, CMediaType*) {
  return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

HRESULT CFfWriterPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  // Held through the whole encoding of the sample. Close and InputEnded take the same lock, so
  // neither can close or drain the encoder in the middle of it.
  CAutoLock hold(&m_receive);
  return m_writer->Feed(this, sample);
}

HRESULT CFfWriterPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  m_writer->InputEnded(this);
  return S_OK;
}

// ---- The filter ----------------------------------------------------------

CFfmpegWriter::CFfmpegWriter(IUnknown* outer, HRESULT* result, const FfWriterRow& row)
    : CBaseFilter(row.name, outer, &m_lock, row.clsid, result), m_row(row) {
  // A row without a list for one kind gets no pin of that kind, which is why the code below tests
  // both pointers before using them.
  if (row.video) m_videoPin = std::make_unique<CFfWriterPin>(this, &m_lock, result, true);
  if (row.audio) m_audioPin = std::make_unique<CFfWriterPin>(this, &m_lock, result, false);
}

CFfmpegWriter::~CFfmpegWriter() { Close(); }

CUnknown* CFfmpegWriter::Create(IUnknown* outer, HRESULT* result, REFCLSID clsid) {
  const FfWriterRow* row = FindFfWriter(clsid);
  if (!row) {
    if (result) *result = REGDB_E_CLASSNOTREG;
    return nullptr;
  }
  auto* filter = new (std::nothrow) CFfmpegWriter(outer, result, *row);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

// Rests on the MPEG writer's row being the first of the table.
bool CFfmpegWriter::IsMpegWriter() const { return m_row.clsid == kFfWriters[0].clsid; }

HRESULT CFfmpegWriter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), object);
  if (iid == IID_IEncodeRates) return GetInterface(static_cast<IEncodeRates*>(this), object);
  // Each class answers just one of the two settings interfaces; a request for the other goes on to
  // the base class.
  if (iid == IID_IFfCodecSelection && !IsMpegWriter())
    return GetInterface(static_cast<IFfCodecSelection*>(this), object);
  if (iid == IID_IMpegWriterSettings && IsMpegWriter())
    return GetInterface(static_cast<IMpegWriterSettings*>(this), object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

int CFfmpegWriter::GetPinCount() { return (m_videoPin ? 1 : 0) + (m_audioPin ? 1 : 0); }

// Counts only the pins that exist, so the audio pin is number 0 when there is no video pin and
// number 1 otherwise.
CBasePin* CFfmpegWriter::GetPin(int n) {
  CFfWriterPin* pins[2] = {m_videoPin.get(), m_audioPin.get()};
  int i = 0;
  for (CFfWriterPin* pin : pins) {
    if (!pin) continue;
    if (i++ == n) return pin;
  }
  return nullptr;
}

// ---- Settings --------------------------------------------------------------

HRESULT CFfmpegWriter::SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) {
  if (!file) return E_POINTER;
  CAutoLock hold(&m_lock);
  // Open reads the path as a run starts, so the name may change only between runs.
  if (!IsStopped()) return VFW_E_WRONG_STATE;
  return dshow::base::TakeFileName(file, &m_name, &m_path);
}

HRESULT CFfmpegWriter::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) {
  CAutoLock hold(&m_lock);
  return CurrentFileName(!m_path.empty(), m_name, file, type);
}

HRESULT CFfmpegWriter::SetQuality(int quality) {
  // Any negative value is kept as -1, meaning no quality was asked for; GetQuality hands that out
  // as 0xFF.
  if (quality > 100) return E_INVALIDARG;
  return Store(m_settings, m_quality, quality < 0 ? -1 : quality);
}
HRESULT CFfmpegWriter::GetQuality(BYTE* quality) {
  if (!quality) return E_POINTER;
  CAutoLock hold(&m_settings);
  *quality = static_cast<BYTE>(m_quality < 0 ? 0xFF : m_quality);
  return S_OK;
}
// A rate of 0 means none asked for, and the plan then falls back on the standard's or the row's.
HRESULT CFfmpegWriter::SetVideoBitRate(int bitsPerSecond) {
  return bitsPerSecond < 0 ? E_INVALIDARG : Store(m_settings, m_videoRate, bitsPerSecond);
}
HRESULT CFfmpegWriter::GetVideoBitRate(int* bitsPerSecond) { return Give(m_settings, m_videoRate, bitsPerSecond); }
HRESULT CFfmpegWriter::SetAudioBitRate(int bitsPerSecond) {
  return bitsPerSecond < 0 ? E_INVALIDARG : Store(m_settings, m_audioRate, bitsPerSecond);
}
HRESULT CFfmpegWriter::GetAudioBitRate(int* bitsPerSecond) { return Give(m_settings, m_audioRate, bitsPerSecond); }

HRESULT CFfmpegWriter::SetVideoCodec(ULONG format) {
  return StoreCodec(m_settings, m_videoCode, m_row.video, m_row.videoCount, format);
}
HRESULT CFfmpegWriter::GetVideoCodec(ULONG* format) { return GiveCodec(m_settings, m_videoCode, m_row.video, format); }
HRESULT CFfmpegWriter::SetAudioCodec(ULONG format) {
  return StoreCodec(m_settings, m_audioCode, m_row.audio, m_row.audioCount, format);
}
HRESULT CFfmpegWriter::GetAudioCodec(ULONG* format) { return GiveCodec(m_settings, m_audioCode, m_row.audio, format); }

HRESULT CFfmpegWriter::SetFormat(int format) {
  if (format != 300 && format != 310 && format != 400 && format != 410 && format != 420) return E_INVALIDARG;
  CAutoLock hold(&m_settings);
  m_mpegFormat = format;
  // A stream code overrides both format and TV type in MpegPlan. Dropping it here and in SetTvType
  // makes the latest call count.
  m_streamCode = -1;
  return S_OK;
}
HRESULT CFfmpegWriter::SetTvType(int type) {
  if (type < 0 || type > 2) return E_INVALIDARG;
  CAutoLock hold(&m_settings);
  m_tvType = type;
  m_streamCode = -1;
  return S_OK;
}
// Layout 1 writes pictures only and 2 sound only; 0 writes both, as MpegPlan reads it.
HRESULT CFfmpegWriter::SetStreamLayout(int layout) {
  return layout < 0 || layout > 2 ? E_INVALIDARG : Store(m_settings, m_layout, layout);
}
HRESULT CFfmpegWriter::SetPictureSize(int width, int height) {
  // Either both sides are given or both are 0, which clears the size.
  if (width < 0 || height < 0 || width > 4096 || height > 4096 || (width == 0) != (height == 0)) return E_INVALIDARG;
  CAutoLock hold(&m_settings);
  // Rounded down to even numbers, so 353 becomes 352.
  m_width = width & ~1;
  m_height = height & ~1;
  return S_OK;
}
HRESULT CFfmpegWriter::SetVideoBitrateMode(int mode) {
  return mode < 0 ? E_INVALIDARG : Store(m_settings, m_rateMode, mode);
}
HRESULT CFfmpegWriter::SetSampleRate(int rate) {
  return rate < 0 || rate > 192000 ? E_INVALIDARG : Store(m_settings, m_sampleRate, rate);
}
HRESULT CFfmpegWriter::SetStreamCode(int code) {
  int format = 0, tv = 0;
  // -1 is allowed besides the codes 0 to 7 and gives the choice back to the format and the TV
  // type. The decoded values are dropped; only the check matters here.
  if (code != -1 && !StreamCodeFormat(code, &format, &tv)) return E_INVALIDARG;
  return Store(m_settings, m_streamCode, code);
}
HRESULT CFfmpegWriter::GetStreamCode(int* code) { return Give(m_settings, m_streamCode, code); }

// ---- The plan of a run -----------------------------------------------------

namespace {

// The picture a TV standard fixes: size, rate, its pixels' shape and the
// encoder's and muxer's options of the standard.
template <class PlanT>
void TakeStandard(const FfStandard& standard, PlanT* plan) {
  // The bitrates and the sample rate are left to the callers, which weigh them against the
  // settings in different ways.
  plan->video.width = standard.width;
  plan->video.height = standard.height;
  plan->video.frameRateNum = standard.frameNum;
  plan->video.frameRateDen = standard.frameDen;
  plan->video.squarePixels = false;
  plan->videoOptions = standard.videoOptions ? standard.videoOptions : "";
  plan->muxOptions = standard.muxOptions ? standard.muxOptions : "";
}

}  // namespace

// Turns the row and the settings into the plan of a run. The caller holds m_settings, and a null
// type means that input is not there.
HRESULT CFfmpegWriter::Prepare(const CMediaType* video, const CMediaType* audio, Plan* plan) {
  if (IsMpegWriter()) return MpegPlan(video, plan);
  const FfWriterRow& row = m_row;
  plan->videoEncoder = EncoderOf(row.video, row.videoCount, m_videoCode);
  plan->audioEncoder = EncoderOf(row.audio, row.audioCount, m_audioCode);
  // Sound alone may go to a simpler muxer: the MPEG-1 row then writes "mp2" in place of "mpeg".
  // Rows without such a muxer keep their usual one.
  plan->muxer = (!video && audio && row.audioOnlyMuxer) ? row.audioOnlyMuxer : row.muxer;
  // A row with an NTSC standard must have a PAL one too, since either may be picked. Without
  // pictures to judge by, LooksPal is false and NTSC is taken.
  const FfStandard* standard = row.ntsc ? (LooksPal(video) ? row.pal : row.ntsc) : nullptr;
  if (standard) {
    TakeStandard(*standard, plan);
  } else {
    plan->videoOptions = row.videoOptions ? row.videoOptions : "";
    plan->muxOptions = row.muxOptions ? row.muxOptions : "";
  }
  // A rate asked for is a cap; the standard's (or the row's) otherwise.
  plan->video.bitRate = m_videoRate > 0 ? m_videoRate : standard ? standard->videoBitRate : row.videoBitRate;
  plan->audio.bitRate = m_audioRate > 0 ? m_audioRate : standard ? standard->audioBitRate : row.audioBitRate;
  // The scale of 0 to 100 becomes 0 to 1, so 75 is handed on as 0.75. With no quality set the
  // plan's default stays.
  if (m_quality >= 0) plan->video.quality = m_quality / 100.0;
  int channels = 0;
  const int rate = InputRate(audio, &channels);
  // A standard fixes the rate, whatever the input has; other rows take the nearest rate of their
  // list.
  plan->audio.sampleRate = standard && standard->sampleRate ? standard->sampleRate : NearestRate(row.sampleRates, rate);
  // One or two channels: six become 2, and an unknown count of 0 becomes 1.
  plan->audio.channels = std::min(std::max(channels, 1), 2);
  return S_OK;
}

// The plan of the MPEG writer, whose own row gives neither standards nor options: the format picks
// the ffmpeg-family row to borrow them from. Called from Prepare, so m_settings is held here too.
HRESULT CFfmpegWriter::MpegPlan(const CMediaType* video, Plan* plan) {
  int format = m_mpegFormat, tv = m_tvType;
  // The result needs no test, as SetStreamCode stores only codes that can be decoded.
  if (m_streamCode >= 0) StreamCodeFormat(m_streamCode, &format, &tv);
  const FfWriterRow& row = MpegRowOf(format);
  plan->videoEncoder = row.video[0].encoder;
  plan->audioEncoder = row.audio[0].encoder;
  plan->muxer = row.muxer;  // a program stream also when it carries sound alone
  // The layout can leave out an input that is connected; Open then makes no stream for it.
  plan->wantVideo = m_layout != 2;
  plan->wantAudio = m_layout != 1;
  // A TV type that is set decides between the standards; with 0 the pictures do.
  const FfStandard* standard = row.ntsc ? (tv == 2 ? row.pal : tv == 1 ? row.ntsc : LooksPal(video) ? row.pal : row.ntsc)
                                        : nullptr;
  if (standard) {
    TakeStandard(*standard, plan);
    // With a disc standard the sound takes the standard's rates, and the rates set by the user
    // count only in the other branch.
    plan->audio.sampleRate = standard->sampleRate;
    plan->audio.bitRate = standard->audioBitRate;
  } else {
    plan->video.width = m_width;
    plan->video.height = m_height;
    // The TV type still sets the picture rate when no disc standard applies: 25 for PAL,
    // 30000/1001 or about 29.97 for NTSC.
    if (tv == 2) plan->video.frameRateNum = 25, plan->video.frameRateDen = 1;
    if (tv == 1) plan->video.frameRateNum = 30000, plan->video.frameRateDen = 1001;
    plan->audio.sampleRate = m_sampleRate;
    plan->audio.bitRate = m_audioRate;
  }
  // Bitrate mode 1 encodes by quality; the others by bitrate. The VCD's
  // rate is the standard's.
  if (m_rateMode == 1 && m_quality >= 0 && format != 310)
    plan->video.quality = m_quality / 100.0;
  else if (format != 310)
    plan->video.bitRate = m_videoRate > 0 ? m_videoRate : standard ? standard->videoBitRate : 0;
  // Two channels are asked for whatever the input has, unlike in Prepare.
  plan->audio.channels = 2;
  return S_OK;
}

HRESULT CFfmpegWriter::CheckInput(bool video, const CMediaType& type) {
  Plan plan;
  {
    CAutoLock hold(&m_settings);
    // Planned as if this were the only input, because the other one may not be connected yet. An
    // audio type is therefore tested against the row's muxer for sound alone where it has one.
    const HRESULT hr = Prepare(video ? &type : nullptr, video ? nullptr : &type, &plan);
    if (FAILED(hr)) return hr;
  }
  AVCodecParameters* par = avcodec_parameters_alloc();
  if (!par) return E_OUTOFMEMORY;
  // The raw reading comes first: a type it accepts is encoded, and only the others are read as
  // compressed streams to be copied.
  const bool raw = CEncoderCore::RawParameters(type, video, par);
  const bool known = raw || ParametersFromMediaType(type, par);
  // Kept aside because the parameters are freed before the muxer is asked.
  const AVCodecID id = par->codec_id;
  avcodec_parameters_free(&par);
  if (!known) return VFW_E_TYPE_NOT_ACCEPTED;
  if (raw) {
    const AVCodec* codec = avcodec_find_encoder_by_name(video ? plan.videoEncoder : plan.audioEncoder);
    EncoderSettings settings = video ? plan.video : plan.audio;
    // The plan's option string is meant for the video encoder, so audio gets an empty one.
    settings.options = video ? plan.videoOptions : "";
    return CEncoderCore::Check(codec, type, settings);
  }
  // A compressed stream the muxer stores as it is.
  const AVOutputFormat* muxer = av_guess_format(plan.muxer.c_str(), nullptr, nullptr);
  // The query can also answer that it does not know, with a negative number; only a clear 1
  // accepts the type.
  return muxer && avformat_query_codec(muxer, id, FF_COMPLIANCE_NORMAL) == 1 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// ---- The run ---------------------------------------------------------------

int CFfmpegWriter::WriteBytes(void* opaque, uint8_t* buffer, int size) {
  auto* writer = static_cast<CFfmpegWriter*>(opaque);
  // FFmpeg expects the number of bytes written or a negative error, so a write counts as whole or
  // as failed.
  return writer->m_file.Write(buffer, static_cast<size_t>(size)) ? size : AVERROR(EIO);
}

int64_t CFfmpegWriter::SeekBytes(void* opaque, int64_t offset, int whence) {
  auto* writer = static_cast<CFfmpegWriter*>(opaque);
  // FFmpeg asks for the file's size through the same callback; -1 says that it is not available.
  if (whence & AVSEEK_SIZE) return -1;
  // The force flag may be combined with the origin and would spoil the comparisons below.
  whence &= ~AVSEEK_FORCE;
  int64_t to = offset;
  // From position 100 an offset of -20 leads to 80. Seeking from the end is refused.
  if (whence == SEEK_CUR) to += writer->m_file.Position();
  else if (whence != SEEK_SET) return AVERROR(EINVAL);
  if (to < 0 || !writer->m_file.Seek(to)) return AVERROR(EIO);
  return to;
}

HRESULT CFfmpegWriter::Pause() {
  CAutoLock hold(&m_lock);
  // A pause out of the running state goes on with the open file; only one from the stopped state
  // begins a new run.
  if (IsStopped()) {
    if (m_path.empty()) return E_FAIL;  // no file name yet
    // Comes before the base class's Pause, so the streams and the header exist before the filter
    // leaves the stopped state.
    const HRESULT opened = Open();
    if (FAILED(opened)) {
      // Open can fail half way, with encoders, muxer or file already open; Close releases whatever
      // there is.
      Close();
      return opened;
    }
  }
  return CBaseFilter::Pause();
}

HRESULT CFfmpegWriter::Run(REFERENCE_TIME start) {
  CAutoLock hold(&m_lock);
  const HRESULT hr = CBaseFilter::Run(start);
  bool notify = false;
  {
    std::lock_guard<std::mutex> write(m_write);
    // The inputs may all have ended while the graph was paused. The completion held back then is
    // sent now, and the flag keeps it to one per run.
    if (m_finished && !m_completeSent) notify = m_completeSent = true;
  }
  // Sent after m_write is released, so the event is not raised under the muxer's lock.
  if (notify) NotifyEvent(EC_COMPLETE, S_OK, 0);
  return hr;
}

HRESULT CFfmpegWriter::Stop() {
  CAutoLock hold(&m_lock);
  const HRESULT hr = CBaseFilter::Stop();
  Close();  // a run that did not end leaves the old target as it was
  return hr;
}

HRESULT CFfmpegWriter::Open() {
  Close();
  // This level holds for the whole process, not just for this filter's muxer.
  av_log_set_level(AV_LOG_QUIET);
  CFfWriterPin* pins[2] = {m_videoPin.get(), m_audioPin.get()};
  const CMediaType* types[2] = {};
  for (int i = 0; i < 2; ++i)
    if (pins[i] && pins[i]->IsConnected()) types[i] = &pins[i]->CurrentMediaType();
  Plan plan;
  {
    CAutoLock hold(&m_settings);
    const HRESULT hr = Prepare(types[0], types[1], &plan);
    if (FAILED(hr)) return hr;
  }
  // An input the layout leaves out keeps a null stream, and Feed then accepts its samples without
  // writing them.
  if (!plan.wantVideo) types[0] = nullptr;
  if (!plan.wantAudio) types[1] = nullptr;
  if (!types[0] && !types[1]) return VFW_E_NOT_CONNECTED;

  // Every return below may leave things half made; Pause cleans up after a failure.
  std::lock_guard<std::mutex> hold(m_write);
  m_failed = m_finished = m_completeSent = false;
  if (avformat_alloc_output_context2(&m_ctx, nullptr, plan.muxer.c_str(), nullptr) < 0 || !m_ctx) return E_FAIL;
  // Such muxers want the codec's headers in the stream's parameters and not in the packets, which
  // the encoder must know before it is opened.
  const bool global = m_ctx->oformat->flags & AVFMT_GLOBALHEADER;
  for (int i = 0; i < 2; ++i) {
    CFfWriterPin* pin = pins[i];
    if (!pin) continue;  // stopped: no streaming thread uses the pin
    pin->m_core.Close();
    pin->m_stream = nullptr;
    // INT64_MIN marks a stream that has written nothing; WritePacket and Feed test for it to
    // recognise the first packet.
    pin->m_last = INT64_MIN;
    pin->m_offset = 0;
    pin->m_ended = false;
    pin->m_copy = false;
    if (!types[i]) continue;
    const bool video = i == 0;
    AVStream* st = avformat_new_stream(m_ctx, nullptr);
    if (!st) return E_OUTOFMEMORY;
    AVCodecParameters* raw = avcodec_parameters_alloc();
    // The same test as in CheckInput, so a type accepted there as raw is encoded here and the
    // others are copied.
    const bool isRaw = raw && CEncoderCore::RawParameters(*types[i], video, raw);
    avcodec_parameters_free(&raw);
    if (isRaw) {
      EncoderSettings settings = video ? plan.video : plan.audio;
      settings.options = video ? plan.videoOptions : "";
      settings.globalHeader = global;
      const AVCodec* codec = avcodec_find_encoder_by_name(video ? plan.videoEncoder : plan.audioEncoder);
      HRESULT hr = pin->m_core.Open(codec, *types[i], settings);
      if (FAILED(hr)) return hr;
      AVCodecContext* ctx = pin->m_core.Context();
      // Taken after the encoder is open, when its context also holds the headers it made.
      if (avcodec_parameters_from_context(st->codecpar, ctx) < 0) return E_OUTOFMEMORY;
      // Only a wish: writing the header may change the stream's time base, which is why
      // WritePacket converts every packet's times.
      st->time_base = ctx->time_base;
      if (video) st->avg_frame_rate = ctx->framerate;
    } else {
      if (!StreamFromMediaType(*types[i], st, m_ctx->oformat)) return VFW_E_TYPE_NOT_ACCEPTED;
      pin->m_copy = true;
    }
    pin->m_stream = st;
  }
  if (m_ctx->oformat->flags & AVFMT_NOFILE) {
    // A muxer that writes files of its own (a picture sequence) at the plan's name.
    const std::string& url = plan.url.empty() ? m_path : plan.url;
    // The context owns this string and frees it with FFmpeg's allocator, so the new one has to
    // come from av_strdup.
    av_free(m_ctx->url);
    m_ctx->url = av_strdup(url.c_str());
    if (!m_ctx->url) return E_OUTOFMEMORY;
  } else {
    // Opened only after the streams have been set up, so a refused type does not get as far as the
    // file.
    if (!m_file.Open(m_path)) return HRESULT_FROM_WIN32(win32::Win32ErrorOf(m_file.Error()));
    m_io = NewOutput(this, &WriteBytes, &SeekBytes);
    if (!m_io) return E_OUTOFMEMORY;
    m_ctx->pb = m_io;
  }
  m_packet = av_packet_alloc();
  if (!m_packet) return E_OUTOFMEMORY;
  AVDictionary* options = nullptr;
  // Splits "packetsize=2324:muxrate=1411200" into two entries for the muxer.
  if (!plan.muxOptions.empty()) av_dict_parse_string(&options, plan.muxOptions.c_str(), "=", ":", 0);
  const int header = avformat_write_header(m_ctx, &options);
  // The header call takes out the options it knows and leaves the rest in the dictionary, so it is
  // freed on success and on failure.
  av_dict_free(&options);
  // When the output failed, the file's own error is reported, or EIO if it has none; otherwise the
  // muxer has refused the streams.
  if (header < 0) return m_io && m_io->error ? HRESULT_FROM_WIN32(win32::Win32ErrorOf(m_file.Error() ? m_file.Error() : EIO))
                                     : VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

void CFfmpegWriter::Close() {
  CFfWriterPin* pins[2] = {m_videoPin.get(), m_audioPin.get()};
  for (CFfWriterPin* pin : pins) {
    if (!pin) continue;
    // Waits for a sample still being encoded on this pin. Taking it before m_write is the order
    // Feed and InputEnded keep as well; the reverse could deadlock with them.
    CAutoLock receive(&pin->m_receive);
    pin->m_core.Close();
    std::lock_guard<std::mutex> hold(m_write);
    // The stream belongs to the muxer context freed below, so the pointer must be gone first; Feed
    // takes the null to mean that nothing is to be written.
    pin->m_stream = nullptr;
  }
  std::lock_guard<std::mutex> hold(m_write);
  FreeOutput(m_ctx, m_io);
  av_packet_free(&m_packet);
  m_file.Abandon();  // nothing once committed
}

// Reports the cause to the graph for the first failure only, and gives every caller E_FAIL to
// return. It must be called without m_write, which is handed on here and cannot be locked twice by
// one thread.
HRESULT CFfmpegWriter::Fail(HRESULT why) {
  if (FirstFailure(m_write, m_failed)) NotifyEvent(EC_ERRORABORT, why, 0);
  return E_FAIL;
}

// Under m_write: one packet of the pin's stream, its times in `from` units.
HRESULT CFfmpegWriter::WritePacket(CFfWriterPin* pin, AVPacket& packet, AVRational from) {
  AVStream* st = pin->m_stream;
  packet.stream_index = st->index;
  // A time of 3 in units of 1/25 s becomes 10800 in units of 1/90000 s.
  av_packet_rescale_ts(&packet, from, st->time_base);
  // The offset is already in the stream's units, so it is added after the conversion. Copied
  // streams keep it at 0.
  if (packet.pts != AV_NOPTS_VALUE) packet.pts += pin->m_offset;
  if (packet.dts != AV_NOPTS_VALUE) packet.dts += pin->m_offset;
  if (packet.dts == AV_NOPTS_VALUE) packet.dts = packet.pts;
  // The interleaver wants decoding times that only grow: a late or untimed packet follows the last.
  if (packet.dts == AV_NOPTS_VALUE || (pin->m_last != INT64_MIN && packet.dts <= pin->m_last)) {
    // After a packet at 100, one due at 98 is moved to 101, and a presentation time below that is
    // raised to 101 too, since a picture cannot be shown before it is decoded. A first packet
    // without times starts at 0.
    packet.dts = pin->m_last == INT64_MIN ? 0 : pin->m_last + 1;
    if (packet.pts == AV_NOPTS_VALUE || packet.pts < packet.dts) packet.pts = packet.dts;
  }
  pin->m_last = packet.dts;
  // The interleaver takes over the packet's data and leaves the packet blank, even when it fails.
  if (av_interleaved_write_frame(m_ctx, &packet) >= 0) return S_OK;
  // The file's cause (a full disk ...) when the file failed.
  return m_file.Error() ? HRESULT_FROM_WIN32(win32::Win32ErrorOf(m_file.Error())) : E_FAIL;
}

HRESULT CFfmpegWriter::Feed(CFfWriterPin* pin, IMediaSample* sample) {
  {
    std::lock_guard<std::mutex> hold(m_write);
    // S_FALSE tells the upstream filter to send no more samples.
    if (m_failed || m_finished) return S_FALSE;
    if (!m_ctx || !pin->m_stream) return S_OK;  // not written in this run
  }
  if (pin->m_copy) return Copy(pin, sample);
  // m_write is not held while the encoder works, so both inputs can encode at the same time; the
  // callback takes it for each packet that comes out.
  HRESULT hr = pin->m_core.Feed(sample, [this, pin](AVPacket& packet) {
    std::lock_guard<std::mutex> hold(m_write);
    // The lock was let go after the test above, so the muxer and the stream are tested again. The
    // offset below turns a first sample at 5000000, half a second, into 45000 in units of 1/90000
    // s.
    if (!m_ctx || !pin->m_stream) return S_FALSE;
    // Each stream starts where its first sample does in the run.
    if (pin->m_last == INT64_MIN)
      pin->m_offset = av_rescale_q(std::max<REFERENCE_TIME>(pin->m_core.Base(), 0), kUnits, pin->m_stream->time_base);
    return WritePacket(pin, packet, pin->m_core.Context()->time_base);
  });
  // The encoder's own fault, if it has one, says more than the result of the call and is reported
  // in its place.
  if (FAILED(hr)) return Fail(FAILED(pin->m_core.Fault()) ? pin->m_core.Fault() : hr);
  return hr;
}

HRESULT CFfmpegWriter::Copy(CFfWriterPin* pin, IMediaSample* sample) {
  HRESULT hr = S_OK;
  {
    std::lock_guard<std::mutex> hold(m_write);
    // A sample without data gives no packet, but is no error.
    if (!m_ctx || !pin->m_stream || sample->GetActualDataLength() <= 0) return S_OK;
    // Both inputs share this one packet, so it is filled, written and emptied under a single hold
    // of the lock.
    if (!PacketFromSample(sample, m_packet)) return E_OUTOFMEMORY;
    // A sample carries one start time, which serves for both decoding and presentation; times
    // before 0 are raised to 0.
    if (m_packet->pts != AV_NOPTS_VALUE) m_packet->pts = m_packet->dts = std::max<int64_t>(m_packet->pts, 0);
    hr = WritePacket(pin, *m_packet, kUnits);
    av_packet_unref(m_packet);
  }
  // Outside the block above, because Fail needs m_write free.
  return FAILED(hr) ? Fail(hr) : S_OK;
}

void CFfmpegWriter::InputEnded(CFfWriterPin* pin) {
  {
    // Waits until a sample still being received on this input has been dealt with.
    CAutoLock receive(&pin->m_receive);
    bool drain = false;
    {
      std::lock_guard<std::mutex> hold(m_write);
      // A second end of stream on the same input changes nothing.
      if (pin->m_ended) return;
      pin->m_ended = true;
      // Only an input with an encoder has packets left to fetch; a copied one has handed on
      // everything already.
      drain = m_ctx && pin->m_stream && !pin->m_copy && !m_failed;
    }
    if (drain) {
      // Encoders hold pictures or sound back to work on them together; draining brings out what is
      // still inside.
      const HRESULT hr = pin->m_core.Drain([this, pin](AVPacket& packet) {
        std::lock_guard<std::mutex> hold(m_write);
        if (!m_ctx || !pin->m_stream) return S_FALSE;
        return WritePacket(pin, packet, pin->m_core.Context()->time_base);
      });
      if (FAILED(hr)) {
        Fail(FAILED(pin->m_core.Fault()) ? pin->m_core.Fault() : hr);
        return;
      }
    }
  }
  // The last input to end finishes the file.
  CFfWriterPin* pins[2] = {m_videoPin.get(), m_audioPin.get()};
  bool ok = false;
  int error = 0;
  {
    std::lock_guard<std::mutex> hold(m_write);
    if (!m_ctx || m_finished || m_failed) return;
    // Pins without a stream, not connected or left out by the layout, are not waited for.
    for (CFfWriterPin* other : pins)
      if (other && other->m_stream && !other->m_ended) return;
    ok = av_write_trailer(m_ctx) >= 0;
    if (m_io) {
      // The trailer may still sit in FFmpeg's buffer. Only after the flush does the error flag
      // cover every byte, so the commit comes last.
      avio_flush(m_io);
      ok = ok && !m_io->error && m_file.Commit();
    }
    if (!ok) {
      // Read before the file is abandoned, so the cause is still there to report; EIO stands in
      // when the file names none.
      error = m_file.Error() ? m_file.Error() : EIO;
      m_file.Abandon();
    }
    // From here on Feed answers S_FALSE to further samples.
    m_finished = ok;
  }
  if (!ok) {
    // The block above has ended and m_write is free again, as Fail requires.
    Fail(HRESULT_FROM_WIN32(win32::Win32ErrorOf(error)));
    return;
  }
  bool notify = false;
  {
    // Run sends it when the file is finished before the graph runs.
    std::lock_guard<std::mutex> write(m_write);
    if (State() == State_Running && !m_completeSent) notify = m_completeSent = true;
  }
  if (notify) NotifyEvent(EC_COMPLETE, S_OK, 0);
}

}  // namespace codecs
