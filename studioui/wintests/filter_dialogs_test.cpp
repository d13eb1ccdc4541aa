// The decoder preference and file parser dialogs: their list texts, moves
// and removals, additions written at once, and typed decoder, reader and
// splitter ids taken only when they name a filter the system knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/GuidUtils.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "platform/com/com.h"
#include "platform/com/guid.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/panels/DecoderDialogs.h"
#include "studioui/panels/FileParserDialogs.h"
#include "studioui/wintests/panel_host.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace fs = std::filesystem;
using studio_test::WindowText;

namespace {

// A class registered in this process: a filter the system knows.
constexpr GUID kKnownId = com::MakeGuid("7A1D0C52-3B4E-4F61-9C2D-5E8F10A2B3C4");
// Well formed but never registered, so it parses as a GUID and fails at the lookup. That separates
// the unknown-id message from the one for text that is no GUID.
constexpr GUID kUnknownId = com::MakeGuid("11111111-2222-3333-4444-555555555555");
// Factory for the registered class. The tests need the id to be found, not an object, so a
// creation attempt gets E_NOTIMPL and a null pointer.
IUnknown* CreateNothing(IUnknown*, HRESULT* result) {
  *result = E_NOTIMPL;
  return nullptr;
}

// Gives the form without braces, which is also the one the id fields accept: the same text wrapped
// in braces is refused below.
std::string Text(const GUID& id) { return UGuidUtils::GuidToString(id); }

// Replaces a field's content as a user would. The field is emptied first because typing adds to
// what is there, and it takes the new text when it loses focus. An empty text leaves just the
// clearing, as in the blank case of the chain dialog.
void Commit(CEntryField& field, const std::string& text) {
  field.SetWindowText("");
  mfc::testing::Type(&field, text.c_str());
  mfc::testing::LoseFocus(&field);
}

// Message boxes shown so far.
int gBoxCount = 0;

// Runs a dialog modally with a script once it is up, then presses OK; an OK
// that the dialog refused with a message is followed by Cancel.
template <typename Dialog>
class Scripted : public Dialog {
 public:
  using Dialog::Dialog;
  std::function<void(Scripted&)> script;
  // The script runs after the base has set up the controls, so it can reach the fields. OK is
  // posted and not sent, so it is handled by the modal loop after this method has returned.
  BOOL OnInitDialog() override {
    Dialog::OnInitDialog();
    // Calling an empty std::function would throw, so a dialog without a script goes straight to
    // OK.
    if (script) script(*this);
    this->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
  }
  // Compares the box count before and after the base handler. If it grew, OK was refused and the
  // dialog is still up, and without the posted Cancel DoModal would never return. The count is not
  // reset between tests; just the difference matters.
  void OnOK() override {
    int before = gBoxCount;
    Dialog::OnOK();
    if (gBoxCount != before) this->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
};

class FilterDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::make_unique<win32::testing::TempHome>();
    // Must come before a dialog checks a typed id, since that lookup decides whether the id is
    // kept.
    com::RegisterClass(kKnownId, &CreateNothing, "Known Decoder");
    // Answers message boxes in the user's place, so that no test blocks on one. answer is read at
    // each box, so a test can change it between two calls.
    SetMessageBoxHook([this](const char* text, const char*, UINT) {
      boxes.push_back(text);
      ++gBoxCount;
      return answer;
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it has to be removed before the fixture is destroyed.
    SetMessageBoxHook(nullptr);
    // The registration belongs to the process and not to the fixture, so it is undone here.
    com::UnregisterClass(kKnownId);
    home.reset();
  }
  std::unique_ptr<win32::testing::TempHome> home;
  std::vector<std::string> boxes;
  // Yes by default, so a confirmed removal goes ahead unless a test sets IDNO.
  int answer = IDYES;
};

// The id is set without a lookup, so a list can hold unregistered and null ids; the check applies
// to ids typed into the add dialog.
CDecoderItem* Decoder(const char* name, const GUID& id, bool dmo) {
  auto* item = new CDecoderItem;
  item->SetName(name);
  item->SetId(id);
  item->SetIsDmo(dmo);
  return item;
}

// Reads the order from the decoder list and not from the control, so the checks see whether a move
// changed the data itself.
std::vector<std::string> Names(CDecoderInfo& decoders) {
  std::vector<std::string> names;
  for (int i = 0; i < decoders.GetCodecCount(); ++i) names.push_back(std::string(decoders.GetCodec(i)->GetName()));
  return names;
}

class CTestDecoderDialog : public CDecoderInfoDialog {
 public:
  std::function<bool(CDecoderItem&)> add;

 protected:
  // Replaces the modal add dialog. Without a callback it returns false, as if the user had
  // cancelled.
  bool RunAddDialog(CDecoderItem& item) override { return add ? add(item) : false; }
};

TEST_F(FilterDialogs, TheDecoderListShowsMovesAndRemovesItsDecoders) {
  CDecoderInfo decoders;
  decoders.SetIniFile(home->Path("decoders.ini").c_str());
  // The three differ on purpose: a registered id, an unregistered one marked as DMO, and a null id
  // that fills no special role beyond its place in the order.
  decoders.AddCodec(Decoder("First", kKnownId, false));
  decoders.AddCodec(Decoder("Second", kUnknownId, true));
  decoders.AddCodec(Decoder("Third", GUID_NULL, false));
  CTestDecoderDialog dialog;
  dialog.SetDecoders(&decoders, true);
  ASSERT_TRUE(dialog.Create(kDecoderInfoDialogTemplate, nullptr));
  EXPECT_EQ(WindowText(dialog), "Audio Decoders");
  CDecoderInfoListControl& list = dialog.GetList();
  ASSERT_EQ(list.GetItemCount(), 3);
  struct Cell {
    int row, column;
    std::string text;
  } cells[] = {{0, 0, "First"}, {0, 1, Text(kKnownId)}, {0, 2, ""}, {1, 2, "Yes"}, {1, 3, "-"}};
  for (const Cell& c : cells)
    EXPECT_EQ(std::string(list.GetObjectText(decoders.GetCodec(c.row), c.column, false)), c.text)
        << c.row << "," << c.column;
  // A null item is allowed and shows as a dash.
  EXPECT_EQ(std::string(list.GetObjectText(nullptr, 0, false)), "-");

  // Without a selection: nothing moves; Remove still asks, then does nothing.
  dialog.OnButtonMoveup();
  dialog.OnButtonRemove();
  EXPECT_EQ(boxes, std::vector<std::string>{CDecoderInfoDialog::kRemoveQuestion});
  EXPECT_EQ(Names(decoders), (std::vector<std::string>{"First", "Second", "Third"}));

  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  dialog.OnButtonMoveup();  // already first
  EXPECT_EQ(Names(decoders), (std::vector<std::string>{"First", "Second", "Third"}));
  dialog.OnButtonMovedown();
  EXPECT_EQ(Names(decoders), (std::vector<std::string>{"Second", "First", "Third"}));
  // The selection follows the decoder and not the row: First has moved from row 0 to row 1 and is
  // still the selected item. The next Movedown relies on this.
  ASSERT_NE(dialog.GetSelectedItem(), nullptr);
  EXPECT_EQ(std::string(dialog.GetSelectedItem()->GetName()), "First") << "still selected after the move";
  dialog.OnButtonMovedown();
  dialog.OnButtonMovedown();  // already last
  EXPECT_EQ(Names(decoders), (std::vector<std::string>{"Second", "Third", "First"}));
  // First is now last and still selected. No leaves all three decoders in place; Yes, further
  // down, removes First.
  answer = IDNO;
  dialog.OnButtonRemove();
  EXPECT_EQ(decoders.GetCodecCount(), 3);
  answer = IDYES;
  dialog.OnButtonRemove();
  EXPECT_EQ(Names(decoders), (std::vector<std::string>{"Second", "Third"}));
  EXPECT_EQ(list.GetItemCount(), 2);

  // An added decoder goes to the end and into the list file at once.
  dialog.add = [](CDecoderItem& item) {
    // Fills in the item the dialog passed, as the user would; returning true then counts as OK.
    item.SetName("Added");
    item.SetId(kKnownId);
    return true;
  };
  dialog.OnButtonAdd();
  EXPECT_EQ(Names(decoders), (std::vector<std::string>{"Second", "Third", "Added"}));
  EXPECT_EQ(list.GetItemCount(), 3);
  // A second list reads the same file while the dialog is still open, which proves that the
  // addition did not wait for it to close. The file also reflects the earlier moves and the
  // removal, as the whole list matches.
  CDecoderInfo reread;
  reread.SetIniFile(home->Path("decoders.ini").c_str());
  reread.LoadIni();
  EXPECT_EQ(Names(reread), (std::vector<std::string>{"Second", "Third", "Added"}));
  dialog.DestroyWindow();
}

TEST_F(FilterDialogs, TheAddDecoderDialogTakesOnlyKnownIds) {
  struct Case {
    const char* name;
    std::string typed;
    std::string shown;  // the ID entry after the commit
    int result;
    const char* message;
  } cases[] = {
      {"a known filter", Text(kKnownId), Text(kKnownId), IDOK, nullptr},
      {"a filter nobody registered", Text(kUnknownId), Text(GUID_NULL), IDCANCEL, CAddDecoderDialog::kUnknownIdText},
      {"no GUID at all", "not a guid", Text(GUID_NULL), IDCANCEL, "Please enter the GUID for the decoder."},
      {"braces", "{" + Text(kKnownId) + "}", Text(GUID_NULL), IDCANCEL, "Please enter the GUID for the decoder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so boxes of an earlier case must not count for this one.
    boxes.clear();
    Scripted<CAddDecoderDialog> dialog(nullptr);
    // False selects the video wording, which the caption check below expects.
    dialog.SetAudio(false);
    std::string caption, shown;
    // Window texts are captured while the dialog is up, since its windows are gone once DoModal
    // returns.
    dialog.script = [&](Scripted<CAddDecoderDialog>& d) {
      caption = WindowText(d);
      Commit(d.GetNameField(), "My Decoder");
      Commit(d.GetIdField(), c.typed);
      // Read before OK is handled, so it shows what leaving the field did: a refused id has
      // already been replaced by the text of GUID_NULL.
      shown = WindowText(d.GetIdField());
    };
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(caption, "Add video decoder");
    EXPECT_EQ(shown, c.shown);
    if (c.message)
      EXPECT_EQ(boxes, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(boxes.empty());
  }
  // The same GUID typed again leaves the entry showing the item's GUID.
  Scripted<CAddDecoderDialog> dialog(nullptr);
  std::string shown;
  dialog.script = [&](Scripted<CAddDecoderDialog>& d) {
    Commit(d.GetNameField(), "My Decoder");
    Commit(d.GetIdField(), Text(kKnownId));
    // Commits an id equal to the one the item already holds, so nothing changes in the item, yet
    // the entry must still show the GUID after being emptied.
    Commit(d.GetIdField(), Text(kKnownId));
    shown = WindowText(d.GetIdField());
  };
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown, Text(kKnownId));
  // The item is a member of the dialog object and can still be read after the window has closed.
  EXPECT_EQ(dialog.GetItem().GetId(), kKnownId);
}

CFilterData* Filter(const char* name) {
  auto* filter = new CFilterData;
  filter->SetName(name);
  return filter;
}

TEST_F(FilterDialogs, AnAlternativeIsNamedByItsChain) {
  std::unique_ptr<CFilterData> reader(Filter("R"));
  EXPECT_EQ(std::string(CParserFiltersListControl::GetFiltersName(reader.get())), "R");
  // A single follower is joined with a plus sign and needs no parentheses.
  reader->AddNextFilter("S", com::MakeGuid("00000000-0000-0000-0000-000000000001"));
  EXPECT_EQ(std::string(CParserFiltersListControl::GetFiltersName(reader.get())), "R + S");
  // S and T both follow R, which makes them alternatives, so they are grouped with "or". The
  // returned filter lets the test go on building below T.
  CFilterData* t = reader->AddNextFilter("T", com::MakeGuid("00000000-0000-0000-0000-000000000002"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(CParserFiltersListControl::GetFiltersName(reader.get())), "R +  ( S or T ) ");
  // Gives T two followers, so a second group is nested in the first. Each group brings its own
  // outer spaces, which is why two spaces follow the plus sign and stand between the closing
  // parentheses.
  t->AddNextFilter("U", com::MakeGuid("00000000-0000-0000-0000-000000000003"));
  t->AddNextFilter("V", com::MakeGuid("00000000-0000-0000-0000-000000000004"));
  EXPECT_EQ(std::string(CParserFiltersListControl::GetFiltersName(reader.get())), "R +  ( S or T +  ( U or V )  ) ");
  // A null filter gives an empty text, not the dash used by the list cells.
  EXPECT_EQ(std::string(CParserFiltersListControl::GetFiltersName(nullptr)), "");
}

class CTestParserDialog : public CFileParserDialog {
 public:
  std::function<bool(CFileExtensionChain&)> add;

 protected:
  // Replaces the modal chain dialog in the same way: no callback means cancelled.
  bool RunChainDialog(CFileExtensionChain& chain) override { return add ? add(chain) : false; }
};

TEST_F(FilterDialogs, TheParserDialogShowsTheSelectedExtensionsAlternatives) {
  CSplitterInfo info;
  // The dialog is given no data of its own and finds it through this static, so the test stops
  // here if it points elsewhere.
  ASSERT_EQ(CSplitterInfo::sSplitterInfo, &info);
  CFileFilterData& data = info.GetFilterData();
  CFileExtensionFilterData* first = data.AddExtension("zzq");
  CFileExtensionFilterData* second = data.AddExtension("zzr");
  for (const char* name : {"A", "B", "C"}) first->AddFilter(Filter(name));
  second->AddFilter(Filter("Only"));

  CTestParserDialog dialog;
  ASSERT_TRUE(dialog.Create(kFileParserDialogTemplate, nullptr));
  CParserFileExtensionListControl& extensions = dialog.GetExtensionList();
  // Rows are looked up and not assumed to be 0 and 1, so the test does not depend on what else the
  // database holds or how it is ordered.
  int firstRow = data.GetFileExtensions().GetIndex(first), secondRow = data.GetFileExtensions().GetIndex(second);
  EXPECT_EQ(std::string(extensions.GetObjectText(first, 0, false)), "ZZQ");
  EXPECT_EQ(std::string(extensions.GetObjectText(first, 1, false)), "-");
  EXPECT_EQ(dialog.GetFiltersList().GetItemCount(), 0) << "empty until an extension is chosen";

  extensions.SetItemState(firstRow, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(dialog.GetShownExtension(), first);
  EXPECT_EQ(dialog.GetFiltersList().GetItemCount(), 3);
  // Reads the alternatives afresh at each call, so it can be used after each change.
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < first->GetFilterCount(); ++i) out.push_back(std::string(first->GetFilter(i)->GetName()));
    return out;
  };
  // Row 2 is C in the order A, B, C.
  dialog.GetFiltersList().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  dialog.OnButtonMovedown();  // already last
  // Takes C from row 2 to row 1, giving A, C, B. C stays selected, so the removal that follows
  // takes it out and leaves A, B.
  dialog.OnButtonMoveup();
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "B"}));
  dialog.OnButtonRemove();  // no question
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  // Unlike the decoder dialog, which asks before removing, this one shows no box.
  EXPECT_TRUE(boxes.empty());

  // The first extension is deselected before the second is selected, so there is a single
  // selection whose alternatives can be shown.
  extensions.SetItemState(firstRow, 0, LVIS_SELECTED);
  extensions.SetItemState(secondRow, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(dialog.GetShownExtension(), second);
  EXPECT_EQ(dialog.GetFiltersList().GetItemCount(), 1);
  dialog.GetFiltersList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  dialog.OnButtonRemove();
  // Removing the last alternative does not remove the extension itself.
  EXPECT_EQ(second->GetFilterCount(), 0) << "the extension is left with none";

  // An added chain joins the database, written at once.
  dialog.add = [](CFileExtensionChain& chain) {
    // Sets a splitter but no reader, which is enough for a chain.
    chain.SetExtension("zzs");
    chain.SetSplitter1Name("Known Splitter");
    chain.SetSplitter1Id(kKnownId);
    return true;
  };
  dialog.OnButtonAdd();
  // Checked before DestroyWindow, so the file must have been written by the addition and not on
  // closing.
  EXPECT_TRUE(fs::exists(std::string(UPersistStorage::GetDefaultPath(CSplitterInfo::kFileName))));
  bool found = false;
  // Searches the whole database, because the place of the new extension is not fixed. The
  // extension keeps its lower case here, though the list shows extensions in capitals.
  for (int i = 0; i < data.GetFileExtensionCount(); ++i)
    found = found || data.GetFileExtension(i)->GetExtension() == "zzs";
  EXPECT_TRUE(found);
  dialog.DestroyWindow();
}

TEST_F(FilterDialogs, TheChainDialogTakesOnlyKnownReadersAndSplitters) {
  struct Case {
    const char* name;
    std::string splitterId;
    std::string shown;
    int result;
    const char* message;
  } cases[] = {
      {"a known splitter", Text(kKnownId), Text(kKnownId), IDOK, nullptr},
      {"a splitter nobody registered", Text(kUnknownId), Text(GUID_NULL), IDCANCEL,
       CFileExtensionChainDialog::kUnknownIdText},
      {"blank", "", Text(GUID_NULL), IDCANCEL, "Please specify either the reader or the splitter."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    Scripted<CFileExtensionChainDialog> dialog(nullptr);
    std::string shown;
    dialog.script = [&](Scripted<CFileExtensionChainDialog>& d) {
      // Field 0 is the extension, 3 the splitter's name and 4 its id. The fields between are left
      // alone, so no reader is given. In the blank case the name is filled in but the id is not,
      // and OK is still refused: a name alone does not specify a splitter.
      Commit(d.GetField(0), "zzt");
      Commit(d.GetField(3), "My Splitter");
      Commit(d.GetField(4), c.splitterId);
      shown = WindowText(d.GetField(4));
    };
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(shown, c.shown);
    if (c.message)
      EXPECT_EQ(boxes, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(boxes.empty());
  }
}

}  // namespace
