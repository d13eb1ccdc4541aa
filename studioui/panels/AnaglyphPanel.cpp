#include "studioui/panels/AnaglyphPanel.h"

#include "platform/mfc/Dialogs.h"

namespace {

bool RegisterTemplate() {
  using namespace dlg;
  DialogTemplate t;
  t.id = kAnaglyphPanelTemplate;
  t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
  t.cx = 285;
  t.cy = 14;
  t.items = {LText("Anaglyph", 7045, 0, 2, 40, 8),
             ComboBox(kAnaglyphColorId, 44, 0, 90, 60, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
             LText("Color Filter", 7043, 142, 2, 45, 8),
             ComboBox(kAnaglyphFilterId, 190, 0, 95, 60, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP)};
  RegisterDialogTemplate(t);
  return true;
}

[[maybe_unused]] const bool kRegistered = RegisterTemplate();

}  // namespace

CAnaglyph2Panel::CAnaglyph2Panel(ULONG applicationId, CWnd* parent)
    : CResourceObjectPanel(kAnaglyphPanelTemplate, applicationId, parent) {
  SetController(&mController);
}

CAnaglyph2Panel::~CAnaglyph2Panel() {
  SetController(nullptr);
  SetController2(nullptr);
}

void CAnaglyph2Panel::DoDataExchange(CDataExchange* dx) {
  CResourceObjectPanel::DoDataExchange(dx);
  DDX_Control(dx, kAnaglyphColorId, mColor);
  DDX_Control(dx, kAnaglyphFilterId, mFilter);
}

BEGIN_MESSAGE_MAP(CAnaglyph2Panel, CResourceObjectPanel)
ON_CBN_SELCHANGE(kAnaglyphColorId, OnSelchangeColor)
ON_CBN_SELCHANGE(kAnaglyphFilterId, OnSelchangeFilter)
END_MESSAGE_MAP()
