// The filter module's entry points, on the base classes' factory helpers: a
// factory table made once from the one table of filter classes.
#include <string>
#include <vector>

#include "platform/codecs/filters/Filters.h"
#include "platform/com/automation.h"
#include "platform/dshow/base/factory.h"

namespace {

struct ModuleTable {
  std::vector<std::u16string> names;
  std::vector<CFactoryTemplate> templates;
  dshow::base::FactoryTable table{};
};

const dshow::base::FactoryTable& Table() {
  static const ModuleTable module = [] {
    ModuleTable m;
    const auto& rows = codecs::FilterClasses();
    m.names.reserve(rows.size());
    for (const codecs::ClassRow& row : rows) m.names.push_back(com::Widen(row.name));
    for (size_t i = 0; i < rows.size(); ++i)
      m.templates.push_back(CFactoryTemplate{reinterpret_cast<LPCWSTR>(m.names[i].c_str()), &rows[i].clsid,
                                             rows[i].make, nullptr, nullptr});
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
LYRA_DLL_EXPORT HRESULT DllRegisterServer() { return AMovieDllRegisterServer2(TRUE, Table()); }
LYRA_DLL_EXPORT HRESULT DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE, Table()); }
