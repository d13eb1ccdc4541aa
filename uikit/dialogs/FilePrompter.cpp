/*
 * Runs the folder, open and save dialogs and holds the tables that relate media types to file
 * filters and output extensions. A caller first fills a CFilePrompter, by AddFilter or from the
 * tables through UFilePrompterTypes, then runs PromptOpen or PromptSaveAs, and on true reads the
 * chosen paths with GetFile. The prompter owns its filters and its selection as heap entries in
 * two pointer lists; the selection is emptied at the start of a prompt, so results must be read
 * before the next one. Filter order matters throughout, because the dialogs and the registry refer
 * to a filter by its position, counted from 1.
 */
#include "uikit/dialogs/FilePrompter.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/Dialogs.h"
#include "platform/mfc/WinApp.h"
#include "winkit/FileUtils.h"
#include "winkit/Registry.h"

namespace {

struct FilterEntry {
  CString pattern;
  CString description;
};

// One chosen file. The extension is worked out once, when the path is added, and GetFile hands
// both out together.
struct SelectionEntry {
  CString path;
  CString extension;
};

// The key is an internal name that the key lists below refer to. Two rows may share a pattern
// under different keys: "agif" and "gif" both offer *.gif, one for the video list and one for the
// pictures.
struct OpenFilter {
  const char* key;
  const char* pattern;
  const char* description;
};

// Patterns and descriptions as the dialogs show them, typing slips included.
constexpr OpenFilter kOpenFilters[] = {
    {"3gp", "*.3gp;*.3g2", "3GPP/3GPP2 - Mobile Phone Video (*.3gp;*.3g2)"},
    {"ac3", "*.ac3", "AC3 - Dolby Digital (*.ac3)"},
    {"aif", "*.aif;*.aifc;*.aiff", "AIFF/AIFC - MacOS AIFF (*.aif;*.aifc;*.aiff)"},
    {"ape", "*.ape", "APE - Monkey Audio (*.ape)"},
    {"asf", "*.asf;*.asx", "ASF - Advanced Streaming Format (*.asf;*.asx)"},
    {"au", "*.au", "AU - Sun Microsystems and NeXT Audio (*.au)"},
    {"avi", "*.avi", "AVI - Audio Visual Interleave (*.avi)"},
    {"dat", "*.dat", "DAT - VCD Media File (*.dat)"},
    {"divx", "*.divx", "DIVX - DivX Video (*.divx)"},
    {"dv", "*.dv", "DV - Digital Video (*.dv)"},
    {"dvr", "*.dvr-ms", "DVR - Microsoft Digital Video Recording (*.dvr-ms)"},
    {"flac", "*.flac", "FLAC - Free Lossless Audio Codec (*.flac)"},
    {"flc", "*.flc;*.fli", "FLC/FLI - Autodesk Animator Flic Files (*.flc;*.fli)"},
    {"flv", "*.flv", "FLV - Flash Video (*.flv)"},
    {"agif", "*.gif", "GIF - Animated GIF (*.gif)"},
    {"ivf", "*.ivf", "IVF - Intel Video Technology (*.ivf)"},
    // The pattern has its dot, so that m4a files are offered and no name
    // merely ending in "m4a" is.
    {"m4a", "*.mp4;*.m4a", "M4A - MPEG-4 Audio(*.mp4;*.m4a)"},
    {"mka", "*.mka", "MKA - Matroska Audio (*.mka)"},
    {"mkv", "*.mkv", "MKV - Matroska (*.mkv)"},
    {"movqt", "*.mov;*.qt", "MOV/QT - QuickTime (*.mov;*.qt)"},
    {"mov", "*.mov;*.qt", "MOV - QuickTime (*.mov;*.qt)"},
    {"m4v", "*.m4v;*.mp4", "MP4 - MPEG-4 (*.m4v;*.mp4)"},
    {"mp4", "*.mp4", "MP4 - MPEG-4 (*.mp4)"},
    {"mp3", "*.mp3", "MP3 - MPEG Layer-3 Audio(*.mp3)"},
    {"mpa", "*.mpa;*.mp1;*.mp2", "MPA - MPEG Audio(*.mpa;*.mp1;*mp2)"},
    {"mpc", "*.mpc", "MPC - MPEG Plus/Musepack(*.mpc)"},
    {"mpg", "*.mpg;*.mpeg;*.mp1;*.mpe", "MPG - MPEG Video (*.mpg;*.mpeg;*.mp1;*.mp2;*.mpv;*.mpe)"},
    {"mpg2", "*.mpg;*.mpeg;*.mp1;*.mpe;*.mpe", "MPG - MPEG Video (*.mpg;*.mpeg;*.mp1;*.mp2;*.mpv;*.mpe;*.mpe)"},
    {"ofr", "*.ofr", "OFR - OptimFROG (*.ofr)"},
    {"ogg", "*.ogg", "OGG - OGG Vorbis (*.ogg)"},
    {"ogm", "*.ogm", "OGM - OGG Media (*.ogm)"},
    {"ra", "*.ra;*.ram", "RA - RealAudio (*.ra;*.ram)"},
    {"rm", "*.rm;*.rmvb;*.rpx;*.smi;*.smil", "RM - RealMedia (*.rm;*.rmvb;*.rpx;*.smi;*.smil)"},
    {"sd2", "*.sd2", "SD2 - Sound Designer 2 (*.sd2)"},
    {"shn", "*.shn", "SHN - Shortened WAV Format (*.shn)"},
    {"snd", "*.snd", "SND - Sound File (*.snd)"},
    {"tta", "*.tta", "TTA - The True Audio Encoder(*.tta)"},
    {"vob", "*.vob", "VOB - DVD Video Object (*.vob)"},
    {"wav", "*.wav", "WAV - Audio for Windows (*.wav)"},
    {"wma", "*.wma", "WMA - Windows Media Audio (*.wma)"},
    {"wmv", "*.wmv", "WMV - Windows Media Video (*.wmv)"},
    {"xvid", "*.xvid", "XVID - XviD Video (*.xvid)"},
    {"bmp", "*.bmp", "BMP - Windows Bitmap (*.bmp)"},
    {"gif", "*.gif", "GIF - GIF (*.gif)"},
    {"jpg", "*.jpg;*.jpeg", "JPG - JPEG (*.jpg;*.jpeg)"},
};

// The order of keys in these lists is the order of the filters in the dialog, whatever their order
// in kOpenFilters. A key that has no row there adds nothing and gives no error, so a new key needs
// its row as well.
const char* const kVideoKeys[] = {"3gp", "asf", "avi",   "dat", "divx", "dv",  "dvr", "flc", "flv", "agif",
                                  "ivf", "mkv", "movqt", "m4v", "mpg",  "ogm", "rm",  "vob", "wmv", "xvid"};
// Narrower than kVideoKeys: flc, agif and ivf are left out, and mp4 and mpg2 stand in place of m4v
// and mpg.
const char* const kVideoOnlyKeys[] = {"3gp",   "asf", "avi",  "dat", "divx", "dv",  "dvr", "flv", "mkv",
                                      "movqt", "mp4", "mpg2", "ogm", "rm",   "vob", "wmv", "xvid"};
const char* const kAudioKeys[] = {"ac3", "ape", "aif", "au",  "flac", "m4a", "mka", "mp3", "mpa", "mpc",
                                  "ofr", "ogg", "ra",  "tta", "sd2",  "shn", "snd", "wav", "wma"};
const char* const kMediaKeys[] = {"3gp", "ac3",  "aif", "ape", "asf", "au",  "avi", "dat", "divx", "dv",
                                  "dvr", "flac", "flv", "ivf", "m4a", "mka", "mkv", "mov", "mp3",  "mp4",
                                  "mpa", "mpc",  "mpg", "ofr", "ogg", "ogm", "ra",  "rm",  "sd2",  "shn",
                                  "snd", "tta",  "vob", "wav", "wma", "wmv", "xvid"};
const char* const kPictureKeys[] = {"bmp", "gif", "jpg"};

// The array length is deduced, so a list can grow without a count to maintain. Calling it twice on
// one prompter appends the filters again, since nothing checks for duplicates.
template <size_t N>
void AddKeys(CFilePrompter* prompter, const char* const (&keys)[N]) {
  for (const char* key : keys) {
    for (const OpenFilter& filter : kOpenFilters) {
      if (std::strcmp(filter.key, key) == 0) prompter->AddFilter(filter.pattern, filter.description);
    }
  }
}

// A row is found by media and type together, as the same type can mean different files: type 300
// gives *.mpg for media 1 but *.mp3 for media 2.
struct SaveFilter {
  long media;
  long type;
  const char* pattern;
  const char* description;
};

constexpr SaveFilter kSaveFilters[] = {
    {1, 100, "*.avi", "Audio Visual Interleave (*.avi)"},
    {1, 120, "*.divx", "DivX Video (*.divx)"},
    {1, 130, "*.xvid", "XviD Video (*.xvid)"},
    {1, 200, "*.wmv", "Windows Media Video (*.wmv)"},
    {1, 250, "*.wmv", "Windows Media Video (*.wmv)"},
    {1, 251, "*.wmv", "Windows Media Video (*.wmv)"},
    {1, 252, "*.wmv", "Windows Media Video (*.wmv)"},
    {1, 300, "*.mpg", "MPEG Video (*.mpg)"},
    {1, 400, "*.mpg", "MPEG Video (*.mpg)"},
    {1, 620, "*.flc", "FLIC Animation (*.flc)"},
    {1, 900, "*.dv", "Digital video (*.dv)"},
    {1, 1100, "*.ogm", "OGG Media (*.ogm)"},
    {2, 100, "*.avi", "Audio Visual Interleave (*.avi)"},
    {2, 200, "*.wma", "Windows Media Audio (*.wma)"},
    {2, 250, "*.wma", "Windows Media Audio (*.wma)"},
    {2, 300, "*.mp3", "MPEG Layer-3 Audio(*.mp3)"},
    {2, 500, "*.wav", "Audio for Windows (*.wav)"},
    {2, 1100, "*.ogg", "OGG Vorbis (*.ogg)"},
};

// "err" marks the side for which a type has no file. Type 350, for example, has "mp3" for audio
// and "err" for video.
struct Extensions {
  long type;
  const char* audio;
  const char* video;
};

constexpr Extensions kExtensions[] = {
    {100, "avi", "avi"},  {110, "err", "avi"},  {120, "err", "divx"}, {130, "err", "xvid"}, {200, "wma", "wmv"},
    {250, "wma", "wmv"},  {251, "err", "wmv"},  {252, "err", "wmv"},  {300, "mpa", "mpg"},  {350, "mp3", "err"},
    {400, "mpa", "mpg"},  {500, "wav", "err"},  {600, "mov", "mov"},  {601, "mov", "err"},  {620, "err", "flc"},
    {630, "err", "3gp"},  {631, "err", "3g2"},  {650, "aif", "err"},  {700, "mp4", "mp4"},  {900, "err", "dv"},
    {1100, "ogg", "ogm"}, {1200, "mka", "mkv"}, {1300, "err", "swf"}, {1600, "err", "gif"}, {1700, "err", "Images"},
    {1800, "err", ""},
};

// Null means the type is not in the table; callers turn that into "err", so an unknown type and a
// listed "err" look the same to whoever asked.
const Extensions* FindExtensions(long type) {
  for (const Extensions& e : kExtensions) {
    if (e.type == type) return &e;
  }
  return nullptr;
}

}  // namespace

// The default path is where browsing starts and is not changed by the choice, so a second call
// starts there again unless SetDefaultPath is called in between.
bool CDirectoryPrompter::Prompt() {
  if (mTitle.IsEmpty()) mTitle = "Browse...";
  CWnd* owner = AfxGetMainWnd();
  CString chosen =
      BrowseForFolder(owner, mTitle, mDefaultPath.IsEmpty() ? nullptr : static_cast<const char*>(mDefaultPath));
  // An empty result counts as a cancel and leaves before mPath is touched.
  if (chosen.IsEmpty()) return false;
  mPath = chosen;
  return true;
}

// The entries are deleted through a cast to their real type, so that their strings are released
// too. An entry type added to either list needs the same cast here or in ResetFileList.
CFilePrompter::~CFilePrompter() {
  for (int i = 0; i < mFilters.GetItemCount(); ++i) delete static_cast<FilterEntry*>(mFilters.GetAt(i));
  mFilters.RemoveAll();
  ResetFileList();
}

// Both texts are copied, so the caller's strings may go away afterwards. An extension is given
// without its dot: "wav" becomes "*.wav", while "*.wav" is kept as it is. Null or empty text
// becomes the pattern "*.".
void CFilePrompter::AddFilter(const char* extensionOrPattern, const char* description) {
  auto* entry = new FilterEntry;
  std::string text = extensionOrPattern != nullptr ? extensionOrPattern : "";
  entry->pattern = (!text.empty() && text[0] == '*' ? text : "*." + text).c_str();
  entry->description = description != nullptr ? description : "";
  mFilters.Add(entry);
}

CString CFilePrompter::GetFilterPattern(int index) const {
  auto* entry = static_cast<FilterEntry*>(mFilters.GetAt(index));
  return entry != nullptr ? entry->pattern : CString();
}

CString CFilePrompter::GetFilterDescription(int index) const {
  auto* entry = static_cast<FilterEntry*>(mFilters.GetAt(index));
  return entry != nullptr ? entry->description : CString();
}

// One filter for wav files with all files added gives "Audio for Windows (*.wav)|*.wav|All
// Files|*.*|". "All Files" comes last, so its position is the filter count plus one, which
// PromptOpen relies on.
CString CFilePrompter::GetFilterText(bool withAllFiles) const {
  std::string text;
  for (int i = 0; i < mFilters.GetItemCount(); ++i) {
    auto* entry = static_cast<FilterEntry*>(mFilters.GetAt(i));
    text += std::string(entry->description) + "|" + std::string(entry->pattern) + "|";
  }
  if (withAllFiles) text += "All Files|*.*|";
  return CString(text.c_str());
}

// Returns copies, which outlive a later ResetFileList. The extension is set on both ways out, to
// empty when there is no such entry, so no old value lingers in the caller's variable.
CString CFilePrompter::GetFile(int index, CString& extension) const {
  auto* entry = static_cast<SelectionEntry*>(mSelection.GetAt(index));
  if (entry == nullptr) {
    extension = "";
    return CString();
  }
  extension = entry->extension;
  return entry->path;
}

void CFilePrompter::ResetFileList() {
  for (int i = 0; i < mSelection.GetItemCount(); ++i) delete static_cast<SelectionEntry*>(mSelection.GetAt(i));
  mSelection.RemoveAll();
}

void CFilePrompter::AddSelection(const CString& path) {
  auto* entry = new SelectionEntry;
  entry->path = path;
  entry->extension = UFileUtils::GetFileExtension(path);
  mSelection.Add(entry);
}

bool CFilePrompter::PromptSaveAs() {
  // Emptied before the dialog opens, so after a cancel the count is 0 and not that of an earlier
  // prompt.
  ResetFileList();
  CString filter = GetFilterText(false);
  bool any = GetFilterCount() > 0;
  // Kept in a local because the dialog is given a pointer into it, which has to stay valid while
  // the dialog runs.
  CString extension = any ? GetFilterPattern(0) : CString();
  // Without filters the default name is not offered either, and the filter index below becomes 0.
  CString name = any ? mDefault : CString();
  // A default that cannot be a file name would be refused by the dialog: it
  // starts with an empty name instead.
  if (name.FindOneOf("\\/:*?\"<>|") >= 0) name = "";
  CFileDialog dialog(FALSE, any ? static_cast<const char*>(extension) : nullptr, name,
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter);
  dialog.m_ofn.lpstrTitle = "Save File";
  dialog.m_ofn.nFilterIndex = any ? (mRegistry != nullptr ? mRegistry->GetValue(1) : 1) : 0;
  if (dialog.DoModal() != IDOK) return false;
  AddSelection(dialog.GetPathName());
  // Reached after OK alone, so a cancelled dialog leaves the remembered filter as it was. By then
  // the dialog has written the user's filter position back into m_ofn.
  if (mRegistry != nullptr) mRegistry->SetValue(dialog.m_ofn.nFilterIndex);
  return true;
}

bool CFilePrompter::PromptOpen(bool multiple) {
  ResetFileList();
  CString filter = GetFilterText(true);
  CString extension = GetFilterCount() > 0 ? GetFilterPattern(0) : CString();
  DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST;
  if (multiple) flags |= OFN_ALLOWMULTISELECT;
  CFileDialog dialog(TRUE, GetFilterCount() > 0 ? static_cast<const char*>(extension) : nullptr, nullptr, flags,
                     filter);
  dialog.m_ofn.lpstrTitle = "Open File";
  // The position of "All Files": with three filters it is 4, with none it is 1. Without a registry
  // the dialog therefore opens showing all files, unlike PromptSaveAs, which starts at the first
  // filter.
  DWORD all = static_cast<DWORD>(GetFilterCount() + 1);
  dialog.m_ofn.nFilterIndex = mRegistry != nullptr ? mRegistry->GetValue(all) : all;
  if (dialog.DoModal() != IDOK) return false;
  // The walk serves single and multiple selection alike: GetNextPathName moves the position on and
  // sets it to null after the last file.
  void* position = dialog.GetStartPosition();
  while (position != nullptr) AddSelection(dialog.GetNextPathName(position));
  if (mRegistry != nullptr) mRegistry->SetValue(dialog.m_ofn.nFilterIndex);
  return true;
}

// Filters are appended to those already present. The selector counts for kind 2 alone; kind 1
// takes the wider video list whatever the selector.
void UFilePrompterTypes::FillOpenPrompter(CFilePrompter* prompter, long selector, long kind) {
  if (prompter == nullptr) return;
  switch (kind) {
    case 1:
      AddKeys(prompter, kVideoKeys);
      break;
    case 2:
      if (selector == 1) {
        AddKeys(prompter, kVideoOnlyKeys);
      } else if (selector == 2) {
        AddKeys(prompter, kAudioKeys);
      } else {
        AddKeys(prompter, kMediaKeys);
      }
      break;
    case 8:
      AddKeys(prompter, kPictureKeys);
      break;
    default:
      break;
  }
}

// The extension is expected without a dot, so "mp3" is found and ".mp3" is not. The descriptions
// play no part, only the patterns.
bool UFilePrompterTypes::IsOpenableExtension(const char* extension) {
  std::string wanted = extension != nullptr ? extension : "";
  if (wanted.empty()) return false;
  // The patterns are all lower case, so lowering the wanted text is enough. The cast to unsigned
  // char is needed because tolower is undefined for negative values.
  for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const OpenFilter& filter : kOpenFilters) {
    // Each pattern "*.ext" (or "*ext") between the ';'.
    std::string patterns = filter.pattern;
    // For "*.mpg;*.mpeg" and the wanted "mpeg", the first piece is 0 to 5 and gives "mpg"; start
    // becomes 6, no further ';' is found, end becomes 12 and the piece gives "mpeg". Without a
    // match start would be 13, past the size, which ends the loop.
    for (size_t start = 0; start <= patterns.size();) {
      size_t end = patterns.find(';', start);
      if (end == std::string::npos) end = patterns.size();
      std::string pattern = patterns.substr(start, end - start);
      const size_t skip = pattern.rfind("*.", 0) == 0 ? 2 : pattern.rfind('*', 0) == 0 ? 1 : 0;
      if (pattern.substr(skip) == wanted) return true;
      start = end + 1;
    }
  }
  return false;
}

// An unknown pair of media and type leaves the prompter unchanged, so PromptSaveAs would then run
// without a filter or default name.
void UFilePrompterTypes::FillSavePrompter(CFilePrompter* prompter, long media, long splitterType) {
  if (prompter == nullptr) return;
  for (const SaveFilter& filter : kSaveFilters) {
    if (filter.media == media && filter.type == splitterType) {
      prompter->AddFilter(filter.pattern, filter.description);
      return;
    }
  }
}

CString UMediaFileExtension::GetAudioFileExtension(long splitterType) {
  const Extensions* e = FindExtensions(splitterType);
  return e != nullptr ? e->audio : "err";
}

CString UMediaFileExtension::GetVideoFileExtension(long splitterType) {
  const Extensions* e = FindExtensions(splitterType);
  return e != nullptr ? e->video : "err";
}

// Null is treated as an empty name and so ends at "err". Both spellings of JPEG share the ".jpg"
// result.
CString UMediaFileExtension::GetImageFileExtension(const char* formatName) {
  std::string name = formatName != nullptr ? formatName : "";
  if (name == "BMP") return "Images\\n.bmp";
  if (name == "GIF") return "Images\\n.gif";
  if (name == "JPG" || name == "JPEG") return "Images\\n.jpg";
  return "err";
}

// The path goes in as the suggested name and comes out as the choice, changed on success alone. A
// full path such as "C:\a.avi" is not suggested, since PromptSaveAs drops a name holding a
// backslash or colon.
bool CFilePrompterChooser::ChooseSaveFile(const char* pattern, const char* text, CString& path) {
  CFilePrompter prompter;
  prompter.AddFilter(pattern, text);
  prompter.SetDefault(path);
  CString extension;
  if (!prompter.PromptSaveAs() || prompter.GetSelectedCount() == 0) return false;
  path = prompter.GetFile(0, extension);
  return true;
}

// Here the incoming path is not used as a suggestion. The prompter has no registry and one filter,
// so the dialog starts at position 2, "All Files", and the given pattern is the user's other
// choice.
bool CFilePrompterChooser::ChooseOpenFile(const char* pattern, const char* text, CString& path) {
  CFilePrompter prompter;
  prompter.AddFilter(pattern, text);
  CString extension;
  if (!prompter.PromptOpen(false) || prompter.GetSelectedCount() == 0) return false;
  path = prompter.GetFile(0, extension);
  return true;
}
