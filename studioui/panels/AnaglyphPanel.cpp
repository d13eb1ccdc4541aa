/*
 * Registers the dialog template of the anaglyph page during static initialisation, binds the
 * page's two combo boxes to members, and maps their selection changes to the handlers that call
 * the controller.
 */
#include "studioui/panels/AnaglyphPanel.h"

#include "platform/mfc/Dialogs.h"

namespace {

bool RegisterTemplate() {
  using namespace dlg;
  RegisterPanelTemplate(kAnaglyphPanelTemplate, 285, 14,
                        {LText("Anaglyph", 7045, 0, 2, 40, 8),
                         ComboBox(kAnaglyphColorId, 44, 0, 90, 60, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
                         LText("Color Filter", 7043, 142, 2, 45, 8),
                         ComboBox(kAnaglyphFilterId, 190, 0, 95, 60, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP)});
  return true;
}

// The variable exists only for its initialiser's side effect: the template has to be registered
// before a panel is created from its id.
[[maybe_unused]] const bool kRegistered = RegisterTemplate();

}  // namespace

CAnaglyph2Panel::CAnaglyph2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kAnaglyphPanelTemplate, applicationId, parent) {}

void CAnaglyph2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kAnaglyphColorId, mColor);
  DDX_Control(dx, kAnaglyphFilterId, mFilter);
}

BEGIN_MESSAGE_MAP(CAnaglyph2Panel, TControllerPanel<CAnaglyph2Controller>)
ON_CBN_SELCHANGE(kAnaglyphColorId, OnSelchangeColor)
ON_CBN_SELCHANGE(kAnaglyphFilterId, OnSelchangeFilter)
END_MESSAGE_MAP()
