// Scalers whose source or destination is a YUV layout: YUV to YUV, RGB
// (24/32-bit, 16-bit, palette) to YUV, and YUV to RGB (24/32-bit with the
// channel-masked layouts, or 16-bit). The YUV-target scalers also write the
// luma-only layout (1000) and luma into chosen RGB bytes (2000-2033).
#pragma once

#include <cstdint>

#include "corekit/video/RgbScalers.h"
#include "corekit/video/VideoScaler.h"

// What a YUV-target loop writes: the sampling of the destination planes.
enum class EYuvTargetLayout { kNone, k444, k422, k420, kYvu9, kLuma, kLuma2 };

// Each plane gets its own column and row map because chroma can be sampled more coarsely than
// luma: in 4:2:0 a 720x480 picture has 360x240 chroma samples, so one map could not serve all
// three planes.
class CYuvVideoScaler : public CVideoScaler {
 public:
  CYuvVideoScaler() = default;
  ~CYuvVideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  // These two overrides are the virtual entry points. The methods named after a layout are not
  // virtual, so a derived class cannot replace them through a base pointer.
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;

  void ColorScaleSelfYuv444();
  void ColorScaleSelfYuv422();
  void ColorScaleSelfYuv420Planar();
  void ColorScaleSelfYuv9Planar();
  void GreyScaleScaleSelfYuv444();
  void GreyScaleScaleSelfYuv422();
  void GreyScaleScaleSelfYuv420Planar();
  void GreyScaleScaleSelfYuv9Planar();
  // The luma methods have no grey twin, unlike the four chroma layouts, since they write no chroma
  // that a grey picture would treat differently.
  void ScaleSelfY();
  void ScaleSelfY2();

 protected:
  void Run(EYuvTargetLayout layout, bool grey);
  // Same layout, width and no turn, horizontal flip or mask.
  bool CanCopyLines() const;

  CMemoryMap mYXMap;
  CMemoryMap mUXMap;
  CMemoryMap mVXMap;
  CMemoryMap mYYMap;
  CMemoryMap mUYMap;
  CMemoryMap mVYMap;
};

// A source pixel keeps red, green and blue apart, and each of them contributes to Y, U and V. That
// takes 3 x 3 = 9 column maps and 9 row maps, where the YUV source above needs 3 and 3.
class CRgbtoYuvVideoScaler : public CVideoScaler {
 public:
  CRgbtoYuvVideoScaler() = default;
  ~CRgbtoYuvVideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;

  void ColorScaleSelfYuv444();
  void ColorScaleSelfYuv422();
  void ColorScaleSelfYuv420Planar();
  void ColorScaleSelfYuv9Planar();
  void GreyScaleScaleSelfYuv444();
  void GreyScaleScaleSelfYuv422();
  void GreyScaleScaleSelfYuv420Planar();
  void GreyScaleScaleSelfYuv9Planar();
  void ScaleSelfY();
  void ScaleSelfY2();

 protected:
  void Run(EYuvTargetLayout layout, bool grey);

  // For each source channel (red, green, blue) one map to each destination
  // plane (Y, U, V).
  CMemoryMap mRedYXMap, mRedUXMap, mRedVXMap;
  CMemoryMap mGreenYXMap, mGreenUXMap, mGreenVXMap;
  CMemoryMap mBlueYXMap, mBlueUXMap, mBlueVXMap;
  CMemoryMap mRedYYMap, mRedUYMap, mRedVYMap;
  CMemoryMap mGreenYYMap, mGreenUYMap, mGreenVYMap;
  CMemoryMap mBlueYYMap, mBlueUYMap, mBlueVYMap;
};

// A 16-bit pixel holds all three channels in one word, so one source position per destination
// plane is enough: 6 maps instead of the 18 of CRgbtoYuvVideoScaler.
class CRgb16toYuvVideoScaler : public CVideoScaler {
 public:
  CRgb16toYuvVideoScaler() = default;
  ~CRgb16toYuvVideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;

  void ColorScaleSelfRgb16toYuv444();
  void ColorScaleSelfRgb16toYuv422();
  void ColorScaleSelfRgb16toYuv420Planar();
  void ColorScaleSelfRgb16toYuv9Planar();
  void GreyScaleScaleSelfRgb16toYuv444();
  void GreyScaleScaleSelfRgb16toYuv422();
  void GreyScaleScaleSelfRgb16toYuv420Planar();
  void GreyScaleScaleSelfRgb16toYuv9Planar();
  void ScaleSelfRgb16toY();

 protected:
  void Run(EYuvTargetLayout layout, bool grey);

  CMemoryMap mYXMap;
  CMemoryMap mUXMap;
  CMemoryMap mVXMap;
  CMemoryMap mYYMap;
  CMemoryMap mUYMap;
  CMemoryMap mVYMap;
};

// Builds on the palette scaler instead of CVideoScaler, and holds the palette a second time as Y,
// Cb and Cr, so that a pixel index can be turned into YUV by lookup.
class CRgb8toYuvVideoScaler : public CRgb8VideoScaler {
 public:
  // Not defaulted as in the sibling classes: the three palette arrays have no initialisers, so a
  // defaulted constructor would leave their contents indeterminate.
  CRgb8toYuvVideoScaler();
  ~CRgb8toYuvVideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;
  // The index comes last. All four parameters are uint8_t, so arguments in the wrong order still
  // compile.
  void SetPalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t index) override;

  void ColorScaleSelfRgb16toYuv444();
  void ColorScaleSelfRgb16toYuv422();
  void ColorScaleSelfRgb16toYuv420Planar();
  void ColorScaleSelfRgb16toYuv9Planar();
  void GreyScaleScaleSelfRgb16toYuv444();
  void GreyScaleScaleSelfRgb16toYuv422();
  void GreyScaleScaleSelfRgb16toYuv420Planar();
  void GreyScaleScaleSelfRgb16toYuv9Planar();
  void ScaleSelfRgb16toY();

  // The three lookups need no range check: a uint8_t index reaches 255 at most and the tables have
  // 256 entries.
  uint8_t GetPaletteY(uint8_t index) const { return mY[index]; }
  uint8_t GetPaletteCb(uint8_t index) const { return mCb[index]; }
  uint8_t GetPaletteCr(uint8_t index) const { return mCr[index]; }

 protected:
  void Run(EYuvTargetLayout layout, bool grey);

  CMemoryMap mYXMap;
  CMemoryMap mUXMap;
  CMemoryMap mVXMap;
  CMemoryMap mYYMap;
  CMemoryMap mUYMap;
  CMemoryMap mVYMap;
  // Parallel tables: the entries at one index in mY, mCb and mCr together describe one palette
  // colour and have to change together.
  uint8_t mY[256];
  uint8_t mCb[256];
  uint8_t mCr[256];
};

class CYuvtoRgbVideoScaler : public CVideoScaler {
 public:
  CYuvtoRgbVideoScaler() = default;
  ~CYuvtoRgbVideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;

  // Unlike the loops of the YUV-target classes, these are virtual, so a derived class can replace
  // a single one. Mind the letter case: ColorScaleSelfYuvtoGB and ColorScaleSelfYuvtoGb are two
  // different methods, as are their grey twins.
  virtual void ScaleSelfYtoRgb();
  virtual void ColorScaleSelfYuvtoRgb();
  virtual void ColorScaleSelfYuvtoR();
  virtual void ColorScaleSelfYuvtoGB();
  virtual void ColorScaleSelfYuvtoRg();
  virtual void ColorScaleSelfYuvtoBg();
  virtual void ColorScaleSelfYuvtoRb();
  virtual void ColorScaleSelfYuvtoGb();
  virtual void GreyScaleSelfYuvtoRgb();
  virtual void GreyScaleSelfYuvtoR();
  virtual void GreyScaleSelfYuvtoGB();
  virtual void GreyScaleSelfYuvtoRg();
  virtual void GreyScaleSelfYuvtoBg();
  virtual void GreyScaleSelfYuvtoRb();
  virtual void GreyScaleSelfYuvtoGb();

 protected:
  // Channel rule of the output: 0-5 the anaglyph units, 6 all three channels.
  int Unit() const;
  // Takes a unit in the numbering of Unit(). Its seven values match the seven colour and seven
  // grey methods above: six for the channel-restricted outputs and one for full RGB.
  void Run(int unit, bool grey);

  CMemoryMap mYXMap;
  CMemoryMap mUXMap;
  CMemoryMap mVXMap;
  CMemoryMap mYYMap;
  CMemoryMap mUYMap;
  CMemoryMap mVYMap;
};

// Declares no loop per layout or channel set; the two ScaleSelf overrides are the only scaling
// entry points it adds.
class CYuvtoRgb16VideoScaler : public CVideoScaler {
 public:
  CYuvtoRgb16VideoScaler() = default;
  ~CYuvtoRgb16VideoScaler() override;

  void InitializeXMaps() override;
  void InitializeYMaps() override;
  void TransformMaps() override;
  void ColorScaleSelf() override;
  void GreyScaleScaleSelf() override;

 protected:
  CMemoryMap mYXMap;
  CMemoryMap mUXMap;
  CMemoryMap mVXMap;
  CMemoryMap mYYMap;
  CMemoryMap mUYMap;
  CMemoryMap mVYMap;
};
