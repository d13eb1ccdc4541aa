// A picture taken from the video of a conversion: when, in which format and
// at which size.
#pragma once

#include "corekit/media/FrameCapture.h"
#include "corekit/media/ImageType.h"
#include "mediamodel/PropertyChange.h"

// Holds settings only; no method here takes a picture. A property consists of a field, a getter, a
// setter, a change code and a virtual Validate and SideEffect pair, through which a derived class
// can alter the rules.
class CSnapshotOutput : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("snap");
  // The change codes run on from the class code in their last letter, from "snap" to "snau". A new
  // property needs a code that none of these uses.
  static constexpr LONG kFrameCaptureChanged = FourCC("snap");
  static constexpr LONG kImageTypeChanged = FourCC("snaq");
  static constexpr LONG kCapturePositionChanged = FourCC("snar");
  static constexpr LONG kResizeChanged = FourCC("snas");
  static constexpr LONG kWidthChanged = FourCC("snat");
  static constexpr LONG kHeightChanged = FourCC("snau");

  CSnapshotOutput();
  CSnapshotOutput(const CSnapshotOutput& other);
  CSnapshotOutput& operator=(const CSnapshotOutput& other);
  ~CSnapshotOutput() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual EFrameCapture ValidateFrameCapture(EFrameCapture capture);
  virtual void SideEffectFrameCaptureChanged();
  virtual EImageType ValidateImageType(EImageType type);
  virtual void SideEffectImageTypeChanged();
  // Held to 0..1.
  virtual double ValidateCapturePosition(double position);
  virtual void SideEffectCapturePositionChanged();
  virtual bool ValidateResize(bool resize);
  virtual void SideEffectResizeChanged();
  // Below 80 keeps the current width.
  virtual USHORT ValidateWidth(USHORT width);
  virtual void SideEffectWidthChanged();
  // Below 60 keeps the current height.
  virtual USHORT ValidateHeight(USHORT height);
  virtual void SideEffectHeightChanged();

  EFrameCapture GetFrameCapture() const { return mFrameCapture; }
  bool SetFrameCapture(EFrameCapture capture);
  EImageType GetImageType() const { return mImageType; }
  bool SetImageType(EImageType type);
  // A fraction of the duration.
  double GetCapturePosition() const { return mCapturePosition; }
  bool SetCapturePosition(double position);
  // Width and height keep their values while this is false, and their validation does not look at
  // it.
  bool GetResize() const { return mResize; }
  bool SetResize(bool resize);
  USHORT GetWidth() const { return mWidth; }
  bool SetWidth(USHORT width);
  USHORT GetHeight() const { return mHeight; }
  bool SetHeight(USHORT height);

 protected:
  // The names under which SaveSelf writes and LoadSelf reads. Some differ from the property, such
  // as "time" for the capture position; changing one cuts off values saved under the old name.
  static constexpr const char* kFrameCaptureTag = "capture";
  static constexpr const char* kImageTypeTag = "image";
  static constexpr const char* kCapturePositionTag = "time";
  static constexpr const char* kResizeTag = "resize";
  static constexpr const char* kWidthTag = "width";
  static constexpr const char* kHeightTag = "height";

  // Starts as kFrameCaptureNone, with JPG as the image type.
  EFrameCapture mFrameCapture;
  EImageType mImageType;
  // Starts at 0.05, which in a video of 200 seconds is the picture at 10 seconds.
  double mCapturePosition;
  bool mResize;
  // Starts at 320 by 240, well above the smallest accepted size of 80 by 60.
  USHORT mWidth;
  USHORT mHeight;
};
