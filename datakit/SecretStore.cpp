/*
 * Keeps secrets under a reference, in the desktop's secret service or else in a private text file.
 * Storing and looking up try the service first and turn to the file when it gives no success,
 * while removing goes to both. A change to the file takes its lock, reads all entries into a map,
 * alters one and rewrites the whole.
 */
#include "datakit/SecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/desktop/secrets.h"
#include "platform/win32/files.h"
#include "platform/win32/folders.h"

namespace {

// The fallback file: one "reference TAB secret" line per entry, with '\\',
// TAB and line breaks escaped.
using Entries = std::map<std::string, std::string>;

// Leaves a raw TAB only between the two fields and a raw line break only at the end of an entry.
// The backslash is doubled so that a secret holding a backslash followed by "t" does not come back
// as a TAB.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char n = text[++i];
      // Any other escaped character stands for itself, which turns a doubled backslash into one. A
      // lone backslash at the end of the text is kept as it is.
      out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += c;
    }
  }
  return out;
}

// Reads the file when it is a regular file of this user; a file that others
// could read is made private first.
bool ReadEntries(const std::string& path, Entries& entries) {
  // O_NOFOLLOW makes the open fail when the path itself is a symbolic link, and that counts as an
  // error, not as a missing file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // A file that does not exist yet is a success with no entries, so the first store can go on to
  // create it.
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return false;
  }
  // For example, mode 0644 masked with 077 leaves 044, so the file is narrowed to 0600 before its
  // content is read.
  if (st.st_mode & 077) ::fchmod(fd, 0600);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof(buf))) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  // Failing here keeps UpdateFile from writing a partly read set of entries back over the full
  // file.
  if (n < 0) return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    size_t tab = line.find('\t');
    // The split comes before unescaping, so an escaped TAB inside a field is not taken for the
    // separator. A line without a TAB is skipped, and a repeated reference keeps its last secret.
    if (tab != std::string::npos) entries[Unescape(line.substr(0, tab))] = Unescape(line.substr(tab + 1));
    start = end + 1;
  }
  return true;
}

// Replaced as a whole through the atomic writer, private (0600) whatever the
// old file's mode, so that it is never readable by others nor half written.
bool WriteEntries(const std::string& path, const Entries& entries) {
  std::string text;
  for (const auto& [reference, secret] : entries) text += Escape(reference) + "\t" + Escape(secret) + "\n";
  win32::AtomicFile file;
  // The commit is reached only if the open and the whole write succeeded.
  return file.Open(path, 0600) && file.Write(text) && file.Commit();
}

bool PrepareFolder(const std::string& path) {
  std::string folder = win32::FolderOf(path);
  if (!win32::MakeFolders(folder)) return false;
  ::chmod(folder.c_str(), 0700);
  return true;
}

// Changes the file under its lock; a null secret removes the entry.
bool UpdateFile(const char* reference, const char* secret) {
  std::string path = USecretStore::FallbackPath();
  if (path.empty()) return false;
  if (!secret && ::access(path.c_str(), F_OK) != 0) return true;  // nothing to forget
  if (!PrepareFolder(path)) return false;
  win32::FileLock lock(path);
  if (!lock.IsLocked()) return false;
  Entries entries;
  // Read while the lock is held, so that two updates cannot start from the same content and lose
  // one another's entry.
  if (!ReadEntries(path, entries)) return false;
  if (secret) {
    auto it = entries.find(reference);
    if (it != entries.end() && it->second == secret) return true;
    entries[reference] = secret;
  } else if (!entries.erase(reference)) {
    return true;
  }
  return WriteEntries(path, entries);
}

// Takes no lock, because writers replace the file as a whole and a reader sees either the old or
// the new one.
bool FileLookup(const char* reference, CString& secret) {
  std::string path = USecretStore::FallbackPath();
  if (path.empty()) return false;
  Entries entries;
  if (!ReadEntries(path, entries)) return false;
  auto it = entries.find(reference);
  if (it == entries.end()) return false;
  secret = it->second;
  return true;
}

}  // namespace

bool USecretStore::UsesDesktopStore() { return desktop::SecretServiceUsable(); }

std::string USecretStore::FallbackPath() {
  std::string home = win32::DataHome();
  return home.empty() ? std::string() : home + "/lyrafold/secrets";
}

bool USecretStore::Store(const char* reference, const char* secret) {
  if (!reference || !*reference || !secret) return false;
  CString kept;
  // A match in either store ends the call without a write, so a secret already in the file is not
  // moved to the desktop service.
  if (Lookup(reference, kept) && kept == secret) return true;
  if (desktop::StoreSecret(reference, std::string("Lyrafold: ") + reference, secret)) {
    UpdateFile(reference, nullptr);  // no stale copy stays behind
    return true;
  }
  return UpdateFile(reference, secret);
}

bool USecretStore::Lookup(const char* reference, CString& secret) {
  if (!reference || !*reference) return false;
  std::string found;
  // Any answer other than found, a failure included, leads on to the file.
  if (desktop::LookupSecret(reference, found) == desktop::SecretAnswer::kFound) {
    secret = found.c_str();
    return true;
  }
  return FileLookup(reference, secret);
}

bool USecretStore::Remove(const char* reference) {
  if (!reference || !*reference) return true;
  // The result is held back so that the file entry is removed even when the desktop service could
  // not clear its own.
  bool cleared = desktop::ClearSecret(reference);
  return UpdateFile(reference, nullptr) && cleared;
}
