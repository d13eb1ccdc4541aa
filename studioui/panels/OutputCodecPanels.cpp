/*
 * Lays out the dialog templates of the codec panels in code and connects each panel's controls to
 * its controller. Small row builders return groups of items at a given corner, and
 * RegisterTemplates joins them into templates under numeric ids during static initialisation. A
 * panel opened on such a template attaches its members by id in DoDataExchange, and
 * SetupController gives the controller their addresses, with null in the slots the variant does
 * not fill. User actions then pass through the message map to short handlers that call the
 * controller. One control id therefore ties together template, exchange and message map, and must
 * agree in all three.
 */
#include "studioui/panels/OutputCodecPanels.h"

#include "studioui/panels/OutputPanelTemplates.h"

namespace {

using namespace output_templates;
using namespace dlg;

// The rows the codec templates share, placed at (x, y).
Items CompressorRow(short x, short y, short listWidth) {
  // The label is 45 wide and the list starts at x + 48, the column grid the other rows follow.
  // Text 8 high set 2 down is centred on a field 12 high (2 + 4 = 6). The caller picks listWidth
  // to leave room for buttons: 150 from x = 0 ends at 198, before About... at 204. The 100 is the
  // height with the list dropped down, not that of the closed box.
  return {LText("Compressor:", kCompressorLabelId, x, y + 2, 45, 8),
          ComboBox(kCodecListId, x + 48, y, listWidth, 100, kSortedDropList)};
}

// Width, X and height share one strip with the size list: the fields run from x + 152 to x + 246
// (206 + 40), and the list is 94 wide from the same start. The first radio button opens a group
// with WS_GROUP and the width field opens the next, so Windows keeps just the two radio buttons
// exclusive. Keep this item order when adding controls.
Items ResolutionRow(short x, short y) {
  return {LText("Resolution:", kResolutionLabelId, x, y + 2, 45, 8),
          AutoRadioButton("Same as input", kKeepSizeId, x + 48, y + 1, 63, 10, WS_GROUP | WS_TABSTOP),
          AutoRadioButton("Specify:", kSpecifySizeId, x + 112, y + 1, 38, 10),
          EditText(kWidthFieldId, x + 152, y, 40, 12, ES_AUTOHSCROLL | WS_GROUP),
          CText("X", kSizeSeparatorId, x + 194, y + 2, 10, 8),
          EditText(kHeightFieldId, x + 206, y, 40, 12, ES_AUTOHSCROLL),
          ComboBox(kSizeListId, x + 152, y, 94, 100, kEntryDropList)};
}

// The radio buttons stand in the same columns as those of ResolutionRow. They need a group of
// their own, opened by WS_GROUP on the first and closed by WS_GROUP on the list; without it,
// choosing a frame rate option would clear the size option above.
Items FrameRateRow(short x, short y) {
  return {LText("Frame rate:", kFrameRateLabelId, x, y + 2, 45, 8),
          AutoRadioButton("Same as input", kKeepFrameRateId, x + 48, y + 1, 63, 10, WS_GROUP | WS_TABSTOP),
          AutoRadioButton("Specify:", kSpecifyFrameRateId, x + 112, y + 1, 38, 10),
          ComboBox(kFrameRateListId, x + 152, y, 94, 100, kEntryDropList | WS_GROUP)};
}

// Opens a radio group but does not close it. The row joined after it has to begin a new group,
// which SampleRateChannelRow does through WS_GROUP on its first list.
Items SettingsRadios(short x, short y) {
  return {LText("Settings:", kSettingsLabelId, x, y + 2, 45, 8),
          AutoRadioButton("Automatic", kAutomaticId, x + 48, y + 1, 60, 10, WS_GROUP | WS_TABSTOP),
          AutoRadioButton("Specify", kSpecifySettingsId, x + 110, y + 1, 60, 10)};
}

// Two label and list pairs, the second 144 to the right of the first, so the row ends at x + 282
// and fits a panel 285 wide. WS_GROUP on the sample rate list ends the group of the settings radio
// buttons, so this row belongs after them in the item list.
Items SampleRateChannelRow(short x, short y) {
  return {LText("Sample Rate:", kSampleRateLabelId, x, y + 2, 45, 8),
          ComboBox(kSampleRateListId, x + 48, y, 90, 100, kDropList | WS_GROUP),
          LText("Channel:", kChannelLabelId, x + 144, y + 2, 45, 8),
          ComboBox(kChannelListId, x + 192, y, 90, 100, kDropList)};
}

// Uses the columns of SampleRateChannelRow, so the two rows line up when stacked 15 apart.
// Templates without a bitrate list spell out the bits pair by hand instead of calling this.
Items BitsBitrateRow(short x, short y) {
  return {LText("Bits/Sample:", kBitsLabelId, x, y + 2, 45, 8), ComboBox(kBitsListId, x + 48, y, 90, 100, kDropList),
          LText("Bitrate:", kBitrateLabelId, x + 144, y + 2, 45, 8),
          ComboBox(kBitrateListId, x + 192, y, 90, 100, kDropList)};
}

// The label, slider and value text take the places of the first label, first list and second label
// of the two-list rows. Laid at the same (x, y), the row covers these three and leaves the second
// list, at x + 192, free.
Items QualityRow(short x, short y) {
  return {LText("Quality:", kQualityLabelId, x, y + 2, 45, 8), Slider(kOutputQualitySliderId, x + 48, y, 90, 13),
          LText("Quality", kQualityValueId, x + 144, y + 2, 45, 8)};
}

// The labels have id -1, the usual id for static text that no code looks up; the lists have real
// ids because the RealMedia panels bind them.
Items ModeComplexityRow(short x, short y) {
  return {LText("Mode:", -1, x, y + 2, 45, 8), ComboBox(kModeListId, x + 48, y, 90, 100, kDropList),
          LText("Complexity:", -1, x + 144, y + 2, 45, 8), ComboBox(kComplexityListId, x + 192, y, 90, 100, kDropList)};
}

// One builder for the video, audio and capture templates, so the button goes through HiddenItem in
// each of them. It has to be present even so, because those panels bind kDisableButtonId. The
// RealMedia templates leave it out, and their panels pass null to SetDisableButton.
DialogItemTemplate DisableButton(short x, short y, short cx, short cy) {
  return HiddenItem(PushButton("Disable", kDisableButtonId, x, y, cx, cy));
}

// At 10 high the box is set 1 below the top of a neighbouring row 12 high to look centred, as at y
// = 31 beside the frame rate row at y = 30.
DialogItemTemplate RegulateTimecode(short x, short y) {
  return AutoCheckBox("Regulate Timecode", kRegulateTimecodeId, x, y, 90, 10);
}

// The field is 40 wide, as the width and height fields are, and the whole group takes 88 from x.
// The wide template can thus put it at 300, to the right of a mode row that ends at 282.
Items KeyFrameField(short x, short y) {
  return {LText("Key Frame:", -1, x, y + 2, 45, 8), EditText(kKeyFrameFieldId, x + 48, y, 40, 12, ES_AUTOHSCROLL)};
}

// Each call gives a template number, the panel's width and height in dialog units, and the items.
// Item order matters beyond looks: in a dialog template it sets the tab order and marks where
// radio groups begin and end. Sizes follow from the lowest and rightmost items: in the first
// template the Disable button ends at 246 + 39 = 285 and 56 + 13 = 69.
bool RegisterTemplates() {
  // Video: the compressor, size, frame rate and timecode rows.
  RegisterPanelTemplate(kVideoOutputPanelTemplate, 285, 69,
                        Join({CompressorRow(0, 0, 150),
                              {PushButton("About...", kAboutButtonId, 204, 0, 39, 13),
                               PushButton("More...", kMoreButtonId, 246, 0, 39, 13),
                               AutoCheckBox("Do not re-encode if possible", kRemuxCheckId, 48, 15, 150, 10)},
                              ResolutionRow(0, 28),
                              FrameRateRow(0, 43),
                              {RegulateTimecode(48, 58), DisableButton(246, 56, 39, 13)}}));
  // The wide, low layout of the same video controls. The left column ends at 246 and the extra
  // controls start at 252, which saves two rows. The re-encode box is hidden and disabled here but
  // must exist, since the panel's DoDataExchange binds its id, and MFC throws when a bound id is
  // not in the dialog.
  RegisterPanelTemplate(
      7053, 446, 44,
      Join({CompressorRow(0, 0, 200),
            {PushButton("About...", kAboutButtonId, 252, 0, 40, 13),
             PushButton("More...", kMoreButtonId, 295, 0, 40, 13), DisableButton(406, 0, 40, 13)},
            ResolutionRow(0, 15),
            {HiddenItem(AutoCheckBox("Do not re-encode if possible", kRemuxCheckId, 252, 16, 150, 10, WS_DISABLED))},
            FrameRateRow(0, 30),
            {RegulateTimecode(252, 31)}}));

  // Audio: the quality row lies over the sample rate and channel label (the
  // wide layout: over the bits and bitrate label).
  RegisterPanelTemplate(kAudioOutputPanelTemplate, 285, 71,
                        Join({CompressorRow(0, 0, 180),
                              {DisableButton(246, 0, 39, 13)},
                              SettingsRadios(0, 15),
                              SampleRateChannelRow(0, 30),
                              QualityRow(0, 30),
                              BitsBitrateRow(0, 45),
                              {AutoCheckBox("Regulate Timecode", kRegulateTimecodeId, 48, 60, 90, 10)}}));
  // The wide audio layout. The radio buttons stand one above the other in a column 52 wide, and
  // the format rows start at 56 beside them. There is no space for the settings label, yet the
  // panel binds its id, so it is made with zero size. Specify comes first in the list and so
  // carries WS_GROUP; the sample rate list closes the group.
  RegisterPanelTemplate(7050, 446, 43,
                        Join({CompressorRow(0, 0, 200),
                              {AutoCheckBox("Regulate Timecode", kRegulateTimecodeId, 256, 1, 90, 10),
                               DisableButton(406, 0, 40, 13), LText("Settings:", kSettingsLabelId, 0, 0, 0, 0),
                               AutoRadioButton("Specify", kSpecifySettingsId, 0, 16, 52, 10, WS_GROUP | WS_TABSTOP),
                               AutoRadioButton("Automatic", kAutomaticId, 0, 31, 52, 10)},
                              SampleRateChannelRow(56, 15),
                              BitsBitrateRow(56, 30),
                              QualityRow(56, 30)}));

  // Capture variants.
  RegisterPanelTemplate(kCaptureVideoOutputPanelTemplate, 285, 15,
                        Join({{DisableButton(0, 0, 35, 14)},
                              CompressorRow(38, 1, 115),
                              {PushButton("About...", kAboutButtonId, 204, 1, 39, 13),
                               PushButton("More...", kMoreButtonId, 246, 1, 39, 13)}}));
  // Three rows 15 apart, the last 12 high, give 30 + 12 = 42. There are no settings, quality or
  // timecode items, and the capture audio panel passes null for those.
  RegisterPanelTemplate(kCaptureAudioOutputPanelTemplate, 285, 42,
                        Join({CompressorRow(0, 0, 180),
                              {DisableButton(246, 0, 39, 13)},
                              SampleRateChannelRow(0, 15),
                              BitsBitrateRow(0, 30)}));

  // RealMedia variants: the profile decides mode and complexity.
  RegisterPanelTemplate(kRealVideoOutputPanelTemplate, 285, 58,
                        Join({ModeComplexityRow(0, 0),
                              ResolutionRow(0, 15),
                              FrameRateRow(0, 30),
                              {RegulateTimecode(48, 46)},
                              KeyFrameField(144, 45)}));
  // The wide counterpart of the RealMedia video template, with the same ids. The key-frame field
  // moves up beside the mode row and the timecode box beside the frame rate row, so three rows are
  // enough: 30 + 12 fits in 44.
  RegisterPanelTemplate(7094, 446, 44,
                        Join({ModeComplexityRow(0, 0),
                              KeyFrameField(300, 0),
                              ResolutionRow(0, 15),
                              FrameRateRow(0, 30),
                              {RegulateTimecode(252, 31)}}));
  // The bits pair is written out because BitsBitrateRow would add a bitrate list. Its offsets
  // match that row: for a row at y = 45 the label is at 47 and the list at 48 across.
  RegisterPanelTemplate(
      kRealAudioOutputPanelTemplate, 285, 58,
      Join({ModeComplexityRow(0, 0),
            SettingsRadios(0, 15),
            SampleRateChannelRow(0, 30),
            {LText("Bits/Sample:", kBitsLabelId, 0, 47, 45, 8), ComboBox(kBitsListId, 48, 45, 90, 100, kDropList)}}));
  // The bits pair goes to the right of the sample format row, which ends at 282, instead of below
  // it. Label at 300 and list at 348 keep the usual distance of 48.
  RegisterPanelTemplate(7096, 446, 43,
                        Join({ModeComplexityRow(0, 0),
                              SettingsRadios(0, 15),
                              SampleRateChannelRow(0, 30),
                              {LText("Bits/Sample:", kBitsLabelId, 300, 32, 45, 8),
                               ComboBox(kBitsListId, 348, 30, 90, 100, kDropList)}}));
  // A single row needs no Join. It starts 1 down, like the codec row of the capture video
  // template, which has the same size of 285 by 15.
  RegisterPanelTemplate(kCaptureRealVideoOutputPanelTemplate, 285, 15, ModeComplexityRow(0, 1));
  // Same size as the capture audio template. The mode row takes the place of the compressor row,
  // and the bits pair stands without a bitrate list.
  RegisterPanelTemplate(
      kCaptureRealAudioOutputPanelTemplate, 285, 42,
      Join({ModeComplexityRow(0, 0),
            SampleRateChannelRow(0, 15),
            {LText("Bits/Sample:", kBitsLabelId, 0, 32, 45, 8), ComboBox(kBitsListId, 48, 30, 90, 100, kDropList)}}));
  // The value has no meaning of its own; it lets the call serve as the initialiser of a constant.
  return true;
}

// Initialising this constant is what runs the registration, before any code asks for a panel in
// the normal course of the program. It stands in the same source file as the panels' own member
// functions, so linking a panel also links its templates. The attribute quiets the warning about a
// constant that is not read.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

// The tooltips of the size, rate and timecode controls.
void SetSizeAndRateTips(CTooltipButton& keepSize, CTooltipButton& specifySize, CTooltipButton& keepRate,
                        CTooltipButton& specifyRate, CTooltipButton& regulate) {
  // All five parameters have the same type, so the compiler does not notice swapped arguments;
  // callers must keep the order size, rate, timecode, with the keep button before the specify
  // button.
  regulate.MakeTooltip("Adjust time stamps to avoid problems caused by dropped frames");
  specifyRate.MakeTooltip("Specify the output frame rate");
  keepRate.MakeTooltip("Use the original files' frame rates");
  specifySize.MakeTooltip("Specify the output video resolution");
  keepSize.MakeTooltip("Use the original files' resolutions");
}

// Shared by the full and the capture video panel, the two that have these buttons. The order is
// more, then about, the reverse of the order in SetMoreControls.
void SetCodecButtonTips(CTooltipButton& more, CTooltipButton& about) {
  more.MakeTooltip("Configure advanced settings for the codec");
  about.MakeTooltip("Show the about box for the codec");
}

}  // namespace

// Video.

void CVideoOutput2Panel::SetupController() {
  // The four slots are codec list, bitrate list, quality slider and timecode box, as the audio
  // panel's call shows. The two in the middle are null because this panel has no such controls;
  // SetPanels names separate panels for quality and bitrate.
  mController.SetControls(&mCodecList, nullptr, nullptr, &mRegulateTimecode);
  // These slots are the labels and value text of bitrate and quality, absent here for the same
  // reason.
  mController.SetStatic(nullptr, nullptr, nullptr);
  // Slots go by position: codec buttons, size controls, then frame rate controls. Neighbours such
  // as mKeepSize and mSpecifySize or mWidth and mHeight have the same type, so a swap would
  // compile and reverse their roles.
  mController.SetMoreControls(&mAbout, &mMore, &mKeepSize, &mSpecifySize, &mWidth, &mHeight, &mSizeList,
                              &mKeepFrameRate, &mSpecifyFrameRate, &mFrameRateList);
  // The X between the fields is passed along with the labels, so the controller can reach the
  // whole size row, separator included.
  mController.SetMoreStatics(&mResolutionLabel, &mSizeSeparator, &mFrameRateLabel);
  mController.SetDisableButton(&mDisable);
}

// The base call comes first: MFC's dialog initialisation runs DoDataExchange, which attaches the
// buttons to their windows, and the tooltips are set after that. Returning TRUE leaves the initial
// focus to Windows.
BOOL CVideoOutput2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  SetSizeAndRateTips(mKeepSize, mSpecifySize, mKeepFrameRate, mSpecifyFrameRate, mRegulateTimecode);
  SetCodecButtonTips(mMore, mAbout);
  return TRUE;
}

// DDX_Control attaches each member to the window with that id and does nothing on later exchanges,
// once the member has its window. Each line stands alone, so their order is free, but each id must
// be in both video layouts, the base one and 7053.
void CVideoOutput2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kCompressorLabelId, mCompressorLabel);
  DDX_Control(dx, kCodecListId, mCodecList);
  DDX_Control(dx, kAboutButtonId, mAbout);
  DDX_Control(dx, kMoreButtonId, mMore);
  DDX_Control(dx, kRemuxCheckId, mRemux);
  DDX_Control(dx, kResolutionLabelId, mResolutionLabel);
  DDX_Control(dx, kKeepSizeId, mKeepSize);
  DDX_Control(dx, kSpecifySizeId, mSpecifySize);
  DDX_Control(dx, kWidthFieldId, mWidth);
  DDX_Control(dx, kSizeSeparatorId, mSizeSeparator);
  DDX_Control(dx, kHeightFieldId, mHeight);
  DDX_Control(dx, kSizeListId, mSizeList);
  DDX_Control(dx, kFrameRateLabelId, mFrameRateLabel);
  DDX_Control(dx, kKeepFrameRateId, mKeepFrameRate);
  DDX_Control(dx, kSpecifyFrameRateId, mSpecifyFrameRate);
  DDX_Control(dx, kFrameRateListId, mFrameRateList);
  DDX_Control(dx, kRegulateTimecodeId, mRegulateTimecode);
  DDX_Control(dx, kDisableButtonId, mDisable);
}

// The base class can be named directly in the macro because its single template argument holds no
// comma. CBN_SELCHANGE comes from the user's picks, not from a selection set by code, so filling
// the lists does not call these handlers. The width and height fields have no entry here.
BEGIN_MESSAGE_MAP(CVideoOutput2Panel, TControllerPanel<CVideoOutput2Controller>)
ON_CBN_SELCHANGE(kCodecListId, OnSelchangeCodec)
ON_BN_CLICKED(kAboutButtonId, OnAbout)
ON_BN_CLICKED(kMoreButtonId, OnMore)
ON_BN_CLICKED(kRemuxCheckId, OnCheckRemux)
ON_BN_CLICKED(kKeepSizeId, OnKeepSize)
ON_BN_CLICKED(kSpecifySizeId, OnSpecifySize)
ON_CBN_SELCHANGE(kSizeListId, OnSelchangeSize)
ON_BN_CLICKED(kKeepFrameRateId, OnKeepFrameRate)
ON_BN_CLICKED(kSpecifyFrameRateId, OnSpecifyFrameRate)
ON_CBN_SELCHANGE(kFrameRateListId, OnSelchangeFrameRate)
ON_BN_CLICKED(kRegulateTimecodeId, OnRegulateTimecode)
ON_BN_CLICKED(kDisableButtonId, OnDisable)
END_MESSAGE_MAP()

// Audio.

void CAudioOutput2Panel::SetupController() {
  // The one panel here that fills all four slots, and all three of SetStatic below.
  mController.SetControls(&mCodecList, &mBitrateList, &mQuality, &mRegulateTimecode);
  mController.SetStatic(&mBitrateLabel, &mQualityLabel, &mQualityValue);
  // The audio controller takes five controls here, not the video controller's ten: the two
  // settings radio buttons, then sample rate, channel and bits. The three lists share one type, so
  // their order must be kept by hand.
  mController.SetMoreControls(&mAutomatic, &mSpecify, &mSampleRateList, &mChannelList, &mBitsList);
  // The labels follow the order of the controls above, with one settings label for both radio
  // buttons.
  mController.SetMoreStatics(&mSettingsLabel, &mSampleRateLabel, &mChannelLabel, &mBitsLabel);
  mController.SetDisableButton(&mDisable);
}

// Tooltips go on after the base call, which attaches the two radio buttons. The timecode box gets
// none: in this panel it is a plain CButton.
BOOL CAudioOutput2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  mSpecify.MakeTooltip("Specify each individual settings");
  mAutomatic.MakeTooltip("Let the software decide the best settings for the encoding");
  return TRUE;
}

// A slider reports to its parent through WM_HSCROLL. The base call goes first so that MFC can pass
// the message back to the slider before the quality is read.
void CAudioOutput2Panel::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  TControllerPanel::OnHScroll(code, position, bar);
  // A drag sends a run of tracking codes and one SB_ENDSCROLL at the end, so a drag over ten
  // positions still enters the quality once. Keys and clicks on the track end with the same code.
  // The position argument is not valid for this code and is not passed on. The bar is not checked,
  // which works while the templates hold a single slider.
  if (code == SB_ENDSCROLL) mController.EnterQuality();
}

// Covers the items of the base audio layout and of 7050. An item left out of either, even one with
// nothing to show, would make MFC throw on opening the panel.
void CAudioOutput2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kCompressorLabelId, mCompressorLabel);
  DDX_Control(dx, kCodecListId, mCodecList);
  DDX_Control(dx, kDisableButtonId, mDisable);
  DDX_Control(dx, kSettingsLabelId, mSettingsLabel);
  DDX_Control(dx, kAutomaticId, mAutomatic);
  DDX_Control(dx, kSpecifySettingsId, mSpecify);
  DDX_Control(dx, kSampleRateLabelId, mSampleRateLabel);
  DDX_Control(dx, kSampleRateListId, mSampleRateList);
  DDX_Control(dx, kChannelLabelId, mChannelLabel);
  DDX_Control(dx, kChannelListId, mChannelList);
  DDX_Control(dx, kBitsLabelId, mBitsLabel);
  DDX_Control(dx, kBitsListId, mBitsList);
  DDX_Control(dx, kQualityLabelId, mQualityLabel);
  DDX_Control(dx, kOutputQualitySliderId, mQuality);
  DDX_Control(dx, kQualityValueId, mQualityValue);
  DDX_Control(dx, kBitrateLabelId, mBitrateLabel);
  DDX_Control(dx, kBitrateListId, mBitrateList);
  DDX_Control(dx, kRegulateTimecodeId, mRegulateTimecode);
}

// The slider has no entry by id: ON_WM_HSCROLL catches the scroll messages of the whole panel and
// OnHScroll sorts them out.
BEGIN_MESSAGE_MAP(CAudioOutput2Panel, TControllerPanel<CAudioOutput2Controller>)
ON_CBN_SELCHANGE(kCodecListId, OnSelchangeCodec)
ON_BN_CLICKED(kDisableButtonId, OnDisable)
ON_BN_CLICKED(kAutomaticId, OnAutomatic)
ON_BN_CLICKED(kSpecifySettingsId, OnSpecify)
ON_CBN_SELCHANGE(kSampleRateListId, OnSelchangeSampleRate)
ON_CBN_SELCHANGE(kChannelListId, OnSelchangeChannel)
ON_CBN_SELCHANGE(kBitsListId, OnSelchangeBits)
ON_CBN_SELCHANGE(kBitrateListId, OnSelchangeBitrate)
ON_BN_CLICKED(kRegulateTimecodeId, OnRegulateTimecode)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

// Capture video.

void CCaptureVideoOutput2Panel::SetupController() {
  // Only the codec list is filled. The capture panel uses the same video controller as the full
  // panel, so each control it lacks is passed as null.
  mController.SetControls(&mCodecList, nullptr, nullptr, nullptr);
  mController.SetStatic(nullptr, nullptr, nullptr);
  // About and More fill the first two of ten slots; the eight nulls stand for the size and frame
  // rate controls.
  mController.SetMoreControls(&mAbout, &mMore, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mController.SetMoreStatics(nullptr, nullptr, nullptr);
  mController.SetDisableButton(&mDisable);
}

// Has just the two codec buttons to explain, so the size and rate tips are not used.
BOOL CCaptureVideoOutput2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  SetCodecButtonTips(mMore, mAbout);
  return TRUE;
}

// Binds the five items of the capture row, which are all the items of its template.
void CCaptureVideoOutput2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kDisableButtonId, mDisable);
  DDX_Control(dx, kMoreButtonId, mMore);
  DDX_Control(dx, kAboutButtonId, mAbout);
  DDX_Control(dx, kCodecListId, mCodecList);
  DDX_Control(dx, kCompressorLabelId, mCompressorLabel);
}

// Four of the full video panel's entries; size, rate and timecode have no controls here and so no
// notifications.
BEGIN_MESSAGE_MAP(CCaptureVideoOutput2Panel, TControllerPanel<CVideoOutput2Controller>)
ON_CBN_SELCHANGE(kCodecListId, OnSelchangeCodec)
ON_BN_CLICKED(kAboutButtonId, OnAbout)
ON_BN_CLICKED(kMoreButtonId, OnMore)
ON_BN_CLICKED(kDisableButtonId, OnDisable)
END_MESSAGE_MAP()

// Capture audio.

void CCaptureAudioOutput2Panel::SetupController() {
  // The codec and bitrate lists are there, the quality slider and the timecode box are not.
  mController.SetControls(&mCodecList, &mBitrateList, nullptr, nullptr);
  // The bitrate label goes with its list; the quality label and value are null together with the
  // slider.
  mController.SetStatic(&mBitrateLabel, nullptr, nullptr);
  // The first two slots are the Automatic and Specify buttons, which a capture does not offer. The
  // lists must still come third, fourth and fifth.
  mController.SetMoreControls(nullptr, nullptr, &mSampleRateList, &mChannelList, &mBitsList);
  // The null is the settings label, matching the missing radio buttons.
  mController.SetMoreStatics(nullptr, &mSampleRateLabel, &mChannelLabel, &mBitsLabel);
  mController.SetDisableButton(&mDisable);
}

// This panel does not override OnInitDialog, as it sets no tooltips; binding is all it adds to the
// base class's start-up.
void CCaptureAudioOutput2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kDisableButtonId, mDisable);
  DDX_Control(dx, kBitrateListId, mBitrateList);
  DDX_Control(dx, kBitrateLabelId, mBitrateLabel);
  DDX_Control(dx, kBitsListId, mBitsList);
  DDX_Control(dx, kBitsLabelId, mBitsLabel);
  DDX_Control(dx, kChannelListId, mChannelList);
  DDX_Control(dx, kChannelLabelId, mChannelLabel);
  DDX_Control(dx, kSampleRateListId, mSampleRateList);
  DDX_Control(dx, kSampleRateLabelId, mSampleRateLabel);
  DDX_Control(dx, kCodecListId, mCodecList);
  DDX_Control(dx, kCompressorLabelId, mCompressorLabel);
}

// The scroll entry of the full audio panel is absent because this template has no slider.
BEGIN_MESSAGE_MAP(CCaptureAudioOutput2Panel, TControllerPanel<CAudioOutput2Controller>)
ON_CBN_SELCHANGE(kCodecListId, OnSelchangeCodec)
ON_CBN_SELCHANGE(kSampleRateListId, OnSelchangeSampleRate)
ON_CBN_SELCHANGE(kChannelListId, OnSelchangeChannel)
ON_CBN_SELCHANGE(kBitsListId, OnSelchangeBits)
ON_CBN_SELCHANGE(kBitrateListId, OnSelchangeBitrate)
ON_BN_CLICKED(kDisableButtonId, OnDisable)
END_MESSAGE_MAP()

// RealMedia video.

void CRealVideoOutputPanel::SetupController() {
  // There is no codec list: of the four slots only the timecode box is filled.
  mController.SetControls(nullptr, nullptr, nullptr, &mRegulateTimecode);
  mController.SetStatic(nullptr, nullptr, nullptr);
  // The codec buttons and the size list are null, so the size is given through the width and
  // height fields alone. The frame rate keeps both its radio buttons and its list.
  mController.SetMoreControls(nullptr, nullptr, &mKeepSize, &mSpecifySize, &mWidth, &mHeight, nullptr, &mKeepFrameRate,
                              &mSpecifyFrameRate, &mFrameRateList);
  mController.SetMoreStatics(&mResolutionLabel, &mSizeSeparator, &mFrameRateLabel);
  // The RealMedia templates have no Disable button.
  mController.SetDisableButton(nullptr);
}

// Uses the same tips as the full video panel, again after the base call has attached the buttons.
// The codec button tips are left out with the buttons.
BOOL CRealVideoOutputPanel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  SetSizeAndRateTips(mKeepSize, mSpecifySize, mKeepFrameRate, mSpecifyFrameRate, mRegulateTimecode);
  return TRUE;
}

// The ids are found in both RealMedia video layouts, the base one and 7094, so either can serve
// this panel.
void CRealVideoOutputPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kKeyFrameFieldId, mKeyFrame);
  DDX_Control(dx, kComplexityListId, mComplexityList);
  DDX_Control(dx, kModeListId, mModeList);
  DDX_Control(dx, kFrameRateLabelId, mFrameRateLabel);
  DDX_Control(dx, kSizeSeparatorId, mSizeSeparator);
  DDX_Control(dx, kResolutionLabelId, mResolutionLabel);
  DDX_Control(dx, kSpecifySizeId, mSpecifySize);
  DDX_Control(dx, kSpecifyFrameRateId, mSpecifyFrameRate);
  DDX_Control(dx, kKeepSizeId, mKeepSize);
  DDX_Control(dx, kKeepFrameRateId, mKeepFrameRate);
  DDX_Control(dx, kWidthFieldId, mWidth);
  DDX_Control(dx, kHeightFieldId, mHeight);
  DDX_Control(dx, kFrameRateListId, mFrameRateList);
  DDX_Control(dx, kRegulateTimecodeId, mRegulateTimecode);
}

// The size and rate entries work as in the full video panel. There is none for the size list,
// which this panel neither binds nor passes on.
BEGIN_MESSAGE_MAP(CRealVideoOutputPanel, TControllerPanel<CVideoOutput2Controller>)
ON_BN_CLICKED(kKeepSizeId, OnKeepSize)
ON_BN_CLICKED(kSpecifySizeId, OnSpecifySize)
ON_BN_CLICKED(kKeepFrameRateId, OnKeepFrameRate)
ON_BN_CLICKED(kSpecifyFrameRateId, OnSpecifyFrameRate)
ON_CBN_SELCHANGE(kFrameRateListId, OnSelchangeFrameRate)
ON_BN_CLICKED(kRegulateTimecodeId, OnRegulateTimecode)
ON_CBN_SELCHANGE(kModeListId, OnSelchangeComboMode)
ON_CBN_SELCHANGE(kComplexityListId, OnSelchangeComboComplexity)
END_MESSAGE_MAP()

// RealMedia audio.

void CRealAudioOutputPanel::SetupController() {
  // No codec, bitrate, quality or timecode control: this panel deals with the settings choice and
  // the sample format alone.
  mController.SetControls(nullptr, nullptr, nullptr, nullptr);
  mController.SetStatic(nullptr, nullptr, nullptr);
  // The same five controls as in the full audio panel, so the settings choice and the three lists
  // reach the controller in the same way.
  mController.SetMoreControls(&mAutomatic, &mSpecify, &mSampleRateList, &mChannelList, &mBitsList);
  mController.SetMoreStatics(&mSettingsLabel, &mSampleRateLabel, &mChannelLabel, &mBitsLabel);
  mController.SetDisableButton(nullptr);
}

// Binds the items of both RealMedia audio layouts, the base one and 7096, which differ in where
// the bits pair stands.
void CRealAudioOutputPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kSettingsLabelId, mSettingsLabel);
  DDX_Control(dx, kSampleRateLabelId, mSampleRateLabel);
  DDX_Control(dx, kChannelLabelId, mChannelLabel);
  DDX_Control(dx, kBitsLabelId, mBitsLabel);
  DDX_Control(dx, kSpecifySettingsId, mSpecify);
  DDX_Control(dx, kAutomaticId, mAutomatic);
  DDX_Control(dx, kSampleRateListId, mSampleRateList);
  DDX_Control(dx, kModeListId, mModeList);
  DDX_Control(dx, kComplexityListId, mComplexityList);
  DDX_Control(dx, kChannelListId, mChannelList);
  DDX_Control(dx, kBitsListId, mBitsList);
}

// The radio buttons and sample format lists map to the same controller operations as in the full
// audio panel.
BEGIN_MESSAGE_MAP(CRealAudioOutputPanel, TControllerPanel<CAudioOutput2Controller>)
ON_BN_CLICKED(kAutomaticId, OnAutomatic)
ON_BN_CLICKED(kSpecifySettingsId, OnSpecify)
ON_CBN_SELCHANGE(kSampleRateListId, OnSelchangeSampleRate)
ON_CBN_SELCHANGE(kChannelListId, OnSelchangeChannel)
ON_CBN_SELCHANGE(kBitsListId, OnSelchangeBits)
ON_CBN_SELCHANGE(kModeListId, OnSelchangeComboMode)
ON_CBN_SELCHANGE(kComplexityListId, OnSelchangeComboComplexity)
END_MESSAGE_MAP()

// Capture RealMedia video.

void CCaptureRealVideoOutputPanel::SetupController() {
  // This variant passes null in every slot, here and in the calls below. The calls are still made,
  // so the controller is set up through the same steps as in the other video panels.
  mController.SetControls(nullptr, nullptr, nullptr, nullptr);
  mController.SetStatic(nullptr, nullptr, nullptr);
  mController.SetMoreControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mController.SetMoreStatics(nullptr, nullptr, nullptr);
  mController.SetDisableButton(nullptr);
}

// The two lists are all that is bound; their labels have id -1 and stay plain text.
void CCaptureRealVideoOutputPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kComplexityListId, mComplexityList);
  DDX_Control(dx, kModeListId, mModeList);
}

BEGIN_MESSAGE_MAP(CCaptureRealVideoOutputPanel, TControllerPanel<CVideoOutput2Controller>)
ON_CBN_SELCHANGE(kModeListId, OnSelchangeComboMode)
ON_CBN_SELCHANGE(kComplexityListId, OnSelchangeComboComplexity)
END_MESSAGE_MAP()

// Capture RealMedia audio.

void CCaptureRealAudioOutputPanel::SetupController() {
  // As in the RealMedia audio panel, none of the four general controls exists.
  mController.SetControls(nullptr, nullptr, nullptr, nullptr);
  mController.SetStatic(nullptr, nullptr, nullptr);
  // Radio buttons null, lists given: the same pattern as the capture audio panel, with the label
  // slots below to match.
  mController.SetMoreControls(nullptr, nullptr, &mSampleRateList, &mChannelList, &mBitsList);
  mController.SetMoreStatics(nullptr, &mSampleRateLabel, &mChannelLabel, &mBitsLabel);
  mController.SetDisableButton(nullptr);
}

// Binds three labels and five lists, each present in the one template for this panel.
void CCaptureRealAudioOutputPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kBitsLabelId, mBitsLabel);
  DDX_Control(dx, kChannelLabelId, mChannelLabel);
  DDX_Control(dx, kSampleRateLabelId, mSampleRateLabel);
  DDX_Control(dx, kComplexityListId, mComplexityList);
  DDX_Control(dx, kModeListId, mModeList);
  DDX_Control(dx, kBitsListId, mBitsList);
  DDX_Control(dx, kChannelListId, mChannelList);
  DDX_Control(dx, kSampleRateListId, mSampleRateList);
}

// Sample format picks go to the controller, one operation for each list.
BEGIN_MESSAGE_MAP(CCaptureRealAudioOutputPanel, TControllerPanel<CAudioOutput2Controller>)
ON_CBN_SELCHANGE(kSampleRateListId, OnSelchangeSampleRate)
ON_CBN_SELCHANGE(kChannelListId, OnSelchangeChannel)
ON_CBN_SELCHANGE(kBitsListId, OnSelchangeBits)
ON_CBN_SELCHANGE(kModeListId, OnSelchangeComboMode)
ON_CBN_SELCHANGE(kComplexityListId, OnSelchangeComboComplexity)
END_MESSAGE_MAP()
