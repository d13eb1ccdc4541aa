// The base of the settings panels: an object panel whose dialog template is
// chosen from the panel's base template and the application id, so that one
// panel class loads the layout of the same controls that each application
// of the product line uses.
#pragma once

#include <vector>

#include "platform/mfc/Dialogs.h"
#include "platform/win32/types.h"
#include "uikit/panels/Panel.h"

// The template to load for a base template in an application (0: the
// running application).
UINT GetPanelDialogId(UINT baseTemplateId, ULONG applicationId);

// The two audio-only applications of the line: their input panels show no
// video or subtitle controls.
inline constexpr ULONG kAudioOnlyApplications[] = {34911, 34912};
bool IsAudioOnlyApplication(ULONG applicationId);

class CResourceObjectPanel : public CObjectPanel {
 public:
  CResourceObjectPanel(UINT baseTemplateId, ULONG applicationId, CWnd* parent);
  ~CResourceObjectPanel() override;
};

// A settings panel that embeds its controller: made before the controls and
// registered with the panel, destroyed after the controls (the subclass's
// members) and unregistered before the panel base goes.
template <class Controller>
class TControllerPanel : public CResourceObjectPanel {
 public:
  TControllerPanel(UINT baseTemplateId, ULONG applicationId, CWnd* parent)
      : CResourceObjectPanel(baseTemplateId, applicationId, parent) {
    SetController(&mController);
  }
  ~TControllerPanel() override {
    SetController(nullptr);
    SetController2(nullptr);
  }
  Controller& GetOwnController() { return mController; }

 protected:
  Controller mController;
};

// Registers a panel template: a borderless child dialog without caption that
// clips its siblings and children, in the templates' font.
void RegisterPanelTemplate(UINT id, short cx, short cy, std::vector<DialogItemTemplate> items);

// Template items that the template leaves hidden.
DialogItemTemplate HiddenItem(DialogItemTemplate item);
