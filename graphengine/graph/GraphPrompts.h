// How the graph layer speaks to the user: the error prompts of failed
// creations and of the start-up version check, and the download pages they
// offer.
//
// The prompts go to one prompter that the application installs (its error
// dialog and message box); with none installed nothing is shown. Download
// pages are fixed https addresses of this program, opened in the user's
// browser through the desktop's URL opener (an argument vector, the scheme
// checked); no settings value can change what is opened.
#pragma once

#include <string>
#include <utility>
#include <vector>

class IGraphPrompter {
 public:
  virtual ~IGraphPrompter() = default;
  // Shows an error text; with an extra button, true when the user pressed it.
  virtual bool PromptError(const char* text, const char* extraButton) = 0;
  // A message box with an OK button.
  virtual void PromptMessage(const char* text) = 0;
  // A save-as prompt over "pattern|label" pairs; the chosen path and the
  // extension the prompt reports with it, or an empty path when cancelled.
  virtual std::string PromptSavePath(const std::vector<std::pair<std::string, std::string>>& filters,
                                     std::string* extension) {
    (void)filters;
    (void)extension;
    return std::string();
  }
};

class CGraphPrompts {
 public:
  // Not owned; null removes it.
  static void SetPrompter(IGraphPrompter* prompter);
  static IGraphPrompter* GetPrompter();

  static bool PromptError(const char* text, const char* extraButton);
  static void PromptMessage(const char* text);

  static const char* GetDxDownloadAddress();
  static const char* GetWmfDownloadAddress();
  // True when the browser was started on the address.
  static bool OpenAddress(const char* address);
};
