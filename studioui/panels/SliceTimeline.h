// The slice timeline: the slices of one media file drawn as tubes along a
// time axis, with the time thumb and the time text ("current / total"). It
// follows a file player (the thumb moves as it plays, a click or drag seeks
// the paused player), selects the slice under the current time and shows the
// slice-times panel for it. File, player and panel are not owned.
//
// Broadcasts 7730943 when the selected slice changes and 8830043 after a
// click set the time (besides the timeline's own messages). User-interface
// thread only; the selection and the tube pictures are shared by every
// timeline of the process.
#pragma once

#include "graphengine/control/PlaybackInterface.h"
#include "listviews/NodeWindows.h"
#include "mediamodel/MediaFile2.h"
#include "platform/mfc/Gdi.h"

class CSliceDuration2Panel;

enum : LONG { kSliceSelectionChangedMessage = 7730943 };

enum : UINT {
  kSliceThumbBitmap = 11053,
  kTubeBitmap = 11060,
  kTubeCutBitmap = 11062,
  kTubeSelectBitmap = 11065,
  kTubeCutSelectBitmap = 11066,
};

class CSliceDurationNode : public CDurationNode {
 public:
  explicit CSliceDurationNode(CObjectDisplay* parent = nullptr);
  // A copy draws the same slice of the same file. Displays are not
  // assigned.
  CSliceDurationNode(const CSliceDurationNode& other);
  CSliceDurationNode& operator=(const CSliceDurationNode& other) = delete;
  ~CSliceDurationNode() override;

  void SetVideo(CMediaFile2* file) { mFile = file; }
  CMediaFile2* GetVideo() const { return mFile; }
  CSliceDuration2* GetSlice() const { return dynamic_cast<CSliceDuration2*>(GetObject()); }

  // The tube pictures, loaded with the first node and freed with the last.
  static void Load();
  static void Unload();
  // A tube from x1 to x2 (already scaled) at the offset and row: plain or cut
  // caps by the links to the neighbours, the selected colours for the
  // selected slice.
  void DrawDuration(CDC* dc, short x1, short x2, int offset, int y) override;
  // Start, end and link changes redraw the timeline.
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  static CBitmap sTube, sTubeCut, sTubeSelect, sTubeCutSelect;
  // Made with the first node: a device context needs the display.
  static CDC *sTubeDc, *sTubeCutDc, *sTubeSelectDc, *sTubeCutSelectDc;
  static int sTubeWidth, sTubeHeight, sTubeCutWidth;
  static int sReferenceCount;
  static CSliceDuration2* sSelection;

 private:
  CMediaFile2* mFile = nullptr;  // not owned
};

class CMediaSlicesTimelineWindow : public CTimelineWindow, public CPlaybackInterface {
 public:
  static constexpr int kMargin = 4;

  CMediaSlicesTimelineWindow();
  ~CMediaSlicesTimelineWindow() override;

  // The slice-times panel that shows the selected slice (null: none).
  void SetDurationPanel(CSliceDuration2Panel* panel);
  CSliceDuration2Panel* GetDurationPanel() const { return mPanel; }
  void SetSliceSelection(CSliceDuration2* slice);
  CSliceDuration2* GetSliceSelection() const { return CSliceDurationNode::sSelection; }
  void SetPlayer(CFilePlaybackAdministrator2* player) override;
  CMediaFile2* GetMediaFile() const { return dynamic_cast<CMediaFile2*>(GetObject()); }

  // The time label made wide enough for both times.
  void Initialize() override;

  // The file's slices.
  CPersistList* GetList(CPersistObject* object) override;
  CObjectDisplay* CreateChild(CPersistObject* object, int index) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  void RemoveChildDisplay(CObjectDisplay* child) override;
  void DisplayChanged(CObjectDisplay* display) override;
  bool SetObject(CPersistObject* object) override;

  // The length the axis shows: the file's (its first slice's limit), else the
  // player's, else 10 seconds.
  double GetDuration();
  // Pixels a second over the width between the margins; 10 without a file
  // or for a file of no length.
  double GetPixelPerSecond() override;
  double GetXScale() override;
  void SetTimeSelf(double time, bool byUser) override;
  // Within 0 and the duration; 0 without a file.
  double ValidateTime(double time) override;
  void ReflectTime() override;
  CString GetTimeText() override;

  void UpdateCreate() override;
  void UpdateState() override;
  void UpdatePosition() override;

  // What a click at x sets the time to.
  double TimeAt(int x);

 protected:
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // Asks the player to tell its position again, so that every follower of
  // it sees the slices as they are now.
  void PokePlayer();

  CSliceDuration2Panel* mPanel = nullptr;  // not owned
};
