// A generated MP4 converted to WMV by the file output set through the
// Windows Media codec writer, with the engine's system object, the
// platform's demux and decoders, the ASF writer and the system's filter
// module (its scaler) registered as an installation registers it: the
// streams, the picture size, the tags and the tool's name read back by
// FFmpeg's demuxer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "corekit/media/FilterIds.h"
#include "corekit/persist/TagMaps.h"
#include "datakit/MediaTags.h"
#include "graphengine/system/WindowsMediaSystem.h"
#include "graphengine/tests/conversion_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/com/module.h"
#include "platform/com/registration.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/wmf/writer/Register.h"
#include "uikit/storage/CrashGuard.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;

std::string Meta(AVFormatContext* ctx, const char* key) {
  const AVDictionaryEntry* e = av_dict_get(ctx->metadata, key, nullptr, 0);
  return e ? e->value : "";
}

TEST(WmConversion, AnMp4BecomesAWmvWithItsTagsAndTheToolsName) {
  win32::testing::TempHome home;
  ASSERT_TRUE(dshow::LinkRuntime());
  codecs::RegisterFilters();
  wmf::RegisterAsfWriter();
  StCrashGuard::StartRun();
  const std::string modules = home.Path("modules");
  fs::create_directories(modules);
  const std::string module = modules + "/mediafilters.so";
  fs::copy_file(LYRA_MEDIAFILTERS_MODULE, module);
  ::chmod(module.c_str(), 0755);
  int exit = -1;
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, module, false, 20000, &exit), S_OK);
  CEngineSwitches::sNeedsVideoCapture = false;
  CEngineSwitches::sNeedsAudioCapture = false;
  CWindowsMediaSystem2::sRuntimePath = LYRA_WMVCORE;
  {
    CTagMaps maps;
    auto system = std::make_unique<CWindowsMediaSystem2>();
    ASSERT_NE(system->GetProfileManager(), nullptr);
    const std::string clip = home.Path("clip.mp4");
    codecs::testing::ClipSpec shape{"mp4", "mpeg4", "aac", 2.0};
    ASSERT_TRUE(codecs::testing::WriteClip(clip, shape));
    const std::string target = home.Path("clip.wmv");

    const conversiontest::Result result =
        conversiontest::Convert({clip, target, kSplitterWmv, [](CFileOutputFilters2& set) {
                                   set.SetVideoCodecName("Windows Media Video 8", "");
                                   set.SetAudioCodecName("Windows Media Audio 8", "");
                                   set.SetVideoWidth(320);
                                   set.SetVideoHeight(240);
                                   set.SetVideoFrameRate(25);
                                   set.SetVideoBitrate(400000);
                                   set.SetAudioSampleRate(44100);
                                   set.SetAudioBitrate(128000);
                                   CMediaTags tags;
                                   tags.AddValue("TT2", "Rain Song");
                                   tags.AddValue("TP1", "The Band");
                                   set.SetTags(tags);
                                 }});
    ASSERT_TRUE(result.played) << result.error.c_str();
    EXPECT_EQ(result.end.completed, 1);
    EXPECT_EQ(result.end.failed, 0);

    AVFormatContext* ctx = nullptr;
    ASSERT_GE(avformat_open_input(&ctx, target.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ctx, nullptr), 0);
    std::vector<std::string> codecNames;
    int width = 0, height = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVCodecParameters* par = ctx->streams[i]->codecpar;
      codecNames.push_back(avcodec_get_name(par->codec_id));
      if (par->codec_type == AVMEDIA_TYPE_VIDEO) width = par->width, height = par->height;
    }
    EXPECT_EQ(codecNames, (std::vector<std::string>{"wmav2", "wmv2"}));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_NEAR(ctx->duration / double(AV_TIME_BASE), 2.0, 0.3);
    EXPECT_EQ(Meta(ctx, "title"), "Rain Song");
    EXPECT_EQ(Meta(ctx, "author").empty() ? Meta(ctx, "artist") : Meta(ctx, "author"), "The Band");
    EXPECT_FALSE(Meta(ctx, "WM/ToolName").empty());
    avformat_close_input(&ctx);
  }
  CWindowsMediaSystem2::sRuntimePath.clear();
  CEngineSwitches::sNeedsVideoCapture = true;
  CEngineSwitches::sNeedsAudioCapture = true;
  com::RunRegistrationTool(LYRA_REGSVR, module, true, 20000, &exit);
}

}  // namespace
