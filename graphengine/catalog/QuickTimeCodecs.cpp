/*
 * Builds the codec lists that each QuickTime-written format offers and picks the name of the
 * settings file its exporter reads. Constructing a StQuickTimeLoader creates one StQtCodecs per
 * format and fills it from the two standard tables and from helpers that add a codec with its
 * settings. The first loader publishes itself through sLoader, and lookups then scan its lists by
 * splitter type or by file type code. The export file functions at the end need no loader; they
 * read the qtExportFile value of the built-in format rows.
 */
#include "graphengine/catalog/QuickTimeCodecs.h"

#include <initializer_list>

#include "graphengine/catalog/FormatTypes.h"

namespace {

// Packs four characters into one number with the first in the highest byte, so "twos" gives
// 0x74776F73. The parameter type accepts only four-character literals, which is why shorter codes
// such as "rle " are padded with a space. The casts through unsigned char keep a character above
// 127 from spreading its sign bit over the other bytes.
constexpr ULONG Code(const char (&text)[5]) {
  return (static_cast<ULONG>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<ULONG>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<ULONG>(static_cast<unsigned char>(text[2])) << 8) | static_cast<unsigned char>(text[3]);
}

const ULONG kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// displayName doubles as the lookup key of StandardAudio, so renaming a row also means changing
// the names passed to AddAudio.
struct SAudio {
  const char* displayName;
  const char* deviceName;
  ULONG format;
  USHORT bits;
  USHORT ratio;
};

const SAudio kStandardAudio[] = {
    {"LPCM", "Apple LPCM", Code("twos"), 16, 1},        {"ALaw 2:1", "Apple ALaw 2: 1", Code("alaw"), 16, 2},
    {"IMA 4:1", "Apple IMA 4:1", Code("ima4"), 16, 4},  {"MACE 3:1", "Apple MACE 3:1", Code("MAC3"), 8, 3},
    {"MACE 6:1", "Apple MACE 6:1", Code("MAC6"), 8, 6}, {"uLaw 2:1", "Apple uLaw 2:1", Code("ulaw"), 16, 2},
};

// displayName is the key for StandardVideo. A width of 0 means the codec gets no resolution of its
// own; a nonzero width makes AddVideo register width by height as one.
struct SVideo {
  const char* displayName;
  const char* deviceName;
  ULONG format;
  USHORT block;
  LONG control;
  USHORT width;
  USHORT height;
};

const SVideo kStandardVideo[] = {
    {"Animation", "Apple Animation", Code("rle "), 1, 1, 0, 0},
    {"BMP", "Apple BMP", Code("WRLE"), 1, 0, 0, 0},
    {"Cinepak", "Apple Cinepack", Code("cvid"), 1, 32, 0, 0},
    {"Component Video", "Apple Component Video", Code("yuv2"), 1, 0, 0, 0},
    {"DV - PAL", "Apple DV - PAL", Code("dvcp"), 0, 1, 720, 576},
    {"DV/DVCPRO - NTSC", "Apple DV/DVCPRO - NTSC", Code("dvc "), 0, 1, 720, 480},
    {"DVPRO - PAL", "Apple DVPRO - PAL", Code("dvpp"), 0, 1, 720, 576},
    {"Graphics", "Apple Graphics", Code("smc "), 1, 1, 0, 0},
    {"H.261", "Apple H.261", Code("h261"), 1, 32, 0, 0},
    {"H.263", "Apple H.263", Code("h263"), 1, 32, 0, 0},
    {"H.264", "Apple H.264", Code("avc1"), 1, 32, 0, 0},
    {"Intel Indeo 4", "Apple Intel Indeo 4", Code("IV41"), 1, 32, 0, 0},
    {"Motion JPEG A", "Apple Motion JPEG A", Code("mjpa"), 1, 1, 0, 0},
    {"Motion JPEG B", "Apple Motion JPEG B", Code("mjpb"), 1, 1, 0, 0},
    {"MPEG-4 Video", "Apple MPEG-4 Video", Code("mp4v"), 1, 32, 0, 0},
    {"None", "Apple None", Code("raw "), 1, 0, 0, 0},
    {"Photo JPEG", "Apple Photo JPEG", Code("jpeg"), 1, 1, 0, 0},
    {"Planar RGB", "Apple Planar RGB", Code("8BPS"), 1, 0, 0, 0},
    {"PNG", "Apple PNG", Code("png "), 1, 0, 0, 0},
    {"Sorenson Video", "Apple Sonrenson Video", Code("SVQ1"), 1, 32, 0, 0},
    {"TGA", "Apple TGA", Code("tga "), 1, 1, 0, 0},
    {"TIFF", "Apple TIFF", Code("tiff"), 1, 0, 0, 0},
    {"Video", "Apple Video", Code("rpza"), 1, 1, 0, 0},
};

// Compares text, not pointers, and returns a row of the static table, so the result stays valid
// and must not be deleted. Null means no row has that name.
const SVideo* StandardVideo(const char* name) {
  for (const SVideo& row : kStandardVideo)
    if (CString(row.displayName) == name) return &row;
  return nullptr;
}

const SAudio* StandardAudio(const char* name) {
  for (const SAudio& row : kStandardAudio)
    if (CString(row.displayName) == name) return &row;
  return nullptr;
}

// Only the width is tested, so a row needs both sizes or neither. "DV - PAL" gets 720 by 576,
// while "Cinepak" is added without a resolution.
void AddVideo(StQtCodecs& list, const SVideo& row) {
  CVideoCodecInfo* codec = list.AddVideoCodec(row.displayName, row.deviceName, row.format, row.block, row.control);
  if (codec && row.width) codec->AddResolution(row.width, row.height);
}

// A name that is not in the table adds nothing and reports nothing, so a misspelt name shows up
// only as a codec absent from the list.
void AddVideo(StQtCodecs& list, const char* name) {
  if (const SVideo* row = StandardVideo(name)) AddVideo(list, *row);
}

void AddAudio(StQtCodecs& list, const SAudio& row) {
  list.AddAudioCodec(row.displayName, row.deviceName, row.format, row.bits, row.ratio);
}

void AddAudio(StQtCodecs& list, const char* name) {
  if (const SAudio* row = StandardAudio(name)) AddAudio(list, *row);
}

}  // namespace

// StQtCodecs

StQtCodecs::StQtCodecs(ESplitterType type, ULONG fileType) : mFileType(fileType) { SetSplitterType(type); }

// H.264 is the one row that depends on the installed QuickTime; it is recognised by its display
// name, so the text here must match the table.
void StQtCodecs::AddStandardCodecs() {
  for (const SAudio& row : kStandardAudio) AddAudio(*this, row);
  for (const SVideo& row : kStandardVideo)
    if (CString(row.displayName) != "H.264" || StQuickTime::SupportH264()) AddVideo(*this, row);
}

CAudioCodecInfo* StQtCodecs::AddPcm() { return AddAudioCodec("PCM", "Apple PCM", Code("sowt"), 16, 1); }

CAudioCodecInfo* StQtCodecs::AddAAC() { return AddAacAudioCodec("AAC-LC", "Apple AAC-LC", Code("mp4a"), 16); }

// Adds 18 settings, nine rates in mono and stereo, with a bit rate of 0 because no fixed rate is
// listed for this codec.
CAudioCodecInfo* StQtCodecs::AddAppleLossless() {
  CAudioCodecInfo* codec = AddAudioCodec("Apple Lossless", "Apple Lossless", Code("alac"));
  if (codec)
    for (ULONG rate : kRates)
      for (USHORT channels : {1, 2}) codec->AddSetting(rate, channels, 16, 0, 0);
  return codec;
}

// Yields 162 settings: nine sample rates, two channel counts and nine bit rates. A null codec is
// passed on unchecked because the helper returns at once for it.
CAudioCodecInfo* StQtCodecs::AddQDesign() {
  CAudioCodecInfo* codec = AddAudioCodec("QDesign", "Apple QDesign", Code("QDMC"));
  for (ULONG rate : kRates)
    for (USHORT channels : {1, 2}) AddQDesign(codec, rate, channels, 16);
  return codec;
}

void StQtCodecs::AddQDesign(CAudioCodecInfo* codec, ULONG rate, USHORT channels, USHORT bits) {
  if (!codec) return;
  for (ULONG bitrate : {8000, 10000, 12000, 16000, 20000, 24000, 32000, 40000, 48000})
    codec->AddSetting(rate, channels, bits, bitrate, 0);
}

CAudioCodecInfo* StQtCodecs::AddQualcommPureVoice() {
  CAudioCodecInfo* codec = AddAudioCodec("Qualcomm PureVoice", "Apple Qualcomm PureVoice", Code("Qclp"));
  for (ULONG rate : kRates) AddQualcommPureVoice(codec, rate, 1, 16);
  return codec;
}

// Derives two rates from the uncompressed bit rate by integer division, dropping the remainder.
// For 8000 Hz, mono, 16 bits, full is 128000, which gives 1777 and 842.
void StQtCodecs::AddQualcommPureVoice(CAudioCodecInfo* codec, ULONG rate, USHORT channels, USHORT bits) {
  if (!codec) return;
  const uint32_t full = static_cast<uint32_t>(channels) * bits * static_cast<uint32_t>(rate);
  codec->AddSetting(rate, channels, bits, full / 72, 0);
  codec->AddSetting(rate, channels, bits, full / 152, 0);
}

// Uses the same format code as PureVoice but offers just 8000 Hz mono at two fixed bit rates, so
// the code alone does not tell the two apart.
CAudioCodecInfo* StQtCodecs::AddQcelp() {
  CAudioCodecInfo* codec = AddAudioCodec("QCELP", "Apple QCELP", Code("Qclp"));
  if (codec)
    for (ULONG bitrate : {6800, 14000}) codec->AddSetting(8000, 1, 16, bitrate, 0);
  return codec;
}

void StQtCodecs::AddH264() {
  if (StQuickTime::SupportH264()) AddVideo(*this, "H.264");
}

// StQuickTimeLoader

StQuickTimeLoader* StQuickTimeLoader::sLoader = nullptr;

StQuickTimeLoader::StQuickTimeLoader() {
  // Each new list joins mLists before it is filled, which makes the loader its owner; the returned
  // pointer is for filling it and is valid until the loader is destroyed.
  auto list = [this](ESplitterType type, ULONG fileType) {
    auto* codecs = new StQtCodecs(type, fileType);
    mLists.Add(codecs);
    return codecs;
  };
  StQtCodecs* movie = list(kSplitterMov, Code("MooV"));
  movie->AddStandardCodecs();
  movie->AddPcm();

  StQtCodecs* movie7 = list(kSplitterMovExport, Code("MooV"));
  movie7->AddStandardCodecs();
  movie7->AddAAC();
  movie7->AddAppleLossless();
  movie7->AddQDesign();
  movie7->AddQualcommPureVoice();
  movie7->AddVideoCodec("JPEG 2000", "Apple JPEG 2000", Code("mjp2"), 1, 1);
  movie7->AddVideoCodec("Sorenson Video 3", "Apple Sorenson Video 3", Code("SVQ3"), 1, 32);

  StQtCodecs* avi = list(kSplitterQuickTimeAvi, Code("VfW "));
  avi->AddPcm();
  avi->AddAudioCodec("ALaw 2:1", "Apple ALaw 2:1", Code("alaw"), 16, 2);
  AddAudio(*avi, "uLaw 2:1");
  for (const char* name : {"BMP", "Cinepak"}) AddVideo(*avi, name);
  // The DV rows are added by hand because this list needs a block value of 1 where the table has
  // 0, and no fixed resolution. The lookup result is used without a null check, so these names
  // must stay in the table.
  for (const char* name : {"DV - PAL", "DV/DVCPRO - NTSC", "DVPRO - PAL"}) {
    const SVideo* row = StandardVideo(name);
    avi->AddVideoCodec(row->displayName, row->deviceName, row->format, 1, row->control);
  }
  AddVideo(*avi, "Intel Indeo 4");

  // The fourth value of each setting is the uncompressed byte rate: 44100 samples times 2 channels
  // times 2 bytes is 176400.
  StQtCodecs* dv = list(kSplitterQuickTimeDv, Code("dvc!"));
  if (CAudioCodecInfo* audio = dv->AddAudioCodec("DV Audio", "Apple DV Audio", Code("dvca"))) {
    audio->AddSetting(32000, 2, 16, 128000, 0);
    audio->AddSetting(44100, 2, 16, 176400, 0);
    audio->AddSetting(48000, 2, 16, 192000, 0);
  }
  dv->AddVideoCodec("DV", "Apple DV", 0, 0, 1);

  StQtCodecs* dvpro = list(kSplitterQuickTimeDvPro, Code("dvc!"));
  if (CAudioCodecInfo* audio = dvpro->AddAudioCodec("DV Audio", "Apple DVPRO Audio", Code("dvca")))
    audio->AddSetting(48000, 2, 16, 192000, 0);
  dvpro->AddVideoCodec("DVPRO", "Apple DV Pro", 0, 0, 1);

  list(kSplitterFlc, Code("FLC "))->AddVideoCodec("FLC", "Apple FLC", 0, 1, 0);

  // Both mobile formats share one file type code and differ in the H.263 entry: 3G2 has its own
  // device name and the additional 96 by 80 size.
  for (ESplitterType type : {kSplitter3gp, kSplitter3g2}) {
    StQtCodecs* mobile = list(type, Code("3gpp"));
    mobile->AddAAC();
    AddVideo(*mobile, "MPEG-4 Video");
    CVideoCodecInfo* h263 = mobile->AddVideoCodec(
        "H.263", type == kSplitter3gp ? "Apple H.263 for 3GPP" : "Apple H.263 for 3GPP2", Code("h263"), 1, 4);
    if (h263) {
      if (type == kSplitter3g2) h263->AddResolution(96, 80);
      h263->AddResolution(128, 96);
      h263->AddResolution(176, 144);
    }
    mobile->AddH264();
  }

  StQtCodecs* mp4 = list(kSplitterMpeg4, Code("mpg4"));
  mp4->AddAAC();
  // The two MPEG-4 entries carry the same format code, so only their names distinguish them.
  mp4->AddVideoCodec("MPEG-4 Video Basic", "Apple MPEG-4 Video ISMA Profile 0", Code("mp4v"), 1, 32);
  mp4->AddVideoCodec("MPEG-4 Video Improved", "Apple MPEG-4 Video ISMA Profile 1", Code("mp4v"), 1, 32);
  mp4->AddH264();

  for (auto [type, fileType] :
       {std::pair{kSplitteriPhone, Code("M4VP")}, {kSplitteriPod, Code("M4V ")}, {kSplitterAppleTv, Code("M4VH")}}) {
    StQtCodecs* player = list(type, fileType);
    player->AddAAC();
    player->AddH264();
  }

  StQtCodecs* aiff = list(kSplitterAiff, Code("AIFF"));
  aiff->AddPcm();
  for (const char* name : {"LPCM", "ALaw 2:1", "IMA 4:1", "MACE 3:1", "MACE 6:1", "uLaw 2:1"}) AddAudio(*aiff, name);

  // A later loader does not replace the first. Publishing comes last, so sLoader is set only once
  // the lists are filled.
  if (!sLoader) sLoader = this;
}

// Unpublishes the loader before its lists go away. If another loader still exists it does not take
// over, and sLoader stays null. The lists are deleted explicitly before the pointers are dropped.
StQuickTimeLoader::~StQuickTimeLoader() {
  if (sLoader == this) sLoader = nullptr;
  for (int i = mLists.GetItemCount() - 1; i >= 0; --i) delete GetAt(i);
  mLists.RemoveAll();
}

StQtCodecs* StQuickTimeLoader::GetSplitterCodecs(ESplitterType type) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetAt(i)->GetSplitterType() == type) return GetAt(i);
  return nullptr;
}

// Several lists share a file type code and the first one added wins: "MooV" finds the kSplitterMov
// list, never the kSplitterMovExport one, and "3gpp" finds kSplitter3gp. Use GetSplitterCodecs
// when that difference matters.
StQtCodecs* StQuickTimeLoader::GetFileTypeCodecs(ULONG fileType) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetAt(i)->GetFileType() == fileType) return GetAt(i);
  return nullptr;
}

// The higher version bound must be tested first, since such a version also passes the lower one.
// Version 0x07040000 gives "QT7 Export.xml" and 0x07100000 gives "QT71 Export.xml"; the AVI, DV
// and DVPRO names are the same for every version.
void GetQtExportFileNames(int32_t version, CString& avi, CString& dv, CString& dvpro, CString& exportName, CString& mp4,
                          CString& ipod, CString& threeGp, CString& threeG2) {
  const char* prefix = version >= 0x07100000 ? "QT71 " : version >= 0x07000000 ? "QT7 " : "QT ";
  avi = "QT AVI.xml";
  dv = "QT DV.xml";
  dvpro = "QT DVPRO.xml";
  exportName = CString(prefix) + "Export.xml";
  mp4 = CString(prefix) + "MP4.xml";
  ipod = CString(prefix) + "IPOD.xml";
  threeGp = CString(prefix) + "3GP.xml";
  threeG2 = CString(prefix) + "3G2.xml";
}

namespace {

// The applications whose MP4 output is the portable player's.
bool UsesIpodExportFile(ULONG id) {
  for (ULONG ipod : {13286u, 14002u, 29835u, 31198u, 34921u, 39205u, 40320u, 59301u})
    if (id == ipod) return true;
  return false;
}

}  // namespace

// Groups the types by settings file in enumerator order, and by table order within a group. The
// loop relies on kAvi being the first real kind and k3g2 the last; a kind added after k3g2 would
// be left out.
std::vector<ESplitterType> QtExportFileTypes() {
  std::vector<ESplitterType> types;
  for (int kind = static_cast<int>(EQtExportFile::kAvi); kind <= static_cast<int>(EQtExportFile::k3g2); ++kind)
    for (const SFormatRow& row : CFormatTypes::BuiltInRows())
      if (row.qtExportFile == static_cast<EQtExportFile>(kind)) types.push_back(row.type);
  return types;
}

// Only the MP4 case looks at the application: at version 0x07100000, id 13286 gets "QT71 IPOD.xml"
// and an id not in the list gets "QT71 MP4.xml". A type without a settings file, or one the format
// table does not know, gives an empty string.
CString GetQtExportFileName(int32_t version, ESplitterType type, ULONG applicationId) {
  CString avi, dv, dvpro, exportName, mp4, ipod, threeGp, threeG2;
  GetQtExportFileNames(version, avi, dv, dvpro, exportName, mp4, ipod, threeGp, threeG2);
  switch (CFormatTypes::Describe(type).qtExportFile) {
    case EQtExportFile::kAvi:
      return avi;
    case EQtExportFile::kDv:
      return dv;
    case EQtExportFile::kDvPro:
      return dvpro;
    case EQtExportFile::kMovie:
      return exportName;
    case EQtExportFile::kMp4:
      return UsesIpodExportFile(applicationId) ? ipod : mp4;
    case EQtExportFile::k3gp:
      return threeGp;
    case EQtExportFile::k3g2:
      return threeG2;
    case EQtExportFile::kNone:
      break;
  }
  return CString();
}
