// CLameDll: the LAME encoder library loaded at run time, encoding 16-bit PCM
// into MP3 through its four stream entry points, fed in whole chunks only
// (input of any size; what does not fill a chunk waits for the next call).
//
// The library is loaded only from an absolute path to a file that no other
// user can write (com::IsTrustedModuleFile); a path that fails falls back to
// the default, the encoder library installed with the system's filter modules
// in the maker's common program folder. The engine's codec catalogue and the
// MP3 encoding filter of the module both take it from DefaultPath, so they
// agree wherever the module itself lies. One thread uses an object at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/lame/lame_enc.h"
#include "winkit/Library.h"

class CLameDll : public CLibrary {
 public:
  CLameDll();
  ~CLameDll() override;

  void SetSampleRate(DWORD rate) { m_sampleRate = rate; }
  DWORD GetSampleRate() const { return m_sampleRate; }
  void SetChannel(WORD channels) { m_channels = channels; }
  WORD GetChannelCount() const { return m_channels; }
  // kbit/s; 0 = not configured.
  void SetBitrate(DWORD kbps) { m_bitrate = kbps; }
  DWORD GetBitrate() const { return m_bitrate; }

  bool LoadLibraryA() override;
  // Opens an encoder stream with the current settings.
  bool Open();
  // Encodes the whole chunks the pending and the new bytes make into `output`
  // (room for `outputSize` bytes); `outputBytes` receives the bytes written.
  bool Encode(const BYTE* input, DWORD inputBytes, BYTE* output, DWORD outputSize, DWORD* outputBytes);
  // Encodes the pending rest, flushes and closes the stream: the last bytes.
  bool Close(std::vector<BYTE>& output);

  bool IsOpen() const { return m_stream != 0; }
  DWORD ChunkSize() const { return m_chunkSize; }
  size_t PendingBytes() const { return m_pending.size(); }
  // The encoder library in the maker's common program folder
  // (CLibrary::CommonProgramFolder), with the links in its path resolved.
  static std::string DefaultPath();
  // The file a configured path names: the default for an empty one;
  // otherwise the path itself (resolved) when it is absolute and trusted
  // (com::IsTrustedModuleFile: no other user can replace it); else empty.
  // No search path is ever consulted.
  static std::string ResolvePath(const char* configured);
  // Loads what ResolvePath gives for `configured`, without falling back:
  // true when it is a library with the four stream entry points.
  bool LoadLibrary(const char* configured);

 private:
  bool EncodeChunk(const BYTE* pcm, DWORD bytes, BYTE* output, DWORD room, DWORD* written);

  HBE_STREAM m_stream = 0;
  DWORD m_sampleRate = 44100;
  WORD m_channels = 2;
  DWORD m_bitrate = 0;
  decltype(&beInitStream) m_init = nullptr;
  decltype(&beEncodeChunk) m_encode = nullptr;
  decltype(&beDeinitStream) m_deinit = nullptr;
  decltype(&beCloseStream) m_close = nullptr;
  DWORD m_chunkSize = 0;
  DWORD m_outputBufferSize = 0;
  std::vector<BYTE> m_pending;  // always less than one chunk
};
