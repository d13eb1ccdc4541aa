#include "mediafilters/Id3v2Writer.h"

#include <cstring>

#include "corekit/persist/TagMaps.h"

namespace mediafilters {

void CId3v2Writer::Write(const Tags& tags, std::vector<BYTE>& out) {
  if (!tags.empty()) WriteTag(tags, out);
}

void CId3v2Writer::WriteTag(const Tags& tags, std::vector<BYTE>& out) {
  size_t start = out.size();
  WriteHeader(out);
  for (const auto& tag : tags) WriteFrame(tag, out);
  FixTagSize(start, out);
}

void CId3v2Writer::WriteHeader(std::vector<BYTE>& out) {
  const BYTE header[10] = {'I', 'D', '3', 2, 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), header, header + 10);
}

void CId3v2Writer::WriteFrame(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& out) {
  std::vector<BYTE> content;
  WriteFrameContent(tag, content);
  if (content.empty()) return;
  BYTE header[6] = {};
  for (size_t i = 0; i < 3 && i < tag.first.size(); ++i) header[i] = static_cast<BYTE>(tag.first[i]);
  PutFrameSize(header + 3, content.size());
  out.insert(out.end(), header, header + 6);
  out.insert(out.end(), content.begin(), content.end());
}

void CId3v2Writer::FixTagSize(size_t headerPosition, std::vector<BYTE>& out) {
  PutTagSize(out.data() + headerPosition + 6, out.size() - headerPosition - 10);
}

void CId3v2Writer::WriteFrameContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content) {
  switch (tag.first.empty() ? '\0' : tag.first[0]) {
    case 'T':
      WriteTextContent(tag, content);
      break;
    case 'W':
      WriteUrlContent(tag, content);
      break;
    case 'C':
      WriteCommentContent(tag, content);
      break;
    default:
      break;
  }
}

void CId3v2Writer::WriteTextContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content) {
  content.push_back(0);  // ISO-8859-1
  if (tag.first == "TCO" && m_maps) {
    const char* id = m_maps->GetGenreId(tag.second.c_str());
    if (id && *id) {
      content.push_back('(');
      content.insert(content.end(), id, id + std::strlen(id));
      content.push_back(')');
    }
  }
  content.insert(content.end(), tag.second.begin(), tag.second.end());
  content.push_back(0);
}

void CId3v2Writer::WriteUrlContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content) {
  content.insert(content.end(), tag.second.begin(), tag.second.end());
  content.push_back(0);
}

void CId3v2Writer::WriteCommentContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content) {
  const BYTE head[5] = {0, 'e', 'n', 'g', 0};
  content.insert(content.end(), head, head + 5);
  content.insert(content.end(), tag.second.begin(), tag.second.end());
  content.push_back(0);
}

void CId3v2Writer::PutFrameSize(BYTE* out, size_t size) {
  out[0] = static_cast<BYTE>(size >> 16);
  out[1] = static_cast<BYTE>(size >> 8);
  out[2] = static_cast<BYTE>(size);
}

void CId3v2Writer::PutTagSize(BYTE* out, size_t size) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>((size >> (7 * (3 - i))) & 0x7F);
}

}  // namespace mediafilters
