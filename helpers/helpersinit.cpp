/*
 * Holds a table of the helper classes with what the toolkit's run-time class information should
 * say about each, and checks the one against the other. RegisterHelperClasses is the entry point:
 * it walks the table, logs a count and returns the list of problems. That list comes from running
 * CheckHelperClassRecord on each row and turning the resulting state into text. The table is
 * constant and the checks change nothing, so calling again only repeats the work.
 */
#include "helpers/helpersinit.h"

#include <wx/log.h>
#include <wx/object.h>
#include <wx/string.h>

#include "helpers/dialogbase.h"
#include "helpers/docmanager.h"
#include "helpers/docview.h"
#include "helpers/entrydialogs.h"
#include "helpers/imagedocview.h"
#include "helpers/pickers.h"
#include "helpers/smallcontrols.h"
#include "helpers/textdocview.h"
#include "helpers/updateinfo.h"
#include "helpers/validators.h"
#include "helpers/windowswitcher.h"

// Each row gives the class name, its expected direct base, whether it must be creatable by name,
// and its class record. A row with a null record is looked up by name when it is checked.
// HELPER_CLASS_RECORD_COUNT has to follow the number of rows: too small a count does not compile,
// while too large a one leaves trailing rows whose name is null.
const HelperClassRecord kHelperClassRecords[HELPER_CLASS_RECORD_COUNT] = {
    {"wxStaticBitmapEx", "wxStaticBitmap", true, nullptr},
    {"wxEnterComboBox", "wxComboBox", true, CLASSINFO(wxEnterComboBox)},
    {"wxSplitterWindowEx", "wxSplitterWindow", true, CLASSINFO(wxSplitterWindowEx)},
    {"wxDirStaticText", "wxStaticText", true, CLASSINFO(wxDirStaticText)},
    {"wxBlockingTextCtrl", "wxTextCtrl", true, CLASSINFO(wxBlockingTextCtrl)},
    {"wxCopyListCtrl", "wxListView", true, CLASSINFO(wxCopyListCtrl)},
    {"CBytesComboBox", "wxComboBox", true, CLASSINFO(CBytesComboBox)},
    {"CCheckListBox", "wxCheckListBox", true, CLASSINFO(CCheckListBox)},
    {"CDownloadButton", "wxButton", true, CLASSINFO(CDownloadButton)},
    {"wxTransferPanel", "wxPanel", true, CLASSINFO(wxTransferPanel)},
    {"wxTextEntryDialogEx", "wxDialog", false, CLASSINFO(wxTextEntryDialogEx)},
    {"wxUpdateHtmlWindow", "wxHtmlWindowLink", true, CLASSINFO(wxUpdateHtmlWindow)},
    {"CUpdatePanelBase", "wxPanel", true, nullptr},
    {"wxOwnerDrawnStaticTextXmlHandler", "wxStaticTextXmlHandler", true,
     CLASSINFO(wxOwnerDrawnStaticTextXmlHandler)},
    {"wxOwnerDrawnStaticText", "wxWindow", true, CLASSINFO(wxOwnerDrawnStaticText)},
    {"wxGreyListCtrl", "wxListView", true, CLASSINFO(wxGreyListCtrl)},
    {"wxSwitchWindowListCtrl", "wxGreyListCtrl", true, CLASSINFO(wxSwitchWindowListCtrl)},
    {"CAddRemovePanel", "wxTransferPanel", true, nullptr},
    {"wxHtmlWindowLink", "wxHtmlWindow", true, CLASSINFO(wxHtmlWindowLink)},
    {"wxColourPickerButton", "wxButton", true, CLASSINFO(wxColourPickerButton)},
    {"wxFontPickerButton", "wxButton", true, CLASSINFO(wxFontPickerButton)},
    {"wxFilePickerButton", "wxButton", true, CLASSINFO(wxFilePickerButton)},
    {"wxDirPickerButton", "wxButton", true, CLASSINFO(wxDirPickerButton)},
    {"wxViewEx", "wxView", false, CLASSINFO(wxViewEx)},
    {"wxDocumentEx", "wxDocument", true, CLASSINFO(wxDocumentEx)},
    {"wxDocTemplateEx", "wxDocTemplate", false, CLASSINFO(wxDocTemplateEx)},
    {"wxImageDocument", "wxDocumentEx", true, CLASSINFO(wxImageDocument)},
    {"wxTextDocument", "wxDocumentEx", true, CLASSINFO(wxTextDocument)},
    {"wxTextView", "wxViewEx", false, CLASSINFO(wxTextView)},
    {"wxDocManagerEx", "wxDocManager", false, CLASSINFO(wxDocManagerEx)},
    {"wxListCtrlView", "wxViewEx", false, CLASSINFO(wxListCtrlView)},
    {"MyGenericValidator", "wxGenericValidator", false, CLASSINFO(MyGenericValidator)},
    {"CFileSystemValidator", "MyGenericValidator", false, CLASSINFO(CFileSystemValidator)},
    {"wxComboEntryDialog", "wxDialog", false, CLASSINFO(wxComboEntryDialog)},
};

// The tests run in order and the first failure decides the state, so a class with a wrong base
// that is also not creatable is reported for its base alone.
HelperClassRecordState CheckHelperClassRecord(const HelperClassRecord& record) {
  const wxClassInfo* info = record.info ? record.info : wxClassInfo::FindClass(record.name);
  if (!info) return CLASS_RECORD_MISSING;
  // This is the name of the direct first base only: wxTextDocument passes with wxDocumentEx, and
  // would not with wxDocument further up. A class without a base gives null here, which counts as
  // a wrong base.
  const wxChar* base = info->GetBaseClassName1();
  if (!base || wxString(base) != record.base) return CLASS_RECORD_WRONG_BASE;
  // Checked in one direction only: a row with createdByName false passes whether or not the class
  // can be created dynamically.
  if (record.createdByName && !info->IsDynamic()) return CLASS_RECORD_NOT_CREATABLE;
  return CLASS_RECORD_OK;
}

wxArrayString FindHelperClassRecordProblems() {
  // Indexed by HelperClassRecordState, so the texts must stay in the order of that enum. The empty
  // first text stands for CLASS_RECORD_OK, which the loop filters out.
  static const char* const kProblems[] = {"", "not registered", "registered with another base",
                                          "not creatable by name"};
  wxArrayString problems;
  for (const HelperClassRecord& record : kHelperClassRecords) {
    const HelperClassRecordState state = CheckHelperClassRecord(record);
    if (state != CLASS_RECORD_OK)
      problems.Add(wxString::Format("%s: %s", record.name, kProblems[state]));
  }
  return problems;
}

// An empty result means that every row is in order. The classes' own static objects do the
// registering.
wxArrayString RegisterHelperClasses() {
  // Reading the table is what keeps its records in the program.
  size_t linked = 0;
  // Counts the rows that carry a record, not those that passed a check: with three null rows among
  // the 34 the message says 31 of 34.
  for (const HelperClassRecord& record : kHelperClassRecords)
    if (record.info) ++linked;
  // Said only with --verbose: a sound start prints nothing.
  wxLogVerbose("%zu of %d helper classes are registered", linked, HELPER_CLASS_RECORD_COUNT);
  return FindHelperClassRecordProblems();
}
