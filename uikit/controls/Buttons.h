// A check box drawn entirely from bitmaps, and a flasher that makes an icon
// button flash by alternating two icons. (The skinned buttons are in
// SkinButtons.h.)
//
// User-interface thread only.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/Windows.h"
#include "uikit/threads/Timer.h"

// The skin of the skinned buttons (SkinButtons.h).
enum : UINT { kSkinButtonBitmap = 10088 };

class CBitmapCheckBox : public CBitmapButton {
 public:
  int GetCheck() const { return mCheck; }
  // Stores the check and repaints without erasing.
  void SetCheck(int check);
  int LoadCheckedBitmap(const char* name);
  int LoadCheckedBitmap(UINT id);
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // The bitmap DrawItem copies for that item state (null for none).
  CBitmap* ChooseBitmap(UINT itemState);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnLButtonUp(UINT flags, CPoint point);

  int mCheck = 0;
  CBitmap mCheckedBitmap;

  DECLARE_MESSAGE_MAP()
};

class CIconButtonFlasher : public CListener {
 public:
  CIconButtonFlasher();
  CIconButtonFlasher(const CIconButtonFlasher& other);
  CIconButtonFlasher& operator=(const CIconButtonFlasher& other);
  ~CIconButtonFlasher() override;

  void SetButton(CButton* button);
  void SetIcons(UINT firstId, UINT secondId);
  void SetIcons(HICON first, HICON second);
  void SetCurrent(HICON icon);
  void Flash();
  void Activate(bool on);
  HICON GetCurrent() const { return mCurrent; }
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 protected:
  CTimer mTimer;
  CButton* mButton = nullptr;
  HICON mFirst = nullptr;
  HICON mSecond = nullptr;
  HICON mCurrent = nullptr;
};
