/*
 * Prints text, list and picture printouts onto an in-memory page and checks page counts, ink and
 * scale, then tests the preview's zoom steps and its frame. The providers feed the printouts from
 * vectors, while Page plays the printer by lending its DC, resolutions and page size. Text pages
 * are counted without a Page, but the list and picture tests attach one before they ask for the
 * page range.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <memory>
#include <vector>

#include "helpers/printpreview.h"
#include "helpers/textdocview.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

class VectorProvider : public wxTextProvider {
 public:
  // Inside the parentheses, lines is the parameter, which hides the member of the same name, so it
  // is the parameter that is moved from.
  explicit VectorProvider(std::vector<wxString> lines) : lines(std::move(lines)) {}
  int GetLineCount() override { return static_cast<int>(lines.size()); }
  // Lines count from 0 and the index is used unchecked, so a caller must stay below GetLineCount.
  wxString GetLine(int line) override { return lines[line]; }
  std::vector<wxString> lines;
};

class BoxProvider : public wxImageProvider {
 public:
  explicit BoxProvider(std::vector<wxSize> sizes) : sizes(std::move(sizes)) {}
  void Draw(wxDC& dc, int index) override {
    drawn.push_back(index);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(wxPoint(0, 0), sizes[index]);
  }
  wxSize GetSize(int index) override { return sizes[index]; }
  int GetCount() override { return static_cast<int>(sizes.size()); }
  std::vector<wxSize> sizes;
  std::vector<int> drawn;
};

// A page of 600 x 800 pixels at screen resolution, drawn into a bitmap.
struct Page {
  Page() : bitmap(600, 800, 24) {
    dc.SelectObject(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
  }
  void Attach(wxPrintout& printout) {
    printout.SetDC(&dc);
    // Equal screen and printer resolutions make screen size come out at a scale of 1.0, so another
    // scale must come from fitting the page.
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(96, 96);
    printout.SetPageSizePixels(600, 800);
    printout.SetPaperRectPixels(wxRect(0, 0, 600, 800));
  }
  wxImage Image() {
    // The bitmap is taken out of the DC for the conversion and put back, so the attached printout
    // can go on drawing.
    dc.SelectObject(wxNullBitmap);
    wxImage image = bitmap.ConvertToImage();
    dc.SelectObject(bitmap);
    return image;
  }
  static bool HasInk(const wxImage& image) {
    const unsigned char* p = image.GetData();
    // Walks the three colour bytes of each pixel. One channel below 128 counts as ink, so light
    // grey on white does not.
    for (long i = 0; i < image.GetWidth() * image.GetHeight() * 3; ++i)
      if (p[i] < 128) return true;
    return false;
  }
  wxBitmap bitmap;
  wxMemoryDC dc;
};

std::vector<wxString> Lines(int count) {
  std::vector<wxString> lines;
  for (int i = 0; i < count; ++i) lines.push_back(wxString::Format("line %d", i));
  return lines;
}

TEST(TextPrintout, CountsPagesOf53Lines) {
  // An empty text still gets one page. 53 lines fill a page and the 54th starts another, so 107
  // lines, which is 2 * 53 + 1, need three.
  struct Case {
    int lines;
    int pages;
  } cases[] = {{0, 1}, {1, 1}, {53, 1}, {54, 2}, {106, 2}, {107, 3}};
  for (const Case& c : cases) {
    VectorProvider provider(Lines(c.lines));
    wxPrintout_TextCtrl printout(&provider, "t");
    int minPage, maxPage, from, to;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(maxPage, c.pages) << c.lines;
    EXPECT_EQ(to, c.pages);
    EXPECT_TRUE(printout.HasPage(c.pages));
    EXPECT_FALSE(printout.HasPage(c.pages + 1));
  }
}

TEST(TextPrintout, GivesAFontAndDrawsLinesUpToTheirLineEnd) {
  VectorProvider cut({"abc\rmore", "", "x"});
  VectorProvider plain({"abc", "", "x"});
  EXPECT_FALSE(cut.m_font.IsOk());
  // The provider has no font until a printout is built on it; the constructor must supply one even
  // though no DC is attached yet.
  wxPrintout_TextCtrl first(&cut, "t");
  EXPECT_TRUE(cut.m_font.IsOk());
  EXPECT_EQ(cut.m_font.GetPointSize(), 12);
  wxPrintout_TextCtrl second(&plain, "t");

  Page a, b;
  a.Attach(first);
  b.Attach(second);
  ASSERT_TRUE(first.OnPrintPage(1));
  ASSERT_TRUE(second.OnPrintPage(1));
  wxImage cutImage = a.Image();
  // Two blank pages would also compare equal, so ink is checked first. The byte comparison then
  // shows that nothing after the carriage return was drawn.
  EXPECT_TRUE(Page::HasInk(cutImage));
  EXPECT_EQ(memcmp(cutImage.GetData(), b.Image().GetData(), 600 * 800 * 3), 0);

  wxPrintout_TextCtrl noDC(&plain, "t");
  EXPECT_FALSE(noDC.OnPrintPage(1));
}

TEST(ListPrintout, SplitsThePageByColumnWidthsAndCountsPages) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "list");
  wxListCtrl* list =
      new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300), wxLC_REPORT);
  // The widths add up to 200, so the columns take 100 / 200 = 50 percent and twice 50 / 200 = 25
  // percent of the page.
  list->AppendColumn("a", wxLIST_FORMAT_LEFT, 100);
  list->AppendColumn("b", wxLIST_FORMAT_LEFT, 50);
  list->AppendColumn("c", wxLIST_FORMAT_LEFT, 50);
  for (int i = 0; i < 100; ++i) {
    long row = list->InsertItem(i, wxString::Format("r%d", i));
    list->SetItem(row, 1, "x");
    list->SetItem(row, 2, "y");
  }
  wxPrintout_ListCtrl printout(list, "list");
  Page page;
  page.Attach(printout);
  int minPage, maxPage, from, to;
  printout.GetPageInfo(&minPage, &maxPage, &from, &to);
  ASSERT_EQ(printout.GetColumnCount(), 3);
  EXPECT_EQ(printout.GetColumnPercentages()[0], 50);
  EXPECT_EQ(printout.GetColumnPercentages()[1], 25);
  EXPECT_EQ(printout.GetColumnPercentages()[2], 25);
  int perPage = printout.GetLinesPerPage();
  ASSERT_GT(perPage, 1);
  // Rounds up so that a partly filled last page counts: with 40 lines to a page, 100 rows would
  // give (100 + 39) / 40 = 3.
  EXPECT_EQ(maxPage, (100 + perPage - 1) / perPage);
  // Unlike the text and picture printouts, this one also accepts a page past its last.
  EXPECT_TRUE(printout.HasPage(maxPage + 5));
  EXPECT_TRUE(printout.OnPrintPage(1));
  EXPECT_TRUE(Page::HasInk(page.Image()));

  // Outside report mode only the item texts print, in one column.
  list->SetWindowStyleFlag(wxLC_LIST);
  printout.GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_EQ(printout.GetColumnCount(), 1);
  EXPECT_TRUE(printout.OnPrintPage(1));
  frame->Destroy();
}

TEST(ImagePrintout, SmallPicturesPrintAtScreenSizeLargeOnesFitThePage) {
  BoxProvider* provider = new BoxProvider({wxSize(100, 50), wxSize(2000, 1000)});
  wxPrintout_Image printout(nullptr, provider, "pictures");
  Page page;
  page.Attach(printout);
  int minPage, maxPage, from, to;
  printout.GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_EQ(maxPage, 2);
  EXPECT_EQ(to, 2);
  EXPECT_TRUE(printout.HasPage(2));
  EXPECT_FALSE(printout.HasPage(3));

  double x, y;
  ASSERT_TRUE(printout.OnPrintPage(1));
  page.dc.GetUserScale(&x, &y);
  EXPECT_DOUBLE_EQ(x, 1.0);
  ASSERT_TRUE(printout.OnPrintPage(2));
  page.dc.GetUserScale(&x, &y);
  // The page allows 600 / 2000 = 0.3 across and 800 / 1000 = 0.8 down; the smaller scale wins, or
  // the picture would run off the side.
  EXPECT_NEAR(x, 600.0 / 2000.0, 1e-6);
  // Pages count from 1 and pictures from 0.
  EXPECT_EQ(provider->drawn, (std::vector<int>{0, 1}));
}

TEST(PreviewZoom, StepsAndLimits) {
  // The steps are uneven: 150 goes up to 200, and 130 goes down to 80. A zoom between two steps
  // moves to the neighbouring one, as 95 to 100 or 12 to 10, and the limits 200 and 10 stay put.
  struct Case {
    int zoom;
    bool in;
    int next;
  } cases[] = {{95, true, 100},  {100, true, 110}, {120, true, 130},
               {150, true, 200}, {200, true, 200}, {10, false, 10},
               {100, false, 90}, {130, false, 80}, {12, false, 10}};
  for (const Case& c : cases) EXPECT_EQ(NextPreviewZoom(c.zoom, c.in), c.next) << c.zoom;
}

TEST(PreviewFrame, StandsInForItsParentZoomsAndRendersPages) {
  wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "main");
  parent->Show();
  VectorProvider provider(Lines(60));
  wxPrintDialogData data;
  // The preview owns both printouts and deletes them, one being for the screen and one for real
  // printing. Both read from provider, which has to outlive them.
  wxPrintPreview* preview = new wxPrintPreview(new wxPrintout_TextCtrl(&provider, "p"),
                                               new wxPrintout_TextCtrl(&provider, "p"), &data);
  if (!preview->IsOk()) {
    // No frame has taken over the preview yet, so the test has to delete it here.
    delete preview;
    parent->Destroy();
    GTEST_SKIP() << "no print preview without a printer back end";
  }
  wxPreviewFrameEx* frame = new wxPreviewFrameEx(preview, parent, "Preview");
  frame->Initialize();
  frame->Show();
  // The second page is drawn into the preview's bitmap.
  EXPECT_TRUE(preview->RenderPage(2));
  // 60 lines are 53 on the first page and 7 on the second.
  EXPECT_EQ(preview->GetMaxPage(), 2);
  EXPECT_FALSE(parent->IsShown());
  preview->SetZoom(95);
  EXPECT_TRUE(frame->ZoomStep(true));
  EXPECT_EQ(preview->GetZoom(), 100);
  preview->SetZoom(10);
  EXPECT_FALSE(frame->ZoomStep(false));
  EXPECT_EQ(preview->GetZoom(), 10);
  // The exit command closes only the preview.
  wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
  frame->ProcessWindowEvent(exit);
  // Idle processing deletes windows whose destruction was put off, so the parent is checked after
  // it.
  wxTheApp->ProcessIdle();
  EXPECT_TRUE(parent->IsShown());
  parent->Destroy();
  wxTheApp->ProcessIdle();
}

}  // namespace
