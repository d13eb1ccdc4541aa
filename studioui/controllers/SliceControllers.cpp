/*
 * Edits the times of a media file's slices, through text fields and through a row of buttons. The
 * duration controllers show a start and an end time and write committed text back, showing the
 * stored time again if it is refused. The slice variant sends its edits through the file, which is
 * also asked for the neighbouring slices and their links. The button controller keeps no position
 * of its own: each action reads it from the player passed in, and Update uses it to decide which
 * button groups are enabled.
 */
#include "studioui/controllers/SliceControllers.h"

#include "corekit/persist/TimeText.h"
#include "graphengine/control/FilePlaybackAdministrator.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"

// --- CDuration2Controller ---

CDuration2Controller::CDuration2Controller() { SetAcceptedType(CDuration::kType); }

// The copy must register with the fields itself, since copying the pointers alone would bring it
// no messages. Both controllers then listen to the same two fields and refer to the same object.
CDuration2Controller::CDuration2Controller(const CDuration2Controller& other) : CObjectController2(other) {
  ListenTo(other.mStart, other.mEnd);
  SetObject(other.GetObject(), false);
}

CDuration2Controller& CDuration2Controller::operator=(const CDuration2Controller& other) {
  if (this != &other) {
    ListenTo(other.mStart, other.mEnd);
    SetObject(other.GetObject(), false);
  }
  return *this;
}

// Stops listening, so that fields that outlive the controller do not send messages to a destroyed
// one.
CDuration2Controller::~CDuration2Controller() { ListenTo(nullptr, nullptr); }

// Stores the fields and moves the listening from the former ones. The broadcaster pointers are
// kept apart from the field pointers because the dying message is matched by them. Null for both
// ends the listening.
void CDuration2Controller::ListenTo(CEntryField* start, CEntryField* end) {
  mStart = start;
  mEnd = end;
  UControllerControls::MoveListening(this, mStartBroadcaster, start);
  UControllerControls::MoveListening(this, mEndBroadcaster, end);
}

bool CDuration2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p) {
    // A field destroyed before its controller.
    if (p == mStartBroadcaster) mStartBroadcaster = nullptr, mStart = nullptr;
    if (p == mEndBroadcaster) mEndBroadcaster = nullptr, mEnd = nullptr;
  }
  // A commit counts as handled even if the time is refused; the Enter method then restores the
  // field.
  if (message == kEntryCommittedMessage) {
    if (UControllerControls::IsSender(p, mStart)) return EnterStartTime(), true;
    if (UControllerControls::IsSender(p, mEnd)) return EnterEndTime(), true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CDuration2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CDuration::kStartChanged:
      ReflectStartTime();
      return true;
    case CDuration::kEndChanged:
      ReflectEndTime();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

// Refreshes at once, so fields given here show the current times, or are empty without a duration.
void CDuration2Controller::SetControls(CEntryField* start, CEntryField* end) {
  ListenTo(start, end);
  Refresh();
}

void CDuration2Controller::Refresh() {
  ReflectStartTime();
  ReflectEndTime();
}

namespace {

// Shared by both times; start chooses which one is shown. Without a duration the field is emptied
// but stays enabled. A field without a window is left alone.
void ShowTime(CEntryField* field, CDuration* duration, bool start) {
  if (!field || !field->GetSafeHwnd()) return;
  field->EnableWindow(TRUE);
  UControllerControls::SetText(
      field, duration ? UTimecodeUtils::Format(start ? duration->GetStart() : duration->GetEnd()) : "");
}

}  // namespace

void CDuration2Controller::ReflectStartTime() { ShowTime(mStart, GetDuration(), true); }

void CDuration2Controller::ReflectEndTime() { ShowTime(mEnd, GetDuration(), false); }

double CDuration2Controller::ReadTime(CEntryField* field) {
  return UTimecodeUtils::Parse(UControllerControls::GetText(field).c_str());
}

// The setter decides whether the parsed time is acceptable. On false the field gets the stored
// time back, so a refused entry does not stay visible.
void CDuration2Controller::EnterStartTime() {
  if (!mStart || !GetDuration()) return;
  if (!GetDuration()->SetStart(ReadTime(mStart))) ReflectStartTime();
}

void CDuration2Controller::EnterEndTime() {
  if (!mEnd || !GetDuration()) return;
  if (!GetDuration()->SetEnd(ReadTime(mEnd))) ReflectEndTime();
}

// --- CSliceDuration2Controller ---

CSliceDuration2Controller::CSliceDuration2Controller() { SetAcceptedType(CSliceDuration2::kType); }

CSliceDuration2Controller::CSliceDuration2Controller(const CSliceDuration2Controller& other)
    : CDuration2Controller(other), mFile(other.mFile), mLinkPrevious(other.mLinkPrevious), mLinkNext(other.mLinkNext) {}

CSliceDuration2Controller& CSliceDuration2Controller::operator=(const CSliceDuration2Controller& other) {
  if (this != &other) {
    CDuration2Controller::operator=(other);
    mFile = other.mFile;
    mLinkPrevious = other.mLinkPrevious;
    mLinkNext = other.mLinkNext;
  }
  return *this;
}

// Only the link to the next slice is handled here, because that flag belongs to this slice. The
// link to the previous one is stored in the previous slice.
bool CSliceDuration2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CSliceDuration2::kLinkNextChanged) {
    ReflectLinkNext();
    return true;
  }
  return CDuration2Controller::Respond(code, sender, value1, value2);
}

void CSliceDuration2Controller::Refresh() {
  CDuration2Controller::Refresh();
  ReflectLinkPrevious();
  ReflectLinkNext();
}

// Refreshes all controls, the time fields included, so the new check boxes get their state and
// visibility at once.
void CSliceDuration2Controller::SetMoreControls(CButton* linkPrevious, CButton* linkNext) {
  mLinkPrevious = linkPrevious;
  mLinkNext = linkNext;
  Refresh();
}

// Goes through the file and not straight to the slice as the base class does. Without a file
// nothing is stored, even if a slice is set.
void CSliceDuration2Controller::EnterStartTime() {
  if (!mStart || !GetSlice() || !mFile) return;
  if (!mFile->SetStart(GetSlice(), ReadTime(mStart))) ReflectStartTime();
}

void CSliceDuration2Controller::EnterEndTime() {
  if (!mEnd || !GetSlice() || !mFile) return;
  if (!mFile->SetEnd(GetSlice(), ReadTime(mEnd))) ReflectEndTime();
}

// A link is stored once, in the earlier of two slices. For slices A and B, the previous box of B
// shows the next link of A, the same flag that the next box of A shows. With no previous slice the
// box is hidden.
void CSliceDuration2Controller::ReflectLinkPrevious() {
  if (!mLinkPrevious) return;
  CSliceDuration2* previous = GetSlice() && mFile ? mFile->GetPrevious(GetSlice()) : nullptr;
  UControllerControls::Show(mLinkPrevious, previous != nullptr);
  if (previous) UControllerControls::SetCheck(mLinkPrevious, previous->GetLinkNext());
}

// Hidden when no slice follows, as there is nothing to link to then.
void CSliceDuration2Controller::ReflectLinkNext() {
  if (!mLinkNext) return;
  const bool hasNext = GetSlice() && mFile && mFile->GetNext(GetSlice());
  UControllerControls::Show(mLinkNext, hasNext);
  if (hasNext) UControllerControls::SetCheck(mLinkNext, GetSlice()->GetLinkNext());
}

void CSliceDuration2Controller::EnterLinkPrevious() {
  bool checked = false;
  if (!GetSlice() || !mFile || !UControllerControls::GetCheck(mLinkPrevious, checked)) return;
  mFile->SetLinkPrevious(GetSlice(), checked);
  // Reflected whatever the file did with the request, so the box ends up showing the stored link.
  ReflectLinkPrevious();
}

void CSliceDuration2Controller::EnterLinkNext() {
  bool checked = false;
  if (!GetSlice() || !mFile || !UControllerControls::GetCheck(mLinkNext, checked)) return;
  mFile->SetLinkNext(GetSlice(), checked);
  ReflectLinkNext();
}

// --- CSliceEditController ---

CSliceEditController::CSliceEditController() { SetAcceptedType(CMediaFile2::kType); }

CSliceEditController::CSliceEditController(const CSliceEditController& other) : CObjectController2(other) {
  for (int i = 0; i < kButtonCount; ++i) mButtons[i] = other.mButtons[i];
  SetObject(other.GetObject(), false);
}

CSliceEditController& CSliceEditController::operator=(const CSliceEditController& other) {
  if (this != &other) {
    for (int i = 0; i < kButtonCount; ++i) mButtons[i] = other.mButtons[i];
    SetObject(other.GetObject(), false);
  }
  return *this;
}

void CSliceEditController::SetControls(CButton* play, CButton* pause, CButton* stop, CButton* stepBackward,
                                       CButton* stepForward, CButton* skipBackward, CButton* skipForward,
                                       CButton* moveBackward, CButton* moveForward, CButton* trimLeft,
                                       CButton* trimRight, CButton* captureFrame, CButton* split, CButton* add,
                                       CButton* remove) {
  // The order must be that of EButton: EnableGroup turns an index in this array into a button's
  // bit, so two entries exchanged here would enable the wrong buttons.
  CButton* buttons[kButtonCount] = {play,         pause,        stop,         stepBackward, stepForward,
                                    skipBackward, skipForward,  moveBackward, moveForward,  trimLeft,
                                    trimRight,    captureFrame, split,        add,          remove};
  for (int i = 0; i < kButtonCount; ++i) mButtons[i] = buttons[i];
}

void CSliceEditController::ActionStepBackward(CFilePlaybackAdministrator2* player) {
  if (player) player->StepBackward();
}

void CSliceEditController::ActionStepForward(CFilePlaybackAdministrator2* player) {
  if (player) player->StepForward();
}

// Finds the nearest slice edge before t, or 0 if there is none. With slices 2 to 5 and 8 to 10,
// time 9 gives 8 and time 6 gives 5, the end of the slice before the gap.
double CSliceEditController::SkipPrevious(double t) const {
  CMediaFile2* file = GetMediaFile();
  if (!file) return 0;
  if (CSliceDuration2* slice = file->GetSlice(t); slice && slice->GetStart() != t) return slice->GetStart();
  // If t is already the end of the earlier slice, its start is taken; returning the end would
  // leave the player where it is. This matters where slices touch: with 2 to 5 and 5 to 8, going
  // back from 5 gives 2.
  if (CSliceDuration2* before = file->GetSliceBefore(t))
    return t == before->GetEnd() ? before->GetStart() : before->GetEnd();
  return 0;
}

// The mirror of SkipPrevious: the nearest edge after t, or the duration when no slice follows or
// there is no file. With slices 2 to 5 and 8 to 10, time 4 gives 5 and time 6 gives 8.
double CSliceEditController::SkipNext(double t, double duration) const {
  CMediaFile2* file = GetMediaFile();
  if (!file) return duration;
  if (CSliceDuration2* slice = file->GetSlice(t); slice && slice->GetEnd() != t) return slice->GetEnd();
  if (CSliceDuration2* after = file->GetSliceAfter(t))
    return t == after->GetStart() ? after->GetEnd() : after->GetStart();
  return duration;
}

void CSliceEditController::ActionSkipBackward(CFilePlaybackAdministrator2* player) {
  if (player) player->SetPosition(SkipPrevious(player->GetPosition()));
}

void CSliceEditController::ActionSkipForward(CFilePlaybackAdministrator2* player) {
  if (player) player->SetPosition(SkipNext(player->GetPosition(), player->GetDuration()));
}

// Moves the edge that lies exactly at from; a time inside the slice moves nothing and gives false.
// The start is tested first, so it is the one that moves if both edges are equal.
bool CSliceEditController::MoveBoundary(double from, double to) {
  CMediaFile2* file = GetMediaFile();
  CSliceDuration2* slice = file ? file->GetSlice(from) : nullptr;
  if (!slice || from == to) return false;
  if (from == slice->GetStart()) return file->SetStart(slice, to);
  if (from == slice->GetEnd()) return file->SetEnd(slice, to);
  return false;
}

void CSliceEditController::MoveBy(CFilePlaybackAdministrator2* player, bool forward) {
  if (!player || !GetMediaFile()) return;
  // Must be read before the step, as this is the edge to be moved; afterwards the player stands at
  // the new time.
  const double from = player->GetPosition();
  // Tested before stepping, so between slices the player does not move at all. Inside a slice but
  // off its edges the player still steps, and MoveBoundary then changes nothing.
  if (!GetMediaFile()->GetSlice(from)) return;
  if (forward)
    player->StepForward();
  else
    player->StepBackward();
  // The new time is read back from the player, so the edge lands where the step really ended.
  MoveBoundary(from, player->GetPosition());
}

void CSliceEditController::ActionMoveBackward(CFilePlaybackAdministrator2* player) { MoveBy(player, false); }

void CSliceEditController::ActionMoveForward(CFilePlaybackAdministrator2* player) { MoveBy(player, true); }

void CSliceEditController::ActionTrimLeft(CFilePlaybackAdministrator2* player) {
  if (player && GetMediaFile()) GetMediaFile()->TrimLeft(player->GetPosition());
}

void CSliceEditController::ActionTrimRight(CFilePlaybackAdministrator2* player) {
  if (player && GetMediaFile()) GetMediaFile()->TrimRight(player->GetPosition());
}

void CSliceEditController::ActionSplit(CFilePlaybackAdministrator2* player) {
  if (player && GetMediaFile()) GetMediaFile()->AddSliceAtTime(player->GetPosition(), player->GetDuration());
}

// Makes the same request as a split, so any difference between the two has to come from
// AddSliceAtTime.
void CSliceEditController::ActionAdd(CFilePlaybackAdministrator2* player) { ActionSplit(player); }

void CSliceEditController::ActionRemove(CFilePlaybackAdministrator2* player) {
  if (player && GetMediaFile()) GetMediaFile()->RemoveSliceAtTime(player->GetPosition());
}

// Collects the groups that make sense at this position. On a slice and between slices exclude each
// other, and an edge adds its group to the slice's. For a slice from 2 to 5, time 3 gives the
// video and clip groups; time 2 gives the boundary group too, if GetSlice finds the slice there.
// Without a file or graph nothing is enabled.
unsigned CSliceEditController::GetEnabledButtons(bool graph, double position) const {
  CMediaFile2* file = GetMediaFile();
  if (!file || !graph) return 0;
  unsigned enabled = kVideoOnButtons;
  CSliceDuration2* slice = file->GetSlice(position);
  enabled |= slice ? kOnClipButtons : kBetweenClipsButtons;
  if (slice && (position == slice->GetStart() || position == slice->GetEnd())) enabled |= kOnBoundaryButtons;
  return enabled;
}

// The player is asked for its position only when it has a graph. The 0 passed otherwise has no
// effect, because GetEnabledButtons returns before using it.
void CSliceEditController::Update(CFilePlaybackAdministrator2* player) {
  const bool graph = player && player->GetGraph();
  EnableButtons(GetEnabledButtons(graph, graph ? player->GetPosition() : 0));
}

// Sets every button of the group to the given state, on or off, skipping those that are null or
// have no window.
void CSliceEditController::EnableGroup(unsigned group, bool enable) {
  for (int i = 0; i < kButtonCount; ++i)
    if ((group & Bit(static_cast<EButton>(i))) && mButtons[i] && mButtons[i]->GetSafeHwnd())
      mButtons[i]->EnableWindow(enable);
}

// Each group is written in turn, those that are off as well. A button belonging to two groups
// would end with the state of the later one, so the order counts if groups ever overlap.
void CSliceEditController::EnableButtons(unsigned enabled) {
  ReflectVideoOn(enabled & kVideoOnButtons);
  ReflectOnClip(enabled & kOnClipButtons);
  ReflectBetweenClips(enabled & kBetweenClipsButtons);
  ReflectOnBoundary(enabled & kOnBoundaryButtons);
}

void CSliceEditController::ReflectVideoOn(bool on) { EnableGroup(kVideoOnButtons, on); }
void CSliceEditController::ReflectOnClip(bool on) { EnableGroup(kOnClipButtons, on); }
void CSliceEditController::ReflectBetweenClips(bool between) { EnableGroup(kBetweenClipsButtons, between); }
void CSliceEditController::ReflectOnBoundary(bool on) { EnableGroup(kOnBoundaryButtons, on); }

// No player is known here, so the grouped buttons are disabled until the next Update.
void CSliceEditController::Refresh() { EnableButtons(0); }
