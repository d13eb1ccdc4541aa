// Command update handlers: the query reaches the update entry of a command,
// never its command entry, and carries the state back.
#include <gtest/gtest.h>

#include "platform/mfc/CmdUI.h"

namespace {

constexpr UINT kSave = 40001;
constexpr UINT kPrint = 40002;
constexpr UINT kQuit = 40003;

class CTarget : public CCmdTarget {
 public:
  void OnSave() { ++saved; }
  void OnUpdateSave(CCmdUI* ui) {
    ui->Enable(canSave);
    ui->SetCheck(2);
    ui->SetText("Save now");
  }
  void OnPrint() { ++printed; }
  void OnUpdateQuit(CCmdUI* ui) { ui->Enable(FALSE); }
  bool canSave = false;
  int saved = 0, printed = 0;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTarget, CCmdTarget)
ON_COMMAND(kSave, OnSave)
ON_UPDATE_COMMAND_UI(kSave, OnUpdateSave)
ON_COMMAND(kPrint, OnPrint)
END_MESSAGE_MAP()

class CDerived : public CTarget {
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerived, CTarget)
ON_UPDATE_COMMAND_UI(kQuit, OnUpdateQuit)
END_MESSAGE_MAP()

TEST(CmdUI, UpdateHandlersSetTheStateAndLeaveCommandsAlone) {
  CDerived target;
  CCmdUI save(kSave);
  EXPECT_TRUE(save.IsEnabled());
  EXPECT_TRUE(save.DoUpdate(&target));
  EXPECT_FALSE(save.IsEnabled());
  EXPECT_EQ(save.GetCheck(), 2);
  EXPECT_EQ(save.GetText(), "Save now");
  EXPECT_EQ(target.saved, 0) << "the update query runs no command";

  target.canSave = true;
  EXPECT_TRUE(save.DoUpdate(&target));
  EXPECT_TRUE(save.IsEnabled());

  // A command without an update handler: nobody answers, nothing runs.
  CCmdUI print(kPrint);
  EXPECT_FALSE(print.DoUpdate(&target));
  EXPECT_TRUE(print.IsEnabled());
  EXPECT_EQ(target.printed, 0);

  // The derived class's own entry, and the commands still reach their handlers.
  CCmdUI quit(kQuit);
  EXPECT_TRUE(quit.DoUpdate(&target));
  EXPECT_FALSE(quit.IsEnabled());
  EXPECT_TRUE(target.OnCmdMsg(kSave, 0, nullptr, nullptr));
  EXPECT_EQ(target.saved, 1);

  // No state to carry: the update handler is not called.
  EXPECT_FALSE(target.OnCmdMsg(kSave, static_cast<int>(CN_UPDATE_COMMAND_UI), nullptr, nullptr));
  EXPECT_FALSE(save.DoUpdate(nullptr));
}

}  // namespace
