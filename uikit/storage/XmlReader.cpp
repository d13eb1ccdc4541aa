/*
 * Reads a file or a text into a tree and keeps a cursor on the element being loaded. A file load
 * chooses the path, reads all bytes into one buffer, lets a new document parse it in place of a
 * copy and installs that document as the top node. The cursor starts out null; EnterNode and
 * LeaveNode move it and must be paired. Another load deletes the tree the reader owns, so pointers
 * into it end there.
 */
#include "uikit/storage/XmlReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "corekit/persist/Handle.h"
#include "uikit/storage/XmlFolders.h"
#include "uikit/storage/XmlNode.h"

bool ReadXmlFile(const char* path, std::unique_ptr<char[]>& data, size_t& length) {
  data.reset();
  length = 0;
  if (!path || !*path) return false;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Texts of the tree keep 32-bit lengths.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= 0x7FFFFFFF) {
    ::close(fd);
    return false;
  }
  size_t size = static_cast<size_t>(st.st_size);
  std::unique_ptr<char[]> buffer(new char[size + 1]);
  size_t done = 0;
  // read may deliver fewer bytes than asked for or be interrupted by a signal, so it is repeated
  // until size is reached or the file ends.
  while (done < size) {
    ssize_t n = ::read(fd, buffer.get() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // ParseBuffer needs this NUL right behind the bytes really read. An empty file gets here too and
  // succeeds with length 0.
  buffer[done] = 0;
  data = std::move(buffer);
  length = done;
  return true;
}

CXmlReader::CXmlReader() = default;

CXmlReader::~CXmlReader() { Clear(); }

void CXmlReader::Clear() {
  if (mOwnsTop) delete mTop;
  mTop = nullptr;
  mOwnsTop = false;
  mCurrent = nullptr;
  mCutShort = false;
}

CString CXmlReader::UserCounterpart(const char* path) { return XmlFolders::UserCounterpart(path); }

CString CXmlReader::ChooseReadPath(const char* path) {
  CString counterpart = UserCounterpart(path);
  if (!counterpart.IsEmpty() && XmlFolders::Exists(counterpart)) return counterpart;
  return CString(path ? path : "");
}

void CXmlReader::SetFilePath(const char* path) {
  mPath = path ? path : "";
  Clear();
  std::unique_ptr<char[]> data;
  size_t length = 0;
  if (!ReadXmlFile(ChooseReadPath(mPath), data, length) || length == 0) return;
  auto* doc = new CXmlDocument;
  if (!doc->ParseBuffer(std::move(data), length)) {
    // The flag has to be taken over before the document is deleted; Clear has already reset the
    // one from the load before.
    mCutShort = doc->IsCutShort();
    delete doc;
    return;
  }
  SetTopNode(doc, true);
}

bool CXmlReader::ReallyReadData(const char* path, CHandle& data) {
  std::unique_ptr<char[]> bytes;
  size_t length = 0;
  data.Clear();
  if (!ReadXmlFile(path, bytes, length)) return false;
  if (length) data.Append(bytes.get(), static_cast<ULONG>(length));
  return true;
}

bool CXmlReader::ReadData(CHandle& data) { return ReallyReadData(ChooseReadPath(mPath), data); }

void CXmlReader::Parse(const char* text) {
  Clear();
  auto* doc = new CXmlDocument;
  if (!doc->Parse(text)) {
    mCutShort = doc->IsCutShort();
    delete doc;
    return;
  }
  SetTopNode(doc, true);
}

void CXmlReader::SetTopNode(CXmlNode* node, bool owns) {
  // This deletes an old tree that the reader owns, so node must not be part of it.
  Clear();
  mTop = node;
  mOwnsTop = node && owns;
}

void CXmlReader::EnterNode(const char* name) {
  // Without a top node the cursor stays null through any nesting, so lookups find nothing and
  // LeaveNode returns at once.
  if (!mCurrent) {
    mCurrent = mTop;
    return;
  }
  mCurrent = mCurrent->FindChild(name, true);
}

void CXmlReader::LeaveNode() {
  if (!mCurrent) return;
  // A top node that lies inside a larger tree is left like a root.
  mCurrent = mCurrent == mTop ? nullptr : mCurrent->GetParent();
}

CString CXmlReader::ReadValue(const char* name) {
  if (!mCurrent) return CString();
  const char* text = nullptr;
  size_t length = 0;
  return mCurrent->FindChildValue(name, text, length) ? CString(text, static_cast<int>(length)) : CString();
}
