// What the codec tests share: a temporary home, the platform's filters and
// compressors and the system's own test sources, renderer and colour
// converter in the process's class table, the output format table and the
// codec catalogues.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "corekit/media/FilterIds.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/control/CodecTestGraphs.h"
#include "graphengine/testing/graph_test_support.h"
#include "mediafilters/Filters.h"
#include "platform/codecs/filters/FfmpegEncoder.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/com/com.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/IniProfile.h"

namespace codectest {

// The FFmpeg MPEG-4 encoder as the video compressor category lists it.
inline constexpr const char* kMpeg4Name = "MPEG-4 Video";
inline constexpr CLSID kMpeg4Encoder = com::MakeGuid("6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4C01");

template <CUnknown* (*Create)(IUnknown*, HRESULT*)>
IUnknown* Make(IUnknown* outer, HRESULT* result) {
  return graphtest::CreateFrom<Create>(outer, result);
}

class CodecTests : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    ASSERT_TRUE(SUCCEEDED(codecs::RegisterCompressors(true)));
    using namespace mediafilters;
    com::RegisterClass(CLSID_AudioTestFilter, &Make<CreateAudioTestSource>);
    com::RegisterClass(CLSID_VideoTestFilter, &Make<CreateVideoTestSource>);
    com::RegisterClass(CLSID_UntimedRenderer, &Make<CreateUntimedRenderer>);
    com::RegisterClass(CLSID_ColorConverter, &Make<CreateColorConverter>);
    formats = std::make_unique<CFormatTypes>();
    video = std::make_unique<CVideoCodecsInfo>();
    audio = std::make_unique<CAudioCodecsInfo>();
    ASSERT_EQ(CVideoCodecsInfo::sInfo, video.get());
    ASSERT_EQ(CAudioCodecsInfo::sInfo, audio.get());
  }
  void TearDown() override {
    audio.reset();
    video.reset();
    formats.reset();
  }

  CVideoCodecInfo* AddVideoCodec(const char* name) {
    CVideoCodecInfo* codec = video->Add(name, "");  // found in the category by its name
    codec->Activate(true);
    return codec;
  }

  // The "blocked" value of a codec in "codecs.ini"; -1 when it has none.
  static int Blocked(const char* name) {
    std::string path = UTestGuard::GetPath(UTestGuard::kCodecsFile);
    return std::stoi(CIniProfile::ReallyRead(path.c_str(), name, "blocked", "-1"));
  }
  static void SetBlocked(const char* name, bool blocked) {
    CIniProfile profile;
    UTestGuard::Open(profile, UTestGuard::kCodecsFile);
    ASSERT_TRUE(UTestGuard::Mark(profile, name, blocked));
  }

  win32::testing::TempHome home;
  std::unique_ptr<CFormatTypes> formats;
  std::unique_ptr<CVideoCodecsInfo> video;
  std::unique_ptr<CAudioCodecsInfo> audio;
};

}  // namespace codectest
