// Cost of one setting access: every CRegistry value opens its keys anew, and
// every change rewrites its store atomically under the cross-process lock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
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

// Reading a store of many keys, as a store that grew over years (or one made
// to hurt) holds them: the store is written anew before each read, which
// then parses it whole. Args: the number of keys below one key; 0 for keys
// in the order the store writes them, 1 for the reverse order (a file
// written by hand).
void RegistryLoadManyKeys(benchmark::State& state) {
  win32::testing::TempHome home;
  const long keys = state.range(0);
  std::string text = "lyra-registry 1\n";
  for (long i = 0; i < keys; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Key%07ld", state.range(1) ? keys - 1 - i : i);
    text += std::string("[Many\\x5c") + name + "]\n\"v\"=4:\\x01\\x00\\x00\\x00\n";
  }
  std::string file = win32::RegistryFileOf(HKEY_CURRENT_USER);
  win32::MakeFolders(win32::FolderOf(file));
  for (auto _ : state) {
    state.PauseTiming();
    win32::WriteFileAtomically(file, text);
    state.ResumeTiming();
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, "Many\\Key0000000", 0, KEY_READ, &key);
    RegCloseKey(key);
  }
}
BENCHMARK(RegistryLoadManyKeys)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// Looking up one key in an INI section of many entries, and writing it.
void IniLargeSection(benchmark::State& state) {
  win32::testing::TempHome home;
  std::string file = home.Path("large.ini");
  std::string text = "[Big]\n";
  for (long i = 0; i < state.range(0); ++i) text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  win32::WriteFileAtomically(file, text);
  std::string last = "key" + std::to_string(state.range(0) - 1);
  char out[64];
  for (auto _ : state) {
    GetPrivateProfileStringA("Big", last.c_str(), "", out, sizeof out, file.c_str());
    WritePrivateProfileStringA("Big", last.c_str(), "x", file.c_str());
  }
}
BENCHMARK(IniLargeSection)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
