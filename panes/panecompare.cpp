// Commands that hand files or texts to other tools and windows: text
// results shown as documents.
#include <memory>

#include <wx/docview.h>
#include <wx/sstream.h>

#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "panes/pane.h"
#include "panes/panecommands.h"

wxDocument* OpenTextStringInViewer(CPane* pane, const wxString& title, const wxString& text,
                                   const wxString& folder) {
  (void)folder;
  if (text.empty()) return nullptr;
  COptions* options = GetOptions();
  if (options && options->editorInternal && HasService<CEditorServices>()) {
    auto stream = std::make_unique<wxStringInputStream>(text);
    return Service<CEditorServices>().OpenInEditor(title, stream.get(), 0, 0, 0, 0, 0);
  }
  std::unique_ptr<wxInputStream> stream = std::make_unique<wxStringInputStream>(text);
  wxArrayString selection;
  selection.Add(title);
  int result = 0;
  return Service<CViewerServices>().OpenFileInViewer(pane->GetTwoPanes(), nullptr, title, stream,
                                                      selection, true, VIEWER_MODE_VIEW, &result);
}

void BindCompareCommands(CPane* pane) { (void)pane; }
