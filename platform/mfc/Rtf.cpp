#include "platform/mfc/Rtf.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "platform/win32/utf8.h"

namespace mfc {

namespace {

// Deeper groups than this are read as text of the deepest one.
constexpr int kMaxDepth = 256;

using win32::AppendUtf8;

// Windows-1252 bytes 0x80 to 0x9F; the others are Latin-1.
uint32_t FromCp1252(unsigned char b) {
  // Indexed by byte minus 0x80: byte 0x93 takes entry 19, U+201C. Entries equal to their own byte
  // pass through unchanged.
  static const uint16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  return b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b;
}

struct Font {
  std::string face = "Arial";
  int charset = 0;
};

// All that a group restores when it closes. An opening brace copies it whole, so nested groups
// inherit the format, the skipping and the table mode.
struct State {
  RtfRun run;
  int alignment = 1;
  // Nothing sets this back to 0; skipping ends only when the group that began it is popped.
  int skip = 0;  // 1: a destination whose text is not content
  int unicodeSkip = 1;
  enum { kText, kFontTable, kColourTable } table = kText;
};

// Good for one Read: position, tables and paragraphs are kept in the members and not reset. It
// holds only a view of the input, which must outlive it.
class Reader {
 public:
  explicit Reader(std::string_view in) : mIn(in) {}

  std::vector<RtfParagraph> Read() {
    // One paragraph and one base state exist from the start, so back() is valid on both vectors
    // throughout.
    mParagraphs.emplace_back();
    mStack.emplace_back();
    while (mPos < mIn.size()) {
      char c = mIn[mPos++];
      if (c == '{') {
        // Past the limit no state is pushed, only counted, so that the matching closing braces
        // don't pop a state belonging to an outer group.
        if (static_cast<int>(mStack.size()) < kMaxDepth)
          mStack.push_back(mStack.back());
        else
          ++mOverflow;
      } else if (c == '}') {
        if (mOverflow > 0) {
          --mOverflow;
          continue;
        }
        // Saves a font entry whose name had no closing semicolon. After a semicolon the number is
        // already -1 and nothing happens here.
        if (Top().table == State::kFontTable && mFontNumber >= 0) EndFont();
        if (mStack.size() > 1) mStack.pop_back();
        // The document's own group closed: what follows is not part of it.
        if (mStack.size() == 1) break;
      } else if (c == '\\') {
        Control();
      } else if (c == '\r' || c == '\n') {
        // Line breaks in the file are not content.
      } else {
        Text(static_cast<unsigned char>(c));
      }
    }
    // A last paragraph without \par keeps its text; an empty one goes.
    if (mParagraphs.size() > 1 && mParagraphs.back().runs.empty()) mParagraphs.pop_back();
    return mParagraphs;
  }

 private:
  // The reference lasts only until the stack is pushed or popped, which Read alone does, so the
  // handlers may hold it while they run.
  State& Top() { return mStack.back(); }

  // Takes one content byte, raw or from an escape; the table mode decides whether it belongs to a
  // font name, a colour entry or the text.
  void Text(unsigned char byte) {
    State& s = Top();
    if (s.table == State::kFontTable) {
      if (byte == ';')
        EndFont();
      else
        mFontName += static_cast<char>(byte);
      return;
    }
    if (s.table == State::kColourTable) {
      if (byte == ';') {
        // Each semicolon closes an entry, even an empty one, which keeps positions equal to \cf
        // numbers. In "{\colortbl ;\red255;}" the first semicolon stores entry 0 and the second
        // stores red as entry 1.
        mColours.push_back(RGB(mRed, mGreen, mBlue));
        mRed = mGreen = mBlue = 0;
      }
      return;
    }
    if (s.skip || byte < 0x20) return;  // control bytes are no text
    std::string utf8;
    AppendUtf8(utf8, FromCp1252(byte));
    Add(utf8);
  }

  // Appends UTF-8 text to the current paragraph. Text arrives a character at a time, so it joins
  // the last run when every format field matches; a field added to RtfRun must be compared here
  // too, or differing runs would merge.
  void Add(const std::string& text) {
    State& s = Top();
    if (s.skip || s.table != State::kText) return;
    RtfParagraph& p = mParagraphs.back();
    p.alignment = s.alignment;
    RtfRun& style = s.run;
    if (!p.runs.empty()) {
      RtfRun& last = p.runs.back();
      if (last.face == style.face && last.charset == style.charset && last.halfPoints == style.halfPoints &&
          last.bold == style.bold && last.italic == style.italic && last.underline == style.underline &&
          last.autoColour == style.autoColour && last.colour == style.colour) {
        last.text += text;
        return;
      }
    }
    // The state's run serves as a format only; its text is replaced in the copy.
    RtfRun run = style;
    run.text = text;
    p.runs.push_back(std::move(run));
  }

  // Stores the open font entry and resets the fields for the next one. With no number or an empty
  // name nothing is stored; a repeated number replaces the earlier font.
  void EndFont() {
    std::string name = mFontName;
    while (!name.empty() && (name.back() == ' ' || name.back() == ';')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (mFontNumber >= 0 && !name.empty()) mFonts[mFontNumber] = Font{name, mFontCharset};
    mFontName.clear();
    mFontNumber = -1;
    mFontCharset = 0;
  }

  // Entered with mPos just past the backslash. A non-letter makes a one-character symbol; letters
  // make a word with an optional signed number. A backslash ending the input is ignored.
  void Control() {
    if (mPos >= mIn.size()) return;
    char c = mIn[mPos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++mPos;
      switch (c) {
        case '\\':
        case '{':
        case '}':
          Text(static_cast<unsigned char>(c));
          break;
        case '~':
          Add("\xC2\xA0");
          break;
        case '\'': {
          // Needs two more bytes, and both must be used by the conversion for the byte to count:
          // \'93 gives byte 0x93, which Text turns into U+201C. Both are stepped over either way.
          if (mPos + 2 <= mIn.size()) {
            char hex[3] = {mIn[mPos], mIn[mPos + 1], 0};
            char* end = nullptr;
            long v = std::strtol(hex, &end, 16);
            if (end == hex + 2) Text(static_cast<unsigned char>(v));
            mPos += 2;
          }
          break;
        }
        case '*':
          // Drops the text of the rest of this group, whatever destination word follows.
          Top().skip = 1;
          break;
        case '\r':
        case '\n':
          // A backslash before a line break acts as \par. For a CR LF pair the LF is left to Read,
          // which ignores it, so only one paragraph starts.
          NewParagraph();
          break;
        default:
          break;  // \- \_ and the like
      }
      return;
    }
    std::string word;
    while (mPos < mIn.size() && std::isalpha(static_cast<unsigned char>(mIn[mPos])) && word.size() < 32)
      word += mIn[mPos++];
    bool hasNumber = false;
    long number = 0;
    bool negative = false;
    if (mPos < mIn.size() && mIn[mPos] == '-') {
      negative = true;
      ++mPos;
    }
    int digits = 0;
    while (mPos < mIn.size() && std::isdigit(static_cast<unsigned char>(mIn[mPos])) && digits < 10) {
      number = number * 10 + (mIn[mPos++] - '0');
      hasNumber = true;
      ++digits;
    }
    if (negative) number = -number;
    // One space after a control word is its delimiter, not text; a second space would be content.
    if (mPos < mIn.size() && mIn[mPos] == ' ') ++mPos;
    Word(word, hasNumber, number);
  }

  // Applies a control word to the top state; unknown words do nothing. The table branches must
  // stay ahead of the format ones, because \f defines a font inside the font table but selects one
  // in text.
  void Word(const std::string& w, bool has, long n) {
    State& s = Top();
    RtfRun& r = s.run;
    if (w == "fonttbl") {
      s.table = State::kFontTable;
    } else if (w == "colortbl") {
      s.table = State::kColourTable;
    } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "header" || w == "footer" || w == "object" ||
               w == "listtable" || w == "listoverridetable" || w == "generator" || w == "filetbl" || w == "revtbl" ||
               w == "themedata" || w == "colorschememapping" || w == "latentstyles" || w == "datastore") {
      s.skip = 1;
    } else if (s.table == State::kFontTable) {
      if (w == "f" && has) {
        // A new number while an entry is still open closes that entry first, so its name isn't
        // mixed with the next.
        if (mFontNumber >= 0) EndFont();
        mFontNumber = static_cast<int>(n);
      } else if (w == "fcharset" && has) {
        mFontCharset = static_cast<int>(n);
      }
    } else if (s.table == State::kColourTable) {
      if (w == "red") mRed = static_cast<BYTE>(n);
      if (w == "green") mGreen = static_cast<BYTE>(n);
      if (w == "blue") mBlue = static_cast<BYTE>(n);
    } else if (w == "f" && has) {
      auto it = mFonts.find(static_cast<int>(n));
      // An undefined font number leaves the current face and character set as they were.
      if (it != mFonts.end()) {
        r.face = it->second.face;
        r.charset = it->second.charset;
      }
    } else if (w == "fs" && has && n > 0) {
      r.halfPoints = static_cast<int>(n);
    } else if (w == "b") {
      r.bold = !has || n != 0;
    } else if (w == "i") {
      r.italic = !has || n != 0;
    } else if (w == "ul") {
      r.underline = !has || n != 0;
    } else if (w == "ulnone") {
      r.underline = false;
    } else if (w == "cf" && has) {
      // Entry 0 of the table is the automatic colour.
      if (n <= 0 || static_cast<size_t>(n) >= mColours.size()) {
        r.autoColour = true;
      } else {
        r.autoColour = false;
        r.colour = mColours[static_cast<size_t>(n)];
      }
    } else if (w == "plain") {
      // Resets the character format only; alignment is left to \pard.
      RtfRun fresh;
      fresh.text.clear();
      r = fresh;
    } else if (w == "pard") {
      s.alignment = 1;
    } else if (w == "ql" || w == "qj") {
      s.alignment = 1;
    } else if (w == "qr") {
      s.alignment = 2;
    } else if (w == "qc") {
      s.alignment = 3;
    } else if (w == "par") {
      NewParagraph();
    } else if (w == "line") {
      Add("\n");
    } else if (w == "tab") {
      Add("\t");
    } else if (w == "uc" && has) {
      s.unicodeSkip = static_cast<int>(std::max(0L, n));
    } else if (w == "u" && has) {
      auto v = static_cast<uint32_t>(n < 0 ? n + 65536 : n) & 0xFFFF;
      // Must come before the return below, since each half of a surrogate pair has its own
      // fallback.
      SkipFallback(s.unicodeSkip);
      if (v >= 0xD800 && v < 0xDC00) {
        mHighSurrogate = v;  // the low half follows
        return;
      }
      if (v >= 0xDC00 && v < 0xE000 && mHighSurrogate) v = 0x10000 + ((mHighSurrogate - 0xD800) << 10) + (v - 0xDC00);
      mHighSurrogate = 0;
      if (v < 0x20 && v != '\t' && v != '\n') return;  // control characters are no text
      std::string utf8;
      AppendUtf8(utf8, v);
      Add(utf8);
    }
  }

  // The characters a \u stands in front of, for readers without Unicode.
  void SkipFallback(int count) {
    // A \'xx escape counts as one character. Braces and other backslashes end the skipping early,
    // so that group nesting and control words survive a short fallback.
    for (int i = 0; i < count && mPos < mIn.size(); ++i) {
      if (mIn[mPos] == '\\' && mPos + 1 < mIn.size() && mIn[mPos + 1] == '\'') {
        mPos = std::min(mPos + 4, mIn.size());
      } else if (mIn[mPos] == '{' || mIn[mPos] == '}' || mIn[mPos] == '\\') {
        return;
      } else {
        ++mPos;
      }
    }
  }

  void NewParagraph() {
    if (Top().skip || Top().table != State::kText) return;
    // Set here as well as in Add, so that a paragraph without text still gets its alignment.
    mParagraphs.back().alignment = Top().alignment;
    mParagraphs.emplace_back();
    mParagraphs.back().alignment = Top().alignment;
  }

  std::string_view mIn;
  size_t mPos = 0;
  int mOverflow = 0;  // groups opened beyond the deepest one kept
  std::vector<State> mStack;
  std::vector<RtfParagraph> mParagraphs;
  std::map<int, Font> mFonts;
  // The position in this list is the \cf number.
  std::vector<COLORREF> mColours;
  std::string mFontName;
  // -1 while no font entry is open.
  int mFontNumber = -1;
  int mFontCharset = 0;
  BYTE mRed = 0, mGreen = 0, mBlue = 0;
  uint32_t mHighSurrogate = 0;
};

void Escaped(std::string& out, const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    uint32_t c = win32::DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), i);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\line ";
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c >= 0x20 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // Other control characters have no place in the text.
    } else if (c < 0x10000) {
      // The number must be signed 16-bit: U+20AC is written as 8364, but U+FF01 as -255.
      out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(c))) + "?";
    } else {
      // Split into two surrogates: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00, written as
      // -10179 and -8704.
      uint32_t v = c - 0x10000;
      out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(0xD800 + (v >> 10)))) + "?";
      out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(0xDC00 + (v & 0x3FF)))) + "?";
    }
  }
}

}  // namespace

// The match is exact and at the very start, with at least one byte after it.
bool LooksLikeRtf(std::string_view bytes) { return bytes.size() >= 6 && bytes.substr(0, 5) == "{\\rtf"; }

// The result has at least one paragraph, even for empty input.
std::vector<RtfParagraph> ParseRtf(std::string_view bytes) { return Reader(bytes).Read(); }

std::string WriteRtf(const std::vector<RtfParagraph>& paragraphs) {
  std::vector<std::pair<std::string, int>> fonts;
  std::vector<COLORREF> colours;
  // Finds or adds the face and character set pair; the index returned is the \f number, so the
  // table must be written in this same order.
  auto fontIndex = [&](const RtfRun& r) {
    for (size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i].first == r.face && fonts[i].second == r.charset) return static_cast<int>(i);
    fonts.emplace_back(r.face, r.charset);
    return static_cast<int>(fonts.size() - 1);
  };
  // 0 is the automatic colour, so real colours count from 1, matching the empty first entry
  // written in the table.
  auto colourIndex = [&](const RtfRun& r) {
    if (r.autoColour) return 0;
    for (size_t i = 0; i < colours.size(); ++i)
      if (colours[i] == r.colour) return static_cast<int>(i + 1);
    colours.push_back(r.colour);
    return static_cast<int>(colours.size());
  };
  std::string body;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    const RtfParagraph& para = paragraphs[p];
    body += "\\pard";
    body += para.alignment == 3 ? "\\qc" : para.alignment == 2 ? "\\qr" : "\\ql";
    for (const RtfRun& r : para.runs) {
      // \plain clears what the run before switched on, so only the styles that are on need
      // writing.
      body += "\\plain\\f" + std::to_string(fontIndex(r)) + "\\fs" + std::to_string(r.halfPoints);
      if (r.bold) body += "\\b";
      if (r.italic) body += "\\i";
      if (r.underline) body += "\\ul";
      int colour = colourIndex(r);
      if (colour) body += "\\cf" + std::to_string(colour);
      // Ends the last control word; without it, text starting with a digit would run into the
      // number, and a leading space would be lost.
      body += ' ';
      Escaped(body, r.text);
    }
    if (p + 1 < paragraphs.size()) body += "\\par\n";
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  // \deff0 names font 0, so the table needs an entry even when there are no runs.
  if (fonts.empty()) fonts.emplace_back("Arial", 0);
  for (size_t i = 0; i < fonts.size(); ++i) {
    std::string face;
    Escaped(face, fonts[i].first);
    out += "{\\f" + std::to_string(i) + "\\fcharset" + std::to_string(fonts[i].second) + " " + face + ";}";
  }
  out += "}\n";
  if (!colours.empty()) {
    out += "{\\colortbl ;";
    for (COLORREF c : colours)
      out += "\\red" + std::to_string(GetRValue(c)) + "\\green" + std::to_string(GetGValue(c)) + "\\blue" +
             std::to_string(GetBValue(c)) + ";";
    out += "}\n";
  }
  out += body;
  out += "}\n";
  return out;
}

}  // namespace mfc
