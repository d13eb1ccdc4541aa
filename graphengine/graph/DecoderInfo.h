// The decoder preference lists: one ordered list of decoders for video and
// one for audio, with the crash guard per (decoder, media subtype) pair.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dshow/interfaces.h"

class CDecoderInfo {
 public:
  CDecoderInfo() = default;
  virtual ~CDecoderInfo() = default;

  int GetCodecCount() const { return static_cast<int>(mCodecs.size()); }
  GUID GetCodecId(int index) const;
  void AddDefaultCodec(const GUID& id, const char* name, bool isDmo);
  // False for a decoder not in the list or marked as having crashed for the
  // subtype; known tells whether the pair was tried before.
  bool UseDecoder(const GUID& id, const GUID& subtype, bool& isDmo, bool& known);
  void SetUseDecoder(const GUID& id, const GUID& subtype, bool survived);

 private:
  struct Item {
    GUID id;
    std::string name;
    bool isDmo;
  };
  std::vector<Item> mCodecs;
  std::map<std::pair<std::string, std::string>, int> mGuard;
};

class CVideoDecoderInfo : public CDecoderInfo {
 public:
  static CVideoDecoderInfo sDecoderInfo;
};

class CAudioDecoderInfo : public CDecoderInfo {
 public:
  static CAudioDecoderInfo sDecoderInfo;
};
