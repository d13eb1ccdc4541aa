// Scalers between the RGB layouts: palette, RGB555/565, 24/32-bit and the
// channel-masked anaglyph layouts (3000-3035).
#pragma once

#include <cstdint>

#include "corekit/video/VideoScaler.h"

// 24/32-bit to 24/32-bit and to the channel-masked layouts.
class CRgbVideoScaler : public CVideoScaler {
 public:
  CRgbVideoScaler();
  ~CRgbVideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;

  virtual void ColorScaleSelfRgb();
  virtual void ColorScaleSelfR();
  virtual void ColorScaleSelfGB();
  virtual void ColorScaleSelfRg();
  virtual void ColorScaleSelfBg();
  virtual void ColorScaleSelfRb();
  virtual void ColorScaleSelfGb();
  virtual void GreyScaleSelfRgb();
  virtual void GreyScaleSelfR();
  virtual void GreyScaleSelfGB();
  virtual void GreyScaleSelfRg();
  virtual void GreyScaleSelfBg();
  virtual void GreyScaleSelfRb();
  virtual void GreyScaleSelfGb();

 protected:
  // Whether a line can be copied whole (same layout, width, no turn, no
  // horizontal flip, no mask).
  bool CanCopyLines() const;
  // Whether the full-colour pass can pick whole rows of pixels: blue, green,
  // red at bytes 0, 1, 2 on both sides, 3 or 4 bytes a pixel, no mask, and a
  // processor with the row path.
  bool CanPickRows() const;
  void PickRows();

  CMemoryMap mRedXMap;
  CMemoryMap mGreenXMap;
  CMemoryMap mBlueXMap;
  CMemoryMap mRedYMap;
  CMemoryMap mGreenYMap;
  CMemoryMap mBlueYMap;
};

// RGB555/565 to 24/32-bit and to the channel-masked layouts.
class CRgb16toRgbVideoScaler : public CVideoScaler {
 public:
  CRgb16toRgbVideoScaler() = default;
  ~CRgb16toRgbVideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;

  virtual void ColorScaleSelfRgb();
  virtual void ColorScaleSelfR();
  virtual void ColorScaleSelfGB();
  virtual void ColorScaleSelfRg();
  virtual void ColorScaleSelfBg();
  virtual void ColorScaleSelfRb();
  virtual void ColorScaleSelfGb();
  virtual void GreyScaleSelfRgb();
  virtual void GreyScaleSelfR();
  virtual void GreyScaleSelfGB();
  virtual void GreyScaleSelfRg();
  virtual void GreyScaleSelfBg();
  virtual void GreyScaleSelfRb();
  virtual void GreyScaleSelfGb();

 protected:
  CMemoryMap mXMap;
  CMemoryMap mYMap;
};

// RGB555/565 to RGB555/565.
class CRgb16VideoScaler : public CVideoScaler {
 public:
  CRgb16VideoScaler() = default;
  ~CRgb16VideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;

 protected:
  CMemoryMap mXMap;
  CMemoryMap mYMap;
};

// 24/32-bit to RGB555/565.
class CRgbtoRgb16VideoScaler : public CVideoScaler {
 public:
  CRgbtoRgb16VideoScaler() = default;
  ~CRgbtoRgb16VideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;

 protected:
  CMemoryMap mRedXMap;
  CMemoryMap mGreenXMap;
  CMemoryMap mBlueXMap;
  CMemoryMap mRedYMap;
  CMemoryMap mGreenYMap;
  CMemoryMap mBlueYMap;
};

// Base of the scalers with an 8-bit palette source.
class CRgb8VideoScaler : public CVideoScaler {
 public:
  CRgb8VideoScaler() = default;
  ~CRgb8VideoScaler() override;
};

// Palette to 24/32-bit and to the channel-masked layouts.
class CRgb8toRgbVideoScaler : public CRgb8VideoScaler {
 public:
  CRgb8toRgbVideoScaler();
  ~CRgb8toRgbVideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;
  void SetPalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t index) override;

  virtual void ColorScaleSelfRgb();
  virtual void ColorScaleSelfR();
  virtual void ColorScaleSelfGB();
  virtual void ColorScaleSelfRg();
  virtual void ColorScaleSelfBg();
  virtual void ColorScaleSelfRb();
  virtual void ColorScaleSelfGb();
  virtual void GreyScaleSelfRgb();
  virtual void GreyScaleSelfR();
  virtual void GreyScaleSelfGB();
  virtual void GreyScaleSelfRg();
  virtual void GreyScaleSelfBg();
  virtual void GreyScaleSelfRb();
  virtual void GreyScaleSelfGb();

 protected:
  CMemoryMap mXMap;
  CMemoryMap mYMap;
  uint8_t mRed[256];
  uint8_t mGreen[256];
  uint8_t mBlue[256];
  uint8_t mGrey[256];
};

// Palette to RGB555/565.
class CRgb8toRgb16VideoScaler : public CRgb8VideoScaler {
 public:
  CRgb8toRgb16VideoScaler();
  ~CRgb8toRgb16VideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;
  void SetPalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t index) override;

 protected:
  CMemoryMap mXMap;
  CMemoryMap mYMap;
  uint16_t mRgb565[256];
  uint16_t mRgb555[256];
  uint16_t mGreyRgb565[256];
  uint16_t mGreyRgb555[256];
};
