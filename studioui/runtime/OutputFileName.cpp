/*
 * Output paths are derived from an item's source, a folder and a format type, and derived again
 * when a bound object announces a change. Setters bind a monitor to its objects, Respond filters
 * their notifications, and Update rewrites the path; the device and batch monitors do this through
 * Apply, while the export, CD and one-file monitors write names by their own rules. Apply looks at
 * one file at a time, so equal names can result; NumberSameNames separates them afterwards over
 * the whole set. A dying broadcaster clears the monitor's pointer to it, and the Update methods do
 * nothing while a pointer they need is null.
 */
#include "studioui/runtime/OutputFileName.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/DeviceFolders.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/ZandoroData.h"
#include "studioui/runtime/MonitorBinding.h"
#include "uikit/transfer/FileReplace.h"
#include "winkit/FileUtils.h"

using UMonitorBinding::ForEachItem;
using UMonitorBinding::Forget;
using UMonitorBinding::ItemOf;
using UMonitorBinding::Rebind;

namespace {

// The type check guards the static_cast: an output type that is no media output has no real
// output. The null returned then makes the caller's Rebind let go of the previous one.
CRealOutput* RealOutputOf(COutputType2* type) {
  return type && type->IsInstanceOf(CMediaOutput2::kType) ? &static_cast<CMediaOutput2*>(type)->GetRealOutput()
                                                          : nullptr;
}

CString Prefix(const char* folder) { return UDataPath::AsFolder(folder ? folder : ""); }

// Used as the key for comparing paths, never as a path to write. The cast to unsigned char is
// needed because tolower is undefined for negative char values.
std::string Folded(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// UOutputFileName

CString UOutputFileName::GetExtension(ESplitterType type, bool audioOnly, bool vbr) {
  // Both a table that is not set up and a type without a row end in an empty extension.
  CFormatType* row = CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(type) : nullptr;
  if (!row) return "";
  return audioOnly ? row->GetAudioExtension() : row->GetVideoExtension(vbr);
}

bool UOutputFileName::IsNumberedMp4Name(const char* name) {
  // The length test comes first, so that the fixed offsets below stay inside the string: 3 for the
  // prefix, 5 digits, then 4 for the extension at offset 8.
  if (!name || std::strlen(name) != 12 || std::strncmp(name, "M4V", 3) != 0 || std::strcmp(name + 8, ".MP4") != 0)
    return false;
  ULONG number = 0;
  for (int i = 3; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    number = number * 10 + static_cast<ULONG>(name[i] - '0');
  }
  // Five digits cannot exceed 99999, so the lower bound decides: "M4V10001.MP4" passes,
  // "M4V10000.MP4" and "M4V00123.MP4" do not.
  return number >= 10001 && number <= 99999;
}

CString UOutputFileName::SafeFileName(const char* name) {
  CString safe = UDeviceFolders::SafeComponent(name);
  return safe.IsEmpty() ? CString(kFallbackName) : safe;
}

CString UOutputFileName::GetAlbumFolder(const char* directory, const char* album, bool createAlbumFolder) {
  CString folder = directory ? directory : "";
  if (!createAlbumFolder) return folder;
  CString name = UDeviceFolders::SafeComponent(album);
  // An album that leaves no name puts the file straight into the directory instead of into a
  // nameless folder.
  if (name.IsEmpty()) return folder;
  return UDataPath::Join(folder, name);
}

namespace {

// The name Apply gives a file from its source's name, in the folder and with
// the extension its output has now; "" when its name does not come from its
// source's (a DVD title, a numbered player name).
CString SourceName(CMediaFile2& file) {
  // Folder and extension are taken from the present output path, so the result can differ from
  // that path only in the name. A source "a.avi" with the output "out/a_2.mp4" gives "out/a.mp4".
  const std::string output = file.GetOutputFile().GetFilePath().str();
  if (file.GetMediaSource() != kMediaSourceFile ||
      UOutputFileName::IsNumberedMp4Name(UFileUtils::GetFileNameOnly(output.c_str())))
    return CString();
  const CString name = file.GetFilePath().GetFileNameOnly();
  if (name.IsEmpty()) return CString();
  const size_t slash = output.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
  const std::string extension = UFileUtils::GetFileExtension(output.c_str());
  return CString(folder.c_str()) +
         UFileUtils::ReplaceExtension(UOutputFileName::SafeFileName(name), extension.c_str());
}

// Whether the path is the name with "_" and a number put before its extension.
bool IsNumbered(const std::string& path, const CString& name) {
  const std::string base = UFileUtils::ReplaceExtension(name, "");
  const std::string extension = UFileUtils::GetFileExtension(name);
  std::string rest = Folded(path.c_str());
  const std::string head = Folded(base.c_str()) + "_", tail = extension.empty() ? "" : "." + Folded(extension.c_str());
  // The size test demands at least one character between head and tail; without it an empty middle
  // would pass all_of, and the lengths below could wrap around. For the name "out/a.mp4" the path
  // "out/a_12.mp4" leaves "12" and matches, while "out/a_b.mp4" leaves "b" and does not.
  if (rest.size() <= head.size() + tail.size() || rest.compare(0, head.size(), head) != 0 ||
      rest.compare(rest.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  rest = rest.substr(head.size(), rest.size() - head.size() - tail.size());
  return std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

void UOutputFileName::NumberSameNames(const std::vector<CMediaFile2*>& files) {
  // Each file by the name its source gives it, a number it got earlier
  // taken off, so that the numbers are handed out anew.
  std::map<std::string, std::vector<std::pair<CMediaFile2*, CString>>> byName;
  // Folded names in use. The first loop fills it completely before any number is given out, so a
  // file that is really called "a_2.mp4" keeps its name and a second "a.mp4" becomes "a_3.mp4".
  std::set<std::string> taken;
  for (CMediaFile2* file : files) {
    if (!file || file->GetOutputFile().GetFilePath().IsEmpty()) continue;
    CString name = file->GetOutputFile().GetFilePath();
    const CString source = SourceName(*file);
    // A number is taken off only where the rest matches the source's name. An output "b_2.mp4"
    // made from "a.avi" matches neither test and stays as it is.
    if (!source.IsEmpty() && (Folded(name) == Folded(source) || IsNumbered(name.str(), source))) name = source;
    taken.insert(Folded(name));
    byName[Folded(name)].emplace_back(file, name);
  }
  for (auto& [key, same] : byName) {
    // Sorting by source path makes the numbering independent of the order in the vector; files
    // with the same source path keep their order there.
    std::stable_sort(same.begin(), same.end(), [](const auto& a, const auto& b) {
      return a.first->GetFilePath().GetFilePath().str() < b.first->GetFilePath().GetFilePath().str();
    });
    // This also runs for a group of one, which gives a file back its plain name once the others it
    // clashed with are gone.
    same.front().first->GetOutputFile().SetFilePath(same.front().second);
    int n = 2;
    for (size_t i = 1; i < same.size(); ++i) {
      CString numbered;
      // The insert both tests and reserves: it fails for a name already held, and n moves on.
      // Since n is not reset within the group, each further file continues after the last number
      // tried.
      do {
        numbered = UFileReplace::GetRenamedFilePath(same.front().second, n++);
      } while (!taken.insert(Folded(numbered)).second);
      same[i].first->GetOutputFile().SetFilePath(numbered);
    }
  }
}

void UOutputFileName::Apply(CMediaFile2* file, const char* folder, ESplitterType type, bool audioOnly, bool vbr) {
  if (!file) return;
  CString prefix = Prefix(folder);
  CPersistFile2& output = file->GetOutputFile();
  CString path;
  if (CFormatTypes::Describe(type).numberedPlayerFiles) {
    // A file that already has a player number keeps its whole path, folder included. Otherwise
    // each repeated Update would use up another number of the sequence.
    if (IsNumberedMp4Name(output.GetFileNameOnly())) return;
    // Numbers whose file is already in the folder, in any letter case, are
    // passed over, so that a counter that started again writes over nothing.
    USHORT number = CZandoroData::UsePspSequence(prefix);
    if (number == 0) return;  // every number is taken
    path = prefix + CZandoroData::PspFileName(number);
  } else if (file->GetMediaSource() == kMediaSourceFile) {
    // The name the output already has wins over the source's, so a name set earlier survives a
    // change of format and only its extension is replaced. The source's name serves the first
    // call, when the output is still empty.
    CString name = output.GetFileNameOnly();
    if (name.IsEmpty()) name = file->GetFilePath().GetFileNameOnly();
    if (name.IsEmpty()) return;
    name = SafeFileName(name);
    path = prefix + UFileUtils::ReplaceExtension(name, GetExtension(type, audioOnly, vbr));
  } else if (file->GetMediaSource() == kMediaSourceDvd) {
    CDvdFileInfo& dvd = file->GetDvdInfo();
    // Chapters are stored from 0 and written from 1; title 0 selects the "vmg" names. Title 2 with
    // chapters 0 to 3 gives "vts_2_cell_1_to_4", and with chapter 0 alone "vts_2_cell_1".
    unsigned title = dvd.GetTitle();
    unsigned first = dvd.GetFirstChapter() + 1u;
    unsigned last = dvd.GetLastChapter() + 1u;
    CString extension = GetExtension(type, audioOnly, vbr);
    CString name;
    if (title != 0 && first == last)
      name.Format("vts_%u_cell_%u.%s", title, first, extension.c_str());
    else if (title != 0)
      name.Format("vts_%u_cell_%u_to_%u.%s", title, first, last, extension.c_str());
    else if (first == last)
      name.Format("vmg_cell_%u.%s", first, extension.c_str());
    else
      name.Format("vmg_cell_%u_to_%u.%s", first, last, extension.c_str());
    path = prefix + name;
  } else {
    // Any other media source keeps the output path it has.
    return;
  }
  output.SetFilePath(path);
}

// CMediaConversionFileNameMonitor

CMediaConversionFileNameMonitor::CMediaConversionFileNameMonitor()
    : mInput(nullptr), mOutput(nullptr), mRealOutput(nullptr), mCreateAlbumFolder(false) {}

// The pointers start as null because being attached belongs to one listener. If they were copied,
// setting the same object later would look like no change and the copy would never be attached.
CMediaConversionFileNameMonitor::CMediaConversionFileNameMonitor(const CMediaConversionFileNameMonitor& other)
    : CListener(other),
      mDirectory(other.mDirectory),
      mInput(nullptr),
      mOutput(nullptr),
      mRealOutput(nullptr),
      mCreateAlbumFolder(other.mCreateAlbumFolder) {}

// The bindings of the target stay as they are, and no name is recomputed here; the new directory
// and switch take effect at the next Update.
CMediaConversionFileNameMonitor& CMediaConversionFileNameMonitor::operator=(
    const CMediaConversionFileNameMonitor& other) {
  if (this == &other) return *this;
  mDirectory = other.mDirectory;
  mCreateAlbumFolder = other.mCreateAlbumFolder;
  return *this;
}

// Detaches from whatever is still bound, so that no broadcaster goes on notifying a destroyed
// listener.
CMediaConversionFileNameMonitor::~CMediaConversionFileNameMonitor() {
  SetInput(nullptr);
  SetOutput(nullptr);
  SetRealOutput(nullptr);
}

// The dying object comes in p. Its pointer has to be dropped here, or a later Update or rebinding
// would reach into a destroyed object.
bool CMediaConversionFileNameMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    Forget(mInput, p);
    Forget(mOutput, p);
    Forget(mRealOutput, p);
  }
  return CListener::ListenToMessage(message, p, q);
}

void CMediaConversionFileNameMonitor::SetInput(CMediaFile2* input) { Rebind(this, mInput, input); }

// Binding alone renames nothing, here as in SetInput: the caller runs Update once both are set, or
// the next announced change does.
void CMediaConversionFileNameMonitor::SetOutput(CMediaOutput2* output) {
  Rebind(this, mOutput, output);
  SetRealOutput(RealOutputOf(output));
}

void CMediaConversionFileNameMonitor::SetRealOutput(CRealOutput* output) { Rebind(this, mRealOutput, output); }

bool CMediaConversionFileNameMonitor::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case COutputType2::kSplitterTypeChanged:
    case CMediaOutput2::kWantsVideoChanged:
    case CMediaOutput2::kWantsAudioChanged:
      Update();
      return true;
    case CRealOutput::kProfileChanged:
      // The profile can only alter the video extension, since GetExtension ignores vbr for audio
      // only. An output with audio and no video therefore keeps its name, though the notification
      // still counts as handled.
      if (!(mOutput && mOutput->GetWantsAudio() && !mOutput->GetWantsVideo())) Update();
      return true;
    default:
      return CListener::Respond(code, sender, value1, value2);
  }
}

void CMediaConversionFileNameMonitor::Update() {
  if (!mInput || !mOutput) return;
  // Album, directory and switch are read anew on each call, but a change to one of them does not
  // trigger a call by itself.
  CString folder = UOutputFileName::GetAlbumFolder(mDirectory, mInput->GetTags().GetAlbum(), mCreateAlbumFolder);
  UOutputFileName::Apply(mInput, folder, mOutput->GetSplitterType(), !mOutput->GetWantsVideo(),
                         mOutput->UseVbrExtension());
}

// CFormatTypeMonitor

bool CFormatTypeMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    Forget(mOutputType, p);
    Forget(mRealOutput, p);
  }
  return CListener::ListenToMessage(message, p, q);
}

// Does not call Update; a derived class that wants the names renewed at once overrides this, as
// the batch monitor does.
void CFormatTypeMonitor::SetOutputType(COutputType2* type) {
  Rebind(this, mOutputType, type);
  SetRealOutput(RealOutputOf(type));
}

void CFormatTypeMonitor::SetRealOutput(CRealOutput* output) { Rebind(this, mRealOutput, output); }

bool CFormatTypeMonitor::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == COutputType2::kSplitterTypeChanged) {
    Update();
    return true;
  }
  if (code == CRealOutput::kProfileChanged) {
    if (!mAudio) Update();
    return true;
  }
  return CListener::Respond(code, sender, value1, value2);
}

// CMediaOutputFileNameMonitor

CString CMediaOutputFileNameMonitor::GetExtension() {
  if (!mOutputType) return "";
  return UOutputFileName::GetExtension(mOutputType->GetSplitterType(), mAudio, mOutputType->UseVbrExtension());
}

void CMediaOutputFileNameMonitor::Update() {
  // An empty name is left empty, as otherwise it would turn into a bare extension. The file is not
  // watched, so whoever set it must clear it with SetFile before the file is destroyed.
  if (!mFile || mFile->GetFileNameOnly().IsEmpty()) return;
  mFile->ReplaceExtension(GetExtension());
}

// CMediaBatchFileNameMonitor

bool CMediaBatchFileNameMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  // Only the list is handled here; the base call that follows drops the output type and the real
  // output.
  if (message == kBroadcasterDyingMessage) Forget(mFiles, p);
  return CFormatTypeMonitor::ListenToMessage(message, p, q);
}

void CMediaBatchFileNameMonitor::SetOutputType(COutputType2* type) {
  CFormatTypeMonitor::SetOutputType(type);
  Update();
}

void CMediaBatchFileNameMonitor::SetFiles(CPersistList* files) {
  Rebind(this, mFiles, files);
  Update();
}

bool CMediaBatchFileNameMonitor::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CPersistList::kItemAddedNotify) {
    // The item is named alone, without touching the others. ItemOf can yield null, hence the test,
    // and Name relies on its callers having checked the output type.
    CMediaFile2* item = ItemOf<CMediaFile2>(reinterpret_cast<CPersistObject*>(value1));
    if (mOutputType && item) Name(item);
    return true;
  }
  return CFormatTypeMonitor::Respond(code, sender, value1, value2);
}

void CMediaBatchFileNameMonitor::Name(CMediaFile2* file) {
  // The null folder is what makes the result a bare file name.
  UOutputFileName::Apply(file, nullptr, mOutputType->GetSplitterType(), mAudio, mOutputType->UseVbrExtension());
}

void CMediaBatchFileNameMonitor::Update() {
  if (!mFiles || !mOutputType) return;
  ForEachItem<CMediaFile2>(*mFiles, [this](CMediaFile2* file) { Name(file); });
}

// CCdTracksFileNameMonitor

CCdTracksFileNameMonitor::CCdTracksFileNameMonitor() : mOutputType(nullptr), mFiles(nullptr) {}

CCdTracksFileNameMonitor::~CCdTracksFileNameMonitor() = default;

bool CCdTracksFileNameMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    Forget(mOutputType, p);
    Forget(mFiles, p);
  }
  return CListener::ListenToMessage(message, p, q);
}

// No real output is bound here, unlike in the other format monitors: tracks take the audio
// extension, which no profile change can alter.
void CCdTracksFileNameMonitor::SetOutputType(COutputType2* type) {
  Rebind(this, mOutputType, type);
  Update();
}

void CCdTracksFileNameMonitor::SetFiles(CPersistList* files) {
  Rebind(this, mFiles, files);
  Update();
}

bool CCdTracksFileNameMonitor::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == COutputType2::kSplitterTypeChanged) {
    Update();
    return true;
  }
  if (code == CPersistList::kItemAddedNotify) {
    UpdateFile(ItemOf<CAudioCdTrack2>(reinterpret_cast<CPersistObject*>(value1)));
    return true;
  }
  return CListener::Respond(code, sender, value1, value2);
}

CString CCdTracksFileNameMonitor::GetExtension() {
  return mOutputType ? UOutputFileName::GetExtension(mOutputType->GetSplitterType(), true, false) : CString();
}

void CCdTracksFileNameMonitor::UpdateFile(CAudioCdTrack2* track) {
  if (!track) return;
  // Track numbers are stored from 0. The zero put before numbers below 10 keeps names in track
  // order when sorted as text: 0 gives "track01", 9 gives "track10". Any name the track had before
  // is overwritten.
  unsigned number = track->GetTrackNumber() + 1u;
  CString name;
  name.Format(number < 10 ? "track0%u.%s" : "track%u.%s", number, GetExtension().c_str());
  track->GetOutputFile().SetFilePath(name);
}

void CCdTracksFileNameMonitor::Update() {
  if (!mFiles || !mOutputType) return;
  ForEachItem<CAudioCdTrack2>(*mFiles, [this](CAudioCdTrack2* track) { UpdateFile(track); });
}

// CSonquill2Monitor

void CSonquill2Monitor::Update(CSonquillData& data) {
  // The first splitter id of the input decides: MPEG-1 input goes to WAV, everything else to MP3.
  bool mpeg1 = data.GetInput().GetSplitterId(0) == MediaFilterIds::kMpeg1Splitter;
  ESplitterType target = mpeg1 ? kSplitterWav : kSplitterMp3;
  CMediaOutput2& output = data.GetMediaOutput();
  // The display name of the audio output is cleared only when the type really changes, so a
  // repeated call leaves it alone.
  if (output.GetSplitterType() != target) {
    output.GetAudioOutput(0).SetDisplayName("");
    output.SetSplitterType(target);
  }
  // The path is rebuilt on every call from the input's full path, so the result lies beside the
  // input and replaces any path set before.
  data.GetFilePath().SetFilePath(
      UFileUtils::ReplaceExtension(data.GetInput().GetFilePath().GetFilePath(), mpeg1 ? "wav" : "mp3"));
}
