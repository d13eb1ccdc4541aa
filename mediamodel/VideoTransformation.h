// Flip and rotation applied to a video picture.
#pragma once

#include "mediamodel/PropertyChange.h"

enum EImageFlip : int32_t {
  kFlipNone = 0,
  kFlipHorizontal = 1,
  kFlipVertical = 2,
};

enum EImageRotation : int32_t {
  kRotateNone = 0,
  kRotateLeft = 1,
  kRotateRight = 2,
  kRotate180 = 3,
};

class CVideoTransformation : public CPersistObject {
 public:
  static constexpr LONG kType = MediaCode("vitr");
  static constexpr LONG kFlipChanged = MediaCode("vitr");
  static constexpr LONG kRotateChanged = MediaCode("vits");

  CVideoTransformation();
  CVideoTransformation(const CVideoTransformation& other);
  // Copies both fields, then announces code 1.
  CVideoTransformation& operator=(const CVideoTransformation& other);
  ~CVideoTransformation() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual EImageFlip ValidateFlip(EImageFlip flip);
  virtual void SideEffectFlipChanged();
  virtual EImageRotation ValidateRotate(EImageRotation rotate);
  virtual void SideEffectRotateChanged();

  EImageFlip GetFlip() const { return mFlip; }
  bool SetFlip(EImageFlip flip);
  EImageRotation GetRotate() const { return mRotate; }
  bool SetRotate(EImageRotation rotate);

 protected:
  static constexpr const char* kFlipTag = "flip";
  static constexpr const char* kRotateTag = "rotate";

  EImageFlip mFlip;
  EImageRotation mRotate;
};
