// Ranks the frame formats the video library reads and writes, for agreeing on
// a format with a neighbouring component.
#pragma once

#include <memory>
#include <vector>

#include "corekit/persist/ValueList.h"
#include "corekit/video/ColorSpace.h"

// One format variant: a colour format, its line order and a flag (a second
// description form of the same format).
class CColorFormatEntry {
 public:
  CColorFormatEntry() = default;
  CColorFormatEntry(EColorFormat format, bool topDown, bool flag) : mFormat(format), mTopDown(topDown), mFlag(flag) {}
  CColorFormatEntry(const CColorFormatEntry&) = default;
  CColorFormatEntry& operator=(const CColorFormatEntry&) = default;
  virtual ~CColorFormatEntry() = default;

  void SetFormat(EColorFormat format) { mFormat = format; }
  EColorFormat GetFormat() const { return mFormat; }
  void SetTopDown(bool topDown) { mTopDown = topDown; }
  bool GetTopDown() const { return mTopDown; }
  void SetFlag(bool flag) { mFlag = flag; }
  bool GetFlag() const { return mFlag; }

 private:
  EColorFormat mFormat = static_cast<EColorFormat>(0);
  bool mTopDown = true;
  bool mFlag = false;
};

class CColorFormatSelector {
 public:
  CColorFormatSelector();
  CColorFormatSelector(const CColorFormatSelector& other);
  CColorFormatSelector& operator=(const CColorFormatSelector& other);
  virtual ~CColorFormatSelector() = default;

  void SetFirstFormat(EColorFormat format) { Change(mFirstFormat, format); }
  EColorFormat GetFirstFormat() const { return mFirstFormat; }
  // When set, only the first and the second format can be chosen.
  void SetSecondFormat(EColorFormat format) { Change(mSecondFormat, format); }
  EColorFormat GetSecondFormat() const { return mSecondFormat; }
  void SetRgbOnly(bool rgbOnly) { Change(mRgbOnly, rgbOnly); }
  bool GetRgbOnly() const { return mRgbOnly; }
  void SetTopDownOnly(bool topDownOnly) { Change(mTopDownOnly, topDownOnly); }
  bool GetTopDownOnly() const { return mTopDownOnly; }
  void SetFlagAllowed(bool allowed) { Change(mFlagAllowed, allowed); }
  bool GetFlagAllowed() const { return mFlagAllowed; }

  // Rebuild the candidates when a setting changed since the last selection.
  void SelectCandidates();
  void SelectCandidatesFrom(const CValueList& formats);

  int GetCandidateCount() const { return static_cast<int>(mCandidates.size()); }
  // False for an index out of range.
  bool GetCandidate(int index, EColorFormat& format, bool& topDown, bool& flag) const;

  int GetCatalogueCount() const { return static_cast<int>(mCatalogue.size()); }

 private:
  bool IsAcceptable(const CColorFormatEntry& entry, bool loose) const;
  void AppendPreferred();
  void AppendFamily(int low, int high);
  // Stores a changed setting and asks for a new selection.
  template <class T>
  void Change(T& field, T value) {
    if (field != value) {
      field = value;
      mDirty = true;
    }
  }

  std::vector<std::unique_ptr<CColorFormatEntry>> mCatalogue;
  std::vector<const CColorFormatEntry*> mCandidates;  // borrowed from the catalogue
  EColorFormat mSecondFormat = static_cast<EColorFormat>(0);
  EColorFormat mFirstFormat = static_cast<EColorFormat>(0);
  bool mRgbOnly = false;
  bool mTopDownOnly = false;
  bool mFlagAllowed = true;
  bool mDirty = true;
};
