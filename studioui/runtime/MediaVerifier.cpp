/*
 * Media and picture paths chosen in a prompter, dropped as files or folders, or given by the
 * caller become inputs of a worker thread, which checks them one after another or side by side.
 * When the thread reports its end by message, the verifier closes the progress display and
 * collects the results. The media verifier sorts them into accepted and failed files first.
 * Listeners are then told by broadcast, unless the run was cancelled. What they leave in the
 * verifier's lists is deleted right afterwards, so results must be taken over during the
 * broadcast. Inputs are added before the thread is started, and new ones are refused while it
 * runs.
 */
#include "studioui/runtime/MediaVerifier.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include "corekit/persist/StringBuffer.h"
#include "graphengine/control/FileCheckAdministrator.h"
#include "graphengine/control/MediaFileInfo.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/SliceDuration2.h"
#include "mediamodel/SlideShow2.h"
#include "mediamodel/SubtitleTrack.h"
#include "mediamodel/VideoTrack.h"
#include "platform/mfc/Dialogs.h"
#include "platform/win32/handles.h"
#include "platform/win32/message_queue.h"
#include "platform/com/com.h"
#include "uikit/app/DesktopPicking.h"
#include "studioui/runtime/FailedFilesDialog.h"
#include "studioui/runtime/MediaDiagnosis.h"
#include "uikit/dialogs/FilePrompter.h"
#include "uikit/transfer/Path.h"
#include "winkit/BitmapLoader.h"
#include "winkit/FileUtils.h"
#include "winkit/Registry.h"

namespace {

// Whether the file begins with an ID3v2 tag that claims to reach past the
// file's end: whatever follows the header is the tag's, by its own word, so
// no audio is left to read.
bool TagPassesEnd(const char* path) {
  unsigned char header[10] = {};
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  const size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  if (got != sizeof header || header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] == 0xFF) return false;
  // The four size bytes carry seven bits each, highest first. The bytes 0, 0, 2, 1 give 2 * 128 +
  // 1 = 257.
  unsigned long long size = 0;
  for (int i = 6; i < 10; ++i) {
    if (header[i] & 0x80) return false;  // not a synchsafe size: no tag
    size = (size << 7) | header[i];
  }
  // The size in the tag counts neither the ten header bytes nor the optional ten footer bytes, so
  // both are added to it.
  const unsigned long long footer = (header[5] & 0x10) ? 10 : 0;
  struct stat st {};
  // A size of 257 without a footer claims 267 bytes: a file of 266 bytes is reported, one of
  // exactly 267 is not.
  return ::stat(path, &st) == 0 && sizeof header + size + footer > static_cast<unsigned long long>(st.st_size);
}

CString LowerExtension(const char* path) {
  // The cast to unsigned char is needed because tolower is undefined for the negative values a
  // plain char can have in non-ASCII names.
  std::string extension = UFileUtils::GetFileExtension(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return CString(extension);
}

}  // namespace

// The probe's result.

void UApplyMediaFile::ApplyMediaFile(CMediaFile2* file, CFileCheckAdministrator2* administrator) {
  // Copies what the administrator found into the media file. It needs an administrator whose
  // Create has succeeded, as ProbeWithGraph ensures. The format and the tracks are read
  // independently, so a file whose format can't be told still gets its tracks.
  if (!file || !administrator) return;
  file->GetFilePath().SetFilePath(administrator->GetFilePath());
  GUID source = GUID_NULL;
  GUID splitters[CMediaFile2::kSplitterCount] = {GUID_NULL, GUID_NULL, GUID_NULL, GUID_NULL};
  bool chain = false;
  double duration = 0;
  if (UMediaFileInfo::GetFileFormat(administrator, source, splitters[0], splitters[1], splitters[2], splitters[3],
                                    chain, duration)) {
    file->SetFileSourceId(source);
    for (int i = 0; i < CMediaFile2::kSplitterCount; ++i) file->SetSplitterId(splitters[i], i);
    file->SetChainSplitter(chain);
    file->GetSlice()->SetMax(duration);
    file->SetDuration(duration);
  }
  // A track whose settings can't be read is left out, so positions in the file may differ from the
  // administrator's: if track 0 fails, track 1 is the first one added.
  for (int i = 0; i < UMediaFileInfo::GetVideoTrackCount(administrator); ++i) {
    GUID subtype = GUID_NULL, decoder = GUID_NULL, decoder2 = GUID_NULL;
    DWORD fourcc = 0;
    bool uncompressed = false, interlaced = false, topFirst = false;
    LONG width = 0, height = 0;
    double rate = 0, aspect = 0;
    if (!UMediaFileInfo::GetVideoTrackSettings(administrator, i, subtype, fourcc, uncompressed, decoder, decoder2,
                                               width, height, rate, aspect, interlaced, topFirst))
      continue;
    auto* track = new CVideoTrack;
    track->SetSubtype(subtype);
    track->SetFourcc(fourcc);
    track->SetUncompressed(uncompressed);
    track->SetDecoder(decoder);
    track->SetDecoder2(decoder2);
    // The clamp comes before the narrowing cast because the cast alone would wrap: 70000 would
    // become 4464, while here it becomes 65535, and a negative width becomes 0.
    track->GetVideoInfo().SetWidth(static_cast<USHORT>(std::clamp<LONG>(width, 0, 0xFFFF)));
    track->GetVideoInfo().SetHeight(static_cast<USHORT>(std::clamp<LONG>(height, 0, 0xFFFF)));
    track->GetVideoInfo().SetFrameRate(rate);
    track->GetVideoInfo().SetInterlaced(interlaced);
    track->GetVideoInfo().SetTopFieldFirst(topFirst);
    // Input and output start out equal to the original ratio, so a freshly probed track asks for
    // no change of shape.
    track->GetAspectRatio().SetOriginal(aspect);
    track->GetAspectRatio().SetInput(aspect);
    track->GetAspectRatio().SetOutput(aspect);
    file->AddVideoTrack(track);
  }
  for (int i = 0; i < UMediaFileInfo::GetAudioTrackCount(administrator); ++i) {
    GUID subtype = GUID_NULL, decoder = GUID_NULL, decoder2 = GUID_NULL;
    DWORD fourcc = 0, sampleRate = 0;
    bool uncompressed = false;
    WORD channels = 0, bits = 0;
    if (!UMediaFileInfo::GetAudioTrackSettings(administrator, i, subtype, fourcc, uncompressed, decoder, decoder2,
                                               sampleRate, channels, bits))
      continue;
    auto* track = new CAudioTrack;
    track->SetSubtype(subtype);
    track->SetFourcc(fourcc);
    track->SetUncompressed(uncompressed);
    track->SetDecoder(decoder);
    track->SetDecoder2(decoder2);
    track->GetAudioInfo().SetSampleRate(sampleRate);
    track->GetAudioInfo().SetChannel(channels);
    track->GetAudioInfo().SetBitsPerSample(bits);
    file->AddAudioTrack(track);
  }
  // Subtitle tracks are only counted: each gets an empty object without settings.
  for (int i = 0; i < UMediaFileInfo::GetSubtitleTrackCount(administrator); ++i)
    file->AddSubtitleTrack(new CSubtitleTrack);
  administrator->GetTags(file->GetTags());
}

// The probe thread.

void CMediaFileCheckThread::ProbeWithGraph(CMediaFile2& file) {
  // Reports nothing itself. A file that is turned away here or for which no graph can be created
  // simply keeps no tracks, and the verifier's Accept sorts it out later.
  const CString path = file.GetFilePath().GetFilePath();
  // Protected files are never opened, nor files whose tag leaves nothing.
  if (LowerExtension(path) == "m4p" || TagPassesEnd(path)) return;
  CFileCheckAdministrator2 administrator;
  // The path must be set before Create, which works on it. Release follows whether or not Create
  // succeeded.
  administrator.SetFilePath(path);
  if (administrator.Create()) UApplyMediaFile::ApplyMediaFile(&file, &administrator);
  administrator.Release();
}

CFileListCheckThread::CFileListCheckThread() {
  // The verifiers hold their threads by value.
  mAutoDelete = false;
}

CFileListCheckThread::~CFileListCheckThread() { DeleteInputs(); }

// The thread owns the path object until DeleteInputs. The list has no lock and the worker reads it
// during a run, so the verifiers test IsRunning before they add.
void CFileListCheckThread::AddInput(const char* path) {
  auto* input = new CFilePath;
  input->SetFilePath(path);
  mInputs.Add(input);
}

void CFileListCheckThread::DeleteInputs() {
  for (int i = mInputs.GetItemCount() - 1; i >= 0; --i) delete static_cast<CPath*>(mInputs.GetAt(i));
  mInputs.RemoveAll();
}

// Runs on the worker thread. The inputs stay in the list afterwards; the owner deletes them once
// the run has ended.
void CFileListCheckThread::ExecuteSelf(LONG) {
  StartProgress();
  mDone = 0;
  {
    std::lock_guard<std::mutex> lock(mStatusLock);
    mStatus.Empty();
  }
  // No more threads than paths are used: a width of 8 with 3 inputs gives 3. One input, or none,
  // takes the plain loop.
  const int width = std::min(mCheckWidth, mInputs.GetItemCount());
  if (width > 1)
    CheckSideBySide(width);
  else
    CheckOneAfterAnother();
}

// Side by side, several threads write the one status text, so it names the file begun last, not
// every file in progress.
void CFileListCheckThread::NoteChecking(const CString& path) {
  std::lock_guard<std::mutex> lock(mStatusLock);
  mStatus = CString("Checking ") + UFileUtils::GetFileNameOnly(path);
}

void CFileListCheckThread::CheckOneAfterAnother() {
  // The cancel flag is looked at between files, so a cancelled run still finishes the file it is
  // checking.
  for (int i = 0; i < mInputs.GetItemCount() && !IsCanceled(); ++i) {
    const CString path = static_cast<CPath*>(mInputs.GetAt(i))->GetFilePath();
    NoteChecking(path);
    CheckPath(path);
    ++mDone;
  }
}

// Each thread takes the next path not yet taken; the worker thread checks
// too. A stop lets every thread finish the path it has, then the results
// reached are handed over in input order.
void CFileListCheckThread::CheckSideBySide(int width) {
  // The paths are copied before any thread starts, so the checking threads don't touch the pointer
  // list.
  const int count = mInputs.GetItemCount();
  std::vector<CString> paths;
  for (int i = 0; i < count; ++i) paths.push_back(static_cast<CPath*>(mInputs.GetAt(i))->GetFilePath());
  // One slot for each path. A slot is written by the thread that drew its index and read after the
  // joins, so it needs no lock; it stays null for a path not checked.
  std::vector<void*> results(size_t(count), nullptr);
  // The atomic increment gives each index to one thread. With 3 paths the indices 0, 1 and 2 are
  // drawn once, and a thread that draws 3 or more stops.
  std::atomic<int> next{0};
  auto check = [&] {
    for (int i = next++; i < count && !IsCanceled(); i = next++) {
      NoteChecking(paths[size_t(i)]);
      results[size_t(i)] = CheckApart(paths[size_t(i)]);
      ++mDone;
    }
  };
  std::vector<std::thread> threads;
  // Counting starts at 1 because the worker thread is one of the width: a width of 4 starts three
  // more threads.
  for (int i = 1; i < width; ++i) {
    try {
      threads.emplace_back([&] {
        const bool begun = BeginCheckingThread();
        check();
        EndCheckingThread(begun);
      });
    } catch (const std::system_error&) {
      break;  // the threads there are do the rest
    }
  }
  check();
  // The threads use this function's local variables by reference, so they must be joined before
  // the results are read and before the function returns.
  for (std::thread& thread : threads) thread.join();
  // TakeResult runs on the worker thread alone, which is why the output list needs no lock.
  for (void* result : results)
    if (result) TakeResult(result);
}

// A share from 0 to 1: 3 of 4 paths done give 0.75. Without inputs it is 0, which avoids a
// division by zero. The count is atomic as several threads raise it.
double CFileListCheckThread::GetProgress() {
  const int count = mInputs.GetItemCount();
  return count > 0 ? static_cast<double>(mDone.load()) / count : 0.0;
}

char* CFileListCheckThread::GetText() {
  // The lock is held while the text is read, since a checking thread may replace the string at the
  // same moment.
  std::lock_guard<std::mutex> lock(mStatusLock);
  return UStringBuffer::Text(mStatus.c_str());
}

CMediaFileCheckThread::CMediaFileCheckThread() : mProbe(&CMediaFileCheckThread::ProbeWithGraph) {
  // The library may answer 0 when the number of processors is unknown; the clamp turns that into
  // one thread.
  const unsigned processors = std::thread::hardware_concurrency();
  SetCheckWidth(std::clamp(static_cast<int>(processors), 1, kMaxProbeWidth));
}

CMediaFileCheckThread::~CMediaFileCheckThread() { CMediaFileCheckThread::DeleteOutputs(); }

// The given paths are keyed by file pointer, so they must go together with the files. Otherwise a
// later file at a reused address would be shown under an old path.
void CMediaFileCheckThread::DeleteOutputs() {
  for (int i = mOutputs.GetItemCount() - 1; i >= 0; --i) delete static_cast<CMediaFile2*>(mOutputs.GetAt(i));
  mOutputs.RemoveAll();
  mGivenPaths.clear();
}

void CMediaFileCheckThread::ExecuteSelf(LONG parameter) {
  // COM must be initialised on the thread that uses it. A successful call is balanced by one
  // CoUninitialize, a failed one must not be.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  CFileListCheckThread::ExecuteSelf(parameter);
  if (com) CoUninitialize();
}

// Carries one result from the checking thread to TakeResult. The file pointer is plain: deleting
// this object does not delete the file.
struct CMediaFileCheckThread::Probed {
  CMediaFile2* file = nullptr;
  bool unusableName = false;
  CString given;
};

// Touches neither the outputs nor the given paths, so several threads may run it at once. Without
// a probe function the file comes back with its path and no tracks.
CMediaFileCheckThread::Probed* CMediaFileCheckThread::ProbePath(const char* path) {
  auto* probed = new Probed;
  probed->file = new CMediaFile2;
  probed->file->GetFilePath().SetFilePath(path);
  // A path the media file would read as another one is never opened; the
  // file ends without tracks and its diagnosis names it as it was given.
  if (UMediaDiagnosis::HasUnusableName(path)) {
    probed->unusableName = true;
    probed->given = path;
  } else if (mProbe) {
    mProbe(*probed->file);
  }
  return probed;
}

void CMediaFileCheckThread::CheckPath(const char* path) { TakeResult(ProbePath(path)); }

// The result travels as an untyped pointer through the base class, which only stores it and hands
// it back to TakeResult.
void* CMediaFileCheckThread::CheckApart(const char* path) { return ProbePath(path); }

// Frees the carrier and passes the file on to the output list, which owns it from here until the
// verifier removes it or DeleteOutputs runs.
void CMediaFileCheckThread::TakeResult(void* result) {
  std::unique_ptr<Probed> probed(static_cast<Probed*>(result));
  if (probed->unusableName) mGivenPaths[probed->file] = probed->given;
  mOutputs.Add(probed->file);
}

// Initialises COM for an additional checking thread; the worker thread has done so in ExecuteSelf.
// The answer must be given to EndCheckingThread, which undoes only a successful start.
bool CMediaFileCheckThread::BeginCheckingThread() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }

void CMediaFileCheckThread::EndCheckingThread(bool begun) {
  if (begun) CoUninitialize();
}

CImageFileCheckThread::~CImageFileCheckThread() { CImageFileCheckThread::DeleteOutputs(); }

void CImageFileCheckThread::DeleteOutputs() {
  for (int i = mOutputs.GetItemCount() - 1; i >= 0; --i) delete static_cast<CSlideInfo2*>(mOutputs.GetAt(i));
  mOutputs.RemoveAll();
}

// A picture that can't be loaded leaves no output and no failure entry, so it just doesn't appear
// among the results.
void CImageFileCheckThread::CheckPath(const char* path) {
  CBitmapLoader loader;
  if (!loader.Load(path)) return;
  auto* picture = new CSlideInfo2;
  picture->GetImageFile().SetFilePath(path);
  picture->GetImageInfo().SetWidth(static_cast<USHORT>(std::clamp(loader.GetWidth(), 0, 0xFFFF)));
  // The height is taken without its sign, as a bitmap stored from the top down can have a negative
  // one: -480 counts as 480.
  picture->GetImageInfo().SetHeight(static_cast<USHORT>(std::clamp(std::abs(loader.GetHeight()), 0, 0xFFFF)));
  loader.Detach();
  mOutputs.Add(picture);
}

// The verifier base.

CMediaVerifier::CMediaVerifier(bool addAudio, bool addVideo, bool requireAudio)
    : mProgress(500), mAddAudio(addAudio), mAddVideo(addVideo), mRequireAudio(requireAudio) {
  mProgress.AddListener(this);
}

CMediaVerifier::~CMediaVerifier() {
  mProgress.RemoveListener(this);
  CMediaVerifier::Reset();
}

void CMediaVerifier::Reset() {
  for (int i = mMediaList.GetItemCount() - 1; i >= 0; --i) delete static_cast<CMediaFile2*>(mMediaList.GetAt(i));
  mMediaList.RemoveAll();
  mFailList.Clear();
}

// Ends the progress display before the results are sorted. PopulateMediaList is left to the
// derived class, which knows the type of the results.
void CMediaVerifier::FinishAdd() {
  mProgress.End();
  PopulateMediaList();
}

// The media file verifier.

CMediaFileVerifier::CMediaFileVerifier(bool addAudio, bool addVideo, bool requireAudio, bool dialog)
    : CMediaVerifier(addAudio, addVideo, requireAudio), mDialog(dialog) {
  mThread.AddListener(this);
}

CMediaFileVerifier::~CMediaFileVerifier() {
  // A running probe must end before its object goes; its end is handed over
  // through the message queue, which is served meanwhile. Nothing is sorted
  // or handed on then.
  mThread.RemoveListener(this);
  if (mThread.IsRunning()) {
    mThread.Cancel();
    win32::RunMessageLoopUntil([this] { return !mThread.IsRunning(); }, INFINITE);
  }
  // This comes after the wait because Reset leaves the thread's lists alone while the thread runs.
  CMediaFileVerifier::Reset();
}

void CMediaFileVerifier::Start() {
  if (mThread.IsRunning()) return;
  if (!mThread.Execute(0)) {
    // Nothing runs: the paths are sorted as they are, so no file is lost.
    FinishAdd();
    return;
  }
  mProgress.SetAction(&mThread, false);
  mProgress.Start(kProgressTitle);
}

// The list holds CString pointers and stays the caller's, with its strings; null entries are
// skipped. An empty list still starts a run, which ends with an empty result.
void CMediaFileVerifier::AddFiles(CPointerList* paths) {
  if (!paths || mThread.IsRunning()) return;
  for (int i = 0; i < paths->GetItemCount(); ++i)
    if (auto* path = static_cast<CString*>(paths->GetAt(i))) mThread.AddInput(*path);
  Start();
}

void CMediaFileVerifier::AddFile(const char* path) {
  if (mThread.IsRunning()) return;
  mThread.AddInput(path);
  Start();
}

void CMediaFileVerifier::FillFilePrompter(CFilePrompter& prompter) {
  // Audio decides first: with both audio and video wanted, the audio call fills the prompter. With
  // neither, it stays unfilled.
  if (mAddAudio)
    UFilePrompterTypes::FillOpenPrompter(&prompter, 3, 2);
  else if (mAddVideo)
    UFilePrompterTypes::FillOpenPrompter(&prompter, 1, 1);
}

void CMediaFileVerifier::Add() {
  if (mThread.IsRunning()) return;
  CRegistry registry("Open", "File Type");
  CFilePrompter prompter(&registry);
  FillFilePrompter(prompter);
  if (!prompter.PromptOpen(mDialog)) return;
  StWaitCursor wait;
  for (int i = 0; i < prompter.GetSelectedCount(); ++i) {
    CString extension;
    mThread.AddInput(prompter.GetFile(i, extension));
  }
  Start();
}

// Collects the regular files at or below a path. The return value is true only when the path
// itself is a file; for a folder it is false even if files were added, so callers look at the list
// instead.
bool CMediaFileVerifier::Unwind(const char* path, std::vector<std::string>& files, int depth) {
  struct stat st {};
  // lstat describes a link itself, where stat would describe its target; the link test below
  // depends on that.
  if (!path || ::lstat(path, &st) != 0) return false;
  // A link below a dropped folder is never followed, to a file or a folder.
  if (S_ISLNK(st.st_mode)) {
    // A link dropped directly is accepted if it leads to a regular file. One that leads to a
    // folder is refused at the top level too.
    if (depth > 0 || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    files.emplace_back(path);
    return true;
  }
  if (S_ISREG(st.st_mode)) {
    files.emplace_back(path);
    return true;
  }
  // The depth limit bounds the recursion; folders at the limit are passed over without a message.
  if (!S_ISDIR(st.st_mode) || depth >= kMaxUnwindDepth) return false;
  CDirectoryPath folder;
  std::string folderText = path;
  if (folderText.back() != '/') folderText += '/';
  folder.SetFilePath(folderText.c_str());
  folder.Populate();
  std::vector<std::string> children;
  for (int i = 0; i < folder.GetPathCount(); ++i) children.emplace_back(folder.GetPath(i)->GetFilePath().c_str());
  // Sorting makes the order independent of how the file system lists the folder. It compares
  // characters, so "a10" comes before "a2".
  std::sort(children.begin(), children.end());
  for (const std::string& child : children) {
    // A trailing slash would make lstat follow a link to a folder, and the link test would miss
    // it. The slash is removed first, but a lone "/" is kept.
    std::string name = child;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    Unwind(name.c_str(), files, depth + 1);
  }
  return false;
}

void CMediaFileVerifier::AddFiles(const std::vector<std::string>& dropped) {
  if (mThread.IsRunning()) return;
  StWaitCursor wait;
  std::vector<std::string> files;
  for (const std::string& name : dropped)
    if (!name.empty()) Unwind(name.c_str(), files);
  for (const std::string& file : files) mThread.AddInput(file.c_str());
  Start();
}

bool CMediaFileVerifier::ListenToMessage(LONG message, const void* p, const void* q) {
  // Cancelling only asks the thread to stop. The cleanup waits for the finished message, which
  // arrives for a cancelled run as well.
  if (message == kProgressCancelMessage) {
    mThread.Cancel();
    return true;
  }
  if (message == kWorkerThreadFinishedMessage && p == static_cast<const void*>(&mThread)) {
    FinishAdd();
    return true;
  }
  return CMediaVerifier::ListenToMessage(message, p, q);
}

// Listeners must move the accepted files out, and have failures shown by PromptFailedFiles, during
// the broadcast: Reset then empties both lists and the given paths. After a cancelled run there is
// no broadcast and the results are discarded.
void CMediaFileVerifier::FinishAdd() {
  CMediaVerifier::FinishAdd();
  if (!mThread.IsCanceled()) Broadcast(kMediaFilesAddedMessage, this, nullptr);
  Reset();
}

void CMediaFileVerifier::Reset() {
  // A running thread still reads its inputs and adds outputs, so these are deleted only when it is
  // idle.
  if (!mThread.IsRunning()) {
    mThread.DeleteInputs();
    mThread.DeleteOutputs();
  }
  CMediaVerifier::Reset();
}

// With video wanted and sound required, a silent video is refused. With audio wanted, sound is
// enough, so a video file with sound passes even if video isn't wanted.
bool CMediaFileVerifier::Accept(CMediaFile2& file) {
  if (mAddVideo && file.HasVideo() && (!mRequireAudio || file.HasAudio())) return true;
  return mAddAudio && file.HasAudio();
}

void CMediaFileVerifier::PopulateMediaList() {
  CPointerList& results = mThread.GetOutputs();
  // Going from the last result to the first and inserting at the front keeps the input order: A,
  // B, C are inserted as C, B, A and end up as A, B, C.
  for (int i = results.GetItemCount() - 1; i >= 0; --i) {
    auto* file = static_cast<CMediaFile2*>(results.GetAt(i));
    // Removing the file from the thread's list hands over ownership; left there, it would be
    // deleted a second time by DeleteOutputs.
    results.RemoveAt(i);
    if (!file) continue;
    if (Accept(*file))
      mMediaList.Add(file, 0);
    else
      mFailList.Add(file);
  }
}

void CMediaFileVerifier::PromptFailedFiles() {
  if (mFailList.GetItemCount() == 0) return;
  if (mDialog) {
    CFailedFilesDialog dialog(mAddAudio, mAddVideo, mRequireAudio, nullptr);
    dialog.SetFailList(&mFailList);
    dialog.SetGivenPaths(&mThread.GetGivenPaths());
    dialog.DoModal();
    return;
  }
  // Without the dialog only the first entry of the fail list is explained, however many files
  // failed.
  const CString text = UMediaDiagnosis::GetText(static_cast<CMediaFile2*>(mFailList.GetAt(0)), mAddAudio, mAddVideo,
                                                mRequireAudio, &mThread.GetGivenPaths());
  AfxMessageBox(text, MB_OK);
}

// Two views.

C3dMediaFileVerifier::C3dMediaFileVerifier() : CMediaFileVerifier(false, true, true, false) {}

// Replaces the general rule and ignores its flags: exactly one audio track, and one video track
// or, where mAccept3ddv is set, two. Three video tracks are refused.
bool C3dMediaFileVerifier::Accept(CMediaFile2& file) {
  if (file.GetAudioTrackCount() != 1) return false;
  return file.GetVideoTrackCount() == 1 || (file.GetVideoTrackCount() == 2 && mAccept3ddv);
}

// Pictures.

CImageFileVerifier::CImageFileVerifier() : mProgress(500) {
  mProgress.AddListener(this);
  mThread.AddListener(this);
}

CImageFileVerifier::~CImageFileVerifier() {
  mThread.RemoveListener(this);
  // The worker uses the thread object held in this verifier, so destruction waits for its end
  // while messages are still served.
  if (mThread.IsRunning()) {
    mThread.Cancel();
    win32::RunMessageLoopUntil([this] { return !mThread.IsRunning(); }, INFINITE);
  }
  mProgress.RemoveListener(this);
  DeleteOutputs();
}

void CImageFileVerifier::DeleteOutputs() {
  for (int i = mOutputs.GetItemCount() - 1; i >= 0; --i) delete static_cast<CSlideInfo2*>(mOutputs.GetAt(i));
  mOutputs.RemoveAll();
}

void CImageFileVerifier::Start() {
  if (!mThread.Execute(0)) {
    // If the thread can't start, the paths are dropped, as they would otherwise be checked again
    // with the next selection. Listeners get no message.
    mThread.DeleteInputs();
    return;
  }
  mProgress.SetAction(&mThread, false);
  mProgress.Start(CMediaFileVerifier::kProgressTitle);
}

void CImageFileVerifier::Add() {
  if (mThread.IsRunning()) return;
  CRegistry registry("Open", "File Type");
  CFilePrompter prompter(&registry);
  UFilePrompterTypes::FillOpenPrompter(&prompter, 8, 8);
  if (!prompter.PromptOpen(true)) return;
  for (int i = 0; i < prompter.GetSelectedCount(); ++i) {
    CString extension;
    mThread.AddInput(prompter.GetFile(i, extension));
  }
  Start();
}

void CImageFileVerifier::AddFiles(const std::vector<std::string>& dropped) {
  if (mThread.IsRunning()) return;
  StWaitCursor wait;
  std::vector<std::string> files;
  // Folders are unwound without regard to file type; files that aren't loadable pictures drop out
  // later in CheckPath.
  for (const std::string& name : dropped)
    if (!name.empty()) CMediaFileVerifier::Unwind(name.c_str(), files);
  for (const std::string& file : files) mThread.AddInput(file.c_str());
  Start();
}

bool CImageFileVerifier::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kProgressCancelMessage) {
    mThread.Cancel();
    return true;
  }
  if (message == kWorkerThreadFinishedMessage && p == static_cast<const void*>(&mThread)) {
    mProgress.End();
    CPointerList& pictures = mThread.GetOutputs();
    // The pictures move to this verifier's list, and the thread's list is emptied before its
    // DeleteOutputs runs, so no picture is deleted twice. Those still in the list after the
    // broadcast are deleted here.
    for (int i = 0; i < pictures.GetItemCount(); ++i) mOutputs.Add(pictures.GetAt(i));
    pictures.RemoveAll();
    if (!mThread.IsCanceled()) Broadcast(kPicturesAddedMessage, this, nullptr);
    mThread.DeleteInputs();
    mThread.DeleteOutputs();
    DeleteOutputs();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}
