/*
 * Reads the version record straight from an ELF file on disk, with no loader involved.
 * ReadVersionRecord checks the ELF identification bytes and picks the 32-bit or 64-bit header
 * layout; findRecord then goes from the file header to the section table, the section names and
 * the record. Offsets and sizes from the file are held against its length before they are used,
 * and the output is written only on success.
 */
#include "platform/win32/version.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace win32 {

namespace {

// Loops because pread may deliver fewer bytes than asked; end of file before n bytes counts as
// failure.
bool readAt(int fd, off_t offset, void* out, size_t n) {
  char* p = static_cast<char*>(out);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, offset);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += r;
  }
  return true;
}

template <typename Ehdr, typename Shdr>
bool findRecord(int fd, off_t fileSize, VersionRecord& out) {
  Ehdr eh;
  if (!readAt(fd, 0, &eh, sizeof eh)) return false;
  // The table is read below as an array of Shdr, so the entry size in the file must match exactly.
  if (eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum) return false;
  // With 30 sections of 64 bytes at offset 10000 the table ends at 11920, which must lie within
  // the file.
  off_t tableEnd = static_cast<off_t>(eh.e_shoff) + static_cast<off_t>(eh.e_shnum) * static_cast<off_t>(sizeof(Shdr));
  if (eh.e_shoff == 0 || tableEnd > fileSize) return false;
  std::vector<Shdr> sections(eh.e_shnum);
  if (!readAt(fd, static_cast<off_t>(eh.e_shoff), sections.data(), sections.size() * sizeof(Shdr))) return false;
  const Shdr& names = sections[eh.e_shstrndx];
  if (names.sh_size == 0 || names.sh_size > (1u << 24) ||
      static_cast<off_t>(names.sh_offset + names.sh_size) > fileSize)
    return false;
  // The extra NUL ends the last name even if the table lacks its terminator, so strcmp below stays
  // inside the buffer.
  std::vector<char> strings(names.sh_size + 1, '\0');
  if (!readAt(fd, static_cast<off_t>(names.sh_offset), strings.data(), names.sh_size)) return false;
  for (const Shdr& s : sections) {
    if (s.sh_name >= names.sh_size) continue;
    if (std::strcmp(&strings[s.sh_name], kVersionSection) != 0) continue;
    // The first section of this name decides; a NOBITS section occupies no bytes in the file, so
    // there is nothing to read.
    if (s.sh_type == SHT_NOBITS || s.sh_size < sizeof(VersionRecord) ||
        static_cast<off_t>(s.sh_offset + sizeof(VersionRecord)) > fileSize)
      return false;
    VersionRecord r;
    if (!readAt(fd, static_cast<off_t>(s.sh_offset), &r, sizeof r)) return false;
    if (std::memcmp(r.magic, "LYRAVER", 8) != 0) return false;
    out = r;
    return true;
  }
  return false;
}

}  // namespace

bool ReadVersionRecord(const std::string& path, VersionRecord& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = false;
  unsigned char ident[EI_NIDENT];
  off_t size = ::lseek(fd, 0, SEEK_END);
  // The fields are used without byte swapping, hence little-endian files only.
  if (size > 0 && readAt(fd, 0, ident, sizeof ident) && std::memcmp(ident, ELFMAG, SELFMAG) == 0 &&
      ident[EI_DATA] == ELFDATA2LSB) {
    if (ident[EI_CLASS] == ELFCLASS64)
      ok = findRecord<Elf64_Ehdr, Elf64_Shdr>(fd, size, out);
    else if (ident[EI_CLASS] == ELFCLASS32)
      ok = findRecord<Elf32_Ehdr, Elf32_Shdr>(fd, size, out);
  }
  ::close(fd);
  return ok;
}

}  // namespace win32
