/*
 * Builds one table of filter classes and registers it in the process. Many class ids share one C++
 * class, but a row's creation routine receives only the outer object and the result, so templates
 * stamp out one function per row with the row's index built in. FilterClasses fills the table on
 * its first call and then keeps it unchanged. RegisterFilters depends on that, as each registered
 * routine looks its row up again by position when an object is created. The compressors are also
 * entered in their categories, after the classes are registered.
 */
#include "platform/codecs/filters/Filters.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/codecs/filters/AcmWrapper.h"
#include "platform/codecs/filters/AudioCapture.h"
#include "platform/codecs/filters/AviDecompressor.h"
#include "platform/codecs/filters/CdReader.h"
#include "platform/codecs/filters/ColourConverter.h"
#include "platform/codecs/filters/DmoWrapper.h"
#include "platform/codecs/filters/DvdNavigator.h"
#include "platform/codecs/filters/FfmpegDecoder.h"
#include "platform/codecs/filters/FfmpegDemux.h"
#include "platform/codecs/filters/FfmpegEncoder.h"
#include "platform/codecs/filters/FfmpegMux.h"
#include "platform/codecs/filters/FfmpegSource.h"
#include "platform/codecs/filters/FfmpegWriter.h"
#include "platform/codecs/filters/FileSource.h"
#include "platform/codecs/filters/FileWriter.h"
#include "platform/codecs/filters/FramesWriter.h"
#include "platform/codecs/filters/NullRenderer.h"
#include "platform/codecs/filters/PlaybackRenderers.h"
#include "platform/codecs/filters/RealWriter.h"
#include "platform/codecs/filters/Tee.h"
#include "platform/codecs/filters/VideoCapture.h"
#include "platform/com/com.h"
#include "platform/dshow/base/factory.h"
#include "platform/dshow/guids.h"

namespace codecs {

namespace {


// The splitters of the file types, by class id and name.
const FilterEntry kSplitters[] = {
    {CLSID_AviSplitter, "AVI Splitter"},
    {CLSID_DVSplitter, "DV Splitter"},
    {CLSID_WavParser, "WAV Parse"},
    {CLSID_MpegStreamSplitter, "MPEG-1 Splitter"},
    {CLSID_Mpeg2Demultiplexer, "MPEG-2 Demultiplexer"},
    {CLSID_Mpeg2Splitter, "MPEG-2 Splitter"},
    {CLSID_ElecardMPEG2Splitter, "Elecard MPEG-2 Splitter"},
    {CLSID_MainConceptMPEG2Splitter, "MainConcept MPEG-2 Splitter"},
    {CLSID_PixelaMPEG2Splitter, "Pixela MPEG-2 Splitter"},
    {CLSID_OggSplitter, "OGG Splitter"},
    {CLSID_RadlightOGGSplitter, "Radlight OGG Splitter"},
    {CLSID_MastrokaSplitter, "Mastroka Splitter"},
    {CLSID_FLVSplitter, "FLV Splitter"},
    {CLSID_AC3Splitter, "AC-3 Splitter"},
    {CLSID_RealMediaSplitter, "RealMedia Splitter"},
    {CLSID_3ivxSplitter, "3ivx Splitter"},
    {CLSID_CoreFLAC, "Core FLAC"},
    {CLSID_WavPackSplitter, "WavPack Splitter"},
};
// Taken from the array, so the index sequence in FilterClasses gets exactly one index per row and
// a row added above needs no second edit.
constexpr size_t kSplitterCount = sizeof kSplitters / sizeof kSplitters[0];

// The filter rows of the default decoder lists (video, then audio); the DMO
// rows go through the DMO wrapper, the LPCM row is the system's own filter,
// the "AVI Decoder" row is the AVI Decompressor.
const FilterEntry kDecoders[] = {
    {CLSID_MJPEGDecoder, "MJPEG Decoder"},
    {CLSID_FfdShowDecoder, "ffdShow Decoder"},
    {CLSID_Indeo51Decoder, "Indeo 51 Decoder"},
    {CLSID_Indeo44Decoder, "Indeo 32 Decoder"},
    {CLSID_DVDecoder, "Microsoft DV Decoder"},
    {CLSID_WindowsMedia8VideoDecoder, "Windows Media 8 Video Decoder"},
    {CLSID_WMVideoDecoder, "Windows Media Video"},
    {CLSID_MPEG4Decoder, "MPEG-4 Decoder"},
    {CLSID_3ivxVideoDecoder, "3ivx Video Decoder"},
    {CLSID_RealVideoDecoder, "Real Video Decoder"},
    {CLSID_DivxDecoder, "Divx Decoder"},
    {CLSID_DivxMPEG4VideoDecoder, "Divx MPEG-4 Video Decoder"},
    {CLSID_XvidMPEG4VideoDecoder, "Xvid MPEG-4 Video Decoder"},
    {CLSID_RadlightTheoraVideoDecoder, "Radlight Theora Video Decoder"},
    {CLSID_VP6VideoDecoder, "VP6 Video Decoder"},
    {CLSID_VP7VideoDecoder, "VP7 Video Decoder"},
    {CLSID_MoonlightMPEG2Decoder4, "Moonlight MPEG-2 Decoder 4"},
    {CLSID_MoonlightMPEG2Decoder, "Moonlight MPEG-2 Decoder"},
    {CLSID_MainConceptMPEG2Decoder, "MainConcept MPEG-2 Decoder"},
    {CLSID_Mpeg1Decoder, "MPEG-1 Decoder"},
    {CLSID_CyberlinkVideoDecoder, "Cyberlink Video Decoder"},
    {CLSID_FLVVideoDecoder, "FLV Video Decoder"},
    {CLSID_MPEGLayer3AudioDecoder, "MPEG Layer-3 Audio Decoder"},
    {CLSID_WMAudioDecoder, "Windows Media Audio Decoder"},
    {CLSID_MainConceptMPEGAudioDecoder, "MainConcept MPEG Audio Decoder"},
    {CLSID_MPEG1AudioDecoder, "MPEG-1 Audio Decoder"},
    {CLSID_InterVideoAudioDecoder, "InterVideo Audio Decoder"},
    {CLSID_AC3AudioDecoder, "AC-3 Audio Decoder"},
    {CLSID_FfdShowAudioDecoder, "ffdShow Audio Decoder"},
    {CLSID_CoreAACAudioDecoder, "Core AAC Audio Decoder"},
    {CLSID_CoreAACAudioDecoder2, "Core AAC Audio Decoder 2"},
    {CLSID_RealAudioDecoder, "Real Audio Decoder"},
    {CLSID_3ivxAudioDecoder, "3ivx Audio Decoder"},
    {CLSID_ACELPAudioDecoder, "ACE LP Audio Decoder"},
    {CLSID_RadlightVorbisAudioDecoder, "Radlight Vorbis Audio Decoder"},
    {CLSID_RadlightSpeexAudioDecoder, "Radlight Speex Audio Decoder"},
    {CLSID_CoreVorbisAudioDecoder, "Core Vorbis Audio Decoder"},
    {CLSID_OGGVorbisAudioDecoder, "OGG Vorbis Audio Decoder"},
    {CLSID_SharpG726AudioDecoder, "Sharp G.726 Audio Decoder"},
    {CLSID_CoreFlacAudioDecoder, "Core Flac Audio Decoder"},
    {CLSID_TTAAudioDecoder, "TTA Audio Decoder"},
};
constexpr size_t kDecoderCount = sizeof kDecoders / sizeof kDecoders[0];

// The muxes of the output formats Ogg, Matroska, FLAC and animated GIF (one class with AVI and DV Mux).
const FilterEntry kMuxes[] = {
    {CLSID_FfOggMux, "Ogg Mux"},
    {CLSID_FfMatroskaMux, "Matroska Mux"},
    {CLSID_FfFlacMux, "FLAC Mux"},
    {CLSID_FfAnimatedGifMux, "Animated GIF Mux"},
};
constexpr size_t kMuxCount = sizeof kMuxes / sizeof kMuxes[0];

// One class, many ids: a creation routine per row that makes the class under its row's id.
typedef CUnknown* (*MakeUnder)(IUnknown*, HRESULT*, REFCLSID);

// ClassRow::make is a plain function pointer and can carry no data, so the table and the index are
// template arguments. For example NewUnder<kSplitters, &CFfmpegDemux::Create, 2> makes the demux
// under the id of row 2, CLSID_WavParser.
template <const FilterEntry* Table, MakeUnder Make, size_t I>
CUnknown* NewUnder(IUnknown* outer, HRESULT* result) {
  return Make(outer, result, Table[I].clsid);
}

// The fold over the comma operator runs from left to right, so the rows are appended in the
// table's order. Each one gets the same merit. The sequence must not be longer than the table.
template <const FilterEntry* Table, MakeUnder Make, size_t... I>
void AddRows(std::vector<ClassRow>& rows, DWORD merit, std::index_sequence<I...>) {
  (rows.push_back({Table[I].clsid, Table[I].name, &NewUnder<Table, Make, I>, merit}), ...);
}

// The two Windows Media sources: one class under two ids.
template <int Which>
CUnknown* NewWindowsMediaSource(IUnknown* outer, HRESULT* result) {
  return CFfmpegSource::CreateWindowsMedia(outer, result, Which == 0 ? CLSID_WMAsfReader : CLSID_WMMediaSource);
}

// The compressors: one class, its row found by the class id.
template <size_t I>
CUnknown* NewEncoder(IUnknown* outer, HRESULT* result) {
  return CFfmpegEncoder::Create(outer, result, EncoderEntries(nullptr)[I].clsid);
}

template <size_t... I>
void AddEncoders(std::vector<ClassRow>& rows, std::index_sequence<I...>) {
  const EncoderEntry* table = EncoderEntries(nullptr);
  ((EncoderPresent(table[I]) ? rows.push_back({table[I].clsid, table[I].name, &NewEncoder<I>, 0}) : void()), ...);
}

// The file writers on FFmpeg's muxers: one class, its row found by the class id.
template <size_t I>
CUnknown* NewFfWriter(IUnknown* outer, HRESULT* result) {
  return CFfmpegWriter::Create(outer, result, FfWriterRows(nullptr)[I].clsid);
}

template <size_t... I>
void AddFfWriters(std::vector<ClassRow>& rows, std::index_sequence<I...>) {
  // Unlike the compressors, these rows are added without a presence test.
  const FfWriterRow* table = FfWriterRows(nullptr);
  (rows.push_back({table[I].clsid, table[I].name, &NewFfWriter<I>, MERIT_DO_NOT_USE}), ...);
}

// The process's class table takes the non-delegating IUnknown with one reference.
template <size_t Row>
IUnknown* CreateRow(IUnknown* outer, HRESULT* result) {
  // Row is a position in FilterClasses(), not in one of the source tables. It is in range because
  // RegisterRows hands out this routine only for positions below the table's size.
  return dshow::base::NewForClassTable(FilterClasses()[Row].make, outer, result);
}

// An upper bound that must stay at or above the number of rows: RegisterRows visits positions 0 to
// 159, and a row at 160 or later would not be registered.
constexpr size_t kMostRows = 160;

template <size_t... I>
void RegisterRows(std::index_sequence<I...>) {
  // The number of rows is known only at run time, while an index sequence is fixed at compile
  // time. So CreateRow is instantiated for each of the kMostRows positions, and the test against
  // size() skips those past the end. The false arm only gives the conditional a value, which is
  // dropped.
  const auto& rows = FilterClasses();
  ((I < rows.size() ? com::RegisterClass(rows[I].clsid, &CreateRow<I>, rows[I].name) : false), ...);
}

}  // namespace

const FilterEntry* SplitterEntries(size_t* count) {
  // A caller that does not need the length may pass null. The returned table is static, so it
  // stays valid and is not to be freed.
  if (count) *count = kSplitterCount;
  return kSplitters;
}

const FilterEntry* DecoderEntries(size_t* count) {
  if (count) *count = kDecoderCount;
  return kDecoders;
}

const std::vector<ClassRow>& FilterClasses() {
  // A function-local static is initialised once, even when several threads make the first call
  // together. The vector is const afterwards, so references to its rows and their positions hold
  // for the rest of the process.
  static const std::vector<ClassRow> rows = [] {
    std::vector<ClassRow> r;
    // The filter mapper tries higher merits first, and automatic connection leaves out filters at
    // MERIT_DO_NOT_USE or below. Such a filter has to be added to the graph explicitly, so
    // changing a merit here changes which filter the graph picks on its own.
    r.push_back({CLSID_AsyncReader, "File Source (Async.)", &CFileSource::CreateInstance, MERIT_UNLIKELY});
    AddRows<kSplitters, &CFfmpegDemux::Create>(r, MERIT_NORMAL, std::make_index_sequence<kSplitterCount>{});
    r.push_back({CLSID_WMAsfReader, "ASF Reader", &NewWindowsMediaSource<0>, MERIT_UNLIKELY});
    r.push_back({CLSID_WMMediaSource, "WM Media Source", &NewWindowsMediaSource<1>, MERIT_UNLIKELY});
    r.push_back({CLSID_FfmpegDecoderSource, "ffMpeg Decoder", &CFfmpegSource::CreateDecoding, MERIT_UNLIKELY});
    AddRows<kDecoders, &CFfmpegDecoder::Create>(r, MERIT_NORMAL, std::make_index_sequence<kDecoderCount>{});
    r.push_back({CLSID_AVIDec, "AVI Decompressor", &CAviDecompressor::CreateInstance, MERIT_NORMAL});
    AddEncoders(r, std::make_index_sequence<kEncoderRowCount>{});
    r.push_back({CLSID_FileWriter, "File writer", &CFileWriter::CreateInstance, MERIT_DO_NOT_USE});
    r.push_back({CLSID_AviDest, "AVI Mux", &CFfmpegMux::CreateAvi, MERIT_DO_NOT_USE});
    r.push_back({CLSID_DVMux, "DV Mux", &CFfmpegMux::CreateDv, MERIT_UNLIKELY});
    // The muxes of Ogg, Matroska, FLAC and animated GIF.
    AddRows<kMuxes, &CFfmpegMux::Create>(r, MERIT_DO_NOT_USE, std::make_index_sequence<kMuxCount>{});
    // The MPEG writer and the ffmpeg-family writers (FfmpegWriter.cpp).
    AddFfWriters(r, std::make_index_sequence<kFfWriterRowCount>{});
    // The RealMedia writer (on the writer core) and the writers of one picture at a time.
    r.push_back({CLSID_RealWriter, "RealMedia Writer", &CRealWriter::CreateInstance, MERIT_DO_NOT_USE});
    r.push_back({CLSID_FlcWriter, "FLC Writer", &CFlcWriter::CreateInstance, MERIT_DO_NOT_USE});
    r.push_back({CLSID_PictureWriter, "Picture Writer", &CPictureWriter::CreateInstance, MERIT_DO_NOT_USE});
    r.push_back({CLSID_PictureUploadWriter, "Picture Upload Writer", &CPictureUploadWriter::CreateInstance,
                 MERIT_DO_NOT_USE});
    r.push_back({CLSID_DSoundRender, "Default DirectSound Device", &CWaveRenderer::CreateInstance, MERIT_PREFERRED});
    // Of the three video renderer rows, this is the one automatic rendering can choose; the two
    // mixing renderers stand at MERIT_DO_NOT_USE.
    r.push_back({CLSID_VideoRenderer, "Video Renderer", &CWindowRenderer::CreateVideo, MERIT_PREFERRED + 1});
    r.push_back(
        {CLSID_VideoMixingRenderer, "Video Mixing Renderer 7", &CWindowRenderer::CreateMixing7, MERIT_DO_NOT_USE});
    r.push_back(
        {CLSID_VideoMixingRenderer9, "Video Mixing Renderer 9", &CWindowRenderer::CreateMixing9, MERIT_DO_NOT_USE});
    r.push_back({CLSID_NullRenderer, "Null Renderer", &CNullRenderer::CreateNull, MERIT_DO_NOT_USE});
    r.push_back({CLSID_DMOWrapperFilter, "DMO Wrapper Filter", &CDmoWrapper::CreateInstance, MERIT_NORMAL});
    // One above MERIT_UNLIKELY, so it is tried before filters of that merit but after the decoders
    // at MERIT_NORMAL.
    r.push_back({CLSID_Colour, "Color Space Converter", &CColourConverter::CreateInstance, MERIT_UNLIKELY + 1});
    // One below MERIT_NORMAL, so a decoder from kDecoders that takes the same type is tried before
    // the ACM wrapper.
    r.push_back({CLSID_ACMWrapper, "ACM Wrapper", &CAcmWrapper::CreateInstance, MERIT_NORMAL - 1});
    r.push_back({CLSID_SmartTee, "Smart Tee", &CTee::CreateSmart, MERIT_DO_NOT_USE});
    r.push_back({CLSID_InfTee, "Infinite Pin Tee Filter", &CTee::CreateInfinite, MERIT_DO_NOT_USE});
    // Bound through the capture devices' monikers only: no record of their own.
    r.push_back({CLSID_VideoCaptureSource, "Video Capture Source", &CVideoCaptureSource::CreateInstance, 0});
    r.push_back({CLSID_AudioCaptureSource, "Audio Capture Source", &CAudioCaptureSource::CreateInstance, 0});
    // The disc sources, created by class id.
    r.push_back({CLSID_DvdNavigator, "DVD Navigator", &CDvdNavigator::CreateInstance, MERIT_DO_NOT_USE});
    r.push_back({CLSID_AudioCdReader, "Audio CD Reader", &CAudioCdReader::CreateInstance, MERIT_DO_NOT_USE});
    return r;
  }();
  return rows;
}

void RegisterFilters() {
  static std::once_flag once;
  // A second caller waits until the first has finished, then returns with the tables filled. If
  // the routine throws, the flag stays unset and the next call runs it again.
  std::call_once(once, [] {
    RegisterRows(std::make_index_sequence<kMostRows>{});
    // The compressors in their categories, as the module's registration
    // records them, so that the device enumerator and the codec catalogue
    // list them in this process without the module being registered.
    size_t count = 0;
    const EncoderEntry* encoders = EncoderEntries(&count);
    for (size_t i = 0; i < count; ++i) {
      // The same test as in AddEncoders, so a category lists no compressor whose class row was
      // left out.
      if (!EncoderPresent(encoders[i])) continue;
      const CLSID& category = encoders[i].video ? CLSID_VideoCompressorCategory : CLSID_AudioCompressorCategory;
      com::AddCategoryMember(category, encoders[i].name, encoders[i].clsid, encoders[i].name);
    }
  });
}

}  // namespace codecs
