// Nearest-sample index tables: one byte offset per destination sample.
#pragma once

#include <cstdint>
#include <memory>

class CResizeMap {
 public:
  CResizeMap() = default;
  // A copy takes the lengths, the gap and the field-align flag; it builds its
  // own table at its next Initialize.
  CResizeMap(const CResizeMap& other);
  // Takes the lengths and the gap, then builds a table of its own.
  CResizeMap& operator=(const CResizeMap& other);
  virtual ~CResizeMap();

  void SetInputLength(uint16_t length);
  void SetOutputLength(uint16_t length);
  void SetGap(int16_t gap);
  uint16_t GetInputLength() const { return mInputLength; }
  uint16_t GetOutputLength() const { return mOutputLength; }
  int16_t GetGap() const { return mGap; }
  uint16_t GetAbsoluteGap() const { return static_cast<uint16_t>(mGap < 0 ? -mGap : mGap); }
  void SetFieldAlign(bool align) { mFieldAlign = align; }
  bool GetFieldAlign() const { return mFieldAlign; }

  // Builds the table when there is none.
  void Initialize();
  void Reset() { mTable.reset(); }
  bool IsBuilt() const { return mTable != nullptr; }

  int32_t Map(uint16_t index) const { return mTable[index]; }
  // The table itself (output length entries), null until built.
  const int32_t* GetTable() const { return mTable.get(); }

 protected:
  uint16_t mInputLength = 0;
  uint16_t mOutputLength = 0;
  int16_t mGap = 0;
  std::unique_ptr<int32_t[]> mTable;
  bool mFieldAlign = false;
};

class CMemoryMap : public CResizeMap {
 public:
  CMemoryMap() = default;
  CMemoryMap(const CMemoryMap& other) = default;
  CMemoryMap& operator=(const CMemoryMap& other);
  ~CMemoryMap() override;

  void SetStart(uint8_t* start) { mStart = start; }
  uint8_t* GetStart() const { return mStart; }
  uint8_t* GetDataPtr(uint16_t index) const { return mStart + mTable[index]; }
  uint8_t GetData(uint16_t index) const { return *GetDataPtr(index); }

 protected:
  uint8_t* mStart = nullptr;
};
