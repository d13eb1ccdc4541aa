#include "uikit/storage/XmlNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "corekit/persist/Handle.h"
#include "uikit/storage/XmlTextPool.h"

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

// Bytes a value may not hold as they are.
struct EscapeTable {
  bool escape[256] = {};
  EscapeTable() {
    escape[static_cast<unsigned char>('<')] = true;
    escape[static_cast<unsigned char>('>')] = true;
    escape[static_cast<unsigned char>('&')] = true;
  }
};
const EscapeTable kEscape;

int CompareKeys(const char* a, size_t la, const char* b, size_t lb) {
  int c = std::memcmp(a, b, std::min(la, lb));
  if (c != 0) return c;
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

// The key form of one name byte at position i of n.
inline char KeyByte(char c, size_t i, size_t n) {
  if (c == ' ' || c == '<' || c == '>') return '_';
  if (c == '/' && i + 1 == n) return '_';
  return c;
}

void CopyKey(char* out, const char* name, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = KeyByte(name[i], i, n);
  out[n] = 0;
}

// Decodes the entities the writer produces (and the two quote forms) in
// place; returns the new length. Anything else stays as written.
size_t UnescapeInPlace(char* s, size_t n) {
  char* first = static_cast<char*>(std::memchr(s, '&', n));
  if (!first) return n;
  char* out = first;
  const char* in = first;
  const char* end = s + n;
  while (in < end) {
    char c = *in;
    if (c == '&') {
      size_t left = static_cast<size_t>(end - in);
      struct Entity {
        const char* text;
        size_t length;
        char value;
      };
      static const Entity kEntities[] = {
          {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
      bool done = false;
      for (const Entity& e : kEntities) {
        if (left >= e.length && std::memcmp(in, e.text, e.length) == 0) {
          *out++ = e.value;
          in += e.length;
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    *out++ = c;
    ++in;
  }
  return static_cast<size_t>(out - s);
}

void AppendEscaped(std::string& out, const char* s, size_t n) {
  size_t run = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!kEscape.escape[c]) continue;
    out.append(s + run, i - run);
    out.append(c == '<' ? "&lt;" : (c == '>' ? "&gt;" : "&amp;"));
    run = i + 1;
  }
  out.append(s + run, n - run);
}

}  // namespace

// ---------------------------------------------------------------------------
// Text pool

char* CXmlTextPool::Allocate(size_t n) {
  if (n > mLeft) {
    size_t size = std::max(n, kBlockSize);
    mBlocks.emplace_back(new char[size]);
    mNext = mBlocks.back().get();
    mLeft = size;
  }
  char* p = mNext;
  mNext += n;
  mLeft -= n;
  return p;
}

void CXmlTextPool::Adopt(std::unique_ptr<char[]> block) { mBlocks.push_back(std::move(block)); }

// ---------------------------------------------------------------------------
// CXmlNode

CXmlNode::CXmlNode() = default;

CXmlNode::~CXmlNode() {
  Reset();
}

void CXmlNode::FreeText(Text& t) {
  if (t.owned) std::free(const_cast<char*>(t.text));
  t.text = kEmpty;
  t.length = 0;
  t.owned = false;
}

void CXmlNode::Reset() {
  FreeText(mKey);
  FreeText(mValue);
  mKeyString.reset();
  mValueString.reset();
  // Iterative, so that deep trees cannot exhaust the stack.
  std::vector<CXmlNode*> work;
  work.swap(mChildren);
  while (!work.empty()) {
    CXmlNode* n = work.back();
    work.pop_back();
    work.insert(work.end(), n->mChildren.begin(), n->mChildren.end());
    n->mChildren.clear();
    delete n;
  }
  mUnsorted = false;
  mPool.reset();
}

CString CXmlNode::MakeXmlKey(const char* name) {
  if (!name) return CString();
  size_t n = std::strlen(name);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = KeyByte(name[i], i, n);
  return CString(s.c_str());
}

void CXmlNode::SetText(Text& t, const char* text, size_t length, CXmlTextPool* pool) {
  FreeText(t);
  if (length == 0) return;
  char* p = pool ? pool->Allocate(length + 1) : static_cast<char*>(std::malloc(length + 1));
  std::memcpy(p, text, length);
  p[length] = 0;
  t.text = p;
  t.length = static_cast<uint32_t>(length);
  t.owned = pool == nullptr;
}

void CXmlNode::SetKeyText(const char* name, size_t length, CXmlTextPool* pool) {
  FreeText(mKey);
  mKeyString.reset();
  if (length == 0) return;
  char* p = pool ? pool->Allocate(length + 1) : static_cast<char*>(std::malloc(length + 1));
  CopyKey(p, name, length);
  mKey.text = p;
  mKey.length = static_cast<uint32_t>(length);
  mKey.owned = pool == nullptr;
}

void CXmlNode::SetKey(const char* name) {
  SetKeyText(name ? name : kEmpty, name ? std::strlen(name) : 0, nullptr);
  if (mParent) mParent->mUnsorted = true;
}

const CString& CXmlNode::GetKey() const {
  if (!mKeyString) mKeyString = std::make_unique<CString>(mKey.text);
  return *mKeyString;
}

void CXmlNode::SetValue(const char* value) {
  mValueString.reset();
  SetText(mValue, value ? value : kEmpty, value ? std::strlen(value) : 0, nullptr);
}

const CString& CXmlNode::GetValue() const {
  if (!mValueString) mValueString = std::make_unique<CString>(mValue.text);
  return *mValueString;
}

CXmlTextPool& CXmlNode::OwnPool() {
  if (!mPool) mPool = std::make_unique<CXmlTextPool>();
  return *mPool;
}

CXmlTextPool* CXmlNode::FindPool() {
  for (CXmlNode* n = this; n; n = n->mParent)
    if (n->mPool) return n->mPool.get();
  return nullptr;
}

void CXmlNode::AppendChild(CXmlNode* child) {
  child->mParent = this;
  if (!mChildren.empty() && !mUnsorted) {
    const CXmlNode* last = mChildren.back();
    if (CompareKeys(child->mKey.text, child->mKey.length, last->mKey.text, last->mKey.length) < 0)
      mUnsorted = true;
  }
  mChildren.push_back(child);
}

void CXmlNode::SortChildren() const {
  if (!mUnsorted) return;
  std::stable_sort(mChildren.begin(), mChildren.end(), [](const CXmlNode* a, const CXmlNode* b) {
    return CompareKeys(a->mKey.text, a->mKey.length, b->mKey.text, b->mKey.length) < 0;
  });
  mUnsorted = false;
}

void CXmlNode::AddElement(CXmlNode* child) {
  if (!child) return;
  AppendChild(child);
}

void CXmlNode::MakeTextsOwned() {
  std::vector<CXmlNode*> work{this};
  while (!work.empty()) {
    CXmlNode* n = work.back();
    work.pop_back();
    if (!n->mKey.owned && n->mKey.length) {
      Text t = n->mKey;
      n->mKey = Text();
      n->SetText(n->mKey, t.text, t.length, nullptr);
    }
    if (!n->mValue.owned && n->mValue.length) {
      Text t = n->mValue;
      n->mValue = Text();
      n->SetText(n->mValue, t.text, t.length, nullptr);
    }
    work.insert(work.end(), n->mChildren.begin(), n->mChildren.end());
  }
}

void CXmlNode::RemoveElement(CXmlNode* child) {
  if (!child) return;
  auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end()) return;
  mChildren.erase(it);
  child->mParent = nullptr;
  // Its texts may lie in a pool of this tree; the child must outlive it.
  child->MakeTextsOwned();
}

CXmlNode* CXmlNode::AddChild(const char* name, size_t nameLength, const char* value, size_t valueLength) {
  CXmlTextPool* pool = FindPool();
  CXmlNode* child = new CXmlNode;
  child->SetKeyText(name, nameLength, pool);
  if (valueLength) child->SetText(child->mValue, value, valueLength, pool);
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

CXmlNode* CXmlNode::FindChild(const char* name, bool create) {
  if (!name) name = kEmpty;
  size_t n = std::strlen(name);
  char small[128];
  std::unique_ptr<char[]> big;
  char* key = small;
  if (n >= sizeof(small)) {
    big.reset(new char[n + 1]);
    key = big.get();
  }
  CopyKey(key, name, n);
  SortChildren();
  auto it = std::lower_bound(mChildren.begin(), mChildren.end(), key, [n](const CXmlNode* c, const char* k) {
    return CompareKeys(c->mKey.text, c->mKey.length, k, n) < 0;
  });
  if (it != mChildren.end() && CompareKeys((*it)->mKey.text, (*it)->mKey.length, key, n) == 0) return *it;
  if (!create) return nullptr;
  return AddChild(key, n, nullptr, 0);
}

CXmlNode* CXmlNode::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(mChildren.size())) return nullptr;
  SortChildren();
  return mChildren[static_cast<size_t>(index)];
}

CString CXmlNode::GetStartTag() const {
  std::string s = std::string("<") + mKey.text + ">";
  return CString(s.c_str());
}

CString CXmlNode::GetEndTag() const {
  std::string s = std::string("</") + mKey.text + ">";
  return CString(s.c_str());
}

CString CXmlNode::GetEmptyTag() const {
  std::string s = std::string("<") + mKey.text + " />";
  return CString(s.c_str());
}

void CXmlNode::WriteText(CHandle& out, const char* text) {
  if (text && *text) out.Append(reinterpret_cast<const unsigned char*>(text), static_cast<DWORD>(std::strlen(text)));
}

void CXmlNode::WriteNewLine(CHandle& out) { WriteText(out, "\r\n"); }

void CXmlNode::WriteIndent(CHandle&, unsigned short) {}

void CXmlNode::Write(CHandle& out, unsigned short level) {
  if (mKey.length) WriteSelf(out, level);
}

void CXmlNode::WriteSelf(CHandle& out, unsigned short) {
  std::string s;
  AppendElement(s);
  if (!s.empty()) out.Append(reinterpret_cast<const unsigned char*>(s.data()), static_cast<DWORD>(s.size()));
}

namespace {

void AppendLeaf(std::string& out, const char* key, size_t kl, const char* value, size_t vl) {
  out.push_back('<');
  out.append(key, kl);
  out.push_back('>');
  AppendEscaped(out, value, vl);
  out.append("</", 2);
  out.append(key, kl);
  out.append(">\r\n", 3);
}

void AppendTag(std::string& out, const char* open, const char* key, size_t kl) {
  out.append(open);
  out.append(key, kl);
  out.append(">\r\n", 3);
}

}  // namespace

void CXmlNode::AppendElement(std::string& out) const {
  if (!mKey.length) return;
  if (mValue.length) {
    AppendLeaf(out, mKey.text, mKey.length, mValue.text, mValue.length);
    return;
  }
  if (mChildren.empty()) return;
  // Iterative, so that deep trees cannot exhaust the stack.
  struct Frame {
    const CXmlNode* node;
    size_t next;
  };
  std::vector<Frame> stack;
  AppendTag(out, "<", mKey.text, mKey.length);
  stack.push_back({this, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    f.node->SortChildren();
    if (f.next == f.node->mChildren.size()) {
      AppendTag(out, "</", f.node->mKey.text, f.node->mKey.length);
      stack.pop_back();
      continue;
    }
    const CXmlNode* c = f.node->mChildren[f.next++];
    if (!c->mKey.length) continue;
    if (c->mValue.length) {
      AppendLeaf(out, c->mKey.text, c->mKey.length, c->mValue.text, c->mValue.length);
    } else if (!c->mChildren.empty()) {
      AppendTag(out, "<", c->mKey.text, c->mKey.length);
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
  OwnPool().Adopt(std::move(copy));
  const char* stop = ParseInPlace(begin, begin + n);
  return text + (stop - begin);
}

const char* CXmlNode::ParseInPlace(char* p, char* end) {
  struct Frame {
    CXmlNode* node;
    char* start;
    char* lastSlash;
    char* valueStart;
    bool endTagSet;
  };
  std::vector<Frame> stack;
  stack.reserve(16);
  stack.push_back({this, p, nullptr, nullptr, false});
  const char* result = nullptr;
  for (;;) {
    Frame& f = stack.back();
    CXmlNode* n = f.node;
    if (n->mKey.length == 0) {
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
          for (size_t i = 0; i < kl; ++i) f.start[i] = KeyByte(f.start[i], i, kl);
          *keyEnd = 0;
          n->mKey.text = f.start;
          n->mKey.length = static_cast<uint32_t>(kl);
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
      size_t kl = n->mKey.length;
      if (static_cast<size_t>(end - p) >= kl + 3 && p[1] == '/' && std::memcmp(p + 2, n->mKey.text, kl) == 0 &&
          p[2 + kl] == '>') {
        if (f.valueStart && n->mChildren.empty() && f.valueStart < p) {
          size_t vl = UnescapeInPlace(f.valueStart, static_cast<size_t>(p - f.valueStart));
          f.valueStart[vl] = 0;
          if (vl) {
            n->mValue.text = f.valueStart;
            n->mValue.length = static_cast<uint32_t>(vl);
          }
        }
        result = p + kl + 3;
        goto pop;
      }
      CXmlNode* child = new CXmlNode;
      ++p;
      stack.push_back({child, p, nullptr, nullptr, false});
      continue;
    }
  pop : {
    CXmlNode* done = stack.back().node;
    stack.pop_back();
    if (stack.empty()) return result;
    stack.back().node->AppendChild(done);
    p = const_cast<char*>(result);
    continue;
  }
  }
  // A NUL ends every open element where it stands.
  while (stack.size() > 1) {
    CXmlNode* done = stack.back().node;
    stack.pop_back();
    stack.back().node->AppendChild(done);
  }
  return p;
}

// ---------------------------------------------------------------------------
// CXmlDocument

const char CXmlDocument::kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

void CXmlDocument::AppendDocument(std::string& out) const {
  out.append(kDeclaration);
  out.append("\r\n");
  AppendElement(out);
}

void CXmlDocument::WriteSelf(CHandle& out, unsigned short) {
  std::string s;
  AppendDocument(s);
  out.Append(reinterpret_cast<const unsigned char*>(s.data()), static_cast<DWORD>(s.size()));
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

bool CXmlDocument::ParseBuffer(std::unique_ptr<char[]> data, size_t len) {
  Reset();
  char* begin = data.get();
  OwnPool().Adopt(std::move(data));
  char* root = FindRootStart(begin);
  if (!root) {
    Reset();
    return false;
  }
  ParseInPlace(root, begin + len);
  return true;
}

const char* CXmlDocument::Parse(const char* text) {
  Reset();
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  std::unique_ptr<char[]> copy(new char[n + 1]);
  std::memcpy(copy.get(), text, n + 1);
  char* begin = copy.get();
  char* root = FindRootStart(begin);
  if (!root) return nullptr;
  OwnPool().Adopt(std::move(copy));
  const char* stop = ParseInPlace(root, begin + n);
  return text + (stop - begin);
}
