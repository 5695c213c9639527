/*
 * Shows, edits, prints and saves pictures in a viewer panel, and finishes reading a JPEG on a
 * second thread while a first screen of it is already visible. Pictures enter through OpenFile and
 * ShowFrames into an ImageDocument, and the canvas displays its entry m_current. Edits copy the
 * canvas's picture, change the copy, hand it back and mark the document modified. Menu, toolbar
 * and key commands meet in OnCommand, while OnUpdate decides which of them are enabled. Two states
 * gate much of this: a running m_timer means a slide show, and m_readingWhole means the whole
 * picture is still missing; CanEdit refuses changes during either.
 */
#include "viewers/imageviewer.h"

#include <malloc.h>

#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/fsclasses.h"
#include "core/imagedialogs.h"
#include "core/imageexport.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "helpers/docview.h"
#include "helpers/drawtext.h"
#include "helpers/entrydialogs.h"
#include "helpers/printpreview.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"
#include "helpers/winutil.h"
#include "srcedit/printout.h"
#include "viewers/imagelight.h"
#include "viewers/imagesource.h"
#include "viewers/viewerkeybar.h"
#include "viewers/viewerproperties.h"

namespace {

// XRC hands out these ids at run time, so they cannot be case labels; that is why the command
// handlers compare ids in if chains.
int Xrc(const char* name) { return wxXmlResource::GetXRCID(name); }

// The filter commands and the operation each runs.
struct FilterCommand {
  const char* name;
  int kind;
};
// OnCommand and OnUpdate both walk this table, so a row added here is run and enabled without
// touching either of them. Each name must be the XRC name of the menu item or tool.
const FilterCommand kFilters[] = {
    {"flip_horz", IMAGE_FILTER_MIRROR},   {"flip_vert", IMAGE_FILTER_FLIP},
    {"filter_soft", IMAGE_FILTER_SOFTEN}, {"filter_sharp", IMAGE_FILTER_SHARPEN},
    {"filter_edge", IMAGE_FILTER_EDGES},  {"filter_emboss", IMAGE_FILTER_EMBOSS},
    {"filter_blur", IMAGE_FILTER_BLUR},   {"grey", IMAGE_FILTER_GREY},
    {"negative", IMAGE_FILTER_NEGATIVE}};

// Every entry of the document printed, one a page.
class CImagePrintout : public wxPrintout {
 public:
  // The document is borrowed, not owned, and must outlive the printout.
  CImagePrintout(ImageDocument* document, const wxString& title)
      : wxPrintout(title), m_document(document) {}
  // Pages count from 1 and entries from 0. The test for page >= 1 comes first because a negative
  // page cast to size_t would become a huge number.
  bool HasPage(int page) override {
    return page >= 1 && size_t(page) <= m_document->GetEntryCount();
  }
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *from = 1;
    *maxPage = *to = int(m_document->GetEntryCount());
  }
  // Entries are loaded only when their page is due. Returning false makes wxWidgets cancel the
  // whole print job, so one unreadable entry ends the printing there.
  bool OnPrintPage(int page) override {
    const size_t index = size_t(page - 1);
    if (!m_document->LoadEntry(index)) return false;
    const wxImage& image = m_document->GetEntry(index).Current();
    wxDC* dc = GetDC();
    if (!dc || !image.IsOk()) return false;
    // This sets the scale and origin of the page's DC so that the picture's pixel size fits the
    // page. It has to come before the drawing, which can then simply start at 0, 0.
    FitThisSizeToPageMargins(image.GetSize(), wxPageSetupDialogData());
    dc->DrawBitmap(wxBitmap(image), 0, 0, true);
    return true;
  }

 private:
  // Not owned; see the constructor.
  ImageDocument* m_document;
};

}  // namespace

ImageViewer::ImageViewer() = default;

ImageViewer::~ImageViewer() {
  // The timer and the reading thread both lead back into this object, so they are stopped before
  // the document is released. Stopping m_whole joins its thread, after which its callback can no
  // longer reach the viewer.
  m_timer.Stop();
  // A background read ends at once: its picture is no longer wanted.
  m_whole.Stop();
  // The window goes: whether to keep the changes was asked on the way
  // (closing the viewer asks); the document's views do not ask again.
  if (ImageDocument* document = GetImageDocument()) document->Modify(false);
  ReleaseViewerDocument(this);
}

// Builds the viewer in dependent steps: the panel, then the document, then the canvas inside the
// panel. A false result can leave some of these made and the rest not, so a viewer whose Create
// failed must not be used. The canvas, the source and the event bindings exist only after success.
bool ImageViewer::Create(wxWindow* parent, int id) {
  if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"))
    return false;
  if (!CreateViewerDocument(this, CLASSINFO(ImageDocument), parent)) return false;
  ImageDocument* document = GetImageDocument();
  COptions* options = GetOptions();
  // The option holds seconds and the document takes milliseconds: 4 becomes 4000, and 0 or less is
  // raised to 1 second.
  if (document && options) document->SetFrameDelay(std::max(1, options->slideShowSpeed) * 1000);
  if (document) document->SetUndoLimit(UndoLimitFromOptions());
  m_canvas = new ImageCanvas(this);
  if (!m_canvas->Create(this, Xrc("imgview"))) return false;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_canvas, 1, wxEXPAND);
  SetSizer(sizer);
  m_source = std::make_unique<CImageSource>(this);
  m_timer.SetOwner(this);
  Bind(wxEVT_TIMER, &ImageViewer::OnTimer, this);
  // Bound without an id, so every menu command that reaches the panel lands in OnCommand. What it
  // does not know it must skip, or the windows above would never see it.
  Bind(wxEVT_MENU, &ImageViewer::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &ImageViewer::OnUpdate, this);
  return true;
}

// Starts the slide show only while the viewer is being placed, so switching to read-only later
// does not set pictures moving. The timer test matters because this can run twice during placing,
// and a second toggle would stop the show again.
void ImageViewer::OnReadOnlyChanged() {
  ImageDocument* document = GetImageDocument();
  if (m_placing && document && document->GetEntryCount() > 1 && IsReadOnly() &&
      !m_timer.IsRunning())
    ToggleSlideShow();
}

// The keyboard belongs to the canvas. The panel takes the focus itself only as long as no canvas
// has been made.
void ImageViewer::SetFocus() {
  if (m_canvas)
    m_canvas->SetFocus();
  else
    wxPanel::SetFocus();
}

// Gives null both when there is no document and when it is of another class, which is why callers
// test the result.
ImageDocument* ImageViewer::GetImageDocument() const {
  return dynamic_cast<ImageDocument*>(GetDocument());
}

// Puts freshly read frames into the document and shows the first. It refuses an empty list, and
// also any new picture while m_readingWhole is set, because the read under way would otherwise
// write its result into the new document's entry 0. The caller's pending read, if there is one, is
// taken over and finished by FinishWholeRead.
bool ImageViewer::ShowFrames(const wxString& path,
                             std::vector<std::pair<wxImage, wxBitmapType>>& frames, int delay,
                             const CFileSystemDir* folder, const wxArrayString& selection,
                             const ViewerFileInfo* info, PendingImage* pending) {
  ImageDocument* document = GetImageDocument();
  if (!document || frames.empty() || m_readingWhole) return false;
  document->SetFrames(path, frames, delay);
  // A selection of pictures is a slide show over them, the file opened
  // first among them.
  if (folder && selection.size() >= 2) {
    // The opened file is put first because its frames are already in place as entry 0 and
    // m_current is set to 0 below. With b.png opened from the selection a.png, b.png, c.png the
    // list becomes b.png, a.png, c.png.
    wxArrayString names;
    const wxString opened = path.AfterLast('/');
    names.Add(opened);
    for (const wxString& name : selection)
      if (name != opened) names.Add(name);
    document->SetFileList(folder, names);
  }
  if (info) m_fileInfo = *info;
  SetViewerDocumentPath(document, path);
  // Filling the document is not an edit, so the modified mark is cleared once the frames and the
  // path are set.
  document->Modify(false);
  m_current = 0;
  m_canvas->SetAngle(0);
  // A first screen is shown with its denominator as the source reduction, and 1 stands for a
  // picture in its own size. FinishWholeRead sets the reduction back to 1 when the whole picture
  // arrives.
  const bool firstScreen = pending && pending->IsPending();
  m_canvas->SetSourceReduction(firstScreen ? pending->GetDenominator() : 1);
  m_canvas->ShowImage(document->GetEntry(0).Current());
  m_canvas->SetZoomMode(IMAGE_ZOOM_SHRINK);
  m_canvas->RefitZoom();
  if (firstScreen) {
    // Navigation and editing wait for the whole picture.
    m_readingWhole = true;
    // The document carries the same state as m_readingWhole for code that only sees the document.
    // Both are set here and both are cleared in FinishWholeRead, and they must stay in step.
    document->SetLoading(true);
    m_whole.TakeOver(*pending);
    // Registered after TakeOver, since OnDone needs the read to be in m_whole already. The
    // callback may run on the reading thread, where neither windows nor Take may be touched: Take
    // joins that very thread. CallAfter moves the work to the event loop.
    m_whole.OnDone([this] { CallAfter([this] { FinishWholeRead(); }); });
  }
  return true;
}

// Replaces the first screen with the whole picture. It is reached from the posted callback and
// from WaitForWhole, in either order. Whichever comes first takes the result, and the other finds
// nothing pending and returns.
void ImageViewer::FinishWholeRead() {
  // Once only: a failed read leaves the first screen, said once.
  if (!m_readingWhole || !m_whole.IsPending()) return;
  ImageDocument* document = GetImageDocument();
  // Waits for the thread if it is still reading. From the posted callback the picture is already
  // there, so only the thread's last steps are waited for.
  const wxImage image = m_whole.Take();
  if (!image.IsOk() || !document || document->GetEntryCount() == 0) {
    // The first screen stays, and nothing is edited or saved from it.
    ShowError(GetStockText(25));
    return;
  }
  ImageEntry& entry = document->GetEntry(0);
  // The history restarts with the whole picture as its one state, so no undo can lead back to the
  // reduced first screen.
  entry.history.assign(1, image);
  entry.position = 1;
  // Cleared only on success. After a failed read the flag stays set, and through CanEdit and
  // CanSave it keeps the reduced picture from being changed or written over the file.
  m_readingWhole = false;
  document->SetLoading(false);
  m_canvas->SetSourceReduction(1);
  // The same size and zoom: only the picture becomes sharper.
  if (m_current == 0) m_canvas->ShowImage(image);
  // The first screen's pixels lay in the heap, which keeps freed memory
  // for later: tens of megabytes the viewer no longer needs go back.
  malloc_trim(0);
}

// Blocks the caller until the read is over, then shows the result at once. The callback that
// arrives later does nothing.
void ImageViewer::WaitForWhole() { FinishWholeRead(); }

// Starts reading the full-size picture on its own thread, after ending any earlier read. The
// thread holds shared pointers to the bytes and to the Read state, not to this object, so the
// PendingImage can be moved with TakeOver while the thread runs.
void PendingImage::Start(std::shared_ptr<const std::vector<uint8_t>> bytes, int denominator) {
  Stop();
  m_denominator = denominator;
  m_read = std::make_shared<Read>();
  std::shared_ptr<Read> read = m_read;
  m_thread = std::thread([read, bytes] {
    // The stream reads straight from this buffer without copying it; the captured shared pointer
    // keeps the bytes alive until the thread ends.
    wxMemoryInputStream stream(bytes->data(), bytes->size());
    wxImage image;
    // The abort flag goes along so that Stop can cut the reading short and not wait for the whole
    // picture.
    ReadJpegImage(stream, image, nullptr, 1, &read->abort);
    std::function<void()> notify;
    {
      // Every count of the picture's references changes on this thread
      // before the other is told.
      std::lock_guard<std::mutex> lock(read->mutex);
      read->image = image;
      image = wxImage();
      // Setting done and taking notify happen under one lock. OnDone looks at both under the same
      // lock, so the callback is called by exactly one side: it can be neither lost between the
      // two threads nor called twice.
      read->done = true;
      notify = std::move(read->notify);
    }
    // Called after the lock is released, so the callback may take the lock itself. An aborted read
    // reports nothing.
    if (notify && !read->abort) notify();
  });
}

// Registers the callback for the end of the read. If the read is already over, it is called right
// here on the caller's thread; otherwise the reading thread calls it later. A callback must
// therefore work on either thread. Without a read it is dropped.
void PendingImage::OnDone(std::function<void()> notify) {
  if (!m_read) return;
  bool done;
  {
    std::lock_guard<std::mutex> lock(m_read->mutex);
    done = m_read->done;
    if (!done) m_read->notify = notify;
  }
  if (done) notify();
}

// Hands the picture over once and blocks until the thread has ended. With no read, or on a second
// call, the result is an invalid wxImage, the same as for a file that could not be decoded, so
// callers test IsOk. It must not be called on the reading thread, which cannot join itself.
wxImage PendingImage::Take() {
  if (!m_read) return wxImage();
  if (m_thread.joinable()) m_thread.join();
  wxImage image;
  {
    std::lock_guard<std::mutex> lock(m_read->mutex);
    image = m_read->image;
    // wxImage counts its references without atomics. The thread has been joined by now, and
    // clearing this copy leaves the caller holding the data alone.
    m_read->image = wxImage();
  }
  m_read.reset();
  return image;
}

// Raises the abort flag before joining, so the wait is short. Once this returns, no callback of
// the read is running or will start. Calling it with no read does nothing.
void PendingImage::Stop() {
  if (m_read) m_read->abort = true;
  if (m_thread.joinable()) m_thread.join();
  m_read.reset();
}

// Moves a running read from one holder to another without disturbing its thread. Stop has to come
// first: assigning to a std::thread that is still joinable ends the program.
void PendingImage::TakeOver(PendingImage& other) {
  Stop();
  m_read = std::move(other.m_read);
  m_thread = std::move(other.m_thread);
  m_denominator = other.m_denominator;
  other.m_read.reset();
}

// Leaves the file choice and document handling to OpenViewerDiskFile and supplies only the step
// that turns the stream into frames. While a whole picture is being read, the request is turned
// down without a message, since error is still empty then.
bool ImageViewer::OpenFile(wxWindow* parent, const wxString& fileName) {
  return OpenViewerDiskFile(
      this, parent ? parent : this, fileName, CLASSINFO(ImageDocument),
      [this](const wxString& path, std::unique_ptr<wxInputStream>& stream,
             const ViewerFileInfo* info) {
        std::vector<std::pair<wxImage, wxBitmapType>> frames;
        int delay = 0;
        wxString error;
        // Local to this call. If the loader leaves a read running in it, ShowFrames moves that
        // read into m_whole before this object goes away.
        PendingImage pending;
        if (m_readingWhole || !LoadImageStream(*stream, path, frames, &delay, &error, &pending)) {
          if (!error.empty()) ShowError(error);
          return false;
        }
        return ShowFrames(path, frames, delay, nullptr, wxArrayString(), info, &pending);
      });
}

// Builds the toolbar on the first call only. Later calls just give the canvas the focus and repeat
// the check for playing by itself.
int ImageViewer::CreateKeyBar() {
  if (!m_toolBar && GetSizer()) {
    wxAcceleratorArray entries;
    AddAccelerators(entries);
    wxComboBox* zoomBox = nullptr;
    m_toolBar = CreateImageToolBar(this, entries, &m_record, &zoomBox);
    // A click is posted: Close destroys the bar, which must not happen
    // inside the bar's own click.
    m_toolBar->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      wxCommandEvent command(wxEVT_MENU, event.GetId());
      command.SetEventObject(this);
      wxPostEvent(GetEventHandler(), command);
    });
    m_toolBar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this](wxAuiToolBarEvent& event) {
      if (event.IsDropDownClicked())
        ShowOpenHistory();
      else
        event.Skip();
    });
    if (zoomBox) {
      m_canvas->SetZoomBox(zoomBox);
      // A percentage chosen or typed with Enter asks the canvas to zoom.
      const auto request = [this, zoomBox](wxCommandEvent&) {
        long zoom = 0;
        // Takes "150%", "150" and "150 %" all as 150. Text, zero and negative numbers send no
        // zoom, but the focus still returns to the canvas.
        if (zoomBox->GetValue().BeforeFirst('%').Trim().ToLong(&zoom) && zoom > 0) {
          wxZoomEvent event(zoomBox->GetId(), int(zoom));
          m_canvas->GetEventHandler()->ProcessEvent(event);
        }
        m_canvas->SetFocus();
      };
      zoomBox->Bind(wxEVT_COMBOBOX, request);
      zoomBox->Bind(wxEVT_TEXT_ENTER, request);
      // ChangeValue sends no text event, so filling in the current zoom does not look like input
      // by the user.
      zoomBox->ChangeValue(wxString::Format("%d", m_canvas->GetZoom()));
    }
    GetSizer()->Add(m_toolBar, 0, wxEXPAND);
    Layout();
    UpdateRecord();
  }
  m_canvas->SetFocus();
  // A read-only document of several pictures plays by itself; the placer
  // sets the read-only mode once the viewer is complete.
  m_placing = true;
  // Called directly for a document that is read-only already. If the mode is set later in the same
  // event, OnReadOnlyChanged still finds m_placing true, because the CallAfter below clears it
  // only when the event loop runs again.
  OnReadOnlyChanged();
  CallAfter([this] { m_placing = false; });
  return 1;
}

// Gathers the keys for both the toolbar and the menu bar, so the two show the same shortcuts. The
// order counts where two commands share a key.
void ImageViewer::AddAccelerators(wxAcceleratorArray& entries) {
  wxViewerWindow::AddAccelerators(entries);
  // The source text's find keys come before the frame keys they share
  // (F7): a text image has one frame.
  if (m_source && m_source->IsTextDocument()) BuildViewerAccelerators(entries, false);
  for (int id : {wxID_UNDO, wxID_REDO, wxID_CUT, wxID_COPY, wxID_CLEAR, wxID_PASTE, wxID_PRINT,
                 wxID_PREVIEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS}) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    // A standard id may have no key of its own; such an entry has key code 0 and is left out.
    if (entry.GetKeyCode()) entries.Add(entry);
  }
  entries.Add(wxAcceleratorEntry(wxACCEL_ALT, WXK_BACK, wxID_UNDO));
  // In OnCommand wxID_UP goes to the first picture and wxID_DOWN to the last, so F5 to F8 read as
  // first, previous, next, last.
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, wxID_UP));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F6, wxID_BACKWARD));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F7, wxID_FORWARD));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F8, wxID_DOWN));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_PAGEUP, wxID_BACKWARD));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_PAGEDOWN, wxID_FORWARD));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'R', Xrc("rotate")));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'G', Xrc("goto")));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, 'G', Xrc("grey")));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'V', Xrc("paste_new")));
  // The canvas's keys.
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, '+', wxID_ZOOM_IN));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_NUMPAD_ADD, wxID_ZOOM_IN));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, '-', wxID_ZOOM_OUT));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_NUMPAD_SUBTRACT, wxID_ZOOM_OUT));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, 'F', wxID_ZOOM_FIT));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_SPACE, Xrc("space")));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, 'R', Xrc("rotate_add90")));
  entries.Add(wxAcceleratorEntry(wxACCEL_SHIFT, 'R', Xrc("rotate_sub90")));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, 'B', Xrc("border")));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, 'P', Xrc("play")));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, 'C', Xrc("crop")));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, WXK_HOME, Xrc("bof")));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, WXK_END, Xrc("eof")));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'O', Xrc("add")));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_INSERT, Xrc("add")));
}

wxMenuBar* ImageViewer::CreateMenuBar(int) {
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  wxMenuBar* bar = LoadMenuBarWithAccelerators("image", entries);
  // Only the source text is searched.
  if (bar && !(m_source && m_source->IsTextDocument())) {
    FillMenuBar(bar);
    RemoveImageSearchMenu(bar);
  }
  return bar;
}

// Stops the slide show first, so the pictures do not move on during printing. The new printout is
// not kept here and belongs to the caller. Null means there is nothing to print.
wxPrintout* ImageViewer::CreateViewerPrintout() {
  ImageDocument* document = GetImageDocument();
  if (!document || document->GetEntryCount() == 0) return nullptr;
  if (m_timer.IsRunning()) m_timer.Stop();
  // The pane the user worked in last prints: the text as the editor lays
  // it out, or the pictures.
  if (m_source && m_source->IsTextActive())
    return new wxSourceEditorPrintout(m_source->GetEditor(), GetDocumentTitle(document, false));
  return new CImagePrintout(document, GetDocumentTitle(document, false));
}

// A missing document counts as read-only, so callers that need a writable one are covered by this
// test.
bool ImageViewer::IsReadOnly() const {
  const ImageDocument* document = GetImageDocument();
  return !document || document->IsReadOnly();
}

bool ImageViewer::CanEdit() const {
  return !IsReadOnly() && !m_timer.IsRunning() && !m_readingWhole;
}

// A document without changes can still be saved if it has no file name or has never been saved.
// One that was saved and not touched since gives false, and so does a null document, which Save
// relies on.
bool ImageViewer::CanSave() const {
  const ImageDocument* document = GetImageDocument();
  if (!document || document->IsReadOnly() || m_timer.IsRunning() || m_readingWhole) return false;
  return document->IsModified() || document->GetFilename().empty() || !document->GetDocumentSaved();
}

void ImageViewer::ShowError(const wxString& text) {
  wxMessageBox(text, GetAppName(), wxOK | wxICON_ERROR, wxGetTopLevelParent(this));
}

// Shows the entry with this zero-based index. Nothing changes until the entry has loaded, so after
// a failure the old picture, title and m_current remain and the caller decides whether to report
// it.
bool ImageViewer::GoTo(size_t index) {
  ImageDocument* document = GetImageDocument();
  if (!document || index >= document->GetEntryCount() || m_readingWhole) return false;
  if (!document->LoadEntry(index)) return false;
  m_current = index;
  ImageEntry& entry = document->GetEntry(index);
  m_canvas->ClearSelection();
  m_canvas->SetAngle(0);
  m_canvas->ShowImage(entry.Current());
  m_canvas->ResetZoom();
  if (!entry.fileName.empty() && entry.fileName != document->GetFilename()) {
    // The folder's file: the title follows the picture shown.
    const wxString shown = entry.fileName.Contains("/")
                               ? entry.fileName
                               : document->GetFilename().BeforeLast('/') + "/" + entry.fileName;
    // A bare name is put into the folder of the current file: with /pics/a.png open, b.png becomes
    // /pics/b.png. A name containing a slash is used as it is. The document's path changes as well
    // as the title, so a later Save writes to the file of the picture shown.
    SetViewerDocumentPath(document, shown);
    UpdateTitle();
  }
  UpdateRecord();
  return true;
}

// Brings the toolbar's counter and the status bar in line with m_current. The counter does not
// exist before the toolbar is made, hence the test for m_record.
void ImageViewer::UpdateRecord() {
  ImageDocument* document = GetImageDocument();
  if (!document || m_current >= document->GetEntryCount()) return;
  // "2/5  name" of the picture shown.
  const ImageEntry& entry = document->GetEntry(m_current);
  const wxString name = !entry.name.empty() ? entry.name : entry.fileName.AfterLast('/');
  const wxString position = FormatPositionOfTotal(int(m_current), int(document->GetEntryCount()));
  if (m_record) m_record->SetLabel(position);
  SetFrameStatusText(position + "  " + name, this);
}

// Steps forward and wraps at the end: with 3 entries, index 2 is followed by 0.
void ImageViewer::NextSlide() {
  ImageDocument* document = GetImageDocument();
  if (!document || document->GetEntryCount() == 0 || m_readingWhole) return;
  const size_t next = m_current + 1 >= document->GetEntryCount() ? 0 : m_current + 1;
  if (!GoTo(next) && m_timer.IsRunning()) {
    // A file that cannot be read is passed over.
    m_current = next;
  }
}

// One picture makes no show, so fewer than two entries do nothing. The running timer is the only
// record that a show is playing.
void ImageViewer::ToggleSlideShow() {
  ImageDocument* document = GetImageDocument();
  if (!document || document->GetEntryCount() < 2) return;
  if (m_timer.IsRunning())
    m_timer.Stop();
  else
    m_timer.Start(std::max(1, document->GetFrameDelay()));
}

void ImageViewer::OnTimer(wxTimerEvent&) {
  // A tick delivered after the show was stopped must not change the picture any more.
  if (m_timer.IsRunning()) NextSlide();
}

// Turns the picture by a step and adds the step to the canvas's angle.
bool ImageViewer::RotateBy(int degrees) {
  ImageDocument* document = GetImageDocument();
  if (!document || !CanEdit()) return false;
  // wxImage objects share their pixels when assigned. A real copy keeps the shown picture, and any
  // history state sharing its data, untouched when the operation fails or is undone. The other
  // edits copy for the same reason.
  wxImage image = m_canvas->GetImageSource().Copy();
  {
    wxBusyCursor busy;
    if (!RotateImageDegrees(image, degrees)) return false;
  }
  m_canvas->ClearSelection();
  m_canvas->SetImage(image);
  document->Modify(true);
  double angle = m_canvas->GetAngle() + degrees;
  // Keeps the angle from 0 up to but not including 360: 270 + 90 gives 0, and 0 - 90 gives 270.
  // One correction is enough for the steps of 90 used here.
  if (angle >= 360) angle -= 360;
  if (angle < 0) angle += 360;
  m_canvas->SetAngle(angle);
  return true;
}

// Follows the pattern of the edits: check CanEdit, copy, change the copy, then SetImage and
// Modify. Edits hand their result to SetImage, whereas showing an entry uses ShowImage.
bool ImageViewer::ApplyFilter(int kind) {
  ImageDocument* document = GetImageDocument();
  if (!document || !CanEdit()) return false;
  wxImage image = m_canvas->GetImageSource().Copy();
  {
    wxBusyCursor busy;
    if (!ApplyImageFilter(image, kind)) return false;
  }
  m_canvas->SetImage(image);
  document->Modify(true);
  return true;
}

// Converts a copy and installs it only on success. The busy cursor is confined to its own block so
// that it is gone before an error message opens.
bool ImageViewer::ChangeColourDepth(int depth) {
  ImageDocument* document = GetImageDocument();
  if (!document || !CanEdit() || !m_canvas->GetImageSource().IsOk()) return false;
  wxImage image = m_canvas->GetImageSource().Copy();
  CopyImageExtras(image, m_canvas->GetImageSource());
  bool ok;
  {
    wxBusyCursor busy;
    ok = ChangeImageColourDepth(image, depth, image.HasMask() || image.HasAlpha());
  }
  if (!ok) {
    ShowError(GetMessageText(333));
    return false;
  }
  m_canvas->SetImage(image);
  document->Modify(true);
  return true;
}

void ImageViewer::AskDepth() {
  if (!CanEdit() || !m_canvas->GetImageSource().IsOk()) return;
  const wxImage& image = m_canvas->GetImageSource();
  int depth = GetImageColourDepth(image);
  if (!ChooseColourDepth(wxGetTopLevelParent(this), image, depth, false)) return;
  // Accepting the dialog with the depth the picture already has makes no edit and leaves the
  // document unmodified.
  if (depth != GetImageColourDepth(image)) ChangeColourDepth(depth);
}

// Gives the limit in bytes; missing or non-positive options fall back to the default. The value is
// widened to size_t before the shift, since 2048 megabytes would already overflow an int. As an
// example, 64 gives 67108864.
size_t ImageViewer::UndoLimitFromOptions() {
  const COptions* options = GetOptions();
  const int megabytes = options && options->imageUndoMegabytes > 0 ? options->imageUndoMegabytes
                                                                   : kDefaultImageUndoMegabytes;
  return size_t(megabytes) << 20;
}

// Pauses a running show while the dialog is open and restarts it afterwards, whether accepted or
// cancelled, with the delay then in force. Without options the dialog still opens with 4 seconds,
// but its answers are dropped.
void ImageViewer::AskSetup() {
  const bool running = m_timer.IsRunning();
  if (running) m_timer.Stop();
  COptions* options = GetOptions();
  int seconds = options ? std::max(1, options->slideShowSpeed) : 4;
  // Undoes the shift by 20 bits, so the dialog gets the same whole number of megabytes the option
  // holds, or the default.
  int megabytes = int(UndoLimitFromOptions() >> 20);
  if (ShowImageSetupDialog(wxGetTopLevelParent(this), seconds, &megabytes) && options) {
    options->slideShowSpeed = seconds;
    options->imageUndoMegabytes = megabytes;
    // Kept at once, as the options dialog keeps its answers.
    if (wxOrviskModule* module = GetModule(); module && module->GetConfig())
      module->SaveOptions(module->GetConfig());
    if (ImageDocument* document = GetImageDocument()) {
      document->SetFrameDelay(seconds * 1000);
      document->SetUndoLimit(UndoLimitFromOptions());
    }
  }
  ImageDocument* document = GetImageDocument();
  if (running && document) m_timer.Start(std::max(1, document->GetFrameDelay()));
}

// Returns the object that answers questions arising during a save. An m_questions that has been
// set takes precedence, so a save can run without dialogs. Otherwise one dialog-based object is
// made on first use and kept for later saves.
CImageSaveQuestions* ImageViewer::GetSaveQuestions() {
  if (m_questions) return m_questions;
  // The user answers, in the viewer's top-level window.
  class CUserQuestions : public CImageSaveQuestions {
   public:
    explicit CUserQuestions(wxWindow* parent) : m_parent(parent) {}
    bool ConvertAlphaToMask() override { return Ask(193); }
    bool ReduceToFitFormat() override { return Ask(194); }
    bool ChooseDepth(const wxImage& image, int& depth) override {
      // The dialog starts at 8, whatever value the caller passed in.
      depth = 8;
      return ::ChooseColourDepth(wxGetTopLevelParent(m_parent), image, depth, true);
    }

   private:
    bool Ask(unsigned message) {
      return wxMessageBox(GetMessageText(message), GetAppName(), wxYES_NO | wxICON_QUESTION,
                          wxGetTopLevelParent(m_parent)) == wxYES;
    }
    wxWindow* m_parent;
  };
  if (!m_userQuestions) m_userQuestions.reset(new CUserQuestions(this));
  return m_userQuestions.get();
}

// Saving can change the entry's picture, for example when its colours are reduced for the format,
// and the canvas would then still show the old one. IsSameAs compares the shared data, not the
// pixels, so the test costs the same for a picture of any size.
void ImageViewer::ShowCurrentState() {
  ImageDocument* document = GetImageDocument();
  if (!document || m_current >= document->GetEntryCount()) return;
  const ImageEntry& entry = document->GetEntry(m_current);
  // Only a changed state is shown again: a large photo is not made a
  // bitmap anew at every save.
  if (entry.IsLoaded() && !entry.Current().IsSameAs(m_canvas->GetImageSource())) {
    m_canvas->ShowImage(entry.Current());
    m_canvas->RefitZoom();
  }
}

void ImageViewer::AddImages(const wxString& fileName, const wxString& name,
                            std::vector<std::pair<wxImage, wxBitmapType>>& frames) {
  ImageDocument* document = GetImageDocument();
  if (!document || frames.empty()) return;
  document->AddEntries(fileName, name, frames);
  // Shows the last entry: with 2 entries and 3 frames added, that is index 4.
  GoTo(document->GetEntryCount() - 1);
  UpdateTitle();
}

// Has two kinds of failure. A cancelled dialog returns false with *failed false, and the caller
// stays silent; a file that cannot be opened or decoded sets *failed, and the caller reports it.
bool ImageViewer::AskImageFrames(std::vector<std::pair<wxImage, wxBitmapType>>& frames,
                                 wxString& path, bool* failed) {
  *failed = false;
  ImageDocument* document = GetImageDocument();
  FileDialogParams params;
  const wxFileName current(document ? document->GetFilename() : wxString());
  params.file = wxFileName::DirName(current.GetPath());
  if (!AskImageFileName(wxGetTopLevelParent(this), params, &path, nullptr, 1)) return false;
  wxFileInputStream stream(path);
  if (!stream.IsOk() || !LoadImageStream(stream, path, frames, nullptr, nullptr)) {
    *failed = true;
    return false;
  }
  return true;
}

// With asFrames the file's pictures become new entries. Otherwise they are offered to the canvas,
// to be inserted into the picture shown.
void ImageViewer::AddFromFile(bool asFrames) {
  if (!CanEdit()) return;
  std::vector<std::pair<wxImage, wxBitmapType>> frames;
  wxString path;
  bool failed = false;
  if (!AskImageFrames(frames, path, &failed)) {
    if (failed) ShowError(GetStockText(25));
    return;
  }
  if (asFrames) {
    AddImages(path, wxString(), frames);
    return;
  }
  std::vector<wxImage> images;
  for (const auto& frame : frames) images.push_back(frame.first);
  int mode = 0;
  // A result of 0 is reported as an error. A result of 1 with mode 2 means the pictures are to
  // become entries after all, so they take the same way as with asFrames. For other results
  // nothing is left to do here.
  const int result = m_canvas->InsertImages(images, &mode);
  if (result == 0) {
    ShowError(GetStockText(25));
  } else if (result == 1 && mode == 2) {
    AddImages(path, wxString(), frames);
  }
}

// Adds the clipboard's pictures as entries without a file name, each marked as PNG.
void ImageViewer::PasteAsNew() {
  if (!m_canvas->CanPaste()) return;
  std::vector<wxImage> images;
  if (!PasteClipboardImage(&images) || images.empty()) {
    ShowError(GetStockText(25));
    return;
  }
  std::vector<std::pair<wxImage, wxBitmapType>> frames;
  for (const wxImage& image : images) frames.emplace_back(image, wxBITMAP_TYPE_PNG);
  AddImages(wxString(), GetMessageText(165), frames);
}

// Offers the files opened before, or a plain Open item when the history is empty. Each item's id
// carries its index: the third file has wxID_FILE1 + 2 and maps back to index 2. Closing the menu
// without a choice gives wxID_NONE, which matches neither branch.
void ImageViewer::ShowOpenHistory() {
  ViewerDocTemplate* docTemplate = FindViewerTemplate(CLASSINFO(ImageDocument));
  if (!docTemplate || !m_toolBar) return;
  wxFileHistory& history = docTemplate->GetHistory();
  wxMenu menu;
  for (size_t i = 0; i < history.GetCount(); ++i)
    menu.Append(int(wxID_FILE1 + i), history.GetHistoryFile(i));
  if (menu.GetMenuItemCount() == 0) menu.Append(wxID_OPEN, GetStockMenuLabel(wxID_OPEN, 0));
  const int chosen = m_toolBar->GetPopupMenuSelectionFromUser(menu);
  if (chosen == wxID_OPEN)
    OpenFile(this, wxString());
  else if (chosen >= wxID_FILE1 && size_t(chosen - wxID_FILE1) < history.GetCount())
    OpenFile(this, history.GetHistoryFile(size_t(chosen - wxID_FILE1)));
}

// The user counts from 1 and GoTo from 0, so the value is raised by one for the dialog and lowered
// again afterwards: index 2 is offered as 3.
void ImageViewer::AskGoto() {
  ImageDocument* document = GetImageDocument();
  if (!document || document->GetEntryCount() < 2) return;
  int value = int(m_current) + 1;
  if (!GetIntegerFromUser(GetMessageText(182) + ":", value, 1, int(document->GetEntryCount()), this,
                          GetMessageText(262)))
    return;
  if (!GoTo(size_t(value - 1))) ShowError(GetStockText(25));
}

void ImageViewer::AskResize() {
  ImageDocument* document = GetImageDocument();
  if (!document || !CanEdit()) return;
  wxSize size = m_canvas->GetImageSource().GetSize();
  if (!ShowSizeDialog(this, GetMessageText(42), size, false)) return;
  wxImage image = m_canvas->GetImageSource().Copy();
  bool ok;
  {
    wxBusyCursor busy;
    ok = ResizeImage(image, size.x, size.y);
  }
  if (!ok) {
    ShowError(GetStockText(25));
    return;
  }
  m_canvas->SetImage(image);
  document->Modify(true);
}

// Writes to the document's own file, or turns to SaveAs when there is no name or nothing was saved
// yet. CanSave has already ruled out a null document.
bool ImageViewer::Save() {
  ImageDocument* document = GetImageDocument();
  if (!CanSave()) return false;
  if (document->GetFilename().empty() || !document->GetDocumentSaved()) return SaveAs();
  if (!document->OnSaveDocument(document->GetFilename())) return false;
  UpdateTitle();
  return true;
}

// Writes the file first and changes the document only once that has worked. After a failure its
// name, type and modified mark are as before. It does not test m_readingWhole itself; Save and
// OnCommand do so before calling.
bool ImageViewer::SaveAs() {
  ImageDocument* document = GetImageDocument();
  if (!document) return false;
  if (m_timer.IsRunning()) m_timer.Stop();
  wxString path;
  int type = 0;
  if (!document->AskSaveFileName(this, path, type)) return false;
  wxString error;
  if (!document->SaveToFile(path, type, m_current, &error, GetSaveQuestions())) {
    ShowError(wxString::Format(GetMessageText(321), path) +
              (error.empty() ? wxString() : "\n" + error));
    return false;
  }
  document->SetImageType(type);
  ShowCurrentState();
  SetViewerDocumentPath(document, path);
  document->Modify(false);
  document->SetDocumentSaved(true);
  // A read-only document may be saved under another name, and the copy just written is then open
  // for editing.
  document->SetReadOnly(false);
  AddToViewerHistory(CLASSINFO(ImageDocument), path);
  UpdateTitle();
  UpdateRecord();
  return true;
}

// Offers the command first to the source text, then to the light dialog, and only then to the
// viewer, so a shared id goes to the earlier one. Returning without Skip ends the event's journey,
// even when a command is refused because CanEdit is false.
void ImageViewer::OnCommand(wxCommandEvent& event) {
  if (m_source && m_source->ProcessCommand(event)) return;
  CLightDialog* light = m_light;
  if (CLightDialog::ProcessViewerCommand(this, light, event)) {
    m_light = light;
    return;
  }
  const int id = event.GetId();
  ImageDocument* document = GetImageDocument();
  for (const FilterCommand& filter : kFilters)
    if (id == Xrc(filter.name)) {
      ApplyFilter(filter.kind);
      return;
    }
  if (id == wxID_UNDO) {
    if (CanEdit()) m_canvas->Undo();
  } else if (id == wxID_REDO) {
    if (CanEdit()) m_canvas->Redo();
  } else if (id == wxID_COPY) {
    if (!m_readingWhole) m_canvas->CopyToClipboard();
  } else if (id == wxID_CUT) {
    if (CanEdit()) m_canvas->CutSelection(true);
  } else if (id == wxID_CLEAR) {
    if (CanEdit()) m_canvas->CutSelection(false);
  } else if (id == wxID_PASTE) {
    if (CanEdit()) m_canvas->Paste();
  } else if (id == Xrc("crop")) {
    if (CanEdit()) m_canvas->Crop();
  } else if (id == Xrc("rotate_add90")) {
    RotateBy(90);
  } else if (id == Xrc("rotate_sub90")) {
    RotateBy(-90);
  } else if (id == Xrc("rotate")) {
    double angle = m_canvas->GetAngle();
    // A dialog closed with the angle unchanged makes no edit.
    if (CanEdit() &&
        GetDoubleFromUser(GetMessageText(183) + ":", angle, 0, 360, this, GetMessageText(259)) &&
        angle != m_canvas->GetAngle()) {
      wxImage image = m_canvas->GetImageSource().Copy();
      wxBusyCursor busy;
      if (RotateImageDegrees(image, angle)) {
        m_canvas->SetImage(image);
        m_canvas->SetAngle(angle);
        document->Modify(true);
      }
    }
  } else if (id == Xrc("bw")) {
    ChangeColourDepth(2);
  } else if (id == Xrc("depth")) {
    AskDepth();
  } else if (id == Xrc("add")) {
    AddFromFile(false);
  } else if (id == wxID_ADD) {
    AddFromFile(true);
  } else if (id == Xrc("paste_new")) {
    PasteAsNew();
  } else if (id == wxID_PREFERENCES) {
    AskSetup();
  } else if (id == Xrc("count")) {
    unsigned long count;
    {
      wxBusyCursor busy;
      count = CountImageColours(m_canvas->GetImageSource());
    }
    wxMessageBox(wxString::Format(GetMessageText(281), wxString::Format("%lu", count)),
                 GetAppName(), wxOK | wxICON_INFORMATION, wxGetTopLevelParent(this));
  } else if (id == Xrc("trans")) {
    m_canvas->SetPickingTransparency(!m_canvas->IsPickingTransparency());
  } else if (id == Xrc("resize")) {
    AskResize();
  } else if (id == Xrc("border")) {
    m_canvas->SetBorderWidth(m_canvas->GetBorderWidth() ? 0 : 2);
    m_canvas->Refresh(false);
  } else if (id == Xrc("playbutton") || id == Xrc("pausebutton")) {
    ToggleSlideShow();
  } else if (id == Xrc("play") || id == Xrc("space")) {
    // The space key steps to the next picture when nothing is playing and stops a running show.
    // The play command starts or stops the show in either case.
    if (id == Xrc("space") && !m_timer.IsRunning())
      NextSlide();
    else
      ToggleSlideShow();
  } else if (id == Xrc("goto")) {
    AskGoto();
  } else if (id == wxID_UP || id == wxID_BACKWARD || id == wxID_FORWARD || id == wxID_DOWN) {
    if (!document || document->IsLoading() || document->GetEntryCount() == 0) return;
    // Moving by hand ends the slide show, even if there turns out to be no picture in that
    // direction.
    if (m_timer.IsRunning()) m_timer.Stop();
    const size_t last = document->GetEntryCount() - 1;
    size_t target = m_current;
    if (id == wxID_UP) target = 0;
    if (id == wxID_DOWN) target = last;
    if (id == wxID_BACKWARD && m_current > 0) target = m_current - 1;
    if (id == wxID_FORWARD && m_current < last) target = m_current + 1;
    // At either end the target stays equal to m_current, and the command does nothing instead of
    // wrapping as the slide show does.
    if (target != m_current && !GoTo(target)) ShowError(GetStockText(25));
  } else if (id == wxID_REMOVE) {
    if (!CanEdit() || !document || document->GetEntryCount() < 2) return;
    if (wxMessageBox(wxString::Format(GetMessageText(114), int(m_current) + 1), GetAppName(),
                     wxOK | wxCANCEL | wxICON_QUESTION, wxGetTopLevelParent(this)) != wxOK)
      return;
    document->RemoveEntry(m_current);
    // The last remaining entry cannot be removed, so there is always one to show. Removing index 2
    // shows index 1; removing index 0 shows the entry that moved into its place.
    GoTo(m_current > 0 ? m_current - 1 : 0);
  } else if (id == Xrc("readonly")) {
    if (document && !m_timer.IsRunning()) {
      document->SetReadOnly(!document->IsReadOnly());
      UpdateTitle();
    }
  } else if (id == wxID_SAVE) {
    Save();
  } else if (id == wxID_SAVEAS) {
    // Not tied to CanSave: an unmodified or read-only document may be saved as well, but not a
    // first screen.
    if (!m_readingWhole) SaveAs();
  } else if (id == wxID_OPEN) {
    OpenFile(this, wxString());
  } else if (id == wxID_PRINT || id == wxID_PREVIEW || id == wxID_PRINT_SETUP) {
    PrintViewerView(document ? document->GetFirstView() : nullptr, this, id);
  } else if (id == wxID_PROPERTIES) {
    if (m_timer.IsRunning()) m_timer.Stop();
    // The facts are the whole picture's, not a first screen's.
    WaitForWhole();
    wxArrayString extra;
    const wxImage& image = m_canvas->GetImageSource();
    if (image.IsOk() && document) {
      wxString labels = GetMessageText(72);
      // A text beginning with a brace loses everything through the first closing one: "{ab}Size"
      // becomes "Size".
      if (labels.StartsWith("{")) labels = labels.AfterFirst('}');
      ImageFileFacts facts;
      facts.type = document->GetImageType();
      // A single picture is passed as 0 frames.
      facts.frames = document->GetEntryCount() >= 2 ? int(document->GetEntryCount()) : 0;
      wxArrayString tags = document->GetMetadataLines();
      // The GIF comment is used only if the document offers no metadata lines of its own.
      if (tags.empty() && image.HasOption("GifComment"))
        tags.Add(FormatLabelValue(GetMessageText(180), image.GetOption("GifComment")));
      wxArrayString lines, tagLines;
      FormatImageInfo(lines, tagLines, image, wxString(), labels, GetMessageText(76), facts, tags,
                      IMAGE_INFO_MASK | IMAGE_INFO_PALETTE);
      for (const wxString& line : lines) extra.Add(line);
      for (const wxString& line : tagLines) extra.Add(line);
    }
    ShowViewerProperties(this, this, extra);
  } else if (id == Xrc("bof")) {
    m_canvas->ScrollToTop();
  } else if (id == Xrc("eof") || id == wxID_HOME) {
    m_canvas->ScrollToBottom();
  } else if (id == Xrc("toolbar")) {
    if (m_toolBar) {
      m_toolBar->Show(!m_toolBar->IsShown());
      // The sizer gives a hidden bar no room, but only a new layout lets the canvas grow into it.
      Layout();
    }
  } else if (id == wxID_ZOOM_100 || id == wxID_ZOOM_FIT || id == wxID_ZOOM_IN ||
             id == wxID_ZOOM_OUT || id == Xrc("zoom_shrink")) {
    m_canvas->OnZoomCommand(event);
  } else if (id == Xrc("zoom")) {
    int zoom = m_canvas->GetZoom();
    // Confirming the same number also leaves the zoom mode alone, so a fitted picture stays
    // fitted.
    if (GetIntegerFromUser(GetStockText(3) + ":", zoom, m_canvas->GetMinZoom(),
                           m_canvas->GetMaxZoom(), this, GetStockText(5)) &&
        zoom != m_canvas->GetZoom()) {
      m_canvas->SetZoomMode(IMAGE_ZOOM_FIXED);
      m_canvas->SetZoom(zoom);
    }
  } else {
    event.Skip();
  }
}

// Mirrors OnCommand with the same order of source text, light dialog and filters. A new command
// needs a branch in both.
void ImageViewer::OnUpdate(wxUpdateUIEvent& event) {
  if (m_source && m_source->ProcessUpdate(event)) return;
  if (CLightDialog::ProcessViewerUpdate(this, m_light, event)) return;
  const int id = event.GetId();
  ImageDocument* document = GetImageDocument();
  const size_t count = document ? document->GetEntryCount() : 0;
  // False for a first screen too, so copying, printing and saving wait for the whole picture.
  const bool shown = m_canvas->GetImageSource().IsOk() && !m_readingWhole;
  const bool editable = CanEdit() && shown;
  for (const FilterCommand& filter : kFilters)
    if (id == Xrc(filter.name)) {
      event.Enable(editable);
      return;
    }
  wxRect selection;
  if (id == wxID_FIND || id == wxID_REPLACE || id == Xrc("find_next") || id == Xrc("find_prev"))
    event.Enable(false);  // nothing to search without the source text
  else if (id == wxID_UNDO)
    event.Enable(!m_timer.IsRunning() && document && document->CanUndo(m_current));
  else if (id == wxID_REDO)
    event.Enable(!m_timer.IsRunning() && document && document->CanRedo(m_current));
  else if (id == wxID_COPY)
    event.Enable(shown);
  else if (id == wxID_CUT || id == wxID_CLEAR || id == Xrc("crop"))
    event.Enable(editable && m_canvas->GetSelection(selection));
  else if (id == wxID_PASTE)
    event.Enable(editable);
  else if (id == Xrc("rotate_add90") || id == Xrc("rotate_sub90") || id == Xrc("rotate") ||
           id == Xrc("bw") || id == Xrc("resize"))
    event.Enable(editable);
  else if (id == Xrc("trans")) {
    event.Enable(!IsReadOnly());
    event.Check(m_canvas->IsPickingTransparency());
  } else if (id == Xrc("border"))
    event.Check(m_canvas->GetBorderWidth() != 0);
  else if (id == Xrc("play")) {
    event.Enable(count > 1);
    event.Check(m_timer.IsRunning());
  } else if (id == Xrc("goto") || id == wxID_REMOVE) {
    event.Enable(count > 1 && (id == Xrc("goto") || CanEdit()));
  } else if (id == wxID_UP || id == wxID_BACKWARD) {
    event.Enable(count > 1 && m_current > 0 && !(document && document->IsLoading()));
  } else if (id == wxID_FORWARD || id == wxID_DOWN) {
    event.Enable(count > 1 && m_current + 1 < count && !(document && document->IsLoading()));
  } else if (id == Xrc("readonly")) {
    // The mode cannot be switched during a show; OnCommand checks the same.
    event.Enable(!m_timer.IsRunning());
    event.Check(IsReadOnly());
  } else if (id == wxID_SAVE)
    event.Enable(CanSave());
  else if (id == wxID_SAVEAS || id == wxID_PRINT || id == wxID_PREVIEW || id == Xrc("count"))
    event.Enable(shown);
  else if (id == Xrc("toolbar")) {
    event.Enable(m_toolBar != nullptr);
    event.Check(m_toolBar && m_toolBar->IsShown());
  } else if (id == Xrc("playbutton")) {
    // Both buttons run the same toggle. Enabling just one of them at a time makes it act as start
    // or as stop, and the disabled one appears pressed.
    event.Enable(count > 1 && !m_timer.IsRunning());
    event.Check(m_timer.IsRunning());
  } else if (id == Xrc("pausebutton")) {
    event.Enable(count > 1 && m_timer.IsRunning());
    event.Check(!m_timer.IsRunning());
  } else if (id == Xrc("depth") || id == Xrc("add") || id == wxID_ADD)
    event.Enable(editable);
  else if (id == Xrc("paste_new"))
    event.Enable(!m_timer.IsRunning() && m_canvas->CanPaste());
  else if (id == Xrc("record") || id == Xrc("zoom"))
    event.Enable(true);
  else if (id == wxID_ZOOM_100 || id == wxID_ZOOM_FIT || id == wxID_ZOOM_IN ||
           id == wxID_ZOOM_OUT || id == Xrc("zoom_shrink"))
    m_canvas->OnZoomUpdate(event);
  else
    event.Skip();
}
