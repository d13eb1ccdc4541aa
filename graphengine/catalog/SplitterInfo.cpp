/*
 * Merges the built-in tables of filters, file types and extensions into the database read from the
 * stored file, and writes the result back when the object goes away. The constructor sets the
 * order: the file is read first, then file sources, file types and extension candidates are merged
 * on top. The tables hold filter chains as text; a small recursive parser walks such a text with
 * one shared cursor and hangs filter after filter under its predecessor, looking up class ids by
 * name. That name table also decides which stored filters count as known when the file is read.
 */
#include "graphengine/catalog/SplitterInfo.h"

#include <cstring>
#include <string>

#include "corekit/media/FilterIds.h"
#include "platform/com/com.h"
#include "platform/com/module.h"
#include "platform/dshow/guids.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace {

// Ties the name used in the chain texts to the class id stored with the filter. Two names may
// share one id, as "WAV Parse" and "WAV Parser" do.
struct SFilterName {
  // Matched byte for byte, so a chain text has to spell it exactly as it stands here, with case,
  // spaces and hyphens.
  const char* name;
  // GUID_NULL for "File Source", which therefore goes into the database without a class id;
  // IsKnownFilter lets the null id through for such entries.
  GUID id;
};

// The filters the built-in tables name; one name always stands for one class.
const SFilterName kFilters[] = {
    {"File Source", GUID_NULL},
    {"AVI Splitter", CLSID_AviSplitter},
    {"DV Splitter", CLSID_DVSplitter},
    {"WAV Parse", CLSID_WavParser},
    {"WAV Parser", CLSID_WavParser},
    {"RealMedia Splitter", CLSID_RealMediaSplitter},
    {"Mastroka Splitter", CLSID_MastrokaSplitter},
    {"Radlight OGG Splitter", CLSID_RadlightOGGSplitter},
    {"OGG Splitter", CLSID_OggSplitter},
    {"AC-3 Splitter", CLSID_AC3Splitter},
    {"FLV Splitter", CLSID_FLVSplitter},
    {"MPEG-1 Splitter", CLSID_MpegStreamSplitter},
    {"MPEG-2 Demultiplexer", CLSID_Mpeg2Demultiplexer},
    {"MPEG-2 Splitter", CLSID_Mpeg2Splitter},
    {"Elecard MPEG-2 Splitter", CLSID_ElecardMPEG2Splitter},
    {"MainConcept MPEG-2 Splitter", CLSID_MainConceptMPEG2Splitter},
    {"Pixela MPEG-2 Splitter", CLSID_PixelaMPEG2Splitter},
    {"3ivx Splitter", CLSID_3ivxSplitter},
    {"QuickTime Decoder", mediafilters::CLSID_QuickTimeDecoder},
    {"ASF Reader", CLSID_WMAsfReader},
    {"WM Media Source", CLSID_WMMediaSource},
    {"ASF ACM Handler", CLSID_ASFACMHandler},
    {"ASF ICM Handler", CLSID_ASFICMHandler},
    {"Audio CD Reader", CLSID_AudioCdReader},
    {"RadLight APE Decoder", CLSID_RadLightAPEDecoder},
    {"RadLight MPC Decoder", CLSID_RadLightMPCDecoder},
    {"RadLight OptimFROG Decoder", CLSID_RadLightOptimFROGDecoder},
    {"RadLight TTA Decoder", CLSID_RadLightTTADecoder},
    {"ffMpeg Decoder", CLSID_FfmpegDecoderSource},
    {"DVR Source", CLSID_DVRSource},
    {"Decryptor", CLSID_Decryptor},
    {"Core FLAC", CLSID_CoreFLAC},
    {"SHN Decoder", CLSID_SHNDecoder},
    {"WavPack Splitter", CLSID_WavPackSplitter},
};

// Chains are written as "A>B>C" (each follows the one before) and
// "A>(B,C)" (both follow A, in this order); a chain inside brackets may go on.
const char* const kFileSources[] = {
    "File Source>(AVI Splitter>DV Splitter,WAV Parse,RealMedia Splitter,Mastroka Splitter,Radlight OGG Splitter,"
    "OGG Splitter,AC-3 Splitter,FLV Splitter,MPEG-1 Splitter,MPEG-2 Demultiplexer,MPEG-2 Splitter,"
    "Elecard MPEG-2 Splitter,MainConcept MPEG-2 Splitter,Pixela MPEG-2 Splitter,3ivx Splitter)",
    "QuickTime Decoder",
    "ASF Reader",
    "WM Media Source>(ASF ACM Handler,ASF ICM Handler)",
    "Audio CD Reader",
    "RadLight APE Decoder",
    "RadLight MPC Decoder",
    "RadLight OptimFROG Decoder",
    "RadLight TTA Decoder",
    "ffMpeg Decoder",
    "DVR Source>Decryptor",
};

// One file type of the built-in list: its display name, what it can carry and the extensions that
// belong to it.
struct SFileType {
  const char* name;
  // The two flags are independent: "gif" is video without audio, "wav" audio without video, "avi"
  // both.
  bool video;
  bool audio;
  // An initializer_list just refers to its elements. They last here because the rows are static
  // and initialized in place; a list filled from a temporary inside a function would be left
  // dangling.
  std::initializer_list<const char*> extensions;
};

// An extension may stand under more than one type: "ram" is listed for both RealAudio and
// RealMedia. Which filters open an extension is not decided here but in kExtensions.
const SFileType kFileTypes[] = {
    {"CDA - Audio Track", false, true, {"cda"}},
    {"AC3 - Dolby Digital AC-3", false, true, {"ac3"}},
    {"AIF - Apple Interchange Format", false, true, {"aif", "aiff", "aifc"}},
    {"APE - Monkey Audio", false, true, {"ape"}},
    {"AU - Unix Audio", false, true, {"au"}},
    {"FLAC - Free Lossless Audio Codec", false, true, {"flac"}},
    {"M4A - MPEG-4 Audio", false, true, {"m4a"}},
    {"MKA - Matroska Audio", false, true, {"mka"}},
    {"MP3 - MPEG Layer-3", false, true, {"mp3"}},
    {"MPA - MPEG Audio", false, true, {"mp1", "mp2", "mpa"}},
    {"MPC - MPEG Plus", false, true, {"mpc"}},
    {"OFR - OptimFROG", false, true, {"ofr"}},
    {"OGG - OGG Vorbis", false, true, {"ogg"}},
    {"RA - RealAudio", false, true, {"ra", "ram"}},
    {"SD2 - Sound Designer 2", false, true, {"sd2"}},
    {"SHN - Shortened WAV Format", false, true, {"shn"}},
    {"SND - Unix Sound", false, true, {"snd"}},
    {"TTA - The True Audio Encoder", false, true, {"tta"}},
    {"WAV - Waveform", false, true, {"wav"}},
    {"WMA - Windows Media Audio", false, true, {"wma"}},
    {"WV - WavPack Audio", false, true, {"wv"}},
    {"3GP - Mobile Phone Video", true, true, {"3gp", "3gpp", "3g2"}},
    {"ASF - Advanced Streaming Format", true, true, {"asf", "asx"}},
    {"AVI - Audio Visual Interleave", true, true, {"avi"}},
    {"DAT - VCD Video", true, true, {"dat"}},
    {"DIVX - DivX Video", true, true, {"divx"}},
    {"DV - MiniDV", true, true, {"dv"}},
    {"DVR - Microsoft Digital Video Recording", true, true, {"dvr-ms"}},
    {"FLIC - Flic Animation", true, false, {"flc", "fli"}},
    {"FLV - Flash Video", true, true, {"flv"}},
    {"GIF - Animated GIF", true, false, {"gif"}},
    {"IVF - Intel Video Technology", true, true, {"ivf", "ivt"}},
    {"MKA - Matroska Video", true, true, {"mkv"}},
    {"MOV - QuickTime Movie", true, true, {"mov"}},
    {"MP4 - MPEG-4 Video", true, true, {"m4v", "mp4"}},
    {"MPG - MPEG-1 Video", true, true, {"mpg", "mpv"}},
    {"OGM - OGG Media", true, true, {"ogm"}},
    {"RM - RealMedia", true, true, {"rm", "ram", "rmvb"}},
    {"WMV - Windows Media Video", true, true, {"wmv"}},
    {"XVID - Xvid Video", true, true, {"xvid"}},
};

// Shorthands for candidates that recur in kExtensions; they are undefined again right after the
// table so that such short names do not leak into the rest of the code.
#define FF "ffMpeg Decoder"
#define QT "QuickTime Decoder"
// The literal breaks inside the name "MainConcept MPEG-2 Splitter". The blank before the closing
// quote belongs to the name; without it the joined text would no longer match kFilters and the
// filter would get a null id.
#define MPEG_SPLITTERS                                                                                            \
  "File Source>(MPEG-1 Splitter,MPEG-2 Demultiplexer,MPEG-2 Splitter,Elecard MPEG-2 Splitter,MainConcept MPEG-2 " \
  "Splitter,Pixela MPEG-2 Splitter)"

// An extension with its candidate chains, each written in the notation described above
// kFileSources and merged in the order given.
struct SExtension {
  const char* extension;
  std::initializer_list<const char*> candidates;
};

// Order matters within a row: "aif" lists WAV Parse before QuickTime, "aifc" the other way round.
// A changed row reaches just those databases whose file lacks the extension, since
// AddDefaultFileExtensions skips extensions that were read. As the merged result is saved, a
// built-in extension normally counts as stored from the second run on.
const SExtension kExtensions[] = {
    {"ac3", {"File Source>AC-3 Splitter", FF}},
    {"3gp", {QT, FF}},
    {"3gpp", {QT, FF}},
    {"3g2", {QT, FF}},
    {"aif", {"File Source>WAV Parse", QT, FF}},
    {"aifc", {QT, "File Source>WAV Parse", FF}},
    {"aiff", {"File Source>WAV Parse", QT, FF}},
    {"ape", {"RadLight APE Decoder", FF}},
    {"asf", {"ASF Reader", "WM Media Source>(ASF ACM Handler,ASF ICM Handler)", FF}},
    {"asx", {"ASF Reader", "WM Media Source>(ASF ACM Handler,ASF ICM Handler)", FF}},
    {"au", {"File Source>WAV Parse", QT, FF}},
    {"avi", {"File Source>AVI Splitter>DV Splitter", FF}},
    {"cda", {"Audio CD Reader", FF}},
    {"dat", {MPEG_SPLITTERS, FF}},
    {"divx", {"File Source>AVI Splitter", FF}},
    {"dv", {QT, FF}},
    {"dvr-ms", {"DVR Source>Decryptor"}},
    {"flac", {"Core FLAC", FF}},
    {"flc", {QT, FF}},
    {"fli", {QT, FF}},
    {"flv", {"File Source>FLV Splitter", FF}},
    {"gif", {QT, FF}},
    {"ivf", {"File Source>AVI Splitter", FF}},
    {"ivt", {"File Source>AVI Splitter", FF}},
    {"m4a", {QT, "File Source>3ivx Splitter", FF}},
    {"mka", {"File Source>Mastroka Splitter", FF}},
    {"mkv", {"File Source>Mastroka Splitter", FF}},
    {"mov", {QT, "File Source>3ivx Splitter", FF}},
    {"mp1", {"File Source>MPEG-1 Splitter", FF}},
    {"mp2", {"File Source>MPEG-1 Splitter", FF}},
    {"mp3", {"File Source>MPEG-1 Splitter", QT, FF}},
    {"mp4", {QT, "File Source>3ivx Splitter", FF}},
    {"mpa", {"File Source>MPEG-1 Splitter", FF}},
    {"mpc", {"RadLight MPC Decoder", FF}},
    {"mpg", {MPEG_SPLITTERS, FF}},
    {"mpv", {MPEG_SPLITTERS, FF}},
    {"ofr", {"RadLight OptimFROG Decoder", FF}},
    {"ogg", {"File Source>(Radlight OGG Splitter,OGG Splitter)", FF}},
    {"ogm", {"File Source>(Radlight OGG Splitter,OGG Splitter)", FF}},
    {"ra", {"File Source>RealMedia Splitter", FF}},
    {"ram", {"File Source>RealMedia Splitter", FF}},
    {"rm", {"File Source>RealMedia Splitter", FF}},
    {"sd2", {QT, FF}},
    {"shn", {"File Source>SHN Decoder", FF}},
    {"snd", {"File Source>WAV Parser", QT, FF}},
    {"tta", {"RadLight TTA Decoder", FF}},
    {"vob",
     {"File Source>(MPEG-2 Demultiplexer,MPEG-2 Splitter,MPEG-1 Splitter,Elecard MPEG-2 Splitter,MainConcept MPEG-2 "
      "Splitter,Pixela MPEG-2 Splitter)",
      FF}},
    {"wav", {"File Source>WAV Parse", FF}},
    {"wma", {"WM Media Source", "ASF Reader>(ASF ACM Handler,ASF ICM Handler)", FF}},
    {"wmv", {"WM Media Source", "ASF Reader>(ASF ACM Handler,ASF ICM Handler)", FF}},
    {"wv", {"File Source>WavPack Splitter", FF}},
    {"xvid", {"File Source>AVI Splitter", FF}},
};

#undef FF
#undef QT
#undef MPEG_SPLITTERS

// Gives GUID_NULL both for "File Source" and for a name missing from kFilters, so a misspelt name
// in a chain text passes without any error.
GUID BuiltInId(const std::string& name) {
  GUID id = GUID_NULL;
  // The result can be ignored because the lookup leaves the id alone when it fails, and it was
  // preset to null.
  CSplitterInfo::GetBuiltInFilterId(name.c_str(), id);
  return id;
}

// Reads one name up to a separator.
std::string ReadName(const char*& text) {
  // The cursor is a reference shared by the whole parse; it is left on the separator, or on the
  // final NUL, for the caller to examine.
  const char* start = text;
  while (*text && *text != '>' && *text != ',' && *text != ')') ++text;
  // Nothing is trimmed, so a blank next to a separator would become part of the name. An opening
  // bracket does not end a name either; MergeNext steps over it before a name is read.
  return std::string(start, static_cast<size_t>(text - start));
}

// Merges what follows '>' under the filter: one chain or a bracketed list.
void MergeNext(CFilterData* filter, const char*& text);

// Adds one filter under the parent and then whatever follows it. With "AVI Splitter>DV
// Splitter,WAV Parse" it adds AVI Splitter, MergeNext adds DV Splitter below it, and the cursor
// stops at the comma for the enclosing list. If the parent is null nothing is added, but the text
// is still consumed, so the cursor stays in step.
void MergeChain(CFilterData* parent, const char*& text) {
  std::string name = ReadName(text);
  CFilterData* filter = CSplitterInfo::AddSplitter(parent, name.c_str(), BuiltInId(name));
  MergeNext(filter, text);
}

// Calls MergeChain and is called by it, so brackets may nest. For "A>(B>D,C)" it puts B under A, D
// under B, then meets the comma and puts C under A.
void MergeNext(CFilterData* filter, const char*& text) {
  // A comma, a closing bracket or the end of the text finishes this chain; the character is left
  // in place because the enclosing list loop needs to see it.
  if (*text != '>') return;
  ++text;
  if (*text != '(') {
    // Without a bracket there is a single successor, which reads on to the end of its own chain.
    MergeChain(filter, text);
    return;
  }
  ++text;
  for (;;) {
    // Each member gets the same parent, which makes the members siblings in the order written.
    MergeChain(filter, text);
    if (*text != ',') break;
    ++text;
  }
  // Steps over the bracket so that an outer list finds its own comma or bracket next. After a
  // closing bracket the notation knows just those two or the end of the text: a ">D" placed there
  // would not be merged.
  if (*text == ')') ++text;
}

// The first filter of a candidate hangs on the database for file sources and on an extension
// record for extensions, so the caller supplies that step as a function. Everything after it is
// merged the same way for both. If the function returns null, the rest is parsed without adding
// anything.
template <typename AddFirst>
void MergeCandidate(const char* candidateText, AddFirst addFirst) {
  const char* text = candidateText;
  std::string name = ReadName(text);
  CFilterData* first = addFirst(name.c_str(), BuiltInId(name));
  MergeNext(first, text);
}

}  // namespace

// Set by the first object built with the default constructor and cleared when that object is
// destroyed; a copy does not register itself.
CSplitterInfo* CSplitterInfo::sSplitterInfo = nullptr;

IMPLEMENT_DATA_CLASS(CSplitterInfo, kType)

CSplitterInfo::CSplitterInfo() {
  if (!sSplitterInfo) sSplitterInfo = this;
  // Has to come before the merges: a successful load replaces mData as a whole and would wipe out
  // defaults added earlier. It also fills mStoredExtensions, which AddDefaultFileExtensions
  // consults.
  LoadXml();
  AddDefaultFileSources();
  AddDefaultFileTypes();
  AddDefaultFileExtensions();
}

// A copy did not read the file and does not write it.
CSplitterInfo::CSplitterInfo(const CSplitterInfo& other)
    : CPersistObject(other),
      mData(other.mData),
      mStoredExtensions(other.mStoredExtensions),
      mFile(other.mFile),
      mCopy(true) {}

// Takes over the base part and the database. The target keeps its own file, its list of stored
// extensions and its copy flag, so an assigned object that wrote the file before still does so at
// its end.
CSplitterInfo& CSplitterInfo::operator=(const CSplitterInfo& other) {
  CPersistObject::operator=(other);
  mData = other.mData;
  return *this;
}

CSplitterInfo::~CSplitterInfo() {
  // The database is written here without any check for changes, including the defaults merged at
  // construction.
  if (!mCopy) SaveXml();
  // Another object still alive does not take over the process-wide role; the pointer stays null
  // until a new one is default-constructed.
  if (sSplitterInfo == this) sSplitterInfo = nullptr;
}

// Storage calls cover the base part alone. The database travels through LoadXml and SaveXml
// instead.
void CSplitterInfo::SaveSelf(const char* key, CPersistStorage& storage) { CPersistObject::SaveSelf(key, storage); }
void CSplitterInfo::LoadSelf(const char* key, CPersistStorage& storage) { CPersistObject::LoadSelf(key, storage); }

bool CSplitterInfo::LoadXml() {
  // Read into a local first, so that a failed load leaves mData and the list of stored extensions
  // as they were.
  CFileFilterData loaded;
  if (!mFile.Load(loaded)) return false;
  // Done before the data is taken over, so the unknown filters reach neither mData nor the file
  // that is saved later.
  loaded.RemoveFilters(&IsKnownFilter);
  mData = loaded;
  // The list is rebuilt while mData holds just what came from the file; after the defaults are
  // merged, stored and built-in extensions could no longer be told apart.
  mStoredExtensions.clear();
  for (int i = 0; i < mData.GetFileExtensionCount(); ++i)
    mStoredExtensions.push_back(mData.GetFileExtension(i)->GetExtension());
  return true;
}

bool CSplitterInfo::SaveXml() { return mFile.Save(mData); }

// The head of each chain becomes a file source of the database and the rest hangs below it: "DVR
// Source>Decryptor" gives the source DVR Source with Decryptor as its next filter.
void CSplitterInfo::AddDefaultFileSources() {
  for (const char* candidateText : kFileSources)
    MergeCandidate(candidateText, [this](const char* name, const GUID& id) { return mData.AddFileSource(name, id); });
}

void CSplitterInfo::AddDefaultFileTypes() {
  for (const SFileType& row : kFileTypes) {
    CFileTypeData* type = mData.AddFileType(row.name, row.video, row.audio);
    for (const char* extension : row.extensions) AddExtension(type, extension);
  }
}

// Needs the list left by LoadXml. If no file was read that list is empty and each row gets its
// built-in candidates; if the file held "avi", its two candidate chains here are passed over.
void CSplitterInfo::AddDefaultFileExtensions() {
  for (const SExtension& row : kExtensions) {
    bool stored = false;
    for (const CString& extension : mStoredExtensions) stored = stored || extension == row.extension;
    CFileExtensionFilterData* extension = mData.AddExtension(row.extension);
    // Merging into a stored extension would bring back candidates the user has removed.
    if (stored || !extension) continue;
    for (const char* candidateText : row.candidates)
      MergeCandidate(candidateText,
                     [extension](const char* name, const GUID& id) { return AddExtensionFilter(extension, name, id); });
  }
}

// Builds one chain of up to three filters under an extension: source, splitter, second splitter. A
// null splitter id ends the chain there, whatever its name says, while the source is added even
// with a null id, as "File Source" needs.
CFileExtensionFilterData* CSplitterInfo::AddExtension(const char* extension, const char* sourceName,
                                                      const GUID& sourceId, const char* splitterName,
                                                      const GUID& splitterId, const char* splitter2Name,
                                                      const GUID& splitter2Id) {
  CFileExtensionFilterData* record = mData.AddExtension(extension);
  CFilterData* source = AddExtensionFilter(record, sourceName, sourceId);
  if (source && !(splitterId == GUID_NULL)) {
    CFilterData* splitter = AddSplitter(source, splitterName, splitterId);
    if (splitter && !(splitter2Id == GUID_NULL)) AddSplitter(splitter, splitter2Name, splitter2Id);
  }
  // Returned even if no source could be added under it.
  return record;
}

CFileExtensionData* CSplitterInfo::AddExtension(CFileTypeData* type, const char* extension) {
  return type ? type->AddExtension(extension) : nullptr;
}

// Hands back the filter to hang the next one on. Null in gives null out, so a chain can be built
// without a check after each link.
CFilterData* CSplitterInfo::AddSplitter(CFilterData* filter, const char* name, const GUID& id) {
  return filter ? filter->AddNextFilter(name, id) : nullptr;
}

CFilterData* CSplitterInfo::AddExtensionFilter(CFileExtensionFilterData* extension, const char* name, const GUID& id) {
  return extension ? extension->AddFilter(name, id) : nullptr;
}

// True means the name was found, not that the id is usable as a class: "File Source" yields true
// with GUID_NULL. For an unknown or null name the id is left untouched, so callers preset it.
bool CSplitterInfo::GetBuiltInFilterId(const char* name, GUID& id) {
  for (const SFilterName& filter : kFilters)
    if (name && std::strcmp(filter.name, name) == 0) {
      id = filter.id;
      return true;
    }
  return false;
}

// The filter test LoadXml applies to what it has read.
bool CSplitterInfo::IsKnownFilter(const GUID& id) {
  // Without this, "File Source" entries, the head of many chains, would be dropped on load.
  if (id == GUID_NULL) return true;
  // Built-in filters count as known even on a system where they are not installed, so their
  // entries survive a load there. The system is asked just about ids outside the table.
  for (const SFilterName& filter : kFilters)
    if (filter.id == id) return true;
  return com::IsClassRegistered(id) || !com::RegisteredModulePath(id).empty();
}
