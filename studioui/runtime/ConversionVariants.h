// Conversions for special targets, offered to the applications of the line
// (the sync program uses none of them). The PSP variant writes MPEG-4 files
// into the player's video folder, each with a 120 x 90 thumbnail beside it,
// with bars or cropping chosen from the aspect ratios. The 3-D variant reads
// a left and a right file and mixes them into one 3-D picture.
#pragma once

#include "mediamodel/MediaFile2.h"
#include "studioui/runtime/ConversionLoop.h"
#include "studioui/runtime/MediaConversionAdministrator.h"

class CPspConversionAdministrator : public CMediaConversionAdministrator2 {
 public:
  // The thumbnail's extension.
  static constexpr const char* kThumbnailExtension = "THM";

  // The conversion's output set, with the PSP thumbnail and scaling: bars
  // when the output is at least as wide as the input, else cropping.
  void FillOutputSettings(COutputSettings& settings) override;
  // The output path with the extension "THM".
  CString GetThumbnailFilePath() override;
  // The movie replaces an earlier one without asking, and its thumbnail
  // replaces the earlier one's: that is removed once the graph is ready to
  // run (the thumbnail filter never writes over a file it did not make).
  bool Play() override;
};

class CPspConversionLoop : public CConversionLoop {
 public:
  // Below the save folder, whatever the folder's same-directory flag says.
  static constexpr const char* kVideoFolder = "MP_ROOT\\100MNV01\\";

  CDirectShowAdministrator2* CreateAdministratorSelf() override;
  // The save folder, the video folder, the item's output name; existing
  // files are overwritten without asking.
  void PrepareSaveFile() override;
};

class C3dEncodingAdministrator : public CMediaConversionAdministrator2 {
 public:
  // The right picture; without one the input is converted as a plain file.
  void SetMediaFile2(const CMediaFile2& file) { mMediaFile2 = file; }
  CMediaFile2& GetMediaFile2() { return mMediaFile2; }

  // Both files through one dual input set when a second file is set.
  bool CreateInputFilters() override;
  // The 3-D mix of the two pictures, in colour through the cyan filter.
  bool CreateBridgeFilters() override;

 protected:
  CMediaFile2 mMediaFile2;
};
