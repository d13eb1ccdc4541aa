// The DVD title set and cells that a media file taken from a DVD names.
#pragma once

#include "mediamodel/PropertyChange.h"

// Holds a title number and a first and last chapter as a persistent object. Changes go through
// setters, each paired with a virtual Validate function for the incoming value and a virtual
// side-effect hook, and each property has its own change id. Saving and loading work on the fields
// under fixed tags.
class CDvdFileInfo : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("dvdf");
  static constexpr LONG kTitleChanged = FourCC("dvdh");
  static constexpr LONG kFirstChapterChanged = FourCC("dvdi");
  static constexpr LONG kLastChapterChanged = FourCC("dvdj");

  CDvdFileInfo();
  CDvdFileInfo(const CDvdFileInfo& other);
  CDvdFileInfo& operator=(const CDvdFileInfo& other);
  ~CDvdFileInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Derived classes can override these hooks to adjust a value or to react to a change.
  virtual USHORT ValidateTitle(USHORT title);
  virtual void SideEffectTitleChanged();
  virtual USHORT ValidateFirstChapter(USHORT cell);
  virtual void SideEffectFirstChapterChanged();
  virtual USHORT ValidateLastChapter(USHORT cell);
  virtual void SideEffectLastChapterChanged();

  // The title set; 0 is the video manager.
  USHORT GetTitle() const { return mTitle; }
  bool SetTitle(USHORT title);
  // Cells counted from 0.
  USHORT GetFirstChapter() const { return mFirstChapter; }
  bool SetFirstChapter(USHORT cell);
  USHORT GetLastChapter() const { return mLastChapter; }
  bool SetLastChapter(USHORT cell);

 protected:
  // Saving and loading share these tags, so a changed text no longer matches data stored earlier.
  // The chapter tags say "cell".
  static constexpr const char* kTitleTag = "dvd title";
  static constexpr const char* kFirstChapterTag = "dvd first cell";
  static constexpr const char* kLastChapterTag = "dvd last cell";

  USHORT mTitle;
  USHORT mFirstChapter;
  USHORT mLastChapter;
};
