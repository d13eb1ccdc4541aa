// Fixed-size copies.
#pragma once

// Copies blocks whose size is fixed by the function, or of a given length through fastmemcpy.
// Source and destination must not overlap, since std::memcpy does the work. The fixed copies
// return destination itself, unlike fastmemcpy, whose result lies past the whole blocks.
class UMemoryUtils {
 public:
  static void* memcpy1(void* destination, const void* source);
  static void* memcpy2(void* destination, const void* source);
  static void* memcpy4(void* destination, const void* source);
  static void* memcpy8(void* destination, const void* source);
  static void* memcpy16(void* destination, const void* source);
  static void* memcpy32(void* destination, const void* source);
  static void* memcpy64(void* destination, const void* source);
  static void* memcpy128(void* destination, const void* source);
  static void* memcpy256(void* destination, const void* source);
  static void* memcpy512(void* destination, const void* source);
  static void* memcpy1024(void* destination, const void* source);
  // n / 1024 blocks of 1024 bytes, then the rest; returns where the rest went.
  static void* fastmemcpy(void* destination, const void* source, int n);
};
