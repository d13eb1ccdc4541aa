/*
 * Copies, saves and loads the five values that describe a track, and generates their setters with
 * macros. Copying and loading write the members directly, so the Validate and SideEffect methods
 * play no part there. A new value has to be added to the constructors, the assignment, SaveSelf
 * and LoadSelf alike.
 */
#include "mediamodel/MediaTrack.h"

IMPLEMENT_PERSISTENT_CLASS(CMediaTrack, CPersistObject, kType)

CMediaTrack::CMediaTrack()
    : mSubtype(GUID_NULL), mFourcc(0), mUncompressed(false), mDecoder(GUID_NULL), mDecoder2(GUID_NULL) {}

CMediaTrack::CMediaTrack(const CMediaTrack& other)
    : CPersistObject(other),
      mSubtype(other.mSubtype),
      mFourcc(other.mFourcc),
      mUncompressed(other.mUncompressed),
      mDecoder(other.mDecoder),
      mDecoder2(other.mDecoder2) {}

CMediaTrack& CMediaTrack::operator=(const CMediaTrack& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mSubtype = other.mSubtype;
  mFourcc = other.mFourcc;
  mUncompressed = other.mUncompressed;
  mDecoder = other.mDecoder;
  mDecoder2 = other.mDecoder2;
  return *this;
}

CMediaTrack::~CMediaTrack() = default;

void CMediaTrack::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kSubtypeTag, mSubtype);
  storage.Save(kFourccTag, mFourcc);
  storage.Save(kUncompressedTag, mUncompressed);
  storage.Save(kDecoderTag, mDecoder);
  storage.Save(kDecoder2Tag, mDecoder2);
}

// Reads the tags that SaveSelf writes, base first and in the same order.
void CMediaTrack::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kSubtypeTag, mSubtype);
  storage.Load(kFourccTag, mFourcc);
  storage.Load(kUncompressedTag, mUncompressed);
  storage.Load(kDecoderTag, mDecoder);
  storage.Load(kDecoder2Tag, mDecoder2);
}

// Gives list views an empty text; a track type with something to show overrides it.
CString CMediaTrack::GetSummary() { return CString(); }

// Each line names the property, its stored type, its parameter type, the member and the change
// code. GUIDs are passed by reference, the small types by value.
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaTrack, Subtype, GUID, const GUID&, mSubtype, kSubtypeChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaTrack, Fourcc, ULONG, ULONG, mFourcc, kFourccChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaTrack, Uncompressed, bool, bool, mUncompressed, kUncompressedChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaTrack, Decoder, GUID, const GUID&, mDecoder, kDecoderChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaTrack, Decoder2, GUID, const GUID&, mDecoder2, kDecoder2Changed)

bool CMediaTrack::IsDecoded() const { return mUncompressed || mDecoder != GUID_NULL; }
