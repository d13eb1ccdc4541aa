/*
 * Lays out the dialog templates of the output settings panels in code and ties their controls to
 * the controllers. A file-level constant registers the templates while the program starts, so they
 * exist before a panel is opened. After that the control ids hold everything together: the
 * template creates a control under an id, DoDataExchange attaches the panel's member to it, and
 * the message map sends its notifications to a handler that calls the controller. An id used in
 * DoDataExchange therefore has to be present in each template the panel can be created from.
 */
#include "studioui/panels/OutputSettingPanels.h"

#include "studioui/panels/OutputPanelTemplates.h"

namespace {

using namespace output_templates;
using namespace dlg;

// A label and its list on one row.
Items LabelledList(const char* text, int labelId, short x, short y, short labelWidth, int listId, short listWidth,
                   DWORD style) {
  // The label sits 2 units lower so that its text lines up with the text in the list, which starts
  // 3 units after the label. The height of 100 covers the opened list, not just the closed box.
  return {LText(text, labelId, x, y + 2, labelWidth, 8),
          ComboBox(listId, x + labelWidth + 3, y, listWidth, 100, style)};
}

// A label above its list.
Items StackedList(const char* text, int labelId, short x, short width, int listId, DWORD style) {
  // The label takes y 0 to 8 and the list starts at 10, so this fits the 27-unit-high templates;
  // there is no y argument because both rows are fixed.
  return {LText(text, labelId, x, 0, width, 8), ComboBox(listId, x, 10, width, 100, style)};
}

// The slider starts at x + 48 and the value text 4 units after its end. With x 0 and a width of
// 150 the slider covers 48 to 198 and the value 202 to 227. The value starts empty and has its own
// id so that a panel can bind it.
Items QualityRow(short x, short y, short sliderWidth) {
  return {LText("Quality:", -1, x, y + 2, 45, 8), Slider(kModeQualitySliderId, x + 48, y, sliderWidth, 13),
          LText("", kModeQualityValueId, x + 52 + sliderWidth, y + 2, 25, 8)};
}

// The second label starts 7 units after the first list ends. For (90, 100) the mode list covers 33
// to 123, the label starts at 130 and the complexity list covers 178 to 278. Modes are sorted by
// text, while complexities keep the order in which they are added.
Items ComplexityRow(short modeWidth, short complexityWidth) {
  return Join({LabelledList("Mode:", -1, 0, 0, 30, kComplexityModeListId, modeWidth, kSortedDropList),
               LabelledList("Complexity:", -1, static_cast<short>(modeWidth + 40), 0, 45, kEncodingComplexityListId,
                            complexityWidth, kDropList)});
}

// Both fields have the same width, and everything after the first moves with it. For 60 the key
// frame field covers 48 to 108, the latency label starts at 120 and its field covers 158 to 218.
Items KeyFrameRow(short fieldWidth) {
  return {LText("Key Frame:", -1, 0, 2, 45, 8), EditText(kKeyFrameId, 48, 0, fieldWidth, 12, ES_AUTOHSCROLL),
          LText("Latency:", -1, static_cast<short>(60 + fieldWidth), 2, 35, 8),
          EditText(kLatencyId, static_cast<short>(98 + fieldWidth), 0, fieldWidth, 12, ES_AUTOHSCROLL)};
}

// For a list width of 90 the flip list covers 28 to 118, the rotation label starts at 130 and its
// list covers 163 to 253.
Items TransformationRow(short listWidth) {
  return Join({LabelledList("Flip:", -1, 0, 1, 25, kFlipListId, listWidth, kEntryDropList),
               LabelledList("Rotate:", -1, static_cast<short>(listWidth + 40), 1, 30, kRotationListId, listWidth,
                            kEntryDropList)});
}

// Shared by the audio and video panels, so that both use the same text and id.
DialogItemTemplate ReencodeCheck(short x, short y) {
  return AutoCheckBox("Do not re-encode if possible", kReencodeCheckId, x, y, 150, 10);
}

// Most panels get a base template, 285 units wide, and one or more other layouts under plain
// numbers. The layouts of one panel repeat the same control ids, so one DoDataExchange and one
// message map fit them all. The order of the items is also the tab order.
bool RegisterTemplates() {
  // Aspect ratio: two rows, one wide row, and labels above for the details.
  RegisterPanelTemplate(
      kAspectRatioPanelTemplate, 285, 28,
      Join({LabelledList("Input:", kInputLabelId, 0, 0, 40, kInputRatioListId, 100, kEntryDropList),
            {PushButton("Reset", kResetInputId, 150, 0, 40, 13)},
            LabelledList("Output:", kOutputLabelId, 0, 15, 40, kOutputRatioListId, 100, kEntryDropList),
            LabelledList("Scaling:", kScalingLabelId, 150, 15, 35, kScalingListId, 97, kSortedDropList)}));
  // Everything on one row: the scaling list starts at 288 + 32 + 3 = 323 and its width of 123 ends
  // exactly at the panel's 446.
  RegisterPanelTemplate(
      7060, 446, 13,
      Join({LabelledList("Input:", kInputLabelId, 0, 0, 25, kInputRatioListId, 90, kEntryDropList),
            {PushButton("Reset", kResetInputId, 121, 0, 35, 13)},
            LabelledList("Output:", kOutputLabelId, 162, 0, 28, kOutputRatioListId, 90, kEntryDropList),
            LabelledList("Scaling:", kScalingLabelId, 288, 0, 32, kScalingListId, 123, kSortedDropList)}));
  // Three columns of 100 units with gaps of 6, starting at 0, 106 and 212. The first is written
  // out because the input list (66), a gap of 3 and the Reset button (31) share its 100 units.
  RegisterPanelTemplate(
      7049, 312, 27,
      Join({{LText("Input:", kInputLabelId, 0, 0, 100, 8), ComboBox(kInputRatioListId, 0, 10, 66, 100, kEntryDropList),
             PushButton("Reset", kResetInputId, 69, 10, 31, 13)},
            StackedList("Output:", kOutputLabelId, 106, 100, kOutputRatioListId, kEntryDropList),
            StackedList("Scaling:", kScalingLabelId, 212, 100, kScalingListId, kSortedDropList)}));

  // This list can be typed into as well as opened, and its entries are sorted by text.
  RegisterPanelTemplate(
      kTvStandardPanelTemplate, 285, 13,
      LabelledList("TV Standard:", kTvStandardLabelId, 0, 0, 50, kTvStandardListId, 100, kSortedEntryDropList));
  RegisterPanelTemplate(
      7055, 446, 13,
      LabelledList("TV Standard:", kTvStandardLabelId, 0, 0, 60, kTvStandardListId, 120, kSortedEntryDropList));

  RegisterPanelTemplate(
      kWmOutputPanelTemplate, 285, 28,
      Join({LabelledList("Version:", kVersionLabelId, 0, 0, 50, kVersionListId, 60, kSortedDropList),
            LabelledList("Profile:", kProfileLabelId, 0, 15, 50, kProfileListId, 231, kSortedDropList)}));
  // The profile list takes all the width that is left: it starts at 90 + 30 + 3 = 123 and ends at
  // 445.
  RegisterPanelTemplate(
      7059, 445, 14,
      Join({LabelledList("Version:", kVersionLabelId, 0, 1, 30, kVersionListId, 50, kSortedDropList),
            LabelledList("Profile:", kProfileLabelId, 90, 1, 30, kProfileListId, 322, kSortedDropList)}));

  // Unsorted, so audiences appear in the order they are added. The list reuses the id of the
  // Windows Media profile list, which works because an id has to be unique only within one dialog.
  RegisterPanelTemplate(kRealProfilePanelTemplate, 285, 14,
                        LabelledList("Audience:", -1, 0, 1, 50, kProfileListId, 231, kDropList));
  RegisterPanelTemplate(7098, 445, 14, LabelledList("Audience:", -1, 0, 1, 50, kProfileListId, 391, kDropList));

  // Video mode: the slider and the bitrate list share one place; the
  // controller shows the one the mode needs.
  RegisterPanelTemplate(
      kVideoModePanelTemplate, 285, 28,
      Join({LabelledList("Mode:", -1, 0, 0, 45, kBitrateTypeListId, 150, kEntryDropList),
            {Slider(kModeQualitySliderId, 48, 15, 150, 13), LText("", kModeQualityValueId, 202, 17, 25, 8),
             ComboBox(kModeBitrateListId, 48, 15, 150, 100, kEntryDropList)}}));
  // The same overlap at x 170: the slider and the bitrate list must keep equal positions and
  // widths here, or the row would shift when one replaces the other.
  RegisterPanelTemplate(
      7086, 446, 13,
      Join({LabelledList("Mode:", -1, 0, 0, 30, kBitrateTypeListId, 130, kEntryDropList),
            {Slider(kModeQualitySliderId, 170, 0, 150, 13), LText("", kModeQualityValueId, 324, 2, 25, 8),
             ComboBox(kModeBitrateListId, 170, 0, 150, 100, kEntryDropList)}}));
  RegisterPanelTemplate(kVideoQualityPanelTemplate, 285, 13, QualityRow(0, 0, 150));
  RegisterPanelTemplate(7082, 446, 13, QualityRow(0, 0, 250));
  // The label width of 45 puts the list at 48, the same x as the slider of a quality row, so the
  // two line up when stacked.
  RegisterPanelTemplate(
      kVideoBitratePanelTemplate, 285, 13,
      LabelledList("Bitrate:", kModeBitrateLabelId, 0, 0, 45, kModeBitrateListId, 150, kEntryDropList));
  RegisterPanelTemplate(
      7084, 446, 13, LabelledList("Bitrate:", kModeBitrateLabelId, 0, 0, 45, kModeBitrateListId, 180, kEntryDropList));
  RegisterPanelTemplate(kVideoQualityBitratePanelTemplate, 285, 28,
                        Join({QualityRow(0, 0, 150), LabelledList("Bitrate:", kModeBitrateLabelId, 0, 15, 45,
                                                                  kModeBitrateListId, 150, kEntryDropList)}));
  // Side by side: the quality value ends at 227, the bitrate label starts at 240 and its list
  // covers 278 to 428.
  RegisterPanelTemplate(7088, 446, 13,
                        Join({QualityRow(0, 0, 150), LabelledList("Bitrate:", kModeBitrateLabelId, 240, 0, 35,
                                                                  kModeBitrateListId, 150, kEntryDropList)}));

  // The video and audio panels look the same but have separate template ids, since each panel
  // class passes its own to the base.
  RegisterPanelTemplate(kVideoComplexityPanelTemplate, 285, 13, ComplexityRow(90, 100));
  RegisterPanelTemplate(7105, 446, 14, ComplexityRow(130, 130));
  RegisterPanelTemplate(kAudioComplexityPanelTemplate, 285, 13, ComplexityRow(90, 100));
  RegisterPanelTemplate(7103, 446, 14, ComplexityRow(130, 130));

  RegisterPanelTemplate(kVideoKeyFramePanelTemplate, 285, 13, KeyFrameRow(60));
  RegisterPanelTemplate(7107, 446, 13, KeyFrameRow(80));

  // Flip and rotation keep the order their controller adds the items in.
  RegisterPanelTemplate(kVideoTransformationPanelTemplate, 285, 14, TransformationRow(90));
  RegisterPanelTemplate(7144, 446, 13, TransformationRow(130));
  // Two columns of 150 units with a gap of 10, ending at 310 of 312.
  RegisterPanelTemplate(7145, 312, 27,
                        Join({StackedList("Flip:", -1, 0, 150, kFlipListId, kEntryDropList),
                              StackedList("Rotate:", -1, 160, 150, kRotationListId, kEntryDropList)}));

  // Written out instead of using QualityRow because the shorter label and slider are needed to
  // fit: the slider covers 168 to 258 and the value ends exactly at 285. The value shows 100 until
  // something replaces it.
  RegisterPanelTemplate(kImageOutputPanelTemplate, 285, 14,
                        Join({LabelledList("Image Type:", -1, 0, 1, 45, kImageTypeListId, 80, kSortedEntryDropList),
                              {LText("Quality:", -1, 136, 3, 30, 8), Slider(kModeQualitySliderId, 168, 1, 90, 13),
                               LText("100", kModeQualityValueId, 262, 3, 23, 8)}}));

  // The indents show what belongs to what: format and position under the thumbnail switch at 10,
  // width and height under Resize at 20. The lists and fields of the left column share x 54, and
  // the last field ends at 59 + 12 = 71, the panel's height.
  RegisterPanelTemplate(
      kSnapshotOutputPanelTemplate, 285, 71,
      {AutoCheckBox("Save Thumbnails", kSaveThumbnailsId, 0, 0, 100, 10),
       LText("Format:", kSnapshotFormatLabelId, 10, 16, 40, 8),
       ComboBox(kSnapshotFormatListId, 54, 14, 60, 100, kSortedEntryDropList),
       LText("Position:", kPositionLabelId, 124, 16, 35, 8),
       EditText(kPositionFieldId, 162, 14, 30, 12, ES_AUTOHSCROLL),
       LText("% in duration", kPercentLabelId, 196, 16, 60, 8), AutoCheckBox("Resize", kResizeId, 10, 31, 60, 10),
       LText("Width:", kSnapshotWidthLabelId, 20, 46, 30, 8),
       EditText(kSnapshotWidthId, 54, 44, 40, 12, ES_AUTOHSCROLL),
       LText("Height:", kSnapshotHeightLabelId, 20, 61, 30, 8),
       EditText(kSnapshotHeightId, 54, 59, 40, 12, ES_AUTOHSCROLL)});

  RegisterPanelTemplate(kAdvAudioOutputPanelTemplate, 285, 10, {ReencodeCheck(0, 0)});
  RegisterPanelTemplate(7110, 446, 10, {ReencodeCheck(0, 0)});
  RegisterPanelTemplate(kAdvVideoOutputPanelTemplate, 285, 24,
                        {AutoCheckBox("Grey Scale", kGreyScaleId, 0, 0, 100, 10), ReencodeCheck(0, 13)});
  // One row instead of two: the second check box moves from below the first to x 110, clear of the
  // first one's 100 units.
  RegisterPanelTemplate(7113, 446, 10,
                        {AutoCheckBox("Grey Scale", kGreyScaleId, 0, 0, 100, 10), ReencodeCheck(110, 0)});
  return true;
}

// Nothing reads this value. It exists so that its initialiser calls RegisterTemplates, which
// returns a bool for just this purpose; removing it would leave the panels without templates.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

// Aspect ratio.

BOOL CAspectRatioInfo2Panel::OnInitDialog() {
  // The base goes first because in MFC it runs the first data exchange, which attaches mReset to
  // its button before the tooltip is made.
  TControllerPanel::OnInitDialog();
  mReset.MakeTooltip("Retrieve the aspect ratio information from the file");
  // TRUE lets Windows put the focus on the first control that can take it.
  return TRUE;
}

// DDX_Control attaches a member the first time it runs and leaves an attached one alone, so later
// exchanges are harmless. The order of these lines does not matter, but each id has to exist in
// the template.
void CAspectRatioInfo2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kInputLabelId, mInputLabel);
  DDX_Control(dx, kInputRatioListId, mInputList);
  DDX_Control(dx, kResetInputId, mReset);
  DDX_Control(dx, kOutputLabelId, mOutputLabel);
  DDX_Control(dx, kOutputRatioListId, mOutputList);
  DDX_Control(dx, kScalingLabelId, mScalingLabel);
  DDX_Control(dx, kScalingListId, mScalingList);
}

// CBN_SELCHANGE comes when the user picks from the list. Typing into an entry list raises
// CBN_EDITCHANGE instead, which is not mapped here, and setting the selection from code raises
// neither.
BEGIN_MESSAGE_MAP(CAspectRatioInfo2Panel, TControllerPanel<CAspectRatioController>)
ON_CBN_SELCHANGE(kInputRatioListId, OnSelchangeInput)
ON_BN_CLICKED(kResetInputId, OnReset)
ON_CBN_SELCHANGE(kOutputRatioListId, OnSelchangeOutput)
ON_CBN_SELCHANGE(kScalingListId, OnSelchangeScaling)
END_MESSAGE_MAP()

// TV standard.

void CTvStandardPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kTvStandardListId, mList);
  DDX_Control(dx, kTvStandardLabelId, mLabel);
}

// Naming the base class lets messages without an entry here go on to its own map; the other maps
// in this file chain in the same way.
BEGIN_MESSAGE_MAP(CTvStandardPanel, TControllerPanel<CTvOutputTypeController>)
ON_CBN_SELCHANGE(kTvStandardListId, OnSelchangeList)
END_MESSAGE_MAP()

// Windows Media profile.

void CWmOutput2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kProfileListId, mProfileList);
  DDX_Control(dx, kProfileLabelId, mProfileLabel);
  DDX_Control(dx, kVersionListId, mVersionList);
  DDX_Control(dx, kVersionLabelId, mVersionLabel);
}

BEGIN_MESSAGE_MAP(CWmOutput2Panel, TControllerPanel<CWmOutput2Controller>)
ON_CBN_SELCHANGE(kVersionListId, OnSelchangeVersion)
ON_CBN_SELCHANGE(kProfileListId, OnSelchangeProfile)
END_MESSAGE_MAP()

// RealMedia audience.

void CRealProfilePanel::DoDataExchange(CDataExchange* dx) {
  // The label has the id -1 in both templates, so there is no member to bind for it.
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kProfileListId, mList);
}

BEGIN_MESSAGE_MAP(CRealProfilePanel, TControllerPanel<CRealProfileOutputController>)
ON_CBN_SELCHANGE(kProfileListId, OnSelchangeList)
END_MESSAGE_MAP()

// Video mode.

void CVideoModePanelBase::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // The base sees every scroll message, including those sent while the thumb is still moving.
  TControllerPanel::OnHScroll(code, position, bar);
  // A drag sends a run of tracking codes and then one SB_ENDSCROLL, so the controller is called
  // once per drag; arrow keys end with the same code. The position argument carries no value for
  // this code and is not used. The sender is not checked, as no template of these panels has more
  // than one slider.
  if (code == SB_ENDSCROLL) mController.EnterQuality();
}

// The four derived panels declare no map of their own and inherit this one. An entry whose control
// is absent from a template simply gets no messages.
BEGIN_MESSAGE_MAP(CVideoModePanelBase, TControllerPanel<CVideoModeController>)
ON_CBN_SELCHANGE(kBitrateTypeListId, OnSelchangeMode)
ON_CBN_SELCHANGE(kModeBitrateListId, OnSelchangeBitrate)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

void CVideoModePanel::SetupController() {
  // The arguments are the mode list, the bitrate list and the quality slider, in that order; the
  // panels below pass null for what their template does not have.
  mController.SetControls(&mModeList, &mBitrateList, &mQuality);
  // First the bitrate label, then the quality value. The label is null because the lists in this
  // template have no label with an id of its own.
  mController.SetStatic(nullptr, &mQualityValue);
}

void CVideoModePanel::DoDataExchange(CDataExchange* dx) {
  // The base class has no exchange of its own, so this reaches TControllerPanel; the shared
  // members are bound by each derived panel.
  CVideoModePanelBase::DoDataExchange(dx);
  DDX_Control(dx, kModeQualityValueId, mQualityValue);
  DDX_Control(dx, kModeBitrateListId, mBitrateList);
  DDX_Control(dx, kModeQualitySliderId, mQuality);
  DDX_Control(dx, kBitrateTypeListId, mModeList);
}

void CVideoQualityPanel::SetupController() {
  // The mode and bitrate lists stay unattached in this panel, so null is passed rather than the
  // address of a control without a window.
  mController.SetControls(nullptr, nullptr, &mQuality);
  mController.SetStatic(nullptr, &mQualityValue);
}

void CVideoQualityPanel::DoDataExchange(CDataExchange* dx) {
  CVideoModePanelBase::DoDataExchange(dx);
  DDX_Control(dx, kModeQualityValueId, mQualityValue);
  DDX_Control(dx, kModeQualitySliderId, mQuality);
}

void CVideoBitratePanel::SetupController() {
  // No slider here, which also means that the inherited OnHScroll has nothing to react to.
  mController.SetControls(nullptr, &mBitrateList, nullptr);
  mController.SetStatic(&mBitrateLabel, nullptr);
}

void CVideoBitratePanel::DoDataExchange(CDataExchange* dx) {
  CVideoModePanelBase::DoDataExchange(dx);
  DDX_Control(dx, kModeBitrateLabelId, mBitrateLabel);
  DDX_Control(dx, kModeBitrateListId, mBitrateList);
}

void CVideoQualityBitratePanel::SetupController() {
  // Quality and bitrate are both shown, and there is no mode list to choose between them.
  mController.SetControls(nullptr, &mBitrateList, &mQuality);
  mController.SetStatic(&mBitrateLabel, &mQualityValue);
}

void CVideoQualityBitratePanel::DoDataExchange(CDataExchange* dx) {
  CVideoModePanelBase::DoDataExchange(dx);
  DDX_Control(dx, kModeBitrateLabelId, mBitrateLabel);
  DDX_Control(dx, kModeQualityValueId, mQualityValue);
  DDX_Control(dx, kModeQualitySliderId, mQuality);
  DDX_Control(dx, kModeBitrateListId, mBitrateList);
}

// Complexity.

BEGIN_MESSAGE_MAP(CVideoComplexityPanel, TComplexityPanel<CVideoComplexityController>)
ON_CBN_SELCHANGE(kComplexityModeListId, OnSelchangeMode)
ON_CBN_SELCHANGE(kEncodingComplexityListId, OnSelchangeComplexity)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CAudioComplexityPanel, TComplexityPanel<CAudioComplexityController>)
ON_CBN_SELCHANGE(kComplexityModeListId, OnSelchangeMode)
ON_CBN_SELCHANGE(kEncodingComplexityListId, OnSelchangeComplexity)
END_MESSAGE_MAP()

// Key frames.

void CVideoKeyFramePanel::DoDataExchange(CDataExchange* dx) {
  // Both ids belong to plain edit fields; no message map follows because the panel handles no
  // notifications itself.
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kLatencyId, mLatency);
  DDX_Control(dx, kKeyFrameId, mKeyFrame);
}

// Flip and rotation.

void CVideoTransformationPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kRotationListId, mRotationList);
  DDX_Control(dx, kFlipListId, mFlipList);
}

BEGIN_MESSAGE_MAP(CVideoTransformationPanel, TControllerPanel<CVideoTransformationController>)
ON_CBN_SELCHANGE(kFlipListId, OnSelchangeFlip)
ON_CBN_SELCHANGE(kRotationListId, OnSelchangeRotation)
END_MESSAGE_MAP()

// Still image.

void CImageOutputPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  // The slider and its value reuse the ids of the video quality row, though this panel has its own
  // members for them.
  DDX_Control(dx, kModeQualityValueId, mQualityValue);
  DDX_Control(dx, kModeQualitySliderId, mQuality);
  DDX_Control(dx, kImageTypeListId, mTypeList);
}

void CImageOutputPanel::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // Works like the handler of the video mode panels, repeated here because this class does not
  // derive from their base.
  TControllerPanel::OnHScroll(code, position, bar);
  if (code == SB_ENDSCROLL) mController.EnterQuality();
}

BEGIN_MESSAGE_MAP(CImageOutputPanel, TControllerPanel<CImageOutputController>)
ON_CBN_SELCHANGE(kImageTypeListId, OnSelchangeType)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

// Snapshot.

void CSnapshotOutputPanel::SetupController() {
  // The order is fixed by the controller's parameters. Position, width and height share one type,
  // so swapping them would still compile and mix up the values.
  mController.SetControls(&mSaveThumbnails, &mFormatList, &mPosition, &mResize, &mWidth, &mHeight);
  // All five labels are handed over too, which is why the template gives each of them a real id
  // instead of -1.
  mController.SetStatics(&mFormatLabel, &mPositionLabel, &mPercentLabel, &mWidthLabel, &mHeightLabel);
}

void CSnapshotOutputPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kPercentLabelId, mPercentLabel);
  DDX_Control(dx, kSnapshotHeightId, mHeight);
  DDX_Control(dx, kSnapshotHeightLabelId, mHeightLabel);
  DDX_Control(dx, kSnapshotWidthId, mWidth);
  DDX_Control(dx, kSnapshotWidthLabelId, mWidthLabel);
  DDX_Control(dx, kResizeId, mResize);
  DDX_Control(dx, kPositionFieldId, mPosition);
  DDX_Control(dx, kPositionLabelId, mPositionLabel);
  DDX_Control(dx, kSnapshotFormatListId, mFormatList);
  DDX_Control(dx, kSnapshotFormatLabelId, mFormatLabel);
  DDX_Control(dx, kSaveThumbnailsId, mSaveThumbnails);
}

// The two check boxes and the format list are routed; the position, width and height fields have
// no entries here.
BEGIN_MESSAGE_MAP(CSnapshotOutputPanel, TControllerPanel<CSnapshotOutputController>)
ON_BN_CLICKED(kSaveThumbnailsId, OnSaveThumbnails)
ON_CBN_SELCHANGE(kSnapshotFormatListId, OnSelchangeFormat)
ON_BN_CLICKED(kResizeId, OnResize)
END_MESSAGE_MAP()

// Advanced switches.

void CAdvAudioOutputPanel::DoDataExchange(CDataExchange* dx) {
  // The member is called mRemux while the id and the text speak of re-encoding: ticking the box
  // asks for the streams to be kept as they are where possible.
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kReencodeCheckId, mRemux);
}

BEGIN_MESSAGE_MAP(CAdvAudioOutputPanel, TControllerPanel<CAdvAudioOutputController>)
ON_BN_CLICKED(kReencodeCheckId, OnRemux)
END_MESSAGE_MAP()

void CAdvVideoOutputPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kReencodeCheckId, mRemux);
  DDX_Control(dx, kGreyScaleId, mGreyScale);
}

// Each check box has its own handler, so a click on one passes on that setting alone.
BEGIN_MESSAGE_MAP(CAdvVideoOutputPanel, TControllerPanel<CAdvVideoOutputController>)
ON_BN_CLICKED(kGreyScaleId, OnGreyScale)
ON_BN_CLICKED(kReencodeCheckId, OnRemux)
END_MESSAGE_MAP()
