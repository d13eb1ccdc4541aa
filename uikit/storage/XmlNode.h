// Elements of the storage XML files: a key, a text value and children kept
// in ascending byte order of their keys; the document adds the declaration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "platform/mfc/CString.h"

class CHandle;
class CXmlArena;

class CXmlNode {
 public:
  CXmlNode();
  virtual ~CXmlNode();
  CXmlNode(const CXmlNode&) = delete;
  CXmlNode& operator=(const CXmlNode&) = delete;
  // Nodes of a parsed or built tree may live in the tree's block memory;
  // delete knows where each one lives.
  static void* operator new(size_t size) { return ::operator new(size); }
  static void* operator new(size_t, void* place) { return place; }
  void operator delete(CXmlNode* node, std::destroying_delete_t);
  // Only for a constructor that fails inside new.
  static void operator delete(void* p) { ::operator delete(p); }
  static void operator delete(void*, void*) {}

  // Empties key and value and deletes every child.
  void Reset();

  // The name with blanks turned into '_'. Bytes that would break the markup
  // ('<', '>' and a '/' at either end) become '_' as well.
  static CString MakeXmlKey(const char* name);

  void SetKey(const char* name);
  const CString& GetKey() const;
  void SetValue(const char* value);
  const CString& GetValue() const;

  // The same texts without a copy; valid while the node is unchanged.
  const char* KeyText() const { return mKey.text; }
  size_t KeyLength() const { return mKey.length; }
  const char* ValueText() const { return mValue.text; }
  size_t ValueLength() const { return mValue.length; }

  void SetParent(CXmlNode* parent) { mParent = parent; }
  CXmlNode* GetParent() const { return mParent; }

  // Takes ownership of child and puts it behind every child of a lower or
  // equal key. Null is ignored.
  void AddElement(CXmlNode* child);
  // Gives up child, which the caller then owns; null or a stranger is ignored.
  void RemoveElement(CXmlNode* child);
  CXmlNode* AddNode(const char* name);
  // Null for a null or empty value, which adds nothing.
  CXmlNode* AddValue(const char* name, const char* value);
  // AddValue with known lengths (no value: AddNode).
  CXmlNode* AddChild(const char* name, size_t nameLength, const char* value, size_t valueLength);
  // The child of that name (the first added of equal names); created empty
  // when missing and create is set, else null.
  CXmlNode* FindChild(const char* name, bool create);

  int GetChildCount() const { return static_cast<int>(mChildCount); }
  // The value of the child of that name (the first added of equal names)
  // without making a node for it; false when there is no such child.
  bool FindChildValue(const char* name, const char*& text, size_t& length) const;
  // Children in key order; null out of range.
  CXmlNode* GetChild(int index) const;

  CString GetStartTag() const;
  CString GetEndTag() const;
  CString GetEmptyTag() const;

  void WriteText(CHandle& out, const char* text);
  void WriteNewLine(CHandle& out);
  void WriteIndent(CHandle& out, unsigned short level);
  // Nothing for a node without key.
  void Write(CHandle& out, unsigned short level);
  virtual void WriteSelf(CHandle& out, unsigned short level);
  // Parses one element whose '<' lies just before text; returns where the
  // parse stopped.
  virtual const char* Parse(const char* text);
  // The last parse ran out of text with elements still open (a file cut
  // short): what was read is only a part of what was written.
  bool IsCutShort() const { return mCutShort; }

  // The element and its children as file text, appended to out.
  void AppendElement(std::string& out) const;

  // Makes the nodes and texts added below come from block memory that lives
  // as long as this tree (fast building of large trees).
  void UseArena();

 protected:
  struct Text {
    const char* text = "";
    uint32_t length = 0;
    bool owned = false;
  };
  struct ChildIndex;
  // A child with its key's length and first bytes, so that lookups need
  // not visit the children. A parsed element without children gets no node
  // until one is asked for: until then the entry is a leaf that holds its
  // key, whose value lies right behind it in the parsed text.
  struct ChildEntry {
    union {
      CXmlNode* node;   // not a leaf
      const char* key;  // a leaf
    };
    uint64_t tag;
    uint32_t valueLength;  // a leaf's
    bool leaf;
  };

  // Parses the NUL-terminated bytes [begin, end), which lie in the arena,
  // in place.
  const char* ParseInPlace(char* begin, char* end);
  CXmlArena* FindArena() const;
  // Takes over an arena for this tree (one user reference).
  void AdoptArena(CXmlArena* arena);

 private:
  static CXmlNode* NewNode(CXmlArena* arena);
  static void FreeText(Text& t);
  void SetText(Text& t, const char* text, size_t length, CXmlArena* arena);
  void SetKeyText(const char* name, size_t length, CXmlArena* arena);
  void SortChildren() const;
  void AppendChild(CXmlNode* child);
  void SetParsedChildren(const ChildEntry* children, size_t count, CXmlArena* arena);
  static uint64_t KeyTag(const char* key, size_t n);
  static CXmlNode* EntryNode(const ChildEntry& e) { return e.leaf ? nullptr : e.node; }
  static const char* EntryKey(const ChildEntry& e) { return e.leaf ? e.key : e.node->mKey.text; }
  static size_t EntryKeyLength(const ChildEntry& e) { return e.leaf ? e.tag >> 32 : e.node->mKey.length; }
  static const char* LeafValue(const ChildEntry& e) { return e.key + (e.tag >> 32) + 1; }
  static bool SameKey(const ChildEntry& e, uint64_t tag, const char* key, size_t n);
  // The entry's child, made from its texts if it has no node yet.
  CXmlNode* ChildNode(ChildEntry& e) const;
  // The index of the child of that name, or -1.
  int FindChildIndex(const char* key, size_t n) const;
  void DropChildTable();
  void DropIndex() const;
  void ChildKeyChanged(CXmlNode* child);
  // Tells the arena the node lives in that freeing the tree must visit it.
  void NoteOwnMemory() const;

  CXmlNode* mParent = nullptr;
  Text mKey;
  Text mValue;
  mutable ChildEntry* mChildren = nullptr;
  uint32_t mChildCount = 0;
  uint32_t mChildCapacity = 0;
  CXmlArena* mArena = nullptr;  // the arena this node lives in or owns
  mutable ChildIndex* mIndex = nullptr;
  bool mPooled = false;        // the node's memory lies in mArena
  bool mArenaRef = false;      // the node holds a user reference on mArena
  bool mHeapChildren = false;  // the child table is the node's own
  mutable bool mUnsorted = false;
  bool mCutShort = false;  // of the last parse
  mutable std::unique_ptr<CString> mKeyString;
  mutable std::unique_ptr<CString> mValueString;
};

class CXmlDocument : public CXmlNode {
 public:
  CXmlDocument() = default;
  ~CXmlDocument() override;

  void WriteSelf(CHandle& out, unsigned short level) override;
  // Null when the text does not start with the declaration or ends before
  // every element is closed (IsCutShort tells the latter).
  const char* Parse(const char* text) override;

  // Parses len bytes that it takes over (data[len] must be NUL); false when
  // they are not a document or a document cut short.
  bool ParseBuffer(std::unique_ptr<char[]> data, size_t len);
  // The whole file text: declaration, CR LF and the root element.
  void AppendDocument(std::string& out) const;

  static const char kDeclaration[];

 private:
  // Where the root's parse stopped, in data; null when no document.
  const char* ParseOwned(std::unique_ptr<char[]> data, size_t len);
};
