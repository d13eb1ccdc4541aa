// The storage through which persistent objects write and read their fields as
// typed values under text keys, and itself the binary store: values are
// appended to one byte stream and read back in the same order, keys ignored,
// every byte passed through a fixed permutation.
//
// Stream form (before the permutation): integers most significant byte first
// by their width (bool/char 1, short 2, long 4, __int64 8); float and double in
// the processor's own order (little-endian); a text is a 32-bit length + 1
// followed by the bytes and the NUL; a handle is its 32-bit size then its
// bytes; a GUID is its text.
#pragma once

#include "corekit/persist/Handle.h"

class CPersistStorage {
 public:
  CPersistStorage();
  CPersistStorage(const CPersistStorage& other);
  CPersistStorage& operator=(const CPersistStorage& other);
  virtual ~CPersistStorage();

  virtual void EnterObject(const char* key);
  virtual void LeaveObject();

  virtual void Save(const char* key, const GUID& value);
  virtual void Save(const char* key, const CHandle& value);
  virtual void Save(const char* key, const char* text);
  virtual void Save(const char* key, float value);
  virtual void Save(const char* key, double value);
  virtual void Save(const char* key, __int64 value);
  virtual void Save(const char* key, LONG value);
  virtual void Save(const char* key, ULONG value);
  virtual void Save(const char* key, SHORT value);
  virtual void Save(const char* key, USHORT value);
  virtual void Save(const char* key, bool value);
  virtual void Save(const char* key, char value);
  virtual void Save(const char* key, unsigned char value);
  virtual void Save(const char* key, const unsigned char* bytes, ULONG length);

  // The next read starts at the beginning when reading has not started yet,
  // or when restart is true.
  virtual void ResetLoad(bool restart);

  // Each Load leaves the variable as it was when the value cannot be read.
  virtual void Load(const char* key, GUID& value);
  virtual void Load(const char* key, CHandle& value);
  virtual void Load(const char* key, LONG* value);
  // Copies at most capacity - 1 bytes and a NUL; the rest of the stored text
  // is passed over.
  virtual void Load(const char* key, char* text, ULONG capacity);
  // The caller guarantees room for the stored length (LoadStringLength).
  virtual void Load(const char* key, char* text);
  virtual void Load(const char* key, float& value);
  virtual void Load(const char* key, double& value);
  virtual void Load(const char* key, __int64& value);
  virtual void Load(const char* key, LONG& value);
  virtual void Load(const char* key, ULONG& value);
  virtual void Load(const char* key, SHORT& value);
  virtual void Load(const char* key, USHORT& value);
  virtual void Load(const char* key, bool& value);
  virtual void Load(const char* key, char& value);
  virtual void Load(const char* key, unsigned char& value);
  virtual void Load(const char* key, unsigned char* bytes, ULONG length);
  // The stored length of the next text (bytes + 1) without consuming it.
  virtual void LoadStringLength(const char* key, ULONG& length);

  virtual unsigned char* GetData(ULONG& size);
  // Replaces the stream by a copy of the bytes; reading starts anew.
  virtual void SetData(const unsigned char* bytes, ULONG size);

  // True for a store that ignores keys and reads values back in the order they
  // were written (this binary store); storages that find values by key answer
  // false. Lists write the type of every item into such a store.
  virtual bool IsSequential() const;
  // The most items a list stored at the current place can hold, so that a
  // damaged count cannot make a list read (or allocate) without end. This
  // store sets no limit: a list stops at its first failed read.
  virtual ULONG GetItemLimit() const;
  // Ends reading: every later Load finds nothing. A sequential reader calls it
  // when it meets bytes it cannot interpret, so that nothing after them is
  // misread.
  virtual void StopLoad();
  // True once a read found too few bytes or reading was stopped.
  bool LoadFailed() const { return mLoadFailed; }

  // Fills the inverse permutation; run at library load.
  static bool Initialize();
  static const unsigned char sSaveLookup[256];
  static unsigned char sLoadLookup[256];
  static bool sInitialized;

 protected:
  // Appends raw bytes through the permutation / reads them back; false (and
  // nothing read) when fewer than length bytes remain.
  void WriteBytes(const void* bytes, ULONG length);
  bool ReadBytes(void* bytes, ULONG length);
  // Bytes left to read.
  ULONG Remaining() const;
  // A value's bytes through Load(key, bytes, length); false when not read.
  bool ReadValue(const char* key, unsigned char* bytes, ULONG length);
  // The length of a stored text; false when it cannot be read or the stream
  // cannot hold that many bytes.
  bool ReadLength(const char* key, ULONG& length);
  // Numbers through Save/Load(key, bytes, length): integers most significant
  // byte first, floats in the processor's order.
  template <typename T>
  void SaveBigEndian(const char* key, T value);
  template <typename T>
  void SaveNative(const char* key, T value);
  template <typename T>
  void LoadBigEndian(const char* key, T& value);
  template <typename T>
  void LoadNative(const char* key, T& value);

  CHandle mData;
  bool mReading;        // reading has started
  ULONG mReadPosition;  // offset of the next read
  bool mLoadFailed;
};
