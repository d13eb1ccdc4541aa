// The small output settings panels, most with one to three controls: aspect
// ratio and scaling, TV standard, Windows Media profile, RealMedia audience,
// the video rate-control mode with its quality and bitrate, encoder
// complexity, key frames, flip and rotation, still-image output, snapshot
// output, and the advanced switches for remuxing and grey scale. Each embeds
// its controller, binds its controls by id, hands them over in
// SetupController and forwards each notification to one controller
// operation.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/AdvTrackOutputControllers.h"
#include "studioui/controllers/AspectRatioController.h"
#include "studioui/controllers/EncodingOptionControllers.h"
#include "studioui/controllers/ImageOutputControllers.h"
#include "studioui/controllers/ProfileOutputControllers.h"
#include "studioui/controllers/VideoModeController.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/controls/SkinButtons.h"

// Base templates.
enum : UINT {
  // Each panel's constructor passes one of these to its base, and the .cpp file registers a layout
  // under the same number. They are separate from control ids, so a number can occur in both: 7087
  // is a template here and the thumbnail check box below.
  kAspectRatioPanelTemplate = 7020,
  kTvStandardPanelTemplate = 7048,
  kWmOutputPanelTemplate = 7031,
  kRealProfilePanelTemplate = 7097,
  kVideoModePanelTemplate = 7085,
  kVideoQualityPanelTemplate = 7081,
  kVideoBitratePanelTemplate = 7083,
  kVideoQualityBitratePanelTemplate = 7087,
  kVideoComplexityPanelTemplate = 7104,
  kAudioComplexityPanelTemplate = 7102,
  kVideoKeyFramePanelTemplate = 7106,
  kVideoTransformationPanelTemplate = 7143,
  kImageOutputPanelTemplate = 7121,
  kSnapshotOutputPanelTemplate = 7114,
  kAdvAudioOutputPanelTemplate = 7111,
  kAdvVideoOutputPanelTemplate = 7112,
};

// Control ids of these panels (the codec panels' ids are shared where the
// control is the same).
enum : int {
  // Template, DoDataExchange and message map all refer to these names, so a number can be changed
  // here in one place. Ids used within one panel must differ from each other.
  kInputLabelId = 1009,
  kInputRatioListId = 7009,
  kResetInputId = 7007,
  kOutputLabelId = 7005,
  kOutputRatioListId = 7010,
  kScalingLabelId = 11075,
  kScalingListId = 11074,
  kTvStandardListId = 11093,
  kTvStandardLabelId = 11001,
  // Used by both the Windows Media and the RealMedia panel for their main list.
  kProfileListId = 11091,
  kProfileLabelId = 11090,
  kVersionListId = 11089,
  kVersionLabelId = 11088,
  kBitrateTypeListId = 11004,
  // Shared by the video quality panels and the still-image panel, like the slider id below.
  kModeQualityValueId = 11171,
  kModeBitrateListId = 11003,
  kModeBitrateLabelId = 11002,
  kModeQualitySliderId = 11037,
  kComplexityModeListId = 7075,
  kEncodingComplexityListId = 7070,
  kKeyFrameId = 7077,
  kLatencyId = 7079,
  kFlipListId = 7149,
  kRotationListId = 7151,
  kImageTypeListId = 7098,
  kSaveThumbnailsId = 7087,
  kSnapshotFormatLabelId = 7091,
  kSnapshotFormatListId = 7088,
  kPositionLabelId = 7092,
  kPositionFieldId = 7094,
  kPercentLabelId = 7095,
  kResizeId = 7090,
  kSnapshotWidthLabelId = 11014,
  kSnapshotWidthId = 1036,
  kSnapshotHeightLabelId = 11016,
  kSnapshotHeightId = 1037,
  // The same check box in the audio and the video panel.
  kReencodeCheckId = 7011,
  kGreyScaleId = 7012,
};

// Edits the input ratio, output ratio and scaling. The controls are members here while the
// controller is inherited, so on destruction the controls go first and the controller must not
// touch them after that. The same holds for the other panels.
class CAspectRatioInfo2Panel : public TControllerPanel<CAspectRatioController> {
 public:
  // The application id and parent go to the base unchanged, along with the template id; the other
  // panels' constructors do the same.
  explicit CAspectRatioInfo2Panel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kAspectRatioPanelTemplate, applicationId, parent) {}
  // Input comes before output. Both have the same type, so a swap would compile and exchange the
  // two ratios.
  void SetupController() override { mController.SetControls(&mInputList, &mOutputList, &mScalingList); }
  BOOL OnInitDialog() override;
  // The getters return references to the panel's own members, which are valid no longer than the
  // panel itself.
  CEntryCombo& GetInputList() { return mInputList; }
  CEntryCombo& GetOutputList() { return mOutputList; }
  CComboBox& GetScalingList() { return mScalingList; }
  // The button is reachable here but is not handed to the controller; its clicks arrive through
  // OnReset.
  CTooltipButton& GetResetButton() { return mReset; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeInput() { mController.EnterInput(); }
  // The button carries no value of its own, so the controller is asked to reset the input rather
  // than to read a control.
  afx_msg void OnReset() { mController.ResetInput(); }
  afx_msg void OnSelchangeOutput() { mController.EnterOutput(); }
  afx_msg void OnSelchangeScaling() { mController.EnterScaling(); }
  DECLARE_MESSAGE_MAP()

 private:
  CStatic mInputLabel;
  CEntryCombo mInputList;
  CTooltipButton mReset;
  CStatic mOutputLabel;
  CEntryCombo mOutputList;
  CStatic mScalingLabel;
  CComboBox mScalingList;
};

// A single list for the TV standard; its label is bound as well but stays inside the panel.
class CTvStandardPanel : public TControllerPanel<CTvOutputTypeController> {
 public:
  explicit CTvStandardPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kTvStandardPanelTemplate, applicationId, parent) {}
  // Only the list goes to the controller.
  void SetupController() override { mController.SetControls(&mList); }
  CComboBox& GetList() { return mList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeList() { mController.EnterTvType(); }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mList;
  CStatic mLabel;
};

// Two lists, version and profile, with a separate controller operation for each.
class CWmOutput2Panel : public TControllerPanel<CWmOutput2Controller> {
 public:
  explicit CWmOutput2Panel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kWmOutputPanelTemplate, applicationId, parent) {}
  // Version first, then profile, although the members are declared the other way round; both are
  // CComboBox, so the compiler would not notice a swap.
  void SetupController() override { mController.SetControls(&mVersionList, &mProfileList); }
  CComboBox& GetVersionList() { return mVersionList; }
  CComboBox& GetProfileList() { return mProfileList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeVersion() { mController.EnterVersion(); }
  afx_msg void OnSelchangeProfile() { mController.EnterProfile(); }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mProfileList;
  CStatic mProfileLabel;
  CComboBox mVersionList;
  CStatic mVersionLabel;
};

// One audience list, handled as a profile by the controller.
class CRealProfilePanel : public TControllerPanel<CRealProfileOutputController> {
 public:
  explicit CRealProfilePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kRealProfilePanelTemplate, applicationId, parent) {}
  void SetupController() override { mController.SetControls(&mList); }
  CComboBox& GetList() { return mList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeList() { mController.EnterProfile(); }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mList;
};

// The four video mode panels share their routing: each binds the part of
// the mode list, the bitrate list and the quality slider its template has.
class CVideoModePanelBase : public TControllerPanel<CVideoModeController> {
 public:
  // Passes the index straight to the controller; the panel keeps no copy.
  void SetOutputFlag(unsigned char index) { mController.SetOutputFlag(index); }
  // The getters exist on all four panels, but a control that a panel does not bind has no window.
  // The mode list, for example, is attached only in CVideoModePanel, so check which panel you hold
  // before using one.
  CComboBox& GetModeList() { return mModeList; }
  CEntryCombo& GetBitrateList() { return mBitrateList; }
  CSliderCtrl& GetQualitySlider() { return mQuality; }
  CStatic& GetQualityValue() { return mQualityValue; }

 protected:
  // Protected, so that only a derived panel can create this base and choose its template.
  CVideoModePanelBase(UINT baseTemplateId, ULONG applicationId, CWnd* parent)
      : TControllerPanel(baseTemplateId, applicationId, parent) {}
  // The handlers sit in the base and read nothing from the controls themselves; the controller
  // works with the controls it was given in SetupController.
  afx_msg void OnSelchangeMode() { mController.EnterBitrateType(); }
  afx_msg void OnSelchangeBitrate() { mController.EnterBitrate(); }
  // The quality is taken once, when the slider's thumb is let go.
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

  CStatic mQualityValue;
  // The shared controls are protected rather than private because the derived classes bind them
  // and hand them over. This list is bound in every panel but CVideoQualityPanel.
  CEntryCombo mBitrateList;
  // Bound in the two panels that show a bitrate without a mode list.
  CStatic mBitrateLabel;
  // Bound in every panel but CVideoBitratePanel.
  CSliderCtrl mQuality;
  CComboBox mModeList;
};

// The full form: the mode list chooses between the slider and the bitrate list, which lie on the
// same spot.
class CVideoModePanel : public CVideoModePanelBase {
 public:
  explicit CVideoModePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : CVideoModePanelBase(kVideoModePanelTemplate, applicationId, parent) {}
  void SetupController() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

// The slider and its value text, without any list.
class CVideoQualityPanel : public CVideoModePanelBase {
 public:
  explicit CVideoQualityPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : CVideoModePanelBase(kVideoQualityPanelTemplate, applicationId, parent) {}
  void SetupController() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

// The bitrate list and its label, without a slider.
class CVideoBitratePanel : public CVideoModePanelBase {
 public:
  explicit CVideoBitratePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : CVideoModePanelBase(kVideoBitratePanelTemplate, applicationId, parent) {}
  void SetupController() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

// Slider and bitrate list at the same time, each in its own place.
class CVideoQualityBitratePanel : public CVideoModePanelBase {
 public:
  explicit CVideoQualityBitratePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : CVideoModePanelBase(kVideoQualityBitratePanelTemplate, applicationId, parent) {}
  void SetupController() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

// The mode and complexity lists over one of the two complexity controllers.
template <class Controller>
class TComplexityPanel : public TControllerPanel<Controller> {
 public:
  // The derived class supplies the template id; everything else but the message map is the same
  // for video and audio.
  TComplexityPanel(UINT baseTemplateId, ULONG applicationId, CWnd* parent)
      : TControllerPanel<Controller>(baseTemplateId, applicationId, parent) {}
  // The "this->" is needed because the base depends on the template parameter, so a plain
  // mController would not be looked up there.
  void SetupController() override { this->mController.SetControls(&mModeList, &mComplexityList); }
  CComboBox& GetModeList() { return mModeList; }
  CComboBox& GetComplexityList() { return mComplexityList; }

 protected:
  // One body serves both panels because their templates use the same two ids.
  void DoDataExchange(CDataExchange* dx) override {
    TControllerPanel<Controller>::DoDataExchange(dx);
    DDX_Control(dx, kEncodingComplexityListId, mComplexityList);
    DDX_Control(dx, kComplexityModeListId, mModeList);
  }
  // These handlers are entered in the maps of the two derived panels.
  afx_msg void OnSelchangeMode() { this->mController.EnterMode(); }
  afx_msg void OnSelchangeComplexity() { this->mController.EnterComplexity(); }

  // Protected, though the derived panels get by with SetupController and the getters above.
  CComboBox mComplexityList;
  CComboBox mModeList;
};

// Adds just the template id and the message map to the shared panel. The map is here because
// BEGIN_MESSAGE_MAP works on an ordinary class, not on a class template.
class CVideoComplexityPanel : public TComplexityPanel<CVideoComplexityController> {
 public:
  explicit CVideoComplexityPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TComplexityPanel(kVideoComplexityPanelTemplate, applicationId, parent) {}

 protected:
  DECLARE_MESSAGE_MAP()
};

// The audio twin of the panel above; a notification added to one map has to be added to the other
// too.
class CAudioComplexityPanel : public TComplexityPanel<CAudioComplexityController> {
 public:
  explicit CAudioComplexityPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TComplexityPanel(kAudioComplexityPanelTemplate, applicationId, parent) {}

 protected:
  DECLARE_MESSAGE_MAP()
};

// Both fields commit by their own broadcast: nothing is routed.
class CVideoKeyFramePanel : public TControllerPanel<CVideoKeyFrameController> {
 public:
  explicit CVideoKeyFramePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kVideoKeyFramePanelTemplate, applicationId, parent) {}
  // Key frame first, then latency, the reverse of the declaration order below. Both are
  // CEntryField, so a swap would compile and exchange the two values.
  void SetupController() override { mController.SetControls(&mKeyFrame, &mLatency); }
  CEntryField& GetKeyFrameField() { return mKeyFrame; }
  CEntryField& GetLatencyField() { return mLatency; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CEntryField mLatency;
  CEntryField mKeyFrame;
};

// Two lists, each with its own operation, so changing the flip does not pass on the rotation.
class CVideoTransformationPanel : public TControllerPanel<CVideoTransformationController> {
 public:
  explicit CVideoTransformationPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kVideoTransformationPanelTemplate, applicationId, parent) {}
  // Flip first, then rotation; the two lists have the same type, so the order has to be kept by
  // hand.
  void SetupController() override { mController.SetControls(&mFlipList, &mRotationList); }
  CComboBox& GetFlipList() { return mFlipList; }
  CComboBox& GetRotationList() { return mRotationList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeFlip() { mController.EnterFlip(); }
  afx_msg void OnSelchangeRotation() { mController.EnterRotate(); }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mRotationList;
  CComboBox mFlipList;
};

// The image type list and a quality slider with its value text. It resembles the video quality
// panel but works with its own controller.
class CImageOutputPanel : public TControllerPanel<CImageOutputController> {
 public:
  explicit CImageOutputPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kImageOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override {
    mController.SetControls(&mTypeList, &mQuality);
    // The value text goes in a separate call and is the only label the controller gets; the other
    // two have no id.
    mController.SetStatics(&mQualityValue);
  }
  CComboBox& GetTypeList() { return mTypeList; }
  CSliderCtrl& GetQualitySlider() { return mQuality; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeType() { mController.EnterImageType(); }
  // Calls EnterQuality when the scrolling ends, not at each step of a drag.
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  CStatic mQualityValue;
  CSliderCtrl mQuality;
  CComboBox mTypeList;
};

// The largest of these panels: thumbnail switch, format, position, and an optional resize to a
// width and height. Check boxes and the format list go through handlers, while the three entry
// fields have none here.
class CSnapshotOutputPanel : public TControllerPanel<CSnapshotOutputController> {
 public:
  explicit CSnapshotOutputPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kSnapshotOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override;
  CButton& GetSaveThumbnails() { return mSaveThumbnails; }
  CComboBox& GetFormatList() { return mFormatList; }
  CEntryField& GetPositionField() { return mPosition; }
  CButton& GetResize() { return mResize; }
  CEntryField& GetWidthField() { return mWidth; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The controller calls this setting frame capture; it is the "Save Thumbnails" box.
  afx_msg void OnSaveThumbnails() { mController.EnterFrameCapture(); }
  afx_msg void OnSelchangeFormat() { mController.EnterImageType(); }
  afx_msg void OnResize() { mController.EnterResize(); }
  DECLARE_MESSAGE_MAP()

 private:
  CStatic mPercentLabel;
  CEntryField mHeight;
  CStatic mHeightLabel;
  CEntryField mWidth;
  CStatic mWidthLabel;
  CButton mResize;
  CEntryField mPosition;
  CStatic mPositionLabel;
  CComboBox mFormatList;
  CStatic mFormatLabel;
  CButton mSaveThumbnails;
};

// Holds the single check box that asks for remuxing instead of re-encoding.
class CAdvAudioOutputPanel : public TControllerPanel<CAdvAudioOutputController> {
 public:
  explicit CAdvAudioOutputPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kAdvAudioOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override { mController.SetControls(&mRemux); }
  CButton& GetRemuxCheck() { return mRemux; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnRemux() { mController.EnterRemux(); }
  DECLARE_MESSAGE_MAP()

 private:
  CButton mRemux;
};

// The remux check box of the audio panel plus a grey scale switch.
class CAdvVideoOutputPanel : public TControllerPanel<CAdvVideoOutputController> {
 public:
  explicit CAdvVideoOutputPanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TControllerPanel(kAdvVideoOutputPanelTemplate, applicationId, parent) {}
  void SetupController() override {
    // The controller takes its controls in two calls: the remux box here, as in the audio panel,
    // and the grey scale box in the next. Both are needed, or one check box would have no link to
    // the controller.
    mController.SetControls(&mRemux);
    mController.SetMoreControls(&mGreyScale);
  }
  CButton& GetRemuxCheck() { return mRemux; }
  CButton& GetGreyScaleCheck() { return mGreyScale; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnGreyScale() { mController.EnterGreyScale(); }
  afx_msg void OnRemux() { mController.EnterRemux(); }
  DECLARE_MESSAGE_MAP()

 private:
  CButton mRemux;
  CButton mGreyScale;
};
