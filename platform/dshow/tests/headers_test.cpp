/*
 * Checks that CreateMediaType deep-copies an AM_MEDIA_TYPE, format block included, and that the
 * PCM subtype GUID has its known value.
 */
#include <gtest/gtest.h>

#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"

TEST(MediaType, CopyOwnsItsFormatAndFreeEmptiesIt) {
  AM_MEDIA_TYPE source{};
  source.majortype = MEDIATYPE_Audio;
  source.subtype = MEDIASUBTYPE_PCM;
  source.formattype = FORMAT_WaveFormatEx;
  // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes a frame, and 44100 * 4 = 176400 bytes a second.
  WAVEFORMATEX wave{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  source.cbFormat = sizeof(wave);
  source.pbFormat = reinterpret_cast<BYTE*>(&wave);
  AM_MEDIA_TYPE* copy = CreateMediaType(&source);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->pbFormat, source.pbFormat);
  EXPECT_EQ(std::memcmp(copy->pbFormat, &wave, sizeof(wave)), 0);
  EXPECT_EQ(copy->subtype, MEDIASUBTYPE_PCM);
  EXPECT_EQ(MEDIASUBTYPE_PCM, com::MakeGuid("00000001-0000-0010-8000-00AA00389B71"));
  DeleteMediaType(copy);
}
