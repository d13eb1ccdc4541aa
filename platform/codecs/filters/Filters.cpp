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

using com::MakeGuid;

// The splitters of the file types, by class id and name.
const FilterEntry kSplitters[] = {
    {CLSID_AviSplitter, "AVI Splitter"},
    {CLSID_DVSplitter, "DV Splitter"},
    {CLSID_WavParser, "WAV Parse"},
    {CLSID_MpegStreamSplitter, "MPEG-1 Splitter"},
    {CLSID_Mpeg2Demultiplexer, "MPEG-2 Demultiplexer"},
    {CLSID_Mpeg2Splitter, "MPEG-2 Splitter"},
    {MakeGuid("731B8592-4001-46D4-B1A5-33EC792B4501"), "Elecard MPEG-2 Splitter"},
    {MakeGuid("2BE4D120-6F2E-4B3A-B0BD-E880917238DC"), "MainConcept MPEG-2 Splitter"},
    {MakeGuid("F1388BEE-7140-4CD8-BF10-4565147E2B35"), "Pixela MPEG-2 Splitter"},
    {CLSID_OggSplitter, "OGG Splitter"},
    {MakeGuid("1F6315AD-8396-4D41-94B8-A0FE653B0146"), "Radlight OGG Splitter"},
    {CLSID_MastrokaSplitter, "Mastroka Splitter"},
    {MakeGuid("47E792CF-0BBE-4F7A-859C-194B0768650A"), "FLV Splitter"},
    {MakeGuid("280A3020-86CF-11D1-ABE6-00A0C905F375"), "AC-3 Splitter"},
    {MakeGuid("E21BE468-5C18-43EB-B0CC-DB93A847D769"), "RealMedia Splitter"},
    {CLSID_3ivxSplitter, "3ivx Splitter"},
    {MakeGuid("51D9596F-50F7-483D-934F-746378AA8CCC"), "Core FLAC"},
    {MakeGuid("D8CF6A42-3E09-4922-A452-21DFF10BEEBA"), "WavPack Splitter"},
};
constexpr size_t kSplitterCount = sizeof kSplitters / sizeof kSplitters[0];

// The filter rows of the default decoder lists (video, then audio); the DMO
// rows go through the DMO wrapper, the LPCM row is the system's own filter,
// the "AVI Decoder" row is the AVI Decompressor.
const FilterEntry kDecoders[] = {
    {MakeGuid("301056D0-6DFF-11D2-9EEB-006008039E37"), "MJPEG Decoder"},
    {CLSID_FfdShowDecoder, "ffdShow Decoder"},
    {MakeGuid("30355649-0000-0010-8000-00AA00389B71"), "Indeo 51 Decoder"},
    {MakeGuid("31345649-0000-0010-8000-00AA00389B71"), "Indeo 32 Decoder"},
    {CLSID_DVDecoder, "Microsoft DV Decoder"},
    {MakeGuid("521FB373-7654-49F2-BDB1-0C6E6660714F"), "Windows Media 8 Video Decoder"},
    {CLSID_WMVideoDecoder, "Windows Media Video"},
    {MakeGuid("82CCD3E0-F71A-11D0-9FE5-00609778EA66"), "MPEG-4 Decoder"},
    {MakeGuid("0E6772C0-DD80-11D4-B58F-A86B66D0611C"), "3ivx Video Decoder"},
    {MakeGuid("238D0F23-5DC9-45A6-9BE2-666160C324DD"), "Real Video Decoder"},
    {MakeGuid("78766964-0000-0010-8000-00AA00389B71"), "Divx Decoder"},
    {MakeGuid("82CCD3E0-F71A-11D0-9FE5-00609778AAAA"), "Divx MPEG-4 Video Decoder"},
    {MakeGuid("64697678-0000-0010-8000-00AA00389B71"), "Xvid MPEG-4 Video Decoder"},
    {MakeGuid("E9935DAE-640E-4F2B-9A72-C78525D2ECB9"), "Radlight Theora Video Decoder"},
    {MakeGuid("01CFC007-C263-420A-80DC-2988DA4C6105"), "VP6 Video Decoder"},
    {MakeGuid("C204438D-6E1A-4309-B09C-0C0F749863AF"), "VP7 Video Decoder"},
    {MakeGuid("BC4EB321-771F-4E9F-AF67-37C631ECA106"), "Moonlight MPEG-2 Decoder 4"},
    {MakeGuid("F50B3F13-19C4-11CF-AA9A-02608C9BABA2"), "Moonlight MPEG-2 Decoder"},
    {MakeGuid("2BE4D140-6F2E-4B3A-B0BD-E880917238DC"), "MainConcept MPEG-2 Decoder"},
    {CLSID_Mpeg1Decoder, "MPEG-1 Decoder"},
    {MakeGuid("9BC1B781-85E3-11D2-98D0-0080C84E9C39"), "Cyberlink Video Decoder"},
    {MakeGuid("7CEEEECF-3FEE-4548-B529-C254CAF4D182"), "FLV Video Decoder"},
    {MakeGuid("38BE3000-DBF4-11D0-860E-00A024CFEF6D"), "MPEG Layer-3 Audio Decoder"},
    {CLSID_WMAudioDecoder, "Windows Media Audio Decoder"},
    {MakeGuid("2BE4D130-6F2E-4B3A-B0BD-E880917238DC"), "MainConcept MPEG Audio Decoder"},
    {MakeGuid("4A2286E0-7BEF-11CE-9BD9-0000E202599C"), "MPEG-1 Audio Decoder"},
    {MakeGuid("7E2E0DC1-31FD-11D2-9C21-00104B3801F6"), "InterVideo Audio Decoder"},
    {MakeGuid("A753A1EC-973E-4718-AF8E-A3F554D45C44"), "AC-3 Audio Decoder"},
    {CLSID_FfdShowAudioDecoder, "ffdShow Audio Decoder"},
    {MakeGuid("6AC7C19E-8CA0-4E3D-9A9F-2881DE29E0AC"), "Core AAC Audio Decoder"},
    {MakeGuid("5DBB7F32-16AF-41C8-9D4B-7D47654B7650"), "Core AAC Audio Decoder 2"},
    {MakeGuid("941A4793-A705-4312-8DFC-C11CA05F397E"), "Real Audio Decoder"},
    {MakeGuid("68D0B5CF-3EC6-4113-86DF-8A34456B3A0C"), "3ivx Audio Decoder"},
    {MakeGuid("4009F700-AEBA-11D1-8344-00C04FB92EB7"), "ACE LP Audio Decoder"},
    {MakeGuid("21336D1A-35E8-4169-A2EF-5D0AC2A37A97"), "Radlight Vorbis Audio Decoder"},
    {MakeGuid("A2A37EB7-2D72-42D7-AE30-CBDABC12A1CE"), "Radlight Speex Audio Decoder"},
    {MakeGuid("0835DC4B-AA01-48C3-A42D-FD62C530A3E1"), "Core Vorbis Audio Decoder"},
    {MakeGuid("02391F44-2767-4E6A-A484-9B47B506F3A4"), "OGG Vorbis Audio Decoder"},
    {MakeGuid("52003641-6800-11D2-9CF9-00C04FCB385A"), "Sharp G.726 Audio Decoder"},
    {MakeGuid("6AC7C10E-8CA0-4E3D-9A9F-2881DE29E0AC"), "Core Flac Audio Decoder"},
    {MakeGuid("680EF885-41CF-4F81-AA06-B724BC963A31"), "TTA Audio Decoder"},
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

template <const FilterEntry* Table, MakeUnder Make, size_t I>
CUnknown* NewUnder(IUnknown* outer, HRESULT* result) {
  return Make(outer, result, Table[I].clsid);
}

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
  const FfWriterRow* table = FfWriterRows(nullptr);
  (rows.push_back({table[I].clsid, table[I].name, &NewFfWriter<I>, MERIT_DO_NOT_USE}), ...);
}

// The process's class table takes the non-delegating IUnknown with one reference.
template <size_t Row>
IUnknown* CreateRow(IUnknown* outer, HRESULT* result) {
  return dshow::base::NewForClassTable(FilterClasses()[Row].make, outer, result);
}

constexpr size_t kMostRows = 160;

template <size_t... I>
void RegisterRows(std::index_sequence<I...>) {
  const auto& rows = FilterClasses();
  ((I < rows.size() ? com::RegisterClass(rows[I].clsid, &CreateRow<I>, rows[I].name) : false), ...);
}

}  // namespace

const FilterEntry* SplitterEntries(size_t* count) {
  if (count) *count = kSplitterCount;
  return kSplitters;
}

const FilterEntry* DecoderEntries(size_t* count) {
  if (count) *count = kDecoderCount;
  return kDecoders;
}

const std::vector<ClassRow>& FilterClasses() {
  static const std::vector<ClassRow> rows = [] {
    std::vector<ClassRow> r;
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
    r.push_back({CLSID_VideoRenderer, "Video Renderer", &CWindowRenderer::CreateVideo, MERIT_PREFERRED + 1});
    r.push_back(
        {CLSID_VideoMixingRenderer, "Video Mixing Renderer 7", &CWindowRenderer::CreateMixing7, MERIT_DO_NOT_USE});
    r.push_back(
        {CLSID_VideoMixingRenderer9, "Video Mixing Renderer 9", &CWindowRenderer::CreateMixing9, MERIT_DO_NOT_USE});
    r.push_back({CLSID_NullRenderer, "Null Renderer", &CNullRenderer::CreateNull, MERIT_DO_NOT_USE});
    r.push_back({CLSID_DMOWrapperFilter, "DMO Wrapper Filter", &CDmoWrapper::CreateInstance, MERIT_NORMAL});
    r.push_back({CLSID_Colour, "Color Space Converter", &CColourConverter::CreateInstance, MERIT_UNLIKELY + 1});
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
  std::call_once(once, [] {
    RegisterRows(std::make_index_sequence<kMostRows>{});
    // The compressors in their categories, as the module's registration
    // records them, so that the device enumerator and the codec catalogue
    // list them in this process without the module being registered.
    size_t count = 0;
    const EncoderEntry* encoders = EncoderEntries(&count);
    for (size_t i = 0; i < count; ++i) {
      if (!EncoderPresent(encoders[i])) continue;
      const CLSID& category = encoders[i].video ? CLSID_VideoCompressorCategory : CLSID_AudioCompressorCategory;
      com::AddCategoryMember(category, encoders[i].name, encoders[i].clsid, encoders[i].name);
    }
  });
}

}  // namespace codecs
