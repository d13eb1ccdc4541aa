#include "platform/win32/registry.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/folders.h"
#include "platform/win32/names.h"

namespace {

// ---------------------------------------------------------------- the tree

using win32::LessNoCase;
using win32::SameNoCase;
bool sameName(const std::string& a, const std::string& b) { return SameNoCase(a, b); }
bool nameLess(const std::string& a, const std::string& b) { return LessNoCase(a, b); }

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct Key {
  std::string name;
  std::vector<Value> values;
  std::vector<std::unique_ptr<Key>> subkeys;  // sorted by nameLess

  // Names that are the same without regard to case are neither less nor
  // greater, so a bisection finds them.
  std::vector<std::unique_ptr<Key>>::const_iterator place(const std::string& n) const {
    return std::lower_bound(subkeys.begin(), subkeys.end(), n,
                            [](const std::unique_ptr<Key>& a, const std::string& b) { return nameLess(a->name, b); });
  }
  Key* child(const std::string& n) const {
    auto at = place(n);
    return at != subkeys.end() && sameName((*at)->name, n) ? at->get() : nullptr;
  }
  Key* addChild(const std::string& n) {
    auto at = place(n);
    if (at != subkeys.end() && sameName((*at)->name, n)) return at->get();
    auto k = std::make_unique<Key>();
    k->name = n;
    return subkeys.insert(subkeys.begin() + (at - subkeys.begin()), std::move(k))->get();
  }
  Value* value(const std::string& n) {
    for (auto& v : values)
      if (sameName(v.name, n)) return &v;
    return nullptr;
  }
};

// What the store accepts: the limits of the system's registry for names and
// depth, and bounds on paths, values and the whole store, so that no caller
// and no damaged file can make the store grow without end. Writes beyond
// them are refused; lines beyond them in a file are skipped.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxDepth = 512;
constexpr size_t kMaxPath = 4096;  // the names of a key path with their separators
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxValueData = 1u << 20;
constexpr size_t kMaxStore = 64u << 20;

using Path = std::vector<std::string>;

Path split(const char* text) {
  Path out;
  if (!text) return out;
  std::string part;
  for (const char* p = text;; ++p) {
    if (*p == '\\' || *p == '\0') {
      if (!part.empty()) out.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  return out;
}

// A key path the store can hold.
bool pathFits(const Path& path) {
  if (path.size() > kMaxDepth) return false;
  size_t length = 0;
  for (const auto& n : path) {
    if (n.size() > kMaxKeyName) return false;
    length += n.size() + 1;
  }
  return length <= kMaxPath + 1;
}

Key* find(Key& root, const Path& path) {
  Key* k = &root;
  for (const auto& n : path) {
    k = k->child(n);
    if (!k) return nullptr;
  }
  return k;
}

// --------------------------------------------------------- the file form
//
//   lyra-registry 1
//   [key\path]
//   "value name"=<type>:<data>
//
// Names and data are kept byte for byte; bytes below 0x20, 0x7f, '\', '"',
// '[' and ']' are written as \xHH.

const char kHeader[] = "lyra-registry 1";

void escape(std::string& out, const std::string& in) {
  static const char hex[] = "0123456789abcdef";
  for (unsigned char c : in) {
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '"' || c == '[' || c == ']') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unescape(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (i + 3 >= in.size()) return false;
    if (in[i + 1] != 'x') return false;
    int hi = hexDigit(in[i + 2]), lo = hexDigit(in[i + 3]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>((hi << 4) | lo);
    i += 3;
  }
  return true;
}

void serialise(std::string& out, const Key& key, std::string& path) {
  for (const auto& sub : key.subkeys) {
    size_t mark = path.size();
    if (!path.empty()) path += '\\';
    path += sub->name;
    out += '[';
    escape(out, path);
    out += "]\n";
    for (const auto& v : sub->values) {
      out += '"';
      escape(out, v.name);
      out += "\"=";
      out += std::to_string(v.type);
      out += ':';
      escape(out, v.data);
      out += '\n';
    }
    serialise(out, *sub, path);
    path.resize(mark);
  }
}

std::string serialise(const Key& root) {
  std::string out = std::string(kHeader) + "\n";
  std::string path;
  // Values stored right under the root have no key line; keep them first.
  for (const auto& v : root.values) {
    out += '"';
    escape(out, v.name);
    out += "\"=" + std::to_string(v.type) + ':';
    escape(out, v.data);
    out += '\n';
  }
  serialise(out, root, path);
  return out;
}

// A type number of at most 32 bits, in decimal.
bool parseType(std::string_view text, DWORD& type) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  type = static_cast<DWORD>(v);
  return true;
}

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = win32::FoldAscii(c);
  return out;
}

// Builds a tree from file lines in linear time. A store written by us lists
// each key's subkeys in ascending order, so a key is found as the last
// child of its parent or appended behind it; a key whose children come out
// of order (a file written by hand) gets a table of them instead, and they
// are sorted at the end. Values are found by a table once a key has many.
class TreeBuilder {
 public:
  explicit TreeBuilder(Key& root) : mRoot(root) {}

  Key* key(const Path& names) {
    Key* k = &mRoot;
    for (const auto& n : names) k = child(*k, n);
    return k;
  }

  void value(Key& k, std::string name, DWORD type, std::string data) {
    Value v{std::move(name), type, std::move(data)};
    if (Value* old = findValue(k, v.name)) {
      *old = std::move(v);
      return;
    }
    if (Index* index = indexOf(k, false); index && !index->values.empty())
      index->values.emplace(folded(v.name), k.values.size());
    k.values.push_back(std::move(v));
  }

  // Sorts the children that came out of order.
  void finish() {
    for (auto& [k, index] : mIndex)
      if (index.unsorted)
        std::stable_sort(
            k->subkeys.begin(), k->subkeys.end(),
            [](const std::unique_ptr<Key>& a, const std::unique_ptr<Key>& b) { return nameLess(a->name, b->name); });
  }

 private:
  struct Index {
    bool unsorted = false;
    std::unordered_map<std::string, Key*> keys;      // once unsorted
    std::unordered_map<std::string, size_t> values;  // once many
  };
  static constexpr size_t kFewValues = 16;

  Index* indexOf(Key& k, bool create) {
    auto it = mIndex.find(&k);
    if (it != mIndex.end()) return &it->second;
    return create ? &mIndex[&k] : nullptr;
  }

  static Key* append(Key& parent, const std::string& n) {
    auto k = std::make_unique<Key>();
    k->name = n;
    parent.subkeys.push_back(std::move(k));
    return parent.subkeys.back().get();
  }

  Key* child(Key& parent, const std::string& n) {
    Index* index = indexOf(parent, false);
    if (!index || !index->unsorted) {
      if (parent.subkeys.empty() || nameLess(parent.subkeys.back()->name, n)) return append(parent, n);
      if (Key* k = parent.child(n)) return k;  // still sorted: a bisection finds it
      // Out of order: from now on the children are found by a table.
      index = indexOf(parent, true);
      index->unsorted = true;
      for (const auto& c : parent.subkeys) index->keys.emplace(folded(c->name), c.get());
    }
    Key*& slot = index->keys[folded(n)];
    if (!slot) slot = append(parent, n);
    return slot;
  }

  Value* findValue(Key& k, const std::string& name) {
    if (k.values.size() < kFewValues) return k.value(name);
    Index* index = indexOf(k, true);
    if (index->values.empty())
      for (size_t i = 0; i < k.values.size(); ++i) index->values.emplace(folded(k.values[i].name), i);
    auto it = index->values.find(folded(name));
    return it == index->values.end() ? nullptr : &k.values[it->second];
  }

  Key& mRoot;
  std::unordered_map<Key*, Index> mIndex;
};

// A damaged line is skipped, and a damaged key line with the values below
// it: they never land in another key. What can be read is kept.
void parse(const std::string& text, Key& root) {
  root.values.clear();
  root.subkeys.clear();
  TreeBuilder tree(root);
  Key* current = &root;
  size_t pos = 0;
  bool first = true;
  std::string path, name, data;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      if (line == kHeader) continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Until a sound key line, values have no key to go to.
      current = nullptr;
      if (line.size() < 2 || line.back() != ']' || !unescape(line.substr(1, line.size() - 2), path)) continue;
      Path names = split(path.c_str());
      if (!pathFits(names)) continue;
      current = tree.key(names);
      continue;
    }
    if (!current || line[0] != '"') continue;
    size_t close = line.find("\"=", 1);
    if (close == std::string_view::npos) continue;
    size_t colon = line.find(':', close + 2);
    if (colon == std::string_view::npos) continue;
    DWORD type = 0;
    if (!parseType(line.substr(close + 2, colon - close - 2), type)) continue;
    if (!unescape(line.substr(1, close - 1), name) || !unescape(line.substr(colon + 1), data)) continue;
    if (name.size() > kMaxValueName || data.size() > kMaxValueData) continue;
    tree.value(*current, name, type, data);
  }
  tree.finish();
}

// ---------------------------------------------------------- the stores

struct Signature {
  bool exists = false;
  ino_t inode = 0;
  off_t size = 0;
  long long mtime = 0;
  bool operator==(const Signature&) const = default;
};

Signature signatureOf(const std::string& path) {
  struct stat st {};
  Signature s;
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

struct Store {
  Key root;
  Signature signature;  // of the file the tree was read from
  std::string text;     // that file's bytes
  bool loaded = false;
  // Whether the signature was taken once the file's time lay further back
  // than the file system's clock step: any later replacement then shows
  // another time. Until then a replacement within the same step, of the
  // same size and under a reused inode, would look the same, so the bytes
  // are compared too.
  bool settled = false;
};

std::mutex gMutex;
std::unordered_map<std::string, std::unique_ptr<Store>> gStores;

using Edit = std::function<LONG(Key&)>;

// The changes of an open batch (win32::RegistryBatch), by file, in the order
// they were made; the thread that opened the batch and how deep it is
// nested. Guarded by gMutex.
struct Batch {
  std::thread::id owner;
  int depth = 0;
  std::unordered_map<std::string, std::vector<Edit>> edits;
};
Batch gBatch;

bool InBatch() { return gBatch.depth > 0 && gBatch.owner == std::this_thread::get_id(); }

long long ClockNs() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// File times advance in the kernel's coarse clock steps (a few ms); a time
// of whole seconds may come from a file system that keeps no more.
bool Settled(const Signature& s, long long clockNs) {
  const long long step = s.mtime % 1000000000LL == 0 ? 3000000000LL : 100000000LL;
  return clockNs - s.mtime >= step;
}

// Brings the cached tree up to date with the file; the caller holds gMutex.
Store& load(const std::string& file, bool force) {
  auto& slot = gStores[file];
  if (!slot) slot = std::make_unique<Store>();
  Store& s = *slot;
  // Clock, then stat, then read: a change after the stat shows as a changed
  // signature next time, never as a missed one.
  const long long clock = ClockNs();
  Signature now = signatureOf(file);
  bool stale = force || !s.loaded || !(now == s.signature);
  std::string text;
  bool haveText = false;
  if (!stale && now.exists && !s.settled) {
    haveText = win32::ReadWholeFile(file, text);
    stale = !haveText || text != s.text;
  }
  if (stale) {
    if (!haveText && now.exists) haveText = win32::ReadWholeFile(file, text);
    if (!haveText) text.clear();
    parse(text, s.root);
    // A batch's changes are not in the file yet: the tree keeps them.
    if (auto pending = gBatch.edits.find(file); pending != gBatch.edits.end())
      for (const Edit& edit : pending->second) edit(s.root);
    s.text = std::move(text);
    s.signature = now;
    s.loaded = true;
  }
  s.settled = !now.exists || Settled(now, clock);
  return s;
}

// ------------------------------------------------------------ the handles

enum Root { kClasses = 0, kUser = 1, kMachine = 2 };

struct Handle {
  Root root;
  Path path;
  REGSAM access;
};

std::set<HKEY__*> gHandles;  // guarded by gMutex

bool rootOf(HKEY key, Root& root) {
  uintptr_t v = reinterpret_cast<uintptr_t>(key);
  if (v < 0x80000000u || v > 0x80000002u) return false;
  root = static_cast<Root>(v - 0x80000000u);
  return true;
}

std::string fileOf(Root root) {
  switch (root) {
    case kUser: {
      std::string folder = win32::UserRegistryFolder();
      return folder.empty() ? std::string() : folder + "/user.reg";
    }
    case kMachine:
      return win32::MachineRegistryFolder() + "/machine.reg";
    case kClasses:
      return win32::MachineRegistryFolder() + "/classes.reg";
  }
  return std::string();
}

// Resolves a handle; the caller holds gMutex.
bool resolve(HKEY key, Handle& out) {
  Root root;
  if (rootOf(key, root)) {
    out = Handle{root, {}, KEY_ALL_ACCESS};
    return true;
  }
  if (!key || gHandles.count(key) == 0) return false;
  out = *reinterpret_cast<Handle*>(key);
  return true;
}

HKEY publish(const Handle& h) {
  Handle* p = new Handle(h);
  HKEY key = reinterpret_cast<HKEY>(p);
  gHandles.insert(key);
  return key;
}

bool allowed(const Handle& h, REGSAM need) { return (h.access & need) == need; }

// Writes the tree of a file that is locked; false (and the tree read again)
// when the store would grow too large or cannot be written. The caller holds
// gMutex.
bool write(const std::string& file, Store& s) {
  std::string text = serialise(s.root);
  if (text.size() > kMaxStore || !win32::WriteSettingsFile(file, text)) {
    load(file, true);  // drop the change
    return false;
  }
  s.text = std::move(text);
  s.signature = signatureOf(file);
  s.settled = false;
  return true;
}

// Runs a change under the cross-process lock on a freshly read tree and writes
// the file; the change returns ERROR_SUCCESS to have it written, anything else
// to drop it. Inside a batch of this thread the change is made to the tree
// only and kept to be written when the batch ends. The caller holds gMutex.
LONG change(Root root, const Edit& edit) {
  std::string file = fileOf(root);
  if (file.empty() || !win32::MakeFolders(win32::FolderOf(file))) return ERROR_ACCESS_DENIED;
  if (InBatch()) {
    // A change that fails leaves the tree as it was.
    LONG result = edit(load(file, false).root);
    if (result == ERROR_SUCCESS) gBatch.edits[file].push_back(edit);
    return result;
  }
  win32::FileLock lock(file);
  if (!lock.IsLocked()) return ERROR_ACCESS_DENIED;
  // Under the lock: whatever another writer stored first is read in.
  Store& s = load(file, false);
  LONG result = edit(s.root);
  if (result != ERROR_SUCCESS) {
    load(file, true);
    return result;
  }
  return write(file, s) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

Key* lookup(const Handle& h) {
  std::string file = fileOf(h.root);
  if (file.empty()) return nullptr;
  return find(load(file, false).root, h.path);
}

LONG copyName(const std::string& name, LPSTR out, DWORD& size) {
  if (!out) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > size) {
    return ERROR_MORE_DATA;
  }
  std::memcpy(out, name.c_str(), name.size() + 1);
  size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// The existing key behind a handle opened with the access needed; the caller
// holds gMutex.
LONG existingKey(HKEY key, REGSAM need, Key*& k) {
  Handle h;
  if (!resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (!allowed(h, need)) return ERROR_ACCESS_DENIED;
  k = lookup(h);
  return k ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// A value's type and bytes; null data asks for the size only.
LONG copyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (type) *type = v.type;
  if (!size) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(v.data.size());
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, v.data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!resolve(key, h)) return ERROR_INVALID_HANDLE;
  for (const auto& n : split(subKey)) h.path.push_back(n);
  if (!lookup(h)) return ERROR_FILE_NOT_FOUND;
  h.access = access;
  *result = publish(h);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, void*, PHKEY result,
                     LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!resolve(key, h)) return ERROR_INVALID_HANDLE;
  Path sub = split(subKey);
  Handle target = h;
  for (const auto& n : sub) target.path.push_back(n);
  if (!pathFits(target.path)) return ERROR_INVALID_PARAMETER;
  target.access = access;
  DWORD how = REG_OPENED_EXISTING_KEY;
  if (!lookup(target)) {
    if (!allowed(h, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    LONG r = change(h.root, [=](Key& root) {
      Key* k = &root;
      for (const auto& n : target.path) k = k->addChild(n);
      return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
    how = REG_CREATED_NEW_KEY;
  }
  if (disposition) *disposition = how;
  *result = publish(target);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  Root root;
  if (rootOf(key, root)) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(gMutex);
  if (!key || gHandles.erase(key) == 0) return ERROR_INVALID_HANDLE;
  delete reinterpret_cast<Handle*>(key);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(gMutex);
  Key* k = nullptr;
  LONG r = existingKey(key, KEY_QUERY_VALUE, k);
  if (r != ERROR_SUCCESS) return r;
  Value* v = k->value(name ? name : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  return copyData(*v, type, data, size);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (size && !data) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (!allowed(h, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string n = name ? name : "";
  if (n.size() > kMaxValueName || size > kMaxValueData) return ERROR_INVALID_PARAMETER;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // A value that already holds these bytes is left alone: setting it again
  // neither rewrites the store nor needs the right to write it, so running a
  // registration again over records already there changes nothing.
  if (Key* k = lookup(h))
    if (Value* v = k->value(n); v && v->type == type && v->data == bytes) return ERROR_SUCCESS;
  return change(h.root, [=](Key& root) {
    Key* k = find(root, h.path);
    if (!k) return ERROR_FILE_NOT_FOUND;  // deleted by someone else meanwhile
    if (Value* v = k->value(n)) {
      v->type = type;
      v->data = bytes;
    } else {
      k->values.push_back(Value{n, type, bytes});
    }
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (!allowed(h, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  Key* k = lookup(h);
  std::string n = name ? name : "";
  if (!k || !k->value(n)) return ERROR_FILE_NOT_FOUND;
  return change(h.root, [=](Key& root) {
    Key* k2 = find(root, h.path);
    if (!k2) return ERROR_FILE_NOT_FOUND;
    auto it = std::find_if(k2->values.begin(), k2->values.end(), [&](const Value& v) { return sameName(v.name, n); });
    if (it == k2->values.end()) return ERROR_FILE_NOT_FOUND;
    k2->values.erase(it);
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!resolve(key, h)) return ERROR_INVALID_HANDLE;
  Path sub = split(subKey);
  if (sub.empty()) return ERROR_INVALID_PARAMETER;
  Path parent = h.path;
  parent.insert(parent.end(), sub.begin(), sub.end() - 1);
  const std::string last = sub.back();
  return change(h.root, [=](Key& root) {
    Key* p = find(root, parent);
    Key* k = p ? p->child(last) : nullptr;
    if (!k) return ERROR_FILE_NOT_FOUND;
    if (!k->subkeys.empty()) return ERROR_KEY_HAS_CHILDREN;
    p->subkeys.erase(std::find_if(p->subkeys.begin(), p->subkeys.end(),
                                  [&](const std::unique_ptr<Key>& c) { return c.get() == k; }));
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                   void*) {
  if (!nameSize) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(gMutex);
  Key* k = nullptr;
  LONG r = existingKey(key, KEY_ENUMERATE_SUB_KEYS, k);
  if (r != ERROR_SUCCESS) return r;
  if (index >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  if (keyClass && classSize && *classSize > 0) {
    keyClass[0] = '\0';
    *classSize = 0;
  }
  return copyName(k->subkeys[index]->name, name, *nameSize);
}

LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
  return RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  if (!nameSize || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(gMutex);
  Key* k = nullptr;
  LONG r = existingKey(key, KEY_QUERY_VALUE, k);
  if (r != ERROR_SUCCESS) return r;
  if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = k->values[index];
  r = copyName(v.name, name, *nameSize);
  if (r != ERROR_SUCCESS) return r;
  return copyData(v, type, data, dataSize);
}

namespace win32 {

RegistryBatch::RegistryBatch() {
  std::lock_guard<std::mutex> lock(gMutex);
  // Another thread's batch is not joined: this one's changes go straight in.
  if (gBatch.depth > 0 && !InBatch()) return;
  gBatch.owner = std::this_thread::get_id();
  ++gBatch.depth;
  mJoined = true;
}

RegistryBatch::~RegistryBatch() { Commit(); }

LONG RegistryBatch::Commit() {
  if (!mJoined) return ERROR_SUCCESS;
  mJoined = false;
  std::lock_guard<std::mutex> lock(gMutex);
  if (--gBatch.depth > 0) return ERROR_SUCCESS;  // the outer batch writes
  LONG result = ERROR_SUCCESS;
  auto edits = std::move(gBatch.edits);
  gBatch.edits.clear();
  for (auto& [file, list] : edits) {
    FileLock fileLock(file);
    if (!fileLock.IsLocked()) {
      load(file, true);
      result = ERROR_ACCESS_DENIED;
      continue;
    }
    // What another writer stored meanwhile is read in, the changes made
    // again on it in their order (one that no longer applies is left out).
    Store& s = load(file, true);
    for (const Edit& edit : list) edit(s.root);
    if (!write(file, s)) result = ERROR_ACCESS_DENIED;
  }
  return result;
}

std::string RegistryFileOf(HKEY root) {
  Root r;
  return rootOf(root, r) ? fileOf(r) : std::string();
}

}  // namespace win32
