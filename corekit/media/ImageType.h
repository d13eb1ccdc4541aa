// Picture type of the image and snapshot outputs and of the image encoders.
#pragma once

#include <cstdint>

enum EImageType : int32_t {
  kImageBMP = 1000,
  kImageGIF = 1001,
  kImageJPG = 1002,
};
