/*
 * Places DirectShow transform filters in a graph and passes them the settings their wrappers have
 * collected. Setters mostly just store values; Create builds the filter, queries its private
 * interfaces and pushes the stored values through them, so a value set afterwards normally waits
 * for the next Create. Wrappers with one required interface share that sequence through a template
 * and supply only Configure, while the snapshot and colour converter wrappers query several
 * interfaces themselves. Release gives up the held interfaces before the base class releases the
 * filter.
 */
#include "graphengine/graph/OwnFilters.h"

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/graph/GraphPrompts.h"

// The class id and prompt flag are only stored here; no filter exists until Create. A derived
// Create may therefore still replace them, as the resampler and the colour converter do.
COwnTransformFilter::COwnTransformFilter(CDirectShowGraph* graph, const char* name, const CLSID& clsid, const char* in,
                                         const char* out, const GUID& outMajor, Prompt prompt)
    : CTransformerFilter(graph, name) {
  MakePins(in, out, outMajor);
  mClsid = clsid;
  mPromptInstallation = prompt == kInstallationPrompt;
}

using namespace ownfilters;

CPulseRegulatorFilter::CPulseRegulatorFilter(CDirectShowGraph* graph, const char* name)
    : COwnInterfaceFilter(graph, name, kPulseRegulator, IID_IPulseRegulator, "Video In", "Video Out", MEDIATYPE_Video,
                          kInstallationPrompt) {}
// Runs from COwnInterfaceFilter::Create once the interface query has succeeded, so mInterface
// needs no null check here or in the other Configure overrides.
void CPulseRegulatorFilter::Configure() {
  mInterface->SetFrameRate(mFrameRate);
  mInterface->SetPassThrough(mPassThrough);
  mInterface->SetRegulate(mRegulate);
}

CAudioIndicatorFilter::CAudioIndicatorFilter(CDirectShowGraph* graph, const char* name)
    : COwnTransformFilter(graph, name, kAudioIndicator, "Audio In", "Video Out", MEDIATYPE_Video, kInstallationPrompt) {
}

CChannelDownSamplerFilter::CChannelDownSamplerFilter(CDirectShowGraph* graph, const char* name)
    : COwnTransformFilter(graph, name, kChannelDownSampler, "Audio In", "Audio Out", MEDIATYPE_Audio, kNoPrompt) {}

CAudioResamplerFilter::CAudioResamplerFilter(CDirectShowGraph* graph, const char* name)
    : COwnTransformFilter(graph, name, kAudioResampler, "Audio In", "Audio Out", MEDIATYPE_Audio, kNoPrompt) {}

bool CAudioResamplerFilter::IsStandardRate(DWORD rate) {
  for (DWORD standard : {8000u, 11025u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u})
    if (rate == standard) return true;
  return false;
}

// Chooses which resampler is tried first and which is the fallback. At 44100 the ACM wrapper leads
// and the DirectX prompt is enabled; at 96000, which is not in the standard list, the own
// resampler leads and the installation prompt is enabled instead. Both ids and both flags are
// rewritten on each call, so a changed sample rate takes effect when the filter is created again.
bool CAudioResamplerFilter::Create() {
  bool acmFirst = IsStandardRate(mSampleRate);
  mClsid = acmFirst ? kAcmWrapper : kAudioResampler;
  mFallbackClsid1 = acmFirst ? kAudioResampler : kAcmWrapper;
  mPromptDirectX = acmFirst;
  mPromptInstallation = !acmFirst;
  return CTransformerFilter::Create();
}

CDoubleBufferFilter::CDoubleBufferFilter(CDirectShowGraph* graph, const char* name)
    : COwnTransformFilter(graph, name, kDoubleBuffer, "Input", "Output", GUID_NULL, kInstallationPrompt) {}

CTimeCleanerFilter::CTimeCleanerFilter(CDirectShowGraph* graph, const char* name)
    : COwnTransformFilter(graph, name, kTimeCleaner, "Input", "Output", GUID_NULL, kInstallationPrompt) {}

CTimeStampFilter::CTimeStampFilter(CDirectShowGraph* graph, const char* name)
    : COwnInterfaceFilter(graph, name, kTimeStamp, IID_ITimeStamp, "Video In", "Video Out", MEDIATYPE_Video,
                          kInstallationPrompt) {}
void CTimeStampFilter::Configure() { mInterface->SetEnabled(mEnabled); }
// The value is stored even when no filter exists, so that Configure can deliver it later; with a
// filter present it is also applied immediately.
void CTimeStampFilter::SetEnabled(LONG enabled) {
  mEnabled = enabled;
  if (mInterface) mInterface->SetEnabled(enabled);
}

CTimeChangeFilter::CTimeChangeFilter(CDirectShowGraph* graph, const char* name)
    : COwnInterfaceFilter(graph, name, kTimeChange, IID_ITimeChange, "Input", "Output", GUID_NULL,
                          kInstallationPrompt) {}
void CTimeChangeFilter::Configure() {
  mInterface->SetMode(mMode);
  mInterface->SetFactor(mFactor);
}

CTimeDropperFilter::CTimeDropperFilter(CDirectShowGraph* graph, const char* name)
    : COwnInterfaceFilter(graph, name, kTimeDropper, IID_ITimeDropper, "Input", "Output", GUID_NULL,
                          kInstallationPrompt) {}
void CTimeDropperFilter::Configure() { mInterface->SetContinuous(mContinuous != 0); }

CTimeShifterFilter::CTimeShifterFilter(CDirectShowGraph* graph, const char* name)
    : COwnInterfaceFilter(graph, name, kTimeShifter, IID_ITimeShifter, "Input", "Output", GUID_NULL,
                          kInstallationPrompt) {}
void CTimeShifterFilter::Configure() { mInterface->SetShift(mShift); }

CSilenceDetectorFilter::CSilenceDetectorFilter(CDirectShowGraph* graph, const char* name)
    : COwnInterfaceFilter(graph, name, kSilenceDetector, kISilenceDetector, "Input", "Output", GUID_NULL,
                          kInstallationPrompt) {}
// The threshold is a constant because this wrapper offers no setter for it.
void CSilenceDetectorFilter::Configure() { mInterface->SetThreshold(0.3); }
// Zero means that no silence was counted, but also that there is no interface or that the call
// failed; callers cannot tell these apart.
LONG CSilenceDetectorFilter::GetState() {
  LONG count = 0;
  return mInterface && SUCCEEDED(mInterface->GetState(&count)) ? count : 0;
}
// Adds the two parts the filter reports: a start of 12.0 and an offset of 0.5 give 12.5. A missing
// interface or a failed call gives 0, which is also a possible time.
double CSilenceDetectorFilter::GetTime(LONG index) {
  double start = 0, offset = 0;
  return mInterface && SUCCEEDED(mInterface->GetTime(index, &start, &offset)) ? start + offset : 0;
}

CSnapShotFilter::CSnapShotFilter(CDirectShowGraph* graph, const char* name)
    : COwnTransformFilter(graph, name, kSnapShot, "Input", "Output", GUID_NULL, kNoPrompt) {}
// The qualified call states which Release runs: inside a destructor, virtual dispatch no longer
// reaches a more derived class. The interfaces held by this class must go here, because the base
// destructor does not know them.
CSnapShotFilter::~CSnapShotFilter() { CSnapShotFilter::Release(); }

// Null becomes an empty name, and a longer name is cut at the end, which can cost it its
// extension.
void CSnapShotFilter::SetFileName(const char* name) {
  std::string text = name ? name : "";
  if (text.size() > 261) text.resize(261);
  mFileName = text;
}

// Only the grab interface is required. Without the settings interface the stored values are not
// delivered, yet Create can still succeed; without the sized grab, SnapScaled falls back to the
// plain one. When the grab query fails, the filter and any settings interface remain held until
// Release.
bool CSnapShotFilter::Create() {
  if (!CTransformerFilter::Create()) return false;
  if (QueryHeld(mFilter, IID_ISnapShotSettings, mSettings)) {
    mSettings->SetMode(mMode);
    mSettings->SetImageType(mImageType);
    mSettings->SetTime(mTime);
    mSettings->SetUseSize(mUseSize);
    mSettings->SetWidth(mWidth);
    mSettings->SetHeight(mHeight);
    mSettings->SetFileName(mFileName);
  }
  if (!QueryHeld(mFilter, IID_ISnapShot, mGrab)) return false;
  QueryHeld(mFilter, IID_ISnapShot2, mScaledGrab);
  return true;
}

void CSnapShotFilter::Release() {
  ReleaseInterface(mScaledGrab);
  ReleaseInterface(mGrab);
  ReleaseInterface(mSettings);
  CTransformerFilter::Release();
}

// The comparison is exact: lower case and without a dot. Anything else, including "JPG", ".jpg" or
// an empty extension, is saved as BMP.
EImageType CSnapShotFilter::ImageTypeForExtension(const std::string& extension) {
  if (extension == "gif") return kImageGIF;
  if (extension == "jpg") return kImageJPG;
  return kImageBMP;
}

// Grabs a picture, asks for a path and saves it there. It does nothing before a successful Create,
// and a failed grab ends it before the user is prompted.
void CSnapShotFilter::SnapScaled(WORD width, WORD height) {
  if (!mSettings || !mGrab) return;
  BYTE* picture = nullptr;
  USHORT w = width, h = height;
  int size = 0;
  // The sized grab needs both dimensions and its interface; Snap passes 0 and 0 and so takes the
  // plain one. That call receives pointers to w and h and can report the real picture size,
  // whereas the sized call leaves them at the requested values. SaveImage then uses whichever pair
  // resulted.
  HRESULT hr = width && height && mScaledGrab ? mScaledGrab->GetSnapShotSized(&picture, width, height, &size)
                                              : mGrab->GetSnapShot(&picture, &w, &h, &size);
  if (FAILED(hr) || !picture) return;
  std::string extension;
  // Without a prompter the path stays empty, just as when the prompt returns none. Saving is then
  // skipped, but the picture is still freed below.
  IGraphPrompter* prompter = CGraphPrompts::GetPrompter();
  std::string path =
      prompter ? prompter->PromptSavePath({{"*.bmp", "BMP (*.bmp)"}, {"*.jpg", "JPG (*.jpg)"}}, &extension) : "";
  if (!path.empty())
    mSettings->SaveImage(picture, size, w, h, kColorRgb32, ImageTypeForExtension(extension), path.c_str());
  // The filter allocated the picture: it frees it (through either of its grab interfaces).
  (mScaledGrab ? mScaledGrab : mGrab)->FreeSnapShot(picture);
}

CColorConverterFilter::CColorConverterFilter(CDirectShowGraph* graph, const char* name)
    : COwnTransformFilter(graph, name, kColorConverter, "Video In", "Video Out", MEDIATYPE_Video, kInstallationPrompt) {
}
CColorConverterFilter::~CColorConverterFilter() { CColorConverterFilter::Release(); }

bool CColorConverterFilter::Create() {
  // Cropping needs the scaler filter. Right and bottom are coordinates, so a crop counts as set
  // only when both are nonzero; left and top alone do not select the scaler.
  mClsid = mCropRight != 0 && mCropBottom != 0 ? kVideoScaler : kColorConverter;
  if (!CTransformerFilter::Create()) return false;
  IColorFormatOptions* options = nullptr;
  // Each interface in this method is optional, since two different filters can be behind the
  // wrapper. Each one obtained goes into its own mInterfaces slot, from which Release frees it.
  if (QueryHeld(mFilter, IID_IColorFormatOptions, options)) {
    mInterfaces[0] = options;
    options->SetRgbOnly(mRgbOnly);
    options->SetAllowVideoInfo2(!mFreeScale);
  }
  IOutputColorFormat* color = nullptr;
  if (QueryHeld(mFilter, IID_IOutputColorFormat, color)) {
    mInterfaces[1] = color;
    color->SetOutputColor(mColorFormat);
  }
  IGreyScale* grey = nullptr;
  if (QueryHeld(mFilter, IID_IGreyScale, grey)) {
    mInterfaces[2] = grey;
    grey->SetGreyScale(mGreyScale);
  }
  IVideoScaling* scaling = nullptr;
  if (QueryHeld(mFilter, IID_IVideoScaling, scaling)) {
    mInterfaces[3] = scaling;
    scaling->SetKeepInputSize(mSameSize);
    if (!mSameSize) {
      scaling->SetTargetWidth(mWidth);
      scaling->SetTargetHeight(mHeight);
    }
    // An aspect ratio of 0 means keeping the filter's own, so the explicit ratio is sent only when
    // it is nonzero. The output ratio follows the same rule.
    scaling->SetKeepInputAspectRatio(mInputAspect == 0);
    if (mInputAspect != 0) scaling->SetInputAspectRatio(mInputAspect);
    scaling->SetKeepOutputAspectRatio(mOutputAspect == 0);
    if (mOutputAspect != 0) scaling->SetOutputAspectRatio(mOutputAspect);
    scaling->SetVideoScaling(mScaling);
  }
  IVideoPlacement* placement = nullptr;
  if (QueryHeld(mFilter, IID_IVideoPlacement, placement)) {
    mInterfaces[4] = placement;
    placement->SetInputX(mCropLeft);
    placement->SetInputY(mCropTop);
    // The crop edges are turned into a size: left 8 and right 712 give a width of 704. The
    // subtraction is done in int, hence the cast back to USHORT.
    placement->SetInputWidth(static_cast<USHORT>(mCropRight - mCropLeft));
    placement->SetInputHeight(static_cast<USHORT>(mCropBottom - mCropTop));
    placement->SetTargetWidth(mWidth);
    placement->SetTargetHeight(mHeight);
    placement->SetOutputX(0);
    placement->SetOutputY(0);
    placement->SetOutputWidth(mWidth);
    placement->SetOutputHeight(mHeight);
  }
  IVideoTransform* transform = nullptr;
  if (QueryHeld(mFilter, IID_IVideoTransform, transform)) {
    mInterfaces[5] = transform;
    transform->SetImageFlip(mFlip);
    transform->SetImageRotation(mRotation);
  }
  IPictureAspectRatio* aspect = nullptr;
  if (QueryHeld(mFilter, IID_IPictureAspectRatio, aspect)) {
    mInterfaces[6] = aspect;
    aspect->SetPictureAspectRatio(mOutputAspect);
  }
  return true;
}

void CColorConverterFilter::Release() {
  // Iterating by reference hands ReleaseInterface the array slot itself rather than a copy of the
  // pointer. Slots of interfaces the filter did not answer are still null from their initializer.
  for (IUnknown*& p : mInterfaces) ReleaseInterface(p);
  CTransformerFilter::Release();
}
