// The filter module's entry points, on the base classes' factory helpers: a
// factory table made once from the one table of filter classes. Registration
// records every class, and every row with a merit in the default filter
// category of the mapper (FriendlyName, CLSID, Merit), so that the category's
// enumeration lists them as an installation would.
#include <string>
#include <vector>

#include "platform/codecs/filters/FfmpegEncoder.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/com/automation.h"
#include "platform/dshow/base/factory.h"

namespace {

struct ModuleTable {
  std::vector<std::u16string> names;
  std::vector<AMOVIESETUP_FILTER> setups;  // one per row with a merit: its mapper record, without pins
  std::vector<CFactoryTemplate> templates;
  dshow::base::FactoryTable table{};
};

const dshow::base::FactoryTable& Table() {
  static const ModuleTable module = [] {
    ModuleTable m;
    const auto& rows = codecs::FilterClasses();
    m.names.reserve(rows.size());
    m.setups.reserve(rows.size());
    for (const codecs::ClassRow& row : rows) m.names.push_back(com::Widen(row.name));
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto* name = reinterpret_cast<LPCWSTR>(m.names[i].c_str());
      const AMOVIESETUP_FILTER* setup = nullptr;
      if (rows[i].merit) {
        m.setups.push_back(AMOVIESETUP_FILTER{&rows[i].clsid, name, rows[i].merit, 0, nullptr, 0});
        setup = &m.setups.back();
      }
      m.templates.push_back(CFactoryTemplate{name, &rows[i].clsid, rows[i].make, nullptr, setup});
    }
    m.table = dshow::base::FactoryTable{m.templates.data(), static_cast<int>(m.templates.size())};
    return m;
  }();
  return module.table;
}

}  // namespace

LYRA_DLL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return dshow::base::GetClassObject(Table(), clsid, iid, object);
}
LYRA_DLL_EXPORT HRESULT DllCanUnloadNow() { return dshow::base::CanUnloadNow(); }
// The compressors are recorded in their categories too, so that the system
// device enumerator lists them under their codec names.
LYRA_DLL_EXPORT HRESULT DllRegisterServer() {
  const HRESULT hr = AMovieDllRegisterServer2(TRUE, Table());
  return SUCCEEDED(hr) ? codecs::RegisterCompressors(true) : hr;
}
LYRA_DLL_EXPORT HRESULT DllUnregisterServer() {
  const HRESULT hr = codecs::RegisterCompressors(false);
  const HRESULT classes = AMovieDllRegisterServer2(FALSE, Table());
  return FAILED(hr) ? hr : classes;
}
