// The WM ASF Writer: a renderer that encodes raw pictures and PCM with the
// codecs of its profile (FFmpeg's WMV and WMA encoders) and writes an ASF
// file through FFmpeg's ASF muxer, with the file's attributes ("Title",
// "Author", "Copyright", "Description", "WM/ToolName", ...).
//
// Inputs are the profile's streams: "Video" and "Audio" (at most one of
// each), rebuilt by ConfigureFilterUsingProfile while stopped and
// unconnected; until then the writer's default profile holds one audio and
// one video stream. A picture of another size than the profile's is scaled to
// it; sound is brought to the profile's rate and channels.
// A video stream's bitrate is what its encoder keeps to: the average of a
// constant-bitrate stream, the cap of a quality-based one (the quality then
// is the finest the encoder may go).
//
// The file is written as a private temporary file in the target's folder
// (win32::AtomicFile) from the first pause after a stop; the header is
// written then with the streams of the inputs connected by that time (at
// least one; an input left unconnected is left out of the file, so a sound
// graph writes a sound file whatever the profile's video), and the attributes
// set by then. At stop the file replaces the target when every input ended and
// no write failed; otherwise it is removed and the old target stays. A write
// or encoder failure is reported to the graph as EC_ERRORABORT.
//
// The writer tells the graph it is complete (EC_COMPLETE) once, when its last
// input ends. Samples arrive on each input's streaming thread; encoding and muxing run
// under one lock, so inputs may be fed from one thread or several.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dshow/base/filter.h"
#include "platform/win32/files.h"
#include "platform/wmf/runtime/Profiles.h"
#include "platform/dshow/wm_header_info.h"

struct AVFormatContext;
struct AVIOContext;

namespace wmf {

class CAsfWriter;
struct StreamEncoder;

class CAsfInputPin final : public CRenderedInputPin {
 public:
  CAsfInputPin(CAsfWriter* writer, CCritSec* lock, HRESULT* result, LPCWSTR name, size_t stream);
  ~CAsfInputPin() override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;

 private:
  friend class CAsfWriter;
  CAsfWriter* m_writer;
  size_t m_stream;  // index in the profile
  std::unique_ptr<StreamEncoder> m_encoder;
  bool m_ended = false;
};

class CAsfWriter final : public CBaseFilter, public IFileSinkFilter, public IConfigAsfWriter2, public IWMHeaderInfo {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CAsfWriter(IUnknown* outer, HRESULT* result);
  ~CAsfWriter() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  // IFileSinkFilter
  HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE* type) override;
  HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override;

  // IConfigAsfWriter2
  HRESULT ConfigureFilterUsingProfile(IWMProfile* profile) override;
  HRESULT GetCurrentProfile(IWMProfile** profile) override;
  HRESULT SetIndexMode(BOOL index) override;
  HRESULT GetIndexMode(BOOL* index) override;

  // IWMHeaderInfo
  HRESULT GetAttributeCount(WORD stream, WORD* count) override;
  HRESULT GetAttributeByIndex(WORD index, WORD* stream, WCHAR* name, WORD* nameLength, WMT_ATTR_DATATYPE* type,
                              BYTE* value, WORD* length) override;
  HRESULT GetAttributeByName(WORD* stream, LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value, WORD* length) override;
  HRESULT SetAttribute(WORD stream, LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE* value, WORD length) override;

  // Whether the writer can encode every stream of the profile.
  static bool CanWrite(const ProfileData& profile);

 private:
  friend class CAsfInputPin;
  struct Attribute {
    std::u16string name;
    WMT_ATTR_DATATYPE type;
    std::vector<BYTE> value;
  };

  void MakePins();
  HRESULT Open();  // the muxer, the encoders and the header
  void Close();
  // Under m_write.
  HRESULT Write(CAsfInputPin* pin, IMediaSample* sample);
  HRESULT Finish(CAsfInputPin* pin);
  HRESULT Fail(HRESULT why);
  static int WriteBytes(void* opaque, uint8_t* buffer, int size);
  static int64_t SeekBytes(void* opaque, int64_t offset, int whence);

  CCritSec m_lock;
  ProfileData m_profile;
  std::vector<std::unique_ptr<CAsfInputPin>> m_pins;
  std::vector<std::unique_ptr<CAsfInputPin>> m_retired;  // pins a caller may still point at
  std::vector<Attribute> m_attributes;
  std::u16string m_name;
  std::string m_path;
  BOOL m_index = TRUE;

  std::mutex m_write;  // the muxer, the file and the fields below
  win32::AtomicFile m_file;
  long long m_size = 0;  // the furthest byte written
  AVFormatContext* m_ctx = nullptr;
  AVIOContext* m_io = nullptr;
  REFERENCE_TIME m_base = -1;
  bool m_failed = false;
  bool m_finished = false;
};

}  // namespace wmf
