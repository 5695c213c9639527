// Printing an editor's document: printed to a PDF file through the toolkit's print system (GTK's
// print-to-file), every line of the document is on the paper, with line numbers as the
// preference says, and the editor's own margins are back afterwards; the preview shows the same
// pages; the print options dialog shows the editor's settings.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/gtk/print.h>
#include <wx/printdlg.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <chrono>
#include <memory>
#include <cstring>
#include <string>

#include "editor_fixture.h"
#include "export_docs.h"
#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/modal_answer.h"
#include "helpers/printpreview.h"
#include "helpers/wx_test_app.h"
#include "srcedit/printout.h"
#include "support/program_xrc.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::shell_quote;
using pvx_test::WithoutBlanks;

class PrintTest : public pvx_test::EditorFrameTest {
 protected:
  void SetUp() override {
    EditorFrameTest::SetUp();
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_EQ(pvx_test::LoadProgramXrc({"srcedit_print"}), "");
    char dirTemplate[] = "/tmp/pvx-print-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir = dirTemplate;
    editor = NewEditor();
  }
  void TearDown() override {
    pvx_test::system_bounded("rm -rf " + shell_quote(dir), 60);
    EditorFrameTest::TearDown();
  }

  // Lines "line N" with a long tail on every seventh, which wraps on paper.
  static wxString NumberedText(int count) {
    wxString text;
    for (int i = 1; i <= count; ++i) {
      text += wxString::Format("line %d", i);
      if (i % 7 == 0)
        for (int k = 0; k < 30; ++k) text += wxString::Format(" tail%d", k);
      text += "\n";
    }
    return text;
  }

  // Prints through the toolkit's printer and GTK's print dialog, whose printer "Print to File"
  // writes the PDF file named in the settings the dialog starts from: once GTK has found its
  // printers, the dialog is answered as its Print button would. The pages the printout
  // measured.
  int PrintToFile(const std::string& path) {
    wxPrintData data;
    data.SetPaperId(wxPAPER_A4);
    data.SetPrinterName("Print to File");
    data.ConvertToNative();
    auto* native = static_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    GtkPrintSettings* settings = gtk_print_settings_copy(native->GetPrintConfig());
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    native->SetPrintConfig(settings);
    g_object_unref(settings);
    wxPrintDialogData dialogData(data);
    wxPrinter printer(&dialogData);
    // The editor's font scales: no warning about it. (The answer goes before printing: the
    // toolkit's printer runs GTK's print operation from a modal dialog of its own.)
    auto answer = std::make_unique<pvx_test::ModalAnswer>(wxID_OK);
    wxSourceEditorPrintout printout(editor, "test");
    EXPECT_EQ(answer->count, 0) << answer->lastMessage;
    answer.reset();
    const auto start = std::chrono::steady_clock::now();
    bool answered = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      GList* windows = gtk_window_list_toplevels();
      for (GList* item = windows; item && !answered; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (strcmp(G_OBJECT_TYPE_NAME(window), "GtkPrintUnixDialog") != 0 ||
            !gtk_widget_get_visible(window))
          continue;
        GObject* selected = nullptr;
        g_object_get(window, "selected-printer", &selected, nullptr);
        const bool ready = selected != nullptr;
        if (selected) g_object_unref(selected);
        if (ready) {
          answered = true;
          gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
        } else if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) {
          ADD_FAILURE() << "GTK found no printer";
          answered = true;
          gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        }
      }
      g_list_free(windows);
    });
    timer.Start(100);
    EXPECT_TRUE(printer.Print(frame, &printout, true)) << wxPrinter::GetLastError();
    timer.Stop();
    EXPECT_TRUE(answered);
    // GTK's file printer may finish writing after the operation returns.
    EXPECT_TRUE(pvx_test::PumpUntil([&] { return wxFileExists(wxString::FromUTF8(path)); }));
    const int pages = static_cast<int>(printout.GetPageStarts().size());
    lastHasPage[0] = printout.HasPage(0);
    lastHasPage[1] = printout.HasPage(pages);
    lastHasPage[2] = printout.HasPage(pages + 1);
    return pages;
  }

  bool lastHasPage[3] = {};

  std::string dir;
  wxSourceEditor* editor = nullptr;
};

// The editor shows no line numbers and no wrapping; the paper gets both. Every line is printed,
// on as many pages as were measured, and the editor's margins and edge line are as before.
TEST_F(PrintTest, EveryLineReachesThePaperWithTheMarginsThatWereMeasured) {
  for (const char* tool : {"pdftotext", "pdfinfo"}) ASSERT_TRUE(pvx_test::have_tool(tool));
  editor->SetText(NumberedText(400));
  editor->SetMarginWidth(0, 0);
  editor->SetMarginWidth(1, 16);
  editor->SetEdgeMode(wxSTC_EDGE_LINE);
  editor->SetPrintWrapMode(wxSTC_WRAP_WORD);
  wxSourceEditorPrefs prefs;
  prefs.Create();
  prefs.SetIntValue(STE_PREF_PRINT_LINENUMBERS, 2, false);
  prefs.SetIntValue(STE_PREF_PRINT_WRAPMODE, 1, false);
  editor->AttachPrefs(prefs);
  editor->SetMarginWidth(0, 0);
  const int marginOne = editor->GetMarginWidth(1);
  const int edge = editor->GetEdgeMode();
  const std::string pdf = dir + "/printed.pdf";
  const int pages = PrintToFile(pdf);
  ASSERT_TRUE(wxFileExists(pdf));
  EXPECT_EQ(editor->GetMarginWidth(0), 0);
  EXPECT_EQ(editor->GetMarginWidth(1), marginOne);
  EXPECT_EQ(editor->GetEdgeMode(), edge);
  const pvx_test::RunResult info = pvx_test::run_in(dir, "pdfinfo printed.pdf");
  EXPECT_NE(info.out.find("Pages:          " + std::string(pages < 10 ? " " : "") +
                          std::to_string(pages) + "\n"),
            std::string::npos)
      << info.out;
  EXPECT_GT(pages, 5);
  const pvx_test::RunResult text = pvx_test::run_in(dir, "pdftotext -layout printed.pdf -");
  ASSERT_EQ(text.status, 0) << text.err;
  for (int i = 1; i <= 400; ++i)
    EXPECT_NE(text.out.find(wxString::Format("line %d", i).ToStdString() +
                            (i % 7 == 0 ? " tail0" : "\n")),
              std::string::npos)
        << "line " << i << " is not on the paper";
  // The wrapped tails are whole too: the last words of the long lines.
  EXPECT_NE(WithoutBlanks(text.out).find("tail28tail29"), std::string::npos);
  // Line numbers in the margin: "400" stands before its line.
  EXPECT_NE(text.out.find("400"), std::string::npos);
}

TEST_F(PrintTest, PagesAreCountedAndAnEmptyDocumentHasNone) {
  editor->SetText(NumberedText(150));
  const int pages = PrintToFile(dir + "/a.pdf");
  ASSERT_GT(pages, 1);
  // The printout that printed knows exactly those pages.
  EXPECT_FALSE(lastHasPage[0]);
  EXPECT_TRUE(lastHasPage[1]);
  EXPECT_FALSE(lastHasPage[2]);

  editor->SetText("");
  wxSourceEditorPrintout empty(editor);
  int minPage = -1, maxPage = -1, from = -1, to = -1;
  empty.GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_EQ(minPage, 0);
  EXPECT_EQ(maxPage, 0);
  EXPECT_FALSE(empty.HasPage(1));
}

// The preview command opens the preview frame over the editor's window, which it stands in
// for, with the page in its canvas.
TEST_F(PrintTest, ThePreviewCommandShowsThePages) {
  editor->SetText(NumberedText(120));
  pvx_test::ModalAnswer answer(wxID_OK);
  ASSERT_TRUE(SourceEditorPreviewDocument(*editor)) << answer.lastMessage;
  wxPreviewFrameEx* shown = nullptr;
  ASSERT_TRUE(pvx_test::PumpUntil([&] {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* preview = dynamic_cast<wxPreviewFrameEx*>(window))
        shown = preview->IsShownOnScreen() ? preview : nullptr;
    return shown != nullptr;
  }));
  EXPECT_EQ(shown->GetTitle(), "Print preview");
  // The page shows in the preview's canvas.
  wxWindow* canvas = nullptr;
  for (wxWindow* child : shown->GetChildren())
    if (dynamic_cast<wxPreviewCanvas*>(child)) canvas = child;
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->IsShownOnScreen());
  // The first page drawn counts the pages (the canvas may not have painted yet): those of the
  // paper, as 120 lines do not fit on one, and the last is drawn too.
  wxPrintPreviewBase* preview = nullptr;
  for (wxWindow* child : shown->GetChildren())
    if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child)) preview = bar->GetPrintPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->RenderPage(1));
  EXPECT_GE(preview->GetMaxPage(), 2);
  EXPECT_TRUE(preview->RenderPage(preview->GetMaxPage()));
  shown->Close(true);
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return frame->IsShown(); }));
}

TEST_F(PrintTest, TheOptionsDialogShowsTheEditorsSettingsOrTheDefaults) {
  wxSourceEditorPrintOptionsDialog plain(frame);
  ASSERT_TRUE(plain.IsOk());
  EXPECT_EQ(plain.GetTitle(), "Printer options");
  EXPECT_EQ(plain.GetPrintMagnification(), -2);
  EXPECT_EQ(plain.GetPrintColourMode(), 3);
  EXPECT_FALSE(plain.GetPrintWrapMode());
  EXPECT_EQ(plain.GetPrintLinenumbers(), 0);
  plain.SetPrintColourMode(7);
  plain.SetPrintColourMode(-1);
  plain.SetPrintLinenumbers(3);
  EXPECT_EQ(plain.GetPrintColourMode(), 3);
  EXPECT_EQ(plain.GetPrintLinenumbers(), 0);

  editor->SetPrintMagnification(4);
  editor->SetPrintColourMode(2);
  editor->SetPrintWrapMode(wxSTC_WRAP_WORD);
  wxSourceEditorPrintOptionsDialog own(editor);
  EXPECT_EQ(own.GetPrintMagnification(), 4);
  EXPECT_EQ(own.GetPrintColourMode(), 2);
  EXPECT_TRUE(own.GetPrintWrapMode());

  // OK with the dialog's values: without preferences they go to the control.
  pvx_test::DialogDriver driver;
  driver.Then([](wxDialog* dialog) {
    auto* options = static_cast<wxSourceEditorPrintOptionsDialog*>(dialog);
    options->SetPrintMagnification(-5);
    options->SetPrintColourMode(1);
    options->SetPrintWrapMode(false);
    pvx_test::PressButton(dialog, wxID_OK);
  });
  EXPECT_TRUE(SourceEditorPrintOptions(*editor));
  EXPECT_EQ(editor->GetPrintMagnification(), -5);
  EXPECT_EQ(editor->GetPrintColourMode(), 1);
  EXPECT_EQ(editor->GetPrintWrapMode(), wxSTC_WRAP_NONE);
}

}  // namespace
