// What a screen reader reads of a dialog: the accessible objects the toolkit
// hands its accessibility bridge, read here in process through the same calls
// the bridge makes (roles, names, states, children, extents, actions).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;

constexpr UINT kTemplate = 31700;
constexpr int kSync = 1001;
constexpr int kFind = 1002;
constexpr int kStatus = 1003;
constexpr int kNameLabel = 1004;
constexpr int kName = 1005;
constexpr int kLoud = 1006;
constexpr int kFast = 1007;
constexpr int kSlow = 1008;
constexpr int kGroup = 1009;
constexpr int kApply = 1010;
constexpr int kList = 1011;
constexpr int kTabs = 1012;
constexpr int kProgress = 1013;
constexpr int kVolume = 1014;
constexpr int kDeviceLabel = 1015;
constexpr int kDevice = 1016;
constexpr int kIcon = 1017;
constexpr int kChoicesLabel = 1018;
constexpr int kChoices = 1019;

// The order of the items matters: the edit field, the combo box and the list box each follow a
// label, and the tests expect them to take their names from it. Inserting a control between such a
// pair can change what is read. Apply starts disabled to give the state checks a contrast.
void RegisterTemplate() {
  DialogTemplate t;
  t.id = kTemplate;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.cx = 300;
  t.cy = 240;
  t.caption = "Player";
  const DWORD drawn = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
  t.items = {
      dlg::Control("Sync", kSync, "Button", drawn, 7, 7, 40, 30),
      dlg::Control("", kFind, "Button", drawn, 50, 7, 40, 30),
      dlg::LText("No player found.", kStatus, 7, 40, 200, 8, WS_VISIBLE),
      dlg::LText("&Name:", kNameLabel, 7, 52, 40, 8, WS_VISIBLE),
      dlg::EditText(kName, 50, 50, 100, 14, WS_VISIBLE),
      dlg::AutoCheckBox("&Loud", kLoud, 160, 52, 60, 10, WS_VISIBLE),
      dlg::AutoRadioButton("Fast", kFast, 7, 68, 50, 10, WS_GROUP | WS_VISIBLE),
      dlg::AutoRadioButton("Slow", kSlow, 60, 68, 50, 10, WS_VISIBLE),
      dlg::GroupBox("Speed", kGroup, 4, 62, 120, 20, WS_VISIBLE),
      dlg::PushButton("Apply", kApply, 230, 7, 50, 14, WS_DISABLED | WS_VISIBLE),
      dlg::Control("", kList, "SysListView32", LVS_REPORT | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 7, 86, 200, 80),
      dlg::Control("", kTabs, "SysTabControl32", WS_VISIBLE, 7, 170, 200, 20),
      dlg::Control("", kProgress, "msctls_progress32", WS_VISIBLE, 7, 196, 100, 8),
      dlg::Control("", kVolume, "msctls_trackbar32", WS_VISIBLE, 120, 190, 80, 30),
      dlg::LText("Device:", kDeviceLabel, 212, 88, 40, 8, WS_VISIBLE),
      dlg::ComboBox(kDevice, 212, 100, 80, 60, CBS_DROPDOWNLIST | WS_VISIBLE),
      dlg::Control("Player", kIcon, "Static", SS_ICON | WS_VISIBLE, 260, 30, 20, 20),
      dlg::LText("Formats:", kChoicesLabel, 212, 120, 40, 8, WS_VISIBLE),
      dlg::ListBox(kChoices, 212, 130, 80, 40, WS_VISIBLE),
  };
  RegisterDialogTemplate(t);
}

// The dialog under test. It supplies tool tips, which feed names and descriptions, and logs
// notifications in events, so a test can tell that an accessible action reached the program the
// way a user's input would.
class PlayerDialog : public CDialog {
 public:
  PlayerDialog() : CDialog(kTemplate) {}
  CToolTipCtrl tips;
  std::vector<std::string> events;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The tips are attached here because GetDlgItem can find the controls only once the dialog has
    // been created.
    tips.Create(this);
    tips.AddTool(GetDlgItem(kSync), "Sync the playlists");
    tips.AddTool(GetDlgItem(kFind), "Find Device");
    tips.Activate(TRUE);
    return TRUE;
  }
  // Each item change adds an entry, whatever changed about the row, so a test clears the log
  // before the step it wants to observe.
  void OnRowChanged(NMHDR* header, LRESULT*) {
    auto* info = reinterpret_cast<NMLISTVIEW*>(header);
    events.push_back("row " + std::to_string(info->iItem));
  }
  void OnTab(NMHDR*, LRESULT*) { events.push_back("tab"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PlayerDialog, CDialog)
ON_NOTIFY(LVN_ITEMCHANGED, kList, OnRowChanged)
ON_NOTIFY(TCN_SELCHANGE, kTabs, OnTab)
END_MESSAGE_MAP()

// The objects under a root, as a reader walks them (each held while the
// tree is).
class Tree {
 public:
  // The root itself is not referenced, so the dialog must outlive the tree. Children are
  // referenced in Walk and released in the destructor.
  explicit Tree(AtkObject* root) { Walk(root, 0); }
  // A copy would release the same references a second time.
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  ~Tree() {
    for (AtkObject* o : held_) g_object_unref(o);
  }

  // Returns the first match in depth-first order, or null. The pointer is borrowed and good only
  // while the tree lives. Names are read at the time of the call, so a later rename is seen, but
  // objects added after the walk are not.
  AtkObject* Find(AtkRole role, const std::string& name) const {
    for (AtkObject* o : nodes_)
      if (atk_object_get_role(o) == role && NameOf(o) == name) return o;
    return nullptr;
  }
  AtkObject* FindRole(AtkRole role) const {
    for (AtkObject* o : nodes_)
      if (atk_object_get_role(o) == role) return o;
    return nullptr;
  }
  const std::string& Text() const { return text_; }

  // A missing name reads as an empty string, so callers can compare without a null check.
  static std::string NameOf(AtkObject* o) {
    const char* name = atk_object_get_name(o);
    return name != nullptr ? name : "";
  }

 private:
  // Records each object before its children and adds a line to the dump that failing assertions
  // print. At depth 1 a line looks like "  push button 'Sync' (Sync the playlists)", with two
  // spaces for each level.
  void Walk(AtkObject* o, int depth) {
    nodes_.push_back(o);
    const char* description = atk_object_get_description(o);
    text_ += std::string(static_cast<size_t>(depth) * 2, ' ') + atk_role_get_name(atk_object_get_role(o)) + " '" +
             NameOf(o) + "'" +
             (description != nullptr && *description != '\0' ? std::string(" (") + description + ")" : "") + "\n";
    int n = atk_object_get_n_accessible_children(o);
    for (int i = 0; i < n; ++i) {
      // This call hands over a reference, which held_ keeps until the destructor. A null child is
      // skipped and leaves no line in the dump.
      AtkObject* child = atk_object_ref_accessible_child(o, i);
      if (child == nullptr) continue;
      held_.push_back(child);
      Walk(child, depth + 1);
    }
  }
  std::vector<AtkObject*> nodes_;
  std::vector<AtkObject*> held_;
  std::string text_;
};

// The state set is fetched anew on each call and released here, so the answer holds for this
// moment; ask again after a change.
bool Has(AtkObject* o, AtkStateType state) {
  AtkStateSet* set = atk_object_ref_state_set(o);
  bool has = atk_state_set_contains_state(set, state);
  g_object_unref(set);
  return has;
}

// The children of a list that are its rows, and their names.
std::vector<AtkObject*> Rows(AtkObject* list) {
  // The list may have children other than rows, so they are filtered by role. The result holds no
  // references: a caller that wants a row to outlast its deletion must take one itself.
  std::vector<AtkObject*> rows;
  int n = atk_object_get_n_accessible_children(list);
  for (int i = 0; i < n; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(list, i);
    if (child != nullptr && atk_object_get_role(child) == ATK_ROLE_LIST_ITEM) rows.push_back(child);
    if (child != nullptr) g_object_unref(child);  // the list keeps its rows
  }
  return rows;
}

std::vector<std::string> Names(const std::vector<AtkObject*>& objects) {
  std::vector<std::string> names;
  for (AtkObject* o : objects) names.push_back(Tree::NameOf(o));
  return names;
}

struct Extents {
  gint x = 0, y = 0, w = 0, h = 0;
};
// Screen coordinates give the list and its rows one common origin, so their edges can be compared
// directly.
Extents ExtentsOf(AtkObject* o) {
  Extents e;
  atk_component_get_extents(ATK_COMPONENT(o), &e.x, &e.y, &e.w, &e.h, ATK_XY_SCREEN);
  return e;
}

// Counts the signals of one kind an object sends to the bridge.
struct Heard {
  int count = 0;
};
// GLib passes each signal its own arguments with the user data last, so the three kinds of signal
// need handlers of different shape. All of them take a Heard as data.
void OnStateChange(AtkObject*, gchar*, gboolean, gpointer data) { ++static_cast<Heard*>(data)->count; }
void OnChildrenChanged(AtkObject*, guint, gpointer, gpointer data) { ++static_cast<Heard*>(data)->count; }
void OnNotify(GObject*, GParamSpec*, gpointer data) { ++static_cast<Heard*>(data)->count; }

class Accessibility : public ::testing::Test {
 protected:
  // The template has to be registered before Create can look it up by id. Each test gets a new
  // dialog, so changes in one do not reach the next.
  void SetUp() override {
    RegisterTemplate();
    ASSERT_TRUE(dialog_.Create(kTemplate));
    Settle(50);
  }
  void TearDown() override { dialog_.DestroyWindow(); }
  // Goes from the dialog through its toolkit window to the native GTK widget. The accessible
  // object is borrowed from the widget and must not be released.
  AtkObject* Root() { return gtk_widget_get_accessible(GTK_WIDGET(dialog_.GetWx()->GetHandle())); }
  // The cast is unchecked: T must be the class that really stands behind the id, such as CListCtrl
  // for kList, or the plain base CWnd.
  template <class T>
  T* Item(int id) {
    return static_cast<T*>(dialog_.GetDlgItem(id));
  }
  PlayerDialog dialog_;
};

TEST_F(Accessibility, ControlsReadWithTheRoleOfTheirClassAndTheirTextToolTipOrLabelAsName) {
  Tree tree(Root());
  struct Case {
    AtkRole role;
    const char* name;
    const char* description;
  };
  // The & of a mnemonic is never read. A label keeps its colon but the field it names loses it, so
  // "&Name:" gives a label "Name:" and a field "Name".
  const Case cases[] = {
      {ATK_ROLE_PUSH_BUTTON, "Sync", "Sync the playlists"},  // drawn, with a text: the tip describes it
      {ATK_ROLE_PUSH_BUTTON, "Find Device", ""},             // drawn, without a text: the tip names it
      {ATK_ROLE_LABEL, "No player found.", ""},
      {ATK_ROLE_LABEL, "Name:", ""},
      {ATK_ROLE_TEXT, "Name", ""},  // named by the label before it
      {ATK_ROLE_CHECK_BOX, "Loud", ""},
      {ATK_ROLE_RADIO_BUTTON, "Fast", ""},
      {ATK_ROLE_RADIO_BUTTON, "Slow", ""},
      {ATK_ROLE_PANEL, "Speed", ""},
      {ATK_ROLE_PUSH_BUTTON, "Apply", ""},
      {ATK_ROLE_LIST, "", ""},
      {ATK_ROLE_PAGE_TAB_LIST, "", ""},
      {ATK_ROLE_PROGRESS_BAR, "", ""},
      {ATK_ROLE_SLIDER, "", ""},
      {ATK_ROLE_COMBO_BOX, "Device", ""},
      {ATK_ROLE_ICON, "Player", ""},
      {ATK_ROLE_TABLE, "Formats", ""},  // the toolkit's own list keeps its role
  };
  // Looking up by role and name together tells the label "Name:" from the field, and the Sync
  // button from its neighbours. A missing object ends the test and prints the whole tree.
  for (const Case& c : cases) {
    AtkObject* o = tree.Find(c.role, c.name);
    ASSERT_NE(o, nullptr) << atk_role_get_name(c.role) << " '" << c.name << "' not in\n" << tree.Text();
    // A null description counts as an empty one.
    const char* description = atk_object_get_description(o);
    EXPECT_EQ(std::string(description != nullptr ? description : ""), c.description) << c.name;
  }
  AtkObject* title = Root();
  EXPECT_EQ(atk_object_get_role(title), ATK_ROLE_DIALOG);
  EXPECT_EQ(Tree::NameOf(title), "Player");

  // Only the disabled button is neither enabled nor sensitive.
  AtkObject* apply = tree.Find(ATK_ROLE_PUSH_BUTTON, "Apply");
  AtkObject* sync = tree.Find(ATK_ROLE_PUSH_BUTTON, "Sync");
  // Both pointers are known to be set, since the loop above has already asserted these two
  // entries.
  EXPECT_FALSE(Has(apply, ATK_STATE_ENABLED));
  EXPECT_FALSE(Has(apply, ATK_STATE_SENSITIVE));
  EXPECT_TRUE(Has(sync, ATK_STATE_ENABLED));
  EXPECT_TRUE(Has(sync, ATK_STATE_SENSITIVE));
  EXPECT_TRUE(Has(sync, ATK_STATE_SHOWING));
}

TEST_F(Accessibility, NamesAndStatesFollowWhatTheProgramChanges) {
  // Fetched once before the change, so the signal must come from the object a reader already holds
  // and not from a replacement.
  AtkObject* status = gtk_widget_get_accessible(GTK_WIDGET(Item<CWnd>(kStatus)->GetWx()->GetHandle()));
  Heard renamed;
  g_signal_connect(status, "notify::accessible-name", G_CALLBACK(OnNotify), &renamed);
  Item<CWnd>(kStatus)->SetWindowText("Found Pocket on /media/pocket");
  {
    Tree tree(Root());
    EXPECT_NE(tree.Find(ATK_ROLE_LABEL, "Found Pocket on /media/pocket"), nullptr) << tree.Text();
    EXPECT_EQ(tree.Find(ATK_ROLE_LABEL, "No player found."), nullptr);
  }
  // A second signal for the same change could make a reader announce the text twice.
  EXPECT_EQ(renamed.count, 1) << "the bridge hears of a new name once";

  // A new tip renames the button it names; a label renames its field.
  dialog_.tips.UpdateTipText("Look for a player", Item<CWnd>(kFind));
  // The colon is dropped again when the label names its field, hence "Player name" below.
  Item<CWnd>(kNameLabel)->SetWindowText("Player name:");
  Item<CButton>(kLoud)->SetCheck(BST_CHECKED);
  Item<CWnd>(kSync)->EnableWindow(FALSE);
  Settle();
  Tree tree(Root());
  EXPECT_NE(tree.Find(ATK_ROLE_PUSH_BUTTON, "Look for a player"), nullptr) << tree.Text();
  EXPECT_NE(tree.Find(ATK_ROLE_TEXT, "Player name"), nullptr) << tree.Text();
  AtkObject* loud = tree.Find(ATK_ROLE_CHECK_BOX, "Loud");
  ASSERT_NE(loud, nullptr);
  EXPECT_TRUE(Has(loud, ATK_STATE_CHECKED));
  Item<CButton>(kLoud)->SetCheck(BST_UNCHECKED);
  // Read without Settle: the state must be right as soon as SetCheck returns.
  EXPECT_FALSE(Has(loud, ATK_STATE_CHECKED));
  AtkObject* sync = tree.Find(ATK_ROLE_PUSH_BUTTON, "Sync");
  ASSERT_NE(sync, nullptr);
  EXPECT_FALSE(Has(sync, ATK_STATE_ENABLED));
}

TEST_F(Accessibility, ListRowsAreItsChildrenWithTheirTextsChecksAndPlaces) {
  auto* list = Item<CListCtrl>(kList);
  // The present styles are read and kept; only the check boxes are added.
  list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_CHECKBOXES);
  list->InsertColumn(0, "Play List", LVCFMT_LEFT, 120);
  list->InsertColumn(1, "Tracks", LVCFMT_RIGHT, 60);
  for (const char* name : {"Road trip", "Süße Lieder", "Workout"}) {
    int row = list->InsertItem(list->GetItemCount(), name);
    list->SetItemText(row, 1, "12");
  }
  // Only the middle row is checked, so a state reported for the wrong row shows up in the loop
  // below.
  list->SetCheck(1, TRUE);
  Settle();

  Tree tree(Root());
  AtkObject* rowsOf = tree.FindRole(ATK_ROLE_LIST);
  ASSERT_NE(rowsOf, nullptr) << tree.Text();
  std::vector<AtkObject*> rows = Rows(rowsOf);
  ASSERT_EQ(Names(rows), (std::vector<std::string>{"Road trip", "Süße Lieder", "Workout"})) << tree.Text();
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(Has(rows[i], ATK_STATE_CHECKABLE)) << i;
    EXPECT_EQ(Has(rows[i], ATK_STATE_CHECKED), i == 1) << i;
    EXPECT_TRUE(Has(rows[i], ATK_STATE_SHOWING)) << i;
    EXPECT_EQ(atk_object_get_parent(rows[i]), rowsOf);
    // Rows come last among the children. With 3 rows and, say, 4 children, row 0 is at 4 - (3 - 0)
    // = 1 and row 2 at 3.
    EXPECT_EQ(atk_object_get_index_in_parent(rows[i]),
              atk_object_get_n_accessible_children(rowsOf) - static_cast<int>(rows.size() - i));
  }
  // The first column is the row's name; the second is described by its heading and its text.
  EXPECT_STREQ(atk_object_get_description(rows[0]), "Tracks: 12");
  // The rows lie inside the list, one below the other.
  Extents all = ExtentsOf(rowsOf);
  Extents first = ExtentsOf(rows[0]);
  Extents second = ExtentsOf(rows[1]);
  // Without a height above zero the comparisons below could pass on empty extents.
  EXPECT_GT(first.h, 0);
  EXPECT_GE(first.y, all.y);
  EXPECT_LE(first.y + first.h, all.y + all.h);
  EXPECT_EQ(second.y, first.y + first.h);

  // The program's changes reach the reader as the bridge hears of them.
  Heard checked;
  Heard added;
  Heard removed;
  // Connected only after the rows are filled in, so the counts start at zero and cover just the
  // changes below. They are checked without Settle, so the signals must be sent during the calls
  // themselves.
  g_signal_connect(rows[2], "state-change::checked", G_CALLBACK(OnStateChange), &checked);
  g_signal_connect(rowsOf, "children-changed::add", G_CALLBACK(OnChildrenChanged), &added);
  g_signal_connect(rowsOf, "children-changed::remove", G_CALLBACK(OnChildrenChanged), &removed);
  list->SetCheck(2, TRUE);
  EXPECT_TRUE(Has(rows[2], ATK_STATE_CHECKED));
  EXPECT_EQ(checked.count, 1);
  list->SetItemText(0, 0, "Road trip 2");
  // The row object fetched before the change is asked again: renaming must not replace it.
  EXPECT_EQ(Tree::NameOf(rows[0]), "Road trip 2");
  list->InsertItem(3, "Evening");
  EXPECT_EQ(added.count, 1);
  EXPECT_EQ(Names(Rows(rowsOf)).back(), "Evening");
  g_object_ref(rows[0]);
  AtkObject* gone = Rows(rowsOf).back();
  // Rows returns borrowed pointers and the tree was walked before this row existed, so without
  // this reference the object could be freed by DeleteItem and the check for the defunct state
  // would read freed memory.
  g_object_ref(gone);
  list->DeleteItem(3);
  EXPECT_EQ(removed.count, 1);
  EXPECT_EQ(Rows(rowsOf).size(), 3u);
  EXPECT_TRUE(Has(gone, ATK_STATE_DEFUNCT)) << "a reader holding a row that went sees it gone";
  g_object_unref(gone);

  // The row's action is the user's click on its check box.
  AtkObject* road = rows[0];
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(road)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(road), 0), "toggle");
  // Drops what the earlier edits logged, so that "row 0" can come only from the action.
  dialog_.events.clear();
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(road), 0));
  Settle();
  // Row 0 was never checked above, so one toggle must leave it checked.
  EXPECT_TRUE(list->GetCheck(0));
  EXPECT_TRUE(Has(road, ATK_STATE_CHECKED));
  // Searched for instead of compared with the whole log, which allows further notifications for
  // the same click.
  EXPECT_NE(std::find(dialog_.events.begin(), dialog_.events.end(), "row 0"), dialog_.events.end());
  g_object_unref(road);
}

TEST_F(Accessibility, TabsArePageTabsOfTheStripWithTheSelectedOneSelected) {
  auto* tabs = Item<CTabCtrl>(kTabs);
  tabs->InsertItem(0, "&Device");
  tabs->InsertItem(1, "Sync");
  Settle();
  Tree tree(Root());
  AtkObject* strip = tree.FindRole(ATK_ROLE_PAGE_TAB_LIST);
  ASSERT_NE(strip, nullptr) << tree.Text();
  AtkObject* device = tree.Find(ATK_ROLE_PAGE_TAB, "Device");
  AtkObject* sync = tree.Find(ATK_ROLE_PAGE_TAB, "Sync");
  ASSERT_NE(device, nullptr) << tree.Text();
  ASSERT_NE(sync, nullptr) << tree.Text();
  // Nothing has called for a selection: the first tab inserted becomes the selected one.
  EXPECT_TRUE(Has(device, ATK_STATE_SELECTED));
  EXPECT_FALSE(Has(sync, ATK_STATE_SELECTED));
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(sync), 0));
  Settle();
  EXPECT_EQ(tabs->GetCurSel(), 1);
  // The exact match shows that the action sent one selection notice and that inserting the tabs
  // sent none.
  EXPECT_EQ(dialog_.events, std::vector<std::string>{"tab"});
  EXPECT_TRUE(Has(sync, ATK_STATE_SELECTED));
  // Selection must move, not spread: the objects fetched before the action report the new state on
  // both tabs.
  EXPECT_FALSE(Has(device, ATK_STATE_SELECTED));
}

}  // namespace
