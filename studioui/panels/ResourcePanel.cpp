/*
 * Turns a panel's base template id and an application id into the id of the template to load. The
 * panel constructor makes this choice before its base class receives the id, so a panel's layout
 * is fixed at construction. The helpers at the end build and register the templates that such ids
 * refer to.
 */
#include "studioui/panels/ResourcePanel.h"

#include "corekit/persist/ApplicationId.h"

namespace {

struct SPanelVariant {
  UINT base;
  ULONG application;
  UINT variant;
};

constexpr ULONG kLyrafoldId = 34921;

// The wide layouts of the sync program and the narrow ones (each label above
// its control) that the media details dialog asks for with ids 2 and 3.
constexpr SPanelVariant kVariants[] = {
    {7020, kLyrafoldId, 7060}, {7022, kLyrafoldId, 7050}, {7031, kLyrafoldId, 7059}, {7032, kLyrafoldId, 7053},
    {7035, kLyrafoldId, 7154}, {7041, kLyrafoldId, 7057}, {7042, kLyrafoldId, 7054}, {7046, kLyrafoldId, 7061},
    {7047, kLyrafoldId, 7058}, {7048, kLyrafoldId, 7055}, {7081, kLyrafoldId, 7082}, {7083, kLyrafoldId, 7084},
    {7085, kLyrafoldId, 7086}, {7087, kLyrafoldId, 7088}, {7093, kLyrafoldId, 7094}, {7095, kLyrafoldId, 7096},
    {7097, kLyrafoldId, 7098}, {7102, kLyrafoldId, 7103}, {7104, kLyrafoldId, 7105}, {7106, kLyrafoldId, 7107},
    {7111, kLyrafoldId, 7110}, {7112, kLyrafoldId, 7113}, {7143, kLyrafoldId, 7144}, {7020, 2, 7049},
    {7091, 2, 7092},           {7074, 2, 7076},           {7074, 3, 7077},           {7143, 2, 7145},
};

}  // namespace

// The special cases come before the table, and with no matching row the base id comes back
// unchanged. For example, 7035 with 34921 gives 7154, while 7033 has no row and stays 7033. An id
// of 0 that cannot be replaced by a running application's matches no row either.
UINT GetPanelDialogId(UINT baseTemplateId, ULONG applicationId) {
  if (applicationId == 0 && StApplicationId::Exists()) applicationId = StApplicationId::Id();
  if (applicationId == 1) return baseTemplateId == 7043 ? 7129 : baseTemplateId;
  // The input layout without video and subtitle controls.
  if (baseTemplateId == 7074 && IsAudioOnlyApplication(applicationId)) return 7075;
  for (const SPanelVariant& row : kVariants)
    if (row.base == baseTemplateId && row.application == applicationId) return row.variant;
  return baseTemplateId;
}

bool IsAudioOnlyApplication(ULONG applicationId) {
  for (ULONG id : kAudioOnlyApplications)
    if (id == applicationId) return true;
  return false;
}

CResourceObjectPanel::CResourceObjectPanel(UINT baseTemplateId, ULONG applicationId, CWnd* parent)
    : CObjectPanel(GetPanelDialogId(baseTemplateId, applicationId), parent) {}

CResourceObjectPanel::~CResourceObjectPanel() = default;

void RegisterPanelTemplate(UINT id, short cx, short cy, std::vector<DialogItemTemplate> items) {
  DialogTemplate t;
  t.id = id;
  // WS_VISIBLE is left out, so the template alone does not show the panel.
  t.style = WS_CHILD | DS_SETFONT | DS_CONTROL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  t.cx = cx;
  t.cy = cy;
  t.items = std::move(items);
  RegisterDialogTemplate(std::move(t));
}

// The item is taken by value, so the caller's own item keeps its style.
DialogItemTemplate HiddenItem(DialogItemTemplate item) {
  item.style &= ~WS_VISIBLE;
  return item;
}
