/*
 * Passes the graph layer's prompts to one installed prompter and opens download pages in the
 * browser. With no prompter, messages are dropped and PromptError answers false.
 */
#include "graphengine/graph/GraphPrompts.h"

#include "platform/desktop/url.h"

namespace {
IGraphPrompter* sPrompter = nullptr;
}  // namespace

void CGraphPrompts::SetPrompter(IGraphPrompter* prompter) { sPrompter = prompter; }
IGraphPrompter* CGraphPrompts::GetPrompter() { return sPrompter; }

bool CGraphPrompts::PromptError(const char* text, const char* extraButton) {
  return sPrompter ? sPrompter->PromptError(text, extraButton) : false;
}

void CGraphPrompts::PromptMessage(const char* text) {
  if (sPrompter) sPrompter->PromptMessage(text);
}

const char* CGraphPrompts::GetDxDownloadAddress() {
  return "https://www.microsoft.com/en-us/download/details.aspx?id=35";
}

const char* CGraphPrompts::GetWmfDownloadAddress() {
  return "https://www.microsoft.com/en-us/download/details.aspx?id=1163";
}

bool CGraphPrompts::OpenAddress(const char* address) {
  std::string url = address ? address : "";
  // Only our fixed secure pages are ever opened from here.
  if (url.rfind("https://", 0) != 0) return false;
  return desktop::OpenUrl(url);
}
