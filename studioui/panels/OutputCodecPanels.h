// The codec panels of an output: the video and the audio track output with
// their codec, size, frame rate, sample format, bitrate and quality, and the
// smaller capture and RealMedia variants over the same two controllers. Each
// panel embeds its controller, binds its controls by id, hands them over in
// SetupController and forwards each notification to one controller
// operation; typed entries reach the controller by the entry controls' own
// commit broadcast.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/AudioOutputController.h"
#include "studioui/controllers/VideoOutputController.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/controls/SkinButtons.h"

// Base templates.
enum : UINT {
  // The number is the key under which the layout is registered and by which the constructor asks
  // for it. The wide layouts 7053, 7050, 7094 and 7096 have no name here; they are registered by
  // number with the same control ids.
  kVideoOutputPanelTemplate = 7032,
  kAudioOutputPanelTemplate = 7022,
  kCaptureVideoOutputPanelTemplate = 7038,
  kCaptureAudioOutputPanelTemplate = 7039,
  // The four RealMedia templates have no Disable button, unlike the four above.
  kRealVideoOutputPanelTemplate = 7093,
  kRealAudioOutputPanelTemplate = 7095,
  kCaptureRealVideoOutputPanelTemplate = 7101,
  kCaptureRealAudioOutputPanelTemplate = 7099,
};

// Control ids shared by the output panels.
enum : int {
  // An id is used in three places: in the item of the template, in DDX_Control and in the message
  // map. It must be unique within one panel, but panels may share it, because each panel is a
  // dialog of its own and looks up its own children.
  kCompressorLabelId = 11065,
  kCodecListId = 11033,
  kAboutButtonId = 11034,
  kMoreButtonId = 11035,
  kRemuxCheckId = 7011,
  kResolutionLabelId = 11176,
  kKeepSizeId = 11174,
  kSpecifySizeId = 11175,
  kWidthFieldId = 1036,
  kSizeSeparatorId = 11020,
  kHeightFieldId = 1037,
  // Shares its place in the template with the width field, the separator and the height field.
  kSizeListId = 11133,
  kFrameRateLabelId = 1038,
  kKeepFrameRateId = 11172,
  kSpecifyFrameRateId = 11173,
  kFrameRateListId = 11073,
  kRegulateTimecodeId = 11082,
  kDisableButtonId = 7048,
  kSettingsLabelId = 11006,
  kAutomaticId = 7014,
  kSpecifySettingsId = 7015,
  kSampleRateLabelId = 11004,
  kSampleRateListId = 11005,
  kChannelLabelId = 7000,
  kChannelListId = 7001,
  kBitsLabelId = 7016,
  kBitsListId = 7017,
  kQualityLabelId = 11036,
  // The slider with its label and value text lies over other audio controls in the templates, so
  // it depends on the controller which of them the user sees.
  kOutputQualitySliderId = 11037,
  kQualityValueId = 11171,
  kBitrateLabelId = 11002,
  kBitrateListId = 11003,
  kComplexityListId = 7070,
  kModeListId = 7075,
  kKeyFrameFieldId = 7077,
};

// The full video panel. It adds no state beyond its controls: what the user enters goes straight
// to the controller, and the getters give other code the controls themselves.
class CVideoOutput2Panel : public TControllerPanel<CVideoOutput2Controller> {
 public:
  // Both arguments have defaults, so the panel can be a plain member of a parent dialog. The
  // application id and the parent go to the base class as they are, next to the base template
  // number.
  explicit CVideoOutput2Panel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kVideoOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override;
  BOOL OnInitDialog() override;
  // Passes enabling on to the controller, which holds the addresses of the controls. The two video
  // panels with a codec list override this; the other panels keep the base behaviour.
  void OnEnable(bool enable) override { mController.OnEnable(enable); }
  // The four video mode panels: quality, bitrate, quality and bitrate, mode.
  void SetPanels(CPanel* quality, CPanel* bitrate, CPanel* qualityAndBitrate, CPanel* mode) {
    mController.SetPanels(quality, bitrate, qualityAndBitrate, mode);
  }
  // Passed straight to the controller. The full video and audio panels offer this; the capture and
  // RealMedia panels do not.
  void SetOutputFlag(unsigned char index) { mController.SetOutputFlag(index); }
  // The getters return references to members, so they are valid only as long as the panel lives,
  // and callers must not keep them beyond that.
  CEntryCombo& GetCodecList() { return mCodecList; }
  CTooltipButton& GetRemuxCheck() { return mRemux; }
  CTooltipButton& GetKeepSize() { return mKeepSize; }
  CTooltipButton& GetSpecifySize() { return mSpecifySize; }
  CEntryField& GetWidthField() { return mWidth; }
  CComboBox& GetSizeList() { return mSizeList; }
  CEntryCombo& GetFrameRateList() { return mFrameRateList; }
  CTooltipButton& GetRegulateTimecode() { return mRegulateTimecode; }
  CButton& GetDisableButton() { return mDisable; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The handlers pass no value: the controller has the list's address and can read the new
  // selection there.
  afx_msg void OnSelchangeCodec() { mController.EnterCodec(); }
  afx_msg void OnAbout() { mController.ShowAboutDialog(); }
  afx_msg void OnMore() { mController.ShowSettingsDialog(); }
  // The re-encode box is bound but serves nothing here.
  afx_msg void OnCheckRemux() {}
  // Two radio buttons make one yes-or-no setting: Same as input enters true, Specify enters false.
  // Windows has already moved the mark when the click arrives.
  afx_msg void OnKeepSize() { mController.EnterKeepSize(true); }
  afx_msg void OnSpecifySize() { mController.EnterKeepSize(false); }
  afx_msg void OnSelchangeSize() { mController.EnterSize(); }
  // The same pair for the frame rate, independent of the size choice.
  afx_msg void OnKeepFrameRate() { mController.EnterKeepFrameRate(true); }
  afx_msg void OnSpecifyFrameRate() { mController.EnterKeepFrameRate(false); }
  // Runs for a pick from the list; a typed rate comes by the entry control's commit.
  afx_msg void OnSelchangeFrameRate() { mController.EnterFrameRate(); }
  // An automatic check box has already flipped when the click arrives, so no state is passed
  // along.
  afx_msg void OnRegulateTimecode() { mController.EnterRegulateTimecode(); }
  afx_msg void OnDisable() { mController.DisableCodec(); }
  DECLARE_MESSAGE_MAP()

 private:
  // Bound so that the panel owns the window wrapper; unlike the other labels, it is not given to
  // the controller.
  CStatic mCompressorLabel;
  CEntryCombo mCodecList;
  CTooltipButton mAbout;
  CTooltipButton mMore;
  CTooltipButton mRemux;
  CStatic mResolutionLabel;
  CTooltipButton mKeepSize;
  CTooltipButton mSpecifySize;
  // An entry field, so a typed width is reported on commit rather than at each key.
  CEntryField mWidth;
  CStatic mSizeSeparator;
  CEntryField mHeight;
  // A plain combo box, while the codec and frame rate lists are entry combos that also report
  // typed text.
  CComboBox mSizeList;
  CStatic mFrameRateLabel;
  CTooltipButton mKeepFrameRate;
  CTooltipButton mSpecifyFrameRate;
  CEntryCombo mFrameRateList;
  CTooltipButton mRegulateTimecode;
  CButton mDisable;
};

// The full audio panel. It works like the video panel, with one addition: a slider, whose messages
// arrive for the whole panel and not by control id.
class CAudioOutput2Panel : public TControllerPanel<CAudioOutput2Controller> {
 public:
  // Opens on the base audio layout; the application id is passed on without being read here.
  explicit CAudioOutput2Panel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kAudioOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override;
  BOOL OnInitDialog() override;
  // The audio counterpart of the video panel's call, forwarded in the same way.
  void SetOutputFlag(unsigned char index) { mController.SetOutputFlag(index); }
  CEntryCombo& GetCodecList() { return mCodecList; }
  CTooltipButton& GetAutomatic() { return mAutomatic; }
  CTooltipButton& GetSpecify() { return mSpecify; }
  CComboBox& GetSampleRateList() { return mSampleRateList; }
  CComboBox& GetChannelList() { return mChannelList; }
  CComboBox& GetBitsList() { return mBitsList; }
  // The slider is returned as the common control itself, so range and position are set through the
  // usual CSliderCtrl calls.
  CSliderCtrl& GetQualitySlider() { return mQuality; }
  CStatic& GetQualityValue() { return mQualityValue; }
  CComboBox& GetBitrateList() { return mBitrateList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeCodec() { mController.EnterCodec(); }
  afx_msg void OnDisable() { mController.DisableCodec(); }
  // One setting again: Automatic enters true, Specify enters false.
  afx_msg void OnAutomatic() { mController.EnterAutoSettings(true); }
  afx_msg void OnSpecify() { mController.EnterAutoSettings(false); }
  afx_msg void OnSelchangeSampleRate() { mController.EnterSampleRate(); }
  afx_msg void OnSelchangeChannel() { mController.EnterChannel(); }
  // The three format lists and the bitrate list each have an operation of their own, so one pick
  // enters one value.
  afx_msg void OnSelchangeBits() { mController.EnterBitsPerSample(); }
  afx_msg void OnSelchangeBitrate() { mController.EnterBitrate(); }
  afx_msg void OnRegulateTimecode() { mController.EnterRegulateTimecode(); }
  // The quality is taken once, when the slider's thumb is let go.
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  CStatic mCompressorLabel;
  CEntryCombo mCodecList;
  CButton mDisable;
  CStatic mSettingsLabel;
  CTooltipButton mAutomatic;
  CTooltipButton mSpecify;
  CStatic mSampleRateLabel;
  CComboBox mSampleRateList;
  CStatic mChannelLabel;
  CComboBox mChannelList;
  CStatic mBitsLabel;
  CComboBox mBitsList;
  CStatic mQualityLabel;
  CSliderCtrl mQuality;
  CStatic mQualityValue;
  CStatic mBitrateLabel;
  CComboBox mBitrateList;
  // A plain CButton, since this panel sets no tooltip on it; the video panels use CTooltipButton
  // for the same id.
  CButton mRegulateTimecode;
};

// The codec row of a capture: the compressor with its about and settings
// buttons.
class CCaptureVideoOutput2Panel : public TControllerPanel<CVideoOutput2Controller> {
 public:
  // Names the capture template, a single row, in place of the full video one; the controller type
  // is the same.
  explicit CCaptureVideoOutput2Panel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kCaptureVideoOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override;
  BOOL OnInitDialog() override;
  void OnEnable(bool enable) override { mController.OnEnable(enable); }
  // The same four panels in the same order as for the full video panel. All four have one type, so
  // the compiler cannot catch a wrong order.
  void SetPanels(CPanel* quality, CPanel* bitrate, CPanel* qualityAndBitrate, CPanel* mode) {
    mController.SetPanels(quality, bitrate, qualityAndBitrate, mode);
  }
  CEntryCombo& GetCodecList() { return mCodecList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The codec handlers match those of the full video panel, so a codec chosen for a capture takes
  // the same path through the controller.
  afx_msg void OnSelchangeCodec() { mController.EnterCodec(); }
  afx_msg void OnAbout() { mController.ShowAboutDialog(); }
  afx_msg void OnMore() { mController.ShowSettingsDialog(); }
  afx_msg void OnDisable() { mController.DisableCodec(); }
  DECLARE_MESSAGE_MAP()

 private:
  CButton mDisable;
  CTooltipButton mMore;
  CTooltipButton mAbout;
  CEntryCombo mCodecList;
  CStatic mCompressorLabel;
};

// The codec and sample format of a capture's audio.
class CCaptureAudioOutput2Panel : public TControllerPanel<CAudioOutput2Controller> {
 public:
  // Opens on the three-row capture template; no wide layout is registered for it.
  explicit CCaptureAudioOutput2Panel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kCaptureAudioOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override;
  // The one control offered to other code; the format lists are reached through the controller
  // alone.
  CEntryCombo& GetCodecList() { return mCodecList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeCodec() { mController.EnterCodec(); }
  afx_msg void OnDisable() { mController.DisableCodec(); }
  // These handlers are those of the full audio panel, without the settings, timecode and quality
  // ones.
  afx_msg void OnSelchangeSampleRate() { mController.EnterSampleRate(); }
  afx_msg void OnSelchangeChannel() { mController.EnterChannel(); }
  afx_msg void OnSelchangeBits() { mController.EnterBitsPerSample(); }
  afx_msg void OnSelchangeBitrate() { mController.EnterBitrate(); }
  DECLARE_MESSAGE_MAP()

 private:
  CButton mDisable;
  CComboBox mBitrateList;
  CStatic mBitrateLabel;
  CComboBox mBitsList;
  CStatic mBitsLabel;
  CComboBox mChannelList;
  CStatic mChannelLabel;
  CComboBox mSampleRateList;
  CStatic mSampleRateLabel;
  CEntryCombo mCodecList;
  CStatic mCompressorLabel;
};

// RealMedia video: size, frame rate and timecode of the video track. The
// mode and complexity lists and the key-frame field are bound and serve
// nothing: the RealMedia profile decides them.
class CRealVideoOutputPanel : public TControllerPanel<CVideoOutput2Controller> {
 public:
  // Opens on the RealMedia template while keeping the ordinary video controller; SetupController
  // leaves the codec slots null.
  explicit CRealVideoOutputPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kRealVideoOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override;
  BOOL OnInitDialog() override;
  // The other size and rate controls have no getter, so code outside works on them through the
  // controller.
  CTooltipButton& GetKeepSize() { return mKeepSize; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Size and frame rate behave as in the full video panel: true keeps the input's value, false
  // takes the entered one.
  afx_msg void OnKeepSize() { mController.EnterKeepSize(true); }
  afx_msg void OnSpecifySize() { mController.EnterKeepSize(false); }
  afx_msg void OnKeepFrameRate() { mController.EnterKeepFrameRate(true); }
  afx_msg void OnSpecifyFrameRate() { mController.EnterKeepFrameRate(false); }
  afx_msg void OnSelchangeFrameRate() { mController.EnterFrameRate(); }
  afx_msg void OnRegulateTimecode() { mController.EnterRegulateTimecode(); }
  afx_msg void OnSelchangeComboMode() {}
  afx_msg void OnSelchangeComboComplexity() {}
  DECLARE_MESSAGE_MAP()

 private:
  CEntryField mKeyFrame;
  CComboBox mComplexityList;
  CComboBox mModeList;
  CStatic mFrameRateLabel;
  CStatic mSizeSeparator;
  CStatic mResolutionLabel;
  CTooltipButton mSpecifySize;
  CTooltipButton mSpecifyFrameRate;
  CTooltipButton mKeepSize;
  CTooltipButton mKeepFrameRate;
  // The width and height fields are the only way to enter a size in this panel, as it binds no
  // size list.
  CEntryField mWidth;
  CEntryField mHeight;
  CEntryCombo mFrameRateList;
  CTooltipButton mRegulateTimecode;
};

// RealMedia audio: the sample format; mode and complexity serve nothing.
class CRealAudioOutputPanel : public TControllerPanel<CAudioOutput2Controller> {
 public:
  // Uses the ordinary audio controller on a template without codec, bitrate, quality or timecode
  // items.
  explicit CRealAudioOutputPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kRealAudioOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The settings choice enters true or false just as in the full audio panel.
  afx_msg void OnAutomatic() { mController.EnterAutoSettings(true); }
  afx_msg void OnSpecify() { mController.EnterAutoSettings(false); }
  afx_msg void OnSelchangeSampleRate() { mController.EnterSampleRate(); }
  afx_msg void OnSelchangeChannel() { mController.EnterChannel(); }
  afx_msg void OnSelchangeBits() { mController.EnterBitsPerSample(); }
  afx_msg void OnSelchangeComboMode() {}
  afx_msg void OnSelchangeComboComplexity() {}
  DECLARE_MESSAGE_MAP()

 private:
  CStatic mSettingsLabel;
  CStatic mSampleRateLabel;
  CStatic mChannelLabel;
  CStatic mBitsLabel;
  // Plain buttons will do for the radio pair, because this panel sets no tooltips and does not
  // override OnInitDialog.
  CButton mSpecify;
  CButton mAutomatic;
  CComboBox mSampleRateList;
  CComboBox mModeList;
  CComboBox mComplexityList;
  CComboBox mChannelList;
  CComboBox mBitsList;
};

// A capture's RealMedia video: the mode and complexity lists only.
class CCaptureRealVideoOutputPanel : public TControllerPanel<CVideoOutput2Controller> {
 public:
  // The controller type is still the video one, though no control of this panel is given to it.
  explicit CCaptureRealVideoOutputPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kCaptureRealVideoOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeComboMode() {}
  afx_msg void OnSelchangeComboComplexity() {}
  DECLARE_MESSAGE_MAP()

 private:
  // Both lists are bound by DoDataExchange and stay within the panel: SetupController does not
  // pass them on.
  CComboBox mComplexityList;
  CComboBox mModeList;
};

// A capture's RealMedia audio: the sample format.
class CCaptureRealAudioOutputPanel : public TControllerPanel<CAudioOutput2Controller> {
 public:
  // Opens on the capture template whose first row is mode and complexity and whose other two rows
  // are the sample format.
  explicit CCaptureRealAudioOutputPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kCaptureRealAudioOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The three format operations are shared with the other audio panels; there is no settings
  // choice in front of them here.
  afx_msg void OnSelchangeSampleRate() { mController.EnterSampleRate(); }
  afx_msg void OnSelchangeChannel() { mController.EnterChannel(); }
  afx_msg void OnSelchangeBits() { mController.EnterBitsPerSample(); }
  afx_msg void OnSelchangeComboMode() {}
  afx_msg void OnSelchangeComboComplexity() {}
  DECLARE_MESSAGE_MAP()

 private:
  CStatic mBitsLabel;
  CStatic mChannelLabel;
  CStatic mSampleRateLabel;
  CComboBox mComplexityList;
  CComboBox mModeList;
  // The bits, channel and sample rate lists are the controls given to the controller; the order of
  // the members does not matter, the order in SetMoreControls does.
  CComboBox mBitsList;
  CComboBox mChannelList;
  CComboBox mSampleRateList;
};
