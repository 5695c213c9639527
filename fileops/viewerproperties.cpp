/*
 * Builds the properties dialog of a viewer's file from the viewer's document, its recorded file
 * facts and lines supplied by the caller. The facts are put into a made-up directory entry so that
 * the shared line formatter can describe them. One function creates and fills the dialog without
 * showing it; the two Show functions work out the path, call it, run the dialog modally and delete
 * it. The image variant also fills an extra panel between creation and showing.
 */
#include "fileops/viewerproperties.h"

#include <algorithm>
#include <memory>

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "core/descriptions.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/viewerwindow.h"
#include "filesystem/sh_info.h"
#include "fileops/properties.h"
#include "helpers/dialogbase.h"

namespace {

// Milliseconds to whole seconds, rounded down: 1999 gives 1. A negative value marks an unknown
// time and gives 0.
int64_t SecondsOf(const wxLongLong& ms) {
  const int64_t value = ms.GetValue();
  return value < 0 ? 0 : value / 1000;
}

}  // namespace

wxArrayString GetViewerFileInfoLines(const ViewerFileInfo& info) {
  wxArrayString lines;
  if (info.size == 0) return lines;
  vfs_entry entry{};
  // The octal mode describes a regular file with rw-r--r-- permissions; it is a fixed value, not
  // read from the file.
  entry.st.mode = 0100644;
  entry.st.size = static_cast<uint64_t>(info.size.GetValue());
  // An unknown time takes the write time's place, so that no line shows 1970.
  const wxLongLong written = info.written >= 0   ? info.written
                             : info.created >= 0 ? info.created
                                                 : info.accessed;
  // With the write time unknown, created at 5000 ms and accessed at 9000 ms, `written` is 5000, so
  // mtime and ctime become 5 and atime 9.
  entry.st.mtime = SecondsOf(written);
  entry.st.ctime = SecondsOf(info.created >= 0 ? info.created : written);
  entry.st.atime = SecondsOf(info.accessed >= 0 ? info.accessed : written);
  unsigned flags = 0x3C;
  if (const COptions* options = GetOptions()) {
    if (options->words[OPT_TIME_TODAY_YESTERDAY]) flags |= SH_INFO_RELATIVE;
    if (options->words[OPT_TIME_UTC]) flags |= SH_INFO_UTC;
  }
  // `written` is still negative only when all three times are unknown. The three fields above are
  // then 0 and carry no real time, so the flags are cut down to the bits in 0x18.
  if (written < 0) flags &= ~static_cast<unsigned>(SH_INFO_SECONDS | SH_INFO_LONG_DATE);
  GetFileInfoLines(lines, VFS_LAYOUT_STAT, entry, written < 0 ? flags & 0x18 : flags);
  return lines;
}

CViewerPropertiesDialog* CreateViewerPropertiesDialog(wxWindow* parent, const ViewerFileInfo* info,
                                                      const wxIcon& icon,
                                                      const wxArrayString& extra,
                                                      const wxString& path, wxDocument* document,
                                                      bool readOnly, const wxString& extraPanel) {
  // "/a/b.txt" gives "b.txt" and a bare title stays whole. A path that ends in a slash has nothing
  // after it, so the full path serves as the name.
  wxString name = path.AfterLast('/');
  if (name.empty()) name = path;
  // Held by a smart pointer so that the early return frees it; release() at the end hands it to
  // the caller.
  auto dialog = std::make_unique<CViewerPropertiesDialog>();
  if (!dialog->Create(parent, wxString::Format(GetMessageText(245), name), icon, extraPanel,
                      readOnly))
    return nullptr;
  PropertiesPanel* page = dialog->m_panel;
  page->m_path = path;
  page->m_name = name;
  // ChangeValue, unlike SetValue, sends no text event, so filling the box does not look like an
  // edit by the user.
  if (auto* box = dynamic_cast<wxTextCtrl*>(page->FindWindow("edit"))) box->ChangeValue(name);

  wxArrayString lines;
  // False only for an unsaved document with an empty path; the first list then stays empty.
  const bool saved = !document || document->GetDocumentSaved() || !path.empty();
  if (saved) {
    wxString text;
    const bool onDisk = wxFileName::FileExists(path);
    if (DescribeFileType(&text, false, path, wxString(), true, !onDisk)) lines.Add(text);
    wxString location;
    // The callers below pass a document's title when it has no file name; a title without a slash
    // gets no location line.
    if (path.Contains("/") && FormatNameAndLocation(path, nullptr, &location)) lines.Add(location);
    if (info) {
      const wxArrayString facts = GetViewerFileInfoLines(*info);
      for (const wxString& line : facts) lines.Add(line);
    }
  }
  page->FillList(0, lines);
  page->SetListTitle(1, 1);
  page->FillList(1, extra);
  page->FillList(2, wxArrayString());
  if (icon.IsOk()) page->SetIcon(icon);
  page->ShowMoreButton(wxFileName::FileExists(path) && CanShowDesktopProperties());

  wxSizer* sizer = SetSizerWithChild(dialog.get(), page, false, 5);
  if (dialog->m_extra) sizer->Add(dialog->m_extra, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  page->Layout();
  dialog->CreateButtons();
  dialog->m_initialised = true;
  dialog->Fit();
  // The fitted size becomes the minimum, with a width of at least 350: 280 by 400 is widened to
  // 350 by 400, while 500 by 400 stays as it is.
  const wxSize size = dialog->GetSize();
  dialog->SetMinSize(wxSize(std::max(350, size.x), size.y));
  dialog->SetSize(dialog->GetMinSize());
  dialog->CentreOnParent();
  return dialog.release();
}

void ShowViewerPropertiesDialog(wxViewerWindow* viewer, wxWindow* parent,
                                const wxArrayString& extra) {
  if (!viewer) return;
  wxDocument* document = viewer->GetDocument();
  wxString path = document ? document->GetFilename() : wxString();
  if (path.empty() && document) path = document->GetTitle();
  const ViewerFileInfo& info = viewer->GetFileInfo();
  std::unique_ptr<CViewerPropertiesDialog> dialog(CreateViewerPropertiesDialog(
      parent, info.size != 0 ? &info : nullptr, viewer->GetViewerIcon(), extra, path, document));
  if (dialog) dialog->ShowModal();
}

// Without an owner there are no image facts, so the plain dialog is shown instead. The owner is
// handed to the panel and must stay alive until the modal dialog has closed.
void ShowImagePropertiesDialog(wxViewerWindow* viewer, wxWindow* parent, const wxArrayString& extra,
                               CImagePropertiesOwner* owner) {
  if (!viewer) return;
  if (!owner) {
    ShowViewerPropertiesDialog(viewer, parent, extra);
    return;
  }
  const CImagePropertiesOwner::Facts facts = owner->GetImageFacts();
  wxDocument* document = viewer->GetDocument();
  wxString path = document ? document->GetFilename() : wxString();
  if (path.empty() && document) path = document->GetTitle();
  const ViewerFileInfo& info = viewer->GetFileInfo();
  std::unique_ptr<CViewerPropertiesDialog> dialog(CreateViewerPropertiesDialog(
      parent, info.size != 0 ? &info : nullptr, viewer->GetViewerIcon(), extra, path, document,
      !facts.editable, "panel_properties_image"));
  if (!dialog) return;
  // When the extra panel is missing or of another class, the cast gives null and the dialog is
  // shown without image facts.
  if (auto* panel = dynamic_cast<ImagePropertiesPanelBase*>(dialog->m_extra)) {
    ImagePropertiesRecord record;
    record.editable = facts.editable;
    record.animated = facts.animated;
    record.palette = facts.palette;
    record.alpha = facts.alpha;
    record.mask = facts.mask;
    record.delayMs = facts.delayMs;
    panel->Init(record);
    panel->SetOwner(owner);
  }
  dialog->ShowModal();
}
