/*
 * Builds a ranked list of frame formats from a fixed catalogue. The settings filter the catalogue,
 * and the order in which entries are appended is their rank: preferred formats first, then the
 * rest in catalogue order. Setters only mark the list as stale, so one of the two selection
 * methods must run before the candidates are read.
 */
#include "corekit/video/ColorFormatSelector.h"

namespace {

bool InRange(EColorFormat format, int low, int high) {
  const int f = static_cast<int>(format);
  return f >= low && f <= high;
}

}  // namespace

// Order matters, since it ranks the formats within a family. The constructor makes 42 entries: 5
// RGB formats with 4 variants each and 11 YUV formats with 2 each.
CColorFormatSelector::CColorFormatSelector() {
  // RGB formats in both line orders, each also with the flag; YUV top-down only.
  static const int kRgb[] = {106, 107, 103, 101, 102};
  static const int kYuv[] = {201, 204, 205, 207, 208, 210, 209, 202, 203, 206, 200};
  for (int f : kRgb) {
    const EColorFormat format = static_cast<EColorFormat>(f);
    mCatalogue.push_back(std::make_unique<CColorFormatEntry>(format, false, true));
    mCatalogue.push_back(std::make_unique<CColorFormatEntry>(format, false, false));
    mCatalogue.push_back(std::make_unique<CColorFormatEntry>(format, true, true));
    mCatalogue.push_back(std::make_unique<CColorFormatEntry>(format, true, false));
  }
  for (int f : kYuv) {
    const EColorFormat format = static_cast<EColorFormat>(f);
    mCatalogue.push_back(std::make_unique<CColorFormatEntry>(format, true, true));
    mCatalogue.push_back(std::make_unique<CColorFormatEntry>(format, true, false));
  }
}

CColorFormatSelector::CColorFormatSelector(const CColorFormatSelector& other) { *this = other; }

CColorFormatSelector& CColorFormatSelector::operator=(const CColorFormatSelector& other) {
  if (this == &other) return *this;
  mCatalogue.clear();
  mCandidates.clear();
  for (const auto& e : other.mCatalogue) mCatalogue.push_back(std::make_unique<CColorFormatEntry>(*e));
  // The candidates point into our own catalogue, at the same places.
  for (const CColorFormatEntry* c : other.mCandidates) {
    // Copying the pointers themselves would tie this object to the other's catalogue and leave
    // them dangling once that is destroyed, so each is translated through its index.
    for (size_t i = 0; i < other.mCatalogue.size(); ++i) {
      if (other.mCatalogue[i].get() == c) {
        mCandidates.push_back(mCatalogue[i].get());
        break;
      }
    }
  }
  mSecondFormat = other.mSecondFormat;
  mFirstFormat = other.mFirstFormat;
  mRgbOnly = other.mRgbOnly;
  mTopDownOnly = other.mTopDownOnly;
  mFlagAllowed = other.mFlagAllowed;
  mDirty = other.mDirty;
  return *this;
}

// With loose set, a second format shuts out everything but the two preferred ones. The other
// restrictions hold either way, even for a preferred format.
bool CColorFormatSelector::IsAcceptable(const CColorFormatEntry& entry, bool loose) const {
  const EColorFormat format = entry.GetFormat();
  if (loose && static_cast<int>(mSecondFormat) != 0 && format != mFirstFormat && format != mSecondFormat) return false;
  if (mRgbOnly && !InRange(format, 100, 107)) return false;
  if (mTopDownOnly && !entry.GetTopDown()) return false;
  if (!mFlagAllowed && entry.GetFlag()) return false;
  return true;
}

void CColorFormatSelector::AppendPreferred() {
  for (const EColorFormat preferred : {mFirstFormat, mSecondFormat}) {
    // Zero means that no preference is set.
    if (static_cast<int>(preferred) == 0) continue;
    for (const auto& e : mCatalogue) {
      if (e->GetFormat() == preferred && IsAcceptable(*e, false)) mCandidates.push_back(e.get());
    }
  }
}

void CColorFormatSelector::AppendFamily(int low, int high) {
  for (const auto& e : mCatalogue) {
    const EColorFormat format = e->GetFormat();
    // The preferred formats are already in the list, so they are passed over here.
    if (format != mFirstFormat && format != mSecondFormat && InRange(format, low, high) && IsAcceptable(*e, true))
      mCandidates.push_back(e.get());
  }
}

void CColorFormatSelector::SelectCandidates() {
  if (!mDirty) return;
  mCandidates.clear();
  AppendPreferred();
  // A second format closes the list after the preferred entries. Otherwise the family of the first
  // format goes ahead of the other; with no first format, RGB leads. With only 204 set and no
  // restrictions, its 2 entries come first, then 20 other YUV entries, then 20 RGB ones.
  if (static_cast<int>(mSecondFormat) == 0) {
    if (InRange(mFirstFormat, 200, 210)) {
      AppendFamily(200, 210);
      AppendFamily(100, 107);
    } else {
      AppendFamily(100, 107);
      AppendFamily(200, 210);
    }
  }
  mDirty = false;
}

void CColorFormatSelector::SelectCandidatesFrom(const CValueList& formats) {
  // The stale mark is shared with SelectCandidates, and a different list does not set it: the
  // present candidates stay until a setting changes.
  if (!mDirty) return;
  mCandidates.clear();
  AppendPreferred();
  for (const auto& e : mCatalogue) {
    // The list only decides membership; the rank still comes from the catalogue.
    if (formats.GetIndex(static_cast<LONG>(e->GetFormat())) >= 0 && IsAcceptable(*e, true))
      mCandidates.push_back(e.get());
  }
  mDirty = false;
}

bool CColorFormatSelector::GetCandidate(int index, EColorFormat& format, bool& topDown, bool& flag) const {
  // On failure the three outputs keep their previous values.
  if (index < 0 || index >= GetCandidateCount()) return false;
  const CColorFormatEntry* e = mCandidates[static_cast<size_t>(index)];
  format = e->GetFormat();
  topDown = e->GetTopDown();
  flag = e->GetFlag();
  return true;
}
