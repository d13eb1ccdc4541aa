// The module's factory table: one row per filter, with the setup record the
// registration writes into the filter mapper. Every filter has the merit
// MERIT_DO_NOT_USE, so intelligent connect never picks one; the graph layer
// inserts them by class id.
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"

namespace mediafilters {
namespace {

// GUID_NULL as the subtype stands for any subtype, so this record names the major type alone. The
// pin records below keep the addresses of these constants, not copies, so the constants have to
// live as long as the module.
const AMOVIESETUP_MEDIATYPE kVideo = {&MEDIATYPE_Video, &GUID_NULL};
const AMOVIESETUP_MEDIATYPE kAudio = {&MEDIATYPE_Audio, &GUID_NULL};
// With GUID_NULL in both places neither the major type nor the subtype is restricted.
const AMOVIESETUP_MEDIATYPE kAny = {&GUID_NULL, &GUID_NULL};

// Fills a pin record by position: not rendered, the direction, neither optional nor allowed
// several times, no particular filter or pin to connect to, and one media type. As the count is
// fixed at 1, `type` must point to a single record; a pin with several types has to be written out
// in full.
constexpr AMOVIESETUP_PIN Pin(LPCWSTR name, bool output, const AMOVIESETUP_MEDIATYPE* type) {
  return {name, FALSE, output ? TRUE : FALSE, FALSE, FALSE, &GUID_NULL, nullptr, 1, type};
}

// Video in, video out: the converters and the in-place video filters.
const AMOVIESETUP_PIN kVideoPins[] = {Pin(u"Input", false, &kVideo), Pin(u"Output", true, &kVideo)};
// Untimed Renderer and File Writer: one pin "Output", recorded as an input.
const AMOVIESETUP_PIN kRendererPins[] = {Pin(u"Output", false, &kAny)};
// Audio in, audio out: the MP3 encoder.
const AMOVIESETUP_PIN kAudioPins[] = {Pin(u"Input", false, &kAudio), Pin(u"Output", true, &kAudio)};
// Audio in, anything out: the muxes, the LPCM decoder, resampler and down sampler.
const AMOVIESETUP_PIN kAudioToAnyPins[] = {Pin(u"Input", false, &kAudio), Pin(u"Output", true, &kAny)};
// The 3D Mixer: two video inputs, one video output.
const AMOVIESETUP_PIN kMixerPins[] = {Pin(u"1", false, &kVideo), Pin(u"2", false, &kVideo),
                                      Pin(u"Output", true, &kVideo)};
// The Multi Files Reader: a byte stream out, to a pin named "Input".
const AMOVIESETUP_MEDIATYPE kStream = {&MEDIATYPE_Stream, &GUID_NULL};
// Written out by hand because Pin leaves the name of the pin to connect to null, and this record
// sets it.
const AMOVIESETUP_PIN kReaderPins[] = {{u"Output", FALSE, TRUE, FALSE, FALSE, &GUID_NULL, u"Input", 1, &kStream}};
// The test sources: one output pin, "Output" in the setup data (the pins the
// filters create are named "Video Pin" and "Audio Pin").
const AMOVIESETUP_PIN kAudioSourcePins[] = {Pin(u"Output", true, &kAudio)};
// Its content equals that of kSourceVideoPins below, but the two are separate arrays: a change for
// the video test source does not reach the QuickTime Decoder.
const AMOVIESETUP_PIN kVideoSourcePins[] = {Pin(u"Output", true, &kVideo)};
// Anything in, anything out: the timing and buffering filters.
// (The Sample Dropper's setup record carries its name without "Filter".)
const AMOVIESETUP_PIN kAnyPins[] = {Pin(u"Input", false, &kAny), Pin(u"Output", true, &kAny)};
// Video and audio in, nothing out: the movie export filters.
constexpr AMOVIESETUP_PIN RenderedPin(LPCWSTR name, const AMOVIESETUP_MEDIATYPE* type) {
  // Differs from Pin in two ways: the rendered flag is TRUE, and the direction is fixed as input.
  return {name, TRUE, FALSE, FALSE, FALSE, &GUID_NULL, nullptr, 1, type};
}
// One video output: the QuickTime Decoder.
const AMOVIESETUP_PIN kSourceVideoPins[] = {Pin(u"Output", true, &kVideo)};
// Each pin has its own media type, so the order of the entries matters only for the order in which
// the pins are recorded.
const AMOVIESETUP_PIN kExportPins[] = {RenderedPin(u"Video Input", &kVideo), RenderedPin(u"Audio Input", &kAudio)};

// Builds one filter record. The number of pins comes from std::size, so `pins` must be the array
// itself and not a pointer to it: kRendererPins gives 1, kVideoPins 2 and kMixerPins 3. The record
// keeps the addresses of the class id and of the pin array, and both must therefore have static
// storage.
#define LYRA_SETUP(var, clsid, name, pins) \
  const AMOVIESETUP_FILTER var = {&clsid, name, MERIT_DO_NOT_USE, std::size(pins), pins, 0}

// There are 35 records here, one for each row of the table at the end. A row finds its record by
// address, so the two lists need not be in the same order, and they are not. A new filter needs an
// entry in both, with the same class id in each.
LYRA_SETUP(kVideoScaler, CLSID_VideoScaler, u"Ombrelle Video Scaler", kVideoPins);
LYRA_SETUP(kColorConverter, CLSID_ColorConverter, u"Ombrelle Color Converter", kVideoPins);
LYRA_SETUP(kRgb24Converter, CLSID_Rgb24Converter, u"Ombrelle RGB24 Converter", kVideoPins);
LYRA_SETUP(kUyvyConverter, CLSID_UyvyConverter, u"Ombrelle UYVY Converter", kVideoPins);
LYRA_SETUP(kTimeStamp, CLSID_TimeStamp, u"Ombrelle Time Stamp", kVideoPins);
LYRA_SETUP(kSnapShot, CLSID_SnapShot, u"Ombrelle Snap Shot", kVideoPins);
// A filter that only consumes data: its single pin is recorded as an input of any type, and there
// is no output for the mapper to list.
LYRA_SETUP(kUntimedRenderer, CLSID_UntimedRenderer, u"Ombrelle Untimed Renderer", kRendererPins);
// The output is recorded as audio here, unlike that of the muxes below, whose output type is left
// open.
LYRA_SETUP(kLameEncoder, CLSID_LameDllInterface, u"Ombrelle Lame DLL Interface", kAudioPins);
LYRA_SETUP(kFileWriter, CLSID_RawFileWriter, u"Ombrelle File Writer", kRendererPins);
LYRA_SETUP(kFlacMux, CLSID_FlacMux, u"Ombrelle Flac Mux", kAudioToAnyPins);
LYRA_SETUP(kWavMux, CLSID_WavMux, u"Ombrelle Wav Mux", kAudioToAnyPins);
LYRA_SETUP(kMp3Mux, CLSID_Mp3Mux, u"Ombrelle Mp3 Mux", kAudioToAnyPins);
LYRA_SETUP(kLpcmDecoder, CLSID_LpcmDecoder, u"Ombrelle LPCM Decoder", kAudioToAnyPins);
LYRA_SETUP(kAudioResampler, CLSID_AudioResampler, u"Ombrelle Audio Resampler", kAudioToAnyPins);
LYRA_SETUP(kChannelDownSampler, CLSID_ChannelDownSampler, u"Ombrelle Audio Channel Down Sampler", kAudioToAnyPins);
LYRA_SETUP(kPulseRegulator, CLSID_PulseRegulator, u"Ombrelle Pulse Regulator", kVideoPins);
// From here the timing and buffering filters use kAnyPins, because their records tie them to no
// kind of media.
LYRA_SETUP(kSampleDropper, CLSID_SampleDropper, u"Ombrelle Sample Dropper", kAnyPins);
LYRA_SETUP(kTimeShifter, CLSID_TimeShifter, u"Ombrelle Time Shifter", kAnyPins);
LYRA_SETUP(kTimeCleaner, CLSID_TimeCleaner, u"Ombrelle Time Cleaner", kAnyPins);
LYRA_SETUP(kTimeDropper, CLSID_TimeDropper, u"Ombrelle Time Dropper", kAnyPins);
LYRA_SETUP(kTimeSpy, CLSID_TimeSpy, u"Ombrelle Time Spy", kAnyPins);
LYRA_SETUP(kTimeChange, CLSID_TimeChange, u"Ombrelle Time Change", kAnyPins);
// A source: only an output is recorded, so the record offers nothing to connect upstream.
LYRA_SETUP(kQtDecoder, CLSID_QuickTimeDecoder, u"Ombrelle QuickTime Decoder", kSourceVideoPins);
// The three export filters share one pin array, so a change to kExportPins changes the
// registration of all three, the AIF export with its video input included.
LYRA_SETUP(kQtAviExport, CLSID_QtAviExport, u"Ombrelle QT AVI Export", kExportPins);
LYRA_SETUP(kQtDvExport, CLSID_QtDvExport, u"Ombrelle QT DV Export", kExportPins);
LYRA_SETUP(kQtAifExport, CLSID_QtAifExport, u"Ombrelle QT AIF Export", kExportPins);
LYRA_SETUP(kDoubleBuffer, CLSID_DoubleBuffer, u"Ombrelle Double Buffer", kAnyPins);
LYRA_SETUP(kVideoPostback, CLSID_VideoPostback, u"Ombrelle Video Postback", kVideoPins);
// The only record with three pins; its inputs are told apart by the names "1" and "2".
LYRA_SETUP(k3dMixer, CLSID_3dMixer, u"Ombrelle 3D Mixer", kMixerPins);
LYRA_SETUP(kMultiFilesReader, CLSID_MultiFilesReader, u"Ombrelle Multi Files Reader", kReaderPins);
LYRA_SETUP(kBmpEncoder, CLSID_BmpEncoder, u"Ombrelle BMP Encoder", kVideoPins);
LYRA_SETUP(kGifEncoder, CLSID_GifEncoder, u"Ombrelle GIF Encoder", kVideoPins);
LYRA_SETUP(kJpgEncoder, CLSID_JpgEncoder, u"Ombrelle JPG Encoder", kVideoPins);
// The two test sources differ only in the media type of their single output, audio here and video
// in the next record.
LYRA_SETUP(kAudioTest, CLSID_AudioTestFilter, u"Ombrelle Audio Test Filter", kAudioSourcePins);
LYRA_SETUP(kVideoTest, CLSID_VideoTestFilter, u"Ombrelle Video Test Filter", kVideoSourcePins);

#undef LYRA_SETUP

}  // namespace

// Each row gives, by position, the name, the class id, the function that creates the filter, no
// initialisation routine, and the setup record. The class id appears both in the row and in its
// record, and the two must agree, or the filter would be registered under an id that the row does
// not serve. The table has 35 rows. With more rows than kModuleRowCount it would not compile, but
// with fewer the rest would silently be filled with null entries, so the count has to be changed
// together with the rows.
const CFactoryTemplate kModuleTemplates[kModuleRowCount] = {
    {u"Ombrelle Video Scaler", &CLSID_VideoScaler, CreateVideoScaler, nullptr, &kVideoScaler},
    {u"Ombrelle Color Converter", &CLSID_ColorConverter, CreateColorConverter, nullptr, &kColorConverter},
    {u"Ombrelle RGB24 Converter", &CLSID_Rgb24Converter, CreateRgb24Converter, nullptr, &kRgb24Converter},
    {u"Ombrelle UYVY Converter", &CLSID_UyvyConverter, CreateUyvyConverter, nullptr, &kUyvyConverter},
    {u"Ombrelle Time Stamp", &CLSID_TimeStamp, CreateTimeStamp, nullptr, &kTimeStamp},
    {u"Ombrelle Snap Shot", &CLSID_SnapShot, CreateSnapShot, nullptr, &kSnapShot},
    {u"Ombrelle QuickTime Decoder", &CLSID_QuickTimeDecoder, CreateQtDecoder, nullptr, &kQtDecoder},
    {u"Ombrelle Video Test Filter", &CLSID_VideoTestFilter, CreateVideoTestSource, nullptr, &kVideoTest},
    {u"Ombrelle Audio Test Filter", &CLSID_AudioTestFilter, CreateAudioTestSource, nullptr, &kAudioTest},
    {u"Ombrelle Untimed Renderer", &CLSID_UntimedRenderer, CreateUntimedRenderer, nullptr, &kUntimedRenderer},
    {u"Ombrelle Lame DLL Interface", &CLSID_LameDllInterface, CreateLameEncoder, nullptr, &kLameEncoder},
    {u"Ombrelle QT AVI Export", &CLSID_QtAviExport, CreateQtAviExport, nullptr, &kQtAviExport},
    {u"Ombrelle QT DV Export", &CLSID_QtDvExport, CreateQtDvExport, nullptr, &kQtDvExport},
    {u"Ombrelle QT AIF Export", &CLSID_QtAifExport, CreateQtAifExport, nullptr, &kQtAifExport},
    {u"Ombrelle File Writer", &CLSID_RawFileWriter, CreateFileWriter, nullptr, &kFileWriter},
    {u"Ombrelle Flac Mux", &CLSID_FlacMux, CreateFlacMux, nullptr, &kFlacMux},
    {u"Ombrelle Wav Mux", &CLSID_WavMux, CreateWavMux, nullptr, &kWavMux},
    {u"Ombrelle Mp3 Mux", &CLSID_Mp3Mux, CreateMp3Mux, nullptr, &kMp3Mux},
    {u"Ombrelle LPCM Decoder", &CLSID_LpcmDecoder, CreateLpcmDecoder, nullptr, &kLpcmDecoder},
    {u"Ombrelle Audio Resampler", &CLSID_AudioResampler, CreateAudioResampler, nullptr, &kAudioResampler},
    {u"Ombrelle Audio Channel Down Sampler", &CLSID_ChannelDownSampler, CreateChannelDownSampler, nullptr,
     &kChannelDownSampler},
    {u"Ombrelle Pulse Regulator", &CLSID_PulseRegulator, CreatePulseRegulator, nullptr, &kPulseRegulator},
    {u"Ombrelle Sample Dropper Filter", &CLSID_SampleDropper, CreateSampleDropper, nullptr, &kSampleDropper},
    {u"Ombrelle Video Postback", &CLSID_VideoPostback, CreateVideoPostback, nullptr, &kVideoPostback},
    {u"Ombrelle Time Shifter", &CLSID_TimeShifter, CreateTimeShifter, nullptr, &kTimeShifter},
    {u"Ombrelle Time Cleaner", &CLSID_TimeCleaner, CreateTimeCleaner, nullptr, &kTimeCleaner},
    {u"Ombrelle Time Dropper", &CLSID_TimeDropper, CreateTimeDropper, nullptr, &kTimeDropper},
    {u"Ombrelle Time Spy", &CLSID_TimeSpy, CreateTimeSpy, nullptr, &kTimeSpy},
    {u"Ombrelle Time Change", &CLSID_TimeChange, CreateTimeChanger, nullptr, &kTimeChange},
    {u"Ombrelle Double Buffer", &CLSID_DoubleBuffer, CreateDoubleBuffer, nullptr, &kDoubleBuffer},
    {u"Ombrelle 3D Mixer", &CLSID_3dMixer, Create3dMixer, nullptr, &k3dMixer},
    {u"Ombrelle Multi Files Reader", &CLSID_MultiFilesReader, CreateMultiFilesReader, nullptr, &kMultiFilesReader},
    {u"Ombrelle BMP Encoder", &CLSID_BmpEncoder, CreateBmpEncoder, nullptr, &kBmpEncoder},
    {u"Ombrelle GIF Encoder", &CLSID_GifEncoder, CreateGifEncoder, nullptr, &kGifEncoder},
    {u"Ombrelle JPG Encoder", &CLSID_JpgEncoder, CreateJpgEncoder, nullptr, &kJpgEncoder},
};

}  // namespace mediafilters
