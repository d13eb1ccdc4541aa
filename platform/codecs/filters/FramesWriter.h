// The writers that put out one picture at a time instead of a muxed stream:
// the FLC writer (an FLC animation file), the picture sequence writer (one
// picture file per frame in the folder at the output path) and the picture
// upload writer (every picture handed to a callback, IWriteCallback).
//
// Each has one input pin, "Video". It takes raw pictures, which the encoder
// core (EncoderCore.h) turns into what the writer writes (FLC: 3:3:2 colour
// indices through FFmpeg's raw encoder; pictures: JPEG), or, for the picture
// writers, finished pictures of the picture encoders (JPEG, GIF, BMP: one
// picture per sample) and Motion JPEG frames, passed on as they are.
//
// A run starts at the pause that leaves the stopped state (the output is
// opened: a target that cannot be made fails that pause with its system
// error); every frame goes out on the pin's streaming thread; at the end of
// the stream the output is finished (the file or the pictures take their
// final names) and EC_COMPLETE follows. A failed write aborts the run
// (EC_ERRORABORT with its cause); a stop before the end, like a failure,
// leaves what was at the target as it was.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "platform/codecs/ffmpeg/EncoderCore.h"
#include "platform/dshow/base/filter.h"
#include "platform/win32/files.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CFramesWriter;

class CFramesWriterPin final : public CBaseInputPin {
 public:
  CFramesWriterPin(CFramesWriter* writer, CCritSec* lock, HRESULT* result);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;

 private:
  CFramesWriter* m_writer;
};

class CFramesWriter : public CBaseFilter {
 public:
  ~CFramesWriter() override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT Stop() override;

 protected:
  // How raw pictures are encoded: FFmpeg's encoder and its settings.
  struct Encoding {
    const char* encoder;
    EncoderSettings settings;
  };
  CFramesWriter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result, Encoding raw,
                bool takesPictures);

  // Opens the output for a run of pictures of this size and time per frame
  // (100 ns; 0 when unknown).
  virtual HRESULT Begin(int width, int height, REFERENCE_TIME frameTime) = 0;
  // One frame; `extension` names the picture kind ("jpg", "gif", "bmp";
  // empty for raw indices). A failure aborts the run with the HRESULT.
  virtual HRESULT Put(const uint8_t* data, size_t length, const char* extension) = 0;
  // The output takes its final place; the HRESULT of a failure.
  virtual HRESULT Finish() = 0;
  // The run ends without its output.
  virtual void Abandon() = 0;

  CCritSec m_lock;

 private:
  friend class CFramesWriterPin;
  HRESULT CheckInput(const CMediaType& type) const;
  HRESULT Frame(IMediaSample* sample);
  void Ended();
  HRESULT Fail(HRESULT why);

  const Encoding m_raw;
  const bool m_takesPictures;
  CFramesWriterPin m_pin;
  CCritSec m_receive;  // the streaming thread against open and close
  CEncoderCore m_core;
  bool m_encode = false;           // raw pictures through the core
  const char* m_extension = "";    // of the pictures written
  bool m_open = false, m_failed = false, m_finished = false, m_completeSent = false;
};

// A frames writer whose output is a file or folder named by IFileSinkFilter.
class CFramesFileWriter : public CFramesWriter, public IFileSinkFilter {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE* type) override;
  HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override;

 protected:
  using CFramesWriter::CFramesWriter;
  std::u16string m_name;
  std::string m_path;
};

// The FLC writer. The pin answers the QuickTime input settings (video and
// audio; the FLC has no sound and one codec, so they are only kept) under
// the filter too; IFileSinkFilter names the file, written atomically.
class CFlcWriter final : public CFramesFileWriter, public IQtVideoInputSettings, public IQtAudioInputSettings {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CFlcWriter(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT SetCodecType(OSType codec) override;
  HRESULT SetQuality(BYTE percent) override;
  HRESULT GetCodecType(OSType* codec) override;
  HRESULT GetQuality(BYTE* percent) override;
  HRESULT SetBitRate(LONG bitsPerSecond) override;
  HRESULT GetBitRate(LONG* bitsPerSecond) override;
  HRESULT SetFlag(BYTE flag) override;
  HRESULT GetFlag(BYTE* flag) override;

 protected:
  HRESULT Begin(int width, int height, REFERENCE_TIME frameTime) override;
  HRESULT Put(const uint8_t* data, size_t length, const char* extension) override;
  HRESULT Finish() override;
  void Abandon() override;

 private:
  OSType m_codec = 0;
  BYTE m_quality = 0, m_flag = 0;
  LONG m_bitRate = 0;
  win32::AtomicFile m_file;
  int m_width = 0, m_height = 0;
  uint32_t m_speed = 0;
  uint32_t m_frames = 0, m_firstFrame = 0, m_secondFrame = 0;
};

// The picture sequence writer: the pictures go into the folder at the path
// (which must exist when the run starts), named after the folder and
// numbered from 1 ("<folder name>_00001.jpg" ...). They are written into a
// private folder beside it and moved into it when the stream ends, so a run
// that does not end leaves the folder as it was.
class CPictureWriter final : public CFramesFileWriter {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CPictureWriter(IUnknown* outer, HRESULT* result);

 protected:
  HRESULT Begin(int width, int height, REFERENCE_TIME frameTime) override;
  HRESULT Put(const uint8_t* data, size_t length, const char* extension) override;
  HRESULT Finish() override;
  void Abandon() override;

 private:
  std::string m_stage;  // the private folder of a run
  std::vector<std::string> m_written;
};

// The picture upload writer: every picture goes to the write callback with
// its context (IWriteCallback); without a callback the pictures are
// dropped. The callback is called under a lock that SetCallback and
// SetContext take too, so a callback removed is never called after.
class CPictureUploadWriter final : public CFramesWriter, public IWriteCallback {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CPictureUploadWriter(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT SetContext(void* context) override;
  HRESULT SetCallback(WriteCallbackFunction callback) override;

 protected:
  HRESULT Begin(int, int, REFERENCE_TIME) override { return S_OK; }
  HRESULT Put(const uint8_t* data, size_t length, const char* extension) override;
  HRESULT Finish() override { return S_OK; }
  void Abandon() override {}

 private:
  std::mutex m_call;
  void* m_context = nullptr;
  WriteCallbackFunction m_callback = nullptr;
};

}  // namespace codecs
