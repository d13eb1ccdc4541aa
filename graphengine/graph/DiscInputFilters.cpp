/*
 * Supplies the source filter for playing a DVD or an audio CD track. Each CreateInput makes the
 * source object once, hands it the current settings and then has it create its filter. The DVD
 * class also forwards title, stream and playback calls to its navigator; while there is none,
 * queries give 0, false or an empty string and commands do nothing.
 */
#include "graphengine/graph/DiscInputFilters.h"

#include "graphengine/graph/OutputFilters.h"

// --- CDvdInputFilters2 ---

CDvdInputFilters2::CDvdInputFilters2(CDirectShowGraph* graph) : CFileInputFilters2(graph) { SetInputId(kDvdNavigator); }

CDvdInputFilters2::~CDvdInputFilters2() { CDvdInputFilters2::Release(); }

// Gives the navigator only while its underlying filter exists, which lets the methods below use
// one null test for both cases. The cast holds because CreateInput stores a CDvdNavigatorFilter in
// mSource.
CDvdNavigatorFilter* CDvdInputFilters2::Navigator() const {
  auto* navigator = static_cast<CDvdNavigatorFilter*>(mSource);
  return navigator && navigator->GetFilter() ? navigator : nullptr;
}

bool CDvdInputFilters2::CreateInput() {
  if (!mSource) mSource = new CDvdNavigatorFilter(mGraph, "DVD");
  // The path must be set before Create, and is set again on each call so that a changed path
  // reaches a source kept from earlier.
  mSource->SetFilePath(mFilePath.c_str());
  if (mSource->Create()) return true;
  ReleaseSource();
  return false;
}

unsigned long CDvdInputFilters2::GetTitleCount() {
  return Navigator() ? static_cast<unsigned long>(Navigator()->GetTitleCount()) : 0;
}
unsigned long CDvdInputFilters2::GetChapterCount(unsigned long title) {
  return Navigator() ? static_cast<unsigned long>(Navigator()->GetChapterCount(static_cast<int>(title))) : 0;
}
unsigned short CDvdInputFilters2::GetAngleCount() {
  return Navigator() ? static_cast<unsigned short>(Navigator()->GetAngleCount()) : 0;
}
unsigned short CDvdInputFilters2::GetAudioStreamCount() {
  return Navigator() ? static_cast<unsigned short>(Navigator()->GetAudioStreamCount()) : 0;
}
// With an index this gives the stream's language; the overload without one gives the number of the
// current stream. The subpicture pair works the same way.
CString CDvdInputFilters2::GetAudioStream(unsigned short index) {
  return Navigator() ? Navigator()->GetAudioLanguage(index) : CString();
}
unsigned short CDvdInputFilters2::GetSubpicStreamCount() {
  return Navigator() ? static_cast<unsigned short>(Navigator()->GetSubpictureStreamCount()) : 0;
}
CString CDvdInputFilters2::GetSubpicStream(unsigned short index) {
  return Navigator() ? Navigator()->GetSubpictureLanguage(index) : CString();
}
unsigned short CDvdInputFilters2::GetAngle() {
  return Navigator() ? static_cast<unsigned short>(Navigator()->GetCurrentAngle()) : 0;
}
unsigned short CDvdInputFilters2::GetAudioStream() {
  return Navigator() ? static_cast<unsigned short>(Navigator()->GetCurrentAudioStream()) : 0;
}
unsigned short CDvdInputFilters2::GetSubpicStream() {
  return Navigator() ? static_cast<unsigned short>(Navigator()->GetCurrentSubpicture()) : 0;
}
// The navigator reports the disabled state, so the answer is inverted; no navigator counts as off.
bool CDvdInputFilters2::GetSupicOn() { return Navigator() && !Navigator()->IsSubpictureDisabled(); }
void CDvdInputFilters2::SelectAngle(unsigned short number) {
  if (Navigator()) Navigator()->SelectAngle(number);
}
void CDvdInputFilters2::SelectAudioStream(unsigned short number) {
  if (Navigator()) Navigator()->SelectAudioStream(number);
}
void CDvdInputFilters2::SelectSubpicStream(unsigned short number) {
  if (Navigator()) Navigator()->SelectSubpictureStream(number);
}
void CDvdInputFilters2::SetSubpicOn(bool on) {
  if (Navigator()) Navigator()->ShowSubpicture(on);
}
void CDvdInputFilters2::PlayTitle(unsigned long title, unsigned long chapters) {
  if (Navigator()) Navigator()->PlayTitle(static_cast<int>(title), static_cast<int>(chapters));
}
void CDvdInputFilters2::PlayChapter(unsigned long title, unsigned long chapter) {
  if (Navigator()) Navigator()->PlayChapter(static_cast<int>(title), static_cast<int>(chapter));
}
void CDvdInputFilters2::SlowPlay() {
  if (Navigator()) Navigator()->SlowForward();
}

// --- CAudioCdInputFilters2 ---

CAudioCdInputFilters2::CAudioCdInputFilters2(CDirectShowGraph* graph) : CFileInputFilters2(graph) {}

CAudioCdInputFilters2::~CAudioCdInputFilters2() { CAudioCdInputFilters2::Release(); }

bool CAudioCdInputFilters2::CreateInput() {
  if (!mSource) mSource = new CAudioCdReaderFilter(mGraph, "Audio Track");
  auto* reader = static_cast<CAudioCdReaderFilter*>(mSource);
  reader->SetFilePath(mFilePath.c_str());
  // Adapter, SCSI id and track are passed before Create on every call, so changes made since the
  // last attempt take effect.
  reader->SetAdapterId(mAdapterId);
  reader->SetScsiId(mScsiId);
  reader->SetTrackNumber(mTrackNumber);
  if (!reader->Create()) {
    SetErrorText("Unable to create audio CD reader.");
    reader->Release();
    return false;
  }
  // Removes the message a previous failed attempt may have left.
  ResetErrorText();
  // Taken from the reader after it was created, whereas the DVD class sets a fixed id in its
  // constructor.
  mInputId = reader->GetId();
  return true;
}
