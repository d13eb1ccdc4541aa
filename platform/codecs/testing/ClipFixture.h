// Test helper: a suite whose generated clips live in one temporary folder,
// made once per suite and removed after it; Clip writes a clip the first
// time it is asked for and hands back its path afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/codecs/testing/ClipMaker.h"

namespace codecs::testing {

class ClipFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/lyra-codecs-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  static std::string Clip(const std::string& name, const ClipSpec& clipSpec) {
    const std::string path = (std::filesystem::path(dir_) / name).string();
    if (!std::filesystem::exists(path)) {
      std::string error;
      EXPECT_TRUE(WriteClip(path, clipSpec, &error)) << name << ": " << error;
    }
    return path;
  }
  // Broken files beside the good ones: an empty one and one of noise (named
  // as given, in the suite's folder), and of each good file a copy cut in its
  // header, one cut in the middle and one with noise over its middle third.
  static std::vector<std::string> BrokenFiles(const std::vector<std::string>& good, const std::string& emptyName,
                                              const std::string& noiseName) {
    std::mt19937 random(7);
    auto write = [](const std::string& path, const std::vector<char>& bytes) {
      std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    std::vector<std::string> bad;
    bad.push_back((std::filesystem::path(dir_) / emptyName).string());
    write(bad.back(), {});
    std::vector<char> garbage(65536);
    for (char& b : garbage) b = static_cast<char>(random());
    bad.push_back((std::filesystem::path(dir_) / noiseName).string());
    write(bad.back(), garbage);
    for (const std::string& path : good) {
      const std::string extension = std::filesystem::path(path).extension().string();
      std::ifstream in(path, std::ios::binary);
      std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (double part : {0.02, 0.5}) {  // cut in the header, cut in the middle
        bad.push_back(path + ".cut" + std::to_string(int(part * 100)) + extension);
        write(bad.back(), std::vector<char>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * part)));
      }
      std::vector<char> flipped = bytes;
      for (size_t i = flipped.size() / 3; i < 2 * flipped.size() / 3; ++i) flipped[i] = static_cast<char>(random());
      bad.push_back(path + ".noise" + extension);
      write(bad.back(), flipped);
    }
    return bad;
  }

  inline static std::string dir_;
};

}  // namespace codecs::testing
