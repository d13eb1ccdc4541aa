// Opening files, folders and web addresses the way the desktop does, and
// starting programs.
//
// Nothing goes through a shell: a program gets its arguments as a vector,
// so a file name or an address stays one argument whatever it contains. Web
// addresses open only with the http and https schemes, through the desktop's
// URL opener; any other scheme is refused. Files and folders open with the
// desktop's opener program (xdg-open, or what LYRA_URL_OPENER names).
#pragma once

#include <string>
#include <vector>

class UShellUtils {
 public:
  // A file, folder or web address (one pair of enclosing double quotes is
  // taken off); false when it was refused or nothing could be started.
  static bool Open(const char* pathOrAddress);
  // Starts the program with the parameters, split into arguments as the
  // platform's command lines are; hidden means without the program's
  // console output. An existing file that is no program opens as above when
  // there are no parameters.
  static bool Open(const char* file, const char* parameters, bool show);

  // Blanks separate arguments; double quotes group them ("" inside quotes is
  // one quote); backslashes are literal except before a double quote, where
  // each pair gives one backslash and an odd one makes the quote literal.
  static std::vector<std::string> SplitParameters(const char* parameters);
  // The scheme of an address ("https"), empty for a path.
  static std::string GetScheme(const char* text);
};
