// The editor's file dialog: the first four filter entries are the encoding,
// remembered for the run; the save dialog's mark choice; the hooks that make
// the editor's open and save questions use it. The dialog itself is ended by
// a modal-dialog hook the moment it shows, after the "user" picked an entry.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/modalhook.h>

#include <functional>

#include "helpers/wx_test_app.h"
#include "srcedit/editorfiledialog.h"
#include "srcedit/sourceeditor.h"
#include "support/gio_caches.h"

PVX_WX_TEST_APP();
// The file chooser asks GIO for types: its caches load before the tests run.
PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);

namespace {

TEST(EditorFileDialogTables, TheFirstFourEntriesAreTheEncodings) {
  const struct {
    const char* name;
    int index;
  } names[] = {{"", 0},    {"UTF-8", 1}, {"utf-8", 1},      {"Unicode", 2}, {"UNICODE", 2},
               {"OEM", 3}, {"oem", 3},   {"ISO-8859-1", 0}, {"whatever", 0}};
  for (const auto& row : names)
    EXPECT_EQ(row.index, SteFilterIndexForEncoding(row.name)) << row.name;

  const struct {
    int index;
    bool changes;
    const char* name;
  } indexes[] = {{0, true, ""},      {1, true, "UTF-8"},  {2, true, "Unicode"}, {3, true, "OEM"},
                 {4, false, "kept"}, {10, false, "kept"}, {-1, false, "kept"}};
  for (const auto& row : indexes) {
    wxString name = "kept";
    EXPECT_EQ(row.changes, SteEncodingForFilterIndex(row.index, &name)) << row.index;
    EXPECT_EQ(row.name, name) << row.index;
  }
  // Every entry of the list comes in pairs, the encoding entries match every
  // name (a Linux file need not have a dot).
  wxArrayString parts = wxSplit(g_steDefaultFileFilters, '|', 0);
  ASSERT_EQ(22u, parts.size());
  for (int i = 0; i < 4; ++i) EXPECT_EQ("*", parts[size_t(2 * i + 1)]) << i;
  EXPECT_EQ("Unicode Text Files", parts[4]);
}

// Ends every modal dialog as soon as it shows: the action runs first (the
// "user" picks an entry), then the dialog ends with the answer.
class EndAtOnce : public wxModalDialogHook {
 public:
  EndAtOnce(int answer, std::function<void(wxFileDialog*)> action)
      : m_answer(answer), m_action(std::move(action)) {
    Register();
  }
  ~EndAtOnce() override { Unregister(); }
  int shownIndex = -1;

 protected:
  int Enter(wxDialog* dialog) override {
    // The file dialog passes the hook twice on its way to the screen.
    if (dialog == m_handled) return wxID_NONE;
    m_handled = dialog;
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    if (files) shownIndex = files->GetFilterIndex();
    wxTheApp->CallAfter([this, dialog, files] {
      if (files && m_action) m_action(files);
      dialog->EndModal(m_answer);
    });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  int m_answer;
  std::function<void(wxFileDialog*)> m_action;
  wxDialog* m_handled = nullptr;
};

TEST(EditorFileDialog, TheRememberedEncodingStartsTheNextDialogAndOnlyItsEntriesChangeIt) {
  g_steFileDialogEncoding = "";
  {
    // "Unicode Text Files" and OK: remembered.
    EndAtOnce hook(wxID_OK, [](wxFileDialog* d) { d->SetFilterIndex(2); });
    wxSourceEditorFileDialog dialog(nullptr, "Open file", "", g_steDefaultFileFilters, wxFD_OPEN);
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(0, hook.shownIndex);
    EXPECT_EQ("Unicode", g_steFileDialogEncoding);
  }
  {
    // The next one starts there; "Text Files (txt text)" only filters.
    EndAtOnce hook(wxID_OK, [](wxFileDialog* d) { d->SetFilterIndex(4); });
    wxSourceEditorFileDialog dialog(nullptr, "Open file", "", g_steDefaultFileFilters, wxFD_OPEN);
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(2, hook.shownIndex);
    EXPECT_EQ("Unicode", g_steFileDialogEncoding);
  }
  {
    // A caller's own index is not overridden; Cancel changes nothing.
    EndAtOnce hook(wxID_CANCEL, [](wxFileDialog* d) { d->SetFilterIndex(3); });
    wxSourceEditorFileDialog dialog(nullptr, "Open file", "", g_steDefaultFileFilters, wxFD_OPEN);
    dialog.SetFilterIndex(5);
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_EQ(5, hook.shownIndex);
    EXPECT_EQ("Unicode", g_steFileDialogEncoding);
  }
  {
    // "All Files" and OK forgets it.
    EndAtOnce hook(wxID_OK, [](wxFileDialog* d) { d->SetFilterIndex(0); });
    wxSourceEditorFileDialog dialog(nullptr, "Open file", "", g_steDefaultFileFilters, wxFD_OPEN);
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ("", g_steFileDialogEncoding);
  }
}

TEST(EditorFileDialog, TheSaveHookOffersTheDocumentsEncodingAndMarkAndGivesBackTheChoice) {
  InstallSourceEditorFileDialogs();
  const wxSourceEditorHooks& hooks = GetSourceEditorHooks();
  ASSERT_TRUE(hooks.chooseSaveFile);
  ASSERT_TRUE(hooks.chooseOpenFile);
  const wxString folder = wxFileName::GetTempDir();
  {
    // A UTF-8 document starts on "UTF8 Text Files"; the user takes
    // "OEM Text Files".
    // (A path set on the shown dialog selects the entry of its extension:
    // the name comes first.)
    EndAtOnce hook(wxID_OK, [&](wxFileDialog* d) {
      d->SetPath(folder + "/chosen");
      d->SetFilterIndex(3);
    });
    wxString path, encoding = "UTF-8";
    bool mark = true;
    EXPECT_TRUE(hooks.chooseSaveFile(nullptr, "Save file", folder, folder + "/old.txt",
                                     g_steDefaultFileFilters, &path, &encoding, &mark));
    EXPECT_EQ(1, hook.shownIndex);
    EXPECT_EQ(folder + "/chosen", path);
    EXPECT_EQ("OEM", encoding);
    // The mark box started ticked, as the document writes one, and stayed.
    EXPECT_TRUE(mark);
  }
  {
    // An encoding no entry names stays the document's while "All Files" is
    // kept.
    EndAtOnce hook(wxID_OK, [&](wxFileDialog* d) { d->SetPath(folder + "/latin"); });
    wxString path, encoding = "ISO-8859-1";
    bool mark = false;
    EXPECT_TRUE(hooks.chooseSaveFile(nullptr, "Save file", folder, "", g_steDefaultFileFilters,
                                     &path, &encoding, &mark));
    EXPECT_EQ(0, hook.shownIndex);
    EXPECT_EQ("ISO-8859-1", encoding);
    EXPECT_FALSE(mark);
  }
  {
    EndAtOnce hook(wxID_CANCEL, nullptr);
    wxString path = "unchanged", encoding = "UTF-8";
    bool mark = false;
    EXPECT_FALSE(hooks.chooseSaveFile(nullptr, "Save file", folder, "", g_steDefaultFileFilters,
                                      &path, &encoding, &mark));
    EXPECT_EQ("unchanged", path);
    EXPECT_EQ("UTF-8", encoding);
  }
  GetSourceEditorHooks() = wxSourceEditorHooks();
}

}  // namespace
