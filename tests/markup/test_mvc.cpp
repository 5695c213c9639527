// The markup layer over a model that accepts only texts starting with "<":
// a change travels from the source editor through the model to the canvas,
// the editor keeps what was typed when it does not parse, a save writes the
// typed text in the file's encoding, the delayed change waits for a quiet
// second, a reload from the model leaves no undo history and no
// modification, and the encodings round-trip.
#include <gtest/gtest.h>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/time.h>

#include <string>
#include <vector>

#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "markup/mvc.h"
#include "markup/texteditor.h"

// Each test runs a live controller with its editor and a recording canvas inside a shown frame,
// and feeds it through a model whose accept rule is one character. The fixture builds the panes
// first, then gives the controller its model and the text "<a/>", which later checks take as the
// last accepted text. Edits go down through UpdateModel or the delayed change handler, and results
// come back as UpdateFromModel calls and status texts, which the canvas and controller record. The
// encoding tests at the end need no window.
PVX_WX_TEST_APP();

namespace {

// Takes the place of a parser: "<x>" passes although it is never closed, while "broken <b>" and an
// empty text fail. Tests can therefore choose success or failure by the first character alone.
class AngleModel : public TextModel {
 public:
  explicit AngleModel(const wxString& encoding = "UTF-8", int bom = 0)
      : m_encoding(encoding), m_bom(bom) {}
  bool Load(const wxString&, wxInputStream&) override { return false; }
  wxString GetEncoding() const override { return m_encoding; }
  int GetBOMKind() const override { return m_bom; }
  bool SetText(const wxString& text) override {
    // Returning before the base call leaves the stored text as it was, so a refused change still
    // reads back as the last accepted one.
    if (!text.StartsWith("<")) return false;
    return TextModel::SetText(text);
  }

 private:
  wxString m_encoding;
  int m_bom;
};

// The arguments of one UpdateFromModel call. The sender is null when no view started the change,
// and is kept only for comparison.
struct Notice {
  bool ok;
  ViewBase* sender;
};

class RecordingCanvas : public wxPanel, public ViewBase {
 public:
  RecordingCanvas(wxWindow* parent, ControllerBase* controller)
      : wxPanel(parent), ViewBase(controller) {}
  wxWindow* GetWindow() override { return this; }
  void UpdateFromModel(bool ok, ViewBase* sender) override {
    notices.push_back({ok, sender});
    // A failure leaves the previous text in place, so shown is the last text announced as good.
    // The static cast needs the controller's model to be a TextModel.
    if (ok) shown = static_cast<TextModel*>(GetController()->GetModel())->GetText();
  }
  // Grows for the life of the fixture, so a test that counts notices clears it first.
  std::vector<Notice> notices;
  wxString shown;
};

class TestController : public TextController {
 public:
  wxWindow* CreateCanvas() override {
    // The host window owns the panel as its parent; the canvas member only borrows it.
    canvas = new RecordingCanvas(m_host, this);
    return canvas;
  }
  TextEditor* CreateEditor() override {
    auto* editor = new XmlEditor(this);
    // Until Create succeeds no parent owns the editor, so the failure path deletes it here.
    // Afterwards the host does, and only then is m_editor set.
    if (!editor->Create(m_host, wxID_ANY)) {
      delete editor;
      return nullptr;
    }
    m_editor = editor;
    return editor;
  }
  void SetStatusText(const wxString& text) override { status.push_back(text); }
  RecordingCanvas* canvas = nullptr;
  std::vector<wxString> status;
};

class MvcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "markup", wxDefaultPosition, wxSize(800, 500));
    host_ = new wxPanel(frame_);
    controller_ = std::make_unique<TestController>();
    ASSERT_TRUE(controller_->Create(host_));
    controller_->SetModel(std::make_unique<AngleModel>());
    controller_->GetTextModel()->SetText("<a/>");
    frame_->Show();
    // The editor's notifications start at its first idle time.
    pvx_test::PumpUntil([&] { return editor()->GetModEventMask() != 0; });
  }
  void TearDown() override {
    // The controller goes while its host and panes still exist. After a test that has already
    // reset it, this does nothing.
    controller_.reset();
    frame_->Destroy();
    // Destroy only queues a top-level window for deletion; processing pending events is what
    // deletes it before the next test.
    wxTheApp->ProcessPendingEvents();
  }
  TextEditor* editor() { return controller_->GetEditor(); }

  wxFrame* frame_ = nullptr;
  wxPanel* host_ = nullptr;
  std::unique_ptr<TestController> controller_;
};

std::string Bytes(wxMemoryOutputStream& out) {
  const wxStreamBuffer* buffer = out.GetOutputStreamBuffer();
  // The length comes from the stream, since the buffer may be larger than what was written and has
  // no terminator.
  return std::string(static_cast<const char*>(buffer->GetBufferStart()),
                     static_cast<size_t>(out.GetLength()));
}

TEST_F(MvcTest, PanesStandCanvasFirstWithTheirCaptionsWithoutToolBar) {
  wxAuiManager& aui = controller_->GetAuiManager();
  // GetPane returns a null pane for an unknown name, so IsOk is the test for existence.
  EXPECT_FALSE(aui.GetPane("tb1").IsOk());
  ASSERT_TRUE(aui.GetPane("view").IsOk());
  ASSERT_TRUE(aui.GetPane("editor").IsOk());
  EXPECT_EQ("Preview", aui.GetPane("view").caption);
  EXPECT_EQ("Editor", aui.GetPane("editor").caption);
  EXPECT_EQ(0, aui.GetPane("view").dock_pos);
  EXPECT_EQ(1, aui.GetPane("editor").dock_pos);
  ASSERT_EQ(2u, controller_->GetViews().size());
  EXPECT_EQ(controller_->canvas, controller_->GetViews()[0]);
  EXPECT_EQ(editor(), controller_->GetViews()[1]);
}

TEST_F(MvcTest, ModelReachingTheViewsReloadsTheEditorUnmodifiedWithoutUndo) {
  editor()->AppendText("typed");
  ASSERT_TRUE(editor()->CanUndo());
  // A null sender marks the change as coming from the model, so the editor is reloaded too instead
  // of being spared as the source.
  controller_->NotifyViews(true, nullptr);
  EXPECT_EQ("<a/>", editor()->GetText());
  EXPECT_FALSE(editor()->IsModified());
  EXPECT_FALSE(editor()->CanUndo());
  EXPECT_EQ("<a/>", controller_->canvas->shown);
}

TEST_F(MvcTest, TextThatStopsParsingStaysAsTypedAndIsWhatASaveWrites) {
  controller_->NotifyViews(true, nullptr);
  controller_->canvas->notices.clear();
  editor()->SetText("broken <b>");
  EXPECT_FALSE(controller_->UpdateModel(editor()->GetText(), editor()));
  // The canvas heard of the failure; the editor kept the user's text.
  ASSERT_EQ(1u, controller_->canvas->notices.size());
  EXPECT_FALSE(controller_->canvas->notices[0].ok);
  EXPECT_EQ(editor(), controller_->canvas->notices[0].sender);
  EXPECT_EQ("broken <b>", editor()->GetText());
  EXPECT_EQ("<a/>", controller_->GetTextModel()->GetText());
  EXPECT_FALSE(controller_->IsSourceInModel());
  // A save never writes the last text that parsed in place of the typed one.
  wxMemoryOutputStream out;
  ASSERT_TRUE(controller_->SaveSource(out));
  EXPECT_EQ("broken <b>", Bytes(out));
  // Mended again: the canvas is back, the editor untouched.
  editor()->SetText("<c/>");
  EXPECT_TRUE(controller_->UpdateModel(editor()->GetText(), editor()));
  EXPECT_TRUE(controller_->canvas->notices.back().ok);
  EXPECT_EQ("<c/>", controller_->canvas->shown);
  EXPECT_TRUE(controller_->IsSourceInModel());
}

TEST_F(MvcTest, ATypedChangeIsAnnouncedAtOnceAndReachesTheModelAfterAQuietSecond) {
  int updates = 0;
  editor()->Bind(wxEVT_TEXT, [&](wxCommandEvent& event) {
    ++updates;
    // Without Skip the event would end here and never reach handlers bound earlier.
    event.Skip();
  });
  const wxLongLong start = wxGetLocalTimeMillis();
  editor()->SetEditable(true);
  editor()->ClearAll();
  editor()->AddText("<x>");
  // ClearAll may raise an event of its own besides AddText, hence no exact count.
  EXPECT_GE(updates, 1);
  ASSERT_FALSE(controller_->status.empty());
  EXPECT_EQ("Ready", controller_->status.back());
  EXPECT_EQ("<a/>", controller_->GetTextModel()->GetText());
  // More typing within the second postpones the hand-over.
  pvx_test::PumpFor(500);
  editor()->AddText("</x>");
  const wxLongLong last = wxGetLocalTimeMillis();
  EXPECT_EQ("<a/>", controller_->GetTextModel()->GetText());
  ASSERT_TRUE(
      pvx_test::PumpUntil([&] { return controller_->GetTextModel()->GetText() == "<x></x>"; }));
  // Measured from the second edit: a timer left running from the first would fire about 500 ms too
  // early and fail here.
  EXPECT_GE((wxGetLocalTimeMillis() - last).GetValue(), wxDelayStcChangeHandler::kDelayMs);
  EXPECT_GE((wxGetLocalTimeMillis() - start).GetValue(), 1400);
  EXPECT_EQ("Reloaded", GetReloadStatusText(0));
  EXPECT_EQ("Syntax error", GetReloadStatusText(1));
}

TEST_F(MvcTest, AQuietReplaceRaisesNeitherNotification) {
  int updates = 0;
  editor()->Bind(wxEVT_TEXT, [&](wxCommandEvent& event) {
    ++updates;
    event.Skip();
  });
  // The control refuses changes while read-only, so the quiet replace has to lift the flag and put
  // it back.
  editor()->SetEditable(false);
  editor()->SetTextQuietly("<quiet/>");
  EXPECT_EQ("<quiet/>", editor()->GetText());
  EXPECT_TRUE(editor()->GetReadOnly());
  EXPECT_EQ(0, updates);
  EXPECT_FALSE(editor()->GetChangeHandler()->IsPending());
  pvx_test::PumpFor(1300);
  // The model would accept "<quiet/>", so a hand-over during the wait, which outlasts the delay,
  // would show here.
  EXPECT_EQ("<a/>", controller_->GetTextModel()->GetText());
}

TEST_F(MvcTest, AClickOnAFoldHeaderInTheFoldMarginFoldsAndOnTheNumbersDoesNothing) {
  editor()->SetTextQuietly("<a>\n  <b>\n    <c/>\n  </b>\n</a>\n");
  editor()->Colourise(0, -1);
  ASSERT_TRUE(editor()->GetFoldLevel(0) & wxSTC_FOLDLEVELHEADERFLAG);
  // Position 0 lies on the line of "<a>". ProcessEvent runs the handlers before returning, so the
  // fold state can be checked right after.
  auto click = [&](int margin) {
    wxStyledTextEvent event(wxEVT_STC_MARGINCLICK, editor()->GetId());
    event.SetMargin(margin);
    event.SetPosition(0);
    event.SetEventObject(editor());
    editor()->GetEventHandler()->ProcessEvent(event);
  };
  click(0);
  EXPECT_TRUE(editor()->GetFoldExpanded(0));
  click(1);
  EXPECT_FALSE(editor()->GetFoldExpanded(0));
  click(1);
  EXPECT_TRUE(editor()->GetFoldExpanded(0));
}

TEST_F(MvcTest, ViewsThatOutliveTheirControllerLeaveIt) {
  // The panes are the host's children and may be destroyed after it.
  controller_.reset();
  // There is nothing to compare: the test passes when the views' destructors get through without
  // their controller.
  host_->DestroyChildren();
}

TEST(MarkupEncodings, TextRoundTripsInTheEncodingAndMarkItWasReadIn) {
  const wxString text = wxString::FromUTF8("<p>\xC3\xA9t\xC3\xA9 \xD0\x96</p>");
  const wxString latin = wxString::FromUTF8("<p>\xC3\xA9t\xC3\xA9</p>");
  struct Case {
    const char* encoding;
    int bom;
    // The temporaries in the table live as long as the array because brace initialization of an
    // aggregate extends them; a constructor would end that.
    const wxString& text;
    // The UTF-16 rows give a length because their zero bytes would cut a plain literal short: two
    // bytes of mark plus three characters of two bytes make 8.
    std::string bytes;
  } cases[] = {
      {"UTF-8", 0, text, "<p>\xC3\xA9t\xC3\xA9 \xD0\x96</p>"},
      {"utf-8", 5, text, "\xEF\xBB\xBF<p>\xC3\xA9t\xC3\xA9 \xD0\x96</p>"},
      {"ISO-8859-1", 0, latin, "<p>\xE9t\xE9</p>"},
      {"windows-1251", 0, wxString::FromUTF8("<p>\xD0\x96</p>"), "<p>\xC6</p>"},
      {"Unicode", 4, wxString("<p>"), std::string("\xFF\xFE<\0p\0>\0", 8)},
      {"UTF-16", 3, wxString("<p>"), std::string("\xFE\xFF\0<\0p\0>", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    wxMemoryBuffer bytes;
    ASSERT_TRUE(EncodeMarkupText(c.text, c.encoding, c.bom, bytes));
    EXPECT_EQ(c.bytes, std::string(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen()));
    wxString back;
    ASSERT_TRUE(DecodeMarkupText(bytes.GetData(), bytes.GetDataLen(), c.encoding, c.bom, back));
    // Equality also shows that the mark is taken off and does not come back as a character.
    EXPECT_EQ(c.text, back);
  }
}

TEST(MarkupEncodings, TextTheEncodingCannotHoldIsRefusedNotMangled) {
  wxMemoryBuffer bytes;
  EXPECT_FALSE(EncodeMarkupText(wxString::FromUTF8("\xD0\x96"), "ISO-8859-1", 0, bytes));
  EXPECT_FALSE(EncodeMarkupText("a", "no-such-encoding", 0, bytes));
  EXPECT_FALSE(IsKnownEncoding("no-such-encoding"));
  EXPECT_TRUE(IsKnownEncoding("windows-1251"));
  // A model saving such a text writes nothing.
  AngleModel model("ISO-8859-1");
  wxMemoryOutputStream out;
  EXPECT_FALSE(model.SaveText(wxString::FromUTF8("<\xD0\x96/>"), out));
  // An empty stream shows that the text is encoded in full before anything is written.
  EXPECT_EQ(0, out.GetLength());
  wxString text;
  // Neither byte can occur in UTF-8, so decoding fails instead of substituting characters.
  EXPECT_FALSE(DecodeMarkupText("\xFF\xFE", 2, "UTF-8", 0, text));
}

}  // namespace
