// The output format type of a conversion, with the short names of the format
// types for the persistence layer's enumeration display.
#pragma once

#include "datakit/CatalogTypes.h"
#include "mediamodel/PropertyChange.h"

class COutputType2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("out2");
  static constexpr LONG kSplitterTypeChanged = FourCC("out2");

  COutputType2();
  COutputType2(const COutputType2& other);
  COutputType2& operator=(const COutputType2& other);
  ~COutputType2() override;

  DECLARE_PERSISTENT_CLASS();
  // "type": every format type value with its short name.
  bool GetEnumText(const char* key, CEnumMap& map) override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual ESplitterType ValidateSplitterType(ESplitterType type);
  virtual void SideEffectSplitterTypeChanged();
  // Whether the output file takes the format's second video extension.
  virtual bool UseVbrExtension();

  ESplitterType GetSplitterType() const { return mSplitterType; }
  bool SetSplitterType(ESplitterType type);

 protected:
  static constexpr const char* kSplitterTypeTag = "type";

  ESplitterType mSplitterType;
};
