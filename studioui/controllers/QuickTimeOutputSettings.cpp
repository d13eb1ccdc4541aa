/*
 * Runs the QuickTime export and compressor dialogs for a media output and keeps the accepted
 * settings in persistent stores. Export settings are kept per container type, TV type, codec names
 * and audio values, and the dialog edits the stored entry in place. Compressor settings are kept
 * per codec format and pass from the store to the output, through the dialog and back. The batch
 * functions write one audio combination after another into the output and run the export dialog
 * for it, stopping at the first one that is not accepted. Every dialog is reached through
 * CQuickTimeDialogs::Get, so a replacement can be installed.
 */
#include "studioui/controllers/QuickTimeOutputSettings.h"

#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/QuickTimeCodecs.h"
#include "graphengine/catalog/QuickTimeSettings.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "graphengine/system/DirectShowSystem.h"
#include "mediamodel/MediaOutput2.h"
#include "platform/quicktime/QuickTime.h"

namespace {

CQuickTimeDialogs sRuntimeDialogs;
CQuickTimeDialogs* sDialogs = nullptr;

// The audio combination an export settings entry is kept for.
struct SAudioKey {
  ULONG sampleRate;
  USHORT channels;
  USHORT bits;
  ULONG bitrate;
};

SAudioKey AudioKeyOf(CAudioOutput2& audio) {
  CAudioInfo2& info = audio.GetAudioInfo();
  return {info.GetSampleRate(), info.GetChannel(), info.GetBitsPerSample(), audio.GetBitrate()};
}

// Overwrites the output's own audio values, so after a batch run the output holds the last
// combination that was tried.
void StoreAudioKey(CAudioOutput2& audio, const SAudioKey& key) {
  CAudioInfo2& info = audio.GetAudioInfo();
  info.SetSampleRate(key.sampleRate);
  info.SetChannel(key.channels);
  info.SetBitsPerSample(key.bits);
  audio.SetBitrate(key.bitrate);
}

// Visits the audio combinations of a codec in catalogue order until the
// visitor answers false; false then.
template <typename Visit>
bool ForEachCombination(CAudioCodecInfo* codec, Visit visit) {
  // The bitrate changes fastest and the sample rate slowest. Two rates with two channel counts,
  // one sample size and three bitrates each give 2 x 2 x 1 x 3 = 12 visits.
  for (int r = 0; r < codec->GetSampleRateCount(); ++r) {
    CAudioCodecSampleRate* rate = codec->GetSampleRate(r);
    for (int c = 0; c < rate->GetChannelCount(); ++c) {
      CAudioCodecChannel* channel = rate->GetChannel(c);
      for (int b = 0; b < channel->GetBitsPerSampleCount(); ++b) {
        CAudioCodecBitsPerSample* bits = channel->GetBitsPerSample(b);
        for (int i = 0; i < bits->GetBitrateCount(); ++i) {
          const SAudioKey key{rate->GetSampleRate(), channel->GetChannel(), bits->GetBitsPerSample(),
                              bits->GetBitrate(i)->GetBitrate()};
          // Leaves all four loops at once.
          if (!visit(key)) return false;
        }
      }
    }
  }
  return true;
}

// The codec is found by the output's current audio display name, so a caller that wants another
// codec must set that name first.
CAudioCodecInfo* FirstAudioCodec(CMediaOutput2* output) {
  if (!output || !CAudioCodecsInfo::sInfo) return nullptr;
  return static_cast<CAudioCodecInfo*>(
      CAudioCodecsInfo::sInfo->FindCodec(output->GetSplitterType(), output->GetAudioOutput().GetDisplayName().c_str()));
}

StQtCodecs* CodecListOf(ESplitterType type) {
  return StQuickTimeLoader::sLoader ? StQuickTimeLoader::sLoader->GetSplitterCodecs(type) : nullptr;
}

}  // namespace

// CQuickTimeDialogs

CQuickTimeDialogs::~CQuickTimeDialogs() = default;

bool CQuickTimeDialogs::EditExportSettings(ULONG fileType, CHandle& settings) {
  // The file type is the component subtype; zero manufacturer and flags match anything, so the
  // first exporter for the type is taken.
  ComponentDescription looking{QtFourCC("spit"), OSType(fileType), 0, 0, 0};
  Component component = FindNextComponent(nullptr, &looking);
  MovieExportComponent exporter = component ? OpenComponent(component) : nullptr;
  if (!exporter) return false;
  bool edited = false;
  // Must come before the dialog, which then opens with the stored settings.
  UQuickTimeUtils::SetExporterSettings(exporter, settings);
  // Starts as canceled, so only an explicit answer from the dialog counts as accepted.
  Boolean canceled = 1;
  if (MovieExportDoUserDialog(exporter, nullptr, nullptr, 0, 0, &canceled) == noErr && !canceled) {
    CHandle chosen = UQuickTimeUtils::GetExporterSettings(exporter);
    // An empty result is treated as not edited and leaves the caller's settings in place.
    if (chosen.GetSize() > 0) {
      settings = chosen;
      edited = true;
    }
  }
  CloseComponent(exporter);
  return edited;
}

bool CQuickTimeDialogs::EditCompressorSettings(SQtCompressorChoice&) {
  // The standard compression dialog is a component of its own.
  ComponentInstance compressor = OpenDefaultComponent(QtFourCC("scdi"), QtFourCC("imag"));
  if (!compressor) return false;
  CloseComponent(compressor);
  return false;
}

// The replacement is not owned: it must outlive its use here, and Set(nullptr) brings back the
// built-in dialogs.
CQuickTimeDialogs& CQuickTimeDialogs::Get() { return sDialogs ? *sDialogs : sRuntimeDialogs; }

void CQuickTimeDialogs::Set(CQuickTimeDialogs* dialogs) { sDialogs = dialogs; }

// The export settings

bool RunQuickTimeExportSettings(COutputType2* type) {
  // Only a media output has the codec names and audio values that form the key; another output
  // type ends with false.
  auto* output = dynamic_cast<CMediaOutput2*>(type);
  CQuickTimeExportPersist* store = CQuickTimeExportPersist::sData;
  if (!output || !store || !CQuickTimePersist::sData) return false;
  CQuickTimeExportTypePersist* list = store->Add(output->GetSplitterType());
  if (!list) return false;
  const ETvType tv = output->GetTvType();
  const CString video = output->GetVideoOutput().GetDisplayName();
  const CString audio = output->GetAudioOutput().GetDisplayName();
  const SAudioKey key = AudioKeyOf(output->GetAudioOutput());
  CQtExportSettings* entry =
      list->Find(tv, video.c_str(), audio.c_str(), key.sampleRate, key.channels, key.bits, key.bitrate);
  if (!entry) {
    // The nearest entry is looked for before the new one joins the list,
    // which the search would find first.
    CQtExportSettings* nearest =
        list->RoughFind(tv, video.c_str(), audio.c_str(), key.sampleRate, key.channels, key.bits, key.bitrate);
    entry = new CQtExportSettings;
    entry->SetTvType(tv);
    entry->SetVideoCodecName(video.c_str());
    entry->SetAudioCodecName(audio.c_str());
    entry->SetAudioSampleRate(key.sampleRate);
    entry->SetAudioChannel(key.channels);
    entry->SetAudioBitsPerSample(key.bits);
    entry->SetAudioBitrate(key.bitrate);
    // The dialog for a new combination thus opens with the settings of the most similar one.
    // Without a near entry the block stays as constructed.
    if (nearest) entry->SetSettings(nearest->GetSettings());
    // Joins the list before the dialog runs, so the entry remains after a cancel and later
    // searches find it.
    list->AddExportSetting(entry);
  }
  // Passes the entry's own handle by reference, so accepted settings land in the list without a
  // further store step.
  return ShowQuickTimeExportDialog(output, entry->GetSettings());
}

bool ShowQuickTimeExportDialog(COutputType2* output, CHandle& settings) {
  if (!output || !CFormatTypes::sFormatTypes) return false;
  CFormatType* row = CFormatTypes::sFormatTypes->FindFileType(output->GetSplitterType());
  // Only containers whose catalogue row asks for QuickTime configuration get the dialog.
  if (!row || row->GetConfigureFlag() != kConfigureQuickTime) return false;
  return CQuickTimeDialogs::Get().EditExportSettings(row->GetFlag1(), settings);
}

// The compressor settings

void ApplyQuickTimeCodecSettings(ESplitterType type, CVideoOutput2* output, bool prompt) {
  StQtCodecs* list = CodecListOf(type);
  if (!output || !list) return;
  CQuickTimePersist* data = CQuickTimePersist::sData;
  // Settings the output already has take precedence; the store only fills an empty block.
  if (output->GetSettings().GetSize() == 0 && data) {
    const ULONG format = list->GetVideoCodecFormatByName(output->GetDisplayName().c_str());
    CTaggedHandle* stored = data->GetVideoData().FindTag(format);
    // An empty block is no block: taking it would announce a change that
    // asks for the stored block again.
    if (stored && stored->GetData().GetSize() > 0) output->SetSettings(stored->GetData());
  }
  // Without prompt the work ends after filling the block. A dialog that is not accepted leaves the
  // store as it was.
  if (!prompt || !ShowQuickTimeCompressorDialog(type, output)) return;
  // List and format are looked up again because the dialog may have changed the codec. An output
  // that went in with codec A and came out with B is stored under B's format.
  list = CodecListOf(type);
  if (!list || !data) return;
  const ULONG format = list->GetVideoCodecFormatByName(output->GetDisplayName().c_str());
  CHandle& settings = output->GetSettings();
  data->GetVideoData().AddTag(format, settings.GetBuffer(), settings.GetSize());
}

bool ShowQuickTimeCompressorDialog(ESplitterType type, CVideoOutput2* output) {
  StQtCodecs* list = CodecListOf(type);
  if (!output || !list) return false;
  // The dialog works on this copy, so a cancel leaves the output untouched.
  SQtCompressorChoice choice;
  choice.format = list->GetVideoCodecFormatByName(output->GetDisplayName().c_str());
  choice.frameRate = output->GetVideoInfo().GetFrameRate();
  choice.keyFrame = output->GetKeyFrame();
  choice.quality = UQuickTimeUtils::OmbrelleToQuickTimeQuality(output->GetQuality());
  choice.bitrate = output->GetBitrate();
  choice.settings = output->GetSettings();
  if (!CQuickTimeDialogs::Get().EditCompressorSettings(choice)) return false;

  // The dialog can return a format the list lacks. It is then added with its four-character code
  // as both names, and announced to the DirectShow system if there is one.
  CVideoCodecInfo* codec = list->FindVideoCodec(choice.format);
  if (!codec) {
    const char* name = UQuickTimeUtils::FourccToText(choice.format);
    codec = list->AddVideoCodec(name, name, choice.format, 1, 32);
    if (!codec) return false;
    if (CDirectShowSystem2::sSystem) CDirectShowSystem2::sSystem->AddQuickTimeVideoCodec(codec, type);
  }
  output->SetDisplayName(codec->GetDisplayName().c_str());
  output->GetVideoInfo().SetFrameRate(choice.frameRate);
  output->SetKeyFrame(choice.keyFrame);
  output->SetQuality(UQuickTimeUtils::QuickTimeToOmbrelleQuality(choice.quality));
  output->SetBitrate(choice.bitrate);
  // After the codec name: a new name empties the block.
  output->SetSettings(choice.settings);
  return true;
}

// Batch editing

bool FindEmptyQuickTimeSettings(CMediaOutput2* output, ULONG& sampleRate, USHORT& channels, USHORT& bits,
                                ULONG& bitrate) {
  CAudioCodecInfo* codec = FirstAudioCodec(output);
  CQuickTimeExportPersist* store = CQuickTimeExportPersist::sData;
  if (!codec || !store) return false;
  CQuickTimeExportTypePersist* list = store->Add(output->GetSplitterType());
  if (!list) return false;
  const ETvType tv = output->GetTvType();
  const CString video = output->GetVideoOutput().GetDisplayName();
  const CString audio = output->GetAudioOutput().GetDisplayName();
  bool found = false;
  // The visitor answers true to go on past a combination that has an entry and false to stop at
  // the first without one. The four results are written only in that case, so callers must check
  // the return value.
  ForEachCombination(codec, [&](const SAudioKey& key) {
    if (list->Find(tv, video.c_str(), audio.c_str(), key.sampleRate, key.channels, key.bits, key.bitrate)) return true;
    sampleRate = key.sampleRate;
    channels = key.channels;
    bits = key.bits;
    bitrate = key.bitrate;
    found = true;
    return false;
  });
  return found;
}

void RunQuickTimeSettings(CMediaOutput2* output) {
  SAudioKey key{};
  while (FindEmptyQuickTimeSettings(output, key.sampleRate, key.channels, key.bits, key.bitrate)) {
    // RunQuickTimeExportSettings builds its key from the output, so the combination has to be
    // stored there first. That call adds the missing entry, which lets the next search move on: of
    // three combinations with the second already stored, the first and third are shown.
    StoreAudioKey(output->GetAudioOutput(), key);
    if (!RunQuickTimeExportSettings(output)) return;
  }
}

bool RunCodecQuickTimeSettings(CMediaOutput2* output) {
  CAudioCodecInfo* codec = FirstAudioCodec(output);
  // An unknown codec counts as done, so RunAllQuickTimeSettings goes on with the next one. False
  // means that a dialog was not accepted.
  if (!codec) return true;
  // Combinations that already have an entry are shown again too, unlike in RunQuickTimeSettings.
  return ForEachCombination(codec, [output](const SAudioKey& key) {
    StoreAudioKey(output->GetAudioOutput(), key);
    return RunQuickTimeExportSettings(output);
  });
}

void RunAllQuickTimeSettings(CMediaOutput2* output) {
  CAudioCodecsInfo* catalog = CAudioCodecsInfo::sInfo;
  if (!output || !catalog) return;
  for (int i = 0; i < catalog->GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = catalog->GetCodecInfo(i);
    if (!codec->IsActivated() || !codec->IsSupported(output->GetSplitterType())) continue;
    // Set before the call below, which looks the codec up by this name. The output keeps the last
    // name set.
    output->GetAudioOutput().SetDisplayName(codec->GetDisplayName().c_str());
    // One dialog that is not accepted ends the run for all remaining codecs, not just for this
    // one.
    if (!RunCodecQuickTimeSettings(output)) return;
  }
}
