/*
 * Takes text documents through load, edit, save and print under a real wxDocManager. The fixture
 * registers one template that pairs wxTextDocument with a test view, so opening a path makes the
 * manager create both. The view's OnCreate supplies the frame, the text control and the text
 * provider, and a static switch leaves the control out to show what happens without it. The tests
 * compare the bytes on disk with the text in the control and follow the modified flags through
 * each step.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>

#include <memory>

#include "filesystem/fs_test_util.h"
#include "helpers/printpreview.h"
#include "helpers/textdocview.h"
#include "modal_answer.h"
#include "text_provider.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::LinesProvider;
using pvx_test::ModalAnswer;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// The text viewer's shape: a text control in a frame of its own.
class TextCtrlView : public wxTextView {
 public:
  // Succeeds even when no text control is made. A false result would end the creation of the
  // document here, and the case of a document without a control could not be tested.
  bool OnCreate(wxDocument*, long) override {
    frame = new wxFrame(nullptr, wxID_ANY, "text", wxDefaultPosition, wxSize(400, 300));
    SetFrame(frame);
    if (withWindow) {
      wxTextCtrl* text = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition,
                                        wxSize(300, 200), wxTE_MULTILINE);
      m_window = text;
      SetTextProvider(new LinesProvider(text));
    }
    return true;
  }
  // Destroy puts off the deletion of a frame until idle time. The frame pointer is null when
  // OnCreate never ran.
  ~TextCtrlView() override {
    if (frame) frame->Destroy();
  }
  // Asks the view alone: ProcessEventLocally does not pass the event on to other handlers such as
  // the document manager. GetSetEnabled is false when nobody answered, so a command the view does
  // not handle counts as disabled.
  bool IsEnabled(int id) {
    wxUpdateUIEvent event(id);
    ProcessEventLocally(event);
    return event.GetSetEnabled() && event.GetEnabled();
  }
  // Static because the manager creates the view through its class information, which leaves no way
  // to pass an argument.
  static bool withWindow;
  wxFrame* frame = nullptr;
  wxDECLARE_DYNAMIC_CLASS(TextCtrlView);
};
bool TextCtrlView::withWindow = true;
wxIMPLEMENT_DYNAMIC_CLASS(TextCtrlView, wxTextView);

class ListView : public wxListCtrlView {
 public:
  wxDECLARE_DYNAMIC_CLASS(ListView);
};
wxIMPLEMENT_DYNAMIC_CLASS(ListView, wxListCtrlView);

class TextDocView : public ::testing::Test {
 protected:
  void SetUp() override {
    // The switch outlives a single test, so it is set back here before the next one opens a
    // document.
    TextCtrlView::withWindow = true;
    manager = new wxDocManager;
    // The template enters itself in the manager's list and is deleted along with the manager,
    // which is why the pointer is not kept.
    new wxDocTemplate(manager, "Text", "*.txt", "", "txt", "Text", "TextView",
                      CLASSINFO(wxTextDocument), CLASSINFO(TextCtrlView));
  }
  void TearDown() override {
    // Deleting the manager closes the open documents and their views, and the views schedule their
    // frames for destruction. The idle call then really deletes those frames, so none is carried
    // into the next test.
    delete manager;
    wxTheApp->ProcessIdle();
  }
  wxTextDocument* Open(const std::string& path) {
    // The cast relies on the single registered template, which makes wxTextDocument objects. A
    // failed load gives null, which the cast passes through.
    return static_cast<wxTextDocument*>(manager->CreateDocument(path, wxDOC_SILENT));
  }
  static wxTextCtrl* Text(wxTextDocument* document) { return document->GetTextCtrl(); }

  ModalAnswer answer{wxID_NO};
  TempDir dir;
  wxDocManager* manager = nullptr;
};

// The first line end decides: "a\r\nb\nc" is DOS although a bare line feed follows. A carriage
// return as the very last byte counts as Mac, and text without a line end gives the native mode.
TEST(LineEnds, DetectsTheFirstLineEnd) {
  struct Case {
    const char* bytes;
    wxEOL mode;
  } cases[] = {{"a\r\nb\nc", wxEOL_DOS}, {"a\nb\r\n", wxEOL_UNIX}, {"a\rb", wxEOL_MAC},
               {"a\r", wxEOL_MAC},       {"abc", wxEOL_NATIVE},    {"", wxEOL_NATIVE}};
  for (const Case& c : cases)
    EXPECT_EQ(DetectLineEnds(c.bytes, strlen(c.bytes)), c.mode) << c.bytes;
}

TEST_F(TextDocView, RoundTripsKeepTheTextAndItsLineEnds) {
  struct Case {
    const char* file;
    const char* shown;
  } cases[] = {
      {"one\ntwo\nlast", "one\ntwo\nlast"},  // no final line end: none is added
      {"one\ntwo\n", "one\ntwo\n"},          // a final line end stays
      {"dos\r\nlines\r\n", "dos\nlines\n"},  // CRLF is shown as single breaks
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("t.txt");
    write_file(path, c.file);
    wxTextDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Text(document)->GetValue(), c.shown);
    EXPECT_FALSE(document->IsModified()) << "loading is no edit";
    // wxDocument::Save returns true without writing when a saved document is unmodified. Without
    // this mark the file would keep its old bytes and the comparison below would prove nothing.
    document->Modify(true);
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(read_file(path), c.file);
    // The next round uses the same path, so this document has to be gone before it is opened
    // again.
    manager->CloseDocument(document, true);
  }
}

TEST_F(TextDocView, EditsMarkTheDocumentAndTheUserMayChooseOtherLineEnds) {
  std::string path = dir.file("e.txt");
  write_file(path, "a\r\nb");
  wxTextDocument* document = Open(path);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetLineEnds(), wxEOL_DOS);
  Text(document)->AppendText("c");
  EXPECT_TRUE(document->IsModified());
  ASSERT_TRUE(document->Save());
  EXPECT_EQ(read_file(path), "a\r\nbc");
  EXPECT_FALSE(document->IsModified());
  // Saving clears two flags, the document's and the control's own; a control still marked as
  // modified would contradict the saved document.
  EXPECT_FALSE(Text(document)->IsModified());

  // Without the watch, typing no longer marks the document.
  ConnectTextChanged(document->GetFirstView(), false);
  Text(document)->AppendText("!");
  EXPECT_FALSE(document->IsModified());
  ConnectTextChanged(document->GetFirstView(), true);
  // The control holds "a\nbc!" at this point, so positions 4 to 5 are the exclamation mark.
  // Removing it marks the document again and restores the text that the later comparison builds
  // on.
  Text(document)->Remove(4, 5);
  EXPECT_TRUE(document->IsModified());

  // The chosen mode applies to the whole file: the break that was loaded as CRLF is written as a
  // line feed too, not just the one added next.
  document->SetLineEnds(wxEOL_UNIX);
  Text(document)->AppendText("\nd");
  ASSERT_TRUE(document->Save());
  EXPECT_EQ(read_file(path), "a\nbc\nd");

  // A new document writes the platform's line ends.
  wxTextDocument* fresh =
      static_cast<wxTextDocument*>(manager->CreateDocument(wxString(), wxDOC_NEW));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetLineEnds(), wxEOL_NATIVE);
  // ChangeValue sends no change event, unlike SetValue. OnSaveDocument is called directly because
  // Save would ask for a file name, which a new document does not have.
  Text(fresh)->ChangeValue("x\ny");
  ASSERT_TRUE(fresh->OnSaveDocument(dir.file("new.txt")));
  EXPECT_EQ(read_file(dir.file("new.txt")), "x\ny");
}

TEST_F(TextDocView, WithoutATextControlNothingIsReadOrWritten) {
  TextCtrlView::withWindow = false;
  std::string path = dir.file("n.txt");
  write_file(path, "kept");
  // Loading needs a control to fill, so the open fails and gives null. The tests below therefore
  // use a new document, which has nothing to load.
  EXPECT_EQ(Open(path), nullptr);
  wxTextDocument* document =
      static_cast<wxTextDocument*>(manager->CreateDocument(wxString(), wxDOC_NEW));
  ASSERT_NE(document, nullptr);
  wxMemoryOutputStream out;
  EXPECT_FALSE(document->SaveToStream(out));
  // The refusal has to come before the file is opened for writing; otherwise "kept" would already
  // be cut to nothing.
  EXPECT_FALSE(document->OnSaveDocument(path));
  EXPECT_EQ(read_file(path), "kept");
  // Print and preview need a window.
  TextCtrlView* view = static_cast<TextCtrlView*>(document->GetFirstView());
  EXPECT_FALSE(view->IsEnabled(wxID_PRINT));
  EXPECT_FALSE(view->IsEnabled(wxID_PREVIEW));
  EXPECT_EQ(view->OnCreatePrintout(), nullptr);
}

TEST_F(TextDocView, ViewsCreateTheirPrintouts) {
  std::string path = dir.file("p.txt");
  write_file(path, "1\n2\n3");
  wxTextDocument* document = Open(path);
  ASSERT_NE(document, nullptr);
  TextCtrlView* view = static_cast<TextCtrlView*>(document->GetFirstView());
  EXPECT_TRUE(view->IsEnabled(wxID_PRINT));
  EXPECT_TRUE(view->IsEnabled(wxID_PREVIEW));
  std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
  ASSERT_NE(printout, nullptr);
  EXPECT_EQ(printout->GetTitle(), wxString(path));  // no title: the file name
  int minPage, maxPage, from, to;
  printout->GetPageInfo(&minPage, &maxPage, &from, &to);
  // The default of wxPrintout reports a far larger last page, so 1 shows that this printout gives
  // its own range: three short lines fit on one page.
  EXPECT_EQ(maxPage, 1);

  ListView list;
  // A list view with no window has nothing to print and returns null rather than an empty
  // printout.
  EXPECT_EQ(list.OnCreatePrintout(), nullptr);
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "list");
  list.SetWindow(new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT));
  list.SetDocument(document);
  std::unique_ptr<wxPrintout> rows(list.OnCreatePrintout());
  EXPECT_NE(rows, nullptr);
  // SetDocument entered this stack object in the document's list of views, so it is taken out
  // before it goes out of scope. The document stays open because its text view is still there;
  // wxDocument closes itself when the last view is removed.
  document->RemoveView(&list);
  frame->Destroy();
}

}  // namespace
