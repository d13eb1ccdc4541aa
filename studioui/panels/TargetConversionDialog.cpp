/*
 * Edits a conversion rule through a stack of pages that share one working copy, mRule. Run copies
 * the caller's rule in, shows the dialog and copies the result back after OK. SetupPanels first
 * adds the pages to the stack, then gives the panels pointers to one another, and last binds the
 * rule to the name, video and aspect ratio panels. The other panels are reached through the name
 * panel, which holds the full table of output pages. The destructor undoes this in the same
 * spirit: links first, then objects.
 */
#include "studioui/panels/TargetConversionDialog.h"

#include <initializer_list>

CTargetConversionDialog::CTargetConversionDialog(CWnd* parent)
    : CStackExportDialog(parent),
      mNamePanel(0),
      mVideoPanel(0),
      mVideoTypePanel(0),
      mAudioTypePanel(0),
      mTvPanel(0),
      mWmPanel(0),
      mRealPanel(0),
      mMaxVideoPanel(0),
      mMaxModePanel(0),
      mMaxQualityPanel(0),
      mMaxBitratePanel(0),
      mMaxQualityBitratePanel(0),
      mMinVideoPanel(0),
      mMinModePanel(0),
      mMinQualityPanel(0),
      mMinBitratePanel(0),
      mMinQualityBitratePanel(0),
      mVideoComplexityPanel(0),
      mFrameRatePanel(0),
      mAspectRatioPanel(0),
      mMaxAudioPanel(0),
      mMinAudioPanel(0),
      mAudioComplexityPanel(0) {
  // The "Minimum" pages edit the rule's second output.
  mMinVideoPanel.SetOutputFlag(1);
  // The Maximum and Minimum pages are objects of the same classes, so this flag is what tells them
  // apart. It is set at construction, before a rule is bound, and a further Minimum page would
  // need the same call.
  mMinModePanel.SetOutputFlag(1);
  mMinQualityPanel.SetOutputFlag(1);
  mMinBitratePanel.SetOutputFlag(1);
  mMinQualityBitratePanel.SetOutputFlag(1);
  mMinAudioPanel.SetOutputFlag(1);
}

CTargetConversionDialog::~CTargetConversionDialog() {
  // The pages let go of the working copy before it goes.
  CObjectPanel* const none[CTargetConversionController::kPanelCount] = {};
  // The empty initialiser makes each entry of the table null. The links are cut before the objects
  // are cleared below, so these five panels no longer point at their neighbours when they lose
  // their object.
  mNamePanel.SetPanels(none);
  mVideoTypePanel.SetPanels(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
  mAudioTypePanel.SetPanels(nullptr, nullptr, nullptr, nullptr, nullptr);
  mMaxVideoPanel.SetPanels(nullptr, nullptr, nullptr, nullptr);
  mMinVideoPanel.SetPanels(nullptr, nullptr, nullptr, nullptr);
  // Covers the 23 panels of the stack, including the 20 that SetupPanels does not bind itself,
  // since they may have received a pointer into mRule through another panel. A panel added to the
  // dialog belongs in this list too.
  for (CObjectPanel* panel : std::initializer_list<CObjectPanel*>{&mNamePanel,
                                                                  &mVideoPanel,
                                                                  &mVideoTypePanel,
                                                                  &mAudioTypePanel,
                                                                  &mTvPanel,
                                                                  &mWmPanel,
                                                                  &mRealPanel,
                                                                  &mMaxVideoPanel,
                                                                  &mMaxModePanel,
                                                                  &mMaxQualityPanel,
                                                                  &mMaxBitratePanel,
                                                                  &mMaxQualityBitratePanel,
                                                                  &mMinVideoPanel,
                                                                  &mMinModePanel,
                                                                  &mMinQualityPanel,
                                                                  &mMinBitratePanel,
                                                                  &mMinQualityBitratePanel,
                                                                  &mVideoComplexityPanel,
                                                                  &mFrameRatePanel,
                                                                  &mAspectRatioPanel,
                                                                  &mMaxAudioPanel,
                                                                  &mMinAudioPanel,
                                                                  &mAudioComplexityPanel})
    panel->SetObject(nullptr);
}

void CTargetConversionDialog::SetupPanels() {
  CPanelStack& stack = GetStack();
  // Each page has its own CStackPanelInfo member beside its panel. The order of these calls is
  // separate from the order of the table below: "Minimum Video Settings" is added 13th but is P15
  // there.
  stack.AddPanel(&mNamePage, &mNamePanel, "Name");
  stack.AddPanel(&mVideoPage, &mVideoPanel, "Video");
  stack.AddPanel(&mVideoTypePage, &mVideoTypePanel, "Video Type");
  stack.AddPanel(&mAudioTypePage, &mAudioTypePanel, "Audio Type");
  stack.AddPanel(&mTvPage, &mTvPanel, "TV");
  stack.AddPanel(&mWmPage, &mWmPanel, "Windows Media");
  stack.AddPanel(&mRealPage, &mRealPanel, "RealMedia");
  stack.AddPanel(&mMaxVideoPage, &mMaxVideoPanel, "Maximum Video Settings");
  stack.AddPanel(&mMaxModePage, &mMaxModePanel, "Maximum Video Quality Mode");
  stack.AddPanel(&mMaxQualityPage, &mMaxQualityPanel, "Maximum Video Quality");
  stack.AddPanel(&mMaxBitratePage, &mMaxBitratePanel, "Maximum Video Bitrate");
  stack.AddPanel(&mMaxQualityBitratePage, &mMaxQualityBitratePanel, "Maximum Video Quality and Bitrate");
  stack.AddPanel(&mMinVideoPage, &mMinVideoPanel, "Minimum Video Settings");
  stack.AddPanel(&mMinModePage, &mMinModePanel, "Minimum Video Quality Mode");
  stack.AddPanel(&mMinQualityPage, &mMinQualityPanel, "Minimum Video Quality");
  stack.AddPanel(&mMinBitratePage, &mMinBitratePanel, "Minimum Video Bitrate");
  stack.AddPanel(&mMinQualityBitratePage, &mMinQualityBitratePanel, "Minimum Video Quality and Bitrate");
  stack.AddPanel(&mVideoComplexityPage, &mVideoComplexityPanel, "Video Complexity");
  stack.AddPanel(&mFrameRatePage, &mFrameRatePanel, "Video Frame Rate");
  stack.AddPanel(&mAspectRatioPage, &mAspectRatioPanel, "Aspect Ratio and Scaling");
  stack.AddPanel(&mMaxAudioPage, &mMaxAudioPanel, "Maximum Audio Settings");
  stack.AddPanel(&mMinAudioPage, &mMinAudioPanel, "Minimum Audio Settings");
  stack.AddPanel(&mAudioComplexityPage, &mAudioComplexityPanel, "Audio Complexity");

  // P1 "Video Type" to P20 "Minimum Audio Settings".
  CObjectPanel* const pages[CTargetConversionController::kPanelCount] = {&mVideoTypePanel,
                                                                         &mAudioTypePanel,
                                                                         &mTvPanel,
                                                                         &mWmPanel,
                                                                         &mRealPanel,
                                                                         &mMaxVideoPanel,
                                                                         &mMaxModePanel,
                                                                         &mMaxQualityPanel,
                                                                         &mMaxBitratePanel,
                                                                         &mMaxQualityBitratePanel,
                                                                         &mVideoComplexityPanel,
                                                                         &mFrameRatePanel,
                                                                         &mMaxAudioPanel,
                                                                         &mAudioComplexityPanel,
                                                                         &mMinVideoPanel,
                                                                         &mMinModePanel,
                                                                         &mMinQualityPanel,
                                                                         &mMinBitratePanel,
                                                                         &mMinQualityBitratePanel,
                                                                         &mMinAudioPanel};
  // The table is positional, so P1 is index 0 and P20 is index 19; moving an entry would hand the
  // name panel a different page under the same number. The name, video and aspect ratio panels are
  // not in it, which is why they are bound directly at the end.
  mNamePanel.SetPanels(pages);
  // The slots are positional and null leaves one without a panel. Only Maximum pages are linked
  // here; the Minimum pages are reached from the name panel and from mMinVideoPanel.
  mVideoTypePanel.SetPanels(&mTvPanel, &mWmPanel, &mRealPanel, &mMaxVideoPanel, nullptr, &mMaxAudioPanel, nullptr,
                            &mVideoComplexityPanel, &mFrameRatePanel, &mAudioComplexityPanel, nullptr, nullptr, nullptr,
                            nullptr);
  // The mode panel comes last here, although its page is added before the quality and bitrate
  // pages.
  mMaxVideoPanel.SetPanels(&mMaxQualityPanel, &mMaxBitratePanel, &mMaxQualityBitratePanel, &mMaxModePanel);
  // The same order with the Minimum panels. Since the classes match, a Maximum panel passed here
  // by mistake would compile and tie the page to the wrong output.
  mMinVideoPanel.SetPanels(&mMinQualityPanel, &mMinBitratePanel, &mMinQualityBitratePanel, &mMinModePanel);
  // Windows Media, RealMedia, maximum audio and audio complexity are the same panel objects that
  // the video type panel was given, so the two type pages share them.
  mAudioTypePanel.SetPanels(&mWmPanel, &mRealPanel, &mMaxAudioPanel, nullptr, &mAudioComplexityPanel);
  // Bound after the links, so the name panel already knows its pages when the rule arrives.
  mNamePanel.SetObject(&mRule);
  mVideoPanel.SetObject(&mRule);
  // This panel gets a part of the rule, not the whole. The part lives inside mRule, so its address
  // holds as long as the dialog object does.
  mAspectRatioPanel.SetObject(&mRule.GetAspectRatio());
  SetWindowText(kCaption);
}

// Runs a temporary dialog without an explicit parent; its copy of the rule is gone when this
// returns.
bool CTargetConversionDialog::Prompt(CTargetConversion& rule) {
  CTargetConversionDialog dialog;
  return dialog.Run(rule);
}

bool CTargetConversionDialog::Run(CTargetConversion& rule) {
  // Must come before DoModal, so that the pages open on the caller's values. It assigns into the
  // existing mRule, whose address does not change.
  SetData(rule);
  // Cancel and a failure to create the dialog both end here, with the caller's rule untouched.
  if (DoModal() != IDOK) return false;
  // The windows are gone by now, but mRule belongs to the dialog object and still holds the edited
  // values.
  rule = GetTargetConversion();
  return true;
}
