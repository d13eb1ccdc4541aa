/*
 * Pins down the RTF functions through their results alone. One test decides which buffers count as
 * RTF, another reads a hand-written document into paragraphs of styled runs, and a third sends
 * paragraphs through WriteRtf and back through ParseRtf. The last feeds broken text, where the
 * parser must still return something. Text inside runs is compared as UTF-8 bytes.
 */
#include "platform/mfc/Rtf.h"

#include <gtest/gtest.h>

namespace {

using mfc::RtfParagraph;
using mfc::RtfRun;

TEST(Rtf, OnlyBuffersOfSixBytesOrMoreStartingWithTheMarkAreRtf) {
  EXPECT_TRUE(mfc::LooksLikeRtf("{\\rtf1}"));
  EXPECT_TRUE(mfc::LooksLikeRtf("{\\rtf "));
  EXPECT_FALSE(mfc::LooksLikeRtf("{\\rtf"));  // five bytes
  EXPECT_FALSE(mfc::LooksLikeRtf("{\\rtx1}"));
  EXPECT_FALSE(mfc::LooksLikeRtf("plain text"));
}

TEST(Rtf, ADocumentWithTablesEscapesAndSkippedGroupsReadsAsItsStyledText) {
  const char* doc =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset2 Symbol;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;}"
      "{\\*\\generator Some Writer 1.0;}{\\info{\\title Hidden}}"
      "\\pard\\qc\\f0\\fs28 Caf\\'e9 {\\b bold}\\b0  and \\ul under\\ulnone\\par\n"
      "\\pard\\qr\\f1\\i\\cf1 x\\u8364?y\\{\\}\\\\\\par\n"
      "\\pard last}";
  std::vector<RtfParagraph> p = mfc::ParseRtf(doc);
  ASSERT_EQ(p.size(), 3u);
  // Alignment is numbered: \qc gives 3, \qr gives 2, and \pard with neither gives 1, which also
  // shows that \pard resets the paragraph before it.
  EXPECT_EQ(p[0].alignment, 3);
  ASSERT_EQ(p[0].runs.size(), 4u);
  EXPECT_EQ(p[0].runs[0].text, "Caf\xC3\xA9 ");
  EXPECT_EQ(p[0].runs[0].halfPoints, 28);
  EXPECT_EQ(p[0].runs[0].face, "Arial");
  EXPECT_EQ(p[0].runs[1].text, "bold");
  EXPECT_TRUE(p[0].runs[1].bold);
  // One space ends the control word \b0 and is swallowed; the second is text, so the run starts
  // with a space.
  EXPECT_EQ(p[0].runs[2].text, " and ");
  EXPECT_FALSE(p[0].runs[2].bold);
  EXPECT_TRUE(p[0].runs[3].underline);
  EXPECT_EQ(p[1].alignment, 2);
  ASSERT_EQ(p[1].runs.size(), 1u);
  EXPECT_EQ(p[1].runs[0].text, "x\xE2\x82\xACy{}\\");
  EXPECT_EQ(p[1].runs[0].face, "Symbol");
  EXPECT_EQ(p[1].runs[0].charset, 2);
  EXPECT_TRUE(p[1].runs[0].italic);
  EXPECT_FALSE(p[1].runs[0].autoColour);
  // The colour table opens with an empty entry 0, so \cf1 picks red.
  EXPECT_EQ(p[1].runs[0].colour, RGB(255, 0, 0));
  EXPECT_EQ(p[2].runs[0].text, "last");
  EXPECT_EQ(p[2].alignment, 1);
}

TEST(Rtf, WrittenDocumentsReadBackTheSame) {
  RtfRun plain;
  plain.text = "A line\twith a tab and \xC3\xA9 and \xF0\x9F\x8E\xB5 and {braces}";
  RtfRun styled = plain;
  styled.text = "styled";
  styled.face = "Times New Roman";
  styled.halfPoints = 40;
  styled.bold = styled.italic = styled.underline = true;
  styled.autoColour = false;
  styled.colour = RGB(1, 2, 3);
  std::vector<RtfParagraph> in(2);
  in[0].alignment = 3;
  in[0].runs = {plain, styled};
  in[1].alignment = 2;
  in[1].runs = {plain};
  std::string rtf = mfc::WriteRtf(in);
  ASSERT_TRUE(mfc::LooksLikeRtf(rtf));
  std::vector<RtfParagraph> out = mfc::ParseRtf(rtf);
  ASSERT_EQ(out.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(out[i].alignment, in[i].alignment);
    ASSERT_EQ(out[i].runs.size(), in[i].runs.size());
    for (size_t r = 0; r < in[i].runs.size(); ++r) {
      const RtfRun &a = in[i].runs[r], &b = out[i].runs[r];
      EXPECT_EQ(b.text, a.text);
      EXPECT_EQ(b.face, a.face);
      EXPECT_EQ(b.halfPoints, a.halfPoints);
      EXPECT_EQ(b.bold, a.bold);
      EXPECT_EQ(b.italic, a.italic);
      EXPECT_EQ(b.underline, a.underline);
      EXPECT_EQ(b.autoColour, a.autoColour);
      // Under autoColour the stored colour is not required to survive.
      if (!a.autoColour) {
        EXPECT_EQ(b.colour, a.colour);
      }
    }
  }
}

TEST(Rtf, DamagedInputGivesWhatCouldBeRead) {
  for (const char* text : {"{\\rtf1 cut", "{\\rtf1 }}}} tail", "{\\rtf1 \\'", "{\\rtf1 \\u", "{\\rtf1 \\",
                           "{\\rtf1{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{ deep"}) {
    std::vector<RtfParagraph> p = mfc::ParseRtf(text);
    EXPECT_FALSE(p.empty()) << text;
  }
  // A parser that recursed for each brace could exhaust the stack here.
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 100000; ++i) deep += '{';
  deep += "x";
  std::vector<RtfParagraph> p = mfc::ParseRtf(deep);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().runs.back().text, "x");
}

}  // namespace
