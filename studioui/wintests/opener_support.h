// The desktop's opener of a test, replaced by a script that records what it
// is handed.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace studio_test {

// The desktop's opener, replaced by a script that writes each argument it
// gets on a line of its own.
class RecordingOpener {
 public:
  RecordingOpener() {
    char folder[] = "/tmp/lyra_opener_XXXXXX";
    mFolder = mkdtemp(folder);
    mScript = mFolder + "/opener.sh";
    mLog = mFolder + "/arguments";
    std::ofstream(mScript) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << mLog << "'; done\n";
    chmod(mScript.c_str(), 0755);
    const char* old = std::getenv("LYRA_URL_OPENER");
    mOld = old ? old : "";
    setenv("LYRA_URL_OPENER", mScript.c_str(), 1);
  }
  ~RecordingOpener() {
    if (mOld.empty()) {
      unsetenv("LYRA_URL_OPENER");
    } else {
      setenv("LYRA_URL_OPENER", mOld.c_str(), 1);
    }
    std::system(("rm -rf '" + mFolder + "'").c_str());
  }
  // The arguments of the runs so far, waiting a little for the opener.
  std::vector<std::string> Arguments(size_t expected) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100 && lines.size() < expected; ++i) {
      usleep(20000);
      lines.clear();
      std::ifstream in(mLog);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
  }
  const std::string& Folder() const { return mFolder; }

 private:
  std::string mFolder, mScript, mLog, mOld;
};

}  // namespace studio_test
