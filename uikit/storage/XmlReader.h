// Reads a storage XML file into a document and walks it by element names
// while an object is being loaded.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/mfc/CString.h"

class CHandle;
class CXmlNode;

class CXmlReader {
 public:
  CXmlReader();
  virtual ~CXmlReader();
  CXmlReader(const CXmlReader&) = delete;
  CXmlReader& operator=(const CXmlReader&) = delete;

  // Stores the path and parses the file it names (its per-user copy when
  // there is one).
  void SetFilePath(const char* path);
  const CString& GetFilePath() const { return mPath; }
  // The whole file chosen by the per-user rule; false when it cannot be read.
  bool ReadData(CHandle& data);
  static bool ReallyReadData(const char* path, CHandle& data);

  // Parses text into a new document, which becomes the top node when the
  // text is one; otherwise the reader keeps no data.
  void Parse(const char* text);
  void SetTopNode(CXmlNode* node, bool owns);
  CXmlNode* GetTopNode() const { return mTop; }
  bool HasData() const { return mTop != nullptr; }
  // The file was a document cut short (elements left open): it gave no
  // data, and it is more than nothing.
  bool IsCutShort() const { return mCutShort; }

  // The top node for the first call whatever the name, then the current
  // node's child of that name, created empty when missing.
  void EnterNode(const char* name);
  void LeaveNode();
  CXmlNode* GetCurrentNode() const { return mCurrent; }
  // The current node's child of that name; "" when there is none.
  CString ReadValue(const char* name);

  // The file a read of path takes: the per-user copy of a file in the common
  // data folder when that copy exists, else path itself.
  static CString ChooseReadPath(const char* path);
  // The per-user counterpart of a path in the common data folder; empty for
  // any other path.
  static CString UserCounterpart(const char* path);

 private:
  void Clear();

  CString mPath;
  CXmlNode* mTop = nullptr;
  bool mOwnsTop = false;
  CXmlNode* mCurrent = nullptr;
  bool mCutShort = false;
};

// Reads a whole regular file into a new buffer with a NUL after its bytes.
bool ReadXmlFile(const char* path, std::unique_ptr<char[]>& data, size_t& length);
