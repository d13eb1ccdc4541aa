/*
 * Connects the pins of an input set to whatever ends them: untimed renderers, decoding chains, or
 * chains that run on to real renderers. The base Connect walks the source's pins and calls one
 * virtual method per pin; the decoding set builds a chain there and passes it to further virtual
 * methods, where the derived sets add their endings. Shared filters such as the renderers and the
 * snapshot filter are made on demand and kept across Disconnect, which only undoes connections,
 * until Release deletes them. Chains and untimed renderers are owned through lists, whereas
 * subtitle pins are only borrowed from the source.
 */
#include "graphengine/graph/OutputSets.h"

#include <algorithm>

#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/FilterPin.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OwnFilters.h"
#include "graphengine/graph/TransformChain.h"
#include "graphengine/graph/TransformerFilter.h"

namespace {

// Accepts a wrapper that was never made and one without an input pin, so the clean-up code can
// list all its filters without checking which exist.
void DisconnectInput(CDirectShowFilter* filter) {
  if (filter && filter->GetInputPin()) filter->GetInputPin()->Disconnect();
}

// Makes the wrapper once and its filter when it has none; whether the filter exists.
template <class W, class Setup>
bool CreateOnce(W*& wrapper, CDirectShowGraph* graph, const char* name, Setup setup) {
  // The setup runs on each call and before Create, because some settings are read only while the
  // filter is being created. If Create fails the wrapper is kept, and the next call tries again
  // with it.
  if (!wrapper) wrapper = new W(graph, name);
  setup(*wrapper);
  if (!wrapper->GetFilter()) wrapper->Create();
  return wrapper->GetFilter() != nullptr;
}

// Gives null for an index of -1 or one equal to the size. The negative test comes before the
// conversion to size_t, which would turn -1 into a huge number.
template <class T>
T* At(const std::vector<T*>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// COutputFilters2 and the NIL set

void COutputFilters2::SetErrorText(const char* text) {
  // Keeps the first text and drops later ones until it is emptied, so the message stays with the
  // earliest failure and not with its consequences.
  if (mErrorText.IsEmpty()) mErrorText = text;
}

// A virtual call from here could not reach a derived Disconnect, so derived sets have to clean up
// in their own destructors.
CNilOutputFilters2::~CNilOutputFilters2() { CNilOutputFilters2::Disconnect(); }

// True when at least one stream, video or audio pin was taken; a failed pin does not stop the
// others. With one failing video pin and two good audio pins the result is still true.
bool CNilOutputFilters2::Connect(CInputFilters2* source) {
  if (!source) return false;
  bool connected = false;
  // Type 3 takes the source's stream pins alone and never reaches the separate subtitle, video and
  // audio pins.
  if (mOutputType == static_cast<EOutputType>(3)) {
    const int count = source->GetStreamPinCount();
    for (int i = 0; i < count; ++i)
      if (ConnectStreamPin(source->GetStreamPin(i), i)) connected = true;
    return connected;
  }
  const int subtitles = source->GetTotalSubtitlePinCount();
  // Subtitles go first because the decoding sets collect these pins and look them up while
  // connecting video. In the other order a video chain would find no subtitle pin. The results are
  // ignored, so subtitles alone do not make a connection.
  for (int i = 0; i < subtitles; ++i) ConnectSubtitlePin(source->GetSubtitlePin(i), i);
  const int videos = source->GetVideoPinCount(mOutputType);
  for (int i = 0; i < videos; ++i)
    if (ConnectVideoPin(source->GetVideoPin(mOutputType, i), i)) connected = true;
  const int audios = source->GetAudioPinCount(mOutputType);
  for (int i = 0; i < audios; ++i)
    if (ConnectAudioPin(source->GetAudioPin(mOutputType, i), i)) connected = true;
  return connected;
}

// These four are the points where derived sets step in. Here each kind of pin simply ends in an
// untimed renderer.
bool CNilOutputFilters2::ConnectVideoPin(CFilterPin* pin, int) { return ConnectNilRenderer(pin); }
bool CNilOutputFilters2::ConnectAudioPin(CFilterPin* pin, int) { return ConnectNilRenderer(pin); }
bool CNilOutputFilters2::ConnectSubtitlePin(CFilterPin* pin, int) { return ConnectNilRenderer(pin); }
bool CNilOutputFilters2::ConnectStreamPin(CFilterPin* pin, int) { return ConnectNilRenderer(pin); }

// Returns a connected renderer that the caller then owns, or null with everything undone.
// Configuring comes after Create, when the filter exists, and before the pin is connected.
CUntimedRenderer* CNilOutputFilters2::MakeRenderer(CFilterPin* pin, bool configure) {
  if (!pin) return nullptr;
  auto* renderer = new CUntimedRenderer(mGraph, "Renderer");
  if (renderer->Create()) {
    if (configure) ConfigureNilRenderer(renderer);
    if (renderer->GetInputPin()->Connect(pin, nullptr, true)) return renderer;
  }
  ReleaseAndDelete(renderer);
  return nullptr;
}

// The renderer enters the list only once connected, so the list holds no half-made entries.
bool CNilOutputFilters2::ConnectNilRenderer(CFilterPin* pin) {
  CUntimedRenderer* renderer = MakeRenderer(pin, true);
  if (!renderer) return false;
  mRenderers.push_back(renderer);
  return true;
}

// Takes the list as a parameter so that it serves both the ordinary renderers and the test set's
// own list. Each renderer is disconnected before it is deleted, so its pin is free by then.
void CNilOutputFilters2::DropRenderers(std::vector<CUntimedRenderer*>& renderers) {
  for (CUntimedRenderer*& renderer : renderers) {
    DisconnectInput(renderer);
    ReleaseAndDelete(renderer);
  }
  renderers.clear();
}

// The renderers are deleted and not just detached, so pointers obtained from GetRenderer are no
// longer valid after this.
void CNilOutputFilters2::Disconnect() { DropRenderers(mRenderers); }

CUntimedRenderer* CNilOutputFilters2::GetRenderer(int i) const { return At(mRenderers, i); }

// ---------------------------------------------------------------------------
// CDecodingOutputFilters

CDecodingOutputFilters::~CDecodingOutputFilters() { CDecodingOutputFilters::Release(); }

// The choice is read while pins are being connected, so it has to be made before Connect. The
// index is the source's pin index, and the audio and subtitle choices work alike.
void CDecodingOutputFilters::SetPickVideo(bool pick, int index) {
  mPickVideo = pick;
  mPickedVideo = index;
}

void CDecodingOutputFilters::SetPickAudio(bool pick, int index) {
  mPickAudio = pick;
  mPickedAudio = index;
}

void CDecodingOutputFilters::SetPickSubtitle(bool pick, int index) {
  mPickSubtitle = pick;
  mPickedSubtitle = index;
}

// The index counts the chains that were built and not the source's pins: if only pin 2 was picked,
// its chain is at index 0.
CVideoTransformChain* CDecodingOutputFilters::GetVideoChain(int index) const { return At(mVideoChains, index); }
CAudioTransformChain* CDecodingOutputFilters::GetAudioChain(int index) const { return At(mAudioChains, index); }

// Falls back to the first pin when the picked index is out of range: with two pins and a pick of
// 5, pin 0 is used. Null means that subtitles are not wanted or that the source has none.
CFilterPin* CDecodingOutputFilters::GetSubtitlePin() const {
  if (!mWantsSubtitle || mSubtitlePins.empty()) return nullptr;
  CFilterPin* picked = At(mSubtitlePins, mPickSubtitle ? mPickedSubtitle : 0);
  return picked ? picked : mSubtitlePins.front();
}

// Only remembers the pin; the connection is made later by the video chain. Null pins are stored
// too, so that positions in the list keep matching the source's indexes.
bool CDecodingOutputFilters::ConnectSubtitlePin(CFilterPin* pin, int) {
  mSubtitlePins.push_back(pin);
  return true;
}

// When video is not wanted, the first pin is ended in an untimed renderer and further ones are
// left open but reported as done. A pin passed over because another was picked also returns true,
// so it counts as success in Connect.
bool CDecodingOutputFilters::ConnectVideoPin(CFilterPin* pin, int index) {
  if (!mWantsVideo) return index == 0 ? ConnectNilRenderer(pin) : true;
  if (mPickVideo && index != mPickedVideo) return true;
  if (!pin) return false;
  auto* chain = new CVideoTransformChain(mGraph, pin);
  // The subtitle pin must be set before the chain is connected, because the mixer is inserted
  // during that step.
  chain->SetSubtitlePin(GetSubtitlePin());
  // The chain joins the list only when complete. Until then it belongs to this method, which
  // deletes it on failure.
  if (!ConnectVideoChain(chain, index)) {
    delete chain;
    return false;
  }
  mVideoChains.push_back(chain);
  return true;
}

// Follows the same rules as the video pin, but has no subtitle pin to pass on.
bool CDecodingOutputFilters::ConnectAudioPin(CFilterPin* pin, int index) {
  if (!mWantsAudio) return index == 0 ? ConnectNilRenderer(pin) : true;
  if (mPickAudio && index != mPickedAudio) return true;
  if (!pin) return false;
  auto* chain = new CAudioTransformChain(mGraph, pin);
  if (!ConnectAudioChain(chain)) {
    delete chain;
    return false;
  }
  mAudioChains.push_back(chain);
  return true;
}

// The mixer's result is ignored on purpose of the return value: a video whose subtitles cannot be
// mixed in still counts as connected.
bool CDecodingOutputFilters::ConnectVideoChain(CVideoTransformChain* chain, int) {
  if (!ConnectVideoDecoder(chain)) return false;
  chain->ConnectSubtitleMixer();
  return true;
}

// A pin that already offers raw video needs no decoder, so the chain stays as it is and its end is
// still the source's pin.
bool CDecodingOutputFilters::ConnectVideoDecoder(CVideoTransformChain* chain) {
  if (UDirectShowUtils::HasRawVideoType(chain->GetOutputPin())) return true;
  return chain->ConnectDecoder();
}

bool CDecodingOutputFilters::ConnectAudioChain(CAudioTransformChain* chain) { return ConnectAudioDecoder(chain); }

bool CDecodingOutputFilters::ConnectAudioDecoder(CAudioTransformChain* chain) {
  if (UDirectShowUtils::HasPcmAudioType(chain->GetOutputPin())) return true;
  return chain->ConnectDecoder();
}

// Releases the chains but leaves the objects in their lists; Release is what deletes them.
void CDecodingOutputFilters::Disconnect() {
  for (CVideoTransformChain* chain : mVideoChains) chain->Release();
  for (CAudioTransformChain* chain : mAudioChains) chain->Release();
  // The renderers that ended unwanted pins.
  CNilOutputFilters2::Disconnect();
}

// Disconnect is virtual, so a derived set's extra connections are undone here before the chains
// they hang on are deleted. That works only while the derived object is still whole, which is why
// derived destructors call Release themselves. Emptying the lists lets the base destructor call it
// again without harm.
void CDecodingOutputFilters::Release() {
  Disconnect();
  for (CVideoTransformChain* chain : mVideoChains) delete chain;
  for (CAudioTransformChain* chain : mAudioChains) delete chain;
  mVideoChains.clear();
  mAudioChains.clear();
  mSubtitlePins.clear();
}

// ---------------------------------------------------------------------------
// CDecodingTestOutputFilters2

CDecodingTestOutputFilters2::CDecodingTestOutputFilters2(CDirectShowGraph* graph) : CDecodingOutputFilters(graph) {
  mOutputType = static_cast<EOutputType>(2);
}

CDecodingTestOutputFilters2::~CDecodingTestOutputFilters2() {
  CDecodingTestOutputFilters2::Disconnect();
  CDecodingOutputFilters::Release();
}

// The renderer is made without the configuring step and goes into a list of its own, apart from
// those that end unwanted pins, so GetTestRenderer sees only the ends of decoded chains.
bool CDecodingTestOutputFilters2::EndChain(CFilterPin* end) {
  CUntimedRenderer* renderer = MakeRenderer(end, false);
  if (!renderer) return false;
  mTestRenderers.push_back(renderer);
  return true;
}

// The end pin is read only after the base has built the chain, since decoding and mixing move it.
// If the end cannot be connected, the false result makes the caller delete the chain.
bool CDecodingTestOutputFilters2::ConnectVideoChain(CVideoTransformChain* chain, int index) {
  return CDecodingOutputFilters::ConnectVideoChain(chain, index) && EndChain(chain->GetOutputPin());
}

bool CDecodingTestOutputFilters2::ConnectAudioChain(CAudioTransformChain* chain) {
  return CDecodingOutputFilters::ConnectAudioChain(chain) && EndChain(chain->GetOutputPin());
}

void CDecodingTestOutputFilters2::Disconnect() {
  DropRenderers(mTestRenderers);
  CNilOutputFilters2::Disconnect();
}

CUntimedRenderer* CDecodingTestOutputFilters2::GetTestRenderer(int i) const { return At(mTestRenderers, i); }

// ---------------------------------------------------------------------------
// CRenderOutputFilters2

CRenderOutputFilters2::CRenderOutputFilters2(CDirectShowGraph* graph) : CDecodingOutputFilters(graph) {
  mOutputType = static_cast<EOutputType>(1);
}

CRenderOutputFilters2::~CRenderOutputFilters2() { CRenderOutputFilters2::Release(); }

bool CRenderOutputFilters2::CreateSnapShot() {
  return CreateOnce(mSnapShot, mGraph, "Snap Shot", [](CSnapShotFilter&) {});
}

// The mode is set on each call, so it also holds for a wrapper that was made earlier.
bool CRenderOutputFilters2::CreateTimeChange() {
  return CreateOnce(mTimeChange, mGraph, "Time Nil", [](CTimeChangeFilter& f) { f.SetMode(1); });
}

bool CRenderOutputFilters2::CreateLastChance() {
  return CreateOnce(mLastChance, mGraph, "Color Space Converter", [](CColorSpaceConverterFilter&) {});
}

bool CRenderOutputFilters2::CreateVideoRenderer() {
  // The renderer reads this flag in its Create, so a change made while the filter exists waits
  // until the filter is created again.
  return CreateOnce(mVideoRenderer, mGraph, "Video Renderer",
                    [this](CVideoRenderer& f) { f.SetUseOldRenderer(mVideoFreeScale); });
}

bool CRenderOutputFilters2::CreateAudioRenderer() {
  return CreateOnce(mAudioRenderer, mGraph, "Audio Renderer", [](CAudioRenderer&) {});
}

bool CRenderOutputFilters2::ConnectSnapShot(CFilterPin* pin) {
  return pin && CreateSnapShot() && mSnapShot->GetInputPin()->Connect(pin, nullptr, true);
}

bool CRenderOutputFilters2::ConnectTimeChange(CFilterPin* pin) {
  return pin && CreateTimeChange() && mTimeChange->GetInputPin()->Connect(pin, nullptr, true);
}

// A trial run: the renderer is connected to the chain's end and detached at once, because other
// filters may still have to go in between. If the renderer refuses the format, a colour converter
// is added to the chain.
bool CRenderOutputFilters2::TestColor(CVideoTransformChain* chain) {
  if (!CreateVideoRenderer()) return false;
  CFilterPin* end = chain->GetOutputPin();
  CFilterPin* input = mVideoRenderer->GetInputPin();
  if (end && input->Connect(end, nullptr, true)) {
    input->Disconnect();
    return true;
  }
  return chain->ConnectColorConverter(kColorNone, mVideoFreeScale);
}

// Expects the final open end of the video path. If both the direct connection and the converter
// fail, FinishVideoChain detaches the converter's input.
bool CRenderOutputFilters2::ConnectVideoRenderer(CVideoTransformChain*, CFilterPin* pin) {
  if (!pin || !CreateVideoRenderer()) return false;
  CFilterPin* input = mVideoRenderer->GetInputPin();
  if (!input->Connect(pin, nullptr, true)) {
    // The last resort: the platform's colour space converter in between.
    if (!CreateLastChance() || !mLastChance->GetInputPin()->Connect(pin, nullptr, true) ||
        !input->Connect(mLastChance->GetOutputPin(), nullptr, true))
      return false;
  }
  // Comes after the connection because the description is read from the renderer's input pin. Its
  // outcome does not affect the result, so video plays on without a chosen deinterlace mode.
  ConfigureDeinterlacing(input);
  return true;
}

void CRenderOutputFilters2::ConfigureDeinterlacing(CFilterPin* pin) {
  VideoDeinterlaceDescription description{};
  if (mVideoRenderer && UDirectShowUtils::FillDeinterlaceDescription(pin, &description))
    mVideoRenderer->SetDeinterlaceMode(description);
}

// The argument is evaluated first, and a failure is still passed in so that the clean-up happens
// in one place.
bool CRenderOutputFilters2::ConnectVideoChain(CVideoTransformChain* chain, int index) {
  return FinishVideoChain(chain, CDecodingOutputFilters::ConnectVideoChain(chain, index) && TestColor(chain));
}

// Extends the path one filter at a time, with pin holding the current open end. With snapshots and
// capture preview on, the order is chain, "Snap Shot", "Time Nil", "Video Renderer"; a filter that
// is not wanted is left out and pin stays put.
bool CRenderOutputFilters2::FinishVideoChain(CVideoTransformChain* chain, bool connected) {
  CFilterPin* pin = connected ? chain->GetOutputPin() : nullptr;
  if (connected && mWantsSnapShot) {
    connected = ConnectSnapShot(pin);
    pin = connected ? mSnapShot->GetOutputPin() : nullptr;
  }
  // Derived sets can insert a filter here. The pin is passed by reference so that they can move it
  // on to their own output.
  if (connected) connected = ConnectAfterSnapShot(pin);
  if (connected && mCapturePreview) {
    connected = ConnectTimeChange(pin);
    pin = connected ? mTimeChange->GetOutputPin() : nullptr;
  }
  if (connected && ConnectVideoRenderer(chain, pin)) return true;
  // After any failure the inserted filters are detached from the far end back towards the chain.
  // The chain itself is left to the caller, which deletes it.
  DisconnectInput(mLastChance);
  DisconnectInput(mTimeChange);
  DisconnectAfterSnapShot();
  DisconnectInput(mSnapShot);
  return false;
}

bool CRenderOutputFilters2::ConnectAudioRenderer(CAudioTransformChain* chain) {
  if (!CreateAudioRenderer()) return false;
  CFilterPin* input = mAudioRenderer->GetInputPin();
  CFilterPin* end = chain->GetOutputPin();
  if (end && input->Connect(end, nullptr, true)) return true;
  // A renderer that refuses the decoded form gets it resampled.
  if (!chain->ConnectResampler(0)) return false;
  // The resampler has become the new end of the chain, so the pin has to be read again; the
  // earlier one now feeds the resampler.
  end = chain->GetOutputPin();
  return end && input->Connect(end, nullptr, true);
}

bool CRenderOutputFilters2::ConnectAudioChain(CAudioTransformChain* chain) {
  return CDecodingOutputFilters::ConnectAudioChain(chain) && ConnectAudioRenderer(chain);
}

void CRenderOutputFilters2::DisconnectInserted() {
  DisconnectInput(mAudioRenderer);
  DisconnectInput(mVideoRenderer);
  DisconnectInput(mLastChance);
  DisconnectInput(mSnapShot);
  DisconnectInput(mTimeChange);
}

// The inserted filters hang on the chains' ends, so they are detached before the base releases the
// chains.
void CRenderOutputFilters2::Disconnect() {
  DisconnectInserted();
  CDecodingOutputFilters::Disconnect();
}

// The base goes first because it calls this class's Disconnect, which still needs the wrappers.
// They are deleted only once nothing is connected to them.
void CRenderOutputFilters2::Release() {
  CDecodingOutputFilters::Release();
  ReleaseAudioRenderer();
  ReleaseVideoRenderer();
  ReleaseLastChance();
  ReleaseSnapShot();
  ReleaseTimeChange();
}

void CRenderOutputFilters2::ReleaseTimeChange() { ReleaseAndDelete(mTimeChange); }
void CRenderOutputFilters2::ReleaseSnapShot() { ReleaseAndDelete(mSnapShot); }
void CRenderOutputFilters2::ReleaseLastChance() { ReleaseAndDelete(mLastChance); }
void CRenderOutputFilters2::ReleaseVideoRenderer() { ReleaseAndDelete(mVideoRenderer); }
void CRenderOutputFilters2::ReleaseAudioRenderer() { ReleaseAndDelete(mAudioRenderer); }

// Does nothing until the snapshot filter has been made, which happens when a video chain is
// finished with snapshots wanted.
void CRenderOutputFilters2::Snap() {
  if (mSnapShot) mSnapShot->Snap();
}

void CRenderOutputFilters2::Snap(WORD width, WORD height) {
  if (mSnapShot) mSnapShot->SnapScaled(width, height);
}

// ---------------------------------------------------------------------------
// CAdjustedRenderOutputFilters2

bool CAdjustedRenderOutputFilters2::NeedScaler(CVideoTransformChain* chain, WORD& width, WORD& height, bool& crop) {
  crop = false;
  LONG videoWidth = 0, videoHeight = 0;
  double aspect = mInputAspect;
  bool known = false, interlaced = false;
  if (!chain || !chain->GetVideoSize(videoWidth, videoHeight, aspect, known, interlaced)) return false;
  // Right and bottom are coordinates; a rectangle turned inside out is no crop.
  const int cropWidth = std::max(0, int(mCropRight) - int(mCropLeft));
  const int cropHeight = std::max(0, int(mCropBottom) - int(mCropTop));
  // A crop counts only if it is not empty and is smaller than the picture in at least one
  // direction. For a 720 by 576 video, left 8, right 712, top 0 and bottom 576 give 704 by 576, a
  // crop; a rectangle of the full size does not.
  if (cropWidth != 0 && cropHeight != 0 && (cropWidth < videoWidth || cropHeight < videoHeight)) {
    width = WORD(cropWidth);
    height = WORD(cropHeight);
    crop = true;
    return true;
  }
  width = WORD(videoWidth);
  height = WORD(videoHeight);
  // Without a crop the size stays the same, and scaling is needed only for an aspect change, a
  // flip or a rotation. The aspects are compared exactly, so 1.7778 and 16.0/9.0 count as
  // different.
  return mInputAspect != aspect || mInputAspect != mOutputAspect || mFlip != kImageFlipNone ||
         mRotation != kImageRotationNone;
}

// The trial connection to the renderer is made only when no scaler is needed. A crop uses the
// variant that takes the rectangle and leaves out the input aspect and scaling mode.
bool CAdjustedRenderOutputFilters2::ConnectVideoScaler(CVideoTransformChain* chain) {
  WORD width = 0, height = 0;
  bool crop = false;
  if (!NeedScaler(chain, width, height, crop)) return TestColor(chain);
  if (crop)
    return chain->ConnectScaler(width, height, mCropLeft, mCropRight, mCropTop, mCropBottom, mFlip, mRotation,
                                mOutputAspect, kColorNone, false, false);
  return chain->ConnectScaler(width, height, mFlip, mRotation, mInputAspect, mOutputAspect, mScaling, kColorNone, false,
                              false);
}

// Calls the decoding version directly and not the render one, which would finish the chain before
// the scaler is in place.
bool CAdjustedRenderOutputFilters2::ConnectVideoChain(CVideoTransformChain* chain, int index) {
  return FinishVideoChain(chain, CDecodingOutputFilters::ConnectVideoChain(chain, index) && ConnectVideoScaler(chain));
}

// --- CImageFtpUploadInfo ---

void CImageFtpUploadInfo::SetFtpServer(const char* server) {
  // Each setter here stores its value and forwards it if the upload filter exists, so settings can
  // be made before or during use. A null text is stored as empty.
  mServer = server ? server : "";
  if (mImageUpload) mImageUpload->SetServer(mServer.c_str());
}
void CImageFtpUploadInfo::SetFtpPath(const char* path) {
  mPath = path ? path : "";
  if (mImageUpload) mImageUpload->SetPath(mPath.c_str());
}
void CImageFtpUploadInfo::SetFtpUserName(const char* name) {
  mUserName = name ? name : "";
  if (mImageUpload) mImageUpload->SetUserName(mUserName.c_str());
}
void CImageFtpUploadInfo::SetFtpPassword(const char* password) {
  mPassword = password ? password : "";
  if (mImageUpload) mImageUpload->SetPassword(mPassword.c_str());
}
void CImageFtpUploadInfo::SetFtpPort(int port) {
  mPort = port;
  if (mImageUpload) mImageUpload->SetPort(mPort);
}
void CImageFtpUploadInfo::SetFtpPassive(bool passive) {
  mPassive = passive;
  if (mImageUpload) mImageUpload->SetPassive(mPassive);
}
void CImageFtpUploadInfo::SetFtpImageType(EImageType type) {
  mImageType = type;
  if (mImageUpload) mImageUpload->SetImageType(mImageType);
}
void CImageFtpUploadInfo::SetFtpImageQuality(BYTE quality) {
  mQuality = quality;
  if (mImageUpload) mImageUpload->SetQuality(mQuality);
}
void CImageFtpUploadInfo::SetFtpUploading(bool uploading) {
  mUploading = uploading;
  if (mImageUpload) mImageUpload->SetUploading(mUploading);
}

// Replays all the stored settings, which covers those made before the filter existed. The replay
// also happens when the filter is already there.
bool CImageFtpUploadInfo::CreateUploadFilter(CDirectShowGraph* graph) {
  return CreateOnce(mImageUpload, graph, "Image Upload", [this](CImageUploadFilter& f) {
    f.SetServer(mServer.c_str());
    f.SetPath(mPath.c_str());
    f.SetUserName(mUserName.c_str());
    f.SetPassword(mPassword.c_str());
    f.SetPort(mPort);
    f.SetPassive(mPassive);
    f.SetImageType(mImageType);
    f.SetQuality(mQuality);
    f.SetUploading(mUploading);
  });
}

// --- CFtpRenderOutputFilters2 ---

CFtpRenderOutputFilters2::~CFtpRenderOutputFilters2() { CFtpRenderOutputFilters2::Release(); }

bool CFtpRenderOutputFilters2::CreateImageUpload() { return CreateUploadFilter(mGraph); }

bool CFtpRenderOutputFilters2::ConnectImageUpload(CFilterPin* pin) {
  return pin && CreateImageUpload() && mImageUpload->GetInputPin()->Connect(pin, nullptr, true);
}

// When uploading is not wanted the pin is left alone and the path goes on as if this step were
// absent. On success the upload filter's output becomes the new open end; on failure the pin is
// unchanged.
bool CFtpRenderOutputFilters2::ConnectAfterSnapShot(CFilterPin*& pin) {
  if (!mWantsFtp) return true;
  if (!ConnectImageUpload(pin)) return false;
  pin = mImageUpload->GetOutputPin();
  return true;
}

// Called when finishing a video chain fails, between detaching the filters after this one and the
// snapshot filter before it.
void CFtpRenderOutputFilters2::DisconnectAfterSnapShot() { DisconnectInput(mImageUpload); }

// Both sides of the upload filter are detached before the base handles its neighbours and releases
// the chains.
void CFtpRenderOutputFilters2::Disconnect() {
  if (mImageUpload) {
    if (CFilterPin* out = mImageUpload->GetOutputPin()) out->Disconnect();
    DisconnectInput(mImageUpload);
  }
  CRenderOutputFilters2::Disconnect();
  DisconnectInput(mImageUpload);
}

// The base Release calls this class's Disconnect, which still uses the upload filter, so the
// filter is deleted afterwards.
void CFtpRenderOutputFilters2::Release() {
  CRenderOutputFilters2::Release();
  ReleaseImageUpload();
}

void CFtpRenderOutputFilters2::ReleaseImageUpload() { ReleaseAndDelete(mImageUpload); }

// --- CSilenceDetectionOutputFilters2 ---

CSilenceDetectionOutputFilters2::CSilenceDetectionOutputFilters2(CDirectShowGraph* graph)
    : CDecodingOutputFilters(graph) {
  SetOutputType(kOutputRender);
}

CSilenceDetectionOutputFilters2::~CSilenceDetectionOutputFilters2() { CSilenceDetectionOutputFilters2::Release(); }

bool CSilenceDetectionOutputFilters2::CreateVideoRenderer() {
  return CreateOnce(mVideoRenderer, mGraph, "Video Renderer", [](CUntimedRenderer&) {});
}
bool CSilenceDetectionOutputFilters2::CreateAudioRenderer() {
  return CreateOnce(mAudioRenderer, mGraph, "Audio Renderer", [](CUntimedRenderer&) {});
}
bool CSilenceDetectionOutputFilters2::CreateSilenceDetector() {
  return CreateOnce(mDetector, mGraph, "Color Space Converter", [](CSilenceDetectorFilter&) {});
}

// Replaces the decoding version, so no chain is built and the wanted and picked settings for video
// play no part: the pin goes undecoded to an untimed renderer.
bool CSilenceDetectionOutputFilters2::ConnectVideoPin(CFilterPin* pin, int) { return ConnectVideoRenderer(pin); }

bool CSilenceDetectionOutputFilters2::ConnectVideoRenderer(CFilterPin* pin) {
  return pin && CreateVideoRenderer() && mVideoRenderer->GetInputPin()->Connect(pin);
}

bool CSilenceDetectionOutputFilters2::ConnectSilenceDetector(CFilterPin* pin) {
  return pin && CreateSilenceDetector() && mDetector->GetInputPin()->Connect(pin);
}

// Relies on the detector having been made by the previous step. The chain is not used because the
// audio path now ends at the detector's output.
bool CSilenceDetectionOutputFilters2::ConnectAudioRenderer(CAudioTransformChain*) {
  return mDetector && CreateAudioRenderer() && mAudioRenderer->GetInputPin()->Connect(mDetector->GetOutputPin());
}

// The order is fixed by the path: decoder, detector, renderer. Each step runs only if the one
// before it succeeded.
bool CSilenceDetectionOutputFilters2::ConnectAudioChain(CAudioTransformChain* chain) {
  return CDecodingOutputFilters::ConnectAudioChain(chain) && ConnectSilenceDetector(chain->GetOutputPin()) &&
         ConnectAudioRenderer(chain);
}

// Works back from the renderers to the detector, and only then lets the base release the chain
// that feeds it.
void CSilenceDetectionOutputFilters2::Disconnect() {
  DisconnectInput(mAudioRenderer);
  DisconnectInput(mVideoRenderer);
  DisconnectInput(mDetector);
  CDecodingOutputFilters::Disconnect();
}

void CSilenceDetectionOutputFilters2::Release() {
  CDecodingOutputFilters::Release();
  ReleaseAudioRenderer();
  ReleaseVideoRenderer();
  ReleaseSilenceDetector();
}

void CSilenceDetectionOutputFilters2::ReleaseSilenceDetector() { ReleaseAndDelete(mDetector); }
void CSilenceDetectionOutputFilters2::ReleaseVideoRenderer() { ReleaseAndDelete(mVideoRenderer); }
void CSilenceDetectionOutputFilters2::ReleaseAudioRenderer() { ReleaseAndDelete(mAudioRenderer); }

// The count is the detector's own state value, and 0 when no detector has been made.
LONG CSilenceDetectionOutputFilters2::GetSilenceCount() { return mDetector ? mDetector->GetState() : 0; }

// The index goes to the detector unchecked. Without a detector the result is 0, which looks the
// same as a time of zero, so GetSilenceCount is the better test.
double CSilenceDetectionOutputFilters2::GetNextStart(LONG index) { return mDetector ? mDetector->GetTime(index) : 0; }
