#include "uikit/storage/XmlNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "corekit/persist/Handle.h"
#include "uikit/storage/XmlArena.h"

namespace {

const char kEmpty[] = "";

// Bytes that end a run of value text while parsing.
struct StopTable {
  bool stop[256] = {};
  StopTable() {
    stop[0] = true;
    stop[static_cast<unsigned char>('<')] = true;
  }
};
const StopTable kParseStop;

// Bytes that matter inside a start tag.
struct TagStopTable {
  bool stop[256] = {};
  TagStopTable() {
    stop[0] = true;
    stop[static_cast<unsigned char>('<')] = true;
    stop[static_cast<unsigned char>('>')] = true;
    stop[static_cast<unsigned char>('/')] = true;
  }
};
const TagStopTable kTagStop;

// Bytes a value may not hold as they are: '<' would open an element, '&'
// an entity. A '>' is an ordinary byte in a value and is written as it is,
// but after "]]", which XML reserves for the end of a CDATA section.
struct EscapeTable {
  bool escape[256] = {};
  EscapeTable() {
    escape[static_cast<unsigned char>('<')] = true;
    escape[static_cast<unsigned char>('&')] = true;
    escape[static_cast<unsigned char>('>')] = true;
  }
};
const EscapeTable kEscape;

inline int CompareKeys(const char* a, size_t la, const char* b, size_t lb) {
  int c = std::memcmp(a, b, std::min(la, lb));
  if (c != 0) return c;
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

// The first four bytes of a key, zero-padded, as a number that orders like
// the bytes: two keys whose prefixes differ compare like them.
inline uint32_t OrderPrefix(const char* s, size_t n) {
  if (n >= 4) {
    uint32_t v;
    std::memcpy(&v, s, 4);
    return __builtin_bswap32(v);
  }
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | (i < n ? static_cast<unsigned char>(s[i]) : 0u);
  return v;
}

// CompareKeys(...) < 0, mostly decided by the prefixes.
inline bool KeyLess(const char* a, size_t la, const char* b, size_t lb) {
  uint32_t pa = OrderPrefix(a, la);
  uint32_t pb = OrderPrefix(b, lb);
  if (pa != pb) return pa < pb;
  return CompareKeys(a, la, b, lb) < 0;
}

inline uint64_t HashKey(const char* s, size_t n) {
  uint64_t h = 1469598103934665603ULL;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 1099511628211ULL;
  return h ^ (h >> 29);
}

// The key form of one name byte at position i of n. A name that began or
// ended with '/' would be written as an end tag or an empty element.
inline char KeyByte(char c, size_t i, size_t n) {
  if (c == ' ' || c == '<' || c == '>') return '_';
  if (c == '/' && (i == 0 || i + 1 == n)) return '_';
  return c;
}

// Every byte as itself, blanks and angle brackets as '_'.
struct KeyMapTable {
  char map[256];
  KeyMapTable() {
    for (int i = 0; i < 256; ++i) map[i] = static_cast<char>(i);
    map[static_cast<unsigned char>(' ')] = map[static_cast<unsigned char>('<')] = map[static_cast<unsigned char>('>')] =
        '_';
  }
};
const KeyMapTable kKeyMap;

// KeyByte over n bytes (out may be name).
void MapKey(char* out, const char* name, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = kKeyMap.map[static_cast<unsigned char>(name[i])];
  if (n && out[0] == '/') out[0] = '_';
  if (n && out[n - 1] == '/') out[n - 1] = '_';
}

void CopyKey(char* out, const char* name, size_t n) {
  MapKey(out, name, n);
  out[n] = 0;
}

// Decodes the entities the writer produces (and the two quote forms) in
// place; returns the new length. Anything else stays as written.
size_t UnescapeInPlace(char* s, size_t n) {
  char* first = static_cast<char*>(std::memchr(s, '&', n));
  if (!first) return n;
  struct Entity {
    const char* text;
    size_t length;
    char value;
  };
  static const Entity kEntities[] = {
      {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
  char* out = first;
  const char* in = first;
  const char* end = s + n;
  while (in < end) {
    if (*in == '&') {
      size_t left = static_cast<size_t>(end - in);
      const Entity* hit = nullptr;
      for (const Entity& e : kEntities)
        if (left >= e.length && std::memcmp(in, e.text, e.length) == 0) hit = &e;
      if (hit) {
        *out++ = hit->value;
        in += hit->length;
        continue;
      }
    }
    *out++ = *in++;
  }
  return static_cast<size_t>(out - s);
}

// Lookups in small child tables scan; larger ones get a hash index.
const uint32_t kIndexThreshold = 16;

}  // namespace

inline uint64_t CXmlNode::KeyTag(const char* key, size_t n) {
  uint32_t prefix = 0;
  if (n >= 4)
    std::memcpy(&prefix, key, 4);
  else
    for (size_t i = 0; i < n; ++i) prefix |= static_cast<uint32_t>(static_cast<unsigned char>(key[i])) << (8 * i);
  return static_cast<uint64_t>(n) << 32 | prefix;
}

inline bool CXmlNode::SameKey(const ChildEntry& e, uint64_t tag, const char* key, size_t n) {
  if (e.tag != tag) return false;
  const char* other = EntryKey(e);
  if (n > 20) return std::memcmp(other + 4, key + 4, n - 4) == 0;
  for (size_t i = 4; i < n; ++i)
    if (other[i] != key[i]) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Arena

namespace {

// Blocks of arenas that are gone, kept (up to a bound) for the next ones, so
// that parsing or building a large tree again reuses memory instead of
// faulting in fresh pages.
class BlockCache {
 public:
  static BlockCache& Get() {
    static BlockCache* cache = new BlockCache;  // outlives static trees
    return *cache;
  }
  std::unique_ptr<char[]> Take(size_t size) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (!mBlocks.empty()) {
        std::unique_ptr<char[]> b = std::move(mBlocks.back());
        mBlocks.pop_back();
        return b;
      }
    }
    return std::unique_ptr<char[]>(new char[size]);
  }
  void Give(std::vector<std::unique_ptr<char[]>>& blocks) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& b : blocks)
      if (mBlocks.size() < kLimit) mBlocks.push_back(std::move(b));
  }

 private:
  static constexpr size_t kLimit = 256;  // 64 MB of blocks
  std::mutex mMutex;
  std::vector<std::unique_ptr<char[]>> mBlocks;
};

}  // namespace

CXmlArena::~CXmlArena() { BlockCache::Get().Give(mBlocks); }

void* CXmlArena::AllocateBlock(size_t n, size_t align) {
  size_t size = n + align;
  if (size <= kBlockSize) {
    size = kBlockSize;
    mBlocks.push_back(BlockCache::Get().Take(size));
    mNext = mBlocks.back().get();
  } else {
    mLarge.emplace_back(new char[size]);
    mNext = mLarge.back().get();
  }
  mLeft = size;
  size_t pad = (align - reinterpret_cast<uintptr_t>(mNext) % align) % align;
  char* p = mNext + pad;
  mNext = p + n;
  mLeft -= n + pad;
  return p;
}

void CXmlArena::Adopt(std::unique_ptr<char[]> block) { mLarge.push_back(std::move(block)); }

// ---------------------------------------------------------------------------
// Child index: open addressing over the children, first added name wins.

struct CXmlNode::ChildIndex {
  struct Entry {
    uint32_t hash;
    uint32_t child;  // index + 1 in the child table; 0: a free slot
  };
  std::vector<Entry> slots;
  uint32_t used = 0;
  // The distinct first four key bytes of the children while they are few
  // (a list's "count", "item ..." and "type ..."): a key with another start
  // is missing without a look into the slots.
  static constexpr uint32_t kPrefixes = 8;
  uint32_t prefixes[kPrefixes];
  uint32_t prefixCount = 0;  // kPrefixes + 1: too many to tell

  static uint32_t Prefix(uint64_t tag) { return static_cast<uint32_t>(tag); }
  bool MayHold(uint64_t tag) const {
    if (prefixCount > kPrefixes) return true;
    for (uint32_t i = 0; i < prefixCount; ++i)
      if (prefixes[i] == Prefix(tag)) return true;
    return false;
  }
  void NotePrefix(uint64_t tag) {
    if (prefixCount > kPrefixes || MayHold(tag)) return;
    if (prefixCount == kPrefixes)
      prefixCount = kPrefixes + 1;
    else
      prefixes[prefixCount++] = Prefix(tag);
  }

  // The slot of the key: a free one, or the one of the first child added
  // under that key.
  Entry& Slot(const ChildEntry* children, const char* key, size_t n, uint32_t hash) {
    uint64_t tag = KeyTag(key, n);
    size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Entry& e = slots[i];
      if (!e.child) return e;
      if (e.hash == hash && SameKey(children[e.child - 1], tag, key, n)) return e;
    }
  }
  // The position of the child of that key, or -1.
  int Find(const ChildEntry* children, const char* key, size_t n) {
    if (!MayHold(KeyTag(key, n))) return -1;
    Entry& e = Slot(children, key, n, Hash(key, n));
    return static_cast<int>(e.child) - 1;
  }
  void Insert(const ChildEntry* children, uint32_t at) {
    const ChildEntry& c = children[at];
    NotePrefix(c.tag);
    const char* key = EntryKey(c);
    size_t n = EntryKeyLength(c);
    uint32_t hash = Hash(key, n);
    Entry& e = Slot(children, key, n, hash);
    if (e.child) return;
    e = {hash, at + 1};
    ++used;
  }
  static bool Full(uint32_t used, size_t size) { return 4 * static_cast<size_t>(used) + 4 > 3 * size; }
  static uint32_t Hash(const char* key, size_t n) { return static_cast<uint32_t>(HashKey(key, n)); }
  static ChildIndex* Build(const ChildEntry* children, uint32_t count) {
    auto* index = new ChildIndex;
    size_t size = 64;
    while (Full(count, size)) size *= 2;
    index->slots.assign(size, Entry{0, 0});
    for (uint32_t i = 0; i < count; ++i) index->Insert(children, i);
    return index;
  }
};

// ---------------------------------------------------------------------------
// CXmlNode

CXmlNode::CXmlNode() = default;

CXmlNode::~CXmlNode() {
  Reset();
  DropChildTable();
}

void CXmlNode::operator delete(CXmlNode* node, std::destroying_delete_t) {
  bool pooled = node->mPooled;
  CXmlArena* arena = pooled && node->mArenaRef ? node->mArena : nullptr;
  node->~CXmlNode();
  if (!pooled) ::operator delete(node);
  if (arena) arena->Release();
}

CXmlNode* CXmlNode::NewNode(CXmlArena* arena) {
  if (!arena) return new CXmlNode;
  auto* n = new (arena->Allocate(sizeof(CXmlNode), alignof(CXmlNode))) CXmlNode;
  n->mPooled = true;
  n->mArena = arena;
  return n;
}

void CXmlNode::FreeText(Text& t) {
  if (t.owned) std::free(const_cast<char*>(t.text));
  t = Text();
}

void CXmlNode::DropIndex() const {
  delete mIndex;
  mIndex = nullptr;
}

void CXmlNode::DropChildTable() {
  if (mHeapChildren) std::free(mChildren);
  mChildren = nullptr;
  mChildCount = mChildCapacity = 0;
  mHeapChildren = false;
  DropIndex();
}

void CXmlNode::Reset() {
  mCutShort = false;
  FreeText(mKey);
  FreeText(mValue);
  mKeyString.reset();
  mValueString.reset();
  // Iterative, so that deep trees cannot exhaust the stack. A node of the
  // arena that holds nothing of its own just goes with the arena; the
  // others are deleted deeper ones first, so that a node that keeps an
  // arena alive goes after what lies in it.
  if (mArenaRef && !mPooled && !mArena->NeedsVisit()) {
    // The owner of a tree whose nodes hold nothing of their own: the whole
    // tree goes with the arena.
    DropChildTable();
    mArena->Release();
    mArena = nullptr;
    mArenaRef = false;
    mUnsorted = false;
    return;
  }
  std::vector<CXmlNode*> work;
  std::vector<CXmlNode*> doomed;
  for (uint32_t i = 0; i < mChildCount; ++i)
    if (!mChildren[i].leaf) work.push_back(mChildren[i].node);
  DropChildTable();
  while (!work.empty()) {
    CXmlNode* n = work.back();
    work.pop_back();
    for (uint32_t i = 0; i < n->mChildCount; ++i)
      if (!n->mChildren[i].leaf) work.push_back(n->mChildren[i].node);
    n->DropChildTable();
    if (!n->mPooled || n->mArenaRef || n->mKey.owned || n->mValue.owned || n->mKeyString || n->mValueString)
      doomed.push_back(n);
  }
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) delete *it;
  mUnsorted = false;
  if (mArenaRef && !mPooled) {
    // This node owns its tree's arena; the tree is gone.
    mArena->Release();
    mArena = nullptr;
    mArenaRef = false;
  }
}

void CXmlNode::AdoptArena(CXmlArena* arena) {
  Reset();
  mArena = arena;
  mArenaRef = true;
}

void CXmlNode::UseArena() {
  if (!mArena) AdoptArena(CXmlArena::Create());
}

CXmlArena* CXmlNode::FindArena() const {
  for (const CXmlNode* n = this; n; n = n->mParent)
    if (n->mArena) return n->mArena;
  return nullptr;
}

void CXmlNode::NoteOwnMemory() const {
  if (mPooled) mArena->NodeNeedsVisit();
}

CString CXmlNode::MakeXmlKey(const char* name) {
  if (!name) return CString();
  size_t n = std::strlen(name);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = KeyByte(name[i], i, n);
  return CString(std::move(s));
}

void CXmlNode::SetText(Text& t, const char* text, size_t length, CXmlArena* arena) {
  FreeText(t);
  if (length == 0) return;
  char* p = arena ? arena->AllocateText(length + 1) : static_cast<char*>(std::malloc(length + 1));
  std::memcpy(p, text, length);
  p[length] = 0;
  t.text = p;
  t.length = static_cast<uint32_t>(length);
  t.owned = arena == nullptr;
  if (t.owned) NoteOwnMemory();
}

void CXmlNode::SetKeyText(const char* name, size_t length, CXmlArena* arena) {
  FreeText(mKey);
  mKeyString.reset();
  if (length == 0) return;
  char* p = arena ? arena->AllocateText(length + 1) : static_cast<char*>(std::malloc(length + 1));
  CopyKey(p, name, length);
  mKey.text = p;
  mKey.length = static_cast<uint32_t>(length);
  mKey.owned = arena == nullptr;
  if (mKey.owned) NoteOwnMemory();
}

void CXmlNode::ChildKeyChanged(CXmlNode* child) {
  for (uint32_t i = 0; i < mChildCount; ++i)
    if (EntryNode(mChildren[i]) == child) mChildren[i].tag = KeyTag(child->mKey.text, child->mKey.length);
  mUnsorted = true;
  DropIndex();
}

void CXmlNode::SetKey(const char* name) {
  SetKeyText(name ? name : kEmpty, name ? std::strlen(name) : 0, nullptr);
  if (mParent) mParent->ChildKeyChanged(this);
}

const CString& CXmlNode::GetKey() const {
  if (!mKeyString) {
    mKeyString = std::make_unique<CString>(mKey.text);
    NoteOwnMemory();
  }
  return *mKeyString;
}

void CXmlNode::SetValue(const char* value) {
  mValueString.reset();
  SetText(mValue, value ? value : kEmpty, value ? std::strlen(value) : 0, nullptr);
}

const CString& CXmlNode::GetValue() const {
  if (!mValueString) {
    mValueString = std::make_unique<CString>(mValue.text);
    NoteOwnMemory();
  }
  return *mValueString;
}

void CXmlNode::AppendChild(CXmlNode* child) {
  if (!child->mPooled || child->mArenaRef || child->mKey.owned || child->mValue.owned || child->mKeyString ||
      child->mValueString || child->mIndex || child->mHeapChildren || child->mChildCount) {
    if (CXmlArena* arena = FindArena(); arena && arena != child->mArena) arena->NodeNeedsVisit();
    child->NoteOwnMemory();
  }
  child->mParent = this;
  if (mChildCount && !mUnsorted) {
    const ChildEntry& last = mChildren[mChildCount - 1];
    if (KeyLess(child->mKey.text, child->mKey.length, EntryKey(last), EntryKeyLength(last))) mUnsorted = true;
  }
  if (mChildCount == mChildCapacity) {
    // In a tree with an arena the table comes from it (the old one stays
    // there unused, so tables grow in larger steps); otherwise it is the
    // node's own.
    CXmlArena* arena = FindArena();
    uint32_t capacity = mChildCapacity ? (arena ? 4 : 2) * mChildCapacity : 4;
    auto* table = static_cast<ChildEntry*>(arena ? arena->Allocate(capacity * sizeof(ChildEntry), alignof(ChildEntry))
                                                 : std::malloc(capacity * sizeof(ChildEntry)));
    if (mChildCount) std::memcpy(table, mChildren, mChildCount * sizeof(ChildEntry));
    if (mHeapChildren) std::free(mChildren);
    mChildren = table;
    mChildCapacity = capacity;
    mHeapChildren = arena == nullptr;
  }
  mChildren[mChildCount++] = {{child}, KeyTag(child->mKey.text, child->mKey.length), 0, false};
  if (mIndex) {
    if (ChildIndex::Full(mIndex->used + 1, mIndex->slots.size()))
      DropIndex();
    else
      mIndex->Insert(mChildren, mChildCount - 1);
  }
}

void CXmlNode::SetParsedChildren(const ChildEntry* children, size_t count, CXmlArena* arena) {
  if (!count) return;
  auto* table = static_cast<ChildEntry*>(arena->Allocate(count * sizeof(ChildEntry), alignof(ChildEntry)));
  std::memcpy(table, children, count * sizeof(ChildEntry));
  for (size_t i = 0; i < count; ++i) {
    if (!table[i].leaf) table[i].node->mParent = this;
    if (i && !mUnsorted &&
        KeyLess(EntryKey(table[i]), EntryKeyLength(table[i]), EntryKey(table[i - 1]), EntryKeyLength(table[i - 1])))
      mUnsorted = true;
  }
  mChildren = table;
  mChildCount = mChildCapacity = static_cast<uint32_t>(count);
  mHeapChildren = false;
}

void CXmlNode::SortChildren() const {
  if (!mUnsorted) return;
  auto less = [](const ChildEntry& a, uint32_t pa, const ChildEntry& b) {
    uint32_t pb = OrderPrefix(EntryKey(b), EntryKeyLength(b));
    if (pa != pb) return pa < pb;
    return CompareKeys(EntryKey(a), EntryKeyLength(a), EntryKey(b), EntryKeyLength(b)) < 0;
  };
  if (mChildCount <= 32) {
    // Small tables (an object's fields): a stable insertion sort needs no
    // scratch memory.
    for (uint32_t i = 1; i < mChildCount; ++i) {
      ChildEntry e = mChildren[i];
      uint32_t pe = OrderPrefix(EntryKey(e), EntryKeyLength(e));
      uint32_t j = i;
      for (; j && less(e, pe, mChildren[j - 1]); --j) mChildren[j] = mChildren[j - 1];
      mChildren[j] = e;
    }
  } else {
    std::stable_sort(mChildren, mChildren + mChildCount, [&less](const ChildEntry& x, const ChildEntry& y) {
      return less(x, OrderPrefix(EntryKey(x), EntryKeyLength(x)), y);
    });
  }
  mUnsorted = false;
  DropIndex();  // it holds positions
}

void CXmlNode::AddElement(CXmlNode* child) {
  if (!child) return;
  AppendChild(child);
}

void CXmlNode::RemoveElement(CXmlNode* child) {
  if (!child) return;
  ChildEntry* end = mChildren + mChildCount;
  ChildEntry* it = std::find_if(mChildren, end, [child](const ChildEntry& e) { return EntryNode(e) == child; });
  if (it == end) return;
  // The child may live in this tree's arena, or borrow texts from it: it
  // keeps the arena alive from now on.
  CXmlArena* arena = child->FindArena();
  if (arena && !child->mArenaRef) {
    arena->AddUser();
    child->mArena = arena;
    child->mArenaRef = true;
  }
  std::memmove(it, it + 1, static_cast<size_t>(end - it - 1) * sizeof(ChildEntry));
  --mChildCount;
  DropIndex();
  child->mParent = nullptr;
}

CXmlNode* CXmlNode::AddChild(const char* name, size_t nameLength, const char* value, size_t valueLength) {
  CXmlArena* arena = FindArena();
  CXmlNode* child = NewNode(arena);
  if (arena && nameLength) {
    // Key and value side by side in one piece of the arena.
    char* p = arena->AllocateText(nameLength + 1 + (valueLength ? valueLength + 1 : 0));
    CopyKey(p, name, nameLength);
    child->mKey.text = p;
    child->mKey.length = static_cast<uint32_t>(nameLength);
    if (valueLength) {
      p += nameLength + 1;
      std::memcpy(p, value, valueLength);
      p[valueLength] = 0;
      child->mValue.text = p;
      child->mValue.length = static_cast<uint32_t>(valueLength);
    }
  } else {
    child->SetKeyText(name, nameLength, arena);
    if (valueLength) child->SetText(child->mValue, value, valueLength, arena);
  }
  AppendChild(child);
  return child;
}

CXmlNode* CXmlNode::AddNode(const char* name) {
  if (!name) name = kEmpty;
  return AddChild(name, std::strlen(name), nullptr, 0);
}

CXmlNode* CXmlNode::AddValue(const char* name, const char* value) {
  if (!value || !*value) return nullptr;
  if (!name) name = kEmpty;
  return AddChild(name, std::strlen(name), value, std::strlen(value));
}

CXmlNode* CXmlNode::ChildNode(ChildEntry& e) const {
  if (e.leaf) {
    // Only a parse makes leaves, and a parsed tree has an arena: the node
    // and its texts live there.
    CXmlNode* n = NewNode(FindArena());
    n->mKey.text = e.key;
    n->mKey.length = static_cast<uint32_t>(e.tag >> 32);
    if (e.valueLength) {
      n->mValue.text = LeafValue(e);
      n->mValue.length = e.valueLength;
    }
    n->mParent = const_cast<CXmlNode*>(this);
    e.node = n;
    e.leaf = false;
  }
  return e.node;
}

int CXmlNode::FindChildIndex(const char* key, size_t n) const {
  if (mChildCount <= kIndexThreshold) {
    // The first added of equal keys is also the first in the table.
    uint64_t tag = KeyTag(key, n);
    for (uint32_t i = 0; i < mChildCount; ++i)
      if (SameKey(mChildren[i], tag, key, n)) return static_cast<int>(i);
    return -1;
  }
  if (!mIndex) {
    mIndex = ChildIndex::Build(mChildren, mChildCount);
    NoteOwnMemory();
  }
  return mIndex->Find(mChildren, key, n);
}

namespace {

// A name in key form, on the stack when it is short.
class KeyBuffer {
 public:
  explicit KeyBuffer(const char* name) {
    if (!name) name = kEmpty;
    mLength = std::strlen(name);
    if (mLength >= sizeof(mSmall)) {
      mBig.reset(new char[mLength + 1]);
      mKey = mBig.get();
    }
    CopyKey(mKey, name, mLength);
  }
  const char* Key() const { return mKey; }
  size_t Length() const { return mLength; }

 private:
  char mSmall[128];
  std::unique_ptr<char[]> mBig;
  char* mKey = mSmall;
  size_t mLength;
};

}  // namespace

CXmlNode* CXmlNode::FindChild(const char* name, bool create) {
  KeyBuffer key(name);
  int at = FindChildIndex(key.Key(), key.Length());
  if (at >= 0) return ChildNode(mChildren[at]);
  if (!create) return nullptr;
  return AddChild(key.Key(), key.Length(), nullptr, 0);
}

bool CXmlNode::FindChildValue(const char* name, const char*& text, size_t& length) const {
  KeyBuffer key(name);
  int at = FindChildIndex(key.Key(), key.Length());
  if (at < 0) return false;
  const ChildEntry& e = mChildren[at];
  if (e.leaf) {
    text = e.valueLength ? LeafValue(e) : kEmpty;
    length = e.valueLength;
  } else {
    text = e.node->mValue.text;
    length = e.node->mValue.length;
  }
  return true;
}

CXmlNode* CXmlNode::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(mChildCount)) return nullptr;
  SortChildren();
  return ChildNode(mChildren[index]);
}

CString CXmlNode::GetStartTag() const { return CString(std::string("<") + mKey.text + ">"); }

CString CXmlNode::GetEndTag() const { return CString(std::string("</") + mKey.text + ">"); }

CString CXmlNode::GetEmptyTag() const { return CString(std::string("<") + mKey.text + " />"); }

void CXmlNode::WriteText(CHandle& out, const char* text) {
  if (text && *text) out.Append(text, static_cast<ULONG>(std::strlen(text)));
}

void CXmlNode::WriteNewLine(CHandle& out) { WriteText(out, "\r\n"); }

void CXmlNode::WriteIndent(CHandle&, unsigned short) {}

void CXmlNode::Write(CHandle& out, unsigned short level) {
  if (mKey.length) WriteSelf(out, level);
}

void CXmlNode::WriteSelf(CHandle& out, unsigned short) {
  std::string s;
  AppendElement(s);
  if (!s.empty()) out.Append(s.data(), static_cast<ULONG>(s.size()));
}

namespace {

// Appends to a string through a cursor, growing it in steps small enough
// that the bytes cleared by growing are still cached when written; the
// string gets its final length when the sink goes.
class Sink {
 public:
  explicit Sink(std::string& out) : mOut(out) {
    mAt = mOut.data() + mOut.size();
    mEnd = mAt;
  }
  ~Sink() { mOut.resize(static_cast<size_t>(mAt - mOut.data())); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Room for n more bytes at the cursor.
  char* Need(size_t n) {
    if (static_cast<size_t>(mEnd - mAt) < n) Grow(n);
    return mAt;
  }
  void Advance(char* to) { mAt = to; }

 private:
  void Grow(size_t n) {
    static constexpr size_t kStep = 64 * 1024;
    size_t used = static_cast<size_t>(mAt - mOut.data());
    mOut.resize(used + std::max(n, kStep));
    mAt = mOut.data() + used;
    mEnd = mOut.data() + mOut.size();
  }

  std::string& mOut;
  char* mAt;
  char* mEnd;
};

inline char* Put(char* p, const char* s, size_t n) {
  std::memcpy(p, s, n);
  return p + n;
}

// "<key>value</key>" CR LF, '<' and '&' of the value escaped, and the '>' of "]]>".
void AppendLeaf(Sink& out, const char* key, size_t kl, const char* value, size_t vl) {
  char* p = out.Need(2 * kl + 7 + 5 * vl);
  *p++ = '<';
  p = Put(p, key, kl);
  *p++ = '>';
  for (size_t i = 0; i < vl; ++i) {
    char c = value[i];
    if (!kEscape.escape[static_cast<unsigned char>(c)]) {
      *p++ = c;
      continue;
    }
    if (c == '<')
      p = Put(p, "&lt;", 4);
    else if (c == '&')
      p = Put(p, "&amp;", 5);
    else if (i >= 2 && value[i - 1] == ']' && value[i - 2] == ']')
      p = Put(p, "&gt;", 4);
    else
      *p++ = c;
  }
  *p++ = '<';
  *p++ = '/';
  p = Put(p, key, kl);
  p = Put(p, ">\r\n", 3);
  out.Advance(p);
}

void AppendTag(Sink& out, bool end, const char* key, size_t kl) {
  char* p = out.Need(kl + 5);
  *p++ = '<';
  if (end) *p++ = '/';
  p = Put(p, key, kl);
  p = Put(p, ">\r\n", 3);
  out.Advance(p);
}

}  // namespace

void CXmlNode::AppendElement(std::string& text) const {
  if (!mKey.length) return;
  if (!mValue.length && !mChildCount) return;
  Sink out(text);
  if (mValue.length) {
    AppendLeaf(out, mKey.text, mKey.length, mValue.text, mValue.length);
    return;
  }
  if (!mChildCount) return;
  // Iterative, so that deep trees cannot exhaust the stack.
  struct Frame {
    const CXmlNode* node;
    uint32_t next;
  };
  std::vector<Frame> stack;
  AppendTag(out, false, mKey.text, mKey.length);
  SortChildren();
  stack.push_back({this, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.node->mChildCount) {
      AppendTag(out, true, f.node->mKey.text, f.node->mKey.length);
      stack.pop_back();
      continue;
    }
    const ChildEntry& e = f.node->mChildren[f.next++];
    if (e.leaf) {
      if (e.valueLength && (e.tag >> 32)) AppendLeaf(out, e.key, e.tag >> 32, LeafValue(e), e.valueLength);
      continue;
    }
    const CXmlNode* c = e.node;
    if (!c->mKey.length) continue;
    if (c->mValue.length) {
      AppendLeaf(out, c->mKey.text, c->mKey.length, c->mValue.text, c->mValue.length);
    } else if (c->mChildCount) {
      AppendTag(out, false, c->mKey.text, c->mKey.length);
      c->SortChildren();
      stack.push_back({c, 0});
    }
  }
}

const char* CXmlNode::Parse(const char* text) {
  Reset();
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  std::unique_ptr<char[]> copy(new char[n + 1]);
  std::memcpy(copy.get(), text, n + 1);
  char* begin = copy.get();
  if (mPooled) {
    // A node of a larger tree keeps its texts in that tree's arena.
    mArena->Adopt(std::move(copy));
  } else {
    CXmlArena* arena = CXmlArena::Create();
    arena->Adopt(std::move(copy));
    AdoptArena(arena);
  }
  const char* stop = ParseInPlace(begin, begin + n);
  return text + (stop - begin);
}

const char* CXmlNode::ParseInPlace(char* p, char* end) {
  CXmlArena* arena = FindArena();
  struct Frame {
    CXmlNode* node;  // this for the top; null for the others until they end
    char* start;
    char* lastSlash;
    char* valueStart;
    size_t firstChild;  // in the list of finished children
    bool endTagSet;
    bool childInTag;  // a child began before the start tag was closed
    const char* key;
    uint32_t keyLength;
    const char* value;
    uint32_t valueLength;
  };
  std::vector<Frame> stack;
  std::vector<ChildEntry> finished;  // children of the open elements, in order
  stack.reserve(16);
  finished.reserve(64);
  stack.push_back({this, p, nullptr, nullptr, 0, false, false, kEmpty, 0, nullptr, 0});
  // Ends the innermost open element; false when that was the top one. An
  // element with children (and the top one) becomes a node; one without
  // is kept as its texts in the parent's table.
  auto close = [&]() {
    Frame done = stack.back();
    stack.pop_back();
    size_t children = finished.size() - done.firstChild;
    // A leaf's value follows its start tag: "<key>value".
    if (!done.node && !children && (!done.valueLength || done.value == done.key + done.keyLength + 1)) {
      ChildEntry leaf{{nullptr}, KeyTag(done.key, done.keyLength), done.valueLength, true};
      leaf.key = done.key;
      finished.push_back(leaf);
      return true;
    }
    CXmlNode* n = done.node ? done.node : NewNode(arena);
    n->mKey.text = done.key;
    n->mKey.length = done.keyLength;
    if (done.valueLength) {
      n->mValue.text = done.value;
      n->mValue.length = done.valueLength;
    }
    n->SetParsedChildren(finished.data() + done.firstChild, children, arena);
    finished.resize(done.firstChild);
    if (stack.empty()) return false;
    finished.push_back({{n}, KeyTag(done.key, done.keyLength), 0, false});
    return true;
  };
  const char* result = nullptr;
  for (;;) {
    Frame& f = stack.back();
    if (f.keyLength == 0) {
      // Until the start tag is closed, '/' and '>' matter.
      while (!kTagStop.stop[static_cast<unsigned char>(*p)]) ++p;
      char c = *p;
      if (c == 0) break;
      if (c == '/') {
        f.lastSlash = p++;
        continue;
      }
      if (c == '>') {
        bool empty = f.lastSlash && f.lastSlash + 1 == p;
        char* keyEnd = empty ? f.lastSlash : p;
        size_t kl = static_cast<size_t>(keyEnd - f.start);
        if (kl) {
          char* key = f.start;
          // A start tag left open over children ("<>" before the name) takes
          // their bytes, which parsing has marked: such a name gets a copy.
          if (f.childInTag && std::memchr(key, 0, kl)) {
            key = arena->AllocateText(kl + 1);
            for (size_t i = 0; i < kl; ++i) key[i] = f.start[i] ? KeyByte(f.start[i], i, kl) : '_';
            key[kl] = 0;
          } else {
            MapKey(key, key, kl);
            *keyEnd = 0;
          }
          f.key = key;
          f.keyLength = static_cast<uint32_t>(kl);
        }
        if (empty) {
          result = p + 1;
          goto pop;
        }
        f.valueStart = ++p;
        f.endTagSet = true;
        continue;
      }
      if (c != '<') {
        ++p;
        continue;
      }
    } else {
      while (!kParseStop.stop[static_cast<unsigned char>(*p)]) ++p;
      if (*p == 0) break;
    }
    // At a '<'. An end tag not yet known matches at once.
    if (!f.endTagSet) {
      result = p;
      goto pop;
    }
    {
      size_t kl = f.keyLength;
      if (static_cast<size_t>(end - p) >= kl + 3 && p[1] == '/' && std::memcmp(p + 2, f.key, kl) == 0 &&
          p[2 + kl] == '>') {
        if (f.valueStart && finished.size() == f.firstChild && f.valueStart < p) {
          size_t vl = UnescapeInPlace(f.valueStart, static_cast<size_t>(p - f.valueStart));
          f.valueStart[vl] = 0;
          if (vl) {
            f.value = f.valueStart;
            f.valueLength = static_cast<uint32_t>(vl);
          }
        }
        result = p + kl + 3;
        goto pop;
      }
      ++p;
      if (f.keyLength == 0) f.childInTag = true;
      stack.push_back({nullptr, p, nullptr, nullptr, finished.size(), false, false, kEmpty, 0, nullptr, 0});
      continue;
    }
  pop:
    if (!close()) return result;
    p = const_cast<char*>(result);
  }
  // A NUL ends every open element where it stands; the text was cut short.
  mCutShort = true;
  while (!stack.empty()) close();
  return p;
}

// ---------------------------------------------------------------------------
// CXmlDocument

CXmlDocument::~CXmlDocument() = default;

const char CXmlDocument::kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

void CXmlDocument::AppendDocument(std::string& out) const {
  out.append(kDeclaration);
  out.append("\r\n");
  AppendElement(out);
}

void CXmlDocument::WriteSelf(CHandle& out, unsigned short) {
  std::string s;
  AppendDocument(s);
  out.Append(s.data(), static_cast<ULONG>(s.size()));
}

namespace {

// Where the root element's name begins, or null when text is no document.
char* FindRootStart(char* text) {
  static const char kStart[] = "<?xml version=";
  if (std::strncmp(text, kStart, sizeof(kStart) - 1) != 0) return nullptr;
  char* gt = std::strchr(text, '>');
  if (!gt) return nullptr;
  char* lt = std::strchr(gt + 1, '<');
  return lt ? lt + 1 : nullptr;
}

}  // namespace

const char* CXmlDocument::ParseOwned(std::unique_ptr<char[]> data, size_t len) {
  Reset();
  char* begin = data.get();
  char* root = FindRootStart(begin);
  if (!root) return nullptr;
  CXmlArena* arena = CXmlArena::Create();
  arena->Adopt(std::move(data));
  AdoptArena(arena);
  const char* stop = ParseInPlace(root, begin + len);
  // A document whose elements are not all closed lost its end: it is no
  // document to load (nor to save back over the whole one).
  return IsCutShort() ? nullptr : stop;
}

bool CXmlDocument::ParseBuffer(std::unique_ptr<char[]> data, size_t len) {
  return ParseOwned(std::move(data), len) != nullptr;
}

const char* CXmlDocument::Parse(const char* text) {
  Reset();
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  std::unique_ptr<char[]> copy(new char[n + 1]);
  std::memcpy(copy.get(), text, n + 1);
  const char* begin = copy.get();
  const char* stop = ParseOwned(std::move(copy), n);
  return stop ? text + (stop - begin) : nullptr;
}
