// A picture's frame size.
#pragma once

#include "mediamodel/PropertyChange.h"

// Keeps a width and a height that start at 0 and can be saved. Each has its own setter, validate
// function, side-effect hook and change id, so the two change one at a time.
class CImageInfo2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("iinf");
  static constexpr LONG kWidthChanged = FourCC("iing");
  static constexpr LONG kHeightChanged = FourCC("iinh");

  CImageInfo2();
  CImageInfo2(const CImageInfo2& other);
  CImageInfo2& operator=(const CImageInfo2& other);
  ~CImageInfo2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual USHORT ValidateWidth(USHORT width);
  virtual void SideEffectWidthChanged();
  virtual USHORT ValidateHeight(USHORT height);
  virtual void SideEffectHeightChanged();

  USHORT GetWidth() const { return mWidth; }
  bool SetWidth(USHORT width);
  USHORT GetHeight() const { return mHeight; }
  bool SetHeight(USHORT height);

 protected:
  static constexpr const char* kWidthTag = "width";
  static constexpr const char* kHeightTag = "height";

  // Sixteen bits each, so neither can hold more than 65535.
  USHORT mWidth;
  USHORT mHeight;
};
