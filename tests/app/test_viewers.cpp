// The viewers as the user reaches them: F3 on a file of each kind in a pane
// of the main window, keys inside the viewer, the switch to hex, Esc, and
// the external viewer. Pictures of the text and hex viewers are kept as
// artifacts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/fdrepdlg.h>
#include <wx/filehistory.h>

#include "filesystem/fs_test_util.h"
#include "archive/archive_drivers.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs_kind.h"
#include "archive/ole_fixture.h"
#include "viewers/hexwindow.h"
#include "viewers/textwindow.h"
#include "viewers_fixture.h"

PVX_WX_TEST_APP();

using namespace viewers_test;

namespace {

std::string Utf16Le(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// A Word stream: the File Information Block names UTF-16 text at 1024.
std::string WordDocumentStream(const std::string& text) {
  std::string bytes(2048, '\0');
  const std::string utf16 = Utf16Le(text);
  bytes[0] = char(0xEC), bytes[1] = char(0xA5), bytes[2] = char(217);
  const uint32_t start = 1024, end = 1024 + uint32_t(utf16.size());
  for (int i = 0; i < 4; ++i) {
    bytes[24 + i] = char((start >> (8 * i)) & 0xFF);
    bytes[28 + i] = char((end >> (8 * i)) & 0xFF);
  }
  bytes.replace(1024, utf16.size(), utf16);
  return bytes;
}

void SavePicture(wxWindow* window, const std::function<void(wxDC&)>& draw,
                 const std::string& name) {
  mkdir("artifacts", 0755);
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
  {
    wxMemoryDC dc(bitmap);
    draw(dc);
  }
  bitmap.SaveFile("artifacts/" + name, wxBITMAP_TYPE_PNG);
}

class ViewersTest : public ViewersFixture {
 protected:
  static void SetUpTestSuite() {
    ViewersFixture::SetUpTestSuite();
    archive_register_drivers();
  }

  // Esc closes the viewer (its keys had the focus) and the keys go back to
  // the pane the viewer came from.
  void CloseWithEscape(CSDIFrame* frame) {
    wxViewerWindow* viewer = frame->GetViewerPanel()->GetViewer();
    EXPECT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
    pvx_test::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
    EXPECT_TRUE(frame->GetPanel()->IsShown());
    EXPECT_TRUE(PumpUntil([&] { return pane_->IsFocusedView(); }));
  }

  static wxString FirstRow(TextWindow* viewer) {
    viewer->GetCanvas()->UpdateRows();
    const auto& rows = viewer->GetCanvas()->GetPaintedRows();
    return rows.empty() ? wxString() : wxString(rows[0].text);
  }
};

}  // namespace

// F3 on text in several encodings, an empty file and a Word document opens
// the text viewer; on a binary file the hex viewer; Esc brings the panes
// back each time.
TEST_F(ViewersTest, F3OpensTheViewerThatFitsEachFile) {
  pvx_test::write_file(root_ + "/plain.txt", "Hello viewer\nsecond line\n");
  pvx_test::write_file(root_ + "/utf16.txt", "\xFF\xFE" + Utf16Le("wide text\nmore\n"));
  pvx_test::write_file(root_ + "/latin.txt",
                       "Gr\xFC\xDF"
                       "e\n");
  pvx_test::write_file(root_ + "/empty.txt", "");
  std::string binary;
  for (int i = 0; i < 600; ++i) binary += char(i * 7 % 256);
  pvx_test::write_file(root_ + "/data.bin", binary);
  ASSERT_TRUE(pvx_test::write_ole_file(root_ + "/letter.doc",
                                       {{"WordDocument", WordDocumentStream("Dear reader\r")}}));
  CSDIFrame* frame = Open();
  const struct {
    const char* name;
    wxString firstRow;
    const char* encoding;
  } texts[] = {
      {"plain.txt", "Hello viewer", "UTF-8"},          {"utf16.txt", "wide text", "Unicode"},
      {"latin.txt", L"Gr\u00fc\u00dfe", "ANSI"},       {"empty.txt", "", "UTF-8"},
      {"letter.doc", L"Dear reader\u00b7", "Unicode"},
  };
  for (const auto& c : texts) {
    PressOn(c.name, WXK_F3);
    auto* viewer = Shown<TextWindow>(frame);
    ASSERT_NE(viewer, nullptr) << c.name;
    EXPECT_EQ(FirstRow(viewer), c.firstRow) << c.name;
    EXPECT_EQ(GetTextEncodingName(viewer->GetSource()->GetEncoding()), c.encoding) << c.name;
    // Viewed read-only; the title names the file, the viewer and the mode.
    EXPECT_EQ(frame->GetTitle().BeforeFirst('-').Trim(), c.name) << frame->GetTitle();
    EXPECT_NE(frame->GetTitle().Find("Text Viewer - Internal - Read only"), wxNOT_FOUND)
        << frame->GetTitle();
    CloseWithEscape(frame);
  }
  PressOn("data.bin", WXK_F3);
  auto* hex = Shown<HexWindow>(frame);
  ASSERT_NE(hex, nullptr);
  EXPECT_EQ(hex->GetLineCount(), 38);
  EXPECT_TRUE(hex->GetLine(1).StartsWith("00000010  70 77 7E 85"));
  CloseWithEscape(frame);
}

// A 2 GiB file (sparse) opens at once in the text viewer and Ctrl+End shows
// its last lines; the viewer holds a few blocks of it, not the file.
TEST_F(ViewersTest, TwoGigabyteFileOpensAtOnce) {
  const std::string path = root_ + "/big.log";
  {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    std::string head;
    for (int i = 0; i < 100; ++i) head += "head line " + std::to_string(i) + "\n";
    ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
    const std::string tail = "\nlast line\n";
    const off_t size = off_t(2) * 1024 * 1024 * 1024;
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())),
              ssize_t(tail.size()));
    close(fd);
  }
  CSDIFrame* frame = Open();
  PressOn("big.log", WXK_F3);
  auto* viewer = Shown<TextWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(FirstRow(viewer), "head line 0");
  ASSERT_TRUE(PumpUntil([&] { return viewer->GetCanvas()->HasFocus(); }));
  // On a loaded machine a key's effect may come after the releases of the
  // key before it: each check waits for it.
  pvx_test::PressKey(WXK_END, wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil(
      [&] { return viewer->GetCanvas()->GetTopOffset() > int64_t(2000) * 1024 * 1024; }, 20000));
  viewer->GetCanvas()->UpdateRows();
  const auto& rows = viewer->GetCanvas()->GetPaintedRows();
  ASSERT_FALSE(rows.empty());
  bool lastShown = false;
  for (const auto& row : rows) lastShown = lastShown || row.text == L"last line";
  EXPECT_TRUE(lastShown);
  EXPECT_LE(viewer->GetSource()->GetCacheBytes(), size_t(1024 * 1024));
  pvx_test::PressKey(WXK_HOME, wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil([&] { return viewer->GetCanvas()->GetTopOffset() == 0; }, 20000));
  CloseWithEscape(frame);
}

// A window one column wide with word wrap splits each 64 KiB piece of a long
// line into 64 Ki rows: a paint and the moving keys build only the rows the
// window shows, as a loaded machine may size the window before its first
// layout.
TEST_F(ViewersTest, NarrowWrappedWindowLaysOutOnlyWhatItShows) {
  const std::string path = root_ + "/narrow.log";
  std::string text;
  for (int i = 0; i < 20; ++i) text += "head line " + std::to_string(i) + "\n";
  text += std::string(4 * 1024 * 1024, 'x') + "\nlast line\n";
  pvx_test::write_file(path, text);
  const int64_t lastLine = int64_t(text.find("last line"));
  CSDIFrame* frame = Open();
  PressOn("narrow.log", WXK_F3);
  auto* viewer = Shown<TextWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return viewer->GetCanvas()->HasFocus(); }));
  CTextCanvas* canvas = viewer->GetCanvas();
  wxCommandEvent wrap(wxEVT_MENU, XRCID("wordwrap"));
  frame->GetEventHandler()->ProcessEvent(wrap);
  ASSERT_TRUE(canvas->GetWrap());
  canvas->SetSize(1, 1);
  ASSERT_EQ(canvas->GetColumnCount(), 1);
  const auto shownOnly = [&](const char* step) {
    canvas->Refresh();
    canvas->Update();
    EXPECT_LE(canvas->GetPaintedRows().size(), size_t(canvas->GetVisibleRowCount() + 1)) << step;
    canvas->UpdateRows();
    EXPECT_LE(canvas->GetPaintedRows().size(), size_t(canvas->GetVisibleRowCount() + 1)) << step;
  };
  shownOnly("open");
  // The moves the keys make (the keys themselves are tested above).
  canvas->ScrollToEnd();
  EXPECT_GE(canvas->GetTopOffset(), lastLine);
  shownOnly("end");
  // Up into the long line: from the top row of a line a row up is the last
  // row of the piece before, and pages up stay inside that piece.
  for (int i = 0; i < 12 && canvas->GetTopOffset() >= lastLine; ++i) canvas->ScrollRows(-1);
  ASSERT_LT(canvas->GetTopOffset(), lastLine);
  shownOnly("up");
  const int64_t before = canvas->GetTopOffset();
  canvas->ScrollRows(-1000);
  shownOnly("page up");
  EXPECT_EQ(canvas->GetTopOffset(), before);
  canvas->UpdateRows();
  ASSERT_FALSE(canvas->GetPaintedRows().empty());
  EXPECT_EQ(canvas->GetPaintedRows().front().start, lastLine - 2 - 1000);
  canvas->ScrollRows(1000);
  shownOnly("page down");
  canvas->UpdateRows();
  ASSERT_FALSE(canvas->GetPaintedRows().empty());
  EXPECT_EQ(canvas->GetPaintedRows().front().start, lastLine - 2);
  canvas->ShowOffset(lastLine - 5000);
  shownOnly("show");
  canvas->ScrollToTop();
  EXPECT_EQ(canvas->GetTopOffset(), 0);
  shownOnly("home");
  canvas->UpdateRows();
  ASSERT_FALSE(canvas->GetPaintedRows().empty());
  EXPECT_EQ(canvas->GetPaintedRows().front().text, L"h");
  CloseWithEscape(frame);
}

// Inside the text viewer: find next (F3) and previous (Shift+F3) from the
// keyboard, word wrap, the switch to hex on the same stream; pictures of
// both viewers.
TEST_F(ViewersTest, KeysInsideTheTextViewer) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of the file\n";
  text += "the needle line\n" + std::string(300, 'x') + "\nlast\n";
  pvx_test::write_file(root_ + "/long.txt", text);
  CSDIFrame* frame = Open();
  PressOn("long.txt", WXK_F3);
  auto* viewer = Shown<TextWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return viewer->GetCanvas()->HasFocus(); }));

  // The find dialog's text, then F3 finds, Shift+F3 finds backwards (wrapping
  // round to the same single match).
  wxCommandEvent find(wxEVT_MENU, wxID_FIND);
  frame->GetEventHandler()->ProcessEvent(find);
  wxFindDialogEvent typed(wxEVT_FIND, wxID_ANY);
  typed.SetFindString("NEEDLE");
  typed.SetFlags(wxFR_DOWN);
  viewer->GetEventHandler()->ProcessEvent(typed);
  const int64_t at = int64_t(text.find("needle"));
  EXPECT_EQ(viewer->GetCanvas()->GetSelectionStart(), at);
  EXPECT_EQ(viewer->GetCanvas()->GetSelectionEnd(), at + 6);
  EXPECT_GT(viewer->GetCanvas()->GetTopOffset(), 0);
  viewer->GetCanvas()->SetFocus();
  viewer->GetCanvas()->SetSelection(0, 0);
  pvx_test::PressKey(WXK_F3);
  EXPECT_EQ(viewer->GetCanvas()->GetSelectionStart(), at);
  pvx_test::PressKey(WXK_F3, wxMOD_SHIFT);
  EXPECT_EQ(viewer->GetCanvas()->GetSelectionStart(), at);

  // Word wrap: the 300 x's take several rows.
  wxCommandEvent wrap(wxEVT_MENU, XRCID("wordwrap"));
  frame->GetEventHandler()->ProcessEvent(wrap);
  EXPECT_TRUE(viewer->GetCanvas()->GetWrap());
  viewer->GetCanvas()->ShowOffset(int64_t(text.find("xxx")));
  viewer->GetCanvas()->UpdateRows();
  int xRows = 0;
  for (const auto& row : viewer->GetCanvas()->GetPaintedRows())
    if (!row.text.empty() && row.text[0] == 'x') ++xRows;
  EXPECT_GE(xRows, 2);
  SavePicture(
      viewer->GetCanvas(), [&](wxDC& dc) { viewer->GetCanvas()->Draw(dc); }, "viewer-text.png");

  // Hex view of the same file, from the viewer's menu.
  wxCommandEvent toHex(wxEVT_MENU, XRCID("hexview"));
  frame->GetEventHandler()->ProcessEvent(toHex);
  auto* hex = Shown<HexWindow>(frame);
  ASSERT_NE(hex, nullptr);
  EXPECT_TRUE(hex->GetLine(0).EndsWith("line 0 o f the fi")) << hex->GetLine(0);
  hex->SetSelection(0, 0, 7, 2);
  EXPECT_EQ(hex->GetSelectedText(), "00000000\n00000010\n00000020");
  SavePicture(
      hex, [&](wxDC& dc) { hex->Draw(dc); }, "viewer-hex.png");
  CloseWithEscape(frame);
}

// The moving keys of both viewers: Down and Up by a row, Page Down by a
// screen less a row, End to the last screen, Home back to the top; in the
// text viewer Right and Left move the long lines sideways, End to their
// end and Home back to their first column.
TEST_F(ViewersTest, MovingKeysScrollBothViewersByRowsAndColumns) {
  std::string binary(16 * 400, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = char(i * 7);
  pvx_test::write_file(root_ + "/rows.bin", binary);
  std::string text;
  for (int i = 0; i < 300; ++i) text += std::to_string(i) + std::string(400, 'w') + "\n";
  pvx_test::write_file(root_ + "/wide.txt", text);
  CSDIFrame* frame = Open();

  PressOn("rows.bin", WXK_F3);
  auto* hex = Shown<HexWindow>(frame);
  ASSERT_NE(hex, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return hex->HasFocus(); }));
  const int64_t page = int64_t(std::max(1, hex->GetVisibleRowCount() - 1)) * 16;
  const struct {
    int key;
    int64_t top;
  } hexKeys[] = {{WXK_DOWN, 16},
                 {WXK_DOWN, 32},
                 {WXK_UP, 16},
                 {WXK_PAGEDOWN, 16 + page},
                 {WXK_HOME, 0},
                 {WXK_END, (400 - hex->GetVisibleRowCount()) * 16},
                 {WXK_UP, (400 - hex->GetVisibleRowCount() - 1) * 16}};
  for (const auto& k : hexKeys) {
    pvx_test::PressKey(k.key);
    EXPECT_TRUE(PumpUntil([&] { return hex->GetTopOffset() == k.top; }, 20000))
        << k.key << " " << hex->GetTopOffset();
  }
  CloseWithEscape(frame);

  PressOn("wide.txt", WXK_F3);
  auto* viewer = Shown<TextWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  CTextCanvas* canvas = viewer->GetCanvas();
  ASSERT_TRUE(PumpUntil([&] { return canvas->HasFocus(); }));
  const auto after = [&](int key, int modifiers, const std::function<bool()>& done) {
    pvx_test::PressKey(key, modifiers);
    return PumpUntil(done, 20000);
  };
  const auto column = [&] { return canvas->GetScrollPos(wxHORIZONTAL); };
  EXPECT_TRUE(after(WXK_DOWN, 0, [&] { return canvas->GetTopOffset() == 402; }));
  EXPECT_TRUE(after(WXK_RIGHT, 0, [&] { return column() == 1; }));
  EXPECT_TRUE(after(WXK_RIGHT, 0, [&] { return column() == 2; }));
  EXPECT_TRUE(after(WXK_LEFT, 0, [&] { return column() == 1; }));
  EXPECT_TRUE(after(WXK_END, 0, [&] { return column() > 200; }));
  EXPECT_TRUE(after(WXK_HOME, 0, [&] { return column() == 0; }));
  EXPECT_TRUE(after(WXK_HOME, wxMOD_CONTROL, [&] { return canvas->GetTopOffset() == 0; }));
  CloseWithEscape(frame);
}

// The hex viewer's search: from the top line, repeated from beside the last
// match, in text and in hex bytes, with and without case.
TEST_F(ViewersTest, HexViewerFindsFromTheTopLine) {
  std::string bytes = "abc" + std::string(13, '.') + "aaab" + std::string(40, '-') + "ABC";
  pvx_test::write_file(root_ + "/find.bin", bytes + std::string(64, '\0'));
  CSDIFrame* frame = Open();
  PressOn("find.bin", WXK_F3);
  auto* hex = Shown<HexWindow>(frame);
  ASSERT_NE(hex, nullptr);
  pvx_test::ModalAnswer answer(wxID_OK);              // the "not found" box
  EXPECT_TRUE(hex->Find("abc", false, false, true));  // in the first 16 bytes
  EXPECT_EQ(hex->GetTopOffset(), 0);
  EXPECT_TRUE(hex->Find("abc", false, false, true));  // ABC at 60
  EXPECT_EQ(hex->GetTopOffset(), 48);
  hex->ScrollToOffset(0);
  EXPECT_TRUE(hex->Find("aab", false, true, true));
  EXPECT_EQ(hex->GetTopOffset(), 16);
  hex->ScrollToOffset(0);
  EXPECT_TRUE(hex->Find("41 42 43", true, false, true));
  EXPECT_EQ(hex->GetTopOffset(), 48);
  hex->ScrollToOffset(0);
  EXPECT_FALSE(hex->Find("abd", false, false, true));
  EXPECT_EQ(answer.count, 1);
  CloseWithEscape(frame);
}

// The external text editor: with the Text entry switched off, F3 hands the
// file straight to the program, by its own path on the disk; a member of a
// zip is copied first and the copy outlives the hand-over.
TEST_F(ViewersTest, ExternalViewerGetsALocalPath) {
  const std::string record = dir_.file("record.txt");
  const std::string program = dir_.file("editor.sh");
  pvx_test::write_file(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record + "'\n");
  chmod(program.c_str(), 0755);
  pvx_test::write_file(root_ + "/note.txt", "a note\n");
  COptions* options = GetOptions();
  options->viewerEnable[VIEWER_EDITOR] = 0;
  options->tools[TOOL_TEXT_EDITOR].enable = 1;
  options->tools[TOOL_TEXT_EDITOR].path = wxString::FromUTF8(program);
  options->tools[TOOL_TEXT_EDITOR].parameters = "%1";
  CSDIFrame* frame = Open();
  PressOn("note.txt", WXK_F3);
  ASSERT_TRUE(PumpUntil([&] { return pvx_test::exists(record); }, 10000));
  EXPECT_EQ(pvx_test::read_file(record), root_ + "/note.txt\n");
  EXPECT_FALSE(frame->HasViewer());

  // Alt+F3 (internal view) leaves the external program out.
  PressOn("note.txt", WXK_F3, wxMOD_ALT);
  auto* viewer = Shown<TextWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  CloseWithEscape(frame);
}

// A member of a zip archive: F3 shows it in the text viewer; the external
// editor gets a copy in the scratch folder that is still there after the
// editor was started.
TEST_F(ViewersTest, MembersOfAnArchiveAreViewedAndHandedOver) {
  pvx_test::write_file(root_ + "/inner.txt", "packed text\n");
  const std::string zip = "cd '" + root_ + "' && zip -q pack.zip inner.txt && rm inner.txt";
  ASSERT_EQ(pvx_test::system_bounded(zip.c_str()), 0);
  EnableDriver(g_vfsDrivers[VFS_ROW_ZIP].type);
  CSDIFrame* frame = Open();
  PressOn("pack.zip", WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return pane_->SelectItemByName("inner.txt"); }));
  PressOn("inner.txt", WXK_F3);
  auto* viewer = Shown<TextWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(FirstRow(viewer), "packed text");
  CloseWithEscape(frame);

  const std::string record = dir_.file("record.txt");
  const std::string program = dir_.file("editor.sh");
  pvx_test::write_file(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record + "'\n");
  chmod(program.c_str(), 0755);
  COptions* options = GetOptions();
  options->viewerEnable[VIEWER_EDITOR] = 0;
  options->tools[TOOL_TEXT_EDITOR].enable = 1;
  options->tools[TOOL_TEXT_EDITOR].path = wxString::FromUTF8(program);
  options->tools[TOOL_TEXT_EDITOR].parameters = "%1";
  PressOn("inner.txt", WXK_F3);
  ASSERT_TRUE(PumpUntil([&] { return pvx_test::exists(record); }, 10000));
  std::string copy = pvx_test::read_file(record);
  ASSERT_FALSE(copy.empty());
  copy.pop_back();  // the line end
  EXPECT_NE(copy.find("/ExtEditor-"), std::string::npos) << copy;
  EXPECT_EQ(copy.substr(copy.rfind('/')), "/inner.txt");
  EXPECT_EQ(pvx_test::read_file(copy), "packed text\n");
}

// A shown viewer opens another disk file itself (its File > Open and recent
// files): the file replaces the one shown and joins that viewer's recent
// files; a file that cannot be read leaves the shown one alone.
TEST_F(ViewersTest, AViewerOpensAnotherFileItself) {
  pvx_test::write_file(root_ + "/one.txt", "first file\n");
  pvx_test::write_file(root_ + "/two.txt", "second file\n");
  pvx_test::write_file(root_ + "/three.bin", std::string("\x00\x01\x02\xFF\x00", 5));
  CSDIFrame* frame = Open();
  PressOn("one.txt", WXK_F3);
  auto* viewer = Shown<TextWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->OpenFile(nullptr, wxString::FromUTF8(root_ + "/two.txt")));
  EXPECT_EQ(FirstRow(viewer), "second file");
  EXPECT_EQ(frame->GetTitle().BeforeFirst('-').Trim(), "two.txt") << frame->GetTitle();
  wxFileHistory& texts = FindViewerTemplate(CLASSINFO(TextDoc))->GetHistory();
  ASSERT_GE(texts.GetCount(), 1u);
  EXPECT_EQ(texts.GetHistoryFile(0), wxString::FromUTF8(root_ + "/two.txt"));
  EXPECT_FALSE(viewer->OpenFile(nullptr, wxString::FromUTF8(root_ + "/missing.txt")));
  EXPECT_EQ(FirstRow(viewer), "second file");
  CloseWithEscape(frame);

  PressOn("three.bin", WXK_F3);
  auto* hex = Shown<HexWindow>(frame);
  ASSERT_NE(hex, nullptr);
  EXPECT_TRUE(hex->OpenFile(nullptr, wxString::FromUTF8(root_ + "/one.txt")));
  EXPECT_TRUE(hex->GetLine(0).EndsWith("first fi le.")) << hex->GetLine(0);
  EXPECT_EQ(FindViewerTemplate(CLASSINFO(HexDocument))->GetHistory().GetHistoryFile(0),
            wxString::FromUTF8(root_ + "/one.txt"));
  CloseWithEscape(frame);
}
