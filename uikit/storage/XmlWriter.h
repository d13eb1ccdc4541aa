// Builds the tree of an object being saved and writes the file when the root
// element is left.
#pragma once

#include <cstddef>

#include "platform/mfc/CString.h"

class CHandle;
class CXmlDocument;
class CXmlNode;

class CXmlWriter {
 public:
  CXmlWriter();
  virtual ~CXmlWriter();
  CXmlWriter(const CXmlWriter&) = delete;
  CXmlWriter& operator=(const CXmlWriter&) = delete;

  void SetFilePath(const char* path) { mPath = path ? path : ""; }
  const CString& GetFilePath() const { return mPath; }

  // The first call makes the root document, later ones a child of the
  // current node; the new element becomes current.
  void EnterNode(const char* name);
  // An element with that value below the current node; nothing for an empty
  // value or without a current node.
  void WriteValue(const char* name, const char* value);
  void WriteValue(const char* name, const char* value, size_t length);
  // Back to the parent; leaving the root writes the file and drops the tree.
  void LeaveNode();
  CXmlNode* GetCurrentNode() const { return mCurrent; }

  // Writes the bytes to the file chosen by the per-user rule.
  bool WriteData(CHandle& data);
  bool WriteData(const char* bytes, size_t length);
  // Writes one file through a temporary file renamed over it, creating the
  // missing folders; false when any of it fails (the old file stays).
  static bool ReallyWriteData(const char* path, CHandle& data);
  static bool ReallyWriteData(const char* path, const char* bytes, size_t length);

  // Whether leaving the root last wrote its file.
  bool GetLastWriteResult() const { return mLastWriteResult; }

 private:
  CString mPath;
  CXmlDocument* mRoot = nullptr;
  CXmlNode* mCurrent = nullptr;
  size_t mSizeHint = 0;
  bool mLastWriteResult = false;
};
