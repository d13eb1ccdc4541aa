/*
 * Keeps the audio formats a codec accepts as a four-level tree and answers two questions about it:
 * is an exact value listed, and which listed value lies nearest to a wanted one. AddSetting starts
 * at the sample rates and goes down one level per call, creating the nodes that are absent.
 * FindBestFit takes the same path but settles each level before it looks at the next, and writes
 * the chosen values back into its reference arguments. Both rest on a few shared templates that
 * read a level's key through small getters. A node saves its own values before its list of
 * children and loads them in the same order.
 */
#include "graphengine/catalog/AudioCodecInfo.h"

#include <algorithm>
#include <cstdint>

#include "corekit/persist/PersistStorage.h"

namespace {

// Takes 64-bit values so that two ULONGs can be subtracted either way round; 64000 - 128000 in
// unsigned arithmetic would wrap to a huge number instead of giving a distance of 64000.
int64_t Distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

// The first node of smallest distance to the wanted value on one level; its
// value is written into the argument. Null (argument kept) for an empty level.
template <typename Node, typename Value, typename Get>
Node* Nearest(const CCatalogList& list, Value& wanted, Get get) {
  // The null test in the loop lets the first node win whatever its distance, so bestDistance needs
  // no special starting value.
  Node* best = nullptr;
  int64_t bestDistance = 0;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    Node* node = list.Item<Node>(i);
    int64_t distance = Distance(static_cast<int64_t>(get(node)), static_cast<int64_t>(wanted));
    // The strict comparison keeps the earlier of two equally near nodes. With 44100 and 48000
    // listed and 46050 wanted, both are 1950 away and 44100 stays.
    if (!best || distance < bestDistance) {
      best = node;
      bestDistance = distance;
    }
  }
  // Written only after the loop, because every distance must be measured from the value the caller
  // asked for.
  if (best) wanted = get(best);
  return best;
}

// Returns the first node whose key equals the value exactly, or null. The cast is unchecked, so
// the list must hold nothing but Node objects.
template <typename Node, typename Value, typename Get>
Node* FindValue(const CPersistList& list, Value value, Get get) {
  for (int i = 0; i < list.GetItemCount(); ++i) {
    Node* node = static_cast<Node*>(list.GetAt(i));
    if (get(node) == value) return node;
  }
  return nullptr;
}

// Finds the node of the value or adds a new one; null when the list refuses it.
template <typename Node, typename Value, typename Set>
Node* FindOrAdd(CPersistList& list, Node* found, Value value, Set set) {
  // An existing node is returned untouched, so its other fields and its children keep what they
  // held.
  if (found) return found;
  // The value goes in before the node joins the list, because a sorted list compares nodes by it.
  // A node added first would be placed by its constructor's default, such as 16 bits or 48000 Hz.
  Node* node = new Node;
  set(node, value);
  if (list.Add(node) < 0) {
    // A refused node is still owned here and would leak if it were not deleted.
    delete node;
    return nullptr;
  }
  return node;
}

// Gives a full three-way result, where 0 marks two equal bitrates. Comparing instead of
// subtracting avoids both the wrap of unsigned values and the narrowing to int.
int AscendingBitrate(const void* a, const void* b) {
  ULONG x = CatalogItem<CAudioCodecBitrate>(a)->GetBitrate();
  ULONG y = CatalogItem<CAudioCodecBitrate>(b)->GetBitrate();
  return x == y ? 0 : (x < y ? -1 : 1);
}

// Tells UCatalog::After only whether a is smaller than b, so equal and larger values look alike to
// it. Unlike AscendingBitrate, this comparison has no separate result for a tie; the same holds
// for the channel and sample-rate comparisons.
int AscendingBitsPerSample(const void* a, const void* b) {
  return UCatalog::After(CatalogItem<CAudioCodecBitsPerSample>(a)->GetBitsPerSample() <
                         CatalogItem<CAudioCodecBitsPerSample>(b)->GetBitsPerSample());
}

int AscendingChannel(const void* a, const void* b) {
  return UCatalog::After(CatalogItem<CAudioCodecChannel>(a)->GetChannel() <
                         CatalogItem<CAudioCodecChannel>(b)->GetChannel());
}

int AscendingSampleRate(const void* a, const void* b) {
  return UCatalog::After(CatalogItem<CAudioCodecSampleRate>(a)->GetSampleRate() <
                         CatalogItem<CAudioCodecSampleRate>(b)->GetSampleRate());
}

// Key getters for FindValue and Nearest. Each returns the same type as the argument that Nearest
// writes back, so the chosen value is stored without narrowing.
auto BitrateOf = [](const CAudioCodecBitrate* n) { return n->GetBitrate(); };
auto BitsOf = [](const CAudioCodecBitsPerSample* n) { return n->GetBitsPerSample(); };
auto ChannelOf = [](const CAudioCodecChannel* n) { return n->GetChannel(); };
auto RateOf = [](const CAudioCodecSampleRate* n) { return n->GetSampleRate(); };

}  // namespace

// CAudioCodecBitrate

IMPLEMENT_DATA_CLASS(CAudioCodecBitrate, kType)

CAudioCodecBitrate::CAudioCodecBitrate() : mBitrate(0), mBlockAlign(0) {}

CAudioCodecBitrate::CAudioCodecBitrate(const CAudioCodecBitrate& other)
    : CPersistObject(other), mBitrate(other.mBitrate), mBlockAlign(other.mBlockAlign) {}

CAudioCodecBitrate& CAudioCodecBitrate::operator=(const CAudioCodecBitrate& other) {
  CPersistObject::operator=(other);
  mBitrate = other.mBitrate;
  mBlockAlign = other.mBlockAlign;
  return *this;
}

CAudioCodecBitrate::~CAudioCodecBitrate() = default;

IMPLEMENT_CATALOG_PROPERTY(CAudioCodecBitrate, Bitrate, ULONG, mBitrate, kBitrateChanged)
IMPLEMENT_CATALOG_PROPERTY(CAudioCodecBitrate, BlockAlign, USHORT, mBlockAlign, kBlockAlignChanged)

void CAudioCodecBitrate::SaveSelf(const char* key, CPersistStorage& storage) {
  // The base part, the bitrate and the block alignment go out in the order LoadSelf reads them. A
  // sequential storage depends on that order, so a change here needs the same change there.
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kBitrateTag, mBitrate);
  storage.Save(kBlockAlignTag, mBlockAlign);
}

void CAudioCodecBitrate::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Loads straight into the members and so bypasses the property setters.
  storage.Load(kBitrateTag, mBitrate);
  storage.Load(kBlockAlignTag, mBlockAlign);
}

// CAudioCodecBitsPerSample

IMPLEMENT_DATA_CLASS(CAudioCodecBitsPerSample, kType)

CAudioCodecBitsPerSample::CAudioCodecBitsPerSample()
    : mBitsPerSample(16), mBitrates(CAudioCodecBitrate::kType, &AscendingBitrate) {}

CAudioCodecBitsPerSample::CAudioCodecBitsPerSample(const CAudioCodecBitsPerSample& other)
    : CPersistObject(other), mBitsPerSample(other.mBitsPerSample), mBitrates(other.mBitrates) {}

CAudioCodecBitsPerSample& CAudioCodecBitsPerSample::operator=(const CAudioCodecBitsPerSample& other) {
  CPersistObject::operator=(other);
  mBitsPerSample = other.mBitsPerSample;
  mBitrates = other.mBitrates;
  return *this;
}

CAudioCodecBitsPerSample::~CAudioCodecBitsPerSample() = default;

IMPLEMENT_CATALOG_PROPERTY(CAudioCodecBitsPerSample, BitsPerSample, USHORT, mBitsPerSample, kBitsPerSampleChanged)

bool CAudioCodecBitsPerSample::AddBitrate(CAudioCodecBitrate* bitrate) { return mBitrates.Add(bitrate) >= 0; }
void CAudioCodecBitsPerSample::RemoveBitrate(CAudioCodecBitrate* bitrate) { mBitrates.Remove(bitrate); }

// Exact match only; FindBestFitBitrate is the one that accepts a near value.
CAudioCodecBitrate* CAudioCodecBitsPerSample::Find(ULONG bitrate) const {
  return FindValue<CAudioCodecBitrate>(mBitrates, bitrate, BitrateOf);
}

// Gives the node of this bitrate, whether new or already listed. A new one starts with a block
// alignment of 0; null means that the list refused it.
CAudioCodecBitrate* CAudioCodecBitsPerSample::Add(ULONG bitrate) {
  return FindOrAdd(mBitrates, Find(bitrate), bitrate, [](CAudioCodecBitrate* n, ULONG v) { n->SetBitrate(v); });
}

CAudioCodecBitrate* CAudioCodecBitsPerSample::AddSetting(ULONG bitrate, USHORT blockAlign) {
  CAudioCodecBitrate* node = Add(bitrate);
  // Also applies to a node that was already there: adding 128000 with alignment 4 and then 128000
  // with alignment 8 leaves one node, with 8.
  if (node) node->SetBlockAlign(blockAlign);
  return node;
}

// Maps the quality linearly onto the range of listed bitrates, then snaps to a listed one. With
// 64000, 128000 and 320000 and a quality of 50, the range is 256000, the offset 128000 and the
// target 192000; 128000 is 64000 away and the others 128000, so 128000 is returned. An empty list
// gives 0.
ULONG CAudioCodecBitsPerSample::FindBestFit(BYTE quality) const {
  int count = GetBitrateCount();
  if (count == 0) return 0;
  // Both ends are searched for, not taken from the first and last entries, so the range does not
  // depend on the order of the list.
  ULONG smallest = GetBitrate(0)->GetBitrate();
  ULONG largest = smallest;
  for (int i = 1; i < count; ++i) {
    ULONG b = GetBitrate(i)->GetBitrate();
    if (b < smallest) smallest = b;
    if (b > largest) largest = b;
  }
  // Wide enough that no range of bitrates wraps around; a quality above 100
  // aims at the largest bitrate.
  uint64_t product = static_cast<uint64_t>(largest - smallest) * quality;
  // Adding 0.5 makes the later cast round to the nearest whole number. The cap matters for a
  // quality above 100: at 255 the offset would be about two and a half times the range.
  double offset = std::min(static_cast<double>(product) * 0.01 + 0.5, static_cast<double>(largest - smallest));
  // The capped offset keeps the sum from passing the largest bitrate, so it fits a ULONG.
  ULONG target = smallest + static_cast<ULONG>(offset);
  // The bitrate nearest to the target, the first of equally near ones; a
  // bitrate of 0 counts like any other here.
  Nearest<CAudioCodecBitrate>(mBitrates, target, BitrateOf);
  // Nearest has replaced the computed target with a listed bitrate. The list is not empty here, so
  // the result is never a value in between.
  return target;
}

// Finds the nearest bitrate but lets a leading 0 give way to whatever follows it. With 0, 64000
// and 128000 listed and 10000 wanted, 0 is nearest at first, 64000 then replaces it although it is
// 54000 away, and 128000 is farther still, so 64000 is returned. Nearest would have answered 0.
ULONG CAudioCodecBitsPerSample::FindBestFitBitrate(ULONG bitrate) const {
  const CAudioCodecBitrate* best = nullptr;
  int64_t bestDistance = 0;
  for (int i = 0; i < GetBitrateCount(); ++i) {
    const CAudioCodecBitrate* node = GetBitrate(i);
    int64_t distance = Distance(node->GetBitrate(), bitrate);
    // A bitrate of 0 is kept only while no other one follows it.
    if (!best || distance < bestDistance || best->GetBitrate() == 0) {
      best = node;
      bestDistance = distance;
    }
  }
  // An empty list and a list holding nothing but 0 both give 0, so the caller cannot tell them
  // apart by the result.
  return best ? best->GetBitrate() : 0;
}

// Finds the largest listed bitrate that does not exceed the limit. With 64000, 128000 and 192000
// listed, a limit of 150000 gives 128000, and a limit of 32000 gives 0 because nothing qualifies.
ULONG CAudioCodecBitsPerSample::FindBestFitBelow(ULONG bitrate) const {
  const CAudioCodecBitrate* best = nullptr;
  int64_t bestDistance = 0;
  for (int i = 0; i < GetBitrateCount(); ++i) {
    const CAudioCodecBitrate* node = GetBitrate(i);
    // A bitrate equal to the limit passes. Since no candidate lies above the limit, the smallest
    // distance belongs to the largest candidate.
    if (node->GetBitrate() > bitrate) continue;
    int64_t distance = Distance(node->GetBitrate(), bitrate);
    if (!best || distance < bestDistance || best->GetBitrate() == 0) {
      best = node;
      bestDistance = distance;
    }
  }
  return best ? best->GetBitrate() : 0;
}

void CAudioCodecBitsPerSample::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kBitsPerSampleTag, mBitsPerSample);
  mBitrates.Save(kBitratesTag, storage);
}

void CAudioCodecBitsPerSample::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kBitsPerSampleTag, mBitsPerSample);
  mBitrates.Load(kBitratesTag, storage);
  // The older cache form kept the bitrates as plain numbers. Only a keyed
  // storage can read the same element a second time; in a stream the bytes
  // that follow belong to the next value.
  if (mBitrates.GetItemCount() == 0 && !storage.IsSequential()) {
    CPersistValueList values;
    // Reads the element of the same tag again, this time as a list of numbers in place of nodes.
    values.Load(kBitratesTag, storage);
    // Going through AddSetting merges repeated numbers into one node. A plain number carries no
    // block alignment, hence the 0.
    for (int i = 0; i < values.GetItemCount(); ++i) AddSetting(static_cast<ULONG>(values.GetAt(i)), 0);
  }
}

// CAudioCodecChannel

IMPLEMENT_DATA_CLASS(CAudioCodecChannel, kType)

CAudioCodecChannel::CAudioCodecChannel()
    : mChannel(16), mBitsPerSample(CAudioCodecBitsPerSample::kType, &AscendingBitsPerSample) {}

CAudioCodecChannel::CAudioCodecChannel(const CAudioCodecChannel& other)
    : CPersistObject(other), mChannel(other.mChannel), mBitsPerSample(other.mBitsPerSample) {}

CAudioCodecChannel& CAudioCodecChannel::operator=(const CAudioCodecChannel& other) {
  CPersistObject::operator=(other);
  mChannel = other.mChannel;
  mBitsPerSample = other.mBitsPerSample;
  return *this;
}

CAudioCodecChannel::~CAudioCodecChannel() = default;

IMPLEMENT_CATALOG_PROPERTY(CAudioCodecChannel, Channel, USHORT, mChannel, kChannelChanged)

bool CAudioCodecChannel::AddBitsPerSample(CAudioCodecBitsPerSample* node) { return mBitsPerSample.Add(node) >= 0; }
void CAudioCodecChannel::RemoveBitsPerSample(CAudioCodecBitsPerSample* node) { mBitsPerSample.Remove(node); }

CAudioCodecBitsPerSample* CAudioCodecChannel::Find(USHORT bitsPerSample) const {
  return FindValue<CAudioCodecBitsPerSample>(mBitsPerSample, bitsPerSample, BitsOf);
}

// Reuses the node of this sample size if there is one, so its bitrates survive; a new node starts
// with none.
CAudioCodecBitsPerSample* CAudioCodecChannel::Add(USHORT bitsPerSample) {
  return FindOrAdd(mBitsPerSample, Find(bitsPerSample), bitsPerSample,
                   [](CAudioCodecBitsPerSample* n, USHORT v) { n->SetBitsPerSample(v); });
}

// Finds or adds the sample size, then lets that node take the bitrate. If the bitrate is refused
// the result is null, yet a sample size added on the way stays listed.
CAudioCodecBitrate* CAudioCodecChannel::AddSetting(USHORT bitsPerSample, ULONG bitrate, USHORT blockAlign) {
  CAudioCodecBitsPerSample* node = Add(bitsPerSample);
  return node ? node->AddSetting(bitrate, blockAlign) : nullptr;
}

// The argument carries the wanted size in and the chosen one out. With 16 and 24 listed in that
// order, 20 is equally far from both and becomes 16. An empty list returns null and leaves the
// argument alone.
CAudioCodecBitsPerSample* CAudioCodecChannel::FindBestFit(USHORT& bitsPerSample) const {
  return Nearest<CAudioCodecBitsPerSample>(mBitsPerSample, bitsPerSample, BitsOf);
}

// Settles the sample size first and then looks only at the bitrates under it. If 16 bits lists
// just 64000 and 24 bits lists 256000, a request for 16 bits at 256000 ends at 16 bits and 64000.
CAudioCodecBitsPerSample* CAudioCodecChannel::FindBestFit(USHORT& bitsPerSample, ULONG& bitrate) const {
  CAudioCodecBitsPerSample* node = FindBestFit(bitsPerSample);
  // A node without bitrates turns this into 0, while a missing node leaves the caller's bitrate as
  // it was.
  if (node) bitrate = node->FindBestFitBitrate(bitrate);
  return node;
}

// The incoming bitrate is not looked at; the quality alone picks among the bitrates of the chosen
// sample size.
CAudioCodecBitsPerSample* CAudioCodecChannel::FindBestFit(USHORT& bitsPerSample, ULONG& bitrate, BYTE quality) const {
  CAudioCodecBitsPerSample* node = FindBestFit(bitsPerSample);
  if (node) bitrate = node->FindBestFit(quality);
  return node;
}

void CAudioCodecChannel::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kChannelTag, mChannel);
  mBitsPerSample.Save(kBitsPerSampleTag, storage);
}

void CAudioCodecChannel::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kChannelTag, mChannel);
  mBitsPerSample.Load(kBitsPerSampleTag, storage);
}

// CAudioCodecSampleRate

IMPLEMENT_DATA_CLASS(CAudioCodecSampleRate, kType)

CAudioCodecSampleRate::CAudioCodecSampleRate()
    : mSampleRate(48000), mChannels(CAudioCodecChannel::kType, &AscendingChannel) {}

CAudioCodecSampleRate::CAudioCodecSampleRate(const CAudioCodecSampleRate& other)
    : CPersistObject(other), mSampleRate(other.mSampleRate), mChannels(other.mChannels) {}

CAudioCodecSampleRate& CAudioCodecSampleRate::operator=(const CAudioCodecSampleRate& other) {
  CPersistObject::operator=(other);
  mSampleRate = other.mSampleRate;
  mChannels = other.mChannels;
  return *this;
}

CAudioCodecSampleRate::~CAudioCodecSampleRate() = default;

IMPLEMENT_CATALOG_PROPERTY(CAudioCodecSampleRate, SampleRate, ULONG, mSampleRate, kSampleRateChanged)

bool CAudioCodecSampleRate::AddChannel(CAudioCodecChannel* node) { return mChannels.Add(node) >= 0; }
void CAudioCodecSampleRate::RemoveChannel(CAudioCodecChannel* node) { mChannels.Remove(node); }

CAudioCodecChannel* CAudioCodecSampleRate::Find(USHORT channels) const {
  return FindValue<CAudioCodecChannel>(mChannels, channels, ChannelOf);
}

CAudioCodecChannel* CAudioCodecSampleRate::Add(USHORT channels) {
  return FindOrAdd(mChannels, Find(channels), channels, [](CAudioCodecChannel* n, USHORT v) { n->SetChannel(v); });
}

// Each level takes its own argument and hands the rest down, so a null from a lower level comes
// back to the caller unchanged.
CAudioCodecBitrate* CAudioCodecSampleRate::AddSetting(USHORT channels, USHORT bitsPerSample, ULONG bitrate,
                                                      USHORT blockAlign) {
  CAudioCodecChannel* node = Add(channels);
  return node ? node->AddSetting(bitsPerSample, bitrate, blockAlign) : nullptr;
}

CAudioCodecChannel* CAudioCodecSampleRate::FindBestFit(USHORT& channels) const {
  return Nearest<CAudioCodecChannel>(mChannels, channels, ChannelOf);
}

CAudioCodecChannel* CAudioCodecSampleRate::FindBestFit(USHORT& channels, USHORT& bitsPerSample, ULONG& bitrate) const {
  CAudioCodecChannel* node = FindBestFit(channels);
  // The inner result is not checked: a channel node with no sample sizes is still returned, with
  // bitsPerSample and bitrate as the caller passed them.
  if (node) node->FindBestFit(bitsPerSample, bitrate);
  return node;
}

CAudioCodecChannel* CAudioCodecSampleRate::FindBestFit(USHORT& channels, USHORT& bitsPerSample, ULONG& bitrate,
                                                       BYTE quality) const {
  CAudioCodecChannel* node = FindBestFit(channels);
  if (node) node->FindBestFit(bitsPerSample, bitrate, quality);
  return node;
}

void CAudioCodecSampleRate::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kSampleRateTag, mSampleRate);
  mChannels.Save(kChannelsTag, storage);
}

void CAudioCodecSampleRate::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kSampleRateTag, mSampleRate);
  mChannels.Load(kChannelsTag, storage);
}

// CAudioCodecInfo

IMPLEMENT_DATA_CLASS(CAudioCodecInfo, kType, CCodecInfo::kType, CDxDeviceInfo::kType)

CAudioCodecInfo::CAudioCodecInfo() : mSampleRates(CAudioCodecSampleRate::kType, &AscendingSampleRate) {
  // A base class member cannot stand in this class's initializer list, so it is set in the body,
  // once the base constructor has run.
  mEncoderControl = kEncoderCbr;
}

CAudioCodecInfo::CAudioCodecInfo(const CAudioCodecInfo& other) : CCodecInfo(other), mSampleRates(other.mSampleRates) {}

CAudioCodecInfo& CAudioCodecInfo::operator=(const CAudioCodecInfo& other) {
  CCodecInfo::operator=(other);
  mSampleRates = other.mSampleRates;
  return *this;
}

CAudioCodecInfo::~CAudioCodecInfo() = default;

bool CAudioCodecInfo::AddSampleRate(CAudioCodecSampleRate* node) { return mSampleRates.Add(node) >= 0; }
void CAudioCodecInfo::RemoveSampleRate(CAudioCodecSampleRate* node) { mSampleRates.Remove(node); }

CAudioCodecSampleRate* CAudioCodecInfo::Find(ULONG sampleRate) const {
  return UCatalog::FindSampleRate(mSampleRates, sampleRate);
}

CAudioCodecSampleRate* CAudioCodecInfo::Add(ULONG sampleRate) {
  return UCatalog::AddSampleRate(mSampleRates, sampleRate);
}

CAudioCodecBitrate* CAudioCodecInfo::AddSetting(ULONG sampleRate, USHORT channels, USHORT bitsPerSample, ULONG bitrate,
                                                USHORT blockAlign) {
  return UCatalog::AddAudioSetting(mSampleRates, sampleRate, channels, bitsPerSample, bitrate, blockAlign);
}

CAudioCodecSampleRate* CAudioCodecInfo::FindBestFit(ULONG& sampleRate) const {
  return Nearest<CAudioCodecSampleRate>(mSampleRates, sampleRate, RateOf);
}

// Each level narrows the search for the next. With 44100 and 48000 listed and 46000 wanted, the
// distances are 1900 and 2000, so 44100 is taken; channels, sample size and bitrate are then
// sought under 44100 alone, even if 48000 lists them exactly.
CAudioCodecSampleRate* CAudioCodecInfo::FindBestFit(ULONG& sampleRate, USHORT& channels, USHORT& bitsPerSample,
                                                    ULONG& bitrate) const {
  CAudioCodecSampleRate* node = FindBestFit(sampleRate);
  if (node) node->FindBestFit(channels, bitsPerSample, bitrate);
  return node;
}

CAudioCodecSampleRate* CAudioCodecInfo::FindBestFit(ULONG& sampleRate, USHORT& channels, USHORT& bitsPerSample,
                                                    ULONG& bitrate, BYTE quality) const {
  CAudioCodecSampleRate* node = FindBestFit(sampleRate);
  // The quality is used only at the lowest level; channels and sample size are still matched by
  // distance.
  if (node) node->FindBestFit(channels, bitsPerSample, bitrate, quality);
  return node;
}

void CAudioCodecInfo::SaveSelf(const char* key, CPersistStorage& storage) {
  CCodecInfo::SaveSelf(key, storage);
  mSampleRates.Save(kSampleRatesTag, storage);
}

void CAudioCodecInfo::LoadSelf(const char* key, CPersistStorage& storage) {
  CCodecInfo::LoadSelf(key, storage);
  mSampleRates.Load(kSampleRatesTag, storage);
  // Has to follow the loading, or a control value of 0 read from the storage would stand. Such an
  // entry ends up with the same control as a newly constructed one.
  if (mEncoderControl == 0) mEncoderControl = kEncoderCbr;
}

// CAudioCompressorSetting

CAudioCompressorSetting::~CAudioCompressorSetting() = default;

// Only kSplitterDv restricts the format, and the bitrate and block size play no part. A newly
// constructed setting fails for it because of its 22050 Hz; setting the sample rate to 48000 is
// enough to make it pass.
bool CAudioCompressorSetting::IsCompatibleWith(ESplitterType type) const {
  if (type != kSplitterDv) return true;
  bool rate = mSampleRate == 32000 || mSampleRate == 44100 || mSampleRate == 48000;
  return rate && mChannelCount == 2 && mBitsPerSample == 16;
}

// Helpers shared with the TV options

CAudioCodecSampleRate* UCatalog::FindSampleRate(const CPersistList& sampleRates, ULONG sampleRate) {
  // Works on a list passed in, so an owner other than CAudioCodecInfo can use the same search.
  return FindValue<CAudioCodecSampleRate>(sampleRates, sampleRate, RateOf);
}

// The list passed in decides where a new node goes: CAudioCodecInfo's own list is built with
// AscendingSampleRate, another owner's need not be.
CAudioCodecSampleRate* UCatalog::AddSampleRate(CPersistList& sampleRates, ULONG sampleRate) {
  return FindOrAdd(sampleRates, FindSampleRate(sampleRates, sampleRate), sampleRate,
                   [](CAudioCodecSampleRate* n, ULONG v) { n->SetSampleRate(v); });
}

// Entry point for the whole path from sample rate to bitrate. The block alignment is passed down
// as given and replaces that of a bitrate already listed. Null means that some level refused its
// node; nodes added above that level remain.
CAudioCodecBitrate* UCatalog::AddAudioSetting(CPersistList& sampleRates, ULONG sampleRate, USHORT channels,
                                              USHORT bitsPerSample, ULONG bitrate, USHORT blockAlign) {
  CAudioCodecSampleRate* node = AddSampleRate(sampleRates, sampleRate);
  return node ? node->AddSetting(channels, bitsPerSample, bitrate, blockAlign) : nullptr;
}
