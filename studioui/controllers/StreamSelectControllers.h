// How one input file is read: which of its video, audio and subtitle streams
// are used (and its tags), and the crop rectangle of a video track.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/VideoTrack.h"

class CButton;
class CComboBox;
class CEntryField;

class CStreamSelect2Controller : public CObjectController2 {
 public:
  // The index a "None" item stands for.
  static constexpr unsigned char kNoStream = 255;

  CStreamSelect2Controller();
  // The copy binds the same file and holds the same controls.
  CStreamSelect2Controller(const CStreamSelect2Controller& other);
  CStreamSelect2Controller& operator=(const CStreamSelect2Controller& other);

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  // Any of them may be null; then refreshes.
  void SetControls(CComboBox* video, CComboBox* audio, CButton* showSubtitle, CComboBox* subtitle);

  // Item i of a stream list: the stream's number counted from 1.
  static CString GetSelectText(int index);
  // Back to the index: the number less 1, "None" 255.
  static unsigned char GetSelectIndex(const char* text);

  void PopulateSelectVideoCombo();
  void PopulateSelectAudioCombo();
  void PopulateSelectSubtitleCombo();
  void ReflectSelectVideo();
  void ReflectSelectAudio();
  void ReflectShowSubtitle();
  void ReflectSelectSubtitle();
  void EnterSelectVideo();
  void EnterSelectAudio();
  void EnterShowSubtitle();
  void EnterSelectSubtitle();
  // The tag editor on a copy of the file's tags; OK takes the copy.
  void EditTags();

  CMediaFile2* GetMediaFile() const { return static_cast<CMediaFile2*>(GetObject()); }

 private:
  CComboBox* mVideo = nullptr;
  CComboBox* mAudio = nullptr;
  CButton* mShowSubtitle = nullptr;
  CComboBox* mSubtitle = nullptr;
};

class CVideoCropController : public CObjectController2 {
 public:
  CVideoCropController();
  CVideoCropController(const CVideoCropController& other);
  CVideoCropController& operator=(const CVideoCropController& other);
  ~CVideoCropController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // "Cropping l, t, r, b", or the empty text for the whole frame, an unset
  // crop or no track.
  char* GetText() override;

  // Listens to the fields given (any may be null); nothing is refreshed.
  void SetControls(CEntryField* left, CEntryField* top, CEntryField* right, CEntryField* bottom);

  void ReflectLeft();
  void ReflectTop();
  void ReflectRight();
  void ReflectBottom();
  void EnterLeft();
  void EnterTop();
  void EnterRight();
  void EnterBottom();
  void ResetCrop();

  CVideoTrack* GetTrack() const { return static_cast<CVideoTrack*>(GetObject()); }

 private:
  enum ESide { kLeft, kTop, kRight, kBottom, kSideCount };
  void Reflect(ESide side);
  void Enter(ESide side);
  void ListenTo(CEntryField* const (&fields)[kSideCount]);

  CEntryField* mFields[kSideCount] = {};
  CBroadcaster* mBroadcasters[kSideCount] = {};
};
