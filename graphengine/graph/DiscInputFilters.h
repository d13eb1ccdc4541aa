// The input sets of discs: a DVD through the DVD navigator, whose titles,
// chapters, angles, audio and subpicture streams the owner picks, and one
// track of an audio CD addressed by SCSI adapter, target id and track
// number. Everything else is the file input set's. Without a navigator the
// DVD queries answer 0 or an empty text and the commands do nothing.
#pragma once

#include "graphengine/graph/FileInputFilters.h"
#include "platform/dshow/guids.h"

class CAudioCdReaderFilter;
class CDvdNavigatorFilter;

class CDvdInputFilters2 : public CFileInputFilters2 {
 public:
  static constexpr CLSID kDvdNavigator = CLSID_DvdNavigator;

  explicit CDvdInputFilters2(CDirectShowGraph* graph);
  ~CDvdInputFilters2() override;

  bool CreateInput() override;

  unsigned long GetTitleCount();
  unsigned long GetChapterCount(unsigned long title);
  unsigned short GetAngleCount();
  unsigned short GetAudioStreamCount();
  CString GetAudioStream(unsigned short index);
  unsigned short GetSubpicStreamCount();
  CString GetSubpicStream(unsigned short index);
  unsigned short GetAngle();
  unsigned short GetAudioStream();
  unsigned short GetSubpicStream();
  bool GetSupicOn();
  void SelectAngle(unsigned short number);
  void SelectAudioStream(unsigned short number);
  void SelectSubpicStream(unsigned short number);
  void SetSubpicOn(bool on);
  // Plays `chapters` chapters of the title from its first.
  void PlayTitle(unsigned long title, unsigned long chapters);
  void PlayChapter(unsigned long title, unsigned long chapter);
  void SlowPlay();

 private:
  CDvdNavigatorFilter* Navigator() const;
};

class CAudioCdInputFilters2 : public CFileInputFilters2 {
 public:
  explicit CAudioCdInputFilters2(CDirectShowGraph* graph);
  ~CAudioCdInputFilters2() override;

  // The reader, whatever id the set was given; its own id is recorded as the
  // input id, so an owner that keeps the ids opens the track the same way.
  bool CreateInput() override;
  void SetAdapterId(BYTE id) { mAdapterId = id; }
  void SetScsiId(BYTE id) { mScsiId = id; }
  void SetTrackNumber(BYTE track) { mTrackNumber = track; }

 private:
  BYTE mAdapterId = 255;
  BYTE mScsiId = 0;
  BYTE mTrackNumber = 0;
};
