// The device export module: its seven rows (names, class ids, subtypes, pins
// and merit), and its registration and unregistration by the tool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "corekit/media/FilterIds.h"
#include "corekit/media/FilterInterfaces.h"
#include "exportfilters/DeviceExportFilters.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/com/module.h"
#include "platform/com/registration.h"
#include "platform/dshow/base/mapper.h"
#include "platform/dshow/base/streams.h"
#include "platform/quicktime/QuickTime.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"

namespace fs = std::filesystem;
using exportfilters::kModuleRowCount;
using exportfilters::kModuleTemplates;
using namespace mediafilters;

namespace {

// One expected row of the factory table. A subtype of 0 marks a filter that must refuse
// IQtExportSettings; another value is what its GetExporterSubtype has to report.
struct Row {
  const char16_t* name;
  const CLSID* clsid;
  OSType subtype;
};

// The order counts: the first test compares entry i here with kModuleTemplates[i], while the
// registration test looks rows up by class id alone. A row added to the module needs its entry at
// the same index.
const Row kRows[] = {
    {u"Zandoro QT 3GP Export", &CLSID_Qt3gpExport, QtFourCC("3gpp")},
    {u"Zandoro QT MP4 Export", &CLSID_QtMp4Export, QtFourCC("mpg4")},
    {u"Zandoro QT Apple TV Export", &CLSID_QtAppleTvExport, QtFourCC("M4VH")},
    {u"Zandoro QT iPhone Export", &CLSID_QtIPhoneExport, QtFourCC("M4VP")},
    {u"Zandoro QT iPod Export", &CLSID_QtIPodExport, QtFourCC("M4V ")},
    {u"Zandoro QuickTime Encoder", &CLSID_QtEncoderFilter, 0},  // no exporter: a writer of its own
    {u"Zandoro QT MOV Export", &CLSID_QtMovExport, QtFourCC("MooV")},
};

TEST(ExportModule, RowsMakeTheirFiltersWithTheirSubtypes) {
  // Fatal on a mismatch, because the loop runs to kModuleRowCount and would index past the end of
  // kRows if the module had more rows.
  ASSERT_EQ(kModuleRowCount, int(std::size(kRows)));
  for (int i = 0; i < kModuleRowCount; ++i) {
    SCOPED_TRACE(i);
    const CFactoryTemplate& t = kModuleTemplates[i];
    EXPECT_EQ(std::u16string(t.m_Name), kRows[i].name);
    EXPECT_EQ(*t.m_ClsID, *kRows[i].clsid);
    const AMOVIESETUP_FILTER* s = t.m_pAMovieSetup_Filter;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dwMerit, 0x200000u);
    // Fatal too, since both pin entries are read next.
    ASSERT_EQ(s->nPins, 2u);
    EXPECT_EQ(std::u16string(s->lpPin[0].strName), u"Video Input");
    EXPECT_EQ(std::u16string(s->lpPin[1].strName), u"Audio Input");
    EXPECT_TRUE(s->lpPin[0].bRendered && s->lpPin[1].bRendered);
    HRESULT hr = S_OK;
    CUnknown* object = t.CreateInstance(nullptr, &hr);
    ASSERT_NE(object, nullptr);
    // Holds the object through the queries below; the NonDelegatingRelease at the end of the pass
    // gives this reference back.
    object->NonDelegatingAddRef();
    com::Ptr<IBaseFilter> filter;
    ASSERT_EQ(object->NonDelegatingQueryInterface(IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
    com::Ptr<IQtExportSettings> settings;
    const HRESULT asked = filter->QueryInterface(IID_IQtExportSettings, settings.ReceiveVoid());
    // The subtype picks the branch as well as the expected value. Row 5, the encoder, has 0, so it
    // must answer E_NOINTERFACE here and offer the video input settings instead; the other six
    // must report their code.
    if (kRows[i].subtype) {
      ASSERT_EQ(asked, S_OK);
      OSType subtype = 0;
      EXPECT_EQ(settings->GetExporterSubtype(&subtype), S_OK);
      EXPECT_EQ(subtype, kRows[i].subtype);
    } else {
      EXPECT_EQ(asked, E_NOINTERFACE);
      com::Ptr<IUnknown> video;
      EXPECT_EQ(filter->QueryInterface(IID_IQtVideoInputSettings, video.ReceiveVoid()), S_OK);
    }
    CLSID reported{};
    filter->GetClassID(&reported);
    EXPECT_EQ(reported, *kRows[i].clsid);
    // The interface pointers go first, so that the reference taken by hand is the last one this
    // pass holds.
    settings.Reset();
    filter.Reset();
    object->NonDelegatingRelease();
  }
}

// Registers a copy of the module in the temporary home, so the path read back for each class can
// be compared with the one given to the tool.
TEST(ExportModule, RegistersEveryRowAndUnregistersThemAll) {
  win32::testing::TempHome home;
  const std::string dir = home.Path("modules");
  fs::create_directories(dir);
  const std::string path = dir + "/exportfilters.so";
  fs::copy_file(LYRA_EXPORTFILTERS_MODULE, path);
  ::chmod(path.c_str(), 0755);
  int exit = -1;
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, false, 20000, &exit), S_OK);
  ASSERT_EQ(exit, com::kRegistrationDone);
  // Both loops build the key here, so the second asks for exactly the keys that the first one
  // found.
  auto instanceKey = [](const CLSID& clsid) {
    return "CLSID\\" + com::GuidText(CLSID_LegacyAmFilterCategory) + "\\Instance\\" + com::GuidText(clsid);
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(com::Narrow(row.name));
    EXPECT_EQ(com::RegisteredModulePath(*row.clsid), path);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, instanceKey(*row.clsid).c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    // The size goes in as the room in merit. Merit starts at 0, so a value that cannot be read
    // also fails the comparison below.
    DWORD merit = 0, size = sizeof merit;
    EXPECT_EQ(RegQueryValueExA(k, "Merit", nullptr, nullptr, reinterpret_cast<BYTE*>(&merit), &size), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(merit, 0x200000u);
    com::Ptr<IBaseFilter> filter;
    // Creation by class id goes through the registration just made, not through the linked-in
    // table. The filter is released at the end of each pass, before the module is unregistered.
    EXPECT_EQ(CoCreateInstance(*row.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
  }
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, true, 20000, &exit), S_OK);
  // Both traces of a row must be gone: the module path of its class and its instance key under the
  // filter category.
  for (const Row& row : kRows) {
    EXPECT_EQ(com::RegisteredModulePath(*row.clsid), "");
    HKEY k = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, instanceKey(*row.clsid).c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  }
}

}  // namespace
