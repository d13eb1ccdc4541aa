/*
 * Passes a tag list on to a filter in one of two ways: tag by tag through IFilterTagSink, or as
 * Windows Media header attributes after a fixed table has turned the frame ids into attribute
 * names. Both writers ask the filter for the interface first and leave quietly when there is no
 * filter or it does not offer one. The interface is held for the length of one call and released
 * before returning. The result says nothing about whether tags were stored.
 */
#include "graphengine/graph/TagWriters.h"

#include <cstring>
#include <string>

#include "datakit/MediaTags.h"
#include "graphengine/graph/DirectShowFilter.h"
#include "platform/com/automation.h"
#include "platform/dshow/tag_interfaces.h"
#include "platform/dshow/wm_header_info.h"
#include "winkit/ApplicationUtils.h"

namespace {

struct Attribute {
  const char* name;
  const char* id;
};

// Row order matters: the lookup by id takes the first match, so "COM" is written as "Description",
// not as "WM/Comments".
constexpr Attribute kAttributes[] = {
    {"Author", "TP1"},
    {"Copyright", "TCR"},
    {"CopyrightURL", "WCP"},
    {"Description", "COM"},
    {"Title", "TT2"},
    {"WM/AlbumArtist", "TP2"},
    {"WM/AlbumTitle", "TAL"},
    {"WM/AudioFileURL", "WAF"},
    {"WM/AudioSourceURL", "WAS"},
    {"WM/AuthorURL", "WAR"},
    {"WM/Comments", "COM"},
    {"WM/Composer", "TCM"},
    {"WM/Conductor", "TP3"},
    {"WM/ContentGroupDescription", "TT1"},
    {"WM/Genre", "TCO"},
    {"WM/Language", "TLA"},
    {"WM/OriginalAlbumTitle", "TOT"},
    {"WM/OriginalArtist", "TOA"},
    {"WM/OriginalFilename", "TOF"},
    {"WM/OriginalLyricist", "TOL"},
    {"WM/OriginalReleaseYear", "TOR"},
    {"WM/PartOfSet", "TPA"},
    {"WM/Picture", "PIC"},
    {"WM/Publisher", "TPB"},
    {"WM/RadioStationName", "TRN"},
    {"WM/RadioStationOwner", "TRO"},
    {"WM/SubTitle", "TT3"},
    {"WM/TrackNumber", "TRK"},
    {"WM/Writer", "TXT"},
    {"WM/Year", "TYE"},
};

void SetText(IWMHeaderInfo* info, const char* name, const char* value) {
  const std::u16string wideName = com::Widen(name);
  const std::u16string wideValue = com::Widen(value ? value : "");
  // Size in bytes with the closing zero. It has to fit a WORD, so a text of more than 32766 UTF-16
  // units is left out whole rather than cut.
  const size_t bytes = (wideValue.size() + 1) * 2;
  if (bytes > 0xFFFF) return;
  // Stream number 0 addresses the file as a whole, not one of its streams.
  info->SetAttribute(0, wideName.c_str(), WMT_TYPE_STRING, reinterpret_cast<const BYTE*>(wideValue.c_str()),
                     static_cast<WORD>(bytes));
}

}  // namespace

bool CFilterTagWriter::WriteTags(const CMediaTags& tags) {
  IFilterTagSink* sink = nullptr;
  if (!mFilter || !QueryHeld(mFilter->GetFilter(), IID_IFilterTagSink, sink)) return false;
  for (int i = 0; i < tags.GetValueCount(); ++i)
    if (CNamedValue* tag = tags.GetValue(i)) sink->AddTag(tag->GetName(), tag->GetValue());
  sink->Release();
  return false;
}

const char* CWmTagAttributes::GetAttributeName(const char* frameId) {
  if (!frameId) return nullptr;
  for (const Attribute& a : kAttributes)
    if (std::strcmp(a.id, frameId) == 0) return a.name;
  return nullptr;
}

bool CWmTagAttributes::WriteTags(const CMediaTags& tags) {
  IWMHeaderInfo* info = nullptr;
  if (!mFilter || !QueryHeld(mFilter->GetFilter(), IID_IWMHeaderInfo, info)) return false;
  for (int i = 0; i < tags.GetValueCount(); ++i) {
    CNamedValue* tag = tags.GetValue(i);
    if (!tag) continue;
    if (const char* name = GetAttributeName(tag->GetName())) SetText(info, name, tag->GetValue());
  }
  // Neither tool name stands in kAttributes, so no tag of the list can set these two.
  SetText(info, "WM/ToolName", UApplicationUtils::GetApplicationName());
  std::string version = UApplicationUtils::GetVersion();
  // The version text starts with a blank.
  if (!version.empty() && version[0] == ' ') version.erase(0, 1);
  SetText(info, "WM/ToolVersion", version.c_str());
  info->Release();
  return false;
}
