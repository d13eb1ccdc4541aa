// A buffered file writer: blocks pass through the controller's two buffers and
// land one after another from the file's position on. Each write completes
// before WriteData returns.
#pragma once

#include <cstdint>

#include "corekit/persist/WriteBehindBuffer.h"
#include "platform/win32/types.h"

class CAsyncFileWriter : public CBufferController {
 public:
  CAsyncFileWriter();
  ~CAsyncFileWriter() override;

  // createNew: the file is created empty; otherwise writing continues at its end.
  void SetFilePath(const char* path, bool createNew);
  // Copies the path into `destination` (at least MAX_PATH bytes).
  void GetFilePath(char* destination) const;
  // The file's length at opening plus every byte written since.
  uint64_t GetPosition() const { return mPosition; }

  bool Create() override;
  bool IsOpen() override;
  bool OpenSelf() override;
  void CloseSelf() override;
  bool WriteData(const void* bytes, DWORD length) override;
  // Writes the block at its offset, then reports it consumed; false when the
  // write failed (the block is then dropped and the buffer freed).
  bool ReallyWriteData(CDataBuffer* buffer) override;

 private:
  char mFilePath[MAX_PATH];
  bool mCreateNew;
  int mFile;
  uint64_t mPosition;
  uint64_t mNextOffset;  // where the next block handed on goes
  bool mFailed;
};
