#include "studioui/runtime/ItemLoop.h"

#include "uikit/app/DesktopPicking.h"

bool UnderWaitCursor(const std::function<bool()>& work) {
  StWaitCursor wait;
  return work();
}
