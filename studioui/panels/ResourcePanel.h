// The base of the settings panels: an object panel whose dialog template is
// chosen from the panel's base template and the application id, so that one
// panel class loads the layout of the same controls that each application
// of the product line uses.
#pragma once

#include "platform/win32/types.h"
#include "uikit/panels/Panel.h"

// The template to load for a base template in an application (0: the
// running application).
UINT GetPanelDialogId(UINT baseTemplateId, ULONG applicationId);

class CResourceObjectPanel : public CObjectPanel {
 public:
  CResourceObjectPanel(UINT baseTemplateId, ULONG applicationId, CWnd* parent);
  ~CResourceObjectPanel() override;
};
