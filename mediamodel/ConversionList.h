// The work list of a device-conversion application: conversion items (a
// writer with one input file and a copy flag) in a list that finds items by
// input file and can be shuffled, the batch of that list with its output
// folder, and the settings and state of an FTP picture upload.
#pragma once

#include "mediamodel/ImageOutput.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaOutputList.h"
#include "mediamodel/MediaWriter2.h"
#include "mediamodel/OwnedItemList.h"

class CMediaConversionData : public CMediaWriter2 {
 public:
  static constexpr LONG kType = FourCC("mcdt");
  static constexpr LONG kCopyFileChanged = FourCC("mcdu");

  // Wants video; the first audio output in music mode.
  CMediaConversionData();
  CMediaConversionData(const CMediaConversionData& other);
  CMediaConversionData& operator=(const CMediaConversionData& other);
  // The writer part only.
  CMediaConversionData& operator=(const CMediaWriter2& other);
  ~CMediaConversionData() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateCopyFile(bool copy);
  virtual void SideEffectCopyFileChanged();

  bool SetCopyFile(bool copy);
  bool GetCopyFile() const { return mCopyFile; }
  CMediaFile2& GetInput() { return mInput; }

 protected:
  static constexpr const char* kCopyFileTag = "copy";
  static constexpr const char* kInputTag = "input";

  bool mCopyFile;
  CMediaFile2 mInput;
};

class CConversionList : public TOwnedItemList<CMediaConversionData> {
 public:
  static constexpr LONG kType = FourCC("clst");

  CConversionList();
  CConversionList(const CConversionList& other);
  CConversionList& operator=(const CConversionList& other);
  ~CConversionList() override;
  DECLARE_PERSISTENT_CLASS();
  // Removes and deletes every item, announcing each removal.
  void Clear() override;

  // The list owns an added item; RemoveFile gives it back undeleted.
  void AddFile(CMediaConversionData* item) { AddItem(item); }
  void RemoveFile(CMediaConversionData* item) { RemoveItem(item); }
  int GetFileCount() const { return mItems.GetItemCount(); }
  CMediaConversionData* GetFile(int index) const { return ItemAt(index); }
  int GetFileIndex(const CMediaConversionData* item) const { return mItems.GetIndex(item); }
  CPersistList* GetFiles() { return &mItems; }
  // The first item whose input file has exactly that path; null when none.
  CMediaConversionData* FindFile(const char* path) const;
  // Shuffles the items with the process's random generator.
  void Randomize() { mItems.Randomize(); }

 protected:
  static constexpr const char* kFilesTag = "files";
};

class CConversionBatch : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("cvbc");

  CConversionBatch();
  CConversionBatch(const CConversionBatch& other);
  CConversionBatch& operator=(const CConversionBatch& other);
  ~CConversionBatch() override;
  DECLARE_PERSISTENT_CLASS();
  // Empties the conversion list; the output folder stays.
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // Its own check, then the output folder.
  using CPersistObject::Validate;
  virtual char* Validate();

  CConversionList& GetConversionList() { return mConversionList; }
  CSaveDir2& GetFilePath() { return mSaveDir; }
  void Randomize() { mConversionList.Randomize(); }

 protected:
  static constexpr const char* kConversionListTag = "conversion list";
  static constexpr const char* kSaveDirTag = "location";

  CConversionList mConversionList;
  CSaveDir2 mSaveDir;
};

// Output writers with the one input file they write from.
class CMediaConversionOutputs : public CMediaOutputList {
 public:
  static constexpr LONG kType = FourCC("mcou");

  CMediaConversionOutputs();
  CMediaConversionOutputs(const CMediaConversionOutputs& other);
  CMediaConversionOutputs& operator=(const CMediaConversionOutputs& other);
  // The list only.
  CMediaConversionOutputs& operator=(const CMediaOutputList& other);
  ~CMediaConversionOutputs() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CMediaFile2& GetInput() { return mInput; }

 protected:
  static constexpr const char* kInputTag = "input";

  CMediaFile2 mInput;
};

// Shares its type id with the video output, which keeps the registry entry
// for that id; lists would store an upload under its own stored id.
class CImageUpload : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("vop2");
  static constexpr LONG kUploadingChanged = FourCC("vop3");
  static constexpr LONG kStatusChanged = FourCC("vop4");
  static constexpr const char* kUploadingText = "Uploading. Click \"Stop\" to stop uploading.";
  static constexpr const char* kReadyText = "Ready. Click \"Start\" to start uploading.";

  CImageUpload();
  CImageUpload(const CImageUpload& other);
  // Everything but the status text.
  CImageUpload& operator=(const CImageUpload& other);
  ~CImageUpload() override;

  static constexpr LONG kStoredType = FourCC("imup");
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // On only with a valid account.
  virtual bool ValidateUploading(bool uploading);
  // Sets the status text.
  virtual void SideEffectUploadingChanged();
  virtual CString ValidateStatus(const char* status);
  virtual void SideEffectStatusChanged();

  CFtpInfo2& GetFtpInfo() { return mFtpInfo; }
  CImageOutput& GetImageOutput() { return mImageOutput; }
  bool SetUploading(bool uploading);
  bool GetUploading() const { return mUploading; }
  bool SetStatus(const char* status);
  const CString& GetStatus() const { return mStatus; }

 protected:
  static constexpr const char* kFtpInfoTag = "ftp";
  static constexpr const char* kImageOutputTag = "image";
  static constexpr const char* kUploadingTag = "uploading";

  CFtpInfo2 mFtpInfo;
  CImageOutput mImageOutput;
  bool mUploading;
  CString mStatus;  // not saved
};
