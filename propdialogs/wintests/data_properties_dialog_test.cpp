/*
 * Runs the real properties dialog modally and reads back what its list view shows. Inspected calls
 * a test's look function once the dialog is initialized, then posts the message that ends it, so
 * DoModal returns without a user. The look functions copy what they see into locals of the test,
 * which are compared after the dialog has closed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mediamodel/MediaProperties.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "propdialogs/DataPropertiesDialog.h"
#include "propdialogs/DialogTemplates.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Reads through the list view, so the texts come from the control's GetObjectText and not straight
// from the property list.
Rows Shown(CListCtrl& list) {
  Rows rows;
  for (int i = 0; i < list.GetItemCount(); ++i)
    rows.emplace_back(list.GetItemText(i, 0).c_str(), list.GetItemText(i, 1).c_str());
  return rows;
}

// Looks at the open dialog, then leaves it as the user does.
class Inspected : public CDataPropertiesDialog {
 public:
  std::function<void(Inspected&)> look;
  UINT leaveWith = IDOK;
  BOOL OnInitDialog() override {
    BOOL r = CDataPropertiesDialog::OnInitDialog();
    // The base call has already given the list its object, so the rows can be read here.
    if (look) look(*this);
    // Posted, not sent: the message waits until the modal loop runs, after this method has
    // returned. WM_COMMAND imitates a click on OK, while WM_CLOSE imitates the close box and ends
    // DoModal with IDCANCEL.
    PostMessage(leaveWith == IDOK ? WM_COMMAND : WM_CLOSE, leaveWith == IDOK ? MAKEWPARAM(IDOK, BN_CLICKED) : 0, 0);
    return r;
  }
};

CAudioTrack* Audio(ULONG rate, USHORT channels) {
  auto* track = new CAudioTrack;
  track->GetAudioInfo().SetSampleRate(rate);
  track->GetAudioInfo().SetChannel(channels);
  track->GetAudioInfo().SetBitsPerSample(16);
  return track;
}

TEST(DataPropertiesDialog, ShowsTheRowsOfAFileWithTwoAudioTracks) {
  CMediaFile2 file;
  file.GetFilePath().SetFilePath("/media/music/concert.mka");
  file.AddAudioTrack(Audio(48000, 2));
  file.AddAudioTrack(Audio(44100, 1));
  Inspected dialog;
  UMediaProperties::FillProperties(dialog.GetProperties(), file);
  Rows shown;
  std::string caption;
  int columns = 0;
  dialog.look = [&](Inspected& d) {
    shown = Shown(d.GetListControl());
    CString text;
    d.GetWindowText(text);
    caption = text.c_str();
    columns = d.GetListControl().GetHeaderCtrl()->GetItemCount();
    char title[16] = {};
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = title;
    c.cchTextMax = sizeof title;
    // Both GetColumn calls write into the same title buffer, so the first heading is checked
    // before the second is fetched.
    d.GetListControl().GetColumn(0, &c);
    EXPECT_STREQ(title, "Property");
    EXPECT_EQ(c.cx, 80);
    d.GetListControl().GetColumn(1, &c);
    EXPECT_STREQ(title, "Value");
    EXPECT_EQ(c.cx, 160);
    // There is no third column; asking for one reaches the "Error" fallback of GetObjectText.
    EXPECT_EQ(d.GetListControl().GetItemText(0, 2), "Error");
    mfc::testing::SaveScreenshot(&d, "data_properties_dialog");
  };
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(caption, "Properties");
  EXPECT_EQ(columns, 2);
  // The text of the "Type" row is compared with itself, so only its name and place are tested; the
  // size check keeps a short list from being read past its end. Each track adds a heading and
  // three indented rows, giving 3 + 4 + 4 + 1 = 12 rows.
  const Rows expected = {{"File Name", "concert.mka"},
                         {"Path", "/media/music"},
                         {"Type", shown.size() > 2 ? shown[2].second : ""},
                         {"Audio 1", ""},
                         {"  Sample Rate", "48000"},
                         {"  Channel", "2"},
                         {"  Bits/Sample", "16"},
                         {"Audio 2", ""},
                         {"  Sample Rate", "44100"},
                         {"  Channel", "1"},
                         {"  Bits/Sample", "16"},
                         {"Subtitle", "0"}};
  EXPECT_EQ(shown, expected);
}

TEST(DataPropertiesDialog, FollowsTheListAndEndsByTheCloseBox) {
  Inspected dialog;
  dialog.leaveWith = IDCANCEL;
  Rows before;
  Rows after;
  dialog.look = [&](Inspected& d) {
    before = Shown(d.GetListControl());
    // The list is changed while the dialog is open and no refresh is requested, so the second
    // reading shows whether the control follows by itself.
    d.GetProperties().AddProperty("Width", "640");
    d.GetProperties().AddProperty("Height", "480");
    // A value left as constructed has an empty name and shows "Untitled".
    d.GetProperties().AddValue(new CPropertyValue);
    after = Shown(d.GetListControl());
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(before.empty()) << "an empty list shows no row";
  EXPECT_EQ(after, (Rows{{"Width", "640"}, {"Height", "480"}, {"", "Untitled"}}));
}

}  // namespace
