// The anaglyph of a 3-D output: colour or grey scale, and the glasses it is
// made for (a colour anaglyph is always red / cyan).
#pragma once

#include "corekit/persist/ObjectController.h"
#include "mediamodel/LiveRecorder2.h"

class CComboBox;

class CAnaglyph2Controller : public CObjectController2 {
 public:
  CAnaglyph2Controller();
  // The copy binds the same object and holds the same controls.
  CAnaglyph2Controller(const CAnaglyph2Controller& other);
  CAnaglyph2Controller& operator=(const CAnaglyph2Controller& other);

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  char* GetText() override;

  void SetControls(CComboBox* color, CComboBox* filter) {
    mColor = color;
    mFilter = filter;
  }

  // Empty for a value without a text.
  static const char* GetColorText(EAnaglyphColor color);
  static const char* GetFilterText(EAnaglyphFilter filter);
  // 0 for exactly "Color", else 1; 0 "Red / Cyan", 1 "Red / Blue", else 2.
  static EAnaglyphColor GetColor(const char* text);
  static EAnaglyphFilter GetFilter(const char* text);

  void PopulateColorCombo();
  void PopulateFilterCombo();
  void ReflectColor();
  void ReflectFilter();
  void EnterColor();
  void EnterFilter();

 private:
  C3dInfo2* GetInfo() const;

  CComboBox* mColor = nullptr;
  CComboBox* mFilter = nullptr;
};
