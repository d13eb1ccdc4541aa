/*
 * Holds the record of one source media file: creating, copying, storing and closing it, and naming
 * its format for display. The name comes from the filter ids in the record, looked up first by the
 * source filter and then by the first splitter. The setters pass a new value through validation
 * and carry a change code, while copying, loading and part of closing write the fields directly.
 * Once slices exist, they decide the length to convert instead of the file's duration.
 */
#include "mediamodel/MediaFile2.h"

#include <cstring>

#include "mediamodel/MediaFilterIds.h"

IMPLEMENT_PERSISTENT_CLASS(CMediaFile2, CMediaStream, kType)

namespace {

// The lower-case text behind the last point of the path's file name.
CString LowerExtension(const CString& path) {
  // A point before the last separator belongs to a folder: "a.b/clip" gives the empty text, while
  // "a.b/clip.MP4" gives "mp4". A name ending in a point also gives the empty text.
  const std::string& text = path.str();
  const size_t point = text.rfind('.');
  const size_t separator = text.find_last_of("/\\");
  if (point == std::string::npos || (separator != std::string::npos && point < separator)) return CString();
  CString extension(text.substr(point + 1));
  extension.MakeLower();
  return extension;
}

bool IsOneOf(const CString& text, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    if (text == t) return true;
  return false;
}

// Expects the extension in lower case, since the comparisons are against lower-case texts. An
// unknown or empty extension falls through to the MOV names.
const char* QuickTimeType(const CString& extension, bool hasVideo) {
  if (extension == "sd2") return "SD2 Audio";
  if (IsOneOf(extension, {"aif", "aiff", "aifc"})) return "AIFF Audio";
  if (IsOneOf(extension, {"3gp", "3gpp", "3g2", "3gp2"})) return hasVideo ? "3GPP Video" : "3GPP Audio";
  if (IsOneOf(extension, {"mp4", "m4v", "m4a", "m4b"})) return hasVideo ? "MPEG-4 Video" : "MPEG-4 Audio";
  if (extension == "gif") return "GIF";
  if (IsOneOf(extension, {"flc", "fli"})) return "FLIC Animation";
  return hasVideo ? "MOV Video" : "MOV Audio";
}

// Points to the filter id instead of holding a copy, so an id must outlive the tables. Formats
// whose name does not depend on video repeat the same text.
struct FilterName {
  const GUID* filter;
  const char* withVideo;
  const char* withoutVideo;
};

using namespace MediaFilterIds;

constexpr FilterName kSourceNames[] = {
    {&kAsfReader, "WM Video", "WM Audio"},
    {&kNetShowSource, "ASF Video", "ASF Audio"},
    {&kAudioCdReader, "Audio CD Track", "Audio CD Track"},
    {&kCoreFlacSource, "FLAC Audio", "FLAC Audio"},
    {&kApeDecoder, "Monkey Audio", "Monkey Audio"},
    {&kMpcDecoder, "MPEG Plus Audio", "MPEG Plus Audio"},
    {&kOptimFrogDecoder, "OptimFROG Audio", "OptimFROG Audio"},
    {&kTtaDecoder, "TTA Audio", "TTA Audio"},
};

// The MPEG-1 splitter is decided apart (by the audio decoder).
constexpr FilterName kSplitterNames[] = {
    {&kWavParser, "WAV Audio", "WAV Audio"},
    {&kShnDecoder, "SHN Audio", "SHN Audio"},
    {&kRealMediaSplitter, "RealMedia", "RealAudio"},
    {&kMatroskaSplitter, "Matroska Video", "Matroska Audio"},
    {&kOggSplitter, "OGG Media Video", "OGG Audio"},
    {&kAc3Splitter, "AC-3 Audio", "AC-3 Audio"},
    {&kElecardMpeg2Splitter, "MPEG-2 Video", "MPEG Audio"},
    {&kMainConceptMpeg2Splitter, "MPEG-2 Video", "MPEG Audio"},
    {&kPixelaMpeg2Splitter, "MPEG-2 Video", "MPEG Audio"},
    {&kMpeg2Splitter, "MPEG-2 Video", "MPEG Audio"},
    {&kMpeg2Demultiplexer, "MPEG-2 Video", "MPEG Audio"},
    {&kMpeg4Splitter3ivx, "MPEG-4 Video", "MPEG-4 Video"},
    {&kDvSplitter, "DV Video", "DV Video"},
    {&kAviSplitter, "AVI Video", "AVI Audio"},
};

// The array's size is deduced from the table, so a new row needs no end mark or count. Ids are
// compared by value, the first match wins, and null means the filter is not listed.
template <size_t N>
const FilterName* FindName(const FilterName (&names)[N], const GUID& filter) {
  for (const FilterName& name : names)
    if (*name.filter == filter) return &name;
  return nullptr;
}

}  // namespace

CMediaFile2::CMediaFile2()
    : mMediaSource(kMediaSourceFile),
      mFileSourceId(GUID_NULL),
      mSplitterIds{GUID_NULL, GUID_NULL, GUID_NULL, GUID_NULL},
      mChainSplitter(false),
      mDuration(0),
      mSlices(true) {}

// The splitter ids are listed one by one because an array member cannot be initialised from
// another array. If kSplitterCount grows, this list must grow too, or the added ids would be
// zeroed instead of copied. A new field also belongs in operator=, SaveSelf and LoadSelf.
CMediaFile2::CMediaFile2(const CMediaFile2& other)
    : CMediaStream(other),
      mFilePath(other.mFilePath),
      mMediaSource(other.mMediaSource),
      mDvdInfo(other.mDvdInfo),
      mOutputFile(other.mOutputFile),
      mFileSourceId(other.mFileSourceId),
      mSplitterIds{other.mSplitterIds[0], other.mSplitterIds[1], other.mSplitterIds[2], other.mSplitterIds[3]},
      mChainSplitter(other.mChainSplitter),
      mDuration(other.mDuration),
      mSlices(other.mSlices) {}

CMediaFile2& CMediaFile2::operator=(const CMediaFile2& other) {
  if (this == &other) return *this;
  CMediaStream::operator=(other);
  mFilePath = other.mFilePath;
  mMediaSource = other.mMediaSource;
  mDvdInfo = other.mDvdInfo;
  mOutputFile = other.mOutputFile;
  mFileSourceId = other.mFileSourceId;
  for (int i = 0; i < kSplitterCount; ++i) mSplitterIds[i] = other.mSplitterIds[i];
  mChainSplitter = other.mChainSplitter;
  mDuration = other.mDuration;
  mSlices = other.mSlices;
  return *this;
}

CMediaFile2::~CMediaFile2() = default;

// Each tag written here is read again by LoadSelf, so the two must change together. The media
// source goes out as a LONG and comes back through LoadEnum.
void CMediaFile2::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaStream::SaveSelf(key, storage);
  storage.Save(kFileSourceIdTag, mFileSourceId);
  for (int i = 0; i < kSplitterCount; ++i) storage.Save(kSplitterIdTags[i], mSplitterIds[i]);
  storage.Save(kChainSplitterTag, mChainSplitter);
  storage.Save(kDurationTag, mDuration);
  storage.Save(kMediaSourceTag, static_cast<LONG>(mMediaSource));
  mDvdInfo.Save(kDvdInfoTag, storage);
  mFilePath.Save(kFilePathTag, storage);
  mOutputFile.Save(kOutputFileTag, storage);
  mSlices.Save(kSlicesTag, storage);
}

// Values go straight into the fields, past the Validate and SideEffect methods that the setters
// use.
void CMediaFile2::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaStream::LoadSelf(key, storage);
  storage.Load(kFileSourceIdTag, mFileSourceId);
  for (int i = 0; i < kSplitterCount; ++i) storage.Load(kSplitterIdTags[i], mSplitterIds[i]);
  storage.Load(kChainSplitterTag, mChainSplitter);
  storage.Load(kDurationTag, mDuration);
  LoadEnum(storage, kMediaSourceTag, mMediaSource);
  mDvdInfo.Load(kDvdInfoTag, storage);
  mFilePath.Load(kFilePathTag, storage);
  mOutputFile.Load(kOutputFileTag, storage);
  mSlices.Load(kSlicesTag, storage);
}

// Slices of 0 to 10 and 20 to 25 seconds in a 60 second file give 15; without slices the result is
// 60. Null entries add nothing.
double CMediaFile2::GetConversionDuration() {
  if (GetSliceCount() == 0) return mDuration;
  double total = 0;
  for (int i = 0; i < GetSliceCount(); ++i)
    if (CSliceDuration2* slice = GetSliceAt(i)) total += slice->GetEnd() - slice->GetStart();
  return total;
}

void CMediaFile2::Close() {
  CMediaStream::Close();
  mFilePath.SetFilePath("");
  mOutputFile.SetFilePath("");
  // The filter ids are cleared directly, so their setters and side effects do not run, unlike
  // those of the values set below.
  mFileSourceId = GUID_NULL;
  for (GUID& id : mSplitterIds) id = GUID_NULL;
  SetChainSplitter(false);
  SetDuration(0.0);
  SetEstimatedSize(0);
  SetStatus(kProcessWaiting);
  // Running from the last index down keeps the indexes still to be visited valid while the list
  // shrinks.
  for (int i = GetSliceCount() - 1; i >= 0; --i) DeleteSliceAt(i);
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaFile2, MediaSource, EMediaSource, EMediaSource, mMediaSource, kMediaSourceChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaFile2, FileSourceId, GUID, const GUID&, mFileSourceId, kFileSourceIdChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaFile2, ChainSplitter, bool, bool, mChainSplitter, kChainSplitterChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaFile2, Duration, double, double, mDuration, kDurationChanged)

GUID CMediaFile2::ValidateSplitterId(const GUID& id, int) { return id; }
void CMediaFile2::SideEffectSplitterIdChanged(int) {}

// The result refers to the stored id, so a later change of that splitter shows through a reference
// that the caller kept.
const GUID& CMediaFile2::GetSplitterId(int index) const {
  if (index < 0 || index >= kSplitterCount) return GUID_NULL;
  return mSplitterIds[index];
}

// Written out by hand because the property takes an index, which is also added to the change code.
// The side effect runs only after StoreProperty has reported success.
bool CMediaFile2::SetSplitterId(const GUID& id, int index) {
  if (index < 0 || index >= kSplitterCount) return false;
  if (!StoreProperty(*this, mSplitterIds[index], ValidateSplitterId(id, index), kSplitterIdChanged + index))
    return false;
  SideEffectSplitterIdChanged(index);
  return true;
}

// The source filter is asked first, and only an id that names no format leads on to the splitter.
// Just the first splitter counts. A QuickTime source with "clip.M4A" and no video gives "m4a" and
// so "MPEG-4 Audio".
CString CMediaFile2::GetFileType() {
  const bool hasVideo = HasVideo();
  if (mFileSourceId == kQuickTimeDecoder) return QuickTimeType(LowerExtension(mFilePath.GetFilePath()), hasVideo);
  if (const FilterName* name = FindName(kSourceNames, mFileSourceId))
    return hasVideo ? name->withVideo : name->withoutVideo;
  const GUID& splitter = mSplitterIds[0];
  if (splitter == kMpeg1Splitter) {
    if (hasVideo) return "MPEG-1 Video";
    // By the first audio track's decoder, whichever track is chosen.
    CAudioTrack* audio = GetAudioTrack(0);
    // Without video or an audio track there is no decoder to tell MP3 from other MPEG audio, so
    // the name stays empty.
    if (!audio) return CString();
    return audio->GetDecoder() == kMp3Decoder ? "MP3 Audio" : "MPEG Audio";
  }
  if (const FilterName* name = FindName(kSplitterNames, splitter))
    return hasVideo ? name->withVideo : name->withoutVideo;
  return CString();
}

// No position is given here, so callers must add slices in time order; AddSliceAtTime inserts by
// index where that matters.
void CMediaFile2::AddSlice(CSliceDuration2* slice) { mSlices.Add(slice); }
void CMediaFile2::RemoveSlice(CSliceDuration2* slice) { mSlices.Remove(slice); }

// This getter can change the file: on an empty list it adds a slice, and GetConversionDuration
// then sums slices instead of returning the duration.
CSliceDuration2* CMediaFile2::GetSlice() {
  if (GetSliceCount() == 0) {
    CSliceDuration2* slice = new CSliceDuration2;
    slice->SetMax(mDuration);
    AddSlice(slice);
  }
  return GetSliceAt(0);
}
