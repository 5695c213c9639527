/*
 * Hands the pane code to the rest of the program as one service object and a set of clipboard
 * callbacks. RegisterPanes installs both, so callers reach the panes through CPaneServices and the
 * handlers. The paste and trash handlers also report their own failures, in a message box over the
 * pane.
 */
#include "panes/register.h"

#include "core/appclipboard.h"
#include "core/services.h"
#include "filesystem/sh_run.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"
#include "panes/foldertree.h"
#include "panes/pane.h"
#include "panes/panedragdrop.h"
#include "panes/panecaption.h"
#include "panes/panecommands.h"
#include "panes/paneview.h"

namespace {

class CPanes : public CPaneServices {
 public:
  void RegisterXmlHandlers() override { RegisterPaneXmlHandlers(); }
  void AddDocTemplates(wxDocManager* manager) override { CreatePaneDocTemplate(manager); }
  wxWindow* CreateSharedTree(wxWindow* parent) override {
    auto* tree = new CSharedTree;
    // Until creation succeeds the tree belongs to this function, so a failure deletes it and the
    // caller gets null.
    if (!CreateFolderTreeControl(tree, parent)) {
      delete tree;
      return nullptr;
    }
    tree->SetPaneTree(false);
    return tree;
  }
  bool HasSharedTree() const override { return true; }
};

}  // namespace

void RegisterPanes() {
  // Static, so the pointer installed below stays valid after this function returns.
  static CPanes services;
  InstallService<CPaneServices>(&services);
  PaneClipboardHandlers handlers;
  handlers.cut = CutNames;
  handlers.copy = CopyNames;
  handlers.paste = [](CPane* pane) {
    const int result = PasteFromClipboard(pane);
    // Only 0 counts as failure: it shows the error and returns false, while any other result, even
    // a negative one, returns true.
    if (result == 0)
      ShowMessageBox(pane, wxOK | wxICON_ERROR, nullptr, wxString(), GetStockText(25));
    return result != 0;
  };
  // The pane is dereferenced here, so it must not be null.
  handlers.can_paste = [](CPane* pane) { return CanPasteIntoPane(pane->IsDisk(), true); };
  // Undo and Redo open the desktop's trash, where deleted files can be
  // put back; a desktop without a program for it is said so, and a program
  // that could not start says why.
  handlers.open_trash = [](CPane* pane) {
    // Stays empty when no reason is given; the message is then the stock text without a colon.
    std::string why;
    const int result = sh_open_recycle_bin(&why);
    if (result == SH_TRASH_NO_PROGRAM)
      ShowMessageBox(pane, wxOK | wxICON_INFORMATION, nullptr, wxString(),
                     _("No program shows the trash on this desktop."));
    else if (result == SH_TRASH_FAILED)
      ShowMessageBox(
          pane, wxOK | wxICON_ERROR, nullptr, wxString(),
          GetStockText(25) + (why.empty() ? wxString() : ": " + wxString::FromUTF8(why)));
  };
  SetPaneClipboardHandlers(handlers);
}
