// A video stream of a media file: its format, the shape and turn of the
// picture, and the user's crop in source pixels (columns left..right and rows
// top..bottom, right and bottom exclusive).
#pragma once

#include "mediamodel/AspectRatioInfo2.h"
#include "mediamodel/MediaTrack.h"
#include "mediamodel/VideoInfo2.h"
#include "mediamodel/VideoTransformation.h"

class CVideoTrack : public CMediaTrack {
 public:
  static constexpr LONG kType = FourCC("vtrk");
  static constexpr LONG kCropLeftChanged = FourCC("vtrl");
  static constexpr LONG kCropTopChanged = FourCC("vtrm");
  static constexpr LONG kCropRightChanged = FourCC("vtrn");
  static constexpr LONG kCropBottomChanged = FourCC("vtro");

  CVideoTrack();
  CVideoTrack(const CVideoTrack& other);
  CVideoTrack& operator=(const CVideoTrack& other);
  ~CVideoTrack() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  // Stores the crop as read: no validation, no new ratios.
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // "720x576, 25.00fps".
  CString GetSummary() override;

  // While the frame width (height) is 0 the horizontal (vertical) crop keeps
  // its values: there are no bounds to hold it to.
  virtual USHORT ValidateCropLeft(USHORT left);
  virtual void SideEffectCropLeftChanged();
  virtual USHORT ValidateCropTop(USHORT top);
  virtual void SideEffectCropTopChanged();
  virtual USHORT ValidateCropRight(USHORT right);
  virtual void SideEffectCropRightChanged();
  virtual USHORT ValidateCropBottom(USHORT bottom);
  virtual void SideEffectCropBottomChanged();

  CVideoInfo2& GetVideoInfo() { return mVideoInfo; }
  CAspectRatioInfo2& GetAspectRatio() { return mAspectRatio; }
  CVideoTransformation& GetTransformation() { return mTransformation; }

  // Getters and setters first give a crop that was never set (right and
  // bottom 0) the full picture.
  USHORT GetCropLeft();
  bool SetCropLeft(USHORT left);
  USHORT GetCropTop();
  bool SetCropTop(USHORT top);
  USHORT GetCropRight();
  bool SetCropRight(USHORT right);
  USHORT GetCropBottom();
  bool SetCropBottom(USHORT bottom);

  // The full picture when right and bottom are both 0.
  void InitCrop();
  // Left 0, top 0, right = width, bottom = height, in that order.
  void ResetCrop();
  // Input and output ratio from the original ratio and the crop, stretch.
  void AdjustAspectRatio();

 protected:
  static constexpr const char* kInfoTag = "info";
  static constexpr const char* kAspectRatioTag = "aspect ratio";
  static constexpr const char* kTransformationTag = "transformation";
  static constexpr const char* kCropLeftTag = "crop left";
  static constexpr const char* kCropTopTag = "crop top";
  static constexpr const char* kCropRightTag = "crop right";
  static constexpr const char* kCropBottomTag = "crop bottom";

  CVideoInfo2 mVideoInfo;
  CAspectRatioInfo2 mAspectRatio;
  CVideoTransformation mTransformation;
  USHORT mCropLeft;
  USHORT mCropTop;
  USHORT mCropRight;
  USHORT mCropBottom;

 private:
  bool mResettingCrop = false;
};
