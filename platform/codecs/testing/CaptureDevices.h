// Test helpers: capture devices without the hardware. A camera of the tests'
// own for the video capture source (three formats, pictures of a byte that
// counts up, one every 5 ms; Open serves as the source's device opener, the
// path "/dev/missing" fails as an absent camera), and a sound input: a
// generated ALSA configuration whose "hw:C,D" devices capture a stereo 16-bit
// tone from a file, listed by a stand-in proc/asound/pcm.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/codecs/filters/VideoCapture.h"
#include "platform/dshow/guids.h"

namespace codecs::testing {

inline constexpr REFERENCE_TIME k30 = 333333, k5 = 2000000;

class StandInCamera final : public CaptureDevice {
 public:
  StandInCamera() { last = this; }
  ~StandInCamera() override {
    if (last == this) last = nullptr;
  }

  static std::unique_ptr<CaptureDevice> Open(const std::string& path, HRESULT* result) {
    if (path == "/dev/missing") {
      *result = VFW_E_NO_CAPTURE_HARDWARE;
      return nullptr;
    }
    *result = S_OK;
    return std::make_unique<StandInCamera>();
  }

  const std::vector<CaptureFormat>& Formats() const override { return formats; }
  HRESULT Start(const CaptureFormat& format, REFERENCE_TIME frameTime) override {
    started = format;
    startedFrameTime = frameTime;
    return S_OK;
  }
  HRESULT Read(BYTE* buffer, LONG size, LONG* length, int) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    LONG need = CapturePictureSize(started);
    if (need > size) return E_FAIL;
    std::memset(buffer, ++count, static_cast<size_t>(need));
    *length = need;
    return S_OK;
  }
  void Stop() override {}

  std::vector<CaptureFormat> formats = {{MEDIASUBTYPE_YUY2, 640, 480, k30, k30},
                                        {MEDIASUBTYPE_YUY2, 320, 240, k30, k5},
                                        {MEDIASUBTYPE_RGB24, 320, 240, k30, k30}};
  CaptureFormat started{};
  REFERENCE_TIME startedFrameTime = 0;
  BYTE count = 0;
  // The camera opened last, while it lives.
  static inline StandInCamera* last = nullptr;
};

// Under `folder`: devices/proc/asound/pcm listing "hw:0,0" as `name`, the
// tone and the configuration; LYRA_DEVICE_ROOT and ALSA_CONFIG_PATH point at
// them until the object goes.
class ToneInput {
 public:
  ToneInput(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder / "devices/proc/asound");
    std::ofstream(folder / "devices/proc/asound/pcm") << "00-00: Test : " << name << " : capture 1\n";
    ::setenv("LYRA_DEVICE_ROOT", (folder / "devices").c_str(), 1);
    std::ofstream tone(folder / "tone.raw", std::ios::binary);
    for (int i = 0; i < 96000; ++i) {
      auto v = static_cast<int16_t>(8000 * std::sin(i * 0.05));
      tone.write(reinterpret_cast<const char*>(&v), 2).write(reinterpret_cast<const char*>(&v), 2);
    }
    tone.close();
    std::ofstream(folder / "asound.conf")
        << "pcm.hw {\n @args [ CARD DEV SUBDEV ]\n @args.CARD { type string }\n @args.DEV { type integer }\n"
        << " @args.SUBDEV { type integer default -1 }\n type file\n slave.pcm { type null }\n"
        << " file \"/dev/null\"\n infile \"" << (folder / "tone.raw").string() << "\"\n format \"raw\"\n}\n";
    ::setenv("ALSA_CONFIG_PATH", (folder / "asound.conf").c_str(), 1);
  }
  ToneInput(const ToneInput&) = delete;
  ToneInput& operator=(const ToneInput&) = delete;
  ~ToneInput() {
    ::unsetenv("LYRA_DEVICE_ROOT");
    ::unsetenv("ALSA_CONFIG_PATH");
  }
};

}  // namespace codecs::testing
