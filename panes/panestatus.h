// The status line under a pane's view and the pane's splitter (folder tree
// on the left, the views on the right). The status line describes the item
// under the cursor or, when items are marked, their number and total size;
// the splitter turns a forward Tab into a jump to the other pane.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include "filesystem/vfs_types.h"

class COptions;

// Exists so that resources can name it; its text is set only by
// SetPaneStatusText.
class CPaneStatus : public wxStaticText {
 public:
  CPaneStatus() = default;

 private:
  wxDECLARE_DYNAMIC_CLASS(CPaneStatus);
};

// The status text: the summary of the marked entries, else the current
// entry's name, size and date; a blank in front and every "&" doubled (the
// label shows it instead of taking it as a mnemonic).
wxString MakePaneStatusText(bool statLayout, const vfs_entry* const* marked, size_t markedCount,
                            const vfs_entry* current, const COptions& options);
// Sets that text as the status line's label.
void SetPaneStatusText(wxStaticText* status, bool statLayout, const vfs_entry* const* marked,
                       size_t markedCount, const vfs_entry* current, const COptions& options);

// What the splitter needs from its pane.
class CSplitterOwner {
 public:
  virtual ~CSplitterOwner() = default;
  // Moves the focus to the other pane; false when that did not happen.
  virtual bool FocusOtherPaneFromSplitter() = 0;
};

class COrviskSplitterWindow : public wxSplitterWindow {
 public:
  COrviskSplitterWindow() = default;
  void SetPane(CSplitterOwner* pane) { m_pane = pane; }
  CSplitterOwner* GetPane() const { return m_pane; }

 protected:
  void OnNavigationKey(wxNavigationKeyEvent& event);

 private:
  CSplitterOwner* m_pane = nullptr;
  wxDECLARE_DYNAMIC_CLASS(COrviskSplitterWindow);
  wxDECLARE_EVENT_TABLE();
};

// Registered for resources by name; adds nothing.
class CNotebook : public wxNotebook {
 public:
  CNotebook() = default;

 private:
  wxDECLARE_DYNAMIC_CLASS(CNotebook);
};
