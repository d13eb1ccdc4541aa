// The XML dialect of the storage files: writing byte for byte, parsing by
// the dialect's rules, escaping of markup bytes in values, and file handling.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "corekit/persist/Handle.h"
#include "storage_test_support.h"
#include "uikit/storage/XmlNode.h"
#include "uikit/storage/XmlReader.h"
#include "uikit/storage/XmlWriter.h"

using storage_test::Lines;

namespace {

std::string DocumentText(const CXmlDocument& doc) {
  std::string s;
  doc.AppendDocument(s);
  return s;
}

// A refused text gives an empty pointer and the document is dropped, so tests that ask IsCutShort
// afterwards parse into a CXmlDocument of their own.
std::unique_ptr<CXmlDocument> ParseDocument(const std::string& text) {
  auto doc = std::make_unique<CXmlDocument>();
  if (!doc->Parse(text.c_str())) return nullptr;
  return doc;
}

std::string ChildKeys(CXmlNode* n) {
  std::string s;
  for (int i = 0; i < n->GetChildCount(); ++i) {
    if (i) s += ",";
    s += n->GetChild(i)->KeyText();
  }
  return s;
}

}  // namespace

// The expected lines are in key order, not in the order of the calls: "count" was added last and
// is written first.
TEST(XmlDocument, WritesTheDialectByteForByte) {
  CXmlDocument doc;
  doc.SetKey("Settings");
  doc.AddValue("value 0", "5");
  doc.AddValue("obj ver", "2500");
  doc.AddValue("count", "2");
  doc.AddValue("value 1", "");  // empty values are left out
  EXPECT_EQ(DocumentText(doc), Lines({"<Settings>", "<count>2</count>", "<obj_ver>2500</obj_ver>",
                                      "<value_0>5</value_0>", "</Settings>"}));
}

TEST(XmlDocument, NestedElementsEmptyLeavesAndValueWithChildren) {
  CXmlDocument doc;
  doc.SetKey("root");
  CXmlNode* obj = doc.AddNode("item 0");
  obj->AddValue("name", "a");
  doc.AddNode("empty");  // neither value nor children: not written
  CXmlNode* both = doc.AddValue("both", "v");
  both->AddValue("hidden", "x");  // a node with a value is written alone
  CXmlNode* nameless = doc.AddNode("");
  nameless->SetValue("never written");
  EXPECT_EQ(DocumentText(doc),
            Lines({"<root>", "<both>v</both>", "<item_0>", "<name>a</name>", "</item_0>", "</root>"}));

  CXmlDocument bare;
  bare.SetKey("Settings");
  // A root with a key but neither value nor children is left out like any other empty node, which
  // leaves just the declaration.
  EXPECT_EQ(DocumentText(bare), Lines({}));
  EXPECT_EQ(ParseDocument(Lines({})), nullptr);  // the declaration alone is no data
}

TEST(XmlDocument, ChildrenSortByBytesAndKeepOrderOfEqualKeys) {
  CXmlNode n;
  for (const char* k : {"item 2", "b", "item 10", "B", "_", "a"}) n.AddNode(k);
  // Plain byte order: 'B' (0x42) comes before '_' (0x5F) and 'a' (0x61). Digits are not compared
  // as numbers, so "item_10" precedes "item_2".
  EXPECT_EQ(ChildKeys(&n), "B,_,a,b,item_10,item_2");

  CXmlNode d;
  d.AddValue("k", "first");
  d.AddValue("a", "x");
  d.AddValue("k", "second");
  d.AddValue("k", "third");
  ASSERT_EQ(d.GetChildCount(), 4);
  // "a" was added second but sorts to index 0, which puts the three "k" nodes at 1 to 3 in the
  // order they were added.
  EXPECT_STREQ(d.GetChild(1)->ValueText(), "first");
  EXPECT_STREQ(d.GetChild(2)->ValueText(), "second");
  EXPECT_STREQ(d.GetChild(3)->ValueText(), "third");
  ASSERT_NE(d.FindChild("k", false), nullptr);
  EXPECT_EQ(d.FindChild("k", false)->GetKey(), "k");
}

// Once a lookup has built the index, adding, renaming and removing children must all keep it in
// step, or a later lookup would return a wrong or deleted node.
TEST(XmlDocument, LookupsInLargeNodesFindTheFirstOfEqualKeys) {
  CXmlDocument doc;
  doc.SetKey("r");
  for (int i = 0; i < 200; ++i) doc.AddValue(("item " + std::to_string(i)).c_str(), std::to_string(i).c_str());
  ASSERT_NE(doc.FindChild("item 150", false), nullptr);  // builds the index
  // An equal key goes behind the existing one, so the lookup below still has to find the older
  // value "150".
  doc.AddValue("item 150", "second");
  doc.AddValue("late", "x");
  EXPECT_STREQ(doc.FindChild("item 150", false)->ValueText(), "150");
  EXPECT_STREQ(doc.FindChild("late", false)->ValueText(), "x");
  EXPECT_EQ(doc.FindChild("item 200", false), nullptr);
  doc.FindChild("item 3", false)->SetKey("renamed");
  EXPECT_EQ(doc.FindChild("item 3", false), nullptr);
  EXPECT_STREQ(doc.FindChild("renamed", false)->ValueText(), "3");
  CXmlNode* gone = doc.FindChild("item 7", false);
  // RemoveElement only unlinks the node. From then on it belongs to the caller, who has to delete
  // it.
  doc.RemoveElement(gone);
  delete gone;
  EXPECT_EQ(doc.FindChild("item 7", false), nullptr);
  EXPECT_STREQ(doc.FindChild("item 8", false)->ValueText(), "8");
  auto back = ParseDocument(DocumentText(doc));
  ASSERT_NE(back, nullptr);
  // 200 items plus the second "item 150" and "late", less the removed "item 7". The renamed node
  // still counts.
  EXPECT_EQ(back->GetChildCount(), 201);
  EXPECT_STREQ(back->FindChild("item 199", false)->ValueText(), "199");
  EXPECT_STREQ(back->FindChild("item 150", false)->ValueText(), "150");
}

TEST(XmlDocument, KeysTurnBlanksIntoUnderscores) {
  EXPECT_EQ(CXmlNode::MakeXmlKey("obj ver"), "obj_ver");
  EXPECT_EQ(CXmlNode::MakeXmlKey("a-b.c"), "a-b.c");
  // Bytes that would break the markup cannot be names.
  EXPECT_EQ(CXmlNode::MakeXmlKey("a<b>c/"), "a_b_c_");
  // A slash is replaced at the start of a key, where it would read as an end tag, and at its end,
  // where it would read as an empty element. Inside a key it does no harm and stays.
  EXPECT_EQ(CXmlNode::MakeXmlKey("/end"), "_end");
  EXPECT_EQ(CXmlNode::MakeXmlKey("a/b"), "a/b");

  CXmlNode n;
  n.AddValue("obj ver", "1");
  EXPECT_NE(n.FindChild("obj_ver", false), nullptr);
  EXPECT_NE(n.FindChild("obj ver", false), nullptr);
  EXPECT_EQ(n.FindChild("other", false), nullptr);
  // With true as the second argument a missing child is created under its converted key and linked
  // to this node. With false the same lookup gives null.
  CXmlNode* made = n.FindChild("other key", true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetKey(), "other_key");
  EXPECT_EQ(made->GetParent(), &n);
  EXPECT_EQ(n.GetChildCount(), 2);

  EXPECT_EQ(made->GetStartTag(), "<other_key>");
  EXPECT_EQ(made->GetEndTag(), "</other_key>");
  EXPECT_EQ(made->GetEmptyTag(), "<other_key />");
}

struct ParseCase {
  const char* text;     // after the declaration line
  const char* outline;  // key=value or key{children} of the root
};

// A node with an empty value prints as its key alone, so "<b></b>" appears as "b". It recurses
// once per level and therefore suits only shallow trees, unlike the 200000 levels of the nesting
// test.
std::string Outline(const CXmlNode* n) {
  std::string s = n->KeyText();
  if (n->ValueLength()) s += std::string("=") + n->ValueText();
  if (n->GetChildCount()) {
    s += "{";
    for (int i = 0; i < n->GetChildCount(); ++i) {
      if (i) s += ",";
      s += Outline(n->GetChild(i));
    }
    s += "}";
  }
  return s;
}

TEST(XmlDocument, ParsesByTheDialectRules) {
  const ParseCase cases[] = {
      {"<r><a>1</a><b>2</b></r>", "r{a=1,b=2}"},
      {"<r>\r\n<b>2</b>\r\n<a>1</a>\r\n</r>\r\n", "r{a=1,b=2}"},  // text between children is ignored
      {"<a b>x</a_b>", "a_b=x"},                                  // the whole start tag is the name
      {"<r><k /></r>", "r{k_}"},                                  // the blank before the slash stays
      {"<r><k/>v</r>", "r{k}"},                                   // a node with children gets no value
      {"<r> &lt;x&gt; </r>", "r= <x> "},                          // no trimming; entities decoded
      {"<r>a & b &unknown; c</r>", "r=a & b &unknown; c"},        // other ampersands stay
      {"<r><a>x</a></r>trailing", "r{a=x}"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Lines({}) supplies the declaration line that Parse insists on, so the table holds only what
    // follows it.
    auto doc = ParseDocument(Lines({}) + c.text);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Outline(doc.get()), c.outline);
  }
}

TEST(XmlDocument, RefusesTextsThatAreNoDocument) {
  // The declaration has to begin at the very first byte and in lower case: a byte order mark
  // before it or "<?XML" is enough for a refusal. A declaration with no element after it is
  // refused as well.
  for (const char* text : {"", "<r>1</r>", "\xEF\xBB\xBF<?xml version=\"1.0\" ?>\r\n<r>1</r>",
                           "<?XML version=\"1.0\" ?><r/>", "<?xml version=\"1.0\" ?>", "<?xml version"}) {
    SCOPED_TRACE(text);
    CXmlDocument doc;
    EXPECT_EQ(doc.Parse(text), nullptr);
  }
  // Everything after "version=" is ignored.
  auto doc = ParseDocument("<?xml version=anything>\n<r>1</r>");
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(doc->ValueText(), "1");
}

// Parse returns null for a foreign text and for a truncated one alike. IsCutShort tells the two
// apart, so a damaged file can be treated differently from one that never was a document.
TEST(XmlDocument, ADocumentCutShortIsNoDocument) {
  // Each text ends before all its elements are closed.
  for (const char* text : {"<r><a>unterminated", "<Settings>", "<r>\r\n<a>1</a>\r\n", "<r><a>1</a><b>2</",
                           "<r><a>1</a><b>2</b></r", "<r><a><b>1</b></a>", "<r><k/>", "<r><a>1</A></a></r>",
                           "<r><a<b>1</b></a></r>"}) {  // only the own end tag closes: "</A>" opens a child
    SCOPED_TRACE(text);
    // A new document for each text, so the flag cannot be left over from the round before.
    CXmlDocument doc;
    EXPECT_EQ(doc.Parse((Lines({}) + text).c_str()), nullptr);
    EXPECT_TRUE(doc.IsCutShort());
  }
  CXmlDocument doc;
  ASSERT_NE(doc.Parse((Lines({}) + "<r><a>1</a></r>").c_str()), nullptr);
  EXPECT_FALSE(doc.IsCutShort());
  EXPECT_EQ(doc.Parse("<r>1</r>"), nullptr);  // no declaration: not cut short, just no document
  EXPECT_FALSE(doc.IsCutShort());
}

TEST(XmlDocument, ParseReturnsWhereItStopped) {
  CXmlNode n;
  const char* text = "a>v</a>rest";
  // A node's Parse starts just behind the opening '<' and returns the position after its own end
  // tag. "a>v</a>" has 7 characters, so "rest" is left for the caller.
  EXPECT_EQ(n.Parse(text), text + 7);
  EXPECT_EQ(n.GetKey(), "a");
  EXPECT_EQ(n.GetValue(), "v");
  const char* empty = "e/>rest";
  // An element closed by "/>" ends there: three characters are consumed and no end tag is looked
  // for.
  EXPECT_EQ(n.Parse(empty), empty + 3);
  EXPECT_EQ(n.GetKey(), "e");
}

TEST(XmlDocument, MarkupInValuesIsEscapedAndReadBack) {
  // Written raw, this value would close its own element and add a sibling. The "&amp;" in it shows
  // why '&' needs an entity too: otherwise reading would turn it into a bare "&".
  const char* hostile = "</v><injected>1</injected><v>&amp; > <";
  CXmlDocument doc;
  doc.SetKey("Settings");
  doc.AddValue("v", hostile);
  doc.AddValue("w", "plain");
  std::string text = DocumentText(doc);
  // Only '<' and '&' take an entity; '>' is written as it stands.
  EXPECT_EQ(text, Lines({"<Settings>", "<v>&lt;/v>&lt;injected>1&lt;/injected>&lt;v>&amp;amp; > &lt;</v>",
                         "<w>plain</w>", "</Settings>"}));
  auto back = ParseDocument(text);
  ASSERT_NE(back, nullptr);
  // Only "v" and "w" may come back. A third child would mean that part of the value was read as
  // markup.
  EXPECT_EQ(back->GetChildCount(), 2);
  ASSERT_NE(back->FindChild("v", false), nullptr);
  EXPECT_STREQ(back->FindChild("v", false)->ValueText(), hostile);
  EXPECT_EQ(back->FindChild("injected", false), nullptr);
}

TEST(XmlDocument, ValuesWithoutLessThanOrAmpersandAreWrittenByteForByte) {
  for (const char* value : {"a > b", ">", "->>", "x>y</z", "1 &gt; 0"}) {
    SCOPED_TRACE(value);
    CXmlDocument doc;
    doc.SetKey("r");
    doc.AddValue("v", value);
    std::string text = DocumentText(doc);
    std::string expected = value;
    // Builds the expected text without the writer's help. Stepping on by 4 passes "&lt;" entirely
    // and lands on the ';' of "&amp;", so no inserted ampersand is escaped again: "1 &gt; 0"
    // becomes "1 &amp;gt; 0".
    for (size_t at = 0; (at = expected.find_first_of("<&", at)) != std::string::npos; at += 4)
      expected.replace(at, 1, expected[at] == '<' ? "&lt;" : "&amp;");
    EXPECT_EQ(text, Lines({"<r>", ("<v>" + expected + "</v>").c_str(), "</r>"}));
    auto back = ParseDocument(text);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->FindChild("v", false)->ValueText(), value);
  }
  // Files of older writers keep reading: "&gt;" still decodes.
  auto old = ParseDocument(Lines({"<r>", "<v>a &gt; b</v>", "</r>"}));
  ASSERT_NE(old, nullptr);
  EXPECT_STREQ(old->FindChild("v", false)->ValueText(), "a > b");
}

// XML keeps "]]>" for the end of a CDATA section, and other readers refuse
// it in text: its '>' takes an entity, every other '>' stays as it is.
TEST(XmlDocument, TheEndOfACdataSectionIsNeverWrittenInAValue) {
  // What counts is whether the two bytes before a '>' are both ']'. In "]>]]]>" the first '>'
  // follows a single bracket and stays, while the last one is escaped. In "] ]>" the blank
  // separates the brackets, so nothing changes.
  const struct {
    const char* value;
    const char* written;
  } cases[] = {{"]]>", "]]&gt;"}, {"a]]>b]]>", "a]]&gt;b]]&gt;"}, {"]>]]]>", "]>]]]&gt;"}, {"] ]>", "] ]>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CXmlDocument doc;
    doc.SetKey("r");
    doc.AddValue("v", c.value);
    const std::string text = DocumentText(doc);
    EXPECT_EQ(text, Lines({"<r>", (std::string("<v>") + c.written + "</v>").c_str(), "</r>"}));
    EXPECT_EQ(text.find("]]>"), std::string::npos);
    auto back = ParseDocument(text);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->FindChild("v", false)->ValueText(), c.value);
  }
}

TEST(XmlDocument, DeepNestingNeitherOverflowsParsingNorWritingNorDeleting) {
  // Deep enough that one stack frame per level would be likely to exhaust the stack, so parsing,
  // writing and deleting have to manage without recursion.
  const int depth = 200000;
  std::string text = Lines({});
  for (int i = 0; i < depth; ++i) text += "<a>";
  text += "<b>x</b>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  auto doc = ParseDocument(text);
  ASSERT_NE(doc, nullptr);
  std::string again;
  doc->AppendDocument(again);
  // The input has no line breaks after its tags, the output has one per line: 200000 start tags,
  // 200000 end tags and the single line of "b" make 400001 lines, or 800002 more bytes.
  EXPECT_EQ(again.size(), text.size() + 2 * (2 * depth + 1));  // one CR LF per tag line
  // Deletes the tree inside the test body, since freeing it is the third thing checked here.
  doc.reset();
}

TEST(XmlDocument, RemovedChildrenOutliveTheirTree) {
  CXmlNode* kept = nullptr;
  {
    auto doc = ParseDocument(Lines({"<r>", "<a>", "<b>text</b>", "</a>", "</r>"}));
    ASSERT_NE(doc, nullptr);
    kept = doc->FindChild("a", false);
    doc->RemoveElement(kept);
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(doc->GetChildCount(), 0);
  }
  // The document is gone by now, so key, value and child of the removed node must not depend on
  // memory that was freed with it.
  EXPECT_EQ(Outline(kept), "a{b=text}");
  delete kept;

  // Moved into another tree, which goes before or after the first one.
  for (bool sourceFirst : {true, false}) {
    auto source = ParseDocument(Lines({"<r>", "<a>", "<b>text</b>", "</a>", "</r>"}));
    auto target = std::make_unique<CXmlDocument>();
    target->UseArena();
    target->SetKey("t");
    CXmlNode* moved = source->FindChild("a", false);
    source->RemoveElement(moved);
    target->AddElement(moved);
    // Added after the move, so the subtree now mixes a node from the parsed source with one made
    // while it belonged to the target.
    moved->FindChild("c", true)->SetValue("added");
    // In the first round the source goes while the target still uses the subtree. In the second
    // the target goes first and takes the subtree along, and the source must not free it again.
    if (sourceFirst) source.reset();
    EXPECT_EQ(Outline(target.get()), "t{a{b=text,c=added}}");
    target.reset();
    source.reset();
  }
}

TEST(XmlDocument, ParsedLeavesReadWithoutNodesAndBecomeNodesWhenAskedFor) {
  // "z" stands before "a" in the text, so the order in the output checked below comes from sorting
  // and not from the file.
  std::string text20 = Lines({"<r>", "<z>last</z>", "<a>", "<b>text</b>", "<e></e>", "</a>", "<m>1</m>"});
  for (int i = 0; i < 20; ++i)
    text20 += "<k" + std::to_string(i) + ">" + std::to_string(i) + "</k" + std::to_string(i) + ">\r\n";
  text20 += "</r>\r\n";
  auto doc = ParseDocument(text20);
  ASSERT_NE(doc, nullptr);
  // Values of leaves, in a large element (indexed) and a small one.
  const char* text = nullptr;
  size_t length = 0;
  ASSERT_TRUE(doc->FindChildValue("k17", text, length));
  EXPECT_EQ(std::string(text, length), "17");
  ASSERT_TRUE(doc->FindChildValue("z", text, length));
  EXPECT_EQ(std::string(text, length), "last");
  EXPECT_FALSE(doc->FindChildValue("k20", text, length));
  CXmlNode* a = doc->FindChild("a", false);
  ASSERT_NE(a, nullptr);
  // An empty leaf is found and gives length 0 with a valid empty string. A missing one makes the
  // call return false, as with "k20" above.
  ASSERT_TRUE(a->FindChildValue("e", text, length));
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(text, "");
  // A leaf asked for as a node, then changed: the tree writes the change,
  // the other leaves as they were, in key order.
  CXmlNode* m = doc->FindChild("m", false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetParent(), doc.get());
  // Asking twice gives the same node, so a pointer kept by a caller stays the one whose changes
  // the tree writes.
  EXPECT_EQ(m, doc->FindChild("m", false));
  m->SetValue("changed");
  ASSERT_TRUE(doc->FindChildValue("m", text, length));
  EXPECT_EQ(std::string(text, length), "changed");
  // A new key also moves the node: "z" was last, and as "c" it is written between "a" and "k0".
  doc->FindChild("z", false)->SetKey("c");
  std::string written = DocumentText(*doc);
  EXPECT_NE(written.find("<a>\r\n<b>text</b>\r\n</a>\r\n<c>last</c>\r\n<k0>0</k0>\r\n"), std::string::npos);
  // In byte order "k10" to "k19" come before "k2", so "k9" is the last of the twenty and "m"
  // follows it directly. With "z" renamed, "m" closes the root.
  EXPECT_NE(written.find("<k9>9</k9>\r\n<m>changed</m>\r\n</r>\r\n"), std::string::npos);
  // Leaves of a subtree taken out of the tree outlive it.
  doc->RemoveElement(a);
  doc.reset();
  ASSERT_TRUE(a->FindChildValue("b", text, length));
  EXPECT_EQ(std::string(text, length), "text");
  EXPECT_EQ(Outline(a), "a{b=text,e}");
  delete a;
}

TEST(XmlDocument, NodesThatHoldMemoryOfTheirOwnAreFreedWithTheirTree) {
  // Every kind of memory a node of a tree can come to hold (run under the
  // leak checker).
  auto doc = ParseDocument(Lines({"<r>", "<a>", "<b>text</b>", "</a>", "<c>1</c>", "</r>"}));
  ASSERT_NE(doc, nullptr);
  // Gives a value to a node that already has a child, so both have to be released with the tree.
  doc->FindChild("a", false)->SetValue("own value");
  doc->FindChild("c", false)->SetKey("renamed");
  EXPECT_EQ(doc->FindChild("a", false)->GetKey(), "a");
  CXmlNode* inner = doc->FindChild("a", false)->FindChild("b", false);
  EXPECT_EQ(inner->GetValue(), "text");
  // Parses again into a node that already has a key and a value. The text starts behind the '<',
  // as in ParseReturnsWhereItStopped.
  inner->Parse("x>reparsed</x>");
  EXPECT_EQ(inner->GetValue(), "reparsed");
  auto* stranger = new CXmlNode;
  stranger->SetKey("stranger");
  stranger->AddValue("v", "1");
  // The document takes over the node made with new above and deletes it with the rest, so the test
  // must not delete it.
  doc->AddElement(stranger);
  for (int i = 0; i < 40; ++i) doc->FindChild("a", false)->AddValue("many", "x");
  EXPECT_NE(doc->FindChild("a", false)->FindChild("many", false), nullptr);
  doc.reset();

  // This writer is destroyed with "Settings" still open, so its destructor has to free a tree that
  // was never finished.
  CXmlWriter w;
  w.EnterNode("Settings");
  w.GetCurrentNode()->AddValue("x", "1")->SetValue("changed");
  w.EnterNode("sub");
  w.LeaveNode();
}

TEST(XmlDocument, WriteThroughHandles) {
  CXmlDocument doc;
  doc.SetKey("r");
  doc.AddValue("a", "1");
  CHandle h;
  doc.Write(h, 0);
  // The handle's size is exactly that of the document, with no terminating NUL counted.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.GetBuffer()), h.GetSize()), Lines({"<r>", "<a>1</a>", "</r>"}));
  CHandle none;
  CXmlDocument nameless;
  // Without a key the root writes nothing, not even the declaration that a keyed but empty root
  // still produces.
  nameless.Write(none, 0);
  EXPECT_EQ(none.GetSize(), 0u);
}

class XmlFiles : public storage_test::TempHome {};

TEST_F(XmlFiles, WriterBuildsTheTreeAndWritesWhenTheRootIsLeft) {
  std::string path = Path("docs/sub/out.xml");
  CXmlWriter w;
  w.SetFilePath(path.c_str());
  w.LeaveNode();  // leaving more often than entering does nothing
  w.EnterNode("Settings");
  w.WriteValue("obj ver", "2500");
  w.EnterNode("item 0");
  w.WriteValue("name", "x");
  w.WriteValue("skipped", "");
  w.LeaveNode();
  EXPECT_FALSE(storage_test::Exists(path));
  // Leaving the root is what creates the file, along with the missing folders "docs/sub". Leaving
  // the inner node above wrote nothing yet.
  w.LeaveNode();
  EXPECT_TRUE(w.GetLastWriteResult());
  EXPECT_EQ(w.GetCurrentNode(), nullptr);
  EXPECT_EQ(storage_test::ReadFile(path),
            Lines({"<Settings>", "<item_0>", "<name>x</name>", "</item_0>", "<obj_ver>2500</obj_ver>", "</Settings>"}));

  CXmlReader r;
  r.SetFilePath(path.c_str());
  ASSERT_TRUE(r.HasData());
  // The first EnterNode goes to the root whatever name it is given, so a reader need not know how
  // the file's root is called.
  r.EnterNode("whatever the root is called");
  EXPECT_EQ(r.ReadValue("obj ver"), "2500");
  r.EnterNode("item 0");
  EXPECT_EQ(r.ReadValue("name"), "x");
  r.LeaveNode();
  // Creating the missing node keeps the calls balanced: the first LeaveNode below leaves "missing"
  // and the second leaves the root.
  r.EnterNode("missing");  // created empty: reads give ""
  EXPECT_EQ(r.ReadValue("name"), "");
  r.LeaveNode();
  r.LeaveNode();
  EXPECT_EQ(r.GetCurrentNode(), nullptr);
  // With no current node, reading still gives an empty string and not a failure.
  EXPECT_EQ(r.ReadValue("obj ver"), "");
}

TEST_F(XmlFiles, ReaderWithoutDataForMissingEmptyAndForeignFiles) {
  storage_test::WriteFile(Path("empty.xml"), "");
  storage_test::WriteFile(Path("foreign.xml"), "hello");
  storage_test::WriteFile(Path("decl.xml"), Lines({}));
  for (const char* name : {"missing.xml", "empty.xml", "foreign.xml", "decl.xml", ""}) {
    SCOPED_TRACE(name);
    CXmlReader r;
    r.SetFilePath(Path(name).c_str());
    EXPECT_FALSE(r.HasData());
  }
  CXmlReader dir;
  // On Linux a directory can be opened for reading and only the read itself fails, so a successful
  // open must not be taken for data.
  dir.SetFilePath(mRoot.c_str());
  EXPECT_FALSE(dir.HasData());
}

TEST_F(XmlFiles, ParsingStopsAtTheEndOfTheFileBytes) {
  // No NUL after the last byte in the file: parsing must not run beyond it.
  std::string path = Path("cut.xml");
  // "</r>" is appended outside Lines, which would end it with CR LF, so the last byte of the file
  // is the '>' of the end tag.
  storage_test::WriteFile(path, Lines({"<r>", "<a>1</a>"}) + "</r>");
  CXmlReader r;
  r.SetFilePath(path.c_str());
  ASSERT_TRUE(r.HasData());
  EXPECT_FALSE(r.IsCutShort());
  EXPECT_EQ(Outline(r.GetTopNode()), "r{a=1}");

  // A file that ends inside an element gives no data, and says so.
  storage_test::WriteFile(path, Lines({"<r>", "<a>1</a>"}) + "<b>2</");
  // The same reader is used again: the tree from the first file has to go, and the flag that was
  // false a moment ago has to be set anew.
  r.SetFilePath(path.c_str());
  EXPECT_FALSE(r.HasData());
  EXPECT_TRUE(r.IsCutShort());

  CHandle h;
  // ReadData returns the raw bytes of the file even though parsing them was refused.
  EXPECT_TRUE(r.ReadData(h));
  EXPECT_EQ(h.GetSize(), storage_test::ReadFile(path).size());
  EXPECT_FALSE(CXmlReader::ReallyReadData(Path("nothing.xml").c_str(), h));
}

TEST_F(XmlFiles, AFailedWriteLeavesTheOldFile) {
  std::string path = Path("keep.xml");
  storage_test::WriteFile(path, "old contents");

  // A write cut short by the file size limit.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the process may raise it again without special rights. The
  // 5000 bytes of "big" cannot fit into 1000, so the write fails part of the way through.
  small.rlim_cur = 1000;
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write returns an error that the writer can report.
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  CXmlWriter w;
  w.SetFilePath(path.c_str());
  w.EnterNode("Settings");
  w.WriteValue("big", std::string(5000, 'x').c_str());
  w.LeaveNode();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);
  EXPECT_FALSE(w.GetLastWriteResult());
  // The target still has its old contents, so a failed write must never have truncated or partly
  // replaced it.
  EXPECT_EQ(storage_test::ReadFile(path), "old contents");

  // A folder that cannot be made: a file stands where it should be.
  storage_test::WriteFile(Path("blocker"), "x");
  CXmlWriter blocked;
  blocked.SetFilePath(Path("blocker/inner/doc.xml").c_str());
  blocked.EnterNode("Settings");
  blocked.WriteValue("a", "1");
  blocked.LeaveNode();
  EXPECT_FALSE(blocked.GetLastWriteResult());

  // No temporary files are left behind.
  for (auto& e : std::filesystem::directory_iterator(mRoot))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A writer given up halfway, for instance by an early return, must not put an incomplete document
// on disk. Only leaving the root writes, the destructor does not.
TEST_F(XmlFiles, WriterDestroyedWithTheRootOpenWritesNothing) {
  std::string path = Path("open.xml");
  {
    // The inner block ends the writer's life before the check, so anything its destructor wrote
    // would be seen.
    CXmlWriter w;
    w.SetFilePath(path.c_str());
    w.EnterNode("Settings");
    w.WriteValue("a", "1");
  }
  EXPECT_FALSE(storage_test::Exists(path));
}
