// Rich text as RTF, for what the editor's styles hold: paragraphs with their
// alignment, and runs of text with a font face and character set, a size, bold,
// italic, underline and a colour. Everything else in a document (pictures,
// tables, style sheets, headers) is passed over when reading.
//
// Texts are UTF-8. Reading takes \'hh bytes as Windows-1252 (the system's ANSI
// code page) and \uN as Unicode; writing puts out ASCII, \'hh for nothing and
// \uN (with '?' for readers that know no Unicode) for every other character.
// Reading never fails: damaged input gives what could be read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace mfc {

struct RtfRun {
  std::string text;
  std::string face = "Arial";
  int charset = 0;
  int halfPoints = 24;  // 12 points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool autoColour = true;
  COLORREF colour = 0;
};

struct RtfParagraph {
  int alignment = 1;  // 1 left, 2 right, 3 centre
  std::vector<RtfRun> runs;
};

// Whether the bytes are an RTF document: at least 6 bytes starting "{\rtf".
bool LooksLikeRtf(std::string_view bytes);
std::vector<RtfParagraph> ParseRtf(std::string_view bytes);
std::string WriteRtf(const std::vector<RtfParagraph>& paragraphs);

}  // namespace mfc
