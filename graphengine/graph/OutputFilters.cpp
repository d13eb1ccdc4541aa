/*
 * Wraps the DirectShow filters that feed, split, mix and end a graph. Constructors choose class
 * ids and make pin wrappers, while Create builds the filter, queries the interfaces the wrapper
 * needs and hands over settings kept in fields. Release runs the other way: queried interfaces go
 * first, then pins, then the filter itself. Sources differ mainly in how they are told what to
 * open: a path, a list of files, a CD track, a screen area or a DVD folder. Questions and commands
 * test the held interface first, so they can be called before Create has succeeded.
 */
#include "graphengine/graph/OutputFilters.h"

#include <algorithm>
#include <cctype>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "platform/dshow/controls.h"

using namespace ownfilters;

namespace {

// Returns false for a null filter, for one without the file source interface, and for a path the
// filter refuses. The widened text sits in a local so that its pointer stays valid for the whole
// Load call, and the null media type leaves the filter to work out the format itself.
bool LoadFile(IBaseFilter* filter, const CString& path) {
  com::Ptr<IFileSourceFilter> source;
  if (!filter || FAILED(source.QueryFrom(filter, IID_IFileSourceFilter))) return false;
  std::u16string wide = com::Widen(path.str());
  return SUCCEEDED(source->Load(wide.c_str(), nullptr));
}

}  // namespace

CAudioRenderer::CAudioRenderer(CDirectShowGraph* graph, const char* name) : COutputFilter(graph, name) {
  mClsid = kDirectSoundRenderer;
  mPromptDirectX = true;
}

// The old-renderer choice is not known yet, so these ids are defaults that Create sets again.
// Registration happens here, which means the graph can reach this wrapper before it has a filter.
CVideoRenderer::CVideoRenderer(CDirectShowGraph* graph, const char* name) : COutputFilter(graph, name) {
  mClsid = kVideoMixingRenderer9;
  mFallbackClsid1 = kVideoMixingRenderer7;
  mFallbackClsid2 = kVideoRenderer;
  if (mGraph) mGraph->SetVideoRenderer(this);
}

// Takes the pointer back from the graph, which would otherwise keep pointing at a destroyed
// wrapper.
CVideoRenderer::~CVideoRenderer() {
  if (mGraph) mGraph->SetVideoRenderer(nullptr);
}

// Recomputes all three ids on each call because the old-renderer flag may have changed since the
// last one. With the flag set, the three ids are the same, so no fall-back can bring in a mixing
// renderer.
bool CVideoRenderer::Create() {
  mClsid = mUseOldRenderer ? kVideoRenderer : kVideoMixingRenderer9;
  mFallbackClsid1 = mUseOldRenderer ? kVideoRenderer : kVideoMixingRenderer7;
  mFallbackClsid2 = kVideoRenderer;
  if (!COutputFilter::Create()) return false;
  // After a fall-back the filter may be either mixing renderer, so both aspect-ratio interfaces
  // are tried and a missing one is simply passed over. Letterboxing keeps the picture's
  // proportions inside the window. Failing to set the mode does not fail Create.
  DWORD mode = mUseOldRenderer ? VMR_ARMODE_NONE : VMR_ARMODE_LETTER_BOX;
  com::Ptr<IVMRAspectRatioControl9> control9;
  if (SUCCEEDED(control9.QueryFrom(mFilter, IID_IVMRAspectRatioControl9))) control9->SetAspectRatioMode(mode);
  com::Ptr<IVMRAspectRatioControl> control7;
  if (SUCCEEDED(control7.QueryFrom(mFilter, IID_IVMRAspectRatioControl))) control7->SetAspectRatioMode(mode);
  return true;
}

CUntimedRenderer::CUntimedRenderer(CDirectShowGraph* graph, const char* name) : COutputFilter(graph, name) {
  mClsid = kUntimedRenderer;
  mPromptInstallation = true;
}

// The qualified call names the version that runs: during destruction a virtual call reaches no
// further than this class. It has to happen here, since the base destructor knows nothing of the
// two sample interfaces.
CUntimedRenderer::~CUntimedRenderer() { CUntimedRenderer::Release(); }

// The sample counter is required, because GetSampleCount depends on it. The blocking interface is
// optional and its absence is ignored.
bool CUntimedRenderer::Create() {
  if (!CDirectShowFilter::Create() || !QueryHeld(mFilter, IID_ISampleCount, mSampleCount)) return false;
  QueryHeld(mFilter, IID_IBlockSample, mBlockSample);
  return true;
}

void CUntimedRenderer::Release() {
  ReleaseInterface(mSampleCount);
  ReleaseInterface(mBlockSample);
  COutputFilter::Release();
}

// A count of 0 means either that no sample has arrived or that the counter is absent or failed;
// callers cannot tell these apart.
ULONG CUntimedRenderer::GetSampleCount() {
  ULONG count = 0;
  return mSampleCount && SUCCEEDED(mSampleCount->GetSampleCount(&count)) ? count : 0;
}

// The wrapper owns its three pins from here until the destructor. Each is searched for by its own
// label, so the label text must match what the search expects of the filter's pins.
C3dMixerFilter::C3dMixerFilter(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name),
      mInputs{new CFilterPin(this, "Input 1", true), new CFilterPin(this, "Input 2", true)},
      mOutput(new CFilterPin(this, "Output", false)) {
  mClsid = k3dMixer;
  for (CFilterPin* pin : {mInputs[0], mInputs[1], mOutput}) pin->SearchTag(pin->GetLabel(), true);
}

// Release still uses the pin wrappers, so they can be deleted only after it.
C3dMixerFilter::~C3dMixerFilter() {
  C3dMixerFilter::Release();
  delete mInputs[0];
  delete mInputs[1];
  delete mOutput;
}

// The first mixer interface is required and its absence undoes the creation. The second one is
// optional and carries only the pairing, so without it the pairing stays in the field and has no
// effect on the filter.
bool C3dMixerFilter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  if (!QueryHeld(mFilter, IID_I3dMixer, mMixer)) {
    Release();
    return false;
  }
  mMixer->SetStereoFamily(mFamily);
  mMixer->SetLayout(mLayout);
  if (QueryHeld(mFilter, IID_I3dMixer2, mMixer2)) mMixer2->SetPairing(mPairing);
  return true;
}

// Works from the outside in: interfaces, then the output pin, then the inputs, and the filter
// last, so nothing obtained from the filter is still held when the base lets go of it.
void C3dMixerFilter::Release() {
  ReleaseInterface(mMixer2);
  ReleaseInterface(mMixer);
  mOutput->Release();
  mInputs[1]->Release();
  mInputs[0]->Release();
  CDirectShowFilter::Release();
}

// Stores first, then forwards if the mixer is live. A value set before Create is therefore applied
// there, and one set later takes effect at once and survives a re-creation. The layout and pairing
// setters follow the same pattern.
void C3dMixerFilter::SetStereoFamily(int family) {
  mFamily = family;
  if (mMixer) mMixer->SetStereoFamily(family);
}

void C3dMixerFilter::SetLayout(int layout) {
  mLayout = layout;
  if (mMixer) mMixer->SetLayout(layout);
}

void C3dMixerFilter::SetPairing(int pairing) {
  mPairing = pairing;
  if (mMixer2) mMixer2->SetPairing(pairing);
}

// Both tees share these pin names, and the flag adds a second tag to each output for a filter
// whose outputs are called "Output1" and "Output2". Preview is tied to the first and capture to
// the second.
CTeeBase::CTeeBase(CDirectShowGraph* graph, const char* name, const CLSID& clsid, bool tags)
    : CDirectShowFilter(graph, name),
      mInput(new CFilterPin(this, "Input", true)),
      mPreview(new CFilterPin(this, "Preview", false)),
      mCapture(new CFilterPin(this, "Capture", false)) {
  mClsid = clsid;
  mPromptDirectX = true;
  mInput->SearchTag("Input", true);
  mPreview->SearchTag("Preview", true);
  mCapture->SearchTag("Capture", true);
  if (tags) {
    mPreview->SearchTag2("Output1");
    mCapture->SearchTag2("Output2");
  }
}

CTeeBase::~CTeeBase() {
  CTeeBase::Release();
  delete mInput;
  delete mPreview;
  delete mCapture;
}

void CTeeBase::Release() {
  ReleaseInterface(mStreamControl);
  mCapture->Release();
  mPreview->Release();
  mInput->Release();
  CDirectShowFilter::Release();
}

// The stream control belongs to the capture pin and not to the filter, so the filter must exist
// before this is called. A capture pin that was not found gives false.
bool CTeeBase::TakeStreamControl() {
  IPin* capture = mCapture->GetPin();
  return capture && QueryHeld(capture, IID_IAMStreamControl, mStreamControl);
}

CSmartTeeFilter::CSmartTeeFilter(CDirectShowGraph* graph, const char* name) : CTeeBase(graph, name, kSmartTee, false) {}

// Treats the stream control as required: without it the half-made filter is released again, so a
// false return leaves nothing behind.
bool CSmartTeeFilter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  if (!TakeStreamControl()) {
    Release();
    return false;
  }
  return true;
}

CTeeFilter::CTeeFilter(CDirectShowGraph* graph, const char* name) : CTeeBase(graph, name, kInfTee, true) {}

// Ignores the result of the stream control query, so this tee is usable without one and
// GetStreamControl may then return null.
bool CTeeFilter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  TakeStreamControl();
  return true;
}

CSubtitleMixerFilter::CSubtitleMixerFilter(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name),
      mVideo(new CFilterPin(this, "Video", true)),
      mSubtitle(new CFilterPin(this, "Input", true)),
      mOutput(new CFilterPin(this, "Output", false)) {
  mClsid = kSubtitleMixer;
  mFallbackClsid1 = kSubtitleMixer2;
  mVideo->SearchTag("XForm In", true);
  mSubtitle->SearchTag("Subtitle", true);
  mOutput->SearchTag("Output", true);
}

CSubtitleMixerFilter::~CSubtitleMixerFilter() {
  CSubtitleMixerFilter::Release();
  delete mVideo;
  delete mSubtitle;
  delete mOutput;
}

void CSubtitleMixerFilter::Release() {
  mOutput->Release();
  mSubtitle->Release();
  mVideo->Release();
  CDirectShowFilter::Release();
}

// Releasing after a failure matters to CreateAlternative, which can be called next and expects to
// start afresh.
bool CSubtitleMixerFilter::Create() {
  if (CDirectShowFilter::Create()) return true;
  Release();
  return false;
}

// The swap keeps both ids, so calls alternate: ids A and B become B and A, and a second call
// brings A back to the front. The old filter must be released before the new one is created.
bool CSubtitleMixerFilter::CreateAlternative() {
  Release();
  std::swap(mClsid, mFallbackClsid1);
  return Create();
}

CMultiFilesReaderFilter::CMultiFilesReaderFilter(CDirectShowGraph* graph, const char* name)
    : CSourceFilter(graph, name) {}

// Clears the range along with the list, since a start and end set for the old files would
// otherwise be handed over with the next ones.
void CMultiFilesReaderFilter::ClearFiles() {
  mFiles.clear();
  mStart = mEnd = 0;
}

bool CMultiFilesReaderFilter::LoadPath() { return LoadFile(mFilter, mPath); }

// Chooses between three routes: a non-empty file list wins and uses the multi-file reader; with no
// list and no class id the graph picks a source for the path; with a class id that filter is
// created and loads the path. If a filter is already held the call returns false and leaves that
// filter alone.
bool CMultiFilesReaderFilter::Create() {
  if (mFilter || !mGraph || !mGraph->GetGraph()) return false;
  bool done = false;
  if (!mFiles.empty()) {
    mClsid = kMultiFilesReader;
    com::Ptr<IMultiFileSource> files;
    if (CDirectShowFilter::Create() && SUCCEEDED(files.QueryFrom(mFilter, IID_IMultiFileSource))) {
      for (const std::string& file : mFiles) files->AddFile(file.c_str());
      files->SetStart(mStart);
      files->SetEnd(mEnd);
      done = true;
    }
  } else if (mClsid == GUID_NULL) {
    std::u16string path = com::Widen(mPath.str());
    std::u16string name = com::Widen(mName.str());
    // AddSourceFilter both creates the filter and adds it to the graph, so
    // CDirectShowFilter::Create is bypassed and CompleteCreate is called to finish the wrapper. On
    // failure the pointer is cleared so that Release does not act on a leftover value.
    if (SUCCEEDED(mGraph->GetGraph()->AddSourceFilter(path.c_str(), name.c_str(), &mFilter)) && mFilter) {
      CompleteCreate();
      done = true;
    } else {
      mFilter = nullptr;
    }
  } else {
    done = CDirectShowFilter::Create() && LoadPath();
  }
  if (!done) Release();
  return done;
}

CAudioCdReaderFilter::CAudioCdReaderFilter(CDirectShowGraph* graph, const char* name) : CSourceFilter(graph, name) {
  mClsid = kAudioCdReader;
}

// Adapter 255 selects the path, and with an empty path there is nothing to open, so the call fails
// before a filter is made.
bool CAudioCdReaderFilter::Create() {
  if (mAdapterId == 255 && mPath.IsEmpty()) return false;
  bool done = false;
  if (mAdapterId == 255) {
    done = CDirectShowFilter::Create() && LoadFile(mFilter, mPath);
  } else if (CDirectShowFilter::Create()) {
    // The drive by address, then the track: the reader opens it at the last call.
    com::Ptr<ICdTrackSelection> selection;
    done = SUCCEEDED(selection.QueryFrom(mFilter, IID_ICdTrackSelection)) &&
           SUCCEEDED(selection->SetAdapterId(mAdapterId)) && SUCCEEDED(selection->SetScsiId(mScsiId)) &&
           SUCCEEDED(selection->SetTrackNumber(mTrack));
  }
  if (!done) Release();
  return done;
}

namespace {

// The techniques a usable deinterlace mode names: 0x2, 0x4, 0x10, 0x20, 0x40
// and 0x80 (vertical-stretch bob, median and edge filtering, field and pixel
// adaptive, motion-vector steered); line-replicating bob (0x1) is passed over.
constexpr DWORD kUsableTechniques = DeinterlaceTech_BOBVerticalStretch | DeinterlaceTech_MedianFiltering |
                                    DeinterlaceTech_EdgeFiltering | DeinterlaceTech_FieldAdaptive |
                                    DeinterlaceTech_PixelAdaptive | DeinterlaceTech_MotionVectorSteered;

// Lists the modes the control offers for the video and sets the first usable
// one for stream 0.
template <class Control, class Video>
bool SetUsableMode(Control* control, Video* video) {
  // Asks twice, first with a null buffer for the number of modes and then with room for that many.
  // No modes at all counts as failure.
  DWORD count = 0;
  if (FAILED(control->GetNumberOfDeinterlaceModes(video, &count, nullptr)) || count == 0) return false;
  std::vector<GUID> modes(count);
  if (FAILED(control->GetNumberOfDeinterlaceModes(video, &count, modes.data()))) return false;
  // The second call may report a different count. If 4 were announced and 3 filled, 3 are kept; a
  // report of 6 is held to the 4 that fit the buffer.
  modes.resize(std::min<size_t>(count, modes.size()));
  for (GUID& mode : modes) {
    VMRDeinterlaceCaps caps{};
    // The structure's size has to be filled in before the call, as the control uses it to
    // recognise the structure. A mode whose capabilities cannot be read is skipped.
    caps.dwSize = sizeof(caps);
    if (FAILED(control->GetDeinterlaceModeCaps(&mode, video, &caps))) continue;
    // The mask is 0xF6, so a mode with only 0x01 gives 0 and is skipped, while 0x41 leaves 0x40
    // and is chosen. The search ends at the first match even when setting it fails.
    if (caps.DeinterlaceTechnology & kUsableTechniques) return SUCCEEDED(control->SetDeinterlaceMode(0, &mode));
  }
  return false;
}

}  // namespace

// Moves on to the older control both when the newer one is absent and when it offers no usable
// mode.
bool CVideoRenderer::SetDeinterlaceMode(const VideoDeinterlaceDescription& video) {
  if (!mFilter) return false;
  VMR9VideoDesc video9{video.dwSize,
                       video.dwSampleWidth,
                       video.dwSampleHeight,
                       video.SampleFormat,
                       video.d3dFormat,
                       {video.InputSampleFreqNumerator, video.InputSampleFreqDenominator},
                       {video.OutputFrameFreqNumerator, video.OutputFrameFreqDenominator}};
  com::Ptr<IVMRDeinterlaceControl9> control9;
  if (SUCCEEDED(control9.QueryFrom(mFilter, IID_IVMRDeinterlaceControl9)) && SetUsableMode(control9.get(), &video9))
    return true;
  // The older description holds a yes-or-no flag where the newer one holds a sample format:
  // formats 5 and 6 give true, others such as 3 give false. The remaining values carry over
  // unchanged.
  VMRVideoDesc video7{video9.dwSize,         video9.dwSampleWidth,
                      video9.dwSampleHeight, video9.SampleFormat == 5 || video9.SampleFormat == 6,
                      video9.dwFourCC,       video9.InputSampleFreq,
                      video9.OutputFrameFreq};
  com::Ptr<IVMRDeinterlaceControl> control7;
  return SUCCEEDED(control7.QueryFrom(mFilter, IID_IVMRDeinterlaceControl)) && SetUsableMode(control7.get(), &video7);
}

CScreenCaptureFilter::CScreenCaptureFilter(CDirectShowGraph* graph, const char* name) : CSourceFilter(graph, name) {
  mClsid = kScreenCapture;
}

// The chain stops at the first setting the filter refuses, and the filter is then released, so a
// successful Create means that every setting was accepted.
bool CScreenCaptureFilter::Create() {
  com::Ptr<IScreenCaptureSettings> settings;
  bool done = CDirectShowFilter::Create() && SUCCEEDED(settings.QueryFrom(mFilter, IID_IScreenCaptureSettings)) &&
              SUCCEEDED(settings->SetCaptureMode(mMode)) && SUCCEEDED(settings->SetX(mX)) &&
              SUCCEEDED(settings->SetY(mY)) && SUCCEEDED(settings->SetWidth(mWidth)) &&
              SUCCEEDED(settings->SetHeight(mHeight)) && SUCCEEDED(settings->SetWindow(mWindow)) &&
              SUCCEEDED(settings->SetCaptureCursor(mCaptureCursor ? TRUE : FALSE)) &&
              SUCCEEDED(settings->SetBlockSize(mBlockSize)) && SUCCEEDED(settings->SetFrameRate(mFrameRate));
  if (!done) Release();
  return done;
}

CDvdNavigatorFilter::CDvdNavigatorFilter(CDirectShowGraph* graph, const char* name)
    : CMultiFilesReaderFilter(graph, name) {
  mClsid = kDvdNavigator;
}

CDvdNavigatorFilter::~CDvdNavigatorFilter() { CDvdNavigatorFilter::Release(); }

// Both interfaces are needed before the path is given, as the control interface is what takes the
// folder. A filter already held makes the call fail without touching it.
bool CDvdNavigatorFilter::Create() {
  if (mFilter || !mGraph || !mGraph->GetGraph()) return false;
  bool done = false;
  if (CDirectShowFilter::Create() && QueryHeld(mFilter, IID_IDvdInfo2, mInfo) &&
      QueryHeld(mFilter, IID_IDvdControl2, mControl)) {
    // A file of the video folder names its folder; an image, a device or a
    // folder is the disc itself.
    std::string path = mPath.str();
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // More than four characters are required, so a file called just ".IFO" does not count as
    // having that extension. The upper-casing makes ".vob" match too, and goes through unsigned
    // char because toupper is undefined for negative values.
    std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "/disc/VIDEO_TS/VIDEO_TS.IFO" becomes "/disc/VIDEO_TS". A bare file name becomes ".", and a
    // file directly under the root keeps the single slash instead of becoming empty. Other paths,
    // such as "/media/disc.iso", pass through whole.
    if (extension == ".IFO" || extension == ".BUP" || extension == ".VOB")
      path = slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
    std::u16string wide = com::Widen(path);
    done = SUCCEEDED(mControl->SetDVDDirectory(wide.c_str()));
  }
  if (!done) Release();
  return done;
}

void CDvdNavigatorFilter::Release() {
  ReleaseInterface(mInfo);
  ReleaseInterface(mControl);
  CMultiFilesReaderFilter::Release();
}

int CDvdNavigatorFilter::GetTitleCount() {
  ULONG volumes = 0, volume = 0, titles = 0;
  DVD_DISC_SIDE side = DVD_SIDE_A;
  return mInfo && SUCCEEDED(mInfo->GetDVDVolumeInfo(&volumes, &volume, &side, &titles)) ? int(titles) : 0;
}

// Title 0 here is asked for as title 1.
int CDvdNavigatorFilter::GetChapterCount(int title) {
  ULONG chapters = 0;
  return mInfo && SUCCEEDED(mInfo->GetNumberOfChapters(ULONG(title + 1), &chapters)) ? int(chapters) : 0;
}

int CDvdNavigatorFilter::GetAngleCount() {
  ULONG available = 0, current = 0;
  return mInfo && SUCCEEDED(mInfo->GetCurrentAngle(&available, &current)) ? int(available) : 0;
}

// The angle is returned in the navigator's own numbering, which starts at 1, and SelectAngle
// passes it back unshifted. So 0 means that the question failed.
int CDvdNavigatorFilter::GetCurrentAngle() {
  ULONG available = 0, current = 0;
  return mInfo && SUCCEEDED(mInfo->GetCurrentAngle(&available, &current)) ? int(current) : 0;
}

int CDvdNavigatorFilter::GetAudioStreamCount() {
  ULONG available = 0, current = 0;
  return mInfo && SUCCEEDED(mInfo->GetCurrentAudio(&available, &current)) ? int(available) : 0;
}

// Streams count from 0, so 0 may be the first stream or a failed question; GetAudioStreamCount
// helps to tell which.
int CDvdNavigatorFilter::GetCurrentAudioStream() {
  ULONG available = 0, current = 0;
  return mInfo && SUCCEEDED(mInfo->GetCurrentAudio(&available, &current)) ? int(current) : 0;
}

int CDvdNavigatorFilter::GetSubpictureStreamCount() {
  ULONG available = 0, current = 0;
  BOOL disabled = FALSE;
  return mInfo && SUCCEEDED(mInfo->GetCurrentSubpicture(&available, &current, &disabled)) ? int(available) : 0;
}

int CDvdNavigatorFilter::GetCurrentSubpicture() {
  ULONG available = 0, current = 0;
  BOOL disabled = FALSE;
  return mInfo && SUCCEEDED(mInfo->GetCurrentSubpicture(&available, &current, &disabled)) ? int(current) : 0;
}

// Also false when the navigator cannot answer, so false alone does not prove that subpictures are
// showing.
bool CDvdNavigatorFilter::IsSubpictureDisabled() {
  ULONG available = 0, current = 0;
  BOOL disabled = FALSE;
  return mInfo && SUCCEEDED(mInfo->GetCurrentSubpicture(&available, &current, &disabled)) && disabled;
}

CString CDvdNavigatorFilter::GetAudioLanguage(int stream) {
  LCID language = 0;
  if (!mInfo || FAILED(mInfo->GetAudioLanguage(ULONG(stream), &language))) return CString();
  return GetLanguageName(language);
}

CString CDvdNavigatorFilter::GetSubpictureLanguage(int stream) {
  LCID language = 0;
  if (!mInfo || FAILED(mInfo->GetSubpictureLanguage(ULONG(stream), &language))) return CString();
  return GetLanguageName(language);
}

CString CDvdNavigatorFilter::GetLanguageName(DWORD language) {
  // The primary language of the id (its low ten bits).
  static const struct {
    DWORD id;
    const char* name;
  } kLanguages[] = {
      {0x01, "Arabic"},   {0x04, "Chinese"},   {0x05, "Czech"},      {0x06, "Danish"},    {0x07, "German"},
      {0x08, "Greek"},    {0x09, "English"},   {0x0A, "Spanish"},    {0x0B, "Finnish"},   {0x0C, "French"},
      {0x0D, "Hebrew"},   {0x0E, "Hungarian"}, {0x0F, "Icelandic"},  {0x10, "Italian"},   {0x11, "Japanese"},
      {0x12, "Korean"},   {0x13, "Dutch"},     {0x14, "Norwegian"},  {0x15, "Polish"},    {0x16, "Portuguese"},
      {0x18, "Romanian"}, {0x19, "Russian"},   {0x1A, "Croatian"},   {0x1B, "Slovak"},    {0x1D, "Swedish"},
      {0x1E, "Thai"},     {0x1F, "Turkish"},   {0x21, "Indonesian"}, {0x22, "Ukrainian"}, {0x24, "Slovenian"},
  };
  // The upper bits hold the regional variant and are dropped: 0x0409 gives 0x09, English, and
  // 0x0C0A gives 0x0A, Spanish.
  DWORD primary = language & 0x3FF;
  for (const auto& entry : kLanguages)
    if (entry.id == primary) return CString(entry.name);
  return CString();
}

// The cast through WORD keeps the low 16 bits, so -1 is sent as 65535. The stream selections below
// do the same.
void CDvdNavigatorFilter::SelectAngle(int angle) {
  if (mControl) mControl->SelectAngle(ULONG(WORD(angle)), DVD_CMD_FLAG_None, nullptr);
}

void CDvdNavigatorFilter::SelectAudioStream(int stream) {
  if (mControl) mControl->SelectAudioStream(ULONG(WORD(stream)), DVD_CMD_FLAG_None, nullptr);
}

void CDvdNavigatorFilter::SelectSubpictureStream(int stream) {
  if (mControl) mControl->SelectSubpictureStream(ULONG(WORD(stream)), DVD_CMD_FLAG_None, nullptr);
}

void CDvdNavigatorFilter::ShowSubpicture(bool show) {
  if (mControl) mControl->SetSubpictureState(show ? TRUE : FALSE, DVD_CMD_FLAG_None, nullptr);
}

// Starts at the title's first chapter and stops after the given number: title 0 with 12 chapters
// is sent as title 1, chapter 1, count 12. The flush flag discards data already queued, so the
// jump shows at once.
void CDvdNavigatorFilter::PlayTitle(int title, int chapters) {
  if (mControl) mControl->PlayChaptersAutoStop(ULONG(title + 1), 1, ULONG(chapters), DVD_CMD_FLAG_Flush, nullptr);
}

// Plays exactly one chapter: title 0, chapter 4 is sent as title 1, chapter 5, count 1.
void CDvdNavigatorFilter::PlayChapter(int title, int chapter) {
  if (mControl) mControl->PlayChaptersAutoStop(ULONG(title + 1), ULONG(chapter + 1), 1, DVD_CMD_FLAG_Flush, nullptr);
}

// The speed is a multiple of normal playback, so 0.01 is one hundredth of it.
void CDvdNavigatorFilter::SlowForward() {
  if (mControl) mControl->PlayForwards(0.01, DVD_CMD_FLAG_None, nullptr);
}
