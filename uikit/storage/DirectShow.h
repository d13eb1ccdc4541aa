// Scoped initialisation of the component object model (CoInitialize and
// CoUninitialize of platform/com) for the thread that makes the object; the
// first one alive is the process-wide instance.
#pragma once

class StDirectShow {
 public:
  StDirectShow();
  virtual ~StDirectShow();
  // A copy would end an initialisation it never made.
  StDirectShow(const StDirectShow&) = delete;
  StDirectShow& operator=(const StDirectShow&) = delete;

  // The process-wide instance; null when none is alive.
  static StDirectShow* GetInstance();
  // Whether the calling thread's component object model is initialised.
  static bool IsInitialized();
};
