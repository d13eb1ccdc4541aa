/*
 * Encodes PCM through an encoder library that is loaded on first use. LoadLibraryA finds the
 * library and its entry points, Open turns the stored rate, channels and bitrate into a stream,
 * Encode feeds it whole chunks, and Close flushes the rest. Settings changed while a stream is
 * open take effect at the next Open. Between calls, m_pending carries the input that did not fill
 * a chunk.
 */
#include "graphengine/control/LameDll.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/com/module.h"

CLameDll::CLameDll() = default;

CLameDll::~CLameDll() {
  // The stream is closed first because m_close points into the library that the next line unloads.
  if (m_stream && m_close) m_close(m_stream);
  if (mModule) ::dlclose(mModule);
  mModule = nullptr;  // closed here, not by CLibrary
}

std::string CLameDll::DefaultPath() {
  // The file itself, not a link to it: the program's common program folder
  // may be a link to its modules folder, and only a path without links loads.
  const std::string path = CommonProgramFolder() + "/lame_enc.so";
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  // When the path cannot be resolved, for example because the file does not exist, the unresolved
  // path is returned and the failure shows at loading.
  return error ? path : real.string();
}

std::string CLameDll::ResolvePath(const char* configured) {
  std::string path = configured && *configured ? configured : DefaultPath();
  if (path.empty() || path[0] != '/') return std::string();
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(path, error);
  // The check is made on the resolved path, so a link is judged by the file it leads to. The
  // default path goes through the same check as a configured one.
  if (error || !com::IsTrustedModuleFile(real.string())) return std::string();
  return real.string();
}

bool CLameDll::LoadLibrary(const char* configured) {
  if (m_stream && m_close) m_close(m_stream);
  m_stream = 0;
  if (mModule) ::dlclose(mModule);
  mModule = nullptr;
  // LoadLibraryA looks the entry points up only while all four are null, so pointers into the old
  // library must be cleared here.
  m_init = nullptr;
  m_encode = nullptr;
  m_deinit = nullptr;
  m_close = nullptr;
  mPath = ResolvePath(configured);
  // Marks the attempt as made, which keeps LoadLibraryA from going on to the default library when
  // this one fails.
  mTried = true;
  if (mPath.empty()) return false;
  mModule = static_cast<HMODULE>(com::LoadTrustedModule(mPath));
  return LoadLibraryA();
}

bool CLameDll::LoadLibraryA() {
  // Loading is tried once, with the default path as second choice; after a failure, later calls
  // return false without going back to the disk.
  if (!IsLoaded() && !mTried) {
    mTried = true;
    std::string why;
    mModule = static_cast<HMODULE>(com::LoadTrustedModule(mPath, &why));
    const std::string fallback = DefaultPath();
    if (!mModule && mPath != fallback) {
      mPath = fallback;
      mModule = static_cast<HMODULE>(com::LoadTrustedModule(mPath, &why));
    }
  }
  if (!IsLoaded()) return false;
  if (!m_init && !m_encode && !m_deinit && !m_close) {
    m_init = reinterpret_cast<decltype(m_init)>(::dlsym(mModule, "beInitStream"));
    m_encode = reinterpret_cast<decltype(m_encode)>(::dlsym(mModule, "beEncodeChunk"));
    m_deinit = reinterpret_cast<decltype(m_deinit)>(::dlsym(mModule, "beDeinitStream"));
    m_close = reinterpret_cast<decltype(m_close)>(::dlsym(mModule, "beCloseStream"));
  }
  return m_init && m_encode && m_deinit && m_close;
}

bool CLameDll::Open() {
  if (!LoadLibraryA()) return false;
  if (m_stream) {  // a stream left open: closed, its rest discarded
    m_close(m_stream);
    m_stream = 0;
  }
  m_pending.clear();
  BE_CONFIG config;
  std::memset(&config, 0, sizeof config);
  config.dwConfig = BE_CONFIG_LAME;
  auto& c = config.format.LHV1;
  c.dwStructVersion = CURRENT_STRUCT_VERSION;
  c.dwStructSize = CURRENT_STRUCT_SIZE;
  c.dwSampleRate = m_sampleRate;
  c.dwReSampleRate = 0;
  c.nMode = m_channels == 1 ? BE_MP3_MODE_MONO : BE_MP3_MODE_JSTEREO;
  c.dwBitrate = m_bitrate;
  c.dwMaxBitrate = 0;
  c.nPreset = LQP_NOPRESET;
  c.dwMpegVersion = MPEG1;
  c.dwPsyModel = 0;
  c.dwEmphasis = 0;
  c.bOriginal = TRUE;
  c.bNoRes = TRUE;
  DWORD samples = 0, bufferSize = 0;
  HBE_STREAM stream = 0;
  // m_stream is set only on success, so IsOpen stays false after a failed start.
  if (m_init(&config, &samples, &bufferSize, &stream) != BE_ERR_SUCCESSFUL) return false;
  m_stream = stream;
  // The library counts single 16-bit samples over all channels, two bytes each: 2304 samples make
  // a chunk of 4608 bytes.
  m_chunkSize = samples * 2;
  m_outputBufferSize = bufferSize;
  return true;
}

bool CLameDll::EncodeChunk(const BYTE* pcm, DWORD bytes, BYTE* output, DWORD room, DWORD* written) {
  *written = 0;
  if (room < m_outputBufferSize) return false;  // the chunk's frames might not fit
  DWORD out = 0;
  if (m_encode(m_stream, bytes / 2, reinterpret_cast<const SHORT*>(pcm), output, &out) != BE_ERR_SUCCESSFUL)
    return false;
  *written = out;
  return true;
}

bool CLameDll::Encode(const BYTE* input, DWORD inputBytes, BYTE* output, DWORD outputSize, DWORD* outputBytes) {
  *outputBytes = 0;
  if (!LoadLibraryA() || !m_stream || m_chunkSize == 0) return false;
  DWORD taken = 0, total = 0;
  // Older bytes go first to keep the sound in order. With a chunk of 4608, 1000 bytes pending and
  // 10000 new, 3608 complete the first chunk, the loop below takes 4608 more, and 1784 become the
  // new pending rest.
  if (!m_pending.empty()) {
    DWORD need = m_chunkSize - static_cast<DWORD>(m_pending.size());
    taken = std::min(need, inputBytes);
    m_pending.insert(m_pending.end(), input, input + taken);
    if (m_pending.size() < m_chunkSize) return true;
    DWORD written = 0;
    bool ok = EncodeChunk(m_pending.data(), m_chunkSize, output, outputSize, &written);
    m_pending.clear();
    // A failed chunk is lost; the rest of the input does not join the pending
    // bytes, which stay less than one chunk.
    if (!ok) return false;
    total = written;
  }
  bool ok = true;
  while (inputBytes - taken >= m_chunkSize) {
    DWORD written = 0;
    // Each chunk needs a full m_outputBufferSize of free room, however little the earlier ones
    // wrote. On failure the output of the earlier chunks is still reported.
    if (!EncodeChunk(input + taken, m_chunkSize, output + total, outputSize - total, &written)) {
      ok = false;
      break;
    }
    taken += m_chunkSize;
    total += written;
  }
  if (ok) m_pending.assign(input + taken, input + inputBytes);
  *outputBytes = total;
  return ok;
}

bool CLameDll::Close(std::vector<BYTE>& output) {
  output.clear();
  if (!IsLoaded() || !m_stream) return false;
  // Room for two results: the last partial chunk, and what the encoder still holds when it is
  // flushed.
  output.resize(static_cast<size_t>(m_outputBufferSize) * 2);
  size_t size = 0;
  if (!m_pending.empty()) {
    DWORD written = 0;
    if (m_encode(m_stream, static_cast<DWORD>(m_pending.size() / 2), reinterpret_cast<const SHORT*>(m_pending.data()),
                 output.data(), &written) == BE_ERR_SUCCESSFUL)
      size = written;
    m_pending.clear();
  }
  DWORD last = 0;
  // The flush is written directly behind the partial chunk's output, and it runs even if encoding
  // that chunk failed.
  bool ok = m_deinit(m_stream, output.data() + size, &last) == BE_ERR_SUCCESSFUL;
  if (ok) size += last;
  output.resize(size);
  // The stream is closed whether or not the flush succeeded; with the handle and sizes at zero,
  // Encode refuses input until the next Open.
  m_close(m_stream);
  m_stream = 0;
  m_chunkSize = 0;
  m_outputBufferSize = 0;
  return ok;
}
