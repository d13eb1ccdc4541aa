#include "studioui/runtime/OutputFileName.h"

#include <cstring>

#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/DeviceFolders.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/ZandoroData.h"
#include "winkit/FileUtils.h"

namespace {

// The binding rule every watched field follows.
template <typename T>
void Rebind(CListener* monitor, T*& field, T* object) {
  if (field == object) return;
  if (field) field->RemoveListener(monitor);
  field = object;
  if (field) field->AddListener(monitor);
}

// A watched object that is being destroyed is forgotten.
template <typename T>
void Forget(T*& field, const void* dying) {
  if (field && static_cast<const CBroadcaster*>(field) == dying) field = nullptr;
}

CRealOutput* RealOutputOf(COutputType2* type) {
  return type && type->IsInstanceOf(CMediaOutput2::kType) ? &static_cast<CMediaOutput2*>(type)->GetRealOutput()
                                                          : nullptr;
}

// The object as an item of the class, or null.
template <typename T>
T* ItemOf(CPersistObject* object) {
  return object && object->IsInstanceOf(T::kType) ? static_cast<T*>(object) : nullptr;
}

template <typename T, typename Step>
void ForEachItem(CPersistList& list, Step step) {
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (T* item = ItemOf<T>(static_cast<CPersistObject*>(list.GetAt(i)))) step(item);
}

CString Prefix(const char* folder) { return UDataPath::AsFolder(folder ? folder : ""); }

}  // namespace

// UOutputFileName

CString UOutputFileName::GetExtension(ESplitterType type, bool audioOnly, bool vbr) {
  CFormatType* row = CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(type) : nullptr;
  if (!row) return "";
  return audioOnly ? row->GetAudioExtension() : row->GetVideoExtension(vbr);
}

bool UOutputFileName::IsNumberedMp4Name(const char* name) {
  if (!name || std::strlen(name) != 12 || std::strncmp(name, "M4V", 3) != 0 || std::strcmp(name + 8, ".MP4") != 0)
    return false;
  ULONG number = 0;
  for (int i = 3; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    number = number * 10 + static_cast<ULONG>(name[i] - '0');
  }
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
  if (name.IsEmpty()) return folder;
  return UDataPath::Join(folder, name);
}

void UOutputFileName::Apply(CMediaFile2* file, const char* folder, ESplitterType type, bool audioOnly, bool vbr) {
  if (!file) return;
  CString prefix = Prefix(folder);
  CPersistFile2& output = file->GetOutputFile();
  CString path;
  if (type == kSplitterffMpeg4Psp) {
    if (IsNumberedMp4Name(output.GetFileNameOnly())) return;
    // Numbers whose file is already in the folder, in any letter case, are
    // passed over, so that a counter that started again writes over nothing.
    USHORT number = CZandoroData::UsePspSequence(prefix);
    if (number == 0) return;  // every number is taken
    path = prefix + CZandoroData::PspFileName(number);
  } else if (file->GetMediaSource() == kMediaSourceFile) {
    CString name = output.GetFileNameOnly();
    if (name.IsEmpty()) name = file->GetFilePath().GetFileNameOnly();
    if (name.IsEmpty()) return;
    name = SafeFileName(name);
    path = prefix + UFileUtils::ReplaceExtension(name, GetExtension(type, audioOnly, vbr));
  } else if (file->GetMediaSource() == kMediaSourceDvd) {
    CDvdFileInfo& dvd = file->GetDvdInfo();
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
    return;
  }
  output.SetFilePath(path);
}

// CMediaConversionFileNameMonitor

CMediaConversionFileNameMonitor::CMediaConversionFileNameMonitor()
    : mInput(nullptr), mOutput(nullptr), mRealOutput(nullptr), mCreateAlbumFolder(false) {}

CMediaConversionFileNameMonitor::CMediaConversionFileNameMonitor(const CMediaConversionFileNameMonitor& other)
    : CListener(other),
      mDirectory(other.mDirectory),
      mInput(nullptr),
      mOutput(nullptr),
      mRealOutput(nullptr),
      mCreateAlbumFolder(other.mCreateAlbumFolder) {}

CMediaConversionFileNameMonitor& CMediaConversionFileNameMonitor::operator=(
    const CMediaConversionFileNameMonitor& other) {
  if (this == &other) return *this;
  mDirectory = other.mDirectory;
  mCreateAlbumFolder = other.mCreateAlbumFolder;
  return *this;
}

CMediaConversionFileNameMonitor::~CMediaConversionFileNameMonitor() {
  SetInput(nullptr);
  SetOutput(nullptr);
  SetRealOutput(nullptr);
}

bool CMediaConversionFileNameMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    Forget(mInput, p);
    Forget(mOutput, p);
    Forget(mRealOutput, p);
  }
  return CListener::ListenToMessage(message, p, q);
}

void CMediaConversionFileNameMonitor::SetInput(CMediaFile2* input) { Rebind(this, mInput, input); }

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
      if (!(mOutput && mOutput->GetWantsAudio() && !mOutput->GetWantsVideo())) Update();
      return true;
    default:
      return CListener::Respond(code, sender, value1, value2);
  }
}

void CMediaConversionFileNameMonitor::Update() {
  if (!mInput || !mOutput) return;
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
  if (!mFile || mFile->GetFileNameOnly().IsEmpty()) return;
  mFile->ReplaceExtension(GetExtension());
}

// CMediaBatchFileNameMonitor

bool CMediaBatchFileNameMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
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
    CMediaFile2* item = ItemOf<CMediaFile2>(reinterpret_cast<CPersistObject*>(value1));
    if (mOutputType && item) Name(item);
    return true;
  }
  return CFormatTypeMonitor::Respond(code, sender, value1, value2);
}

void CMediaBatchFileNameMonitor::Name(CMediaFile2* file) {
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
  bool mpeg1 = data.GetInput().GetSplitterId(0) == MediaFilterIds::kMpeg1Splitter;
  ESplitterType target = mpeg1 ? kSplitterWav : kSplitterMp3;
  CMediaOutput2& output = data.GetMediaOutput();
  if (output.GetSplitterType() != target) {
    output.GetAudioOutput(0).SetDisplayName("");
    output.SetSplitterType(target);
  }
  data.GetFilePath().SetFilePath(
      UFileUtils::ReplaceExtension(data.GetInput().GetFilePath().GetFilePath(), mpeg1 ? "wav" : "mp3"));
}
