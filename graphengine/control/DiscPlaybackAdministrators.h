// The administrators that play one track of an audio CD and a DVD through
// the disc input sets, a preview bridge and a render set, announcing their
// position ten times a second while playing and after each pause, stop and
// seek. User-interface thread only.
#pragma once

#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/control/FilePlaybackAdministrator.h"
#include "uikit/threads/Timer.h"

class CDvdInputFilters2;

// p = the administrator, q = null: a title or chapter was started.
constexpr LONG kDvdTitleStarted = 899723;

// What both disc players share: the position timer and its announcements.
class CDiscPlaybackAdministrator : public CDirectShowAdministrator2 {
 public:
  CDiscPlaybackAdministrator();
  ~CDiscPlaybackAdministrator() override;

  bool CreateBridgeFilters() override;
  bool Play() override;
  bool Pause() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  // Seconds; 0 without a graph.
  double GetPosition();
  // Broadcasts 899834 with the graph's position; nothing without a graph or
  // when the graph cannot tell it.
  void ChangePosition();
  const CTimer& GetPositionTimer() const { return mTimer; }

 protected:
  CTimer mTimer;
};

class CAudioCdPlaybackAdministrator2 : public CDiscPlaybackAdministrator {
 public:
  ~CAudioCdPlaybackAdministrator2() override;

  bool CreateInputFilters() override;
  // Audio only.
  bool CreateRenderOutputFilters() override;
  // The position stays where it is.
  bool Stop() override;

  void SetAdapterId(BYTE id) { mAdapterId = id; }
  void SetScsiId(BYTE id) { mScsiId = id; }
  void SetTrackNumber(BYTE track) { mTrackNumber = track; }
  BYTE GetAdapterId() const { return mAdapterId; }
  // A move to another position than the current one, announced.
  void SetPosition(double seconds);

 private:
  BYTE mAdapterId = 255;
  BYTE mScsiId = 0;
  BYTE mTrackNumber = 0;
};

class CDvdPlaybackAdministrator2 : public CDiscPlaybackAdministrator {
 public:
  ~CDvdPlaybackAdministrator2() override;

  bool CreateInputFilters() override;
  // Audio and video.
  bool CreateRenderOutputFilters() override;
  // Back to the start.
  bool Stop() override;

  void SetFilePath(const char* path) { mFilePath = path ? path : ""; }
  const CString& GetFilePath() const { return mFilePath; }
  // Seconds; 0 without a graph.
  double GetDuration();
  // As the file player's: a graph that does not play is paused on the new picture.
  void SetPosition(double seconds);

  // Passed to the DVD input set; 0, an empty text or nothing without one.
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
  void SlowPlay();
  // Both announce 899723 once the set has started the title or chapter.
  void PlayTitle(unsigned long title, unsigned long chapter);
  void PlayChapter(unsigned long title, unsigned long chapter);

 private:
  CDvdInputFilters2* Dvd() const;
  CString mFilePath;
};
