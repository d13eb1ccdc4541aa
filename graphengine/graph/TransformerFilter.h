// Wrappers of one-input, one-output filters: the transformer base, decoders
// placed by class id, the colour space converter of last resort, and the
// encoders: by class id (CVideoEncoderFilter, CAudioEncoderFilter) or chosen
// by display name from the codec catalogues and the compressor categories
// (CVideoCompressorFilter2, CAudioCompressorFilter2).
//
// Pins search by type unless an owner switches them to name search. The
// wrappers own their two pins and release them (output first) before the
// filter. Used only by the thread that owns the graph.
#pragma once

#include "corekit/persist/Handle.h"
#include "graphengine/graph/DirectShowFilter.h"
#include "graphengine/graph/FilterPin.h"

class IAMVfwCompressDialogs;
class IAMVideoCompression;
class IEncoderQuality;

class CTransformerFilter : public CDirectShowFilter {
 public:
  CTransformerFilter(CDirectShowGraph* graph, const char* name);
  CTransformerFilter(const CTransformerFilter& other) = default;
  CTransformerFilter& operator=(const CTransformerFilter& other) = default;
  ~CTransformerFilter() override;

  void Release() override;
  CFilterPin* GetInputPin() override { return mInputPin; }
  CFilterPin* GetOutputPin() override { return mOutputPin; }

 protected:
  // Makes both pins: input "inLabel" of any type, output "outLabel" of the
  // major type (GUID_NULL: any).
  void MakePins(const char* inLabel, const char* outLabel, const GUID& outMajor);

  CFilterPin* mInputPin = nullptr;
  CFilterPin* mOutputPin = nullptr;
};

class CDecoderFilter : public CTransformerFilter {
 public:
  CDecoderFilter(CDirectShowGraph* graph, const char* name);
};

class CColorSpaceConverterFilter : public CTransformerFilter {
 public:
  CColorSpaceConverterFilter(CDirectShowGraph* graph, const char* name);
};

class CVideoEncoderFilter : public CTransformerFilter {
 public:
  CVideoEncoderFilter(CDirectShowGraph* graph, const char* name);
  CVideoEncoderFilter(const CVideoEncoderFilter& other) = default;
  CVideoEncoderFilter& operator=(const CVideoEncoderFilter& other) = default;
  ~CVideoEncoderFilter() override;

  bool Create() override;
  void Release() override;

  void SetQuality(BYTE quality) { mQuality = quality; }
  BYTE GetQuality() const { return mQuality; }
  void SetSettings(const CHandle& settings) { mSettings = settings; }
  const CHandle& GetSettings() const { return mSettings; }
  bool HasAboutDialog();
  bool PromptAboutDialog(HWND parent);
  bool HasSettingDialog();
  // False when the dialog failed or was cancelled: the settings stay as they were.
  bool PromptSettingDialog(HWND parent);
  bool SetData(const CHandle& data);
  bool GetData(CHandle* data);

 protected:
  // Hands quality, state block and private quality to the created filter.
  void Configure();
  void ReleaseEncoderInterfaces();

  BYTE mQuality = 50;
  IAMVfwCompressDialogs* mDialogs = nullptr;
  IAMVideoCompression* mCompression = nullptr;
  IEncoderQuality* mEncoderQuality = nullptr;
  CHandle mSettings;
};

class CVideoCompressorFilter2 : public CVideoEncoderFilter {
 public:
  CVideoCompressorFilter2(CDirectShowGraph* graph, const char* name);

  bool Create() override;
  CString GetComponentFilePath() override;
  void SetId(const GUID& clsid) { mClsid = clsid; }
  void SetDisplayName(const char* name) { mDisplayName = name; }
  void SetDeviceName(const char* name) { mDeviceName = name; }
  const CString& GetDisplayName() const { return mDisplayName; }
  bool CreateVideoCompressor();
  bool CheckCompressor(const std::string& friendlyName, const std::string& displayName) const;
  static CString GetVideoCompressorFilterFilePath(const char* name);

 private:
  CString mDisplayName;
  CString mDeviceName;
};

class CAudioEncoderFilter : public CTransformerFilter {
 public:
  CAudioEncoderFilter(CDirectShowGraph* graph, const char* name);
};

class CAudioCompressorFilter2 : public CAudioEncoderFilter {
 public:
  CAudioCompressorFilter2(CDirectShowGraph* graph, const char* name);

  bool Create() override;
  CString GetComponentFilePath() override { return GetAcmFilePath(mDisplayName); }
  void SetDisplayName(const char* name) { mDisplayName = name; }
  void SetDeviceName(const char* name) { mDeviceName = name; }
  const CString& GetDisplayName() const { return mDisplayName; }
  bool CreateAudioCompressor();
  bool CheckCompressor(const std::string& friendlyName, const std::string& displayName) const;

 private:
  CString mDisplayName;
  CString mDeviceName;
};
