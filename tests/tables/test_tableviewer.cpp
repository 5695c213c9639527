// The table viewer's window over real files: the records list shows the
// model's rows, a header click sorts ascending then descending, the record
// list shows the focused record, hidden deleted records shrink the count,
// the search finds up and down, a reload (as Save As makes) starts the
// lists over on the new model, and the position of a million rows fits.
#include <gtest/gtest.h>

#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/prntbase.h>
#include <wx/sizer.h>

#include "helpers/wx_test_app.h"
#include "support/program_xrc.h"
#include "table_fixture.h"
#include "formats/csvtable.h"
#include "tables/tableviewer.h"

PVX_WX_TEST_APP();

using table_test::TableFiles;

namespace {

class TableViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ("", pvx_test::LoadProgramXrc({"tables", "listmenus"}));
    manager_ = new wxDocManager;
    RegisterTableDocTemplates(manager_);
    frame_ = new wxFrame(nullptr, wxID_ANY, "tables", wxDefaultPosition, wxSize(900, 600));
    panel_ = new wxPanel(frame_);
    panel_->SetSizer(new wxBoxSizer(wxVERTICAL));
  }
  void TearDown() override {
    frame_->Destroy();
    wxTheApp->ProcessPendingEvents();
    delete manager_;
  }

  // A viewer over the file, placed as the two-pane part places one.
  DatabaseViewer* Show(const std::string& name) {
    auto stream = files_.Open(name);
    COVFileSystem folder;
    folder.OpenUserPath(wxString::FromUTF8(files_.dir.path()), nullptr, false);
    std::unique_ptr<wxDataModel> model = CreateDataModelAny(
        TABLE_ANY, *stream, files_.Path(name), wxFileName(files_.Path(name)), &folder, nullptr);
    if (!model) return nullptr;
    auto* viewer = new DatabaseViewer(CLASSINFO(DatabaseDocument));
    if (!viewer->Create(panel_, -1)) return nullptr;
    panel_->GetSizer()->Add(viewer, 1, wxEXPAND);
    if (!viewer->Load(files_.Path(name), stream, std::move(model), nullptr)) return nullptr;
    if (viewer->CreateKeyBar() != 1) return nullptr;
    frame_->Show();
    panel_->Layout();
    wxTheApp->ProcessPendingEvents();
    return viewer;
  }

  static std::string Shown(DatabaseViewer* viewer, unsigned column) {
    std::string out;
    CDatabaseList* list = viewer->GetList();
    for (long row = 0; row < list->GetItemCount(); ++row)
      out += (row ? " " : "") + list->GetItemText(row, static_cast<int>(column)).utf8_string();
    return out;
  }

  TableFiles files_;
  wxDocManager* manager_ = nullptr;
  wxFrame* frame_ = nullptr;
  wxPanel* panel_ = nullptr;
};

}  // namespace

TEST_F(TableViewerTest, SortsByHeaderAndShowsTheFocusedRecord) {
  pvx_test::write_file(files_.dir.file("t.csv"),
                       "name,amount\nbeta,10\nAlpha,9\ngamma,-1.5\nalpha,9\n");
  DatabaseViewer* viewer = Show("t.csv");
  ASSERT_NE(nullptr, viewer);
  CDatabaseList* list = viewer->GetList();
  EXPECT_EQ("beta Alpha gamma alpha", Shown(viewer, 0));
  EXPECT_EQ(0, list->GetFocusedItem());
  // The fields joined by the list separator: "," under a locale whose
  // decimal point is "." (the tests'), ";" where the option (or a locale of
  // decimal commas) makes it so.
  EXPECT_EQ("beta,10", viewer->GetStatusText(0).utf8_string());
  csv_set_list_separator(';');
  EXPECT_EQ("beta;10", viewer->GetStatusText(0).utf8_string());
  csv_set_list_separator(0);
  EXPECT_EQ("1/4", viewer->GetStatusText(1).utf8_string());
  ASSERT_EQ(2u, viewer->GetRecordList()->GetTexts().size());
  EXPECT_EQ("beta", viewer->GetRecordList()->GetTexts()[0].utf8_string());

  // A click on a title sorts ascending; the same title again, descending;
  // another title, ascending again. Figures sort by value, ties by column 0.
  list->SortByColumn(1);
  EXPECT_EQ("-1.5 9 9 10", Shown(viewer, 1));
  EXPECT_EQ("gamma Alpha alpha beta", Shown(viewer, 0));
  list->SortByColumn(1);
  EXPECT_EQ("10 9 9 -1.5", Shown(viewer, 1));
  list->SortByColumn(0);
  EXPECT_EQ("Alpha alpha beta gamma", Shown(viewer, 0));
  wxTheApp->ProcessPendingEvents();
  viewer->ShowRecord(list->GetFocusedItem());
  EXPECT_EQ("Alpha", viewer->GetRecordList()->GetTexts()[0].utf8_string());

  // The search goes down from the focused row, wrapping, and up.
  ASSERT_TRUE(viewer->Search("gam", true, false));
  EXPECT_EQ(3, list->GetFocusedItem());
  ASSERT_TRUE(viewer->Search("ALPHA", false, false));
  EXPECT_EQ(1, list->GetFocusedItem());
  EXPECT_EQ("alpha", viewer->GetRecordList()->GetTexts()[0].utf8_string());
}

TEST_F(TableViewerTest, HidesDeletedRecordsAndStartsOverAfterAReload) {
  files_.Python(
      "import dbf\n"
      "t = dbf.Table('p.dbf', 'name C(10); qty N(4,0)', dbf_type='db3')\n"
      "t.open(dbf.READ_WRITE)\n"
      "for n, q in (('b', 2), ('a', 1), ('c', 3)): t.append((n, q))\n"
      "dbf.delete(t[1])\n"
      "t.close()\n");
  DatabaseViewer* viewer = Show("p.dbf");
  ASSERT_NE(nullptr, viewer);
  CDatabaseList* list = viewer->GetList();
  ASSERT_EQ(3, list->GetItemCount());
  list->ToggleDeleted();
  EXPECT_EQ("b c", Shown(viewer, 0));
  EXPECT_EQ("1/2", viewer->GetStatusText(1).utf8_string());
  list->SortByColumn(1);
  EXPECT_EQ("2 3", Shown(viewer, 1));
  list->ToggleDeleted();
  EXPECT_EQ("1 2 3", Shown(viewer, 1));

  // Save As reopens the document from the new file: the lists start over on
  // the new model, unsorted and showing every row, and nothing reads the
  // model that went.
  ASSERT_TRUE(viewer->GetTableDocument()->GetModel()->SaveTable(TABLE_CSV, files_.Path("p.csv")));
  ASSERT_TRUE(viewer->GetTableDocument()->OnOpenDocument(files_.Path("p.csv")));
  EXPECT_EQ(nullptr, list->GetSortedModel());
  EXPECT_EQ("CSV", viewer->GetTableDocument()->GetModel()->GetModelKindName().utf8_string());
  EXPECT_EQ("b a c", Shown(viewer, 0));
  list->SortByColumn(0);
  EXPECT_EQ("a b c", Shown(viewer, 0));
  EXPECT_EQ("p.csv", viewer->GetTableDocument()->GetTitle().utf8_string());
}

// The document has two views, one a list: the records list's view and the
// record list's, each printing its own list under the document's title.
// Closing the views closes the viewer (the records list's view does) and,
// with the last view, the document; nothing is left in the manager.
TEST_F(TableViewerTest, TheRecordListIsAViewOfItsOwnAndGoesWithTheViewer) {
  pvx_test::write_file(files_.dir.file("t.csv"), "name,amount\nbeta,10\nalpha,9\n");
  DatabaseViewer* viewer = Show("t.csv");
  ASSERT_NE(nullptr, viewer);
  DatabaseDocument* document = viewer->GetTableDocument();
  ASSERT_EQ(2u, document->GetViews().GetCount());
  wxView* records = viewer->GetViewOf(viewer->GetList());
  wxView* record = viewer->GetViewOf(viewer->GetRecordList());
  ASSERT_NE(nullptr, dynamic_cast<DatabaseListView*>(records));
  ASSERT_NE(nullptr, dynamic_cast<DatabaseRecordView*>(record));
  std::unique_ptr<wxPrintout> printout(record->OnCreatePrintout());
  ASSERT_NE(nullptr, printout);
  EXPECT_EQ("t.csv", printout->GetTitle().utf8_string());
  // The record list shows "name:" and the value of each field.
  CDatabaseRecordList* fields = viewer->GetRecordList();
  ASSERT_EQ(2, fields->GetItemCount());
  EXPECT_EQ("amount:", fields->GetItemText(1, 0).utf8_string());
  EXPECT_EQ("10", fields->GetItemText(1, 1).utf8_string());

  // As the framework closes a document: every view asked, then deleted.
  ASSERT_TRUE(document->DeleteAllViews());
  wxTheApp->ProcessPendingEvents();
  EXPECT_TRUE(manager_->GetDocuments().IsEmpty());
  EXPECT_EQ(nullptr, panel_->FindWindow("splitter"));
}

// On a table of a million rows the status bar's position field shows the
// last row's position whole.
TEST_F(TableViewerTest, ThePositionOfTheLastOfAMillionRowsShowsWhole) {
  std::string text = "n\n";
  for (int row = 0; row < 1000000; ++row) text += "1\n";
  pvx_test::write_file(files_.dir.file("many.csv"), text);
  DatabaseViewer* viewer = Show("many.csv");
  ASSERT_NE(nullptr, viewer);
  CDatabaseList* list = viewer->GetList();
  ASSERT_EQ(1000000, list->GetItemCount());
  list->SelectRow(999999);
  wxTheApp->ProcessPendingEvents();
  const wxString position = viewer->GetStatusText(1);
  EXPECT_EQ("1000000/1000000", position.utf8_string());
  wxRect field;
  ASSERT_TRUE(viewer->GetStatusBar()->GetFieldRect(1, field));
  EXPECT_GT(field.width, viewer->GetStatusBar()->GetTextExtent(position).GetWidth());
}
