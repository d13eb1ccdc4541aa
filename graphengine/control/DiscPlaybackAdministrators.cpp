/*
 * Plays an audio CD track or a DVD by choosing the filter sets for the base administrator's build
 * and adding a position timer. Play starts the timer, and Pause and Stop end it; each tick comes
 * back through ListenToMessage and leads to ChangePosition, which reads the graph and broadcasts
 * the result. The two players differ in their input set, in whether video is wanted and in what
 * Stop does to the position. The DVD calls go straight to the input set, which exists only while a
 * build is in place.
 */
#include "graphengine/control/DiscPlaybackAdministrators.h"

#include "graphengine/graph/Bridges.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DiscInputFilters.h"
#include "graphengine/graph/OutputSets.h"

namespace {
constexpr DWORD kPositionPeriod = 100;  // ms

// Both players want sound and neither asks for subtitles here; only video differs. The new set is
// handed to the caller, which stores it in the administrator's member.
CRenderOutputFilters2* MakeRenderSet(CDirectShowGraph* graph, bool video) {
  auto* set = new CRenderOutputFilters2(graph);
  set->SetWantsVideo(video);
  set->SetWantsAudio(true);
  set->SetWantsSubtitle(false);
  return set;
}
}  // namespace

// --- CDiscPlaybackAdministrator ---

CDiscPlaybackAdministrator::CDiscPlaybackAdministrator() { mTimer.AddListener(this); }

CDiscPlaybackAdministrator::~CDiscPlaybackAdministrator() {
  // The timer is stopped before its listener is removed, so no tick is left to reach an object
  // that is being destroyed.
  mTimer.Deactivate();
  mTimer.RemoveListener(this);
}

bool CDiscPlaybackAdministrator::CreateBridgeFilters() {
  mBridgeFilters = new CPreviewBridge(mGraph);
  return true;
}

bool CDiscPlaybackAdministrator::Play() {
  // The timer starts only once the base reports a running graph; a failed start leaves it as it
  // was.
  if (!CDirectShowAdministrator2::Play()) return false;
  mTimer.Activate(kPositionPeriod);
  return true;
}

bool CDiscPlaybackAdministrator::Pause() {
  if (!CDirectShowAdministrator2::Pause()) return false;
  // The timer stops first, then one last announcement gives listeners the position at which the
  // graph rests.
  mTimer.Deactivate();
  ChangePosition();
  return true;
}

bool CDiscPlaybackAdministrator::ListenToMessage(LONG message, const void* p, const void* q) {
  // Only ticks of this object's own timer are taken. Everything else, the graph's events included,
  // must reach the base, which handles the end and failures.
  if (message == kTimerTickMessage && p == &mTimer) {
    ChangePosition();
    return true;
  }
  return CDirectShowAdministrator2::ListenToMessage(message, p, q);
}

// Returns 0 also when the graph cannot tell its position, so 0 does not prove that it is at the
// start. ChangePosition asks the graph itself and stays silent in that case.
double CDiscPlaybackAdministrator::GetPosition() {
  double seconds = 0;
  if (!mGraph || !mGraph->GetPosition(&seconds)) return 0;
  return seconds;
}

void CDiscPlaybackAdministrator::ChangePosition() {
  double seconds = 0;
  if (!mGraph || !mGraph->GetPosition(&seconds)) return;
  // The broadcast carries the address of a local variable, so a listener must copy the value
  // before it returns.
  Broadcast(kPlaybackPositionChanged, this, &seconds);
}

// --- CAudioCdPlaybackAdministrator2 ---

CAudioCdPlaybackAdministrator2::~CAudioCdPlaybackAdministrator2() { CDirectShowAdministrator2::Release(); }

// The drive and track numbers are read only here, during the build; setting them later affects the
// next build, not the current graph.
bool CAudioCdPlaybackAdministrator2::CreateInputFilters() {
  auto* input = new CAudioCdInputFilters2(mGraph);
  input->SetAdapterId(mAdapterId);
  input->SetScsiId(mScsiId);
  input->SetTrackNumber(mTrackNumber);
  mInputFilters = input;
  return true;
}

bool CAudioCdPlaybackAdministrator2::CreateRenderOutputFilters() {
  mRenderOutputFilters = MakeRenderSet(mGraph, false);
  return true;
}

bool CAudioCdPlaybackAdministrator2::Stop() {
  // The result is kept for the caller; the timer is stopped and the position announced even when
  // the base reports failure.
  const bool stopped = CDirectShowAdministrator2::Stop();
  mTimer.Deactivate();
  ChangePosition();
  return stopped;
}

void CAudioCdPlaybackAdministrator2::SetPosition(double seconds) {
  // The comparison is exact, so a request for the very position the graph reports causes neither a
  // seek nor an announcement.
  if (!mGraph || seconds == GetPosition()) return;
  mGraph->SetPosition(seconds);
  ChangePosition();
}

// --- CDvdPlaybackAdministrator2 ---

CDvdPlaybackAdministrator2::~CDvdPlaybackAdministrator2() { CDirectShowAdministrator2::Release(); }

bool CDvdPlaybackAdministrator2::CreateInputFilters() {
  auto* input = new CDvdInputFilters2(mGraph);
  input->SetFilePath(mFilePath.c_str());
  mInputFilters = input;
  return true;
}

bool CDvdPlaybackAdministrator2::CreateRenderOutputFilters() {
  mRenderOutputFilters = MakeRenderSet(mGraph, true);
  return true;
}

bool CDvdPlaybackAdministrator2::Stop() {
  const bool stopped = CDirectShowAdministrator2::Stop();
  mTimer.Deactivate();
  // The rewind comes before the announcement, so a DVD stopped at 75 seconds is asked to go to 0
  // before its position is told.
  if (mGraph) mGraph->SetPosition(0);
  ChangePosition();
  return stopped;
}

double CDvdPlaybackAdministrator2::GetDuration() {
  double seconds = 0;
  if (!mGraph || !mGraph->GetDuration(&seconds)) return 0;
  return seconds;
}

void CDvdPlaybackAdministrator2::SetPosition(double seconds) {
  if (!mGraph || seconds == GetPosition()) return;
  mGraph->SetPosition(seconds);
  // This pauses the graph directly and not through Pause of this class, so the timer is not
  // touched and the position is announced once, below.
  if (!mGraph->IsPlaying()) mGraph->Pause();
  ChangePosition();
}

// Gives null both before the input set is created and when it is of another type, which is why
// each caller tests the result first.
CDvdInputFilters2* CDvdPlaybackAdministrator2::Dvd() const { return dynamic_cast<CDvdInputFilters2*>(mInputFilters); }

unsigned long CDvdPlaybackAdministrator2::GetTitleCount() { return Dvd() ? Dvd()->GetTitleCount() : 0; }
unsigned long CDvdPlaybackAdministrator2::GetChapterCount(unsigned long title) {
  return Dvd() ? Dvd()->GetChapterCount(title) : 0;
}
unsigned short CDvdPlaybackAdministrator2::GetAngleCount() { return Dvd() ? Dvd()->GetAngleCount() : 0; }
unsigned short CDvdPlaybackAdministrator2::GetAudioStreamCount() { return Dvd() ? Dvd()->GetAudioStreamCount() : 0; }
// With an index this returns the text of one stream; the overload without an argument returns a
// number instead.
CString CDvdPlaybackAdministrator2::GetAudioStream(unsigned short index) {
  return Dvd() ? Dvd()->GetAudioStream(index) : CString();
}
unsigned short CDvdPlaybackAdministrator2::GetSubpicStreamCount() { return Dvd() ? Dvd()->GetSubpicStreamCount() : 0; }
CString CDvdPlaybackAdministrator2::GetSubpicStream(unsigned short index) {
  return Dvd() ? Dvd()->GetSubpicStream(index) : CString();
}
unsigned short CDvdPlaybackAdministrator2::GetAngle() { return Dvd() ? Dvd()->GetAngle() : 0; }
unsigned short CDvdPlaybackAdministrator2::GetAudioStream() { return Dvd() ? Dvd()->GetAudioStream() : 0; }
unsigned short CDvdPlaybackAdministrator2::GetSubpicStream() { return Dvd() ? Dvd()->GetSubpicStream() : 0; }
bool CDvdPlaybackAdministrator2::GetSupicOn() { return Dvd() && Dvd()->GetSupicOn(); }
void CDvdPlaybackAdministrator2::SelectAngle(unsigned short number) {
  if (Dvd()) Dvd()->SelectAngle(number);
}
void CDvdPlaybackAdministrator2::SelectAudioStream(unsigned short number) {
  if (Dvd()) Dvd()->SelectAudioStream(number);
}
void CDvdPlaybackAdministrator2::SelectSubpicStream(unsigned short number) {
  if (Dvd()) Dvd()->SelectSubpicStream(number);
}
void CDvdPlaybackAdministrator2::SetSubpicOn(bool on) {
  if (Dvd()) Dvd()->SetSubpicOn(on);
}
void CDvdPlaybackAdministrator2::SlowPlay() {
  if (Dvd()) Dvd()->SlowPlay();
}
void CDvdPlaybackAdministrator2::PlayTitle(unsigned long title, unsigned long chapter) {
  // Without a DVD set nothing is started and nothing is announced. Otherwise the broadcast is the
  // last step, so no member is used after the listeners have run.
  if (!Dvd()) return;
  Dvd()->PlayTitle(title, chapter);
  Broadcast(kDvdTitleStarted, this, nullptr);
}
void CDvdPlaybackAdministrator2::PlayChapter(unsigned long title, unsigned long chapter) {
  if (!Dvd()) return;
  Dvd()->PlayChapter(title, chapter);
  Broadcast(kDvdTitleStarted, this, nullptr);
}
