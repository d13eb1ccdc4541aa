// A video stream format: frame size, interlacing and frame rate.
#pragma once

#include "mediamodel/ImageInfo2.h"

// Used as a member by both CVideoTrack, where it describes the source and bounds the crop, and
// CVideoOutput2, where it holds the wanted format.
class CVideoInfo2 : public CImageInfo2 {
 public:
  static constexpr LONG kType = FourCC("vif2");
  // Interlaced and top field first announce the same code.
  static constexpr LONG kInterlacedChanged = FourCC("vif4");
  // A listener that receives this code has to read both flags to learn which one changed.
  static constexpr LONG kTopFieldFirstChanged = FourCC("vif4");
  static constexpr LONG kFrameRateChanged = FourCC("vif5");

  CVideoInfo2();
  CVideoInfo2(const CVideoInfo2& other);
  CVideoInfo2& operator=(const CVideoInfo2& other);
  ~CVideoInfo2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateInterlaced(bool interlaced);
  virtual void SideEffectInterlacedChanged();
  virtual bool ValidateTopFieldFirst(bool topFirst);
  virtual void SideEffectTopFieldFirstChanged();
  // Rates of 0 or below become 0.
  virtual double ValidateFrameRate(double rate);
  // Does nothing here; a subclass can override it to react to a new rate.
  virtual void SideEffectFrameRateChanged();

  bool GetInterlaced() const { return mInterlaced; }
  bool SetInterlaced(bool interlaced);
  bool GetTopFieldFirst() const { return mTopFieldFirst; }
  bool SetTopFieldFirst(bool topFirst);
  double GetFrameRate() const { return mFrameRate; }
  bool SetFrameRate(double rate);

 protected:
  static constexpr const char* kInterlacedTag = "interlaced";
  // This text is the storage key for both saving and loading, so it has to stay as it is for saved
  // formats to be read back.
  static constexpr const char* kTopFieldFirstTag = "top field fist";
  static constexpr const char* kFrameRateTag = "frame rate";

  bool mInterlaced;
  bool mTopFieldFirst;
  // 0 stands for no rate, and is the value after construction.
  double mFrameRate;
};
