// The audio codec entry and the tree of settings it accepts: sample rates,
// under each the channel counts, under each the sample sizes, under each the
// bitrates with their block alignment.
#pragma once

#include "graphengine/catalog/CodecInfo.h"

// Lowest level of the tree: one bitrate and the block alignment that belongs to it. It has no
// children, and its parent list finds and sorts it by the bitrate alone.
class CAudioCodecBitrate : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("abra");
  // Has the same value as kType but serves another purpose: kType identifies the class, this one
  // goes to the property macro.
  static constexpr LONG kBitrateChanged = FourCC("abra");
  // Differs from kBitrateChanged, so the two properties of this class keep separate codes.
  static constexpr LONG kBlockAlignChanged = FourCC("abrb");

  CAudioCodecBitrate();
  CAudioCodecBitrate(const CAudioCodecBitrate& other);
  CAudioCodecBitrate& operator=(const CAudioCodecBitrate& other);
  ~CAudioCodecBitrate() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // SetBitrate, which the parent's Add calls, comes from this macro; the getters are written out
  // by hand below.
  DECLARE_CATALOG_PROPERTY(Bitrate, ULONG);
  DECLARE_CATALOG_PROPERTY(BlockAlign, USHORT);
  ULONG GetBitrate() const { return mBitrate; }
  USHORT GetBlockAlign() const { return mBlockAlign; }

 protected:
  // Storage names of the two values. Data already saved under them is looked up by the same text,
  // so renaming one cuts a keyed storage off from its old values.
  static constexpr const char* kBitrateTag = "bitrate";
  static constexpr const char* kBlockAlignTag = "block align";

  // Key of the node: AscendingBitrate sorts by it and Find compares it.
  ULONG mBitrate;
  // Plain payload that no search looks at; AddSetting overwrites it.
  USHORT mBlockAlign;
};

// One sample size and the bitrates available at that size. It is the level where the final bitrate
// is chosen, either from a quality or from a wanted bitrate.
class CAudioCodecBitsPerSample : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("acbs");
  static constexpr LONG kBitsPerSampleChanged = FourCC("acbs");

  CAudioCodecBitsPerSample();
  CAudioCodecBitsPerSample(const CAudioCodecBitsPerSample& other);
  CAudioCodecBitsPerSample& operator=(const CAudioCodecBitsPerSample& other);
  ~CAudioCodecBitsPerSample() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(BitsPerSample, USHORT);
  USHORT GetBitsPerSample() const { return mBitsPerSample; }

  // Valid indexes for GetBitrate run from 0 to this count minus 1, in list order.
  int GetBitrateCount() const { return mBitrates.GetItemCount(); }
  CAudioCodecBitrate* GetBitrate(int index) const { return mBitrates.Item<CAudioCodecBitrate>(index); }
  int GetBitrateIndex(CAudioCodecBitrate* bitrate) const { return mBitrates.GetIndex(bitrate); }
  // Inserts in order; false (caller keeps it) for a bitrate already listed.
  bool AddBitrate(CAudioCodecBitrate* bitrate);
  void RemoveBitrate(CAudioCodecBitrate* bitrate);
  // Null when this exact bitrate is not listed.
  CAudioCodecBitrate* Find(ULONG bitrate) const;
  // Returns the listed node or a new one, and null if the list refuses it. The list keeps the
  // node, so the caller must not delete it.
  CAudioCodecBitrate* Add(ULONG bitrate);
  CAudioCodecBitrate* AddSetting(ULONG bitrate, USHORT blockAlign);
  // The bitrate for a quality of 0 to 100 between the smallest and the largest.
  ULONG FindBestFit(BYTE quality) const;
  // Nearest listed bitrate in either direction, so the result may be higher than the one asked
  // for; 0 for an empty list.
  ULONG FindBestFitBitrate(ULONG bitrate) const;
  // Never returns more than the bitrate asked for; 0 when no listed one is that low.
  ULONG FindBestFitBelow(ULONG bitrate) const;

 protected:
  static constexpr const char* kBitsPerSampleTag = "bits per sample";
  // Tag for both forms of the list, nodes and the older plain numbers, which is why LoadSelf can
  // try it twice.
  static constexpr const char* kBitratesTag = "bitrates";

  USHORT mBitsPerSample;
  // Built with AscendingBitrate, so the searches meet the lower of two equally near bitrates
  // first.
  CCatalogList mBitrates;
};

// One channel count and the sample sizes available with it.
class CAudioCodecChannel : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("acch");
  static constexpr LONG kChannelChanged = FourCC("acch");

  CAudioCodecChannel();
  CAudioCodecChannel(const CAudioCodecChannel& other);
  CAudioCodecChannel& operator=(const CAudioCodecChannel& other);
  ~CAudioCodecChannel() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(Channel, USHORT);
  USHORT GetChannel() const { return mChannel; }

  int GetBitsPerSampleCount() const { return mBitsPerSample.GetItemCount(); }
  CAudioCodecBitsPerSample* GetBitsPerSample(int index) const {
    return mBitsPerSample.Item<CAudioCodecBitsPerSample>(index);
  }
  int GetBitsPerSampleIndex(CAudioCodecBitsPerSample* node) const { return mBitsPerSample.GetIndex(node); }
  // False when the list refuses the node, which then stays with the caller.
  bool AddBitsPerSample(CAudioCodecBitsPerSample* node);
  void RemoveBitsPerSample(CAudioCodecBitsPerSample* node);
  CAudioCodecBitsPerSample* Find(USHORT bitsPerSample) const;
  CAudioCodecBitsPerSample* Add(USHORT bitsPerSample);
  CAudioCodecBitrate* AddSetting(USHORT bitsPerSample, ULONG bitrate, USHORT blockAlign);
  // The FindBestFit overloads change their reference arguments to the values chosen. Pass copies
  // if the wanted values are needed afterwards.
  CAudioCodecBitsPerSample* FindBestFit(USHORT& bitsPerSample) const;
  CAudioCodecBitsPerSample* FindBestFit(USHORT& bitsPerSample, ULONG& bitrate) const;
  CAudioCodecBitsPerSample* FindBestFit(USHORT& bitsPerSample, ULONG& bitrate, BYTE quality) const;

 protected:
  static constexpr const char* kChannelTag = "channel";
  // Names the list of sample sizes here, while the same text in CAudioCodecBitsPerSample names a
  // single number one level down.
  static constexpr const char* kBitsPerSampleTag = "bits per sample";

  USHORT mChannel;
  // A list of nodes, unlike the USHORT of the same name in CAudioCodecBitsPerSample.
  CCatalogList mBitsPerSample;
};

// One sample rate and the channel counts available at it. CAudioCodecInfo holds these nodes
// directly, and the UCatalog helpers work on lists of them.
class CAudioCodecSampleRate : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("acsa");
  static constexpr LONG kSampleRateChanged = FourCC("acsa");

  CAudioCodecSampleRate();
  CAudioCodecSampleRate(const CAudioCodecSampleRate& other);
  CAudioCodecSampleRate& operator=(const CAudioCodecSampleRate& other);
  ~CAudioCodecSampleRate() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(SampleRate, ULONG);
  ULONG GetSampleRate() const { return mSampleRate; }

  int GetChannelCount() const { return mChannels.GetItemCount(); }
  CAudioCodecChannel* GetChannel(int index) const { return mChannels.Item<CAudioCodecChannel>(index); }
  int GetChannelIndex(CAudioCodecChannel* node) const { return mChannels.GetIndex(node); }
  bool AddChannel(CAudioCodecChannel* node);
  void RemoveChannel(CAudioCodecChannel* node);
  CAudioCodecChannel* Find(USHORT channels) const;
  CAudioCodecChannel* Add(USHORT channels);
  CAudioCodecBitrate* AddSetting(USHORT channels, USHORT bitsPerSample, ULONG bitrate, USHORT blockAlign);
  CAudioCodecChannel* FindBestFit(USHORT& channels) const;
  // Returns the channel node, not the lowest node reached; the values chosen further down come
  // back through the arguments.
  CAudioCodecChannel* FindBestFit(USHORT& channels, USHORT& bitsPerSample, ULONG& bitrate) const;
  CAudioCodecChannel* FindBestFit(USHORT& channels, USHORT& bitsPerSample, ULONG& bitrate, BYTE quality) const;

 protected:
  static constexpr const char* kSampleRateTag = "sample rate";
  static constexpr const char* kChannelsTag = "channels";

  // In Hz, 48000 until set; the key by which the owning list finds the node.
  ULONG mSampleRate;
  CCatalogList mChannels;
};

// A codec entry with the root of the settings tree. Callers normally work from here, giving a full
// format to AddSetting or FindBestFit, which pass it down through the levels.
class CAudioCodecInfo : public CCodecInfo {
 public:
  static constexpr LONG kType = FourCC("acif");

  CAudioCodecInfo();
  CAudioCodecInfo(const CAudioCodecInfo& other);
  CAudioCodecInfo& operator=(const CAudioCodecInfo& other);
  ~CAudioCodecInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  using CCodecInfo::Find;
  int GetSampleRateCount() const { return mSampleRates.GetItemCount(); }
  CAudioCodecSampleRate* GetSampleRate(int index) const { return mSampleRates.Item<CAudioCodecSampleRate>(index); }
  bool AddSampleRate(CAudioCodecSampleRate* node);
  void RemoveSampleRate(CAudioCodecSampleRate* node);
  // Declaring this Find would hide the Find overloads of CCodecInfo; the using declaration above
  // keeps them callable.
  CAudioCodecSampleRate* Find(ULONG sampleRate) const;
  CAudioCodecSampleRate* Add(ULONG sampleRate);
  // Adds the missing nodes of the path and sets the bitrate's block alignment.
  CAudioCodecBitrate* AddSetting(ULONG sampleRate, USHORT channels, USHORT bitsPerSample, ULONG bitrate,
                                 USHORT blockAlign);
  CAudioCodecSampleRate* FindBestFit(ULONG& sampleRate) const;
  // Null only when no sample rate is listed, and then no argument is changed. A result that is not
  // null does not prove that the lower levels had entries.
  CAudioCodecSampleRate* FindBestFit(ULONG& sampleRate, USHORT& channels, USHORT& bitsPerSample, ULONG& bitrate) const;
  CAudioCodecSampleRate* FindBestFit(ULONG& sampleRate, USHORT& channels, USHORT& bitsPerSample, ULONG& bitrate,
                                     BYTE quality) const;
  // Gives out the list itself, not a copy, in the type that the UCatalog helpers take; changes
  // made through it change this codec entry.
  CPersistList& GetSampleRates() { return mSampleRates; }

 protected:
  static constexpr const char* kSampleRatesTag = "sample rates";

  CCatalogList mSampleRates;
};

// A plain audio format.
class CAudioCompressorSetting {
 public:
  CAudioCompressorSetting() = default;
  CAudioCompressorSetting(const CAudioCompressorSetting&) = default;
  CAudioCompressorSetting& operator=(const CAudioCompressorSetting&) = default;
  // Virtual, so a derived setting can be deleted through a pointer to this class.
  virtual ~CAudioCompressorSetting();

  void SetSampleRate(ULONG value) { mSampleRate = value; }
  ULONG GetSampleRate() const { return mSampleRate; }
  void SetChannelCount(USHORT value) { mChannelCount = value; }
  USHORT GetChannelCount() const { return mChannelCount; }
  void SetBitsPerSample(USHORT value) { mBitsPerSample = value; }
  USHORT GetBitsPerSample() const { return mBitsPerSample; }
  void SetBitrate(ULONG value) { mBitrate = value; }
  ULONG GetBitrate() const { return mBitrate; }
  void SetBlockSize(USHORT value) { mBlockSize = value; }
  USHORT GetBlockSize() const { return mBlockSize; }

  // DV takes 32000, 44100 or 48000 Hz stereo 16-bit; other formats take all.
  bool IsCompatibleWith(ESplitterType type) const;

 private:
  // These defaults describe 22050 Hz, stereo, 16 bits, which IsCompatibleWith refuses for
  // kSplitterDv because of the rate.
  ULONG mSampleRate = 22050;
  USHORT mChannelCount = 2;
  USHORT mBitsPerSample = 16;
  // Stays 0 until set; nothing here derives it from the rate, channels and sample size.
  ULONG mBitrate = 0;
  USHORT mBlockSize = 0;
};

namespace UCatalog {
// Adds an audio setting (block alignment 0) under a list of sample-rate nodes
// kept in the order added.
CAudioCodecBitrate* AddAudioSetting(CPersistList& sampleRates, ULONG sampleRate, USHORT channels, USHORT bitsPerSample,
                                    ULONG bitrate, USHORT blockAlign);
// Looks for the exact rate and returns null if it is absent; the list is not changed.
CAudioCodecSampleRate* FindSampleRate(const CPersistList& sampleRates, ULONG sampleRate);
// FindSampleRate, or a new node added to the list.
CAudioCodecSampleRate* AddSampleRate(CPersistList& sampleRates, ULONG sampleRate);
}  // namespace UCatalog
