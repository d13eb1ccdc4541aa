// The codec lists of one output format of a back-end that does not go through
// the installed compressors (QuickTime, the ffmpeg writers), built from fixed
// tables; each entry's format is the back-end's own codec number.
#pragma once

#include "corekit/persist/PointerList.h"
#include "graphengine/catalog/CodecsInfo.h"

class CThirdPartyFormat {
 public:
  CThirdPartyFormat();
  CThirdPartyFormat(const CThirdPartyFormat& other);
  CThirdPartyFormat& operator=(const CThirdPartyFormat& other);
  virtual ~CThirdPartyFormat();

  void SetSplitterType(ESplitterType type) { mSplitterType = type; }
  ESplitterType GetSplitterType() const { return mSplitterType; }

  // The entry listed under both names, or a new one, with the values set.
  CVideoCodecInfo* AddVideoCodec(const char* displayName, const char* deviceName, ULONG format, USHORT blockSize,
                                 LONG encoderControl);
  CAudioCodecInfo* AddAudioCodec(const char* displayName, const char* deviceName, ULONG format);
  // Then a setting per rate of the common rates, mono before stereo, by ratio.
  CAudioCodecInfo* AddAudioCodec(const char* displayName, const char* deviceName, ULONG format, USHORT bits,
                                 USHORT ratio);
  // Then the AAC bitrate table at the bits given.
  CAudioCodecInfo* AddAacAudioCodec(const char* displayName, const char* deviceName, ULONG format, USHORT bits);
  CAudioCodecInfo* AddMp3AudioCodec(const char* displayName, const char* deviceName, ULONG format, USHORT bits);
  // Then the MPEG audio layer 2 table (16-bit stereo; the bits are not used).
  CAudioCodecInfo* AddMp2AudioCodec(const char* displayName, const char* deviceName, ULONG format, USHORT bits);
  // The bitrate (bits, or 16 for 0) x channels x rate / ratio; nothing for a
  // null entry or a ratio of 0.
  static void AddAudioSetting(CAudioCodecInfo* codec, ULONG sampleRate, USHORT channels, USHORT bits, USHORT ratio);

  int GetVideoCodecCount() const { return mVideoCodecs.GetCodecInfoCount(); }
  CVideoCodecInfo* GetVideoCodec(int index) const;
  const char* GetVideoCodecName(int index) const;
  CVideoCodecInfo* FindVideoCodec(ULONG format) const;
  const char* GetVideoCodecNameByFormat(ULONG format) const;
  // 0 for a null name or no entry of exactly that display name.
  ULONG GetVideoCodecFormatByName(const char* name) const;

  int GetAudioCodecCount() const { return mAudioCodecs.GetCodecInfoCount(); }
  CAudioCodecInfo* GetAudioCodec(int index) const;
  const char* GetAudioCodecName(int index) const;
  CAudioCodecInfo* FindAudioCodec(ULONG format) const;
  const char* GetAudioCodecNameByFormat(ULONG format) const;
  ULONG GetAudioCodecFormatByName(const char* name) const;

  CVideoCodecsInfo& GetVideoCodecs() { return mVideoCodecs; }
  CAudioCodecsInfo& GetAudioCodecs() { return mAudioCodecs; }

 protected:
  ESplitterType mSplitterType;
  CVideoCodecsInfo mVideoCodecs;
  CAudioCodecsInfo mAudioCodecs;
};

// An ffmpeg output format: the lists with the format's short name.
class CffMpegFormat : public CThirdPartyFormat {
 public:
  void SetFormatText(const char* text) { mFormatText = text; }
  const CString& GetFormatText() const { return mFormatText; }

 private:
  CString mFormatText;
};

// The eight ffmpeg output formats, built at construction.
class StffMpegLoader {
 public:
  static StffMpegLoader* sLoader;

  StffMpegLoader();
  StffMpegLoader(const StffMpegLoader&) = delete;
  StffMpegLoader& operator=(const StffMpegLoader&) = delete;
  virtual ~StffMpegLoader();

  void Load();
  void Reset();

  int GetFormatCount() const { return mFormats.GetItemCount(); }
  CffMpegFormat* GetFormat(int index) const { return static_cast<CffMpegFormat*>(mFormats.GetAt(index)); }
  // The first format of the type, or null.
  CffMpegFormat* GetSplitterCodecs(ESplitterType type) const;
  // The first format with exactly that short name, or null.
  CffMpegFormat* GetFormatTextCodecs(const char* text) const;

 private:
  CPointerList mFormats;
};
