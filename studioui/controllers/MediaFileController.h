// The input file of a conversion: its path shown (never changed here), and
// the media details dialog opened on a copy of it, whose detailed settings
// are copied back when the user confirms them.
#pragma once

#include "corekit/persist/ObjectController.h"

class CButton;
class CEdit;
class CMediaFile2;

class CMediaFile2Controller : public CObjectController2 {
 public:
  CMediaFile2Controller();
  // The copy binds the same file and holds the same controls.
  CMediaFile2Controller(const CMediaFile2Controller& other);
  CMediaFile2Controller& operator=(const CMediaFile2Controller& other);

  void Refresh() override;
  // The file's name without folder; empty when unbound.
  char* GetText() override;

  // Stores both, then refreshes.
  void SetControls(CEdit* file, CButton* preview);

  void ReflectFile();
  void ReflectPreview();
  // The media details dialog on a copy of the bound file; after OK the
  // detailed settings are copied back. Nothing when unbound.
  void Prompt();
  // What OK copies back from the dialog's file into the bound one: each
  // video track's aspect ratio, flip and rotation and crop, the first
  // slice's times and the stream choices.
  static void CopyDetails(CMediaFile2& from, CMediaFile2& to);

 private:
  CMediaFile2* GetFile() const;

  CEdit* mFile = nullptr;
  CButton* mPreview = nullptr;
};
