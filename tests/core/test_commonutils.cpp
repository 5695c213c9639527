// The program-wide helpers: splitting, hashing, joining
// names of a node chain, node chains of real files, and hex dumps and base64
// written into toolkit streams (checked against coreutils' base64).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/mstream.h>
#include <wx/textctrl.h>
#include <wx/frame.h>

#include "core/commonutils.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_tree.h"
#include "helpers/wx_test_app.h"

// Feeds the free helper functions small literal inputs and compares results with exact strings,
// counts and node indices, including what they leave untouched on failure. The node chain tests
// own the vfs_tree they build or receive and must hand it to vfs_tree_free, through Chain's
// destructor or by hand. The stream tests write into memory streams, and StreamText turns the
// bytes into a string for comparison. Tests that need real files make them in a TempDir that lives
// as long as the test body.
PVX_WX_TEST_APP();

namespace {

using pvx_test::TempDir;

std::string RunTool(const std::string& command) { return pvx_test::command_output(command); }

// The length comes from the stream and not from a terminator, so null bytes in binary output
// survive the copy. The string must have its full size before CopyTo writes into it.
std::string StreamText(wxMemoryOutputStream& stream) {
  std::string text(stream.GetSize(), '\0');
  stream.CopyTo(&text[0], text.size());
  return text;
}

// A top-level chain of names, freed at the end of the test.
struct Chain {
  explicit Chain(const std::vector<std::wstring>& names) : tree(vfs_tree_new(VFS_LAYOUT_STAT)) {
    for (const std::wstring& name : names) vfs_tree_add(tree, nullptr, name.c_str(), -1);
  }
  ~Chain() { vfs_tree_free(&tree); }
  vfs_tree* tree;
};

TEST(CommonUtils, SplitAtSubstring) {
  // The first argument is both input and output: it shrinks to the part before the separator,
  // while the part after it goes into the second.
  wxString text = "host:21", rest;
  ASSERT_TRUE(SplitAtSubstring(text, rest, ":"));
  EXPECT_EQ(text, "host");
  EXPECT_EQ(rest, "21");

  text = "host";
  // Preset so that a write to the second string on the failing path would show.
  rest = "kept";
  EXPECT_FALSE(SplitAtSubstring(text, rest, ":"));
  EXPECT_EQ(text, "host");
  EXPECT_EQ(rest, "kept");

  // A longer separator is cut off whole, not just its first character.
  text = "a::b:c";
  ASSERT_TRUE(SplitAtSubstring(text, rest, "::"));
  EXPECT_EQ(text, "a");
  EXPECT_EQ(rest, "b:c");
}

TEST(CommonUtils, HashStringsNoticesChanges) {
  wxArrayString a;
  a.Add("/home/x/one");
  a.Add("/home/x/two");
  wxArrayString reordered;
  reordered.Add("/home/x/two");
  reordered.Add("/home/x/one");
  wxArrayString upper;
  upper.Add("/home/x/ONE");
  upper.Add("/home/x/two");
  wxArrayString fewer;
  fewer.Add("/home/x/one");

  // The same paths in another order count as no change, so the hash must not depend on position.
  // The flag decides whether letter case matters: "ONE" and "one" differ with true and agree with
  // false.
  EXPECT_EQ(HashStrings(a, true), HashStrings(reordered, true));
  EXPECT_NE(HashStrings(a, true), HashStrings(fewer, true));
  EXPECT_NE(HashStrings(a, true), HashStrings(upper, true));
  EXPECT_EQ(HashStrings(a, false), HashStrings(upper, false));
  // Zero is the fixed value for an empty list.
  EXPECT_EQ(HashStrings(wxArrayString(), true), 0);
}

TEST(CommonUtils, SplitFourTokens) {
  wxString tokens[4];
  // Two bars make three tokens, which leaves the fourth string empty.
  SplitFourTokens("Edit|/usr/bin/vi|/tmp", tokens);
  EXPECT_EQ(tokens[0], "Edit");
  EXPECT_EQ(tokens[1], "/usr/bin/vi");
  EXPECT_EQ(tokens[2], "/tmp");
  EXPECT_EQ(tokens[3], "");
}

TEST(CommonUtils, FindAndDeleteEntries) {
  struct Entry {
    int id;
  };
  // The null slot stands before both entries with id 7, so the search has to step over it to find
  // them, and the first of the two duplicates is the one returned.
  std::vector<Entry*> list = {new Entry{3}, nullptr, new Entry{7}, new Entry{7}};
  EXPECT_EQ(FindEntryById(list, 7), list[2]);
  EXPECT_EQ(FindEntryById(list, 5), nullptr);
  // The objects are deleted and their slots set to null, but the vector keeps its length of 4.
  DeleteArrayObjects(list);
  ASSERT_EQ(list.size(), 4u);
  for (Entry* entry : list) EXPECT_EQ(entry, nullptr);
}

TEST(CommonUtils, EnvironmentStrings) {
  // The value itself holds an equals sign and a space, and both must come through unchanged in the
  // NAME=value entry.
  setenv("PVX_TEST_VARIABLE", "a=b c", 1);
  wxArrayString strings;
  strings.Add("first");
  // New entries are appended after what the array already holds, and the return value counts the
  // added ones alone, hence the added + 1 below.
  const size_t added = GetEnvironmentStrings(strings);
  EXPECT_EQ(strings.size(), added + 1);
  EXPECT_EQ(strings[0], "first");
  EXPECT_NE(strings.Index("PVX_TEST_VARIABLE=a=b c"), wxNOT_FOUND);
}

TEST(CommonUtils, ModifierKindsOutsideTheRangeAreNeverDown) {
  // 0 and 4 lie directly beside the valid kinds 1 to 3, so both edges of the range are tested.
  EXPECT_FALSE(IsModifierKeyDown(0));
  EXPECT_FALSE(IsModifierKeyDown(4));
  // Nobody holds a key on the test's own display.
  EXPECT_FALSE(IsModifierKeyDown(1));
  EXPECT_FALSE(IsModifierKeyDown(3));
}

TEST(CommonUtils, LocalIpAddressIsDottedIPv4) {
  wxString address;
  if (!GetLocalIpAddress(&address)) GTEST_SKIP() << "no IPv4 address on this machine";
  unsigned a, b, c, d;
  char tail;
  EXPECT_EQ(sscanf(address.utf8_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail), 4) << address;
  // A null pointer is allowed and just asks whether there is an address.
  EXPECT_TRUE(GetLocalIpAddress(nullptr));
}

TEST(CommonUtils, SelectBaseName) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t");
  wxTextCtrl* text = new wxTextCtrl(frame, wxID_ANY, "/home/u/report.final.txt");
  ASSERT_TRUE(SelectBaseName(text));
  long from = 0, to = 0;
  text->GetSelection(&from, &to);
  // Neither the folder nor the last extension is selected; the earlier dot in "report.final"
  // belongs to the base name.
  EXPECT_EQ(text->GetRange(from, to), "report.final");
  text->SetValue("Makefile");
  SelectBaseName(text);
  text->GetSelection(&from, &to);
  EXPECT_EQ(text->GetRange(from, to), "Makefile");
  EXPECT_FALSE(SelectBaseName(nullptr));
  frame->Destroy();
}

TEST(CommonUtils, JoinFileNames) {
  wxString text;
  Chain several({L"a b", L"c"});
  // With several names, one that contains a space is put in quotes so that the list can be split
  // again.
  EXPECT_EQ(JoinFileNames(VFS_LAYOUT_STAT, several.tree, &text, 1000), 2u);
  EXPECT_EQ(text, "\"a b\" c");

  Chain single({L"a b"});
  // A name on its own is not quoted, even with a space. The old text is replaced, not extended.
  EXPECT_EQ(JoinFileNames(VFS_LAYOUT_STAT, single.tree, &text, 1000), 1u);
  EXPECT_EQ(text, "a b");

  // The length is tested before each name: the last name may pass it.
  Chain many({L"one", L"two", L"three"});
  // After "one" the length is still below 5, so "two" is added and brings it to 7; the test before
  // "three" then stops the loop.
  EXPECT_EQ(JoinFileNames(VFS_LAYOUT_STAT, many.tree, &text, 5), 2u);
  EXPECT_EQ(text, "one two");
  EXPECT_EQ(JoinFileNames(VFS_LAYOUT_STAT, many.tree, nullptr, 0), 0u);
  // A null tree still clears the output, which held "one two" until here.
  EXPECT_EQ(JoinFileNames(VFS_LAYOUT_STAT, nullptr, &text, 100), 0u);
  EXPECT_EQ(text, "");
}

TEST(CommonUtils, MakeNodeChainOfRealFiles) {
  TempDir dir;
  pvx_test::write_file(dir.file("a.txt"), "hello");
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
  wxArrayString names;
  names.Add(wxString::FromUTF8(dir.file("a.txt")));
  names.Add(wxString::FromUTF8(dir.file("missing")));
  // The trailing slash is dropped from the node's name, as the comparison for node 1 shows.
  names.Add(wxString::FromUTF8(dir.file("sub") + "/"));
  vfs_tree* tree = MakeNodeChain(VFS_LAYOUT_STAT, names, wxPATH_NATIVE);
  ASSERT_NE(tree, nullptr);
  // Three names give two nodes: the missing path is skipped without failing the rest.
  ASSERT_EQ(tree->count, 2u);
  const vfs_node* nodes = tree->nodes;
  EXPECT_EQ(wxString(vfs_tree_name(tree, 0)), wxString::FromUTF8(dir.file("a.txt")));
  EXPECT_EQ(nodes[0].st.size, 5u);
  // Links are indices into the nodes array, with -1 for none.
  EXPECT_EQ(nodes[0].next_sibling, 1);
  EXPECT_EQ(nodes[0].parent, -1);
  EXPECT_EQ(nodes[0].first_child, -1);
  EXPECT_EQ(wxString(vfs_tree_name(tree, 1)), wxString::FromUTF8(dir.file("sub")));
  EXPECT_TRUE(vfs_entry_is_dir(VFS_LAYOUT_STAT, &nodes[1]));
  EXPECT_EQ(nodes[1].next_sibling, -1);
  // The tree must be freed before the variable is used again for the second layout.
  vfs_tree_free(&tree);

  // The DOS layout carries the same facts.
  tree = MakeNodeChain(VFS_LAYOUT_DOS, names, wxPATH_NATIVE);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(vfs_entry_size(VFS_LAYOUT_DOS, &tree->nodes[0]), 5u);
  EXPECT_TRUE(vfs_entry_is_dir(VFS_LAYOUT_DOS, &tree->nodes[1]));
  vfs_tree_free(&tree);

  wxArrayString none;
  none.Add(wxString::FromUTF8(dir.file("missing")));
  // When no path exists the result is null and not an empty tree, so there is nothing to free.
  EXPECT_EQ(MakeNodeChain(VFS_LAYOUT_STAT, none, wxPATH_NATIVE), nullptr);
}

TEST(CommonUtils, Base64AgreesWithCoreutils) {
  TempDir dir;
  std::string bytes;
  // Steps of 7 run through all 256 byte values, since 7 and 256 share no factor. 1000 is 333
  // groups of three and one byte over, so the padding is tested too.
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 7 + 3));
  pvx_test::write_file(dir.file("data.bin"), bytes);
  // The -w0 option turns off line wrapping, so the output can be compared as one string.
  std::string expected = RunTool("base64 -w0 '" + dir.file("data.bin") + "'");
  ASSERT_FALSE(expected.empty());

  wxMemoryOutputStream encoded;
  EXPECT_EQ(WriteBase64(bytes.data(), bytes.size(), encoded), expected.size());
  EXPECT_EQ(StreamText(encoded), expected);

  wxMemoryOutputStream decoded;
  EXPECT_EQ(WriteBase64Decoded(wxString::FromAscii(expected.c_str()), decoded), bytes.size());
  EXPECT_EQ(StreamText(decoded), bytes);

  wxMemoryOutputStream nothing;
  // Text that is not base64 must yield 0 and write nothing; the size check below covers this call
  // and the empty input together.
  EXPECT_EQ(WriteBase64Decoded("not base64!", nothing), 0u);
  EXPECT_EQ(WriteBase64(bytes.data(), 0, nothing), 0u);
  EXPECT_EQ(nothing.GetSize(), 0u);
}

TEST(CommonUtils, HexDumpOfAStream) {
  const std::string bytes = "0123456789abcdefXYZ";
  wxMemoryInputStream input(bytes.data(), bytes.size());
  wxMemoryOutputStream output;
  ASSERT_TRUE(WriteHexDump(input, output));
  const std::string text = StreamText(output);
  // Two lines of 16 and 3 bytes, each ended by CR LF.
  size_t lines = 0;
  // Each search resumes two characters on, past the CR LF just found.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 2u) << text;
  // These are the hex codes of "0123"; the next check looks for the same input as readable text.
  EXPECT_NE(text.find("30 31 32 33"), std::string::npos) << text;
  EXPECT_NE(text.find("XYZ"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
