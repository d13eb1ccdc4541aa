// What to do with an output file that already exists, and the question that
// asks the user about it.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

// Stored as a 32-bit value.
enum EFileReplace : LONG {
  kFileReplaceAsk = 0,
  kFileReplaceOverwrite = 1,
  kFileReplaceRename = 2,
};

// A yes/no question with an optional "for all" answer, asked on the thread
// that owns the user interface (the copy thread hands its questions over).
class CReplacePrompter {
 public:
  virtual ~CReplacePrompter();
  // True for yes. With offerAll the user may answer every later question too.
  virtual bool Prompt(const char* question, bool offerAll) = 0;
  // Forgets an answer given for all.
  virtual void Reset() = 0;
};

class UFileReplace {
 public:
  // The path to write to, "" when nothing may be written: the path itself when
  // no such file exists; otherwise by the option, the user's answer (without
  // a prompter the answer is no), the path, or a new free name beside it
  // (reserved as an empty file), and "" for an unknown option. An existing file is never deleted here: the
  // writer replaces it once the new content is complete.
  static CString GetFilePath(CReplacePrompter* prompter, const char* path, EFileReplace option);
  static CString PromptReplaceFile(CReplacePrompter* prompter, const char* path);
  // The first free name folder/base_n.extension for n = first .. 9998 (no
  // dot without an extension), claimed at once as an empty file; "" when none.
  static CString AutoRenameFilePath(const char* path, int first = 2);
  // The name folder/base_n.extension of the path (no dot without an
  // extension), nothing claimed.
  static CString GetRenamedFilePath(const char* path, int n);
};
