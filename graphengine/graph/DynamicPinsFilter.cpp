/*
 * Collects a filter's output pins on demand and sorts them into four lists, and gives splitters,
 * muxes, writers and the upload filter their fixed pins. The counting and fetching methods go
 * through CollectPins, so a caller needs no separate collecting step, but the filter must have
 * been created first. The lists own their wrappers: a pointer got from a pin query is dead after
 * Release or, on a splitter, after DisconnectInput. Release methods let go of pins and held
 * interfaces before the base releases the filter itself.
 */
#include "corekit/media/FilterIds.h"
#include "graphengine/graph/DynamicPinsFilter.h"

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "uikit/transfer/FtpUpload.h"

namespace {

inline constexpr const CLSID& CLSID_VideoPostback = mediafilters::CLSID_VideoPostback;
inline constexpr GUID MEDIASUBTYPE_DTS = dshow::MakeGuid("E06D8033-DB46-11CF-B4D1-00805F6CBBEA");
inline constexpr GUID MEDIASUBTYPE_SDDS = dshow::MakeGuid("E06D8034-DB46-11CF-B4D1-00805F6CBBEA");

}  // namespace

CDynamicPinsFilter::CDynamicPinsFilter(CDirectShowGraph* graph, const char* name) : CDirectShowFilter(graph, name) {}

CDynamicPinsFilter::~CDynamicPinsFilter() { ReleaseCollectedPins(); }

// Deletes the wrappers as well as the list entries, so pin pointers handed out earlier must no
// longer be used. The emptied lists are what lets the next query enumerate again.
void CDynamicPinsFilter::ReleaseCollectedPins() {
  for (CPointerList* list : {&mStreamPins, &mVideoPins, &mAudioPins, &mSubtitlePins}) {
    for (int i = 0; i < list->GetItemCount(); ++i) delete static_cast<CFilterPin*>(list->GetAt(i));
    list->RemoveAll();
  }
}

void CDynamicPinsFilter::Release() {
  ReleaseCollectedPins();
  CDirectShowFilter::Release();
}

int CDynamicPinsFilter::Count(CPointerList& list) {
  CollectPins();
  return list.GetItemCount();
}

// The index counts within one list, in the order in which the filter enumerates its pins, and is
// passed on without a range check here.
CFilterPin* CDynamicPinsFilter::Pin(CPointerList& list, int i) {
  CollectPins();
  return static_cast<CFilterPin*>(list.GetAt(i));
}

void CDynamicPinsFilter::File(IPin* pin, const char* label, CPointerList& list) {
  auto* wrapper = new CFilterPin(this, label, false);
  // The wrapper gets a reference of its own, apart from the one the enumeration's smart pointer
  // holds for the current step.
  pin->AddRef();
  wrapper->SetPin(pin);
  list.Add(wrapper);
}

int CDynamicPinsFilter::CollectPins() {
  // A query made before Create finds nothing and leaves the lists empty, so it does not spoil a
  // later one.
  if (!mFilter) return 0;
  int collected = mStreamPins.GetItemCount() + mVideoPins.GetItemCount() + mAudioPins.GetItemCount();
  if (mStreamPins.GetItemCount() || mVideoPins.GetItemCount() || mAudioPins.GetItemCount()) return collected;
  com::Ptr<IEnumPins> pins;
  if (FAILED(mFilter->EnumPins(pins.Receive())) || !pins) return 0;
  com::Ptr<IPin> pin;
  ULONG fetched = 0;
  while (pins->Next(1, pin.Receive(), &fetched) == S_OK && fetched == 1) {
    PIN_DIRECTION direction;
    // Input pins, and pins whose direction cannot be read, are passed over; the loop goes on to
    // the next pin.
    if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT) continue;
    GUID subtype = GUID_NULL;
    GUID major = UDirectShowUtils::GetPinMajorType(pin.get(), &subtype);
    if (major == MEDIATYPE_Video) {
      // The pass-through subtype outweighs the major type. A source with one such video pin
      // reports 1 stream pin and 0 video pins, so HasMediaPins is false although the pin carries
      // the label of a video output.
      File(pin.get(), "Video Output", subtype == MEDIASUBTYPE_StreamPassThrough ? mStreamPins : mVideoPins);
    } else if (major == MEDIATYPE_Audio) {
      File(pin.get(), "Audio Output", subtype == MEDIASUBTYPE_StreamPassThrough ? mStreamPins : mAudioPins);
    } else if (major == MEDIATYPE_DVD_ENCRYPTED_PACK) {
      // For these DVD packs the major type does not tell picture from sound, so the subtype
      // decides. A pack with a subtype not named here goes into no list.
      if (subtype == MEDIASUBTYPE_MPEG2_VIDEO)
        File(pin.get(), "Video Output", mVideoPins);
      else if (subtype == MEDIASUBTYPE_MPEG2_AUDIO || subtype == MEDIASUBTYPE_DOLBY_AC3 ||
               subtype == MEDIASUBTYPE_DVD_LPCM_AUDIO || subtype == MEDIASUBTYPE_DTS || subtype == MEDIASUBTYPE_SDDS)
        File(pin.get(), "Audio Output", mAudioPins);
    } else if (major == MEDIATYPE_Subtitle || major == MEDIATYPE_Text) {
      File(pin.get(), "Subtitle Output", mSubtitlePins);
    } else {
      // What no branch above recognises is offered as a stream pin, for example the undivided byte
      // stream of a file source that still needs a splitter.
      File(pin.get(), "Stream Output", mStreamPins);
    }
  }
  return mStreamPins.GetItemCount() + mVideoPins.GetItemCount() + mAudioPins.GetItemCount() +
         mSubtitlePins.GetItemCount();
}

CSplitterFilter::CSplitterFilter(CDirectShowGraph* graph, const char* name)
    : CDynamicPinsFilter(graph, name), mInputPin(new CFilterPin(this, "Input", true)) {}

// Release has to run while the input wrapper still exists, since it uses it; the wrapper is
// deleted afterwards. The mux and output destructors keep the same order.
CSplitterFilter::~CSplitterFilter() {
  CSplitterFilter::Release();
  delete mInputPin;
}

void CSplitterFilter::Release() {
  // The output pins first: a splitter takes its output pins down when its
  // input is disconnected, and a pin held past that would point at nothing.
  ReleaseCollectedPins();
  mInputPin->Release();
  CDynamicPinsFilter::Release();
}

void CSplitterFilter::DisconnectInput() {
  ReleaseCollectedPins();
  mInputPin->Disconnect();
}

CMuxFilter::CMuxFilter(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name),
      mVideoInPins{new CFilterPin(this, "Video In", true), new CFilterPin(this, "Video In", true)},
      mAudioInPin(new CFilterPin(this, "Audio In", true)),
      mOutputPin(new CFilterPin(this, "Output", false)) {
  mVideoInPins[0]->MakeDynamic(true);
  mVideoInPins[1]->MakeDynamic(true);
  mAudioInPin->MakeDynamic(true);
}

CMuxFilter::~CMuxFilter() {
  CMuxFilter::Release();
  delete mVideoInPins[0];
  delete mVideoInPins[1];
  delete mAudioInPin;
  delete mOutputPin;
}

bool CMuxFilter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  com::Ptr<IConfigInterleaving> interleaving;
  // The interleaving interface is optional: a mux without it still counts as created. The
  // capturing switch is read just here, so it must have its value before Create, and a later
  // change has no effect on this filter.
  if (SUCCEEDED(interleaving.QueryFrom(mFilter, IID_IConfigInterleaving)))
    interleaving->put_Mode(CEngineSwitches::sCapturing ? INTERLEAVE_NONE : INTERLEAVE_FULL);
  return true;
}

void CMuxFilter::Release() {
  // The pins belong to the filter, so their wrappers let go of them before the base gives up the
  // filter.
  mOutputPin->Release();
  mVideoInPins[1]->Release();
  mVideoInPins[0]->Release();
  mAudioInPin->Release();
  CDirectShowFilter::Release();
}

COutputFilter::COutputFilter(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name), mInputPin(new CFilterPin(this, "Input", true)) {}

COutputFilter::~COutputFilter() {
  COutputFilter::Release();
  delete mInputPin;
}

void COutputFilter::Release() {
  mInputPin->Release();
  CDirectShowFilter::Release();
}

CImageUploadFilter::CImageUploadFilter(CDirectShowGraph* graph, const char* name) : CTransformerFilter(graph, name) {
  MakePins("Video In", "Video Out", MEDIATYPE_Video);
  mClsid = CLSID_VideoPostback;
  mPromptInstallation = true;
}

CImageUploadFilter::~CImageUploadFilter() {
  CImageUploadFilter::Release();
  delete mHandler;
}

// Made on first need, so the setters work before Create. Being virtual, it lets a derived class
// put another handler in place.
void CImageUploadFilter::CreateImageHandler() {
  if (!mHandler) mHandler = new CFtpImageHandler();
}

bool CImageUploadFilter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  // Without the postback interface pictures cannot be fetched from the filter, so a failed query
  // fails the whole creation.
  if (!QueryHeld(mFilter, IID_IVideoPostback, mPostback)) return false;
  CreateImageHandler();
  // A handler that a setter made earlier is kept with its settings and is merely given the new
  // interface.
  mHandler->SetPostback(mPostback);
  return true;
}

void CImageUploadFilter::Release() {
  // The handler is told to drop the interface before the reference is released, or it would be
  // left with a pointer this filter no longer holds. The handler itself survives, so server, path
  // and the other settings carry over to the next Create.
  if (mHandler) mHandler->SetPostback(nullptr);
  ReleaseInterface(mPostback);
  CTransformerFilter::Release();
}

// This setter and those after it store nothing in the filter: the value goes straight to the
// handler, which is made if needed.
void CImageUploadFilter::SetServer(const char* server) {
  CreateImageHandler();
  mHandler->SetServer(server);
}
void CImageUploadFilter::SetPath(const char* path) {
  CreateImageHandler();
  mHandler->SetPath(path);
}
void CImageUploadFilter::SetUserName(const char* name) {
  CreateImageHandler();
  mHandler->SetUserName(name);
}
void CImageUploadFilter::SetPassword(const char* password) {
  CreateImageHandler();
  mHandler->SetPassword(password);
}
void CImageUploadFilter::SetPort(int port) {
  CreateImageHandler();
  mHandler->SetPort(port);
}
void CImageUploadFilter::SetPassive(bool passive) {
  CreateImageHandler();
  mHandler->SetPassive(passive);
}
void CImageUploadFilter::SetImageType(EImageType type) {
  CreateImageHandler();
  mHandler->SetImageType(type);
}
void CImageUploadFilter::SetQuality(BYTE quality) {
  CreateImageHandler();
  mHandler->SetQuality(quality);
}
// Starting does not check for a postback interface here; the handler receives that separately, in
// Create. Stopping also makes a handler if there was none.
void CImageUploadFilter::SetUploading(bool uploading) {
  CreateImageHandler();
  if (uploading)
    mHandler->Start();
  else
    mHandler->Stop();
}
