// The format decision of the device-conversion document: it binds one
// document and keeps every item of its conversion list fitted to the chosen
// device. The device's name chooses the platform, the device profile names
// the rules for video and audio, and the profile's quality record gives the
// quality and the bitrate caps. It decides anew whenever the device, the
// profile's rules, the quality record or the list changes, and marks the
// items that can be copied to the device as they are.
#pragma once

#include "mediamodel/ZandoroData.h"
#include "studioui/runtime/FormatDecision.h"

class CZandoroFormatDecision : public CFormatDecision, public CListener {
 public:
  CZandoroFormatDecision();
  CZandoroFormatDecision(const CZandoroFormatDecision& other);
  CZandoroFormatDecision& operator=(const CZandoroFormatDecision& other);
  // Unbinds the document first, which stops every listening.
  ~CZandoroFormatDecision() override;

  unsigned char GetQuality() override;
  ULONG GetMaxVideoBitrate() override;
  ULONG GetMaxAudioBitrate() override;
  void ConfigureFormat(CMediaFile2* input, CMediaOutput2* output, bool fromTracks, bool& copyFile) override;
  CTargetConversion* FindTarget(CMediaFile2* input, CMediaOutput2* output) override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  // Nothing for the document already bound; otherwise rebinds, then
  // UpdateProfile, UpdateFileList and UpdateFormat.
  void SetData(CZandoroData* data);
  void UpdateProfile();
  void SetProfile(CPortableMediaConversion* profile);
  void SetQuality(CTargetDevice* quality);
  void SetFileList(CPersistList* files);
  void UpdateFileList();
  // Decides every item of the list with the rule's choice narrowed to the
  // item's tracks; items whose output paths meet get names of their own,
  // the same for the same sources in any order.
  void UpdateFormat();

  CZandoroData* GetData() const { return mData; }
  CPortableMediaConversion* GetProfile() const { return mProfile; }
  CTargetDevice* GetQualityRecord() const { return mQuality; }
  CPersistList* GetFileList() const { return mFileList; }

 private:
  // Decides one item and sets its copy flag.
  void Decide(CMediaConversionData* item, bool fromTracks);
  void NumberSameNames();

  CZandoroData* mData;
  CPortableMediaConversion* mProfile;
  CTargetDevice* mQuality;
  CPersistList* mFileList;
};
