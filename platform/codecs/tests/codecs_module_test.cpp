// The filter module as the system reaches it: recorded by the registration
// tool in a temporary registry store, loaded by its absolute path when a
// class is first asked for, and running a graph of its own filters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/com/module.h"
#include "platform/com/registration.h"
#include "platform/dshow/base/mapper.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/dshow/guids.h"

namespace {

using com::Ptr;

const CLSID kWavParse = CLSID_WavParser;
const CLSID kSoundRenderer = CLSID_DSoundRender;

// Gives back an empty Ptr when the filter has no pin of the wanted direction, so a connection
// attempted with it would receive a null pin.
Ptr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION want) {
  Ptr<IEnumPins> pins;
  filter->EnumPins(pins.Receive());
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION d;
    pin->QueryDirection(&d);
    // `held` takes its own reference before the enumerator's is released. A pin of the wrong
    // direction is thus let go at the end of its turn, and none is left over to keep the module
    // loaded.
    Ptr<IPin> held(pin);
    pin->Release();
    if (d == want) return held;
  }
  return {};
}

// Follows the module through its whole life: register, look up, load, run, unload, unregister. The
// steps share one registry store and build on each other, so they cannot be reordered.
TEST(CodecsModule, RegisteredByTheToolAndLoadedByPath) {
  win32::testing::TempHome home;
  const std::string module = LYRA_CODECS_MODULE;
  int exit = -1;
  // The `false` asks the tool to register; the same call with `true` at the end takes the records
  // away again.
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, module, false, 30000, &exit), S_OK) << exit;
  for (const codecs::ClassRow& row : codecs::FilterClasses()) {
    EXPECT_EQ(com::RegisteredModulePath(row.clsid), module) << row.name;
    EXPECT_FALSE(com::IsClassRegistered(row.clsid)) << "nothing linked in: the module serves " << row.name;
  }

  // The compressors are recorded in their categories, under their codec names.
  const std::string dvRecord = "CLSID\\{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\Instance\\DV Video Encoder";
  HKEY key = nullptr;
  // Opening the key is the whole check, as its mere presence shows the record. The same path has
  // to fail to open after unregistering.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, dvRecord.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  // The other classes are in the default filter category, as an installation lists them.
  ASSERT_TRUE(dshow::LinkRuntime());
  const auto filters = codecs::testing::Listed(CLSID_LegacyAmFilterCategory);
  for (const codecs::ClassRow& row : codecs::FilterClasses()) {
    // Rows with a merit of zero are not looked for in this category.
    if (!row.merit) continue;
    ASSERT_TRUE(filters.count(row.name)) << row.name;
    // The display name of a software filter is "@device:sw:", the category id, a backslash and the
    // class id, so this also ties the listed name to the right class.
    EXPECT_EQ(filters.at(row.name),
              "@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\" + dshow::base::GuidText(row.clsid));
  }
  // These names are written out because the loop above takes its names from the class table itself
  // and would not notice one renamed there.
  for (const char* name : {"File Source (Async.)", "AVI Splitter", "ffMpeg Decoder", "ASF Reader", "WM Media Source",
                           "AVI Decompressor", "Color Space Converter", "Smart Tee", "AVI Mux", "File writer"})
    EXPECT_TRUE(filters.count(name)) << name;
  EXPECT_FALSE(filters.count("DV Video Encoder")) << "compressors are in their own categories only";
  const std::string splitterRecord =
      "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\{1B544C20-FD0B-11CE-8C63-00AA0044B51E}";
  // `size` goes in as the room available and comes back as the bytes written.
  DWORD merit = 0, size = sizeof merit;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, splitterRecord.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Merit", nullptr, nullptr, reinterpret_cast<BYTE*>(&merit), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(merit, DWORD(MERIT_NORMAL));

  const std::string wav = home.Path("tone.wav");
  ASSERT_TRUE(codecs::testing::WriteClip(wav, {"wav", "", "pcm_s16le", 1.0}));
  {
    // Everything that holds an object of the module is declared in this block, so it is released
    // before the attempt to unload. A pointer moved outside would keep the module in use.
    Ptr<IGraphBuilder> graph;
    ASSERT_EQ(
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.ReceiveVoid()),
        S_OK);
    Ptr<IMediaFilter> clockless;
    clockless.QueryFrom(graph.get(), IID_IMediaFilter);
    // Without a clock the renderer does not wait for presentation times, so the clip of one second
    // runs as fast as it can be read.
    clockless->SetSyncSource(nullptr);
    const std::u16string name = com::Widen(wav);
    Ptr<IBaseFilter> source, splitter, renderer;
    // The source filter is the first object needed from the module, so adding it is what brings
    // the module in; the count of one follows from it.
    ASSERT_EQ(graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive()), S_OK);
    EXPECT_EQ(com::LoadedModuleCount(), 1u);
    ASSERT_EQ(CoCreateInstance(kWavParse, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, splitter.ReceiveVoid()),
              S_OK);
    ASSERT_EQ(CoCreateInstance(kSoundRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.ReceiveVoid()),
              S_OK);
    CLSID id{};
    splitter->GetClassID(&id);
    EXPECT_TRUE(id == kWavParse) << "the demux answers to the id it was created under";
    graph->AddFilter(splitter.get(), u"Splitter");
    graph->AddFilter(renderer.get(), u"Renderer");
    // The source is connected first, because a splitter learns which streams it can give out from
    // the file at its input. Its output pin is asked for after that.
    ASSERT_EQ(graph->ConnectDirect(FirstPin(source.get(), PINDIR_OUTPUT).get(),
                                   FirstPin(splitter.get(), PINDIR_INPUT).get(), nullptr),
              S_OK);
    ASSERT_EQ(graph->ConnectDirect(FirstPin(splitter.get(), PINDIR_OUTPUT).get(),
                                   FirstPin(renderer.get(), PINDIR_INPUT).get(), nullptr),
              S_OK);
    Ptr<IMediaControl> control;
    control.QueryFrom(graph.get(), IID_IMediaControl);
    Ptr<IMediaEvent> events;
    events.QueryFrom(graph.get(), IID_IMediaEvent);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    // Waits at most 10 s. The event code is checked as well, since an aborted run also ends the
    // wait.
    EXPECT_EQ(events->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
  }
  // Everything released: the module may go.
  CoFreeUnusedLibraries();
  // A count of zero also shows that the graph run leaked no object, as one left alive would hold
  // the module.
  EXPECT_EQ(com::LoadedModuleCount(), 0u);
  EXPECT_EQ(com::RunRegistrationTool(LYRA_REGSVR, module, true, 30000), S_OK);
  // Unregistering has to clear all three kinds of record checked here: the class path, the
  // compressor entry and the filter category.
  EXPECT_EQ(com::RegisteredModulePath(CLSID_AsyncReader), "");
  EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, dvRecord.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_TRUE(codecs::testing::Listed(CLSID_LegacyAmFilterCategory).empty());
}

}  // namespace
