// What a probe found about one stream of a media file: its media subtype,
// compression code, whether it is uncompressed and which decoders read it.
#pragma once

#include "mediamodel/PropertyChange.h"

// Starts out with nothing known: null GUIDs, code 0 and not uncompressed, so IsDecoded is false
// until the flag or the first decoder is set.
class CMediaTrack : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("mtrk");
  // Each value has its own change code, distinct from the others and from the class type, so that
  // a change can be told apart by its code.
  static constexpr LONG kSubtypeChanged = FourCC("mtrl");
  static constexpr LONG kFourccChanged = FourCC("mtrm");
  static constexpr LONG kUncompressedChanged = FourCC("mtrn");
  static constexpr LONG kDecoderChanged = FourCC("mtro");
  static constexpr LONG kDecoder2Changed = FourCC("mtrp");

  CMediaTrack();
  CMediaTrack(const CMediaTrack& other);
  CMediaTrack& operator=(const CMediaTrack& other);
  ~CMediaTrack() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // A Validate method returns a value of the property's own type rather than a verdict, so an
  // override can replace a value instead of only refusing it.
  virtual GUID ValidateSubtype(const GUID& subtype);
  virtual void SideEffectSubtypeChanged();
  virtual ULONG ValidateFourcc(ULONG fourcc);
  virtual void SideEffectFourccChanged();
  virtual bool ValidateUncompressed(bool uncompressed);
  virtual void SideEffectUncompressedChanged();
  virtual GUID ValidateDecoder(const GUID& decoder);
  virtual void SideEffectDecoderChanged();
  virtual GUID ValidateDecoder2(const GUID& decoder);
  virtual void SideEffectDecoder2Changed();
  // One line for list views; empty at this level.
  virtual CString GetSummary();

  // The GUID getters return references to the members, so a caller that needs the value after the
  // track changes or is deleted must copy it.
  const GUID& GetSubtype() const { return mSubtype; }
  bool SetSubtype(const GUID& subtype);
  ULONG GetFourcc() const { return mFourcc; }
  bool SetFourcc(ULONG fourcc);
  bool GetUncompressed() const { return mUncompressed; }
  bool SetUncompressed(bool uncompressed);
  const GUID& GetDecoder() const { return mDecoder; }
  bool SetDecoder(const GUID& decoder);
  const GUID& GetDecoder2() const { return mDecoder2; }
  bool SetDecoder2(const GUID& decoder);

  // Uncompressed, or a decoder was found.
  bool IsDecoded() const;

 protected:
  // SaveSelf and LoadSelf share these tags; renaming one means that data saved earlier no longer
  // matches it.
  static constexpr const char* kSubtypeTag = "subtype";
  static constexpr const char* kFourccTag = "fourcc";
  static constexpr const char* kUncompressedTag = "uncompressed";
  static constexpr const char* kDecoderTag = "decoder";
  static constexpr const char* kDecoder2Tag = "decoder 2";

  GUID mSubtype;
  ULONG mFourcc;
  bool mUncompressed;
  // GUID_NULL stands for no decoder.
  GUID mDecoder;
  // IsDecoded does not look at this one: a compressed track with only the second decoder set
  // counts as not decoded.
  GUID mDecoder2;
};
