/*
 * Plays a DVD title by joining the sectors of its cells into one byte stream for the FFmpeg demux,
 * and answers the DVD interfaces from the disc's tables. SetDVDDirectory opens the disc and its
 * first title; OpenTitle builds a CDvdTitleStream, which works out cells, times and chapters, and
 * hands it to OpenStream. PlayChapters turns chapter numbers into times and seeks the demux. The
 * title stream reads through the disc's reader and the demux through the title stream, so they are
 * taken down in the opposite order.
 */
#include "platform/codecs/filters/DvdNavigator.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/codecs/filters/BlockStream.h"
#include "platform/win32/errors.h"

extern "C" {
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

namespace codecs {

namespace {

constexpr LONGLONG kUntilTheEnd = 0x7FFFFFFFFFFFFFFFLL;
constexpr DWORD kBlockBytes = DVD_VIDEO_LB_LEN;  // 2048
constexpr DWORD kRunBlocks = 32;                 // blocks read at once

// The libraries' messages stay out of the program's output; failures come
// back as results.
void QuietRead(void*, dvd_logger_level_t, const char*, va_list) {}
void QuietNav(void*, dvdnav_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietRead = {QuietRead};
const dvdnav_logger_cb kQuietNav = {QuietNav};

// Two decimal digits packed in one byte: 0x59 gives 5 * 10 + 9 = 59.
int Bcd(uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

// A cell's playing time in 100 ns units.
LONGLONG Units(const dvd_time_t& time) {
  // The top two bits hold the rate and the lower six the BCD frame count. For 0:01:30 with frame
  // byte 0x52 the rate is 1 and the count 12, so 90 + 12/25 = 90.48 seconds, or 904800000 units.
  // With any other rate code the frames are left out.
  const int rate = (time.frame_u & 0xC0) >> 6;  // 1: 25 frames a second, 3: 29.97
  const double fps = rate == 1 ? 25.0 : rate == 3 ? 30000.0 / 1001.0 : 0;
  double seconds = Bcd(time.hour) * 3600.0 + Bcd(time.minute) * 60.0 + Bcd(time.second);
  if (fps > 0) seconds += Bcd(time.frame_u & 0x3F) / fps;
  return static_cast<LONGLONG>(seconds * 10000000.0 + 0.5);
}

}  // namespace

// The disc: libdvdnav for its titles and chapters, libdvdread for its tables.
struct DvdDisc {
  dvdnav_t* nav = nullptr;
  dvd_reader_t* reader = nullptr;
  ifo_handle_t* vmg = nullptr;
  // The tables were opened through the reader, so they are closed before it. A handle may still be
  // null, as SetDVDDirectory drops a disc that opened only in part.
  ~DvdDisc() {
    if (vmg) ifoClose(vmg);
    if (reader) DVDClose(reader);
    if (nav) dvdnav_close(nav);
  }
  // A failed query counts as 0 titles, which SetDVDDirectory treats as a disc it can't play and
  // OpenTitle as a title out of range.
  ULONG Titles() const {
    int32_t titles = 0;
    return dvdnav_get_number_of_titles(nav, &titles) == DVDNAV_STATUS_OK && titles > 0 ? ULONG(titles) : 0;
  }
};

// ---- The title's bytes -----------------------------------------------------

// A title's cells in play order, one angle of each angle block, as one byte
// stream of 2048-byte blocks of the title set's VOB files.
class CDvdTitleStream final : public CBlockStream {
 public:
  struct Cell {
    uint32_t first, last;  // sectors
    LONGLONG start;        // playing time before the cell
  };

  ~CDvdTitleStream() override {
    if (m_file) DVDCloseFile(m_file);
    if (m_vts) ifoClose(m_vts);
  }

  // Follows the title to its cells: the disc's title table gives the title set and the number
  // within it, that set's chapter table gives the program chain of the first chapter, and the
  // chain lists the cells. These numbers start at 1, so each is checked against its table before 1
  // is subtracted. After a failure the object is only fit to be destroyed, which closes what was
  // opened.
  HRESULT Open(DvdDisc& disc, ULONG title, ULONG angle) {
    const tt_srpt_t* titles = disc.vmg->tt_srpt;
    if (!titles || title < 1 || title > titles->nr_of_srpts) return E_INVALIDARG;
    const title_info_t& info = titles->title[title - 1];
    // An angle count of 0 is taken as 1, so angle 1 can be asked of every title.
    if (angle < 1 || angle > std::max<ULONG>(1, info.nr_of_angles)) return E_INVALIDARG;
    m_angles = std::max<ULONG>(1, info.nr_of_angles);
    m_vts = ifoOpen(disc.reader, info.title_set_nr);
    if (!m_vts || !m_vts->vts_ptt_srpt || !m_vts->vts_pgcit || !m_vts->vtsi_mat ||
        info.vts_ttn < 1 || info.vts_ttn > m_vts->vts_ptt_srpt->nr_of_srpts)
      return VFW_E_UNSUPPORTED_STREAM;
    const ttu_t& parts = m_vts->vts_ptt_srpt->title[info.vts_ttn - 1];
    if (parts.nr_of_ptts < 1) return VFW_E_UNSUPPORTED_STREAM;
    const int pgcn = parts.ptt[0].pgcn;
    if (pgcn < 1 || pgcn > m_vts->vts_pgcit->nr_of_pgci_srp) return VFW_E_UNSUPPORTED_STREAM;
    const pgc_t* pgc = m_vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
    if (!pgc || !pgc->cell_playback || pgc->nr_of_cells < 1) return VFW_E_UNSUPPORTED_STREAM;

    // The cells, and for each cell number of the chain where it is in ours.
    std::vector<size_t> placeOf(pgc->nr_of_cells + 1, 0);
    // An example with 5 cells, where 2 to 4 are one block of three angles, and angle 2: m_cells
    // gets cells 1, 3 and 5, and placeOf becomes 0, 1, 1, 1, 2, 3. Only the picked cell's time is
    // added, so the other angles don't lengthen the title.
    LONGLONG time = 0;
    for (int c = 0; c < pgc->nr_of_cells; ++c) {
      const cell_playback_t& cell = pgc->cell_playback[c];
      placeOf[static_cast<size_t>(c)] = m_cells.size();
      if (cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_NOT_IN_BLOCK) {
        int end = c;  // the block's last cell
        while (end + 1 < pgc->nr_of_cells && pgc->cell_playback[end].block_mode != BLOCK_MODE_LAST_CELL) ++end;
        // A block with fewer cells than the angle asked for gives its last one.
        const int chosen = std::min(end, c + static_cast<int>(angle) - 1);
        // The block's other cells point at the picked one, so a chapter that starts at any of them
        // still finds its time.
        for (int k = c + 1; k <= end; ++k) placeOf[static_cast<size_t>(k)] = m_cells.size();
        const cell_playback_t& pick = pgc->cell_playback[chosen];
        m_cells.push_back({pick.first_sector, pick.last_sector, time});
        time += Units(pick.playback_time);
        c = end;
        continue;
      }
      m_cells.push_back({cell.first_sector, cell.last_sector, time});
      time += Units(cell.playback_time);
    }
    placeOf[static_cast<size_t>(pgc->nr_of_cells)] = m_cells.size();
    m_length = time;
    // Each chapter's start: the first cell of its program (chapters of this chain only).
    for (int k = 0; k < parts.nr_of_ptts; ++k) {
      const ptt_info_t& part = parts.ptt[k];
      // The first chapter that leaves the chain ends the list, since a place in another chain has
      // no time in this stream; the chapters before it stay.
      if (part.pgcn != pgcn || part.pgn < 1 || part.pgn > pgc->nr_of_programs || !pgc->program_map) break;
      const int cellNumber = pgc->program_map[part.pgn - 1];
      if (cellNumber < 1 || cellNumber > pgc->nr_of_cells) break;
      const size_t at = placeOf[static_cast<size_t>(cellNumber - 1)];
      m_chapters.push_back(at < m_cells.size() ? m_cells[at].start : m_length);
    }
    // An opened title thus has at least one chapter, and PlayChapters can be asked for chapter 1.
    if (m_chapters.empty()) m_chapters.push_back(0);
    LONGLONG blocks = 0;
    // Both sectors belong to the cell: 100 to 149 is 50 blocks.
    for (const Cell& cell : m_cells) blocks += LONGLONG(cell.last) - cell.first + 1;
    SetLayout({}, kBlockBytes, blocks);
    m_file = DVDOpenFile(disc.reader, info.title_set_nr, DVD_READ_TITLE_VOBS);
    return m_file && blocks > 0 ? S_OK : HRESULT_FROM_WIN32(ERROR_READ_FAULT);
  }

  // To be called only after Open has succeeded, which has checked both pointers.
  const vtsi_mat_t& Tables() const { return *m_vts->vtsi_mat; }
  ULONG Angles() const { return m_angles; }
  ULONG Chapters() const { return static_cast<ULONG>(m_chapters.size()); }
  // Where chapter `chapter` (from 1) starts; past the last: the title's end.
  LONGLONG ChapterStart(ULONG chapter) const {
    return chapter >= 1 && chapter <= m_chapters.size() ? m_chapters[chapter - 1] : m_length;
  }

 protected:
  DWORD RunBlocks() const override { return kRunBlocks; }
  // The blocks from `block` (of the stream) on, within its cell.
  DWORD ReadBlocks(LONGLONG block, DWORD most, BYTE* run) override {
    // Cells follow one another in the stream but not necessarily on the disc, so the cell holding
    // the block is searched for and the run is cut at its end. With cells of 50 and 20 blocks,
    // block 60 is 10 into the second; of 32 asked for, 10 are read.
    LONGLONG before = 0;
    for (const Cell& cell : m_cells) {
      const LONGLONG count = LONGLONG(cell.last) - cell.first + 1;
      if (block < before + count) {
        const LONGLONG into = block - before;
        const DWORD n = static_cast<DWORD>(std::min<LONGLONG>(most, count - into));
        return DVDReadBlocks(m_file, static_cast<int>(cell.first + into), n, run) == static_cast<ssize_t>(n) ? n : 0;
      }
      before += count;
    }
    return 0;
  }

 private:
  ifo_handle_t* m_vts = nullptr;
  dvd_file_t* m_file = nullptr;
  std::vector<Cell> m_cells;
  std::vector<LONGLONG> m_chapters;
  LONGLONG m_length = 0;
  ULONG m_angles = 1;
};

// ---- The filter --------------------------------------------------------------

CUnknown* CDvdNavigator::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CDvdNavigator(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CDvdNavigator::CDvdNavigator(IUnknown* outer, HRESULT* result)
    : CFfmpegDemux(outer, result, CLSID_DvdNavigator, DemuxRole::Source, "DVD Navigator"), CDemuxSeeking(this) {}

CDvdNavigator::~CDvdNavigator() {
  // The streaming thread reads the title: it ends before the title goes.
  CFfmpegDemux::Stop();
  Close();
}

HRESULT CDvdNavigator::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IDvdInfo2) return GetInterface(static_cast<IDvdInfo2*>(this), object);
  if (iid == IID_IDvdControl2) return GetInterface(static_cast<IDvdControl2*>(this), object);
  if (iid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), object);
  return CFfmpegDemux::NonDelegatingQueryInterface(iid, object);
}

// Makes a Windows language id from a two-letter code in either case: "en" gives 0x09 | 0x400 =
// 0x0409. Two codes for one language share a value, as "iw" and "he" do. A code not in the table,
// two zero bytes included, gives 0.
LCID CDvdNavigator::LanguageId(char first, char second) {
  static const struct {
    char code[3];
    DWORD primary;
  } kLanguages[] = {
      {"ar", 0x01}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08}, {"en", 0x09},
      {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"iw", 0x0D}, {"hu", 0x0E}, {"is", 0x0F},
      {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14}, {"pl", 0x15},
      {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D}, {"th", 0x1E},
      {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"sl", 0x24},
  };
  const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(first)));
  const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(second)));
  for (const auto& l : kLanguages)
    if (l.code[0] == a && l.code[1] == b) return l.primary | (0x01 << 10);  // the default sub-language
  return 0;
}

bool CDvdNavigator::AnyPinConnected() {
  for (int i = 0; i < GetPinCount(); ++i)
    if (CBasePin* pin = GetPin(i); pin && pin->IsConnected()) return true;
  return false;
}

// ---- IDvdInfo2 ---------------------------------------------------------------

HRESULT CDvdNavigator::GetCurrentAngle(ULONG* anglesAvailable, ULONG* currentAngle) {
  if (!anglesAvailable || !currentAngle) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  *anglesAvailable = m_stream->Angles();
  *currentAngle = m_angle;
  return S_OK;
}

HRESULT CDvdNavigator::GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) {
  if (!streamsAvailable || !currentStream) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  *streamsAvailable = m_stream->Tables().nr_of_vts_audio_streams;
  *currentStream = m_audio;
  return S_OK;
}

HRESULT CDvdNavigator::GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* disabled) {
  if (!streamsAvailable || !currentStream || !disabled) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  *streamsAvailable = m_stream->Tables().nr_of_vts_subp_streams;
  *currentStream = m_subpicture;
  *disabled = m_subpictureShown ? FALSE : TRUE;
  return S_OK;
}

HRESULT CDvdNavigator::GetDVDVolumeInfo(ULONG* volumes, ULONG* volume, DVD_DISC_SIDE* side, ULONG* titles) {
  if (!volumes || !volume || !side || !titles) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!m_disc) return VFW_E_NOT_CONNECTED;
  // Without this table the disc counts as volume 1 of 1, side A.
  const vmgi_mat_t* tables = m_disc->vmg->vmgi_mat;
  *volumes = tables ? tables->vmg_nr_of_volumes : 1;
  *volume = tables ? tables->vmg_this_volume_nr : 1;
  *side = tables && tables->disc_side == 2 ? DVD_SIDE_B : DVD_SIDE_A;
  *titles = m_disc->Titles();
  return S_OK;
}

HRESULT CDvdNavigator::GetNumberOfChapters(ULONG title, ULONG* chapters) {
  if (!chapters) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!m_disc) return VFW_E_NOT_CONNECTED;
  int32_t parts = 0;
  // libdvdnav counts for any title of the disc, open or not; PlayChapters goes by the chapters of
  // the open stream instead.
  if (title < 1 || title > m_disc->Titles() ||
      dvdnav_get_number_of_parts(m_disc->nav, static_cast<int32_t>(title), &parts) != DVDNAV_STATUS_OK)
    return E_INVALIDARG;
  *chapters = static_cast<ULONG>(std::max(parts, 0));
  return S_OK;
}

HRESULT CDvdNavigator::GetAudioLanguage(ULONG stream, LCID* language) {
  if (!language) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  const vtsi_mat_t& tables = m_stream->Tables();
  // The second test is the size of the attribute array, so that a larger count in the disc's table
  // can't lead past its end.
  if (stream >= tables.nr_of_vts_audio_streams || stream >= 8) return E_INVALIDARG;
  // The first letter is in the high byte: 0x656E is "en".
  const uint16_t code = tables.vts_audio_attr[stream].lang_code;
  *language = LanguageId(static_cast<char>(code >> 8), static_cast<char>(code & 0xFF));
  return S_OK;
}

HRESULT CDvdNavigator::GetSubpictureLanguage(ULONG stream, LCID* language) {
  if (!language) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  const vtsi_mat_t& tables = m_stream->Tables();
  if (stream >= tables.nr_of_vts_subp_streams || stream >= 32) return E_INVALIDARG;
  const uint16_t code = tables.vts_subp_attr[stream].lang_code;
  *language = LanguageId(static_cast<char>(code >> 8), static_cast<char>(code & 0xFF));
  return S_OK;
}

// ---- IDvdControl2 ------------------------------------------------------------

HRESULT CDvdNavigator::SetDVDDirectory(LPCWSTR path) {
  if (!path) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  std::u16string wide(path);
  const std::string where = com::Narrow(wide.c_str(), wide.size());
  if (where.empty()) return E_INVALIDARG;
  std::error_code missing;
  if (!std::filesystem::exists(where, missing)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  // The new disc is opened completely on the side, so a path or disc that fails here leaves the
  // current one in place.
  auto disc = std::make_unique<DvdDisc>();
  disc->reader = DVDOpen2(nullptr, &kQuietRead, where.c_str());
  disc->vmg = disc->reader ? ifoOpen(disc->reader, 0) : nullptr;
  if (!disc->vmg || !disc->vmg->tt_srpt ||
      dvdnav_open2(&disc->nav, nullptr, &kQuietNav, where.c_str()) != DVDNAV_STATUS_OK || disc->Titles() == 0)
    return VFW_E_DVD_OPERATION_INHIBITED;
  // The order matters: the demux gives up its pointer to the stream, the stream closes the files
  // it opened through the old disc's reader, and only then is that disc replaced.
  Close();
  m_stream.reset();
  m_title = 0;
  m_disc = std::move(disc);
  const HRESULT hr = OpenTitle(1, 1);
  // A disc whose first title won't open isn't kept, so later calls report that nothing is
  // connected.
  if (FAILED(hr)) m_disc.reset();
  return hr;
}

HRESULT CDvdNavigator::OpenTitle(ULONG title, ULONG angle) {
  if (!m_disc) return VFW_E_NOT_CONNECTED;
  // Asking for the open title again succeeds even while running or connected, which lets
  // PlayChaptersAutoStop move within it.
  if (title == m_title && angle == m_angle && m_stream) return S_OK;
  if (title < 1 || title > m_disc->Titles()) return E_INVALIDARG;
  // Another title or angle replaces the demux's stream, so it is refused while a pin is connected
  // or the filter isn't stopped.
  if (AnyPinConnected() || !IsStopped()) return VFW_E_DVD_OPERATION_INHIBITED;
  auto stream = std::make_unique<CDvdTitleStream>();
  // Opened before the old one is let go: a title or angle that fails here leaves the current one
  // in place. If OpenStream fails further down, no title is open and m_title stays 0.
  HRESULT hr = stream->Open(*m_disc, title, angle);
  if (FAILED(hr)) return hr;
  Close();
  m_stream.reset();
  m_title = 0;
  hr = OpenStream(stream.get());
  if (FAILED(hr)) return hr;
  m_stream = std::move(stream);
  m_title = title;
  m_angle = angle;
  m_audio = 0;
  m_subpicture = 0;
  return S_OK;
}

HRESULT CDvdNavigator::PlayChapters(ULONG chapter, ULONG count) {
  LONGLONG start = 0, stop = kUntilTheEnd;
  {
    CAutoLock hold(&m_lock);
    if (!m_stream) return VFW_E_NOT_CONNECTED;
    if (chapter < 1 || chapter > m_stream->Chapters() || count < 1) return E_INVALIDARG;
    // The first chapter not to be played. Of 10 chapters, 2 from chapter 3 stop at the start of
    // chapter 5; 8 from chapter 3 make 11, past the last, and the stop stays at kUntilTheEnd.
    const ULONG after = chapter + count;
    if (after <= m_stream->Chapters()) stop = m_stream->ChapterStart(after);
    start = m_stream->ChapterStart(chapter);
  }
  // The seek stops the streaming thread, which may need the filter's lock.
  return Seek(start, true, &stop);
}

HRESULT CDvdNavigator::PlayChaptersAutoStop(ULONG title, ULONG chapter, ULONG chapters, DWORD, IDvdCmd** cmd) {
  // No command object is made for the caller to wait on; the outcome is the return value.
  if (cmd) *cmd = nullptr;
  {
    CAutoLock hold(&m_lock);
    // The open title keeps its angle, while another starts at angle 1. The lock ends with this
    // block, because PlayChapters must seek without it.
    const HRESULT hr = OpenTitle(title, title == m_title ? m_angle : 1);
    if (FAILED(hr)) return hr;
  }
  return PlayChapters(chapter, chapters);
}

HRESULT CDvdNavigator::SelectAngle(ULONG angle, DWORD, IDvdCmd** cmd) {
  if (cmd) *cmd = nullptr;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  if (angle < 1 || angle > m_stream->Angles()) return E_INVALIDARG;
  // Another angle means another choice of cells, so the title is opened anew under OpenTitle's
  // conditions, which also sets the audio and subpicture choices back to 0.
  return OpenTitle(m_title, angle);
}

HRESULT CDvdNavigator::SelectAudioStream(ULONG stream, DWORD, IDvdCmd** cmd) {
  if (cmd) *cmd = nullptr;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  // Streams count from 0, so a number equal to the count is already out of range.
  if (stream >= m_stream->Tables().nr_of_vts_audio_streams) return E_INVALIDARG;
  m_audio = stream;
  return S_OK;
}

HRESULT CDvdNavigator::SelectSubpictureStream(ULONG stream, DWORD, IDvdCmd** cmd) {
  if (cmd) *cmd = nullptr;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  if (stream >= m_stream->Tables().nr_of_vts_subp_streams) return E_INVALIDARG;
  m_subpicture = stream;
  return S_OK;
}

HRESULT CDvdNavigator::SetSubpictureState(BOOL show, DWORD, IDvdCmd** cmd) {
  if (cmd) *cmd = nullptr;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  // Kept apart from the stream number, so hiding subpictures doesn't lose the choice; OpenTitle
  // leaves this setting as it is.
  m_subpictureShown = show != FALSE;
  return S_OK;
}

HRESULT CDvdNavigator::PlayForwards(double speed, DWORD, IDvdCmd** cmd) {
  if (cmd) *cmd = nullptr;
  CAutoLock hold(&m_lock);
  if (!m_stream) return VFW_E_NOT_CONNECTED;
  // Normal speed is the only one accepted; others are refused, not rounded.
  return speed == 1.0 ? S_OK : VFW_E_DVD_OPERATION_INHIBITED;
}

}  // namespace codecs
