// Editing the target catalogue: a device platform (its name, flags, texts and
// the folders it keeps on the device), the read-only notes of a platform, and
// a conversion rule (its own fields, and which output pages apply to its
// media type).
//
// Folder names are taken only in the plain relative form the catalogue's
// users rely on (no root, no "..", no ':'), so that a catalogue edited here
// never points the sync's emptying of a folder outside the device; numeric
// fields refuse a text that is no number instead of storing 0.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "platform/mfc/CString.h"

class CButton;
class CComboBox;
class CEntryField;
class CObjectPanel;
class CStatic;
class CTargetConversion;
class CTargetPlatform;

class CTargetPlatformController : public CObjectController2 {
 public:
  enum EText {
    kName,
    kPlayList,
    kSyncText,
    kNotes,
    kRootDir,
    kVideoDir,
    kAudioDir,
    kPictureDir,
    kRingtoneDir,
    kTextCount
  };
  enum EFlag { kCanSync, kActive, kLyrafoldActive, kQuarnelActive, kFlagCount };

  CTargetPlatformController();
  ~CTargetPlatformController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // The platform's name; empty without a platform.
  char* GetText() override;

  // Stores the controls and listens to the entries; no refresh.
  void SetControls(CEntryField* name, CButton* canSync, CButton* active, CButton* lyrafoldActive,
                   CButton* quarnelActive, CEntryField* playList, CEntryField* syncText, CEntryField* notes,
                   CEntryField* rootDir, CEntryField* videoDir, CEntryField* audioDir, CEntryField* pictureDir,
                   CEntryField* ringtoneDir);

  void ReflectText(EText field);
  // The entry's text to the platform; a refused one (unchanged, invalid, or
  // a folder that is not plain) shows the stored text again.
  void EnterText(EText field);
  void ReflectFlag(EFlag flag);
  void EnterFlag(EFlag flag);

  void ReflectName() { ReflectText(kName); }
  void ReflectPlayList() { ReflectText(kPlayList); }
  void ReflectSyncText() { ReflectText(kSyncText); }
  void ReflectNotes() { ReflectText(kNotes); }
  void ReflectRootDir() { ReflectText(kRootDir); }
  void ReflectVideoDir() { ReflectText(kVideoDir); }
  void ReflectAudioDir() { ReflectText(kAudioDir); }
  void ReflectPictureDir() { ReflectText(kPictureDir); }
  void ReflectRingtoneDir() { ReflectText(kRingtoneDir); }
  void ReflectCanSync() { ReflectFlag(kCanSync); }
  void ReflectActive() { ReflectFlag(kActive); }
  void ReflectLyrafoldActive() { ReflectFlag(kLyrafoldActive); }
  void ReflectQuarnelActive() { ReflectFlag(kQuarnelActive); }
  void EnterName() { EnterText(kName); }
  void EnterCanSync() { EnterFlag(kCanSync); }
  void EnterActive() { EnterFlag(kActive); }
  void EnterLyrafoldActive() { EnterFlag(kLyrafoldActive); }
  void EnterQuarnelActive() { EnterFlag(kQuarnelActive); }

 private:
  CTargetPlatform* GetPlatform() const;

  CEntryField* mTexts[kTextCount] = {};  // listened to
  CButton* mFlags[kFlagCount] = {};
};

// The notes of a platform on a label, for the information panel.
class CTargetPlatformNotesController : public CObjectController2 {
 public:
  static constexpr const char* kSummary = "Expand for additional information.";

  CTargetPlatformNotesController();
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  char* GetText() override;

  void SetControls(CStatic* label) { mLabel = label; }
  void ReflectNotes();
  void EnterNotes();

 private:
  CTargetPlatform* GetPlatform() const;
  CStatic* mLabel = nullptr;
};

class CTargetConversionController : public CObjectController2 {
 public:
  enum EText { kPlatform, kName, kNotes, kTextCount };
  enum ENumber { kMaxPixels, kMinPixels, kHorizontalAlignment, kVerticalAlignment, kMaxBitrate, kNumberCount };
  enum EFlag { kDiscreteVideo, kDiscreteFrameRate, kAutoRotation, kDiscreteAudio, kActive, kFlagCount };
  static constexpr int kPanelCount = 20;

  CTargetConversionController();
  ~CTargetConversionController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // "platform, name"; empty without a profile.
  char* GetText() override;

  // Stores the controls and listens to the entries; no refresh.
  void SetControls(CEntryField* platform, CEntryField* name, CEntryField* notes, CComboBox* media,
                   CEntryField* maxPixels, CEntryField* minPixels, CEntryField* horizontalAlignment,
                   CEntryField* verticalAlignment, CEntryField* maxBitrate, CButton* discreteVideo,
                   CButton* discreteFrameRate, CButton* autoRotation, CButton* discreteAudio, CButton* active);
  // The twenty dependent pages, P1 "Video Type" to P20 "Minimum Audio
  // Settings", in that order.
  void SetPanels(CObjectPanel* const (&panels)[kPanelCount]);
  CObjectPanel* GetPanel(int index) const { return index >= 0 && index < kPanelCount ? mPanels[index] : nullptr; }

  void PopulateMedia();
  void ReflectText(EText field);
  void EnterText(EText field);
  void ReflectNumber(ENumber field);
  // Leading decimal digits; a text that starts with none (or a value too
  // large for the field) is refused and the stored value shown again.
  void EnterNumber(ENumber field);
  void ReflectFlag(EFlag flag);
  void EnterFlag(EFlag flag);
  void ReflectMedia();
  void EnterMedia();
  void EnterActive() { EnterFlag(kActive); }
  void EnterAutoRotation() { EnterFlag(kAutoRotation); }
  void EnterDiscreteVideo() { EnterFlag(kDiscreteVideo); }
  void EnterDiscreteFrameRate() { EnterFlag(kDiscreteFrameRate); }

  // The pages that apply to the profile's media type.
  void SetupPanels();
  void ResetPanels();
  void SetupVideoPanels();
  void SetupAudioPanels();

 private:
  CTargetConversion* GetProfile() const;

  CEntryField* mTexts[kTextCount] = {};      // listened to
  CEntryField* mNumbers[kNumberCount] = {};  // listened to
  CButton* mFlags[kFlagCount] = {};
  CComboBox* mMedia = nullptr;
  CObjectPanel* mPanels[kPanelCount] = {};
};
