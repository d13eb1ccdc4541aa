// The path a QuickTime exporter or movie source works on.
#pragma once

#include <string>

namespace mediafilters {

class CQtPathHolder {
 public:
  virtual ~CQtPathHolder() = default;
  virtual void SetPath(const char* path) { mPath = path ? path : ""; }
  const std::string& GetPath() const { return mPath; }

 protected:
  std::string mPath;
};

}  // namespace mediafilters
