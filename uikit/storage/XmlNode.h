// Elements of the storage XML files: a key, a text value and children kept
// in ascending byte order of their keys; the document adds the declaration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"

class CHandle;
class CXmlTextPool;

class CXmlNode {
public:
  CXmlNode();
  virtual ~CXmlNode();
  CXmlNode(const CXmlNode&) = delete;
  CXmlNode& operator=(const CXmlNode&) = delete;

  // Empties key and value and deletes every child.
  void Reset();

  // The name with blanks turned into '_'. Bytes that would break the markup
  // ('<', '>' and a final '/') become '_' as well.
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
  // Gives up child (not deleted); null or a stranger is ignored.
  void RemoveElement(CXmlNode* child);
  CXmlNode* AddNode(const char* name);
  // Null for a null or empty value, which adds nothing.
  CXmlNode* AddValue(const char* name, const char* value);
  CXmlNode* FindChild(const char* name, bool create);

  int GetChildCount() const { return static_cast<int>(mChildren.size()); }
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

  // The element and its children as file text, appended to out.
  void AppendElement(std::string& out) const;

  // Makes texts of nodes added below come from blocks that live as long as
  // this node (fast building of large trees).
  CXmlTextPool& OwnPool();
  // AddValue with known lengths (no value: AddNode).
  CXmlNode* AddChild(const char* name, size_t nameLength, const char* value, size_t valueLength);

protected:
  struct Text {
    const char* text = "";
    uint32_t length = 0;
    bool owned = false;
  };

  // Parses the NUL-terminated bytes [begin, end) in place; the node keeps
  // pointers into them, so pool must outlive the parsed tree.
  const char* ParseInPlace(char* begin, char* end);
  CXmlTextPool* FindPool();

private:
  void SetText(Text& t, const char* text, size_t length, CXmlTextPool* pool);
  static void FreeText(Text& t);
  void SetKeyText(const char* name, size_t length, CXmlTextPool* pool);
  void SortChildren() const;
  void AppendChild(CXmlNode* child);
  void MakeTextsOwned();

  CXmlNode* mParent = nullptr;
  Text mKey;
  Text mValue;
  mutable std::vector<CXmlNode*> mChildren;
  mutable bool mUnsorted = false;
  std::unique_ptr<CXmlTextPool> mPool;
  mutable std::unique_ptr<CString> mKeyString;
  mutable std::unique_ptr<CString> mValueString;
};

class CXmlDocument : public CXmlNode {
public:
  CXmlDocument() = default;
  ~CXmlDocument() override = default;

  void WriteSelf(CHandle& out, unsigned short level) override;
  // Null when the text does not start with the declaration.
  const char* Parse(const char* text) override;

  // Parses len bytes that it takes over (data[len] must be NUL); false when
  // they are not a document.
  bool ParseBuffer(std::unique_ptr<char[]> data, size_t len);
  // The whole file text: declaration, CR LF and the root element.
  void AppendDocument(std::string& out) const;

  static const char kDeclaration[];
};
