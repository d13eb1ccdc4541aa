// The identifiers of the filters' private interfaces, against their texts:
// a wrong digit would make a filter and the graph layer miss each other.
#include <gtest/gtest.h>

#include <iterator>
#include <type_traits>

#include "corekit/media/FilterInterfaces.h"

namespace {

// Each identifier is written twice, as a value and as text, so a slip in one of them shows up
// against the other. The comparison is by characters, which makes the braces, the hyphens and the
// upper-case digits part of what GuidText has to produce.
TEST(FilterInterfaces, IdentifiersMatchTheirTexts) {
  struct Case {
    // A reference, so that a row checks the very constant that callers pass and not a copy of it.
    // What it binds to has to outlive the table, as these constants do.
    const IID& iid;
    const char* text;
  };
  // An interface is checked only if it has a row here; one that is left out goes unnoticed. A new
  // row also joins the pairwise comparison below, where j starts at i + 1 so that no row meets
  // itself and no pair is tested twice.
  const Case cases[] = {
      {IID_IPassTime, "{14B1F5FB-E791-4112-8E92-9CEE9479802C}"},
      {IID_IFilterTagSink, "{8F68C8F6-6BD8-4C60-8FBF-C8311BA00F2A}"},
      {IID_IFilterTagSource, "{212156E5-1A84-4B65-91B8-24B11CFCEE86}"},
      {IID_IEncodeRates, "{F7F6B5CC-D5E5-48A2-8E29-105C3E716001}"},
      {IID_IOutputColorFormat, "{B3EC38F4-227E-4320-8F39-E955F7DEA869}"},
      {IID_IColorFormatOptions, "{C97C92CC-2218-4E2C-A8A4-4B3C4612B4A4}"},
      {IID_IGreyScale, "{29531769-3DA8-4214-8CDA-B09142FF78B1}"},
      {IID_IVideoScaling, "{F82CC9E1-20E1-4A63-9B93-5A0310C0BDC4}"},
      {IID_IVideoTransform, "{032EA767-DB71-4177-8AD4-CADEEEE64277}"},
      {IID_IVideoPlacement, "{F6D7D923-5348-4E0B-948C-3CCA8DE44CC8}"},
      {IID_IPictureAspectRatio, "{492DF120-EC10-4A12-899B-D13DD1F9D58D}"},
      {IID_ISnapShot, "{F1AEEED4-64B6-47FC-8376-B6E4D8B3C871}"},
      {IID_ISnapShot2, "{F810966F-BA9D-4AD9-8A92-82E8CB4A9940}"},
      {IID_ISnapShotSettings, "{5CB65709-5207-4331-966C-4EEC99C01B03}"},
      {IID_ITimeStamp, "{33401786-4E29-4E27-964A-72A75D731F07}"},
      {IID_I3dMixer, "{DF83EFF6-E4A3-47F4-A705-DB17AE48D781}"},
      {IID_I3dMixer2, "{51F6CDF6-4615-4334-9382-C335A3706469}"},
      {IID_I3dMixer3, "{D77449D2-F082-47FC-ABF4-F633D728B5D1}"},
      {IID_IPulseRegulator, "{5CAE980B-D089-4E6F-A1A7-BD7E7B819488}"},
      {IID_IPulseRegulator2, "{3A497A22-185E-443A-BC65-71D56AF7720C}"},
      {IID_IPulseRegulator3, "{793200F0-29A2-44FA-9B32-18E3A44B8BA8}"},
      {IID_ITimeChange, "{C08DF14C-D5B7-4DE0-AF1F-5746A05E6C57}"},
      {IID_ITimeDropper, "{EF1DFF84-C864-40CA-A381-53770A75AA03}"},
      {IID_ITimeShifter, "{CC3FDE15-29D1-45E1-874D-D441849B6BF2}"},
      {IID_ISampleCount, "{FCA930CA-9896-4218-8C62-E2A904ED4B4B}"},
      {IID_IBlockSample, "{4B62BAA9-412F-4336-8F4F-73C19A27DEF0}"},
      {IID_ILameDllPath, "{5133CD32-87C0-4316-AA16-33F7B6AE2AAF}"},
      {IID_IEncoderQuality, "{1E9CEA42-342A-4A10-AAC7-3C023C9CFA7A}"},
      {IID_IVideoPostback, "{95A831A0-9DDD-4776-96E6-EE60B874A6A8}"},
      {IID_IVideoPostbackHandler, "{8BE58398-96E2-4DBA-92A8-75945A1B6516}"},
      {IID_IMultiFileSource, "{F64C56A0-75AC-4914-B25B-EFE53B288C83}"},
      {IID_IVideoTestSource, "{DD25951F-784B-40FF-84BC-034D1FD4A3C0}"},
      {IID_IVideoTestSource2, "{AE211160-03BA-40B1-BD9A-D73C81384889}"},
      {IID_IQtExportConfig, "{2B7EA43D-2C24-4F12-AC59-CF16464E156E}"},
      {IID_IQtExportDialog, "{BDF03CD7-B30C-415F-ADE4-EE480759018B}"},
      {IID_IQtExportRates, "{2EEABF84-0098-485B-B908-67C914CBD67A}"},
      {IID_IQtExportSettings, "{023A4094-DE14-4848-98D6-885F2E63F3D4}"},
      {IID_IQtExportSubtype, "{27CB336B-8954-4967-A927-F44ABB58447B}"},
      {IID_IQtAudioInputSettings, "{B8EE74C8-7EAE-4016-907D-4F8D3818F95E}"},
      {IID_IQtVideoInputSettings, "{F591EA94-5DBA-47C1-9947-E7678A60CC7F}"},
      {IID_IQtVideoInputSettingsEx, "{47A9025F-1851-4044-9B65-C15B18BDC11A}"},
      {IID_IQtDecoderOption, "{C04A6E89-0012-49BD-A64E-92F173F19EE0}"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports all wrong rows. GuidText has to give
  // a string object for this, because with two char pointers the macro would compare addresses.
  for (const Case& c : cases) EXPECT_EQ(com::GuidText(c.iid), c.text);
  // No two interfaces share an identifier.
  for (size_t i = 0; i < std::size(cases); ++i)
    for (size_t j = i + 1; j < std::size(cases); ++j) EXPECT_FALSE(cases[i].iid == cases[j].iid) << cases[i].text;
}

// The export interfaces form one chain: a pointer to the last serves the others.
TEST(FilterInterfaces, ExportInterfacesExtendEachOther) {
  // Checked while compiling, so a broken chain stops the build before a test can run. Together
  // with the next line it also makes IQtExportConfig a base of IQtExportRates.
  static_assert(std::is_base_of_v<IQtExportConfig, IQtExportDialog>);
  static_assert(std::is_base_of_v<IQtExportDialog, IQtExportRates>);
  // One type goes with two different identifiers in the table above, so a caller that asks for
  // either one uses the same methods in the same order.
  static_assert(std::is_same_v<IQtVideoInputSettings, IQtVideoInputSettingsEx>);
  // Lets any holder of a handler count references to it with AddRef and Release as for other COM
  // objects.
  static_assert(std::is_base_of_v<IUnknown, IVideoPostbackHandler>);
}

}  // namespace
