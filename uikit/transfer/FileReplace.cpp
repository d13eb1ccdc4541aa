#include "uikit/transfer/FileReplace.h"

#include "winkit/FileUtils.h"

CReplacePrompter::~CReplacePrompter() = default;

CString UFileReplace::GetFilePath(CReplacePrompter* prompter, const char* path, EFileReplace option) {
  if (path == nullptr || *path == '\0') return CString();
  if (!UFileUtils::FileExist(path)) return CString(path);
  switch (option) {
    case kFileReplaceOverwrite:
      return CString(path);
    case kFileReplaceRename:
      return CString(UFileUtils::GetNonExistingFileName(path));
    case kFileReplaceAsk:
    default:
      return PromptReplaceFile(prompter, path);
  }
}

CString UFileReplace::PromptReplaceFile(CReplacePrompter* prompter, const char* path) {
  if (prompter == nullptr) return CString();
  CString question;
  question.Format("%s already exists. Would you like to replace the file?", path);
  return prompter->Prompt(question, true) ? CString(path) : CString();
}
