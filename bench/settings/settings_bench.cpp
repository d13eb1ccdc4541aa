// Cost of one setting access: every CRegistry value opens its keys anew, and
// every change rewrites its store atomically under the cross-process lock.
#include <benchmark/benchmark.h>

#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/win32/testing/TempHome.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/IniProfile.h"
#include "winkit/Registry.h"

namespace {

// A store already holding `values` values in the section, as a settings file grows.
void fill(int values) {
  for (int i = 0; i < values; ++i) CRegistry("Bench", i).SetValue(static_cast<ULONG>(i));
}

void RegistryRead(benchmark::State& state) {
  win32::testing::TempHome home;
  StApplicationId id(34921);
  fill(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CRegistry("Bench", 0).GetValue(0));
}
BENCHMARK(RegistryRead)->Arg(10)->Arg(1000);

void RegistryWrite(benchmark::State& state) {
  win32::testing::TempHome home;
  StApplicationId id(34921);
  fill(static_cast<int>(state.range(0)));
  ULONG v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CRegistry("Bench", 0).SetValue(++v));
}
BENCHMARK(RegistryWrite)->Arg(10)->Arg(1000);

void IniReadWrite(benchmark::State& state) {
  win32::testing::TempHome home;
  std::string file = home.Path("common/bench.ini");
  CIniProfile profile;
  profile.SetIniFile(file.c_str());
  for (int i = 0; i < state.range(0); ++i) CRegistry("Bench", i, &profile).SetValue(static_cast<ULONG>(i));
  ULONG v = 0;
  for (auto _ : state) {
    CRegistry r("Bench", 0, &profile);
    r.SetValue(++v);
    benchmark::DoNotOptimize(r.GetValue(0));
  }
}
BENCHMARK(IniReadWrite)->Arg(10)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
