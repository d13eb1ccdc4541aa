// A picture output: picture type and quality.
#pragma once

#include "corekit/media/ImageType.h"
#include "mediamodel/PropertyChange.h"

// Holds a picture type and a quality that can be saved. Changes go through setters with virtual
// validate and side-effect hooks; the quality check depends on the current value, so it is a
// member function that falls back on the field.
class CImageOutput : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("imou");
  static constexpr LONG kTypeChanged = FourCC("imov");
  static constexpr LONG kQualityChanged = FourCC("imoy");

  CImageOutput();
  CImageOutput(const CImageOutput& other);
  CImageOutput& operator=(const CImageOutput& other);
  ~CImageOutput() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  // A stored type 1 (of old files) becomes JPG with quality 50.
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual EImageType ValidateType(EImageType type);
  virtual void SideEffectTypeChanged();
  // Above 100 keeps the current quality.
  virtual unsigned char ValidateQuality(unsigned char quality);
  virtual void SideEffectQualityChanged();

  EImageType GetType() const { return mType; }
  bool SetType(EImageType type);
  // The range 0 to 100 is kept by ValidateQuality, on the way through SetQuality.
  unsigned char GetQuality() const { return mQuality; }
  bool SetQuality(unsigned char quality);

 protected:
  static constexpr const char* kTypeTag = "type";
  static constexpr const char* kQualityTag = "quality";

  // Stored as a LONG, so the numeric values of the enum are part of the saved format.
  EImageType mType;
  unsigned char mQuality;
};
