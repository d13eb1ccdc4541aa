/*
 * Answers a request for one category with a list of monikers built fresh from up to three sources:
 * the registry records, the process's class table, then V4L2 or ALSA devices. Each step appends
 * owned IMoniker references to one shared vector, which CreateClassEnumerator turns into an
 * enumerator and then releases. The registry step has to come first, because the class table step
 * compares display names with what is already listed. Nothing is kept between calls.
 */
#include "platform/dshow/devenum.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/implements.h"
#include "platform/com/propertybag.h"
#include "platform/dshow/base/mapper.h"
#include "platform/win32/registry.h"

namespace dshow {

namespace {

using dshow::base::GuidText;

// An empty variable counts as unset. It is read again at each call, so a change takes effect at
// the next enumeration.
std::filesystem::path DeviceRoot() {
  const char* root = std::getenv("LYRA_DEVICE_ROOT");
  return root && *root ? std::filesystem::path(root) : std::filesystem::path("/");
}

// Takes 36 characters, or 38 with braces, and checks the dashes at 8, 13, 18 and 23 and hex digits
// elsewhere before MakeGuid sees the text. On false *g is untouched; an empty string fails on its
// length.
bool ParseGuid(std::string text, GUID* g) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return false;
  for (size_t i = 0; i < 36; ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  *g = com::MakeGuid(text.c_str());
  return true;
}

// Asks for the size first, then for the data. A missing value, a failed read and a value of
// another type all come back as an empty string, so callers cannot tell them apart.
std::string ReadText(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return {};
  std::string value(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
    return {};
  // The stored size usually counts the terminating NUL: "abc" reports 4 bytes and must end as 3,
  // or the text would carry a NUL into display names and comparisons.
  value.resize(std::min<size_t>(size, value.size()));
  while (!value.empty() && value.back() == '\0') value.pop_back();
  return value;
}

// *number means something only when this returns true; a value of another type may still have been
// copied into it.
bool ReadNumber(HKEY key, const char* name, DWORD* number) {
  DWORD type = 0, size = sizeof(DWORD);
  return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(number), &size) == ERROR_SUCCESS &&
         type == REG_DWORD;
}

// The list takes over the reference that Create returns, so whoever owns the list must release it.
// The local bag reference is dropped once the moniker has been made.
void AddMoniker(std::vector<IMoniker*>* list, const std::string& display, REFCLSID clsid,
                const std::string& friendlyName, const char* extraName, const std::string& extra) {
  com::CPropertyBag* bag = com::CPropertyBag::Create();
  bag->WriteText("FriendlyName", friendlyName);
  if (clsid != GUID_NULL) bag->WriteText("CLSID", GuidText(clsid));
  if (extraName) bag->WriteText(extraName, extra);
  list->push_back(com::CObjectMoniker::Create(display, clsid, bag));
  bag->Release();
}

// The mapper's records of a category.
void AddRegistered(REFCLSID category, std::vector<IMoniker*>* list) {
  std::string cat = GuidText(category);
  std::string path = "CLSID\\" + cat + "\\Instance";
  HKEY instances = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &instances) != ERROR_SUCCESS) return;
  bool compressor = category == CLSID_VideoCompressorCategory || category == CLSID_AudioCompressorCategory;
  char name[256];
  for (DWORD i = 0; RegEnumKeyA(instances, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    HKEY record = nullptr;
    if (RegOpenKeyExA(instances, name, 0, KEY_READ, &record) != ERROR_SUCCESS) continue;
    std::string friendly = ReadText(record, "FriendlyName");
    GUID clsid = GUID_NULL;
    // A missing CLSID reads as empty text, which ParseGuid refuses, so it ends up like a malformed
    // one.
    bool hasClass = ParseGuid(ReadText(record, "CLSID"), &clsid);
    DWORD tag = 0;
    bool hasTag = category == CLSID_AudioCompressorCategory && ReadNumber(record, "FormatTag", &tag);
    RegCloseKey(record);
    if (!hasClass) continue;  // a record that names no class cannot be bound
    // An audio compressor "abc" with tag 7 ends in "\7abc"; without a tag it ends in "\abc".
    std::string display = std::string(compressor ? "@device:cm:" : "@device:sw:") + cat + "\\" +
                          (hasTag ? std::to_string(tag) : std::string()) + name;
    AddMoniker(list, display, clsid, friendly.empty() ? name : friendly, nullptr, {});
  }
  RegCloseKey(instances);
}

// The records of the process's class table in that category (the filters a
// program linked in and registered itself), after the mapper's: a record of an
// instance the mapper already lists is left out.
void AddProcessMembers(REFCLSID category, std::vector<IMoniker*>* list) {
  const std::string cat = GuidText(category);
  const bool compressor = category == CLSID_VideoCompressorCategory || category == CLSID_AudioCompressorCategory;
  const std::string prefix = std::string(compressor ? "@device:cm:" : "@device:sw:") + cat + "\\";
  for (const com::CategoryMember& member : com::CategoryMembers(category)) {
    // The display name is the identity used for the comparison. Since AddMoniker grows the same
    // list that is searched, a second member with the same instance name is left out too.
    const std::string display = prefix + member.instance;
    bool listed = false;
    for (IMoniker* m : *list) {
      LPOLESTR name = nullptr;
      if (SUCCEEDED(m->GetDisplayName(nullptr, nullptr, &name)) && name) {
        listed = com::Narrow(name) == display;
        CoTaskMemFree(name);
      }
      if (listed) break;
    }
    if (!listed)
      AddMoniker(list, display, member.clsid,
                 member.friendlyName.empty() ? member.instance : member.friendlyName, nullptr, {});
  }
}

// The card name of a V4L2 device that captures video, or empty.
std::string VideoCaptureName(const std::filesystem::path& device) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) return {};
  if (S_ISREG(st.st_mode)) {  // a stand-in: the card name, then "output" for a device that does not capture
    std::ifstream in(device);
    std::string card, kind;
    std::getline(in, card);
    std::getline(in, kind);
    return kind == "output" ? std::string() : card;
  }
  if (!S_ISCHR(st.st_mode)) return {};
  // O_NONBLOCK keeps the open from waiting on the device; read access is enough for a capability
  // query.
  int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  v4l2_capability caps{};
  std::string card;
  if (::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) {
    // The capabilities field covers the whole physical device, device_caps just this node.
    // Preferring the latter keeps out, say, a metadata node of a camera that captures through
    // another node.
    uint32_t c = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    // The name is bounded by the field's size, so a card name that fills it without a NUL is not
    // read past its end.
    if (c & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))
      card.assign(reinterpret_cast<const char*>(caps.card),
                  strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card));
  }
  ::close(fd);
  return card;
}

void AddVideoCapture(REFCLSID category, std::vector<IMoniker*>* list) {
  std::error_code ec;
  std::vector<std::filesystem::path> devices;
  // With the error code overload a missing dev folder gives an empty loop instead of an exception.
  for (auto& entry : std::filesystem::directory_iterator(DeviceRoot() / "dev", ec)) {
    std::string name = entry.path().filename().string();
    // The length test matters: all_of is true for an empty range, so a file called plain "video"
    // would otherwise pass and leave stoi nothing to parse.
    if (name.rfind("video", 0) == 0 && name.size() > 5 &&
        std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      devices.push_back(entry.path());
  }
  // Sorted by number, so video2 comes before video10; directory order is unspecified and text
  // order would swap these two.
  std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
    return std::stoi(a.filename().string().substr(5)) < std::stoi(b.filename().string().substr(5));
  });
  for (auto& device : devices) {
    std::string card = VideoCaptureName(device);
    if (card.empty()) continue;
    std::string path = "/dev/" + device.filename().string();
    AddMoniker(list, "@device:pnp:" + GuidText(category) + "\\" + path, CLSID_VideoCaptureSource, card, "DevicePath",
               device.string());
  }
}

// proc/asound/pcm lines: "CC-DD: id : name : playback N : capture N".
void AddAudioCapture(REFCLSID category, std::vector<IMoniker*>* list) {
  std::ifstream in(DeviceRoot() / "proc/asound/pcm");
  std::string line;
  while (std::getline(in, line)) {
    int card = -1, device = -1;
    // Leading zeros are read as decimal: "00-01:" gives card 0, device 1 and the path "hw:0,1".
    // Lines without two numbers are skipped.
    if (std::sscanf(line.c_str(), "%d-%d:", &card, &device) != 2 || card < 0 || device < 0) continue;
    if (line.find("capture") == std::string::npos) continue;
    std::vector<std::string> fields;
    size_t start = line.find(':');
    // After the first colon, start sits just before the next field: next + 2 is the blank that
    // closes " : ". "00-01: A : B : capture 1" splits into "A", "B" and "capture 1", and B becomes
    // the name.
    while (start != std::string::npos) {
      size_t next = line.find(" : ", start + 1);
      std::string field = line.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
      while (!field.empty() && field.front() == ' ') field.erase(field.begin());
      while (!field.empty() && field.back() == ' ') field.pop_back();
      fields.push_back(field);
      start = next == std::string::npos ? next : next + 2;
    }
    // Both the id and the name are read below, so a line with fewer than two fields is skipped.
    if (fields.size() < 2) continue;
    std::string path = "hw:" + std::to_string(card) + "," + std::to_string(device);
    std::string name = fields[1].empty() ? fields[0] : fields[1];
    AddMoniker(list, "@device:pnp:" + GuidText(category) + "\\" + path, CLSID_AudioCaptureSource, name, "DevicePath",
               path);
  }
}

class CSystemDeviceEnum final : public com::Implements<ICreateDevEnum> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ICreateDevEnum)
      return com::GetInterface(static_cast<ICreateDevEnum*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }

  // The flags argument is ignored. With nothing found the result is S_FALSE and a null enumerator,
  // so a caller must not rely on SUCCEEDED alone before using the pointer.
  HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD) override {
    if (!monikers) return E_POINTER;
    *monikers = nullptr;
    std::vector<IMoniker*> list;
    AddRegistered(category, &list);
    AddProcessMembers(category, &list);
    if (category == CLSID_VideoInputDeviceCategory) AddVideoCapture(category, &list);
    if (category == CLSID_AudioInputDeviceCategory) AddAudioCapture(category, &list);
    if (list.empty()) return S_FALSE;
    *monikers = com::CEnumMoniker::Create(list);
    // These are the references AddMoniker handed to the list; they are dropped after the
    // enumerator has been built from it.
    for (IMoniker* m : list) m->Release();
    return S_OK;
  }
};

com::ClassRegistrar gDeviceEnumClass(CLSID_SystemDeviceEnum,
                                     &com::CreateUnaggregated<CSystemDeviceEnum, ICreateDevEnum>,
                                     "System Device Enumerator");

}  // namespace

}  // namespace dshow
