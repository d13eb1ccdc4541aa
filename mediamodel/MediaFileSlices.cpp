// The slice editing operations of a media file.
#include "mediamodel/MediaFile2.h"

CSliceDuration2* CMediaFile2::GetSlice(double t) const {
  for (int i = 0; i < GetSliceCount(); ++i) {
    CSliceDuration2* slice = GetSliceAt(i);
    if (!slice || t < slice->GetStart() || t > slice->GetEnd()) continue;
    CSliceDuration2* next = GetSliceAt(i + 1);
    // A time shared by two touching slices belongs to the later one: with 0 to 10 and 10 to 20, t
    // = 10 gives the second.
    if (t == slice->GetEnd() && next && next->GetStart() == t) return next;
    return slice;
  }
  return nullptr;
}

// Searching from the end makes the first hit the latest one. With slices 0 to 5 and 8 to 12, t =
// 10 gives the first, as the second ends after t.
CSliceDuration2* CMediaFile2::GetSliceBefore(double t) const {
  for (int i = GetSliceCount() - 1; i >= 0; --i)
    if (CSliceDuration2* slice = GetSliceAt(i); slice && slice->GetEnd() <= t) return slice;
  return nullptr;
}

CSliceDuration2* CMediaFile2::GetSliceAfter(double t) const {
  for (int i = 0; i < GetSliceCount(); ++i)
    if (CSliceDuration2* slice = GetSliceAt(i); slice && slice->GetStart() >= t) return slice;
  return nullptr;
}

CSliceDuration2* CMediaFile2::GetPrevious(CSliceDuration2* slice) const {
  const int index = GetSliceIndex(slice);
  return index > 0 ? GetSliceAt(index - 1) : nullptr;
}

CSliceDuration2* CMediaFile2::GetNext(CSliceDuration2* slice) const {
  const int index = GetSliceIndex(slice);
  // The index test matters: for a slice not in the list, -1 + 1 would otherwise pick the first
  // slice.
  return index >= 0 ? GetSliceAt(index + 1) : nullptr;
}

void CMediaFile2::DeleteSliceAt(int index) {
  CSliceDuration2* slice = GetSliceAt(index);
  if (!slice) return;
  // Taken out before it is deleted, so the list never holds a pointer to a freed slice.
  RemoveSlice(slice);
  delete slice;
}

void CMediaFile2::RemoveBefore(CSliceDuration2* slice) {
  // The slices after a deleted one move down, so index 0 is deleted as many times as there are
  // slices before this one.
  for (int i = GetSliceIndex(slice); i > 0; --i) DeleteSliceAt(0);
}

void CMediaFile2::RemoveAfter(CSliceDuration2* slice) {
  const int index = GetSliceIndex(slice);
  // Without this test an index of -1 would let the loop delete the whole list.
  if (index < 0) return;
  for (int i = GetSliceCount() - 1; i > index; --i) DeleteSliceAt(i);
}

// Both given slices stay. Nothing happens when they are neighbours, the same slice, or in reverse
// order.
void CMediaFile2::RemoveBetween(CSliceDuration2* first, CSliceDuration2* last) {
  const int from = GetSliceIndex(first);
  const int to = GetSliceIndex(last);
  if (from < 0 || to < 0) return;
  for (int i = to - 1; i > from; --i) DeleteSliceAt(i);
}

// The other slice is the one holding t or, if t lies in a gap or in this slice, the nearest one
// ending by t. With 0 to 10, 12 to 20 and 25 to 30, moving the last start to 5 deletes the middle
// slice and leaves 0 to 5 and 5 to 30.
bool CMediaFile2::SetStart(CSliceDuration2* slice, double t) {
  if (!slice || !(t < slice->GetEnd())) return false;
  CSliceDuration2* other = GetSlice(t);
  if (!other || other == slice) other = GetSliceBefore(t);
  if (other)
    RemoveBetween(other, slice);
  else
    RemoveBefore(slice);
  slice->SetStart(t);
  // An overlapped neighbour is always cut back, but one that ends earlier is stretched only if
  // linked; otherwise the gap stays.
  if (other && (t < other->GetEnd() || other->GetLinkNext())) other->SetEnd(slice->GetStart());
  return true;
}

// Mirrors SetStart towards the end of the list. With 0 to 10 linked to 10 to 20, an end of 8 pulls
// the next start to 8; unlinked, a gap from 8 to 10 remains.
bool CMediaFile2::SetEnd(CSliceDuration2* slice, double t) {
  if (!slice || !(slice->GetStart() < t)) return false;
  CSliceDuration2* other = GetSlice(t);
  if (!other || other == slice) other = GetSliceAfter(t);
  if (other)
    RemoveBetween(slice, other);
  else
    RemoveAfter(slice);
  slice->SetEnd(t);
  if (other && (other->GetStart() < t || slice->GetLinkNext())) other->SetStart(slice->GetEnd());
  return true;
}

// The link flag lives on the earlier slice, but it is the given slice that moves. With 0 to 10 and
// 15 to 20, linking the second makes it 10 to 20, whereas SetLinkNext on the first makes that 0 to
// 15.
bool CMediaFile2::SetLinkPrevious(CSliceDuration2* slice, bool link) {
  CSliceDuration2* previous = GetPrevious(slice);
  if (!previous) return false;
  previous->SetLinkNext(link);
  slice->SetStart(previous->GetEnd());
  return true;
}

bool CMediaFile2::SetLinkNext(CSliceDuration2* slice, bool link) {
  CSliceDuration2* next = GetNext(slice);
  if (!next) return false;
  slice->SetLinkNext(link);
  slice->SetEnd(next->GetStart());
  return true;
}

// When t lies in a gap, the next slice is extended back to it: 0 to 5 and 10 to 20 trimmed at 7
// leave 7 to 20. With no slice at or after t, nothing changes.
void CMediaFile2::TrimLeft(double t) {
  CSliceDuration2* slice = GetSlice(t);
  if (!slice) slice = GetSliceAfter(t);
  if (!slice) return;
  RemoveBefore(slice);
  slice->SetStart(t);
}

void CMediaFile2::TrimRight(double t) {
  CSliceDuration2* slice = GetSlice(t);
  if (!slice) slice = GetSliceBefore(t);
  if (!slice) return;
  RemoveAfter(slice);
  slice->SetEnd(t);
}

// The caller owns the new slice until it puts it into the list.
CSliceDuration2* CMediaFile2::NewSlice(double maximum, double start, double end, bool linkNext) const {
  auto* slice = new CSliceDuration2;
  slice->SetMax(maximum);
  slice->SetEnd(end);
  slice->SetStart(start);
  slice->SetLinkNext(linkNext);
  return slice;
}

void CMediaFile2::AddSliceAtTime(double t, double maximum) {
  if (CSliceDuration2* slice = GetSlice(t)) {
    if (!(t - slice->GetStart() > kMinimumSliceLength && slice->GetEnd() - t > kMinimumSliceLength)) return;
    // The old end and link are read before they are overwritten, because the second part inherits
    // them. Splitting 0 to 10 at 4 gives 0 to 4, linked, and 4 to 10 with the old link.
    const double oldEnd = slice->GetEnd();
    const bool oldLink = slice->GetLinkNext();
    slice->SetEnd(t);
    slice->SetLinkNext(true);
    mSlices.AddAt(NewSlice(maximum, t, oldEnd, oldLink), GetSliceIndex(slice) + 1);
  } else if (CSliceDuration2* after = GetSliceAfter(t)) {
    if (after->GetStart() - t > kMinimumSliceLength)
      mSlices.AddAt(NewSlice(maximum, t, after->GetStart(), false), GetSliceIndex(after));
  } else if (maximum - t > kMinimumSliceLength) {
    AddSlice(NewSlice(maximum, t, maximum, false));
  }
}

void CMediaFile2::RemoveSliceAtTime(double t) {
  CSliceDuration2* slice = GetSlice(t);
  if (!slice) return;
  // The link goes first, while the slice is still in the list and its predecessor can be found.
  // Left set, it would tie the predecessor to whichever slice comes next.
  if (CSliceDuration2* previous = GetPrevious(slice)) previous->SetLinkNext(false);
  DeleteSliceAt(GetSliceIndex(slice));
}
