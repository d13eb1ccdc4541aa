/*
 * Reverses the byte order of a number through one template that works on its raw bytes. SwapData
 * returns the reversed value, while Swap overwrites its argument.
 */
#include "corekit/persist/ByteSwapper.h"

#include <algorithm>

namespace {
template <typename T>
T Reversed(T v) {
  BYTE bytes[sizeof(T)];
  // Copying through a byte array instead of casting pointers lets the same code serve integers,
  // float and double; 0x1234 comes out as 0x3412.
  std::memcpy(bytes, &v, sizeof(T));
  std::reverse(bytes, bytes + sizeof(T));
  std::memcpy(&v, bytes, sizeof(T));
  return v;
}
}  // namespace

int16_t UByteSwapper::SwapData(int16_t v) { return Reversed(v); }
uint16_t UByteSwapper::SwapData(uint16_t v) { return Reversed(v); }
int32_t UByteSwapper::SwapData(int32_t v) { return Reversed(v); }
uint32_t UByteSwapper::SwapData(uint32_t v) { return Reversed(v); }
int64_t UByteSwapper::SwapData(int64_t v) { return Reversed(v); }

void UByteSwapper::Swap(int16_t& v) { v = Reversed(v); }
void UByteSwapper::Swap(uint16_t& v) { v = Reversed(v); }
void UByteSwapper::Swap(int32_t& v) { v = Reversed(v); }
void UByteSwapper::Swap(uint32_t& v) { v = Reversed(v); }
void UByteSwapper::Swap(int64_t& v) { v = Reversed(v); }
void UByteSwapper::Swap(float& v) { v = Reversed(v); }
void UByteSwapper::Swap(double& v) { v = Reversed(v); }
