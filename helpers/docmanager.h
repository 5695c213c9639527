// The program's document manager: printing and preview of the current view
// with one page setup for the whole run, the enabling of Save and Revert,
// recent files (with an offer to drop a dead entry) bound to menus and kept
// in the configuration store, and a diagnostic description of the manager.
#pragma once

#include <wx/arrstr.h>
#include <wx/cmndata.h>
#include <wx/docview.h>

class wxConfigBase;
class wxFileHistory;
class wxMenuBar;
class wxPrintout;
class wxUpdateUIEvent;

class wxDocManagerEx : public wxDocManager {
 public:
  wxDocManagerEx();

  // The page-setup dialog over the record kept for the run; true on OK.
  bool PageSetup(wxWindow* parent);
  // Prints the view's printout with the record's print data (after the
  // print dialog when prompt is set); the data used are kept on success.
  // False when the view has nothing to print or printing failed or was
  // cancelled; a printer error (not a cancel) is reported to the user.
  bool PrintView(wxView* view, wxWindow* parent, bool prompt);
  // Opens the preview frame of the view's printouts; none when the view has
  // nothing to print or no preview could be set up (that is reported).
  wxPreviewFrame* ShowPreview(wxView* view, wxWindow* parent);
  // Opens the history's file at the index; when it cannot be opened, offers
  // to remove it from the history.
  void OpenRecentFile(size_t index);

  wxPreviewFrame* CreatePreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent,
                                     const wxString& title) override;

  // One line per entry, columns separated by tabs; returns the lines added.
  size_t DescribeDocumentManager(wxArrayString& lines);

  wxPageSetupDialogData& GetPageSetupData() { return m_pageSetup; }

 protected:
  void OnPageSetup(wxCommandEvent& event);
  void OnPrint(wxCommandEvent& event);
  void OnPreview(wxCommandEvent& event);
  void OnUpdateRevert(wxUpdateUIEvent& event);
  void OnUpdateSave(wxUpdateUIEvent& event);
  void OnMRUFile(wxCommandEvent& event);

 private:
  wxPageSetupDialogData m_pageSetup;

  wxDECLARE_CLASS(wxDocManagerEx);
  wxDECLARE_EVENT_TABLE();
  wxDECLARE_NO_COPY_CLASS(wxDocManagerEx);
};

// Appends the label/value lines that describe one document.
void DescribeDocument(wxDocument* document, wxArrayString& lines);

// Binds a file history (not owned) to the menu that reserves its first
// command id, and to the configuration store. Every history is kept below
// the group "MRU": the unnamed one in the group itself, a named one (each
// viewer template's) in a sub-group of its name, so that lists do not
// overwrite each other.
struct FileHistoryMenu {
  explicit FileHistoryMenu(wxFileHistory* history = nullptr, const wxString& name = wxString())
      : history(history), name(name) {}

  // Replaces the placeholder item with the history's files.
  void Attach(wxMenuBar* menuBar);
  // Stops the history using any menu of the bar; true when it used one.
  bool Detach(wxMenuBar* menuBar);
  bool DetachFrame(wxFrame* frame);

  wxFileHistory* history;
  wxString name;
};

// With no configuration given, the toolkit's global one (created when
// missing). The current path is "/" afterwards.
void LoadFileHistory(FileHistoryMenu& holder, wxConfigBase* config = nullptr);
void SaveFileHistory(FileHistoryMenu& holder, wxConfigBase* config = nullptr);
