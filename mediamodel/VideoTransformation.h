// Flip and rotation applied to a video picture, in the codes of the video
// processing.
#pragma once

#include "corekit/video/VideoScaler.h"
#include "mediamodel/PropertyChange.h"

// CVideoTrack holds one of these beside its crop and aspect ratio; the crop arithmetic there does
// not take the flip or the rotation into account.
class CVideoTransformation : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("vitr");
  // Equal to kType, so the number alone does not tell the type from a flip change.
  static constexpr LONG kFlipChanged = FourCC("vitr");
  static constexpr LONG kRotateChanged = FourCC("vits");

  CVideoTransformation();
  CVideoTransformation(const CVideoTransformation& other);
  // Copies both fields, then announces code 1.
  CVideoTransformation& operator=(const CVideoTransformation& other);
  ~CVideoTransformation() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The Validate and SideEffect hooks are virtual, so a subclass can limit the values or react to
  // a change.
  virtual EImageFlip ValidateFlip(EImageFlip flip);
  virtual void SideEffectFlipChanged();
  virtual EImageRotation ValidateRotate(EImageRotation rotate);
  virtual void SideEffectRotateChanged();

  EImageFlip GetFlip() const { return mFlip; }
  bool SetFlip(EImageFlip flip);
  EImageRotation GetRotate() const { return mRotate; }
  bool SetRotate(EImageRotation rotate);

 protected:
  // Keys for saving and loading; changing one cuts the link to values already stored.
  static constexpr const char* kFlipTag = "flip";
  static constexpr const char* kRotateTag = "rotate";

  EImageFlip mFlip;
  EImageRotation mRotate;
};
