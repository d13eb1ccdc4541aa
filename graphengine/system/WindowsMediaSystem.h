// The engine system object with the Windows Media Format runtime: after the
// whole start-up of its base it binds the runtime library, fills the profile
// catalogue by version (the runtime's system profiles of versions 4, 7, 8
// and 9, then the custom ".prx" files of the program's and the user's "WM
// Profiles" folders), adds the runtime's codecs with their audio formats to
// the codec catalogues, and builds the stream configurations the Windows Media
// writers ask for.
//
// The runtime library is loaded by its absolute path only (beside the filter
// modules, or sRuntimePath), when no other user can replace it; without it
// there are no profiles, no Windows Media codec entries and both stream
// builders answer null, and the rest of the engine works. User-interface
// thread only.
#pragma once

#include <memory>
#include <string>

#include "graphengine/catalog/WmProfiles.h"
#include "graphengine/system/DirectShowSystem.h"
#include "winkit/Library.h"

class CPath;
class IWMCodecInfo3;
class IWMProfileManager2;

// The runtime library and its one entry point, looked up once.
class CWmRuntimeLibrary : public CLibrary {
 public:
  CWmRuntimeLibrary();
  ~CWmRuntimeLibrary() override;
  // Loads the library and finds "WMCreateProfileManager"; true when both exist.
  bool LoadLibraryA() override;
  // A new profile manager, or null.
  IWMProfileManager* CreateProfileManager();
  // The runtime library beside the filter modules.
  static std::string DefaultPath();

 private:
  void* mEntry = nullptr;
};

class CWindowsMediaSystem2 : public CDirectShowSystem2 {
 public:
  // The runtime library to load instead of the default; empty: the default.
  static std::string sRuntimePath;
  // The largest custom profile file read; larger ones are skipped.
  static constexpr size_t kMaxProfileBytes = 1 << 20;

  CWindowsMediaSystem2();
  CWindowsMediaSystem2(const CWindowsMediaSystem2&) = delete;
  CWindowsMediaSystem2& operator=(const CWindowsMediaSystem2&) = delete;
  ~CWindowsMediaSystem2() override;

  IWMStreamConfig* GetVideoStream(const char* codecName, LONG encoderControl) override;
  IWMStreamConfig* GetAudioStream(const char* codecName, ULONG sampleRate, USHORT channels, USHORT bitsPerSample,
                                  ULONG bitrate, bool withVideo) override;

  CWmProfilesInfo& GetProfiles() { return *mProfiles; }

  void PopulateWmvProfiles();
  void PopulateSystemWmvProfiles(IWMProfileManager* manager, IWMProfileManager2* manager2);
  void PopulateWmvProfile(IWMProfileManager* manager, IWMProfileManager2* manager2, DWORD version,
                          USHORT versionNumber);
  void QueryProfiles(IWMProfileManager* manager, USHORT versionNumber);
  void PopulateCustomWmvProfiles(IWMProfileManager* manager, IWMProfileManager2* manager2);
  void PopulateCustomWmvProfileFromPath(IWMProfileManager* manager, IWMProfileManager2* manager2, CPath* path);
  // The file's bytes as a UTF-16 text with a terminating zero; null when it
  // cannot be opened, is not a regular file or is larger than kMaxProfileBytes.
  static std::unique_ptr<char16_t[]> ReadProfile(const char* path);
  static USHORT GetVersionNumber(DWORD version);

  void AddWindowsMediaCodecs();
  void AddWindowsMediaVideoCodecs(IWMCodecInfo3* info);
  void AddWindowsMediaAudioCodecs(IWMCodecInfo3* info);
  void AddWindowsMediaAudioCodecFormat(IWMCodecInfo3* info, DWORD codec, CAudioCodecInfo* entry);

  // The folders custom profiles are read from: the program's, then the user's.
  static CString GetProgramProfilesFolder();
  static CString GetUserProfilesFolder();

 private:
  struct Candidate;
  void CollectAudioStreams(IWMCodecInfo3* info, std::vector<Candidate>& list, DWORD codec, ULONG sampleRate,
                           USHORT channels, USHORT bitsPerSample, ULONG bitrate);
  IWMStreamConfig* FindBestFitAudioStream(IWMCodecInfo3* info, std::vector<Candidate>& list, bool withVideo);

  std::unique_ptr<CWmRuntimeLibrary> mRuntime;
  std::unique_ptr<CWmProfilesInfo> mProfiles;
};
