/*
 * Turns one audio track of a CD or disc image into a wave byte stream and feeds it to the FFmpeg
 * demux. Load and SetTrackNumber both end in OpenTrack, which opens a CCdTrackStream and passes it
 * to OpenStream; sectors are then pulled through ReadBlocks. FindCdDrive turns the stored adapter
 * and target into a device or image path, so both are to be set before SetTrackNumber. The track
 * object has to outlive the demux's use of it, which decides the order in OpenTrack and in the
 * destructor.
 */
#include "platform/codecs/filters/CdReader.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "platform/codecs/filters/BlockStream.h"
#include "platform/codecs/filters/FileSource.h"
#include "platform/win32/errors.h"
#include "platform/win32/registry.h"

extern "C" {
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
}

namespace codecs {

namespace {

constexpr DWORD kSectorBytes = CDIO_CD_FRAMESIZE_RAW;  // 2352: 588 stereo 16-bit samples
constexpr DWORD kHeaderBytes = 44;

// Writes the low `bytes` bytes of the value, lowest first, whatever the host's byte order: 44100
// (0xAC44) in 4 bytes becomes 44 AC 00 00.
void PutLe(BYTE* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

// "TrackNN.cda" (any case): NN, else 0.
int TrackOfName(const std::string& name) {
  // The shortest match has one digit: "track", "1" and ".cda" make 10 characters. This also keeps
  // the subtractions below from going under zero.
  if (name.size() < 10) return 0;
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.compare(0, 5, "track") != 0 || lower.compare(lower.size() - 4, 4, ".cda") != 0) return 0;
  // What lies between the 5-letter prefix and the 4-letter suffix: "track07.cda" has 11
  // characters, so 2 are taken from position 5, giving "07" and track 7.
  const std::string digits = lower.substr(5, lower.size() - 9);
  if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atoi(digits.c_str());
}

// Looks up the value "adapter:target", such as "1:0". A missing key or value, one too long for the
// buffer or one that isn't a string gives an empty result, and FindCdDrive then goes on to the
// real drives.
std::string AttachedDrive(BYTE adapter, BYTE target) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCdDrivesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  const std::string name = std::to_string(adapter) + ":" + std::to_string(target);
  char value[4096] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the text even if the
  // stored value has no terminator.
  DWORD type = 0, size = sizeof value - 1;
  const bool found = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                         ERROR_SUCCESS &&
                     type == REG_SZ;
  RegCloseKey(key);
  return found ? std::string(value) : std::string();
}

// The SCSI address ("host:channel:target:lun") the kernel gives a drive's device.
bool DriveAddress(const std::string& device, int* host, int* target) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(device, error);
  if (error) return false;
  const std::filesystem::path link =
      std::filesystem::canonical("/sys/class/block/" + real.filename().string() + "/device", error);
  if (error) return false;
  int channel = 0, lun = 0;
  // The resolved directory's last part is the address: "2:0:1:0" gives host 2 and target 1. With
  // fewer than four numbers the call fails and the outputs are not to be used.
  return std::sscanf(link.filename().c_str(), "%d:%d:%d:%d", host, &channel, target, &lun) == 4;
}

// Failures come back as results, not as text on the program's stderr.
void QuietCdio() { cdio_loglevel_default = CDIO_LOG_ASSERT; }

}  // namespace

std::string FindCdDrive(BYTE adapter, BYTE target) {
  QuietCdio();
  std::string attached = AttachedDrive(adapter, target);
  if (!attached.empty()) return attached;
  std::string found;
  if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
    for (char** d = devices; *d && found.empty(); ++d) {
      int host = -1, id = -1;
      if (DriveAddress(*d, &host, &id) && host == adapter && id == target) found = *d;
    }
    cdio_free_device_list(devices);
  }
  return found;
}

// ---- The track's bytes -----------------------------------------------------

// One audio track as a wave file: a 44-byte header, then the track's sectors
// as paranoia reads them (sequentially; a jump seeks first).
class CCdTrackStream final : public CBlockStream {
 public:
  // Released in reverse order of opening, as each handle works on the one before it. The
  // no_free_cdio close leaves the CdIo_t alone, so that it is destroyed once, by the last line. An
  // Open that failed midway leaves the later handles null.
  ~CCdTrackStream() override {
    if (m_paranoia) cdio_paranoia_free(m_paranoia);
    if (m_drive) cdio_cddap_close_no_free_cdio(m_drive);
    if (m_cdio) cdio_destroy(m_cdio);
  }

  // Track `track` from 0 of the disc.
  HRESULT Open(const std::string& disc, int track) {
    QuietCdio();
    std::error_code error;
    if (!std::filesystem::exists(disc, error)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    m_cdio = cdio_open(disc.c_str(), DRIVER_UNKNOWN);
    if (!m_cdio) return HRESULT_FROM_WIN32(ERROR_NOT_READY);
    const track_t first = cdio_get_first_track_num(m_cdio);
    const track_t count = cdio_get_num_tracks(m_cdio);
    // `track` counts from 0, so a disc of 12 tracks takes 0 to 11. The disc's first number is
    // added below: index 6 is track 7 when numbering starts at 1.
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || track < 0 || track >= count)
      return E_INVALIDARG;
    const track_t number = static_cast<track_t>(first + track);
    if (cdio_get_track_format(m_cdio, number) != TRACK_FORMAT_AUDIO) return VFW_E_UNSUPPORTED_STREAM;
    const lsn_t start = cdio_get_track_lsn(m_cdio, number);
    const lsn_t last = cdio_get_track_last_lsn(m_cdio, number);
    if (start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < start) return E_INVALIDARG;
    m_drive = cdio_cddap_identify_cdio(m_cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!m_drive || cdio_cddap_open(m_drive) != 0) return HRESULT_FROM_WIN32(ERROR_NOT_READY);
    m_paranoia = cdio_paranoia_init(m_drive);
    if (!m_paranoia) return E_OUTOFMEMORY;
    // Paranoia's full checking minus the never-skip flag, so that it can give up on a damaged spot
    // instead of retrying it without limit.
    paranoia_modeset(m_paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    m_first = start;
    // Both ends are included: sectors 100 to 102 are 3 sectors, or 7056 bytes of samples.
    const lsn_t sectors = last - start + 1;
    const uint32_t data = static_cast<uint32_t>(sectors) * kSectorBytes;
    std::vector<BYTE> header(kHeaderBytes);
    BYTE* h = header.data();
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so 36 of the 44 header bytes count: 7056
    // bytes of samples give 7092.
    PutLe(h + 4, 36 + data, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe(h + 16, 16, 4);
    PutLe(h + 20, 1, 2);  // PCM
    PutLe(h + 22, 2, 2);
    PutLe(h + 24, 44100, 4);
    PutLe(h + 28, 44100 * 4, 4);
    PutLe(h + 32, 4, 2);
    PutLe(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    PutLe(h + 40, data, 4);
    SetLayout(std::move(header), kSectorBytes, sectors);
    return S_OK;
  }

 protected:
  DWORD ReadBlocks(LONGLONG sector, DWORD, BYTE* run) override {
    if (sector != m_next) paranoia_seek(m_paranoia, m_first + static_cast<lsn_t>(sector), SEEK_SET);
    const int16_t* samples = cdio_paranoia_read(m_paranoia, nullptr);
    // Cleared until the copy is done: after a failed read paranoia's position isn't relied on, and
    // the next call seeks, as the first one does.
    m_next = -1;
    if (!samples) return 0;
    std::memcpy(run, samples, kSectorBytes);
    m_next = sector + 1;
    return 1;
  }

 private:
  CdIo_t* m_cdio = nullptr;
  cdrom_drive_t* m_drive = nullptr;
  cdrom_paranoia_t* m_paranoia = nullptr;
  lsn_t m_first = 0;
  LONGLONG m_next = -1;  // where paranoia reads next
};

// ---- The filter --------------------------------------------------------------

CUnknown* CAudioCdReader::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CAudioCdReader(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CAudioCdReader::CAudioCdReader(IUnknown* outer, HRESULT* result)
    : CFfmpegDemux(outer, result, CLSID_AudioCdReader, DemuxRole::Source, "Audio CD Reader"), CDemuxSeeking(this) {}

CAudioCdReader::~CAudioCdReader() {
  // The streaming thread reads the track: it ends before the track goes.
  CFfmpegDemux::Stop();
  Close();
}

HRESULT CAudioCdReader::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), object);
  if (iid == IID_ICdTrackSelection) return GetInterface(static_cast<ICdTrackSelection*>(this), object);
  if (iid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), object);
  return CFfmpegDemux::NonDelegatingQueryInterface(iid, object);
}

HRESULT CAudioCdReader::OpenTrack(const std::string& disc, int track) {
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  // The demux lets go of the old track before it is destroyed, since it was given only a raw
  // pointer. From here on a failure leaves the filter without a track.
  Close();
  m_track.reset();
  auto stream = std::make_unique<CCdTrackStream>();
  HRESULT hr = stream->Open(disc, track);
  if (SUCCEEDED(hr)) hr = OpenStream(stream.get());
  if (FAILED(hr)) return hr;
  m_track = std::move(stream);
  return S_OK;
}

HRESULT CAudioCdReader::Load(LPCWSTR file, const AM_MEDIA_TYPE*) {
  if (!file) return E_POINTER;
  CAutoLock hold(&m_lock);
  std::u16string name(file);
  const std::string path = com::Narrow(name.c_str(), name.size());
  if (path.empty()) return E_INVALIDARG;
  const std::filesystem::path given(path);
  const int number = TrackOfName(given.filename().string());
  // Names count tracks from 1 and OpenTrack from 0: "/dev/sr0/Track07.cda" opens index 6 of
  // "/dev/sr0".
  const HRESULT hr = number > 0 ? OpenTrack(given.parent_path().string(), number - 1) : OpenTrack(path, 0);
  if (FAILED(hr)) return hr;
  m_file = std::move(name);
  return S_OK;
}

HRESULT CAudioCdReader::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) {
  CAutoLock hold(&m_lock);
  return CurrentFileName(!m_file.empty(), m_file, file, type);
}

HRESULT CAudioCdReader::SetAdapterId(BYTE id) {
  CAutoLock hold(&m_lock);
  m_adapter = id;
  return S_OK;
}

HRESULT CAudioCdReader::GetAdapterId(BYTE* id) {
  if (!id) return E_POINTER;
  CAutoLock hold(&m_lock);
  *id = m_adapter;
  return S_OK;
}

HRESULT CAudioCdReader::SetScsiId(BYTE id) {
  CAutoLock hold(&m_lock);
  m_target = id;
  return S_OK;
}

HRESULT CAudioCdReader::GetScsiId(BYTE* id) {
  if (!id) return E_POINTER;
  CAutoLock hold(&m_lock);
  *id = m_target;
  return S_OK;
}

HRESULT CAudioCdReader::SetTrackNumber(BYTE track) {
  CAutoLock hold(&m_lock);
  const std::string drive = FindCdDrive(m_adapter, m_target);
  if (drive.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_READY);
  const HRESULT hr = OpenTrack(drive, track);
  if (FAILED(hr)) return hr;
  m_trackNumber = track;
  // A track picked by number has no file name, so the name from an earlier Load is dropped for
  // GetCurFile.
  m_file.clear();
  return S_OK;
}

HRESULT CAudioCdReader::GetTrackNumber(BYTE* track) {
  if (!track) return E_POINTER;
  CAutoLock hold(&m_lock);
  *track = m_trackNumber;
  return S_OK;
}

}  // namespace codecs
