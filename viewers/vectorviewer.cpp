/*
 * Shows one metafile drawing in a scrolled window and saves, copies, exports and prints it.
 * Opening a file plays through one path: the callback in OpenFile loads a drawing from the stream,
 * and LoadDrawing hands both to the document, which owns them from then on. The window keeps no
 * drawing pointer of its own but asks the document each time, so Create must have attached a
 * document before anything can be loaded. Saving starts in the document, which writes metafiles
 * itself and turns back to its window for SVG.
 */
#include "viewers/vectorviewer.h"

#include "helpers/keys.h"

#include <wx/dataobj.h>
#include <wx/dcsvg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/imagedialogs.h"
#include "core/imageexport.h"
#include "core/messages.h"
#include "filesystem/vfs_replace.h"
#include "helpers/clipboard.h"
#include "helpers/docview.h"
#include "helpers/iconutil.h"
#include "helpers/keys.h"
#include "helpers/printpreview.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"
#include "viewers/viewerproperties.h"

// CreateViewerDocument and OpenViewerDiskFile are given the document class through CLASSINFO,
// which needs this run-time class information.
wxIMPLEMENT_DYNAMIC_CLASS(VectorDocument, ViewerDocument);
wxIMPLEMENT_DYNAMIC_CLASS(VectorView, ViewerView);

// A const object at namespace scope is local to its source file by default; the extern declaration
// in the header is what lets other files link to this one.
const char* const kEmfClipboardFormat = "image/emf";

namespace {

// The filter chosen last in Save As, for every vector document of the run.
int g_saveFilter = 0;

// The drawing as the one page of a printout, at its own size.
class CVectorPages : public wxImageProvider {
 public:
  // The drawing is borrowed and still belongs to the document, so these pages must not be used
  // once SetDrawing has replaced it or the document is gone.
  explicit CVectorPages(const wxVectorDrawing* drawing) : m_drawing(drawing) {}
  void Draw(wxDC& dc, int) override {
    if (m_drawing) m_drawing->Play(dc);
  }
  wxSize GetSize(int) override { return m_drawing ? m_drawing->GetSize() : wxSize(); }
  int GetCount() override { return 1; }

 private:
  const wxVectorDrawing* m_drawing;
};

void ShowCouldNotSave(wxWindow* parent) {
  wxMessageBox(_("Sorry, could not save this file."), GetAppName(), wxOK | wxICON_EXCLAMATION,
               parent);
}

}  // namespace

// Defined here because destroying the stream pointer needs the full wxInputStream class, which the
// header only declares by name.
VectorDocument::~VectorDocument() = default;

// Null empties the document. The pointer already held must not be passed again, since reset would
// delete it and then keep it.
void VectorDocument::SetDrawing(wxVectorDrawing* drawing) { m_drawing.reset(drawing); }

void VectorDocument::SetStream(std::unique_ptr<wxInputStream> stream) {
  m_stream = std::move(stream);
}

bool VectorDocument::SaveAs() {
  wxWindow* parent = GetDocumentWindow();
  const wxString filters = wxString::Format(
      "%s (*.emf)|*.emf|%s (*.wmf)|*.wmf|%s (*.svg)|*.svg|%s|*", GetMessageText(146),
      GetMessageText(145), GetMessageText(148), _("All Files"));
  const wxFileName current(GetFilename());
  wxFileDialog dialog(parent, wxFileSelectorPromptStr, current.GetPath(), current.GetFullName(),
                      filters, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  dialog.SetFilterIndex(g_saveFilter);
  if (dialog.ShowModal() != wxID_OK) return false;
  // Remembered before the save is tried, so the choice stays even when writing fails. It only
  // presets the next dialog: the type written follows from the path's extension.
  g_saveFilter = dialog.GetFilterIndex();
  // GTK tells the whole path only once its chooser has shown the folder;
  // the folder and the name are known at once.
  wxString path = dialog.GetPath();
  if (path.empty()) path = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
  // The document goes on showing its own file: a copy is written.
  if (!DoSaveDocument(path)) return false;
  UpdateAllViews();
  return true;
}

// "Plan.EMF" gives "emf" and calls the drawing's SaveAs with true, "plan.wmf" calls it with false,
// and "plan.png" matches no branch, so saved stays false. SVG goes through the window because the
// sizes it is drawn at are the window's; a viewer of another class makes the cast null and the
// save fails.
bool VectorDocument::DoSaveDocument(const wxString& path) {
  const wxString extension = wxFileName(path).GetExt().Lower();
  bool saved = false;
  if (m_drawing && (extension == "emf" || extension == "wmf"))
    saved = m_drawing->SaveAs(path, extension == "emf");
  else if (m_drawing && extension == "svg")
    if (auto* window = dynamic_cast<VectorWindow*>(GetViewer())) saved = window->SaveSvg(path);
  // SaveAs relies on this message and returns false without one of its own.
  if (!saved) ShowCouldNotSave(GetDocumentWindow());
  return saved;
}

// Done in the destructor's body, while the base window and viewer parts still exist.
VectorWindow::~VectorWindow() { ReleaseViewerDocument(this); }

bool VectorWindow::Create(wxWindow* parent, int id) {
  if (!wxVectorWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                              wxHSCROLL | wxVSCROLL | wxWANTS_CHARS, "panel"))
    return false;
  if (!CreateViewerDocument(this, CLASSINFO(VectorDocument), parent)) return false;
  // The window's own keys: the frame's table while a viewer is shown holds
  // F10 for the program's exit only, and the menu bar shows one key a
  // command (Ctrl+W closes, Ctrl+F4 would not).
  wxAcceleratorArray entries;
  // CreateMenuBar builds its list with the same method, so a key added there reaches both the
  // window and the menu.
  AddAccelerators(entries);
  SetAcceleratorEntries(this, entries);
  // Bound without an id, so every menu command passes through OnCommand, which must skip those it
  // does not handle.
  Bind(wxEVT_MENU, &VectorWindow::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &VectorWindow::OnUpdate, this);
  return true;
}

// Null when there is no document or it is of another class; callers have to test for it.
VectorDocument* VectorWindow::GetVectorDocument() const {
  return dynamic_cast<VectorDocument*>(GetDocument());
}

wxVectorDrawing* VectorWindow::GetDrawing() const {
  VectorDocument* document = GetVectorDocument();
  return document ? document->GetDrawing() : nullptr;
}

bool VectorWindow::LoadDrawing(wxVectorDrawing* drawing, const wxString& path,
                               std::unique_ptr<wxInputStream>& stream, const ViewerFileInfo* info) {
  // Owned from the first line, so a refused drawing is deleted here and the caller must not touch
  // it after any result. The stream is moved only after the checks, so on failure it stays with
  // the caller.
  std::unique_ptr<wxVectorDrawing> owned(drawing);
  VectorDocument* document = GetVectorDocument();
  if (!document || !owned || !owned->IsOk()) return false;
  document->SetDrawing(owned.release());
  document->SetStream(std::move(stream));
  if (info) m_fileInfo = *info;
  SetViewerDocumentPath(document, path);
  // A position scrolled to in the previous drawing is not carried over to the new one.
  Scroll(0, 0);
  UpdateVirtualSize();
  return true;
}

bool VectorWindow::OpenFile(wxWindow* parent, const wxString& fileName) {
  return OpenViewerDiskFile(this, parent ? parent : this, fileName, CLASSINFO(VectorDocument),
                            [this](const wxString& path, std::unique_ptr<wxInputStream>& stream,
                                   const ViewerFileInfo* info) {
                              auto drawing = std::make_unique<wxVectorDrawing>();
                              // A failed load returns while the unique_ptr still holds the
                              // drawing, which deletes it. On success the same stream, already
                              // read, goes on to the document for GetData and DetachData.
                              if (!stream || !drawing->Load(*stream)) return false;
                              return LoadDrawing(drawing.release(), path, stream, info);
                            });
}

// Builds no bar and only moves the keyboard focus here, so that the accelerators set in Create
// take effect.
int VectorWindow::CreateKeyBar() {
  SetFocus();
  return 1;
}

wxMenuBar* VectorWindow::CreateMenuBar(int) {
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  return LoadMenuBarWithAccelerators("vectorview", entries);
}

void VectorWindow::AddAccelerators(wxAcceleratorArray& entries) {
  wxViewerWindow::AddAccelerators(entries);
  for (int id : {wxID_OPEN, wxID_PRINT, wxID_PREVIEW, wxID_COPY, wxID_HELP, wxID_SAVEAS}) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    // A key code of 0 means the command has no standard key, and no empty entry is added for it.
    if (entry.GetKeyCode()) entries.Add(entry);
  }
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, wxID_PRINT));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F6, wxID_PREVIEW));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, WXK_HOME, XRCID("bof")));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, WXK_END, XRCID("eof")));
  // Copies a picture of a chosen size, while the standard copy key copies the metafile itself.
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'C', XRCID("copy")));
}

wxObject* VectorWindow::GetData() {
  VectorDocument* document = GetVectorDocument();
  return document ? document->GetStream() : nullptr;
}

// The caller owns the stream from here on and GetData then returns null; the drawing stays in the
// document.
wxObject* VectorWindow::DetachData() {
  VectorDocument* document = GetVectorDocument();
  return document ? document->DetachStream() : nullptr;
}

wxPrintout* VectorWindow::CreateViewerPrintout() {
  wxDocument* document = GetDocument();
  if (!GetDrawing() || !document) return nullptr;
  return new wxPrintout_Image(document->GetFirstView(), new CVectorPages(GetDrawing()),
                              GetDocumentTitle(document, false));
}

bool VectorWindow::SaveSvg(const wxString& path) {
  const wxVectorDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->IsOk()) return false;
  const wxSize size = GetVirtualSize();
  // The SVG context writes to a file of its own; its bytes are then put in
  // place under the replace rule, so that a failed export leaves the old
  // file whole.
  const wxString scratch =
      wxFileName::CreateTempFileName(wxFileName(wxFileName::GetTempDir(), "pvx-svg").GetFullPath());
  if (scratch.empty()) return false;
  // Declared outside the block because the block has to end before the file is read: the SVG
  // context writes its closing tags in its destructor.
  bool ok;
  {
    wxSVGFileDC dc(scratch, size.x, size.y, 96, wxFileName(path).GetName());
    // Pictures go inside the document, not into files beside the scratch file.
    dc.SetBitmapHandler(new wxSVGBitmapEmbedHandler);
    ok = dc.IsOk();
    if (ok) {
      // The rectangle starts at 0,0 and has the drawn size, so the drawing is fitted to it;
      // printing plays it without a rectangle.
      const wxRect rect(GetDrawnSize());
      drawing->Play(dc, &rect);
    }
  }
  std::vector<char> bytes;
  if (ok) {
    wxFileInputStream in(scratch);
    // An empty file counts as a failed export, and the test also keeps a negative length out of
    // the cast to size_t below.
    ok = in.IsOk() && in.GetLength() > 0;
    if (ok) {
      bytes.resize(static_cast<size_t>(in.GetLength()));
      ok = in.ReadAll(bytes.data(), bytes.size());
    }
  }
  // No return lies between the creation of the scratch file and this line, so it is removed after
  // failures too. The target is touched only when ok is still true.
  wxRemoveFile(scratch);
  return ok &&
         vfs_replace_file(static_cast<const char*>(path.fn_str()), bytes.data(), bytes.size(), 0);
}

bool VectorWindow::CopyMetafile() {
  const wxVectorDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->IsEnhanced()) return false;
  const std::vector<uint8_t>* bytes = drawing->GetBytes();
  auto* data = new wxCustomDataObject(wxDataFormat(kEmfClipboardFormat));
  // SetData makes its own copy of the bytes, so the clipboard data does not depend on the drawing
  // staying loaded.
  data->SetData(bytes->size(), bytes->data());
  return PutOnClipboard(data, nullptr);
}

// A failed rendering ends the chain before the clipboard is reached, so its old content stays. No
// message is shown here; AskCopyPicture does that.
bool VectorWindow::CopyPicture(const wxSize* size) {
  const wxVectorDrawing* drawing = GetDrawing();
  wxBitmap bitmap;
  return drawing && drawing->RenderToBitmap(bitmap, size) &&
         SetClipboardBitmap(bitmap, CLIPBOARD_TARGET_CLIPBOARD);
}

void VectorWindow::AskCopyPicture() {
  const wxVectorDrawing* drawing = GetDrawing();
  if (!drawing) return;
  // The dialog starts from the drawing's own size and changes this variable; cancelling ends the
  // command silently.
  wxSize size = drawing->GetSize();
  if (!ShowSizeDialog(GetHostWindow(), GetMessageText(165), size, false)) return;
  if (!CopyPicture(&size))
    wxMessageBox(GetMessageText(316), GetAppName(), wxOK | wxICON_ERROR, this);
}

int VectorWindow::Export() {
  const wxVectorDrawing* drawing = GetDrawing();
  if (!drawing) return 0;
  wxSize size = drawing->GetSize();
  if (!ShowSizeDialog(GetHostWindow(), GetMessageText(163), size, false)) return 2;
  wxBitmap bitmap;
  if (!drawing->RenderToBitmap(bitmap, &size) || !bitmap.IsOk()) {
    wxMessageBox(_("Sorry, could not save this file."), GetAppName(), wxOK | wxICON_EXCLAMATION,
                 this);
    return 0;
  }
  wxDocument* document = GetDocument();
  const wxFileName file(document ? document->GetFilename() : wxString());
  // For "/maps/plan.emf" the export is offered the folder "/maps" and the name "plan". The name is
  // passed by address, so the message below shows it as the export left it.
  wxString name = file.GetName();
  const int result = ExportImageAs(GetHostWindow(), bitmap.ConvertToImage(), file.GetPath(), &name,
                                   GetAppTitle(5));
  if (result == 0)
    wxMessageBox(wxString::Format(GetMessageText(321), name), GetAppName(), wxOK | wxICON_ERROR,
                 this);
  return result;
}

void VectorWindow::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  if (id == wxID_COPY) {
    // An old-style metafile has no enhanced bytes to copy, so it ends in this message as well.
    if (!CopyMetafile()) wxMessageBox(GetMessageText(316), GetAppName(), wxOK | wxICON_ERROR, this);
  } else if (id == XRCID("copy")) {
    AskCopyPicture();
  } else if (id == XRCID("export")) {
    Export();
  } else if (id == wxID_SAVEAS) {
    if (wxDocument* document = GetDocument()) document->SaveAs();
  } else if (id == wxID_PRINT || id == wxID_PREVIEW || id == wxID_PRINT_SETUP) {
    wxDocument* document = GetDocument();
    PrintViewerView(document ? document->GetFirstView() : nullptr, this, id);
  } else if (id == wxID_PROPERTIES) {
    wxArrayString lines;
    const wxString size = GetDrawing() ? FormatImageSizeOf(GetDrawing()->GetSize(), false) : "";
    // Without a drawing the size is empty and the tab is left out, leaving the label and its
    // colon.
    lines.Add(wxString::Format("%s:%s%s", GetStringToken(GetMessageText(72), 1),
                               size.empty() ? "" : "\t", size));
    ShowViewerProperties(this, this, lines);
  } else if (id == XRCID("bof")) {
    Scroll(0, 0);
  } else if (id == XRCID("eof")) {
    // Scroll counts in scroll units but the height is in pixels, so the target is at or past the
    // last position and the window stops at its end.
    Scroll(0, GetVirtualSize().y);
  } else {
    event.Skip();
  }
}

// Updates for other ids are skipped, so that handlers further up can set their state.
void VectorWindow::OnUpdate(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  if (id == wxID_REPLACE || id == XRCID("toolbar"))
    event.Enable(false);
  else if (id == wxID_COPY || id == XRCID("copy") || id == XRCID("export") || id == wxID_SAVEAS ||
           id == wxID_PRINT || id == wxID_PREVIEW)
    event.Enable(GetDrawing() != nullptr);
  else
    event.Skip();
}
