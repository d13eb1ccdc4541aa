// The format type of an output (the key of the format table) and the other
// settings panels of a dialog that the chosen format allows: TV standard,
// Windows Media and RealMedia profiles, video and audio codec settings,
// complexity and key frames. The base lists the formats the running
// application offers; the subclasses serve audio-only outputs, video
// outputs, DV outputs and outputs that may be either, and switch the host's
// panels on and off. A format whose components are missing is refused with
// a message naming what to install. The panels are the host's; only pointed
// to.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/MediaOutput2.h"
#include "platform/mfc/CString.h"

class CButton;
class CComboBox;
class CPanel;

class COutputType2Controller : public CObjectController2 {
 public:
  COutputType2Controller();
  COutputType2Controller(const COutputType2Controller& other) = default;

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // The name of the output's type; empty without an output.
  char* GetText() override;

  virtual bool WantsVideo() { return true; }
  virtual bool WantsAudio() { return true; }
  virtual void PopulateSplitterTypeCombo();
  // The row exists, the running application offers its type, and a row with
  // an alias has the aliased row in the table.
  virtual bool ShowFormat(CFormatType* row);
  virtual bool AliasSupported(ESplitterType, const char*) { return false; }
  virtual void ReflectSplitterType();

  // Stores the list and refreshes.
  void SetControls(CComboBox* formatList);
  // The video name when video is wanted, else the audio name; empty for a
  // type the table lacks.
  CString GetSplitterTypeName(ESplitterType type);
  // The type of the row of that name; 0 when there is none.
  static ESplitterType GetSplitterType(const char* name);
  // The selected format becomes the output's when it is installed; one that
  // is not is refused with PromptErrorMessage.
  void EnterSplitterType();
  // What to install for the types that need a component of their own;
  // nothing for the others.
  static void PromptErrorMessage(ESplitterType type);
  static const char* GetInstallMessage(ESplitterType type);

  COutputType2* GetOutput() const { return static_cast<COutputType2*>(GetObject()); }
  // The format-table row of the output's type; null without either.
  CFormatType* GetFormat() const;

 protected:
  void AddFormat(CFormatType* row);
  CComboBox* mFormatList = nullptr;
};

class CAudioOutputTypeController : public COutputType2Controller {
 public:
  CAudioOutputTypeController() = default;
  CAudioOutputTypeController(const CAudioOutputTypeController& other) = default;
  // An output without a type gets WAV.
  void SetDefault() override;
  bool WantsVideo() override { return false; }
  void ReflectSplitterType() override;

  // Stores the button and hides it.
  void SetMoreControls(CButton* configure);
  // Windows Media, RealMedia, first and second audio settings, audio
  // complexity; then refreshes.
  void SetPanels(CPanel* wm, CPanel* real, CPanel* audio1, CPanel* audio2, CPanel* audioComplexity);

 private:
  CButton* mConfigure = nullptr;
  CPanel* mPanels[5] = {};
};

// What the video and the dynamic controllers share: the "Video Only" and
// "Loop" checks and the QuickTime export settings of the output.
class CMediaOutputTypeController : public COutputType2Controller {
 public:
  CMediaOutput2* GetMediaOutput() const { return static_cast<CMediaOutput2*>(GetObject()); }
  virtual bool HasTvOption();
  // With a TV option, wants audio becomes true.
  virtual void SetDefaultWantsAudio();

  // Stores them and hides the Configure button.
  void SetMoreControls(CButton* configure, CButton* videoOnly, CButton* loop);
  void ReflectLoop();
  void EnterLoop();
  // "Video Only" checked means no audio.
  void EnterWantsAudio();
  // The QuickTime export settings of the output.
  bool RunConfigurationDialog();

 protected:
  CMediaOutputTypeController();
  CMediaOutputTypeController(const CMediaOutputTypeController& other) = default;
  // Enables the carried panel (when there is one).
  static void Enable(CPanel* panel, bool enable);

  CButton* mConfigure = nullptr;
  CButton* mVideoOnly = nullptr;
  CButton* mLoop = nullptr;
};

class CVideoOutputTypeController : public CMediaOutputTypeController {
 public:
  static constexpr int kPanelCount = 14;

  CVideoOutputTypeController() = default;
  CVideoOutputTypeController(const CVideoOutputTypeController& other) = default;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  // A type of 0 becomes AVI where the application offers it, else WMV.
  void SetDefault() override;
  void Refresh() override;
  bool AliasSupported(ESplitterType type, const char* filter) override;
  void ReflectSplitterType() override;

  // TV standard, Windows Media, RealMedia, first and second video settings,
  // first and second audio settings, video complexity, key frames, audio
  // complexity, and four further panels; then refreshes.
  void SetPanels(CPanel* tv, CPanel* wm, CPanel* real, CPanel* video1, CPanel* video2, CPanel* audio1, CPanel* audio2,
                 CPanel* videoComplexity, CPanel* keyFrames, CPanel* audioComplexity, CPanel* further1,
                 CPanel* further2, CPanel* further3, CPanel* further4);
  void ReflectWantsAudio();

  // The batch runs of the export settings over the audio combinations.
  bool FindEmptyQuickTimeSettings(ULONG& rate, USHORT& channels, USHORT& bits, ULONG& bitrate);
  void RunQuickTimeSettings();
  bool RunCodecQuickTimeSettings();
  void RunAllQuickTimeSettings();

 private:
  CPanel* mPanels[kPanelCount] = {};
};

class CDvOutputController : public COutputType2Controller {
 public:
  CDvOutputController() = default;
  CDvOutputController(const CDvOutputController& other) = default;
  // Only AVI, AVI-DV and DV.
  void PopulateSplitterTypeCombo() override;
  // Any type but AVI and DV becomes AVI.
  void SetDefault() override;
};

class CDynamicOutputTypeController : public CMediaOutputTypeController {
 public:
  static constexpr int kPanelCount = 11;

  CDynamicOutputTypeController() = default;
  CDynamicOutputTypeController(const CDynamicOutputTypeController& other) = default;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  // A type of 0 becomes WAV without video, else AVI where the application
  // offers it, else WMV.
  void SetDefault() override;
  void Refresh() override;
  // The bound output's flags; false without one.
  bool WantsVideo() override;
  bool WantsAudio() override;
  bool HasTvOption() override;
  bool AliasSupported(ESplitterType type, const char* filter) override;
  void ReflectSplitterType() override;
  // Enabled: the panels as the format allows; disabled: all of them off.
  virtual void OnEnable(bool enable);

  // TV standard, Windows Media, RealMedia, video settings, audio settings,
  // video complexity, key frames, audio complexity, and three further
  // panels; then refreshes.
  void SetPanels(CPanel* tv, CPanel* wm, CPanel* real, CPanel* video, CPanel* audio, CPanel* videoComplexity,
                 CPanel* keyFrames, CPanel* audioComplexity, CPanel* further1, CPanel* further2, CPanel* further3);

 private:
  CPanel* mPanels[kPanelCount] = {};
};
