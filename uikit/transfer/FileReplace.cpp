/*
 * Decides which path a writer may use when the output file may already exist. GetFilePath returns
 * a free path unchanged and otherwise follows the option: the same path, a numbered name or the
 * user's answer. An empty result tells the caller to write nothing.
 */
#include "uikit/transfer/FileReplace.h"

#include <cerrno>
#include <string>

#include "platform/win32/files.h"
#include "winkit/FileUtils.h"

CReplacePrompter::~CReplacePrompter() = default;

CString UFileReplace::GetFilePath(CReplacePrompter* prompter, const char* path, EFileReplace option) {
  if (path == nullptr || *path == '\0') return CString();
  if (!UFileUtils::FileExist(path)) return CString(path);
  switch (option) {
    case kFileReplaceOverwrite:
      return CString(path);
    case kFileReplaceRename:
      return AutoRenameFilePath(path);
    case kFileReplaceAsk:
      return PromptReplaceFile(prompter, path);
    default:
      return CString();
  }
}

CString UFileReplace::PromptReplaceFile(CReplacePrompter* prompter, const char* path) {
  if (prompter == nullptr) return CString();
  CString question;
  question.Format("%s already exists. Would you like to replace the file?", path);
  // A no gives the empty path, which CFileCopyJob::Copy treats as a skipped target.
  return prompter->Prompt(question, true) ? CString(path) : CString();
}

CString UFileReplace::GetRenamedFilePath(const char* path, int n) {
  if (path == nullptr || *path == '\0') return CString();
  std::string text(path);
  // A bare name gets no folder in front, so "a.txt" with n = 2 becomes "a_2.txt" and stays
  // relative.
  std::string folder =
      text.find('/') == std::string::npos ? std::string() : std::string(UFileUtils::GetPathOnly(path)) + "/";
  std::string candidate = std::string(UFileUtils::GetFileNameWithoutExtension(path)) + "_" + std::to_string(n);
  // A name without extension gets no trailing dot.
  std::string extension = UFileUtils::GetFileExtension(path);
  if (!extension.empty()) candidate += "." + extension;
  return CString((folder + candidate).c_str());
}

CString UFileReplace::AutoRenameFilePath(const char* path, int first) {
  if (path == nullptr || *path == '\0') return CString();
  // If "a_2.txt" is taken, the next try is "a_3.txt".
  for (int n = first; n <= 9998; ++n) {
    const std::string candidate = GetRenamedFilePath(path, n).str();
    // The empty file claims the name before any other writer can take it.
    if (win32::CreateFileExclusively(candidate)) return CString(candidate.c_str());
    // Tested straight after the failed creation, before another call can change errno.
    if (errno == EEXIST) continue;
    // Free but not creatable here (missing folder, no access): the caller's
    // own write reports that.
    if (!UFileUtils::FileExist(candidate.c_str())) return CString(candidate.c_str());
  }
  return CString();
}
