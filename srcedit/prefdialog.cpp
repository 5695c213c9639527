/*
 * Builds the preference dialog as a listbook of pages and moves values between three sets: the
 * editors' data, the working copy handed to the pages, and the last applied state. Create fills
 * all three and then adds the pages that the page set asks for. Each change runs through ApplyAll,
 * which lets every page apply itself, sets the language and refreshes the editors. Apply and OK
 * also store the result as the applied state, while Cancel copies that state back. The selected
 * page index outlives the dialog in a static member.
 */
#include "srcedit/prefdialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "srcedit/editorart.h"
#include "srcedit/langspage.h"
#include "srcedit/sourceeditor.h"
#include "srcedit/stylespage.h"

namespace {

// The title is only marked for translation here, since a static table is filled before a locale is
// set up; Create translates it when it adds the page.
struct PrefsPageRow {
  int bit;
  const char* layout;
  const char* title;
};
const PrefsPageRow kPrefsPages[] = {
    {STE_PREF_PAGE_VIEW, "srcedit_prefs_view", wxTRANSLATE("View")},
    {STE_PREF_PAGE_TABSEOL, "srcedit_prefs_tabseol", wxTRANSLATE("Tabs / EOL")},
    {STE_PREF_PAGE_FOLDWRAP, "srcedit_prefs_foldwrap", wxTRANSLATE("Fold / Wrap")},
    {STE_PREF_PAGE_PRINT, "srcedit_prefs_print", wxTRANSLATE("Printing")},
    {STE_PREF_PAGE_LOADSAVE, "srcedit_prefs_loadsave", wxTRANSLATE("Load / Save")},
    {STE_PREF_PAGE_HIGHLIGHT, "srcedit_prefs_highlight", wxTRANSLATE("Highlighting")},
};
// The first six entries follow the row order of kPrefsPages, and the last two are reached through
// kStylesImage and kLangsImage. A new row in the middle must be added to both tables and shifts
// those two constants.
const char* const kPageArt[] = {
    "wxART_SREDIT_PREFDLG_VIEW",     "wxART_SREDIT_PREFDLG_TABSEOL",
    "wxART_SREDIT_PREFDLG_FOLDWRAP", "wxART_SREDIT_PREFDLG_PRINT",
    "wxART_SREDIT_PREFDLG_LOADSAVE", "wxART_SREDIT_PREFDLG_HIGHLIGHT",
    "wxART_SREDIT_PREFDLG_STYLES",   "wxART_SREDIT_PREFDLG_LANGS",
};
constexpr int kStylesImage = 6;
constexpr int kLangsImage = 7;

// A copy of the values of the data's objects, each made only where the data has one.
void CopyValues(wxSourceEditorPrefPageData& into, const wxSourceEditorPrefPageData& from) {
  if (from.GetPrefs().IsOk()) into.GetPrefs().Copy(from.GetPrefs());
  if (from.GetStyles().IsOk()) into.GetStyles().Copy(from.GetStyles());
  if (from.GetLangs().IsOk()) into.GetLangs().Copy(from.GetLangs());
  // The editor pointer is not copied, so code that needs the editor takes it from m_editorData.
  into.SetLanguage(from.GetLanguage());
  into.SetPageSet(from.GetPageSet());
}

// With transparency as alpha, as the dialogs' other pictures (dialogutil.cpp).
wxBitmap PageBitmap(const char* art, const wxSize& size) {
  wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, size);
  // Art that cannot be found still gives a bitmap, so the image list keeps one image per entry and
  // the later indices do not shift.
  if (!bitmap.IsOk()) bitmap = wxBitmap(size.x, size.y);
  wxImage image = bitmap.ConvertToImage();
  if (image.GetSize() != size) image.Rescale(size.x, size.y);
  if (image.HasMask()) image.InitAlpha();
  return wxBitmap(image);
}

}  // namespace

int wxSourceEditorPrefDialog::sm_lastPage = 0;

wxIMPLEMENT_CLASS(wxSourceEditorPrefDialog, wxDialog);

wxBEGIN_EVENT_TABLE(wxSourceEditorPrefDialog, wxDialog)
  EVT_BUTTON(wxID_APPLY, wxSourceEditorPrefDialog::HandleApply)
  EVT_BUTTON(wxID_CANCEL, wxSourceEditorPrefDialog::HandleCancel)
  EVT_BUTTON(wxID_OK, wxSourceEditorPrefDialog::HandleOk)
  EVT_BUTTON(wxID_RESET, wxSourceEditorPrefDialog::HandleReset)
  EVT_LISTBOOK_PAGE_CHANGED(2259, wxSourceEditorPrefDialog::HandlePageChanged)
wxEND_EVENT_TABLE()

wxSourceEditorPrefDialog::wxSourceEditorPrefDialog(const wxSourceEditorPrefPageData& data,
                                                   wxWindow* parent, wxWindowID id, long style,
                                                   const wxString& name) {
  Create(data, parent, id, style, name);
}

// SetImageList leaves ownership with the caller, so the list is deleted here. The listbook is null
// when Create gave up early, and the remembered page then stays as it was.
wxSourceEditorPrefDialog::~wxSourceEditorPrefDialog() {
  if (m_listbook) sm_lastPage = m_listbook->GetSelection();
  delete m_imageList;
}

void wxSourceEditorPrefDialog::ResetLastPage() { sm_lastPage = 0; }

bool wxSourceEditorPrefDialog::Create(const wxSourceEditorPrefPageData& data, wxWindow* parent,
                                      wxWindowID id, long style, const wxString& name) {
  // Any return of false leaves m_created false, which is what callers test, as the constructor
  // cannot report it.
  if (!data.GetPrefs().IsOk() && !data.GetStyles().IsOk() && !data.GetLangs().IsOk()) return false;
  if (!LoadSourceEditorDialog(this, parent, "srcedit_prefs")) return false;
  SetId(id);
  SetName(name);
  SetWindowStyleFlag(style);
  m_editorData = data;
  CopyValues(m_workingData, data);
  CopyValues(m_appliedData, data);

  wxPanel* panel = FindDialogChild<wxPanel>(this, XRCID("panel"));
  m_listbook = FindDialogChild<wxListbook>(this, 2259);
  if (!panel || !m_listbook) return false;

  wxSourceEditorArtProvider::Install();
  const wxSize iconSize(wxSystemSettings::GetMetric(wxSYS_ICON_X),
                        wxSystemSettings::GetMetric(wxSYS_ICON_Y));
  m_imageList = new wxImageList(iconSize.x, iconSize.y, true, 1);
  for (const char* art : kPageArt) m_imageList->Add(PageBitmap(art, iconSize));
  m_listbook->SetImageList(m_imageList);

  const int pages = m_workingData.GetPageSet();
  if (m_workingData.GetPrefs().IsOk()) {
    int image = 0;
    for (const PrefsPageRow& row : kPrefsPages) {
      if (pages & row.bit) AddPrefsPage(row.layout, wxGetTranslation(row.title), image);
      // Counted for skipped rows too, because the image belongs to the row and not to the page
      // position. With only View and Printing asked for, the pages sit at 0 and 1 but use images 0
      // and 3.
      ++image;
    }
  }
  if (m_workingData.GetStyles().IsOk() && (pages & STE_PREF_PAGE_STYLES)) {
    auto* page = new wxSourceEditorPrefDialogPageStyles(m_editorData, m_workingData, m_listbook);
    m_listbook->AddPage(page, _("Styles"), false, kStylesImage);
  }
  // The Languages page needs the styles as well as the languages.
  if (m_workingData.GetStyles().IsOk() && m_workingData.GetLangs().IsOk() &&
      (pages & STE_PREF_PAGE_LANGS)) {
    auto* page = new wxSourceEditorPrefDialogPageLangs(m_editorData, m_workingData, m_listbook);
    m_listbook->AddPage(page, _("Languages"), false, kLangsImage);
  }
  // The index may come from a dialog with more pages: a remembered 7 is ignored when only three
  // pages exist now.
  if (sm_lastPage >= 0 && sm_lastPage < static_cast<int>(m_listbook->GetPageCount()))
    m_listbook->SetSelection(static_cast<size_t>(sm_lastPage));
  if (wxListView* list = m_listbook->GetListView()) {
    const long selected = m_listbook->GetSelection();
    if (selected >= 0) list->EnsureVisible(selected);
  }

  wxStdDialogButtonSizer* row = AddDialogButtonSizer(panel, wxOK | wxCANCEL | wxAPPLY);
  auto* reset = new wxButton(panel, wxID_RESET, _("Default"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button");
  reset->SetToolTip(_("Reset this page's values to their default"));
  // Inserted directly at the front, since the standard button sizer's AddButton has no place for
  // this id.
  row->Insert(0, reset, 0, wxEXPAND, 0);
  row->Layout();

  GetSizer()->SetSizeHints(this);
  Fit();
  Layout();
  CentreOnScreen(wxBOTH);
  SetIcons(GetDialogIconBundle());
  // Set last, so that a ShowChanges call made while the pages are being filled applies nothing.
  m_created = true;
  return true;
}

void wxSourceEditorPrefDialog::AddPrefsPage(const wxString& layout, const wxString& title,
                                            int image) {
  auto* page = new wxSourceEditorPrefDialogPagePrefs(m_editorData, m_workingData);
  // A page whose layout cannot be created is dropped, and the dialog goes on without it.
  if (!page->Create(m_listbook, layout)) {
    delete page;
    return;
  }
  page->WriteControls();
  m_listbook->AddPage(page, title, false, image);
}

void wxSourceEditorPrefDialog::RefreshEditors() {
  if (m_editorData.GetStyles().IsOk()) m_editorData.GetStyles().UpdateAllEditors();
  if (m_editorData.GetPrefs().IsOk()) m_editorData.GetPrefs().UpdateAllEditors();
  if (m_editorData.GetLangs().IsOk()) m_editorData.GetLangs().UpdateAllEditors();
}

void wxSourceEditorPrefDialog::KeepApplied() { CopyValues(m_appliedData, m_editorData); }

void wxSourceEditorPrefDialog::ApplyAll(bool keep) {
  // A nested call, such as ShowChanges from a control that changes during the apply, does nothing.
  // Any new return further down must lower the depth first, or later applies would all be ignored.
  if (m_applyDepth > 0) return;
  ++m_applyDepth;
  // In page order: a value shown on two pages takes the later page's control.
  for (size_t i = 0; i < m_listbook->GetPageCount(); ++i)
    if (auto* page = dynamic_cast<wxSourceEditorPrefDialogPageBase*>(m_listbook->GetPage(i)))
      page->ApplyPage();
  wxSourceEditor* editor = m_editorData.GetEditor();
  // A negative language leaves the editor's own in place, and an equal one is not set again.
  if (editor && m_editorData.GetLanguage() >= 0 &&
      editor->GetLanguageIndex() != m_editorData.GetLanguage())
    editor->SetLanguage(m_editorData.GetLanguage());
  RefreshEditors();
  // Comes after the pages have applied, so the stored state includes their values.
  if (keep) KeepApplied();
  --m_applyDepth;
}

void wxSourceEditorPrefDialog::ShowChanges() {
  if (m_created) ApplyAll(false);
}

void wxSourceEditorPrefDialog::HandleApply(wxCommandEvent&) { ApplyAll(true); }

void wxSourceEditorPrefDialog::HandleOk(wxCommandEvent&) {
  ApplyAll(true);
  EndModal(wxID_OK);
}

// With a value of 4 at opening, 8 at the last Apply and 2 shown since, this brings back 8. The
// working copy is left alone, as the dialog closes.
void wxSourceEditorPrefDialog::HandleCancel(wxCommandEvent&) {
  // The editors showed every change as it was made: they go back to what was last applied.
  CopyValues(m_editorData, m_appliedData);
  wxSourceEditor* editor = m_editorData.GetEditor();
  // The editor's language is not part of the copied objects, so it has to be set back separately.
  if (editor && m_appliedData.GetLanguage() >= 0 &&
      editor->GetLanguageIndex() != m_appliedData.GetLanguage())
    editor->SetLanguage(m_appliedData.GetLanguage());
  RefreshEditors();
  EndModal(wxID_CANCEL);
}

// Resets the selected page only. The result is shown but not kept, so Cancel still undoes it.
void wxSourceEditorPrefDialog::HandleReset(wxCommandEvent&) {
  const int selected = m_listbook->GetSelection();
  if (selected < 0) return;
  if (auto* page = dynamic_cast<wxSourceEditorPrefDialogPageBase*>(
          m_listbook->GetPage(static_cast<size_t>(selected)))) {
    page->ResetPage();
    ShowChanges();
  }
}

// Styles and Languages refill their controls whenever they are selected, as both work on the same
// working data and one may have changed what the other shows. Selecting a page within Create can
// also lead here.
void wxSourceEditorPrefDialog::HandlePageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  const int selected = event.GetSelection();
  if (selected < 0 || !m_listbook) return;
  wxWindow* page = m_listbook->GetPage(static_cast<size_t>(selected));
  if (dynamic_cast<wxSourceEditorPrefDialogPageStyles*>(page) ||
      dynamic_cast<wxSourceEditorPrefDialogPageLangs*>(page))
    static_cast<wxSourceEditorPrefDialogPageBase*>(page)->WriteControls();
}

// The modal result is not needed, because the button handlers have already applied or restored the
// values. The data holds a pointer to the editor, which must therefore outlive the dialog.
void RunPreferenceDialog(wxSourceEditor& editor) {
  wxSourceEditorPrefPageData data(editor.GetEditorPrefs(), editor.GetEditorStyles(),
                                  editor.GetEditorLangs(), editor.GetLanguageIndex(), &editor,
                                  STE_PREF_PAGE_ALL);
  wxSourceEditorPrefDialog dialog(data, &editor);
  if (dialog.IsCreated()) dialog.ShowModal();
}
