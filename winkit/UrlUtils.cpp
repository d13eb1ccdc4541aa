#include "winkit/UrlUtils.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "corekit/persist/StringBuffer.h"

namespace {

// Start of the server part and one past its end.
void serverPart(const std::string& url, size_t& begin, size_t& end) {
  size_t slashes = url.find("//");
  begin = slashes == std::string::npos ? 0 : slashes + 2;
  // The server ends at the path or at the query, whichever comes first: a
  // query may hold '/' of its own.
  end = url.find_first_of("/?", begin);
  if (end == std::string::npos) end = url.size();
}

}  // namespace

char* UUrlUtils::GetServerWithPort(const char* url) {
  if (!url) return UStringBuffer::Text("");
  std::string u(url);
  size_t b, e;
  serverPart(u, b, e);
  return UStringBuffer::Text(u.substr(b, e - b).c_str());
}

char* UUrlUtils::GetServer(const char* url) {
  std::string server = GetServerWithPort(url);
  return UStringBuffer::Text(server.substr(0, server.find(':')).c_str());
}

WORD UUrlUtils::GetPort(const char* url) {
  std::string server = GetServerWithPort(url);
  size_t colon = server.find(':');
  if (colon == std::string::npos) return 0;
  return static_cast<WORD>(std::atoi(server.c_str() + colon + 1));
}

char* UUrlUtils::GetFileName(const char* url) {
  if (!url) return UStringBuffer::Text("");
  std::string u(url);
  size_t b, e;
  serverPart(u, b, e);
  if (e >= u.size() || u[e] != '/') return UStringBuffer::Text("/");
  size_t q = u.find('?', e);
  return UStringBuffer::Text(u.substr(e, q == std::string::npos ? std::string::npos : q - e).c_str());
}

char* UUrlUtils::GetParams(const char* url) {
  if (!url) return UStringBuffer::Text("");
  const char* q = std::strchr(url, '?');
  return UStringBuffer::Text(q ? q + 1 : "");
}
