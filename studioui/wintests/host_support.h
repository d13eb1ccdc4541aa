// A top-level window made from a template of its own, to host the panels and
// lists under test.
#pragma once

#include <utility>
#include <vector>

#include "platform/mfc/Dialogs.h"

namespace studio_test {

// Registers the template (client area in dialog units, with the items) and
// creates the host from it; false when it could not be made.
inline bool CreateHost(CDialog& host, UINT id, short cx, short cy, std::vector<DialogItemTemplate> items = {}) {
  DialogTemplate t;
  t.id = id;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = cx;
  t.cy = cy;
  t.caption = "Host";
  t.items = std::move(items);
  RegisterDialogTemplate(std::move(t));
  return host.Create(id);
}

}  // namespace studio_test
