/*
 * Presents a header followed by equal-sized blocks as one seekable byte stream. Read copies from
 * the header or from a cached run of blocks, which ReadBlocks refills when the position leaves it.
 * SetLayout comes first, as it sets the sizes and empties the cache.
 */
#include "platform/codecs/filters/BlockStream.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/errors.h"

namespace codecs {

void CBlockStream::SetLayout(std::vector<BYTE> header, DWORD blockBytes, LONGLONG blocks) {
  m_header = std::move(header);
  // At least 1, because Read divides by it.
  m_blockBytes = std::max<DWORD>(blockBytes, 1);
  m_blocks = blocks;
  m_runBlocks = 0;
  m_position = 0;
}

HRESULT CBlockStream::SetPointer(LONGLONG position) {
  // The end itself is a valid position; a read there yields no bytes.
  if (position < 0 || position > Size(nullptr)) return E_INVALIDARG;
  m_position = position;
  return S_OK;
}

HRESULT CBlockStream::Read(BYTE* buffer, DWORD length, BOOL, DWORD* read) {
  DWORD done = 0;
  const LONGLONG size = Size(nullptr);
  const LONGLONG header = static_cast<LONGLONG>(m_header.size());
  while (done < length && m_position < size) {
    DWORD n = 0;
    if (m_position < header) {
      n = static_cast<DWORD>(std::min<LONGLONG>(length - done, header - m_position));
      std::memcpy(buffer + done, m_header.data() + m_position, n);
    } else {
      const LONGLONG offset = m_position - header;
      const LONGLONG block = offset / m_blockBytes;
      if (block < m_runStart || block >= m_runStart + m_runBlocks) {
        const DWORD most = static_cast<DWORD>(std::min<LONGLONG>(RunBlocks(), m_blocks - block));
        m_run.resize(size_t(most) * m_blockBytes);
        m_runStart = block;
        m_runBlocks = ReadBlocks(block, most, m_run.data());
        if (m_runBlocks == 0 || m_runBlocks > most) {
          m_runBlocks = 0;
          // Bytes copied before the failure are still reported, and the position stands just after
          // them.
          if (read) *read = done;
          return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
        }
      }
      // With a 44-byte header and 2048-byte blocks, position 5000 is offset 4956 in block 2; in a
      // run starting there, `at` is 4956 - 4096 = 860.
      const LONGLONG at = offset - m_runStart * m_blockBytes;
      n = static_cast<DWORD>(std::min<LONGLONG>(length - done, LONGLONG(m_runBlocks) * m_blockBytes - at));
      std::memcpy(buffer + done, m_run.data() + at, n);
    }
    done += n;
    m_position += n;
  }
  if (read) *read = done;
  return done == length ? S_OK : S_FALSE;
}

LONGLONG CBlockStream::Size(LONGLONG* available) {
  const LONGLONG size = static_cast<LONGLONG>(m_header.size()) + m_blocks * m_blockBytes;
  if (available) *available = size;
  return size;
}

}  // namespace codecs
