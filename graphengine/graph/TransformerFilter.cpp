/*
 * Wraps filters with one input and one output pin and, for encoders, carries stored settings into
 * the live filter. An encoder's Create obtains the filter by class id or by searching a compressor
 * category; for video, Configure then fetches the optional control interfaces and writes quality
 * and state through them. The dialog and data methods work on the interface Configure obtained, so
 * they return false before a successful Create. Release runs in the opposite direction: encoder
 * interfaces, then pins, then the filter.
 */
#include "graphengine/graph/TransformerFilter.h"

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/system/EngineSettings.h"
#include "platform/dshow/controls.h"
#include "platform/dshow/guids.h"

namespace {

// The compressor's state block from its dialog interface.
bool ReadState(IAMVfwCompressDialogs* dialogs, CHandle* into) {
  // Asks for the size first, then reads into a local handle, so the target is changed only after a
  // complete read. A size of 0 counts as success and gives an empty block.
  int size = 0;
  if (!dialogs || FAILED(dialogs->GetState(nullptr, &size)) || size < 0) return false;
  CHandle state;
  state.Allocate(static_cast<ULONG>(size), false);
  if (size > 0 && FAILED(dialogs->GetState(state.GetBuffer(), &size))) return false;
  *into = state;
  return true;
}

// Needs a non-null interface. Neither call's result is reported to the caller.
void WriteState(IAMVfwCompressDialogs* dialogs, const CHandle& state) {
  dialogs->SetState(nullptr, 0);  // clears the compressor's state first
  dialogs->SetState(const_cast<BYTE*>(state.GetBuffer()), static_cast<int>(state.GetSize()));
}

}  // namespace

CTransformerFilter::CTransformerFilter(CDirectShowGraph* graph, const char* name) : CDirectShowFilter(graph, name) {}

// The pins are released while they still exist and deleted afterwards. A derived class has already
// run its own destructor by now, so whatever it holds must be released there.
CTransformerFilter::~CTransformerFilter() {
  CTransformerFilter::Release();
  delete mOutputPin;
  delete mInputPin;
}

// Meant for constructors: until it has run both pins are null, which is why Release tests them.
void CTransformerFilter::MakePins(const char* inLabel, const char* outLabel, const GUID& outMajor) {
  mInputPin = new CFilterPin(this, inLabel, true);
  mOutputPin = new CFilterPin(this, outLabel, false);
  mOutputPin->SetMediaType(outMajor, GUID_NULL);
}

void CTransformerFilter::Release() {
  if (mOutputPin) mOutputPin->Release();
  if (mInputPin) mInputPin->Release();
  CDirectShowFilter::Release();
}

CDecoderFilter::CDecoderFilter(CDirectShowGraph* graph, const char* name) : CTransformerFilter(graph, name) {
  MakePins("In", "Out", GUID_NULL);
}

CColorSpaceConverterFilter::CColorSpaceConverterFilter(CDirectShowGraph* graph, const char* name)
    : CTransformerFilter(graph, name) {
  MakePins("Video In", "Video Out", MEDIATYPE_Video);
  mClsid = CLSID_Colour;
  mFallbackClsid1 = CLSID_AVIDec;
  mPromptDirectX = true;
}

CVideoEncoderFilter::CVideoEncoderFilter(CDirectShowGraph* graph, const char* name) : CTransformerFilter(graph, name) {
  MakePins("Video In", "Video Out", GUID_NULL);
}

// The base destructor can't reach this class's Release, so without this call the three encoder
// interfaces would stay referenced.
CVideoEncoderFilter::~CVideoEncoderFilter() { CVideoEncoderFilter::Release(); }

// Needs a created filter. Each interface is optional and a filter without it just skips that
// setting. IAMVideoCompression sits on the output pin and takes a fraction, so the default quality
// 50 becomes 0.5; IEncoderQuality takes the 50 itself. An empty mSettings leaves the compressor's
// own state alone.
void CVideoEncoderFilter::Configure() {
  if (QueryHeld(mOutputPin->GetPin(), IID_IAMVideoCompression, mCompression))
    mCompression->put_Quality(mQuality * 0.01);
  if (QueryHeld(mFilter, IID_IAMVfwCompressDialogs, mDialogs) && mSettings.GetSize() != 0)
    WriteState(mDialogs, mSettings);
  if (QueryHeld(mFilter, IID_IEncoderQuality, mEncoderQuality)) mEncoderQuality->SetQuality(mQuality);
}

bool CVideoEncoderFilter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  com::Ptr<IMediaFilter> media;
  // Without a reference clock the encoder has no presentation times to wait for.
  if (SUCCEEDED(media.QueryFrom(mFilter, IID_IMediaFilter))) media->SetSyncSource(nullptr);
  Configure();
  return true;
}

void CVideoEncoderFilter::ReleaseEncoderInterfaces() {
  ReleaseInterface(mEncoderQuality);
  ReleaseInterface(mDialogs);
  ReleaseInterface(mCompression);
}

void CVideoEncoderFilter::Release() {
  ReleaseEncoderInterfaces();
  CTransformerFilter::Release();
}

// The query form opens no window. It answers S_FALSE for "no", which SUCCEEDED would accept, hence
// the comparison with S_OK.
bool CVideoEncoderFilter::HasAboutDialog() {
  return mDialogs && mDialogs->ShowDialog(VfwCompressDialog_QueryAbout, nullptr) == S_OK;
}

bool CVideoEncoderFilter::PromptAboutDialog(HWND parent) {
  return mDialogs && SUCCEEDED(mDialogs->ShowDialog(VfwCompressDialog_About, parent));
}

bool CVideoEncoderFilter::HasSettingDialog() {
  return mDialogs && mDialogs->ShowDialog(VfwCompressDialog_QueryConfig, nullptr) == S_OK;
}

bool CVideoEncoderFilter::PromptSettingDialog(HWND parent) {
  if (!mDialogs) return false;
  mDialogs->ShowDialog(VfwCompressDialog_QueryConfig, nullptr);
  // The stored block goes in first, so the dialog opens on these settings and not on whatever the
  // compressor held.
  if (mSettings.GetSize() != 0) WriteState(mDialogs, mSettings);
  if (mDialogs->ShowDialog(VfwCompressDialog_Config, parent) != S_OK) return false;
  ReadState(mDialogs, &mSettings);
  return true;
}

// Reaches the live compressor only. mSettings stays as it was, and that is the block Configure
// writes after the next creation.
bool CVideoEncoderFilter::SetData(const CHandle& data) {
  if (!mDialogs) return false;
  mDialogs->SetState(nullptr, 0);
  return SUCCEEDED(mDialogs->SetState(const_cast<BYTE*>(data.GetBuffer()), static_cast<int>(data.GetSize())));
}

bool CVideoEncoderFilter::GetData(CHandle* data) { return data && ReadState(mDialogs, data); }

CVideoCompressorFilter2::CVideoCompressorFilter2(CDirectShowGraph* graph, const char* name)
    : CVideoEncoderFilter(graph, name) {}

// The names cross over here: mDisplayName is compared with the friendly name, mDeviceName with the
// display name of the device. An empty mDeviceName accepts the first device whose friendly name
// fits.
bool CVideoCompressorFilter2::CheckCompressor(const std::string& friendlyName, const std::string& displayName) const {
  return friendlyName == mDisplayName.str() && (mDeviceName.IsEmpty() || displayName == mDeviceName.str());
}

bool CVideoCompressorFilter2::CreateVideoCompressor() {
  // The callback receives display name then friendly name, while CheckCompressor takes them the
  // other way round.
  return BindFromCategory(CLSID_VideoCompressorCategory, [this](const std::string& display, const std::string& name) {
    return CheckCompressor(name, display);
  });
}

bool CVideoCompressorFilter2::Create() {
  bool created = false;
  if (!mFilter) {
    // A catalogue hit replaces the class id; without one, an id given through SetId stays in
    // force. Only GUID_NULL leads to the search through the category by name.
    if (CVideoCodecsInfo::sInfo)
      if (CVideoCodecInfo* info = CVideoCodecsInfo::sInfo->Find(mDisplayName, mDeviceName)) mClsid = info->GetId();
    created = mClsid == GUID_NULL ? CreateVideoCompressor() : CreateFilter();
  }
  if (!created) {
    // Also a filter left from before: it is taken out, and the next Create makes it afresh.
    Release();
    if (sPromptError) PromptCreateError();
    return false;
  }
  Configure();
  AddToGraph();
  return true;
}

CString CVideoCompressorFilter2::GetComponentFilePath() {
  CString path = GetVcmFilePath(mDisplayName);
  return path.IsEmpty() ? GetVideoCompressorFilterFilePath(mDisplayName) : path;
}

CString CVideoCompressorFilter2::GetVideoCompressorFilterFilePath(const char* name) {
  return GetCategoryFilterFilePath(CLSID_VideoCompressorCategory, name);
}

CAudioEncoderFilter::CAudioEncoderFilter(CDirectShowGraph* graph, const char* name) : CTransformerFilter(graph, name) {
  MakePins("Audio In", "Audio Out", MEDIATYPE_Audio);
}

CAudioCompressorFilter2::CAudioCompressorFilter2(CDirectShowGraph* graph, const char* name)
    : CAudioEncoderFilter(graph, name) {}

bool CAudioCompressorFilter2::CheckCompressor(const std::string& friendlyName, const std::string& displayName) const {
  return friendlyName == mDisplayName.str() && (mDeviceName.IsEmpty() || displayName == mDeviceName.str());
}

bool CAudioCompressorFilter2::CreateAudioCompressor() {
  return BindFromCategory(CLSID_AudioCompressorCategory, [this](const std::string& display, const std::string& name) {
    return CheckCompressor(name, display);
  });
}

bool CAudioCompressorFilter2::Create() {
  bool created = false;
  if (!mFilter) {
    // As for video: the catalogue may supply the class id, and the category is searched only while
    // it is GUID_NULL.
    if (CAudioCodecsInfo::sInfo)
      if (CAudioCodecInfo* info = CAudioCodecsInfo::sInfo->Find(mDisplayName, mDeviceName)) mClsid = info->GetId();
    created = mClsid == GUID_NULL ? CreateAudioCompressor() : CreateFilter();
  }
  if (!created) {
    Release();
    if (sPromptError) PromptCreateError();
    return false;
  }
  AddToGraph();
  // The system's LAME encoder learns where the library lies from the global setting.
  if (mDisplayName == CDirectShowSystem2::sLameDllText && CGlobalSetting::sSettings) {
    ILameDllPath* path = nullptr;
    // Needed for this one call, so the reference is dropped at once. An encoder without the
    // interface still counts as created.
    if (QueryHeld(mFilter, IID_ILameDllPath, path)) {
      path->SetDllPath(CGlobalSetting::sSettings->GetLameDll().GetFilePath().c_str());
      path->Release();
    }
  }
  return true;
}
