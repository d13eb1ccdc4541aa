/*
 * Creates the filters that end a conversion graph and hands them their path and settings. Values
 * travel in two steps: TakeSettings stores them in the writer's members, and Create makes the
 * filter, queries its interfaces and, in the writers that have a Configure, passes the members on.
 * Path and settings must therefore be in place before Create. Release goes from the derived class
 * to the base, so a class gives up its own interfaces before the filter behind them. The upload
 * writer differs: it takes no path, and its settings go straight to its uploader.
 */
#include "graphengine/graph/FileWriters.h"

#include <filesystem>
#include <system_error>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/ThirdPartyFormat.h"
#include "graphengine/graph/OutputSettings.h"
#include "platform/com/automation.h"
#include "platform/dshow/interfaces.h"
#include "uikit/transfer/FtpUpload.h"
#include "winkit/DirectoryUtils.h"
#include "platform/dshow/guids.h"

namespace {

// Removes an earlier output at the path; a folder is left alone.
void DeleteEarlierFile(const CString& path) {
  if (path.IsEmpty()) return;
  // The error_code overloads do not throw. A file that cannot be removed is passed over here, and
  // the writer's Create goes on to hand the path to the filter.
  std::error_code error;
  if (std::filesystem::is_regular_file(path.c_str(), error)) std::filesystem::remove(path.c_str(), error);
}

}  // namespace

CFileWriter::CFileWriter(CDirectShowGraph* graph, const char* name) : COutputFilter(graph, name) {
  mClsid = kFileWriter;
  mPromptInstallation = true;
}

// A virtual call in a destructor does not reach derived classes, so the destructors here name
// their own Release, and each level cleans up what it holds.
CFileWriter::~CFileWriter() { CFileWriter::Release(); }

// A file sink that is already held is kept, so the query runs only when there is none. The path is
// widened because SetFileName takes a wide string; the null second argument gives no media type
// for the file.
bool CFileWriter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  if (!mFileSink && !QueryHeld(mFilter, IID_IFileSinkFilter, mFileSink)) return false;
  const std::u16string path = com::Widen(mFilePath.c_str());
  return SUCCEEDED(mFileSink->SetFileName(path.c_str(), nullptr));
}

void CFileWriter::Release() {
  // The interface belongs to the filter, so it is let go before the base releases the filter
  // itself.
  ReleaseInterface(mFileSink);
  COutputFilter::Release();
}

CTwoPinFileWriter::CTwoPinFileWriter(CDirectShowGraph* graph, const char* name)
    : CFileWriter(graph, name), mVideoPin(this, "Video", true), mAudioPin(this, "Audio", true) {
  // This undoes the installation prompt that the CFileWriter constructor turned on; subclasses
  // inherit the quiet setting unless they set it again.
  mPromptInstallation = false;
  // GUID_NULL as the subtype leaves it open, so the pin is described by its major type alone.
  mVideoPin.SetMediaType(MEDIATYPE_Video, GUID_NULL);
  mVideoPin.SearchTag("Video", true);
  mAudioPin.SetMediaType(MEDIATYPE_Audio, GUID_NULL);
  mAudioPin.SearchTag("Audio", true);
}

CTwoPinFileWriter::~CTwoPinFileWriter() { CTwoPinFileWriter::Release(); }

void CTwoPinFileWriter::Release() {
  // The pins go first, while the filter they belong to is still held.
  mVideoPin.Release();
  mAudioPin.Release();
  CFileWriter::Release();
}

CStandardFileWriter::CStandardFileWriter(CDirectShowGraph* graph, const char* name) : CFileWriter(graph, name) {
  mClsid = kStandardFileWriter;
  mPromptInstallation = false;
  mPromptDirectX = true;
}

bool CStandardFileWriter::Create() {
  // The delete has to come before the base Create, which gives the path to the filter; afterwards
  // it could hit the new output.
  DeleteEarlierFile(mFilePath);
  return CFileWriter::Create();
}

CFlashWriter::CFlashWriter(CDirectShowGraph* graph, const char* name) : CFileWriter(graph, name) {
  mClsid = kFlashWriter;
}

CImageFileWriter::CImageFileWriter(CDirectShowGraph* graph, const char* name) : CFileWriter(graph, name) {
  // Pictures use the same filter class as CFlashWriter; this writer differs in its prompt and in
  // the folder it makes.
  mClsid = CFlashWriter::kFlashWriter;
  mPromptInstallation = false;
}

bool CImageFileWriter::Create() {
  if (!CFileWriter::Create()) return false;
  if (!UDirectoryUtils::Exist(mFilePath)) UDirectoryUtils::CreateDirectoryIfNotExist(mFilePath);
  return true;
}

CRatedFileWriter::~CRatedFileWriter() { CRatedFileWriter::Release(); }

// CTwoPinFileWriter has no Create of its own, so this goes straight to the CFileWriter one. The
// rates query may fail without failing Create, so a Configure override must cope with a null
// mRates. Configure comes last because it needs the filter and its interfaces.
bool CRatedFileWriter::Create() {
  if (!CFileWriter::Create()) return false;
  QueryHeld(mFilter, IID_IEncodeRates, mRates);
  Configure();
  return true;
}

void CRatedFileWriter::Release() {
  ReleaseInterface(mRates);
  CTwoPinFileWriter::Release();
}

CHalvindMpegWriter::CHalvindMpegWriter(CDirectShowGraph* graph, const char* name) : CRatedFileWriter(graph, name) {
  mClsid = kMpegWriter;
}

CHalvindMpegWriter::~CHalvindMpegWriter() { CHalvindMpegWriter::Release(); }

bool CHalvindMpegWriter::Create() {
  DeleteEarlierFile(mFilePath);
  return CRatedFileWriter::Create();
}

void CHalvindMpegWriter::Release() {
  ReleaseInterface(mSettings);
  CRatedFileWriter::Release();
}

// The two interfaces are handled independently: a filter that answers only one still gets the
// values that belong to it. The mSettings used here is the filter's MPEG interface, not the
// output's settings.
void CHalvindMpegWriter::Configure() {
  if (mRates) {
    mRates->SetQuality(mVideoQuality);
    mRates->SetVideoBitRate(static_cast<int>(mVideoBitrate));
    mRates->SetAudioBitRate(static_cast<int>(mAudioBitrate));
  }
  if (!mSettings && !QueryHeld(mFilter, IID_IMpegWriterSettings, mSettings)) return;
  mSettings->SetFormat(mFormat);
  mSettings->SetTvType(mTvType);
  mSettings->SetStreamLayout(mStreamLayout);
  mSettings->SetPictureSize(mWidth, mHeight);
  mSettings->SetVideoBitrateMode(mVideoBitrateMode);
  mSettings->SetSampleRate(static_cast<int>(mSampleRate));
  const int code = GetStreamCode(mFormat, mTvType);
  // A negative code means the format has none, and the filter then keeps its own.
  if (code >= 0) mSettings->SetStreamCode(code);
}

int CHalvindMpegWriter::GetStreamCode(int format, int tvType) {
  const SStreamCodes& codes = CFormatTypes::Describe(static_cast<ESplitterType>(format)).streamCodes;
  // TV type 1 picks the NTSC code and 2 the PAL code; any other value, such as 0, falls through to
  // the plain code. Format 310 with TV type 2 thus reads codes.pal, which is 1.
  return tvType == 1 ? codes.ntsc : tvType == 2 ? codes.pal : codes.plain;
}

CRealFileWriter::CRealFileWriter(CDirectShowGraph* graph, const char* name) : CTwoPinFileWriter(graph, name) {
  mClsid = kRealWriter;
}

CRealFileWriter::~CRealFileWriter() { CRealFileWriter::Release(); }

// A missing audience or audio interface fails the creation, while missing video settings are
// accepted and skipped by Configure. Interfaces obtained before a failure stay held until Release.
bool CRealFileWriter::Create() {
  if (!CFileWriter::Create()) return false;
  if (!mAudienceSettings && !QueryHeld(mFilter, IID_IRealAudienceSettings, mAudienceSettings)) return false;
  if (!mVideoSettings) QueryHeld(mFilter, IID_IRealVideoSettings, mVideoSettings);
  if (!mAudioSettings && !QueryHeld(mFilter, IID_IRealAudioSettings, mAudioSettings)) return false;
  Configure();
  return true;
}

void CRealFileWriter::Release() {
  ReleaseInterface(mAudioSettings);
  ReleaseInterface(mVideoSettings);
  ReleaseInterface(mAudienceSettings);
  CTwoPinFileWriter::Release();
}

void CRealFileWriter::Configure() {
  if (mAudienceSettings) {
    mAudienceSettings->SetAudience(mAudience.c_str());
    // The live flag comes from the process-wide switch as it stands at this moment, not from the
    // output's settings, so a later change of the switch does not reach the filter.
    mAudienceSettings->SetLiveCapture(CEngineSwitches::sCapturing);
  }
  if (mVideoSettings) {
    mVideoSettings->SetMode(mVideoMode);
    mVideoSettings->SetComplexity(mVideoComplexity);
    mVideoSettings->SetKeyFrameInterval(mKeyFrame);
    mVideoSettings->SetLatency(mLatency);
  }
  if (mAudioSettings) {
    mAudioSettings->SetMode(mAudioMode);
    mAudioSettings->SetComplexity(mAudioComplexity);
  }
}

CffWriter::CffWriter(CDirectShowGraph* graph, const char* name, const CLSID& clsid) : CRatedFileWriter(graph, name) {
  mClsid = clsid;
}

CffWriter::~CffWriter() { CffWriter::Release(); }

void CffWriter::Release() {
  ReleaseInterface(mCodecs);
  CRatedFileWriter::Release();
}

// A type whose row belongs to another writer family gives GUID_NULL, even when that row has a
// writer id of its own.
CLSID CffWriter::GetClassId(int type) {
  const SFormatRow& row = CFormatTypes::Describe(static_cast<ESplitterType>(type));
  return row.writerFamily == EWriterFamily::kff ? row.writerId : GUID_NULL;
}

// Codecs are set only when the loader exists, knows the format and the filter offers codec
// selection. The bitrates depend on mRates alone, so they are still set when the codec step is
// skipped.
void CffWriter::Configure() {
  CffMpegFormat* format =
      StffMpegLoader::sLoader ? StffMpegLoader::sLoader->GetSplitterCodecs(static_cast<ESplitterType>(mFormat)) : nullptr;
  if (!mCodecs) QueryHeld(mFilter, IID_IFfCodecSelection, mCodecs);
  if (format && mCodecs) {
    // A name the list does not hold gives 0: the filter's own codec.
    mCodecs->SetVideoCodec(format->GetVideoCodecFormatByName(mVideoCodecName.c_str()));
    mCodecs->SetAudioCodec(format->GetAudioCodecFormatByName(mAudioCodecName.c_str()));
  }
  if (!mRates) return;
  mRates->SetVideoBitRate(static_cast<int>(mVideoBitrate));
  mRates->SetAudioBitRate(static_cast<int>(mAudioBitrate));
}

namespace {

// The context arrives as an untyped pointer. The cast holds only because Create registers a
// CFtpUploader pointer, so both places must change together.
bool UploadBlock(void* uploader, const unsigned char* data, ULONG length) {
  return FtpWriteData(static_cast<CFtpUploader*>(uploader), data, length);
}

}  // namespace

// The uploader is made with the writer and not in Create, so the setters can be used before a
// filter exists, and Release can close it after a failed Create.
CFtpFileWriter::CFtpFileWriter(CDirectShowGraph* graph, const char* name)
    : COutputFilter(graph, name), mUploader(std::make_unique<CFtpUploader>()) {
  mClsid = kFtpWriter;
  mPromptInstallation = true;
}

CFtpFileWriter::~CFtpFileWriter() { CFtpFileWriter::Release(); }

bool CFtpFileWriter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  if (!mWriteCallback && !QueryHeld(mFilter, IID_IWriteCallback, mWriteCallback)) return false;
  // The context is set before the callback, so the filter cannot call UploadBlock without an
  // uploader. If the context is refused, the callback is not set at all.
  return SUCCEEDED(mWriteCallback->SetContext(mUploader.get())) &&
         SUCCEEDED(mWriteCallback->SetCallback(&UploadBlock));
}

void CFtpFileWriter::Release() {
  if (mWriteCallback) {
    // The filter keeps no pointer to the uploader past its release.
    mWriteCallback->SetCallback(nullptr);
    mWriteCallback->SetContext(nullptr);
  }
  ReleaseInterface(mWriteCallback);
  mUploader->Close();
  COutputFilter::Release();
}

// The cast to an unsigned type wraps negative values: -1 would become 65535, so the interval
// should be zero or more.
void CFtpFileWriter::SetInterval(short seconds) { mUploader->SetInterval(static_cast<USHORT>(seconds)); }
void CFtpFileWriter::SetServer(const char* v) { mUploader->SetServer(v ? v : ""); }
void CFtpFileWriter::SetPath(const char* v) { mUploader->SetPath(v ? v : ""); }
void CFtpFileWriter::SetUserName(const char* v) { mUploader->SetUserName(v ? v : ""); }
void CFtpFileWriter::SetPassword(const char* v) { mUploader->SetPassword(v ? v : ""); }
void CFtpFileWriter::SetPort(DWORD port) { mUploader->SetPort(static_cast<int>(port)); }
void CFtpFileWriter::SetPassive(bool passive) { mUploader->SetPassive(passive); }
CString CFtpFileWriter::GetStatus() { return mUploader->GetStatus(); }

// What each writer takes of the output's settings.

void CHalvindMpegWriter::TakeSettings(const COutputSettings& settings, const COutputStreams& streams) {
  SetFormat(static_cast<int>(settings.splitterType));
  // The layout depends on video alone: 0 when it is wanted, 2 when it is not. The audio values are
  // stored in either case.
  SetStreamLayout(streams.videoWanted ? 0 : 2);
  SetTvType(settings.tvType);
  SetWidth(settings.video.width);
  SetHeight(settings.video.height);
  SetVideoBitrateMode(settings.video.qualityMode);
  SetVideoQuality(settings.video.quality);
  SetVideoBitrate(settings.video.bitrate);
  SetSampleRate(settings.audio.sampleRate);
  SetAudioBitrate(settings.audio.bitrate);
}

// Only members change here; the filter sees the values when Create calls Configure. This writer
// takes no bitrates, picture size or stream choice from the output.
void CRealFileWriter::TakeSettings(const COutputSettings& settings, const COutputStreams&) {
  SetAudience(settings.realAudience);
  SetVideoMode(settings.video.mode);
  SetVideoComplexity(settings.video.complexity);
  SetKeyFrameInterval(settings.video.keyFrame);
  SetLatency(settings.video.latency);
  SetAudioMode(settings.audio.mode);
  SetAudioComplexity(settings.audio.complexity);
}

void CffWriter::TakeSettings(const COutputSettings& settings, const COutputStreams&) {
  // The format has to be stored along with the codec names, because Configure uses it to find the
  // list in which those names are looked up.
  SetFormat(static_cast<int>(settings.splitterType));
  SetVideoCodecName(settings.video.codecName);
  SetAudioCodecName(settings.audio.codecName);
  SetVideoBitrate(settings.video.bitrate);
  SetAudioBitrate(settings.audio.bitrate);
}

// These setters forward to the uploader at once, so no Configure step is needed and the order
// against Create does not matter for storing them.
void CFtpFileWriter::TakeSettings(const COutputSettings& settings, const COutputStreams&) {
  SetInterval(settings.ftp.interval);
  SetServer(settings.ftp.server);
  SetPath(settings.ftp.path);
  SetUserName(settings.ftp.userName);
  SetPassword(settings.ftp.password);
  SetPort(settings.ftp.port);
  SetPassive(settings.ftp.passive);
}
