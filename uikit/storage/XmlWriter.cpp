/*
 * Collects an object's elements in a tree and turns them into bytes in one go when the outermost
 * element is left. EnterNode and LeaveNode move the current node down and up and WriteValue hangs
 * values below it, so the calls must be paired for a file to appear. The write then chooses
 * between the set path and its per-user counterpart.
 */
#include "uikit/storage/XmlWriter.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "corekit/persist/Handle.h"
#include "platform/win32/files.h"
#include "uikit/storage/XmlFolders.h"
#include "uikit/storage/XmlNode.h"

CXmlWriter::CXmlWriter() = default;

CXmlWriter::~CXmlWriter() { delete mRoot; }

void CXmlWriter::EnterNode(const char* name) {
  if (!name) name = "";
  // Running estimate for the reserve in LeaveNode; the name counts twice for its two tags. In
  // WriteValue, "ab" with "xyz" adds 4 + 3 + 8 = 15.
  mSizeHint += 2 * std::strlen(name) + 8;
  if (!mCurrent) {
    delete mRoot;
    mRoot = new CXmlDocument;
    mRoot->UseArena();
    mRoot->SetKey(name);
    mCurrent = mRoot;
    return;
  }
  mCurrent = mCurrent->AddNode(name);
}

void CXmlWriter::WriteValue(const char* name, const char* value) {
  WriteValue(name, value, value ? std::strlen(value) : 0);
}

void CXmlWriter::WriteValue(const char* name, const char* value, size_t length) {
  if (!mCurrent || !value || !length) return;
  if (!name) name = "";
  size_t nameLength = std::strlen(name);
  mSizeHint += 2 * nameLength + length + 8;
  mCurrent->AddChild(name, nameLength, value, length);
}

void CXmlWriter::LeaveNode() {
  if (!mCurrent) return;
  if (mCurrent != mRoot) {
    mCurrent = mCurrent->GetParent();
    return;
  }
  std::string text;
  text.reserve(mSizeHint + 64);
  mRoot->AppendDocument(text);
  // The tree is freed and the state reset before the write, so a failed write still leaves the
  // writer ready for a new root.
  delete mRoot;
  mRoot = nullptr;
  mCurrent = nullptr;
  mSizeHint = 0;
  mLastWriteResult = WriteData(text.data(), text.size());
}

bool CXmlWriter::ReallyWriteData(const char* path, const char* bytes, size_t length) {
  if (!path || !*path) return false;
  std::string p(path);
  if (!win32::MakeFolders(win32::FolderOf(p))) return false;
  return win32::WriteSettingsFile(p, bytes, length);
}

bool CXmlWriter::ReallyWriteData(const char* path, CHandle& data) {
  return ReallyWriteData(path, reinterpret_cast<const char*>(data.GetBuffer()), data.GetSize());
}

bool CXmlWriter::WriteData(const char* bytes, size_t length) {
  CString counterpart = XmlFolders::UserCounterpart(mPath);
  if (counterpart.IsEmpty()) return ReallyWriteData(mPath, bytes, length);
  // Here the set path stays untouched; below, the counterpart is the fallback when writing the set
  // path fails.
  if (XmlFolders::CommonDataKept()) return ReallyWriteData(counterpart, bytes, length);
  if (ReallyWriteData(mPath, bytes, length)) {
    // Reads prefer the per-user copy: it must not keep an older state.
    if (XmlFolders::Exists(counterpart) && ::unlink(counterpart) != 0) ReallyWriteData(counterpart, bytes, length);
    return true;
  }
  return ReallyWriteData(counterpart, bytes, length);
}

bool CXmlWriter::WriteData(CHandle& data) {
  return WriteData(reinterpret_cast<const char*>(data.GetBuffer()), data.GetSize());
}
