// The sync program's application object before it starts: what it tells the
// engine and the application base, and the resources the bases load.
#include "app/LyrafoldApp.h"

#include <gtest/gtest.h>

#include "app/LyrafoldIds.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Resources.h"

namespace {

TEST(LyrafoldApp, TheConstructorConfiguresTheEngineAndTheProgramBeforeTheStart) {
  CDirectShowSystem2::sCapturing = true;
  CDirectShowSystem2::sNeedsVideoCapture = true;
  CDirectShowSystem2::sLoadRm = false;
  CLyrafoldApp app;
  EXPECT_EQ(StApplicationId::Id(), 34921u);
  EXPECT_FALSE(CDirectShowSystem2::sCapturing);
  EXPECT_TRUE(CDirectShowSystem2::sNeedsVideo);
  EXPECT_TRUE(CDirectShowSystem2::sNeedsAudio);
  EXPECT_FALSE(CDirectShowSystem2::sNeedsVideoCapture);
  EXPECT_FALSE(CDirectShowSystem2::sNeedsAudioCapture);
  for (bool load : {CDirectShowSystem2::sLoadAvi, CDirectShowSystem2::sLoadQt, CDirectShowSystem2::sLoadWm,
                    CDirectShowSystem2::sLoadRm, CDirectShowSystem2::sLoadff, CDirectShowSystem2::sLoadLame})
    EXPECT_TRUE(load);
  EXPECT_TRUE(app.GetUsesTargets());
  EXPECT_EQ(app.GetSplashBitmap(), kLyrafoldSplashBitmap);

  // What the bases and the main dialog load by id.
  EXPECT_NE(FindBitmapResource(kLyrafoldSplashBitmap), nullptr);
  for (UINT icon : {kLyrafoldIcon, kSettingsIcon, kRefreshIcon, kFindDeviceIcon, kSyncIcon})
    EXPECT_NE(FindIconResource(icon), nullptr) << icon;
  const DialogTemplate* main = FindDialogTemplate(kLyrafoldDialogTemplate);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->cx, 376);
  EXPECT_EQ(main->cy, 233);
  EXPECT_EQ(main->caption, "AppLyrafold");
  EXPECT_EQ(main->items.size(), 8u);
  CString prompt;
  ASSERT_TRUE(LoadStringResource(kFileParsersCommand, prompt));
  EXPECT_EQ(prompt, "File parsers for different file formats");
}

}  // namespace
