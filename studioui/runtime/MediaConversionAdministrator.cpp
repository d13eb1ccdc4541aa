/*
 * Carries one media item from its input to the saved file along one of three routes: a DirectShow
 * graph, a plain file copy, or a graph whose temporary result an export thread then turns into the
 * final file. A run starts with checks that also wipe the state of the last run, and it ends in a
 * single place that stores the outcome and then broadcasts it. Graph notifications and worker
 * messages do little more than stop the graph, set flags and post a deferred call, so the item
 * ends after the sender's own call has returned. The identity of a file already standing at the
 * output path is taken before the run writes, and the clean-up after a failure compares against
 * it.
 */
#include "studioui/runtime/MediaConversionAdministrator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/VideoTrack.h"
#include "platform/mfc/Dialogs.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sync.h"
#include "platform/win32/ticks.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/FileUtils.h"
#include "corekit/persist/StringBuffer.h"

namespace {

// EC_QUALITY_CHANGE and EC_CLOCK_CHANGED.
constexpr LONG kQualityChangeEvent = 11;
constexpr LONG kClockChangedEvent = 13;
// Guards a wait for a cancelled worker; a worker that is cancelled ends far sooner.
constexpr DWORD kStopGuard = 600000;

// A null pointer is treated as an empty string, so two missing names compare as equal.
CString Lower(const char* text) {
  CString lower(text ? text : "");
  lower.MakeLower();
  return lower;
}

// Device and inode together name a file on disk whatever path leads to it. The two numbers mean
// something only when exists is true.
struct SFileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// A null path, an empty one and one that stat refuses all come back with exists false. Because
// stat follows symbolic links, a link and its target give the same identity.
SFileIdentity IdentityOf(const char* path) {
  SFileIdentity id;
  struct stat st;
  if (path && *path && ::stat(path, &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

}  // namespace

// The switch has no default; kNone and kUnknown leave it by break and share the general text at
// the end.
const char* ConversionFailureText(EConversionFailure failure) {
  switch (failure) {
    case EConversionFailure::kUnreadable:
      return "the file could not be read";
    case EConversionFailure::kVanished:
      return "the file vanished";
    case EConversionFailure::kNoSpace:
      return "not enough space on the player";
    case EConversionFailure::kFolder:
      return "the player's folder cannot be written";
    case EConversionFailure::kNoEncoder:
      return "no encoder for the player's rule";
    case EConversionFailure::kCancelled:
      return "cancelled";
    case EConversionFailure::kSkipped:
      return "skipped";
    case EConversionFailure::kNone:
    case EConversionFailure::kUnknown:
      break;
  }
  return "the conversion failed";
}

// S_OK and any failure code not listed both give kUnknown, so callers have to tell "no error" from
// "unnamed error" by looking at the code itself.
EConversionFailure ConversionFailureOf(HRESULT code) {
  switch (code) {
    case HRESULT_FROM_WIN32(ERROR_DISK_FULL):
    case HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL):
      return EConversionFailure::kNoSpace;
    case HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED):
    case HRESULT_FROM_WIN32(ERROR_WRITE_PROTECT):
    case HRESULT_FROM_WIN32(ERROR_WRITE_FAULT):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
      return EConversionFailure::kFolder;
    case HRESULT_FROM_WIN32(ERROR_READ_FAULT):
      return EConversionFailure::kUnreadable;
    default:
      return EConversionFailure::kUnknown;
  }
}

// CMediaWriterAdministrator2

ULONG CMediaWriterAdministrator2::GetBitrate() {
  CFileOutputFilters2* set = GetFileOutputFilters();
  return set ? set->GetBitrate() : 0;
}

// The cast gives null both before a set exists and when the set is of another kind, so GetBitrate
// falls back to 0 and the path getters to an empty string.
CFileOutputFilters2* CMediaWriterAdministrator2::GetFileOutputFilters() const {
  return dynamic_cast<CFileOutputFilters2*>(mProcessingOutputFilters);
}

// Copies the output model into the flat settings that the filter set takes. Audio and video output
// number 0 are the ones used. The input side is added by the conversion class, which calls this
// first and then fills in the rest.
void CMediaWriterAdministrator2::FillOutputSettings(COutputSettings& settings) {
  ESplitterType type = mMediaOutput.GetSplitterType();
  CAudioOutput2& audio = mMediaOutput.GetAudioOutput(0);
  CVideoOutput2& video = mMediaOutput.GetVideoOutput(0);
  // The device is looked up by container type and display name together. Without a codec catalog
  // the name is left empty.
  const char* audioDevice =
      CAudioCodecsInfo::sInfo ? CAudioCodecsInfo::sInfo->GetDeviceName(type, audio.GetDisplayName()) : "";
  const char* videoDevice =
      CVideoCodecsInfo::sInfo ? CVideoCodecsInfo::sInfo->GetDeviceName(type, video.GetDisplayName()) : "";

  settings.splitterType = type;
  settings.tvType = mMediaOutput.GetTvType();
  settings.loop = mMediaOutput.GetLoop();
  settings.audio.mode = audio.GetAudioMode();
  settings.audio.complexity = audio.GetComplexity();
  settings.SetAudioCodec(audio.GetDisplayName(), audioDevice);
  settings.audio.remux = audio.GetRemux();
  settings.audio.keepSettings = audio.GetAutoSettings();
  settings.audio.sampleRate = audio.GetAudioInfo().GetSampleRate();
  settings.audio.channelCount = audio.GetAudioInfo().GetChannel();
  settings.audio.bitsPerSample = audio.GetAudioInfo().GetBitsPerSample();
  settings.audio.qualityMode = audio.GetEncoderControl();
  settings.audio.bitrate = audio.GetBitrate();
  settings.audio.quality = audio.GetQuality();
  settings.audio.regulateTimecode = audio.GetRegulateTimecode();
  settings.wmVersion = static_cast<short>(mMediaOutput.GetWmOutput().GetVersion());
  settings.wmProfile = mMediaOutput.GetWmOutput().GetProfile();
  settings.realAudience = mMediaOutput.GetRealOutput().GetProfile();
  settings.file.path = mSaveFile.GetFilePath();
  settings.file.autoNaming = mSaveFile.GetAutoNaming();
  settings.file.option = mSaveFile.GetFileReplace();
  settings.video.mode = video.GetVideoMode();
  settings.video.complexity = video.GetComplexity();
  settings.SetVideoCodec(video.GetDisplayName(), videoDevice);
  settings.video.remux = video.GetRemux();
  settings.video.settings = video.GetSettings();
  settings.video.qualityMode = video.GetEncoderControl();
  settings.video.bitrate = video.GetBitrate();
  settings.video.quality = video.GetQuality();
  settings.video.keyFrame = video.GetKeyFrame();
  settings.video.latency = video.GetLatency();
  settings.video.keepSize = video.GetKeepSize();
  settings.video.width = video.GetVideoInfo().GetWidth();
  settings.video.height = video.GetVideoInfo().GetHeight();
  settings.video.keepFrameRate = video.GetKeepFrameRate();
  settings.video.greyScale = video.GetGreyScale();
  settings.video.frameRate = video.GetVideoInfo().GetFrameRate();
  settings.video.regulateTimecode = video.GetRegulateTimecode();
  // The aspect ratios and the scaling come from mAspectRatio, not from the video output;
  // SetMediaFile fills that from the input's first video track.
  settings.video.inputAspectRatio = mAspectRatio.GetInput();
  settings.video.outputAspectRatio = mAspectRatio.GetOutput();
  settings.video.scaling = mAspectRatio.GetScaling();
}

bool CMediaWriterAdministrator2::CreateProcessingOutputFilters() {
  auto* set = new CFileOutputFilters2(mGraph);
  mProcessingOutputFilters = set;
  COutputSettings settings;
  FillOutputSettings(settings);
  set->SetSettings(settings);
  set->SetWantsAudio(WantsAudio());
  set->SetWantsVideo(WantsVideo());
  set->SetFilePrompter(mFilePrompter);
  return true;
}

// CMediaConversionAdministrator2

CMediaConversionAdministrator2::CMediaConversionAdministrator2()
    : mWatch(this, &CMediaConversionAdministrator2::OnWatch, false),
      mWorkerEnd([this] { OnWorkerEnded(); }),
      mStallTick(this, &CMediaConversionAdministrator2::OnStalled, true),
      mGraphEnd([this] { OnGraphEnded(); }) {
  // Both workers report their end through ListenToMessage, which is why the object listens to them
  // for its whole life.
  mExportThread.AddListener(this);
  mCopyThread.AddListener(this);
}

CMediaConversionAdministrator2::~CMediaConversionAdministrator2() {
  // Pending calls go first, because the message loop further down would otherwise still deliver
  // them to an object being destroyed. Broadcasting is then switched off before the cancel, so
  // that the workers' ends are not reported here either.
  ForgetPendingEnds();
  // A running worker must not outlive its object.
  mCopyThread.StopBroadcasting();
  mExportThread.StopBroadcasting();
  if (mCopyThread.IsRunning()) mCopyThread.Cancel();
  if (mExportThread.IsRunning()) mExportThread.Cancel();
  win32::RunMessageLoopUntil([this] { return !mCopyThread.IsRunning() && !mExportThread.IsRunning(); }, kStopGuard);
  mExportThread.RemoveListener(this);
  mCopyThread.RemoveListener(this);
}

// Taking a new file also drops what belonged to the last one: the retry flag, the recorded start
// size and the path converted ahead. Values of that kind for the new file must therefore be set
// after this call, or they are lost.
void CMediaConversionAdministrator2::SetMediaFile(const CMediaFile2& file) {
  mRetry = false;
  mSourceSizeAtStart = -1;
  mConvertedFile.Empty();
  mInputFile = file;
  if (mInputFile.GetVideoTrackCount() > 0 && mInputFile.GetVideoTrack(0))
    SetAspectRatio(mInputFile.GetVideoTrack(0)->GetAspectRatio());
}

// The monitor gets the same duration, so the stall watch and the played range do not drift apart.
void CMediaConversionAdministrator2::SetDuration(const CDuration& duration) {
  mDuration = duration;
  mGraphMonitor.SetDuration(mDuration.GetDuration());
}

// Names are compared first without regard to case, which also works when neither file exists.
// Differing names still match if both exist with one device and inode, as with a hard or symbolic
// link.
bool CMediaConversionAdministrator2::IsSameFile(const char* first, const char* second) {
  if (Lower(first) == Lower(second)) return true;
  SFileIdentity a = IdentityOf(first), b = IdentityOf(second);
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// Writing onto the input is refused unless the save mode renames the output. A refusal fills
// mErrorText but sets no failure, so GetFailure answers kUnknown. The message box holds the caller
// until the user closes it.
bool CMediaConversionAdministrator2::CheckFilePath() {
  const CString& input = mInputFile.GetFilePath().GetFilePath();
  const CString& output = mSaveFile.GetFilePath();
  if (!IsSameFile(input, output) || mSaveFile.GetFileReplace() == kFileReplaceRename) return true;
  CString text;
  text.Format(kSameFileText, static_cast<const char*>(Lower(input)));
  mErrorText = text;
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// A negative free-space figure counts as unknown and is replaced by kUnknownFreeSpace. The
// comparison is strict: with 1000 bytes free a need of 1000 fails and 999 passes, and a need of 0
// still asks for at least one free byte.
bool CMediaConversionAdministrator2::HasEnoughSpace(LONGLONG bytes) {
  CString folder = mSaveFile.GetPathOnly();
  LONGLONG free = GetFreeSpace(UDataPath::AsFolder(folder));
  if (free < 0) free = kUnknownFreeSpace;
  return free > bytes;
}

LONGLONG CMediaConversionAdministrator2::GetFreeSpace(const char* folder) {
  return UDirectoryUtils::GetFreeDiskSpace(folder);
}

// The estimate is in units of 1024 bytes, so 5 gives 5120. It is widened before the multiplication
// because 4194304 units already make 4294967296 bytes, one more than 32 bits can hold.
LONGLONG CMediaConversionAdministrator2::GetNeededSpace() {
  ULONG kb = mInputFile.GetEstimatedSize();
  if (kb) return static_cast<LONGLONG>(kb) * 1024;
  // No estimate could be made: the output is taken to be as large as the input.
  LONGLONG size = UFileUtils::GetFileSize(mInputFile.GetFilePath().GetFilePath());
  return size > 0 ? size : 0;
}

// More than a test: it cancels pending ends and resets the outcome, the error code and the text
// before checking anything. Calling it in the middle of a run would wipe that run's state.
bool CMediaConversionAdministrator2::CanStart() {
  ForgetPendingEnds();
  mFinished = false;
  mSucceeded = false;
  mWorkerEnded = false;
  mAbortPending = false;
  mFailure = EConversionFailure::kNone;
  mErrorCode = S_OK;
  mErrorText.Empty();
  const CString& source = mInputFile.GetFilePath().GetFilePath();
  // This is the baseline for SourceShrank. A size recorded earlier wins over the present one: if
  // 1000 bytes were recorded and the file now has 800, the baseline stays 1000 and the cut is
  // noticed.
  mSourceSize = mSourceSizeAtStart >= 0 ? mSourceSizeAtStart : UFileUtils::GetFileSize(source);
  if (!UFileUtils::FileExist(source)) {
    SetFailure(EConversionFailure::kVanished);
    return false;
  }
  if (!mCopyFile && !HasEnoughSpace(GetNeededSpace())) {
    SetFailure(EConversionFailure::kNoSpace);
    return false;
  }
  if (!CheckFilePath()) return false;
  // For a copy the space test follows the path test, so a file aimed at itself is reported as such
  // and not as lack of space. An unknown size counts as 0.
  if (mCopyFile && !HasEnoughSpace(mSourceSize < 0 ? 0 : mSourceSize)) {
    SetFailure(EConversionFailure::kNoSpace);
    return false;
  }
  return true;
}

// Chooses the route. A plain copy takes the input itself, a file converted ahead is copied in its
// place, and otherwise the base class builds and runs the graph.
bool CMediaConversionAdministrator2::CreateAndPlay() {
  if (!CanStart()) return false;
  if (mCopyFile) return StartCopy(mInputFile.GetFilePath().GetFilePath());
  if (mConvertedFile.IsEmpty()) return CMediaWriterAdministrator2::CreateAndPlay();
  // What was converted ahead must fit as it is.
  const LONGLONG size = UFileUtils::GetFileSize(mConvertedFile);
  if (!HasEnoughSpace(size < 0 ? 0 : size)) {
    SetFailure(EConversionFailure::kNoSpace);
    return false;
  }
  return StartCopy(mConvertedFile);
}

// The file standing at the output path must be remembered before the copy starts; afterwards the
// copy's own file would be taken for one that was there before.
bool CMediaConversionAdministrator2::StartCopy(const CString& from) {
  RememberPriorOutput();
  mCopyThread.Reset();
  mCopyThread.SetPrompter(mFilePrompter);
  mCopyThread.AddJob(from, mSaveFile.GetFilePath(), mSaveFile.GetFileReplace());
  // What was converted ahead is the run's own and goes after this copy.
  if (!mCopyFile && from == mConvertedFile) mCopyThread.GetJob(0)->SetMayMove(true);
  // Zero marks a run that has not ended, and GetConversionTime answers 0 until ReachStop fills it.
  mStopTime = 0;
  StartProgress();
  mStart = ::timeGetTime();
  return mCopyThread.Execute(0);
}

// The first cause stays. When ConnectOutput has noted kNoEncoder, a later Finish with kUnknown
// does not blur it. CanStart clears the field for the next run.
void CMediaConversionAdministrator2::SetFailure(EConversionFailure failure) {
  if (mFailure == EConversionFailure::kNone) mFailure = failure;
}

// Looks from the most exact source to the vaguest: the noted cause, then the graph's error code,
// then the bare presence of an error text, which gives kUnknown.
EConversionFailure CMediaConversionAdministrator2::GetFailure() const {
  if (mFailure != EConversionFailure::kNone) return mFailure;
  if (FAILED(mErrorCode)) return ConversionFailureOf(mErrorCode);
  return mErrorText.IsEmpty() ? EConversionFailure::kNone : EConversionFailure::kUnknown;
}

// Without a positive baseline nothing can be said and the answer is false. A file that has grown
// is no cut. A negative size, which stands for unknown elsewhere here, lies below any baseline and
// counts as one.
bool CMediaConversionAdministrator2::SourceShrank() {
  if (mSourceSize <= 0) return false;
  return UFileUtils::GetFileSize(mInputFile.GetFilePath().GetFilePath()) < mSourceSize;
}

// A read failure is looked at before a write error, so the source is blamed if the job reports
// both. Write errors pass through the same table as graph errors, so a full disk gives kNoSpace on
// either route.
EConversionFailure CMediaConversionAdministrator2::CopyFailure() const {
  CFileCopyJob* job = mCopyThread.GetJobCount() > 0 ? mCopyThread.GetJob(0) : nullptr;
  if (!job) return EConversionFailure::kUnknown;
  if (job->GetReadFailed()) return EConversionFailure::kUnreadable;
  if (job->GetWriteError()) return ConversionFailureOf(HRESULT_FROM_WIN32(win32::Win32ErrorOf(job->GetWriteError())));
  return EConversionFailure::kUnknown;
}

void CMediaConversionAdministrator2::DiscardOutput() {
  if (mSucceeded) return;
  CString written;
  if (Copies()) {
    // A copy cut short leaves nothing itself; one that completed before the
    // item ended is taken back.
    CFileCopyJob* job = mCopyThread.GetJobCount() > 0 ? mCopyThread.GetJob(0) : nullptr;
    // While the copy still runs its result is not settled, so nothing is touched.
    if (!job || mCopyThread.IsRunning()) return;
    written = job->GetCopiedPath();
  } else {
    // The filter set knows the name really written; the requested path stands in when the set is
    // gone or names none.
    written = GetFinalFilePath();
    if (written.IsEmpty()) written = mSaveFile.GetFilePath();
    // The graph's half of a format exported afterwards is ours alone.
    const CString temp = IsPostProcessed() ? GetTempFilePath() : CString();
    // The temporary file is removed here only if it differs from the output. If both are the same
    // path, DeleteWritten decides, with its check for an older file.
    if (!temp.IsEmpty() && Lower(temp) != Lower(written) && UFileUtils::FileExist(temp) &&
        !IsSameFile(temp, mInputFile.GetFilePath().GetFilePath()))
      UFileUtils::DeleteFileA(temp);
  }
  DeleteWritten(written);
}

// Only an output this run wrote goes; never the input, never a file that
// was there before.
void CMediaConversionAdministrator2::DeleteWritten(const CString& written) {
  if (written.IsEmpty()) return;
  SFileIdentity now = IdentityOf(written);
  // If inode 50 stood at the path before the run and 50 is there now, the file is the older one
  // and is kept. If 71 is there now on the same device, this run put it there and it may go.
  bool prior = mPriorExists && now.exists && now.device == mPriorDevice && now.inode == mPriorInode;
  if (now.exists && !prior && !IsSameFile(written, mInputFile.GetFilePath().GetFilePath()))
    UFileUtils::DeleteFileA(written);
}

void CMediaConversionAdministrator2::StopAndRelease() { CMediaWriterAdministrator2::StopAndRelease(); }

// Posted ends are dropped before the graph goes, so none of them runs against a released graph.
void CMediaConversionAdministrator2::Release() {
  ForgetPendingEnds();
  CMediaWriterAdministrator2::Release();
}

// The flags are cleared along with the timers and posted calls. A leftover mAbortPending would
// turn the next run's normal end into a failure.
void CMediaConversionAdministrator2::ForgetPendingEnds() {
  mWatch.Deactivate();
  mWorkerEnd.Cancel();
  mStallTick.Deactivate();
  mGraphEnd.Cancel();
  mWorkerEnded = false;
  mAbortPending = false;
}

// The path is checked here as well because StopWithError comes in this way on a retry, without
// passing CanStart. The older file is remembered before the base class builds filters that may
// create the output.
bool CMediaConversionAdministrator2::Create() {
  if (!CheckFilePath()) return false;
  RememberPriorOutput();
  return CMediaWriterAdministrator2::Create();
}

void CMediaConversionAdministrator2::RememberPriorOutput() {
  SFileIdentity prior = IdentityOf(mSaveFile.GetFilePath());
  mPriorExists = prior.exists;
  mPriorDevice = prior.device;
  mPriorInode = prior.inode;
}

bool CMediaConversionAdministrator2::CreateInputFilters() {
  auto* input = new CFileInputFilters2(mGraph);
  mInputFilters = input;
  CPersistMultiFile2& path = mInputFile.GetFilePath();
  input->SetFilePath(path.GetFilePath());
  // Empty segment slots are skipped, so a gap in the list does not end the loop.
  for (int i = 0; i < path.GetSegmentCount(); ++i)
    if (CPersistFile2* segment = path.GetSegment(i)) input->AddMultiFilePath(segment->GetFilePath());
  input->SetStart(path.GetStart());
  input->SetEnd(path.GetEnd());
  if (WrittenByQuickTime()) input->SetQuickTimeBlock(false);
  bool asf = mInputFile.GetFileSourceId() == MediaFilterIds::kAsfReader;
  // The second attempt at an ASF input swaps the reader for the NetShow source and sets no
  // splitters. The first attempt, and any other input, uses the ids stored with the file.
  if (mRetry && asf) {
    input->SetInputId(MediaFilterIds::kNetShowSource);
  } else {
    input->SetInputId(mInputFile.GetFileSourceId());
    for (int i = 0; i < 4; ++i) input->SetSplitterId(mInputFile.GetSplitterId(i), i);
  }
  // kAsfTimeOut applies just to the first attempt with the ASF reader, the one case in which a
  // stall can still lead to a retry.
  mGraphMonitor.SetTimeOut(asf && !mRetry ? kAsfTimeOut : kTimeOut);
  input->SetChainSplitter(mInputFile.GetChainSplitter());
  return true;
}

// A failure here is put down to the source and one in ConnectOutput to the encoder, so the user is
// told which side refused. The seeker is reconnected after the base class has connected the input.
bool CMediaConversionAdministrator2::ConnectInput() {
  if (!CMediaWriterAdministrator2::ConnectInput()) {
    SetFailure(EConversionFailure::kUnreadable);
    return false;
  }
  if (auto* input = dynamic_cast<CFileInputFilters2*>(mInputFilters)) input->ReconnectSeeker();
  return true;
}

bool CMediaConversionAdministrator2::ConnectOutput() {
  if (CMediaWriterAdministrator2::ConnectOutput()) return true;
  SetFailure(EConversionFailure::kNoEncoder);
  return false;
}

// The base part comes first, then what depends on the input. A selected track that does not exist
// leaves its input fields as the settings object had them.
void CMediaConversionAdministrator2::FillOutputSettings(COutputSettings& settings) {
  CMediaWriterAdministrator2::FillOutputSettings(settings);
  if (CAudioTrack* track = mInputFile.GetAudioTrack(mInputFile.GetSelectAudio())) {
    CAudioInfo2& info = track->GetAudioInfo();
    settings.audio.inSampleRate = info.GetSampleRate();
    settings.audio.inChannel = info.GetChannel();
    settings.audio.inBitsPerSample = info.GetBitsPerSample();
  }
  if (CVideoTrack* track = mInputFile.GetVideoTrack(mInputFile.GetSelectVideo())) {
    CVideoInfo2& info = track->GetVideoInfo();
    settings.video.inWidth = info.GetWidth();
    settings.video.inHeight = info.GetHeight();
    settings.video.inFrameRate = info.GetFrameRate();
    settings.video.inInterlaced = info.GetInterlaced();
    settings.video.inTopFieldFirst = info.GetTopFieldFirst();
    settings.video.cropLeft = track->GetCropLeft();
    settings.video.cropRight = track->GetCropRight();
    settings.video.cropTop = track->GetCropTop();
    settings.video.cropBottom = track->GetCropBottom();
    settings.video.flip = track->GetTransformation().GetFlip();
    settings.video.rotation = track->GetTransformation().GetRotate();
  }
  CSnapshotOutput& snapshot = mMediaOutput.GetSnapshotOutput();
  settings.thumbnail.frameCapture = snapshot.GetFrameCapture();
  settings.thumbnail.imageType = snapshot.GetImageType();
  // The capture position acts as a share of the duration: 0.5 of a length of 200 gives 100.
  settings.thumbnail.captureTime = mInputFile.GetDuration() * snapshot.GetCapturePosition();
  settings.thumbnail.resize = snapshot.GetResize();
  settings.thumbnail.width = snapshot.GetWidth();
  settings.thumbnail.height = snapshot.GetHeight();
  settings.thumbnail.filePath = GetThumbnailFilePath();
  const SFormatRow& row = CFormatTypes::Describe(mMediaOutput.GetSplitterType());
  // DV is tested first, so a row with both marks gets double buffering and no player thumbnail.
  // SetupPspOptions overwrites the thumbnail values set above and so has to come after them.
  if (row.carriesDv) {
    settings.video.needDoubleBuffer = true;
    settings.audio.needDoubleBuffer = true;
  } else if (row.numberedPlayerFiles) {
    SetupPspOptions(settings);
  }
}

bool CMediaConversionAdministrator2::CreateProcessingOutputFilters() {
  if (!CMediaWriterAdministrator2::CreateProcessingOutputFilters()) {
    SetFailure(EConversionFailure::kNoEncoder);
    return false;
  }
  CFileOutputFilters2* set = GetFileOutputFilters();
  set->SetWantsSubtitle(mInputFile.GetShowSubtitle());
  set->SetPickVideo(true, mInputFile.GetSelectVideo());
  set->SetPickAudio(true, mInputFile.GetSelectAudio());
  set->SetPickSubtitle(true, mInputFile.GetSelectSubtitle());
  CFormatType* format = GetCurrentFormat();
  // Tags go to the writer only for a known format without post-processing. For the others
  // StartQtExport hands them to the export thread.
  if (format && format->GetPostProcessingFlag() == 0) set->SetTags(mInputFile.GetTags());
  if (mInputFile.GetFileSourceId() == MediaFilterIds::kAsfReader && !WantsAudio()) set->SetAlwaysConnect(true);
  return true;
}

void CMediaConversionAdministrator2::SetupPspOptions(COutputSettings& settings) {
  settings.thumbnail.frameCapture = static_cast<EFrameCapture>(2);
  settings.thumbnail.imageType = kImageJPG;
  // Takes a quarter of the duration and halves it until it is at most 20: a length of 400 gives
  // 100, then 50, 25 and 12.5, while 60 gives 15 at once.
  double time = mInputFile.GetDuration() * 0.25;
  while (time > 20) time /= 2;
  settings.thumbnail.captureTime = time;
  settings.thumbnail.resize = true;
  settings.thumbnail.width = 120;
  settings.thumbnail.height = 90;
  settings.thumbnail.filePath = GetPspThumbnailFilePath();
}

CString CMediaConversionAdministrator2::GetPspThumbnailFilePath() {
  char* path = UFileUtils::ReplaceExtension(mSaveFile.GetFilePath(), "THM");
  return path ? CString(path) : CString();
}

// BMP and GIF have their own extensions; every other image type is saved as jpg. A null result of
// the replacement becomes an empty path.
CString CMediaConversionAdministrator2::GetThumbnailFilePath() {
  const EImageType type = mMediaOutput.GetSnapshotOutput().GetImageType();
  const char* extension = type == kImageBMP ? "bmp" : type == kImageGIF ? "gif" : "jpg";
  char* path = UFileUtils::ReplaceExtension(mSaveFile.GetFilePath(), extension);
  return path ? CString(path) : CString();
}

// The output must ask for video and the input must have a track; asking alone would leave the
// filter set waiting for a stream that does not exist.
bool CMediaConversionAdministrator2::WantsVideo() {
  return mMediaOutput.GetWantsVideo() && mInputFile.GetVideoTrackCount() > 0;
}

bool CMediaConversionAdministrator2::WantsAudio() {
  return mMediaOutput.GetWantsAudio() && mInputFile.GetAudioTrackCount() > 0;
}

bool CMediaConversionAdministrator2::Play() {
  // The graph is told to seek only when the range is a real part of the file, that is, when it
  // starts after 0 or ends before the maximum.
  if (mDuration.GetStart() != 0 || mDuration.GetMax() != mDuration.GetEnd()) {
    SetPosition(mDuration.GetStart());
    SetStop(mDuration.GetEnd());
  }
  StartProgress();
  // When mErrorCode already names a cause, such as a full disk, no failure is noted here and
  // GetFailure translates the code later.
  if (!PlayGraph()) {
    // The graph is built and connected: what refuses to start without a
    // cause of the file system is the output side, an encoder or writer that
    // cannot open (its library missing, a format it will not take).
    if (ConversionFailureOf(mErrorCode) == EConversionFailure::kUnknown) SetFailure(EConversionFailure::kNoEncoder);
    return false;
  }
  mStart = ::timeGetTime();
  mStopTime = 0;
  // The position is watched afresh, with the time-out the input set chose.
  mGraphMonitor.SetDuration(mDuration.GetDuration());
  // The watchdog runs whether or not a progress dialog polls.
  mWatch.Activate(kWatchPeriod);
  return true;
}

// Names the base class on purpose: a plain Play() here would come back to this class's Play and
// never end.
bool CMediaConversionAdministrator2::PlayGraph() { return CMediaWriterAdministrator2::Play(); }

bool CMediaConversionAdministrator2::IsGraphPlaying() { return IsPlaying(); }

// True means the base class did the stopping. Otherwise any running worker is cancelled and waited
// for, and the result is false whether or not there was one.
bool CMediaConversionAdministrator2::Stop() {
  mWatch.Deactivate();
  if (CMediaWriterAdministrator2::Stop()) return true;
  // While this count is above zero OnWorkerEnded ignores a posted end, so an item that is being
  // stopped does not finish from inside the wait.
  ++mWaiting;
  // The waits keep serving the message queue: a worker hands its end to this
  // thread and waits for it.
  if (mExportThread.IsRunning()) {
    mExportThread.Cancel();
    win32::RunMessageLoopUntil([this] { return !mExportThread.IsRunning(); }, kStopGuard);
  }
  if (mCopyThread.IsRunning()) {
    mCopyThread.StopBroadcasting();
    mCopyThread.Cancel();
    win32::RunMessageLoopUntil([this] { return !mCopyThread.IsRunning(); }, kStopGuard);
    // Broadcasting must come back on, or the end of the next copy would never reach
    // ListenToMessage and that item would not finish.
    mCopyThread.StartBroadcasting();
  }
  --mWaiting;
  // Stopped before a worker's end was taken: the item was stopped, not ended.
  mWorkerEnd.Cancel();
  mWorkerEnded = false;
  return false;
}

void CMediaConversionAdministrator2::ReachStop() { mStopTime = ::timeGetTime(); }

void CMediaConversionAdministrator2::Reset() {
  CMediaWriterAdministrator2::Reset();
  mStart = 0;
  mStopTime = 0;
}

// Both times must be set, so a run that has not started or not ended gives 0. A start at 5000 and
// a stop at 12500 give 7500 milliseconds.
ULONG CMediaConversionAdministrator2::GetConversionTime() const { return mStart && mStopTime ? mStopTime - mStart : 0; }

// The lookup is kept until the splitter type changes. A null result is looked up again at each
// call, so a catalog that appears later is still found.
CFormatType* CMediaConversionAdministrator2::GetCurrentFormat() {
  ESplitterType type = mMediaOutput.GetSplitterType();
  if (!mFormatType || mFormatTypeOf != type) {
    mFormatType = CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(type) : nullptr;
    mFormatTypeOf = type;
  }
  return mFormatType;
}

bool CMediaConversionAdministrator2::WrittenByQuickTime() const {
  return CFormatTypes::Describe(mMediaOutput.GetSplitterType()).quickTimeEngine;
}

bool CMediaConversionAdministrator2::IsPostProcessed() {
  CFormatType* format = GetCurrentFormat();
  return format && format->GetPostProcessingFlag() != 0;
}

CString CMediaConversionAdministrator2::GetTempFilePath() const {
  CFileOutputFilters2* set = GetFileOutputFilters();
  return set ? set->GetTempFilePath() : CString();
}

CString CMediaConversionAdministrator2::GetFinalFilePath() const {
  CFileOutputFilters2* set = GetFileOutputFilters();
  return set ? set->GetFinalFilePath() : CString();
}

// Only a multiplexing filter set can tell its position; with any other the result stays 0.
double CMediaConversionAdministrator2::GetConversionPosition() {
  double seconds = 0;
  if (auto* set = dynamic_cast<CMultiplexOutputFilters2*>(mProcessingOutputFilters)) set->GetPosition(&seconds);
  return seconds;
}

// More than a getter: each call feeds the stall monitor, so polling it is what makes the watchdog
// work. A missing slice or a length of 0 returns early, which also avoids dividing by zero.
double CMediaConversionAdministrator2::GetGraphProgress() {
  CSliceDuration2* slice = mInputFile.GetSlice();
  double length = slice ? slice->GetDuration() : 0;
  if (length <= 0 || !mProcessingOutputFilters) return 0;
  double position = GetConversionPosition();
  if (!mGraphMonitor.SetPosition(position) && IsGraphPlaying() && !mFinished) {
    mGraphMonitor.Reset();
    // The stop is left to a timer because StopWithError may release the graph, which must not
    // happen underneath a caller that merely asked for progress. The monitor is reset first so
    // that the same stall is not reported again at the next poll.
    mStallTick.Activate(10);
  }
  // The position can run slightly past the slice; 61 of 60 is reported as 1.
  return std::min(position / length, 1.0);
}

double CMediaConversionAdministrator2::GetProgress() {
  // The graph fills the first half and the export the second: a graph at 0.6 shows 0.3, and an
  // export at 0.2 shows 0.6.
  if (IsPostProcessed()) {
    if (mExportThread.IsRunning()) return (mExportThread.GetProgress() + 1) * 0.5;
    if (mFinished) return 1;
    return GetGraphProgress() * 0.5;
  }
  if (mCopyThread.IsRunning()) return mCopyThread.GetProgress();
  if (Copies()) return mFinished ? 1 : 0;
  return GetGraphProgress();
}

char* CMediaConversionAdministrator2::GetText() {
  CString name = mInputFile.GetFilePath().GetFileNameOnly();
  CString text;
  // An input converted ahead of its turn is still a conversion to the user.
  const bool copying = mCopyThread.IsRunning() && mConvertedFile.IsEmpty();
  text.Format(copying ? "Copying %s..." : "Converting %s...", static_cast<const char*>(name));
  // The local string dies on return, so the characters are handed out through UStringBuffer.
  return UStringBuffer::Text(text);
}

// The result is dropped on purpose; the call is made for its feeding of the stall monitor.
void CMediaConversionAdministrator2::OnWatch() {
  if (IsGraphPlaying()) GetGraphProgress();
}

void CMediaConversionAdministrator2::OnGraphEnded() {
  if (mFinished) return;
  // An abort is told from a normal end by this flag alone. The output is discarded before Finish,
  // because the owner may release the filter set in its reaction and the written paths come from
  // that set.
  if (mAbortPending) {
    mAbortPending = false;
    DiscardOutput();
    Finish(false, kAbortedText, ConversionFailureOf(mErrorCode));
    return;
  }
  NormalStop();
}

// The item may have ended between the setting of the timer and its tick, so the state is tested
// once more.
void CMediaConversionAdministrator2::OnStalled() {
  if (!mFinished && IsGraphPlaying()) StopWithError();
}

// Asks the filter set in use, not the media file. On a retry that set was given kNetShowSource, so
// a second stall no longer qualifies and the item fails instead of looping.
bool CMediaConversionAdministrator2::InputIsAsfReader() const {
  auto* input = dynamic_cast<CSplitterInputFilters2*>(mInputFilters);
  return input && input->GetInputId() == MediaFilterIds::kAsfReader;
}

void CMediaConversionAdministrator2::StopWithError() {
  mRetry = false;
  CSliceDuration2* slice = mInputFile.GetSlice();
  double length = slice ? slice->GetDuration() : 0;
  double position = GetConversionPosition();
  // A retry is worth it only near the beginning, below kRetryShare of the length. With a length of
  // 0 the comparison is 0 < 0, so there is none.
  if (position < kRetryShare * length && InputIsAsfReader()) mRetry = true;
  // The name has to be read before Release, since GetFinalFilePath asks the output filter set for
  // it.
  CString written = GetFinalFilePath();
  if (written.IsEmpty()) written = mSaveFile.GetFilePath();
  Stop();
  if (!mRetry) {
    DiscardOutput();
    Finish(false, kStalledText);
    return;
  }
  Release();
  ::Sleep(kRetryPause);
  // The remains of the first attempt must go before Create, which records whatever stands at the
  // path as the older file. Left in place, they would be protected from every later clean-up.
  DeleteWritten(written);
  // Create and Play are called directly because mRetry must still be set when CreateInputFilters
  // reads it. The run simply goes on, so nothing is broadcast if both succeed.
  if (Create() && Play()) return;
  mRetry = false;
  Finish(false, kRetryFailedText);
}

void CMediaConversionAdministrator2::NormalStop() {
  // A source cut while it was read ends early, not complete.
  if (SourceShrank()) {
    DiscardOutput();
    Finish(false, kSourceCutText, EConversionFailure::kUnreadable);
    return;
  }
  // The graph has written just the temporary file here. The item stays unfinished until the export
  // thread reports its end.
  if (IsPostProcessed()) {
    StartQtExport(GetCurrentFormat()->GetFlag1());
    return;
  }
  // The writer puts the file in place when it stops; a refused rename or
  // flush leaves none.
  const CString final = GetFinalFilePath();
  if (!final.IsEmpty() && !UFileUtils::FileExist(final)) {
    Finish(false, kOutputMissingText, EConversionFailure::kFolder);
    return;
  }
  Finish(true, nullptr);
}

void CMediaConversionAdministrator2::StartQtExport(ULONG tag) {
  mExportThread.SetFromFile(GetTempFilePath());
  mExportThread.SetToFile(GetFinalFilePath());
  mExportThread.SetExportTag(tag);
  mExportThread.SetTags(&mInputFile.GetTags());
  // A thread that did not start sends no end message, so the item has to be finished here.
  if (!mExportThread.Execute(0)) Finish(false, kExportFailedText);
}

// Common end for both workers. A cancelled worker never counts as success, and an export must also
// have left its final file.
void CMediaConversionAdministrator2::FinishWorker() {
  bool copied = Copies();
  bool ok = copied ? (!mCopyThread.IsCanceled() && mCopyThread.GetFailedCount() == 0)
                   : (!mExportThread.IsCanceled() && mExportThread.ExportSucceeded() && ExportWritten());
  // For a file converted ahead this still looks at the original input, measured against the size
  // recorded at the start.
  if (ok && copied && SourceShrank()) {
    ok = false;
    mFailure = EConversionFailure::kUnreadable;
  }
  if (!ok && !copied) DiscardOutput();
  Finish(ok, copied ? kCopyFailedText : kExportFailedText,
         copied ? (mFailure != EConversionFailure::kNone ? mFailure : CopyFailure()) : EConversionFailure::kUnknown);
}

// An export whose movie or exporter could not be opened reports no error
// but writes nothing: only a written final file counts as exported.
bool CMediaConversionAdministrator2::ExportWritten() {
  CString final = GetFinalFilePath();
  return !final.IsEmpty() && UFileUtils::FileExist(final);
}

void CMediaConversionAdministrator2::StopQtExport() { FinishWorker(); }

void CMediaConversionAdministrator2::StopFileCopy() { FinishWorker(); }

void CMediaConversionAdministrator2::OnWorkerEnded() {
  // Taken by the stop under way.
  if (!mWorkerEnded || mWaiting > 0) return;
  mWorkerEnded = false;
  FinishWorker();
}

// The first call decides and later ones do nothing, so late messages cannot turn a success into a
// failure or broadcast twice.
void CMediaConversionAdministrator2::Finish(bool ok, const char* errorText, EConversionFailure failure) {
  if (mFinished) return;
  mFinished = true;
  mWatch.Deactivate();
  ReachStop();
  if (!ok) {
    mErrorText = errorText ? errorText : "";
    SetFailure(failure);
    // The broadcast comes last, after all state is stored: the owner may release the graph or ask
    // for the failure in its reaction.
    Broadcast(kAdministratorFailed, this, mGraph);
    return;
  }
  // Set before the broadcast so that a DiscardOutput called by the owner leaves the good file
  // alone.
  mSucceeded = true;
  Broadcast(kAdministratorComplete, this, mGraph);
}

bool CMediaConversionAdministrator2::ListenToMessage(LONG message, const void* p, const void* q) {
  switch (message) {
    case kGraphComplete:
      // The caller's value is set to 1 before the test for a finished item, so a late message gets
      // the same answer.
      if (p) *static_cast<LONG*>(const_cast<void*>(p)) = 1;
      if (mFinished) return true;
      Stop();
      // The item ends outside the graph's own notification: the owner may
      // release the graph in its reaction.
      mGraphEnd.Post();
      return true;
    case kGraphEvent: {
      // For Windows Media outputs a quality or clock event is taken as the end of the item once
      // progress has passed kEarlyEndProgress. Earlier ones are swallowed without effect.
      const LONG* event = static_cast<const LONG*>(p);
      if (event && CFormatTypes::Describe(mMediaOutput.GetSplitterType()).windowsMedia &&
          (event[0] == kQualityChangeEvent || event[0] == kClockChangedEvent) && GetProgress() > kEarlyEndProgress &&
          !mFinished) {
        Stop();
        mGraphEnd.Post();
      }
      return true;
    }
    case kGraphErrorAbort:
      // A filter gave up (a full disk, a refused write, a source that could
      // not be read): the graph stops now and the item fails outside the
      // graph's own notification.
      if (mFinished) return true;
      // Filters downstream of the one that failed give up too, with codes of
      // their own: a code that names a cause wins over one that does not.
      if (p && (mErrorCode == S_OK || ConversionFailureOf(mErrorCode) == EConversionFailure::kUnknown))
        if (HRESULT code = *static_cast<const LONG*>(p); FAILED(code)) mErrorCode = code;
      // With no usable code from the filter, E_FAIL makes sure that GetFailure still sees a
      // failure.
      if (mErrorCode == S_OK) mErrorCode = E_FAIL;
      // Further aborts stop here, after their code has been weighed. If E_FAIL comes first and a
      // full disk second, OnGraphEnded later reports kNoSpace.
      if (mAbortPending) return true;
      // Raised before Stop, so aborts that arrive while the graph is stopping do not stop it
      // again.
      mAbortPending = true;
      Stop();
      mGraphEnd.Post();
      return true;
    case kWorkerThreadFinishedMessage:
      // The sender arrives as an untyped pointer to its CBroadcaster part. The cast is needed
      // because that part may lie at another address than the thread object itself.
      if (p == static_cast<const CBroadcaster*>(&mExportThread) ||
          p == static_cast<const CBroadcaster*>(&mCopyThread)) {
        // The flag goes up before the post, since OnWorkerEnded does nothing without it.
        mWorkerEnded = true;
        mWorkerEnd.Post();
      }
      return true;
    default:
      return CMediaWriterAdministrator2::ListenToMessage(message, p, q);
  }
}
