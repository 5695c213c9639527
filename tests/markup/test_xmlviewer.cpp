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

  static XmlCanvas* Tree(XmlViewer* viewer) { return dynamic_cast<XmlCanvas*>(viewer->GetCanvas()); }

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
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, depth + 1});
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

}  // namespace
