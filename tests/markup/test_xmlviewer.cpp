// The XML viewer's window over real files: the tree shows every element
// with its text and attributes, every branch open; the source is decoded as
// the file declares and a save writes it back byte for byte in that
// encoding with its mark (files made by iconv); an edit marks the document
// modified at once and the tree follows after the quiet second; a source
// that does not parse empties the tree and is saved as typed; a text the
// encoding cannot hold is refused with nothing written; Read Only toggles.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/wfstream.h>

#include "filesystem/fs_test_util.h"
#include "helpers/event_pump.h"
#include "helpers/modal_answer.h"
#include "helpers/native_dialog_answer.h"
#include "helpers/wx_test_app.h"
#include "markup/texteditor.h"
#include "markup/xmlcanvas.h"
#include "markup/xmlviewer.h"
#include "support/program_xrc.h"

PVX_WX_TEST_APP();

namespace {

class XmlViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_EQ("", pvx_test::LoadProgramXrc({"listmenus", "markup"}));
    manager_ = new wxDocManager;
    RegisterXmlDocTemplate(manager_);
    frame_ = new wxFrame(nullptr, wxID_ANY, "xml", wxDefaultPosition, wxSize(900, 600));
    panel_ = new wxPanel(frame_);
    panel_->SetSizer(new wxBoxSizer(wxVERTICAL));
  }
  void TearDown() override {
    frame_->Destroy();
    wxTheApp->ProcessPendingEvents();
    delete manager_;
    // Selecting the source puts it in the display's primary selection; the
    // toolkit keeps that copy until its clipboard goes, after the leak check.
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
  }

  // A viewer over the file, placed as the two-pane part places one.
  XmlViewer* Show(const std::string& path, int readOnly = 0) {
    auto stream = std::make_unique<wxFileInputStream>(wxString::FromUTF8(path));
    auto model = std::make_unique<XmlModel>();
    if (!model->Load(path, *stream)) return nullptr;
    auto* viewer = new XmlViewer(std::move(model));
    if (!viewer->Create(panel_, -1)) return nullptr;
    panel_->GetSizer()->Add(viewer, 1, wxEXPAND);
    std::unique_ptr<wxInputStream> owned(stream.release());
    if (!LoadMarkupViewerDocument(viewer, wxString::FromUTF8(path), owned, nullptr)) return nullptr;
    if (viewer->CreateKeyBar() != 1) return nullptr;
    viewer->GetControllerDocument()->SetReadonly(readOnly);
    frame_->Show();
    panel_->Layout();
    wxTheApp->ProcessPendingEvents();
    return viewer;
  }

  static XmlCanvas* Tree(XmlViewer* viewer) {
    return dynamic_cast<XmlCanvas*>(viewer->GetCanvas());
  }

  static std::vector<std::string> Captions(wxTreeCtrl* tree) {
    std::vector<std::string> out;
    std::vector<std::pair<wxTreeItemId, int>> stack;
    if (tree->GetRootItem().IsOk()) stack.push_back({tree->GetRootItem(), 0});
    while (!stack.empty()) {
      auto [item, depth] = stack.back();
      stack.pop_back();
      out.push_back(std::string(depth * 2, ' ') + tree->GetItemText(item).utf8_string() +
                    (tree->ItemHasChildren(item) && !tree->IsExpanded(item) ? " (closed)" : ""));
      std::vector<wxTreeItemId> children;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk();
           c = tree->GetNextChild(item, cookie))
        children.push_back(c);
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        stack.push_back({*it, depth + 1});
    }
    return out;
  }

  // Types as the user does: at the caret, through the control.
  static void Type(TextEditor* editor, const wxString& text) {
    editor->SetFocus();
    editor->AddText(text);
  }

  pvx_test::TempDir dir_;
  wxDocManager* manager_ = nullptr;
  wxFrame* frame_ = nullptr;
  wxPanel* panel_ = nullptr;
};

TEST_F(XmlViewerTest, TheTreeShowsEveryElementWithTextAndAttributesAllOpen) {
  const std::string path = dir_.file("doc.xml");
  pvx_test::write_file(path,
                       "<?xml version=\"1.0\"?>\n<catalog kind=\"books\">\n"
                       "  <book id=\"b1\" lang=\"en\"><title>Tom &amp; \"Jerry\"</title>"
                       "<note><![CDATA[raw <text>]]></note></book>\n"
                       "  <!-- no item -->\n  <shelf>\n    <book id=\"b2\"/>\n  </shelf>\n"
                       "</catalog>\n");
  XmlViewer* viewer = Show(path);
  ASSERT_TRUE(viewer);
  const std::vector<std::string> expected = {
      "catalog kind=\"books\"",
      "  book id=\"b1\" lang=\"en\"",
      "    title=\"Tom & \"Jerry\"\"",
      "    note=\"raw <text>\"",
      "  shelf",
      "    book id=\"b2\"",
  };
  EXPECT_EQ(expected, Captions(Tree(viewer)));
  EXPECT_EQ("Reloaded", viewer->GetLastStatus());
  // Right after opening the source has the focus with its whole text
  // selected.
  TextEditor* editor = viewer->GetEditor();
  EXPECT_EQ(0, editor->GetSelectionStart());
  EXPECT_EQ(editor->GetLength(), editor->GetSelectionEnd());
  EXPECT_FALSE(viewer->GetControllerDocument()->IsModified());
}

TEST_F(XmlViewerTest, EncodingsMadeByIconvRoundTripByteForByte) {
  ASSERT_TRUE(pvx_test::have_tool("iconv"));
  struct Case {
    const char* name;
    const char* encoding;  // iconv's name for the bytes
    std::string declaration;
    bool mark;  // iconv writes the UTF-16 mark itself
  } cases[] = {
      {"plain.xml", "UTF-8", "", false},
      {"latin1.xml", "ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n", false},
      {"cp1251.xml", "WINDOWS-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n", false},
      {"utf16.xml", "UTF-16LE", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", true},
      {"utf8bom.xml", "UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool cyrillic = std::string(c.encoding) == "WINDOWS-1251";
    const std::string body = c.declaration + (cyrillic ? "<a t=\"\xD0\x96\">\xD0\xB6\xD0\xB8</a>\n"
                                                       : "<a t=\"\xC3\xA9\">\xC3\xA0 la</a>\r\n");
    const std::string source = dir_.file(std::string(c.name) + ".utf8");
    pvx_test::write_file(source, body);
    const std::string path = dir_.file(c.name);
    std::string command = "iconv -f UTF-8 -t " + std::string(c.encoding) + " " +
                          pvx_test::shell_quote(source) + " > " + pvx_test::shell_quote(path);
    if (c.mark && std::string(c.encoding) == "UTF-16LE")
      command = "{ printf '\\377\\376'; " + command.substr(0, command.find(" > ")) + "; } > " +
                pvx_test::shell_quote(path);
    else if (c.mark)
      command = "{ printf '\\357\\273\\277'; cat " + pvx_test::shell_quote(source) + "; } > " +
                pvx_test::shell_quote(path);
    ASSERT_EQ(0, pvx_test::system_bounded(command));
    const std::string original = pvx_test::read_file(path);
    XmlViewer* viewer = Show(path);
    ASSERT_TRUE(viewer);
    // The mark never shows in the source; the text is what the file says.
    EXPECT_EQ(wxString::FromUTF8(body), viewer->GetEditor()->GetText());
    ASSERT_TRUE(viewer->GetControllerDocument()->OnSaveDocument(wxString::FromUTF8(path)));
    EXPECT_EQ(original, pvx_test::read_file(path));
    viewer->Destroy();
  }
}

TEST_F(XmlViewerTest, AnEditMarksTheDocumentAtOnceAndTheTreeFollowsAfterTheQuietSecond) {
  const std::string path = dir_.file("edit.xml");
  pvx_test::write_file(path, "<root><a/></root>");
  XmlViewer* viewer = Show(path);
  ASSERT_TRUE(viewer);
  TextEditor* editor = viewer->GetEditor();
  editor->GotoPos(6);  // after "<root>"
  Type(editor, "<b x=\"1\"/>");
  EXPECT_TRUE(viewer->GetControllerDocument()->IsModified());
  EXPECT_EQ("Ready", viewer->GetLastStatus());
  EXPECT_EQ((std::vector<std::string>{"root", "  a"}), Captions(Tree(viewer)));
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return Captions(Tree(viewer)).size() == 3; }));
  EXPECT_EQ((std::vector<std::string>{"root", "  b x=\"1\"", "  a"}), Captions(Tree(viewer)));
  EXPECT_EQ("Reloaded", viewer->GetLastStatus());
  // Saving writes what is in the editor.
  ASSERT_TRUE(viewer->GetControllerDocument()->Save());
  EXPECT_EQ("<root><b x=\"1\"/><a/></root>", pvx_test::read_file(path));
  EXPECT_FALSE(viewer->GetControllerDocument()->IsModified());
}

TEST_F(XmlViewerTest, ASourceThatNoLongerParsesEmptiesTheTreeAndIsSavedAsTyped) {
  const std::string path = dir_.file("broken.xml");
  pvx_test::write_file(path, "<root><a/></root>\n");
  XmlViewer* viewer = Show(path);
  ASSERT_TRUE(viewer);
  TextEditor* editor = viewer->GetEditor();
  editor->GotoPos(6);
  Type(editor, "<open>");
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return viewer->GetLastStatus() == "Syntax error"; }));
  EXPECT_TRUE(Captions(Tree(viewer)).empty());
  // The editor keeps the user's text; the model the last one that parsed.
  EXPECT_EQ("<root><open><a/></root>\n", editor->GetText());
  EXPECT_EQ("<root><a/></root>\n", viewer->GetXmlModel()->GetText());
  ASSERT_TRUE(viewer->GetControllerDocument()->Save());
  EXPECT_EQ("<root><open><a/></root>\n", pvx_test::read_file(path));
}

TEST_F(XmlViewerTest, TextTheFileEncodingCannotHoldIsRefusedWithTheFileUnchanged) {
  const std::string path = dir_.file("latin.xml");
  const std::string original = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>";
  pvx_test::write_file(path, original);
  XmlViewer* viewer = Show(path);
  ASSERT_TRUE(viewer);
  TextEditor* editor = viewer->GetEditor();
  editor->GotoPos(editor->GetLength() - 4);
  Type(editor, wxString::FromUTF8("\xD0\x96"));
  pvx_test::ModalAnswer answer(wxID_OK);
  EXPECT_FALSE(viewer->GetControllerDocument()->Save());
  EXPECT_EQ(1, answer.count);
  EXPECT_NE(wxNOT_FOUND, answer.lastMessage.Find("cannot store"));
  EXPECT_NE(wxNOT_FOUND, viewer->GetControllerDocument()->GetLastSaveError().Find("ISO-8859-1"));
  EXPECT_EQ(original, pvx_test::read_file(path));
  EXPECT_TRUE(viewer->GetControllerDocument()->IsModified());
  viewer->GetControllerDocument()->Modify(false);
}

TEST_F(XmlViewerTest, ReadOnlyTogglesEditingAndTheViewModeStartsReadOnly) {
  const std::string path = dir_.file("ro.xml");
  pvx_test::write_file(path, "<root/>");
  XmlViewer* viewer = Show(path, 1);
  ASSERT_TRUE(viewer);
  EXPECT_TRUE(viewer->GetEditor()->GetReadOnly());
  wxCommandEvent toggle(wxEVT_MENU, wxXmlResource::GetXRCID("readonly"));
  viewer->GetEventHandler()->ProcessEvent(toggle);
  EXPECT_EQ(0, viewer->GetControllerDocument()->GetReadonly());
  EXPECT_FALSE(viewer->GetEditor()->GetReadOnly());
  viewer->GetEventHandler()->ProcessEvent(toggle);
  EXPECT_EQ(1, viewer->GetControllerDocument()->GetReadonly());
  EXPECT_TRUE(viewer->GetEditor()->GetReadOnly());
  // Properties name the encoding and the mark.
  wxArrayString lines;
  viewer->AddPropertyLines(lines);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("Encoding:\tUTF-8", lines[0]);
  EXPECT_EQ("BOM:\tNo", lines[1]);
}

TEST_F(XmlViewerTest, SaveAsAddsTheDefaultExtension) {
  const std::string path = dir_.file("orig.xml");
  pvx_test::write_file(path, "<root/>");
  XmlViewer* viewer = Show(path);
  ASSERT_TRUE(viewer);
  const wxString target = wxString::FromUTF8(dir_.file("copy"));
  // Cancelling the dialog saves nothing.
  {
    pvx_test::DialogAnswer cancel(wxID_CANCEL);
    EXPECT_FALSE(viewer->GetControllerDocument()->SaveAs());
    EXPECT_EQ(1, cancel.count);
  }
  ASSERT_TRUE(viewer->GetControllerDocument()->SaveAsPath(target));
  EXPECT_EQ("<root/>", pvx_test::read_file(dir_.file("copy.xml")));
  EXPECT_EQ(target + ".xml", viewer->GetControllerDocument()->GetFilename())
      << viewer->GetControllerDocument()->GetFilename();
}

// A library too large to open whole: the root's shelves fit the budget of
// items, but not every shelf's book; the last shelf's book holds a chain of
// elements.
std::string LargeLibrary(int shelves) {
  std::string bytes = "<?xml version=\"1.0\"?>\n<library>\n";
  for (int i = 0; i < shelves; ++i) {
    bytes += "  <shelf n=\"" + std::to_string(i) + "\"><book><title>t" + std::to_string(i) +
             "</title></book>";
    if (i == shelves - 1)
      bytes += "<book><part><chapter><deep at=\"end\">here</deep></chapter></part></book>";
    bytes += "</shelf>\n";
  }
  return bytes + "</library>\n";
}

wxTreeItemId ChildByCaption(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxString& caption) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk();
       c = tree->GetNextChild(parent, cookie))
    if (tree->GetItemText(c) == caption) return c;
  return wxTreeItemId();
}

TEST_F(XmlViewerTest, AHugeDocumentOpensTheLevelsThatFitAndABranchGetsItsItemsWhenOpened) {
  constexpr int kShelves = 3000;
  const std::string path = dir_.file("library.xml");
  pvx_test::write_file(path, LargeLibrary(kShelves));
  XmlViewer* viewer = Show(path);
  ASSERT_TRUE(viewer);
  XmlCanvas* tree = Tree(viewer);
  const wxTreeItemId root = tree->GetRootItem();
  ASSERT_TRUE(root.IsOk());
  EXPECT_TRUE(tree->IsExpanded(root));
  EXPECT_EQ(size_t(kShelves), tree->GetChildrenCount(root, false));
  EXPECT_LE(tree->GetCount(), kXmlOpenItems);
  // The first shelves are open; the last one has its button and no items.
  const wxTreeItemId first = ChildByCaption(tree, root, "shelf n=\"0\"");
  ASSERT_TRUE(first.IsOk());
  EXPECT_TRUE(tree->IsExpanded(first));
  const wxTreeItemId last =
      ChildByCaption(tree, root, wxString::Format("shelf n=\"%d\"", kShelves - 1));
  ASSERT_TRUE(last.IsOk());
  EXPECT_FALSE(tree->IsExpanded(last));
  EXPECT_TRUE(tree->ItemHasChildren(last));
  EXPECT_EQ(0u, tree->GetChildrenCount(last, false));
  // Opened, it gets its two books, each with its button.
  tree->Expand(last);
  EXPECT_TRUE(tree->IsExpanded(last));
  ASSERT_EQ(2u, tree->GetChildrenCount(last, false));
  wxTreeItemIdValue cookie;
  const wxTreeItemId book = tree->GetFirstChild(last, cookie);
  EXPECT_EQ("book", tree->GetItemText(book));
  EXPECT_TRUE(tree->ItemHasChildren(book));
  // Expand All (the context menu's) reaches every element.
  tree->ExpandAll();
  EXPECT_EQ(size_t(1 + kShelves * 3 + 4), tree->GetCount());
  EXPECT_EQ("deep=\"here\" at=\"end\"", tree->GetItemText(tree->GetLastChild(tree->GetLastChild(
                                            tree->GetLastChild(tree->GetLastChild(last))))));
}

TEST_F(XmlViewerTest, TheCaretSelectsItsElementOpeningThePathAndAnItemShowsItsSource) {
  constexpr int kShelves = 3000;
  const std::string bytes = LargeLibrary(kShelves);
  const std::string path = dir_.file("library.xml");
  pvx_test::write_file(path, bytes);
  XmlViewer* viewer = Show(path);
  ASSERT_TRUE(viewer);
  XmlCanvas* tree = Tree(viewer);
  TextEditor* editor = viewer->GetEditor();
  // Into the text of the deepest element, far inside a closed shelf.
  editor->GotoPos(int(bytes.find(">here<")) + 2);
  ASSERT_TRUE(pvx_test::PumpUntil([&] {
    return tree->GetSelection().IsOk() &&
           tree->GetItemText(tree->GetSelection()) == "deep=\"here\" at=\"end\"";
  }));
  for (wxTreeItemId up = tree->GetItemParent(tree->GetSelection()); up.IsOk();
       up = tree->GetItemParent(up))
    EXPECT_TRUE(tree->IsExpanded(up)) << tree->GetItemText(up);
  EXPECT_TRUE(tree->IsVisible(tree->GetSelection()));
  // Onto a shelf's start tag, then between two shelves: the shelf, then
  // the root.
  editor->GotoPos(int(bytes.find("<shelf n=\"7\"")) + 3);
  ASSERT_TRUE(pvx_test::PumpUntil(
      [&] { return tree->GetItemText(tree->GetSelection()) == "shelf n=\"7\""; }));
  editor->GotoPos(int(bytes.find("\n  <shelf n=\"8\"")));
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return tree->GetSelection() == tree->GetRootItem(); }));
  // After the root no element holds the caret: the selection stays.
  tree->FollowSourcePosition(editor->GetLength());
  EXPECT_EQ(tree->GetRootItem(), tree->GetSelection());

  // The other way: selecting an item selects its start tag in the source,
  // the caret at its "<", and the focus stays in the tree.
  tree->SetFocus();
  int updates = 0;
  editor->Bind(wxEVT_STC_UPDATEUI, [&](wxStyledTextEvent& event) {
    ++updates;
    event.Skip();
  });
  const wxTreeItemId shelf = ChildByCaption(tree, tree->GetRootItem(), "shelf n=\"42\"");
  ASSERT_TRUE(shelf.IsOk());
  tree->SelectItem(shelf);
  const int start = int(bytes.find("<shelf n=\"42\">"));
  EXPECT_EQ(start, editor->GetCurrentPos());
  EXPECT_EQ(start + int(strlen("<shelf n=\"42\">")), editor->GetAnchor());
  // The caret's move comes back from the source and changes nothing.
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return updates > 0; }));
  EXPECT_EQ(shelf, tree->GetSelection());
  EXPECT_EQ(tree, wxWindow::FindFocus());
  // With the tree focused, the Edit menu's commands the tree has no use
  // for end there (they once went round between tree and window without
  // end) and leave the source alone.
  const wxString before = editor->GetText();
  for (int id : {wxID_PASTE, wxID_CUT, wxID_CLEAR, wxID_UNDO}) {
    wxUpdateUIEvent update(id);
    update.SetEventObject(viewer);
    viewer->GetEventHandler()->ProcessEvent(update);
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(viewer);
    viewer->GetEventHandler()->ProcessEvent(command);
  }
  EXPECT_EQ(before, editor->GetText());
  EXPECT_FALSE(viewer->GetControllerDocument()->IsModified());
}

TEST_F(XmlViewerTest, TheSourcePlacesHoldInEveryEncodingAndAfterAnEdit) {
  ASSERT_TRUE(pvx_test::have_tool("iconv"));
  // Characters of two and three UTF-8 bytes before the element, in files
  // whose bytes count them otherwise.
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"ENC\"?>\n<a t=\"\xC3\xA9\xC3\xA9\">\xC3\xA0 la "
      "<b>x</b><c k=\"v\"/></a>\n";
  struct Case {
    const char* name;
    const char* encoding;
    const char* declared;
  } cases[] = {
      {"latin1.xml", "ISO-8859-1", "ISO-8859-1"},
      {"utf16.xml", "UTF-16", "UTF-16"},
      {"utf8.xml", "UTF-8", "UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = body;
    text.replace(text.find("ENC"), 3, c.declared);
    const std::string source = dir_.file(std::string(c.name) + ".utf8");
    pvx_test::write_file(source, text);
    const std::string path = dir_.file(c.name);
    ASSERT_EQ(0, pvx_test::system_bounded("iconv -f UTF-8 -t " + std::string(c.encoding) + " " +
                                          pvx_test::shell_quote(source) + " > " +
                                          pvx_test::shell_quote(path)));
    XmlViewer* viewer = Show(path);
    ASSERT_TRUE(viewer);
    XmlCanvas* tree = Tree(viewer);
    TextEditor* editor = viewer->GetEditor();
    const wxTreeItemId c_item = ChildByCaption(tree, tree->GetRootItem(), "c k=\"v\"");
    ASSERT_TRUE(c_item.IsOk());
    tree->SelectItem(c_item);
    EXPECT_EQ("<c k=\"v\"/>", editor->GetSelectedText());
    editor->GotoPos(int(text.find("x</b>")));
    ASSERT_TRUE(
        pvx_test::PumpUntil([&] { return tree->GetItemText(tree->GetSelection()) == "b=\"x\""; }));
    // An edit before the elements moves them; once the tree follows, the
    // caret's element is selected again and an item shows its new place.
    editor->GotoPos(int(text.find("<b>")));
    Type(editor, wxString::FromUTF8("<\xC3\xA9>\xC3\xBC</\xC3\xA9>"));
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return viewer->GetLastStatus() != "Ready"; }));
    ASSERT_EQ("Reloaded", viewer->GetLastStatus()) << viewer->GetXmlModel()->GetLastError();
    ASSERT_TRUE(tree->GetSelection().IsOk());
    EXPECT_EQ("b=\"x\"", tree->GetItemText(tree->GetSelection()));
    const wxTreeItemId moved = ChildByCaption(tree, tree->GetRootItem(), "c k=\"v\"");
    tree->SelectItem(moved);
    EXPECT_EQ("<c k=\"v\"/>", editor->GetSelectedText());
    viewer->GetControllerDocument()->Modify(false);
    viewer->Destroy();
  }
}

}  // namespace
