// The bytes of a disc source for the FFmpeg demux: a header of the source's
// own (a wave header before a CD track's samples; none for a DVD title),
// then fixed-size blocks that the source reads on demand, a run of
// consecutive blocks at a time. A block that cannot be read fails the read
// with ERROR_READ_FAULT.
#pragma once

#include <vector>

#include "platform/dshow/base/asyncio.h"

namespace codecs {

class CBlockStream : public CAsyncStream {
 public:
  HRESULT SetPointer(LONGLONG position) override;
  HRESULT Read(BYTE* buffer, DWORD length, BOOL aligned, DWORD* read) override;
  LONGLONG Size(LONGLONG* available) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }

 protected:
  void SetLayout(std::vector<BYTE> header, DWORD blockBytes, LONGLONG blocks);
  // Reads blocks from `block` on (at least one, within the stream) into
  // `run`, sized by the caller for `most` blocks; their count, 0 on failure.
  virtual DWORD ReadBlocks(LONGLONG block, DWORD most, BYTE* run) = 0;
  // Blocks a run may hold.
  virtual DWORD RunBlocks() const { return 1; }

 private:
  std::vector<BYTE> m_header;
  DWORD m_blockBytes = 1;
  LONGLONG m_blocks = 0;
  std::vector<BYTE> m_run;
  LONGLONG m_runStart = 0;
  DWORD m_runBlocks = 0;
  LONGLONG m_position = 0;
  CCritSec m_lock;
};

}  // namespace codecs
