// Byte-order reversal of integers and floats.
#pragma once

#include "platform/win32/types.h"

// Reverses byte order whatever the machine's own order is. SwapData leaves its argument alone,
// Swap works in place, and swapping an integer twice restores it.
class UByteSwapper {
 public:
  static int16_t SwapData(int16_t v);
  static uint16_t SwapData(uint16_t v);
  static int32_t SwapData(int32_t v);
  static uint32_t SwapData(uint32_t v);
  static int64_t SwapData(int64_t v);

  static void Swap(int16_t& v);
  static void Swap(uint16_t& v);
  static void Swap(int32_t& v);
  static void Swap(uint32_t& v);
  static void Swap(int64_t& v);
  static void Swap(float& v);
  static void Swap(double& v);
};
