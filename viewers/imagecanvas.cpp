/*
 * Shows the viewer's current picture and carries out the edits made on it: crop, cut, paste, join
 * and transparent fill. m_shown is the picture on screen, while the document keeps the states for
 * undo and redo. An edit works on a separate image and hands it to SetImage, which records it as a
 * new state; the editing method then marks the document modified. The selection lives in m_tracker
 * in window pixels, so GetSelection converts it to picture pixels, and a zoom change clears it.
 */
#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/imagedialogs.h"
#include "core/messages.h"
#include "formats/imageops.h"
#include "helpers/clipboard.h"
#include "helpers/fontutil.h"
#include "helpers/iconutil.h"
#include "helpers/stocktext.h"
#include "helpers/winutil.h"
#include "viewers/imageviewer.h"

ImageCanvas::ImageCanvas(ImageViewer* viewer) : m_viewer(viewer) {}

ImageCanvas::~ImageCanvas() {
  // The tracker was pushed as an event handler and must be popped before the window goes. It is
  // null when Create failed or was not called.
  if (m_tracker) {
    PopEventHandler(false);
    delete m_tracker;
  }
}

bool ImageCanvas::Create(wxWindow* parent, wxWindowID id) {
  if (!wxImageWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                             "panel"))
    return false;
  m_tracker = new wxRectTracker(this, nullptr);
  m_tracker->Activate();
  // A pushed handler gets the window's events first, so the handlers bound below see only what the
  // tracker lets through.
  PushEventHandler(m_tracker);
  Bind(wxEVT_CHAR, &ImageCanvas::OnChar, this);
  Bind(wxEVT_LEFT_DOWN, &ImageCanvas::OnLeftDown, this);
  Bind(wxEVT_MOTION, &ImageCanvas::OnMotion, this);
  Bind(PVX_EVT_ZOOM, &ImageCanvas::OnZoomChanged, this);
  // The tracker's frame shows the selection's size as it changes.
  Bind(PVX_EVT_TRACKER_CHANGED, [this](wxCommandEvent&) { ShowStatus(wxString()); });
  return true;
}

// May be null; the editing methods test it before they touch the picture.
ImageDocument* ImageCanvas::Document() const { return m_viewer->GetImageDocument(); }

const wxImage& ImageCanvas::GetImageSource() const { return m_shown; }

void ImageCanvas::DrawOverlay(wxDC& dc) {
  if (m_tracker) m_tracker->PaintTracker(dc);
}

// Only changes what is displayed; unlike SetImage it records no undo state.
void ImageCanvas::ShowImage(const wxImage& image) {
  m_shown = image;
  UpdateBitmap();
  // The selection may not reach past the picture.
  UpdateVirtualSize();
  Refresh(false);
}

// Records the picture as the entry's new state and then shows it. It does not mark the document
// modified: callers do that after it.
void ImageCanvas::SetImage(const wxImage& image) {
  ImageDocument* document = Document();
  if (!document) return;
  document->PushState(m_viewer->GetCurrentIndex(), image);
  m_shown = image;
  UpdateBitmap();
  RefitZoom();
  Refresh(false);
}

// The document steps back first, and its current state is then shown. An undo counts as a change,
// so the document is marked modified too.
void ImageCanvas::Undo() {
  ImageDocument* document = Document();
  const size_t index = m_viewer->GetCurrentIndex();
  if (!document || !document->Undo(index)) return;
  m_angle = 0;
  m_shown = document->GetEntry(index).Current();
  UpdateBitmap();
  ResetZoom();
  document->Modify(true);
}

void ImageCanvas::Redo() {
  ImageDocument* document = Document();
  const size_t index = m_viewer->GetCurrentIndex();
  if (!document || !document->Redo(index)) return;
  m_angle = 0;
  m_shown = document->GetEntry(index).Current();
  UpdateBitmap();
  ResetZoom();
  document->Modify(true);
}

// Fit and shrink modes compute their zoom anew, other modes go to 100 percent. At 100 already, the
// scroll area and centring still need work, as the picture may have changed its size.
void ImageCanvas::ResetZoom() {
  if (GetZoomMode() == IMAGE_ZOOM_FIT || GetZoomMode() == IMAGE_ZOOM_SHRINK) {
    RefitZoom();
  } else if (GetZoom() != 100) {
    SetZoom(100);
  } else {
    UpdateVirtualSize();
    CentreView();
  }
  Refresh(false);
}

wxPoint ImageCanvas::ClientToImage(const wxPoint& point) const {
  const wxPoint unscrolled = CalcUnscrolledPosition(point) - GetImageOrigin();
  const int zoom = std::max(GetZoom(), 1);
  // Rounds down for negative values as well. At zoom 200, -1 gives -1; plain division would give 0
  // and count a point outside the picture as its first pixel.
  auto unzoom = [zoom](int v) { return v >= 0 ? v * 100 / zoom : -((-v * 100 + zoom - 1) / zoom); };
  return wxPoint(unzoom(unscrolled.x), unzoom(unscrolled.y));
}

// False when nothing of the picture is selected; rect is then left untouched.
bool ImageCanvas::GetSelection(wxRect& rect) const {
  if (!m_tracker || !m_tracker->HasRect() || !m_shown.IsOk()) return false;
  // The tracker keeps unscrolled window coordinates.
  const wxRect r = m_tracker->GetRect();
  const wxPoint origin = GetImageOrigin();
  const int zoom = std::max(GetZoom(), 1);
  auto unzoom = [zoom](int v) { return v >= 0 ? v * 100 / zoom : -((-v * 100 + zoom - 1) / zoom); };
  // Both corners are converted and the size is their difference: at zoom 50 with the origin at 0,
  // x = 10 and width 20 give pixels 20 to 60. At zoom 400 a frame inside one pixel gets width 0
  // and counts as no selection.
  const wxPoint a(unzoom(r.x - origin.x), unzoom(r.y - origin.y));
  const wxPoint b(unzoom(r.x + r.width - origin.x), unzoom(r.y + r.height - origin.y));
  wxRect selected(a, wxSize(b.x - a.x, b.y - a.y));
  selected.Intersect(wxRect(0, 0, m_shown.GetWidth(), m_shown.GetHeight()));
  if (selected.width <= 0 || selected.height <= 0) return false;
  rect = selected;
  return true;
}

bool ImageCanvas::GetSelectionImage(wxImage& image) const {
  wxRect rect;
  if (!GetSelection(rect)) return false;
  image = m_shown.GetSubImage(rect);
  CopyImageExtras(image, m_shown);
  return image.IsOk();
}

void ImageCanvas::ClearSelection() {
  if (m_tracker) m_tracker->ClearRect();
}

bool ImageCanvas::Crop() {
  ImageDocument* document = Document();
  wxImage part;
  if (!document || document->IsReadOnly() || !GetSelectionImage(part)) return false;
  // Comes after the selected part was taken, and before the smaller picture makes the old frame
  // meaningless.
  ClearSelection();
  SetImage(part);
  ResetZoom();
  document->Modify(true);
  return true;
}

// Copies the selection, or the whole picture without one. Refused while a reduced source is shown,
// as its pixels are not those of the picture.
bool ImageCanvas::CopyToClipboard() {
  if (!m_shown.IsOk() || GetSourceReduction() != 1) return false;
  wxImage part;
  const wxImage& copied = GetSelectionImage(part) ? part : m_shown;
  if (!SetClipboardBitmap(wxBitmap(copied), CLIPBOARD_TARGET_CLIPBOARD)) {
    wxMessageBox(GetMessageText(316), GetAppName(), wxOK | wxICON_ERROR, wxGetTopLevelParent(this));
    return false;
  }
  return true;
}

// With copy false the area is cleared without using the clipboard. With copy true, a clipboard
// failure ends the cut before the picture is changed.
bool ImageCanvas::CutSelection(bool copy) {
  ImageDocument* document = Document();
  wxRect rect;
  wxImage part;
  if (!document || document->IsReadOnly() || !GetSelection(rect) || !GetSelectionImage(part))
    return false;
  if (copy && !SetClipboardBitmap(wxBitmap(part), CLIPBOARD_TARGET_CLIPBOARD)) {
    wxMessageBox(GetStockText(25), GetAppName(), wxOK | wxICON_ERROR, wxGetTopLevelParent(this));
    return false;
  }
  // A wxImage assignment shares the pixels, so a real copy is made to keep m_shown and the states
  // kept for undo as they are.
  wxImage cleared = m_shown.Copy();
  if (!ClearImageRect(cleared, rect)) return false;
  SetImage(cleared);
  document->Modify(true);
  return true;
}

bool ImageCanvas::CanPaste() const {
  ImageDocument* document = Document();
  if (!document || document->IsReadOnly()) return false;
  const int format = wxDF_BITMAP;
  return ClipboardHasFormat(&format, 1, CLIPBOARD_TARGET_CLIPBOARD);
}

bool ImageCanvas::Paste() {
  if (!CanPaste()) return false;
  std::vector<wxImage> images;
  if (!PasteClipboardImage(&images) || images.empty()) {
    wxMessageBox(GetStockText(25), GetAppName(), wxOK | wxICON_ERROR, wxGetTopLevelParent(this));
    return false;
  }
  int mode = 0;
  const int result = InsertImages(images, &mode);
  if (result == 0) {
    wxMessageBox(GetStockText(25), GetAppName(), wxOK | wxICON_ERROR, wxGetTopLevelParent(this));
    return false;
  }
  // Mode 2 means new frames: InsertImages only reports the choice, and all the images are appended
  // here.
  if (result == 1 && mode == 2) {
    std::vector<std::pair<wxImage, wxBitmapType>> frames;
    for (const wxImage& image : images) frames.emplace_back(image, wxBITMAP_TYPE_PNG);
    m_viewer->AddImages(wxString(), GetMessageText(165), frames);
  }
  return result == 1;
}

// A null images only tests whether the clipboard holds a usable bitmap.
bool PasteClipboardImage(std::vector<wxImage>* images) {
  wxBitmap bitmap;
  if (!GetClipboardBitmap(&bitmap) || !bitmap.IsOk()) return false;
  if (images) images->push_back(bitmap.ConvertToImage());
  return true;
}

namespace {

// The add-image dialog's last answers, for the rest of the run.
AddImageChoice g_insertChoice;

}  // namespace

// Mode 0 replaces the picture and mode 1 joins the new one to a side of it; other modes return 0,
// since new frames are added by the caller. 1 means done.
int ImageCanvas::ApplyInsert(const wxImage& image, int mode, int placement) {
  ImageDocument* document = Document();
  if (!document || document->IsReadOnly() || !image.IsOk()) return 0;
  if (mode == 0) {
    SetImage(image);
  } else if (mode == 1) {
    static const int kPlacements[] = {IMAGE_JOIN_ABOVE, IMAGE_JOIN_BELOW, IMAGE_JOIN_LEFT,
                                      IMAGE_JOIN_RIGHT};
    wxImage joined = m_shown.Copy();
    CopyImageExtras(joined, m_shown);
    // The joining works on a copy, so a failure leaves the shown picture unchanged. Placement is
    // an index into the table, and values outside 0 to 3 take the nearest side.
    if (!CombineImages(joined, image, kPlacements[std::clamp(placement, 0, 3)])) return 0;
    ClearSelection();
    SetImage(joined);
  } else {
    return 0;
  }
  document->Modify(true);
  return 1;
}

// Returns 0 on failure, 1 when done and 2 when the dialog was cancelled, so that Paste shows an
// error only for 0. Modes 0 and 1 use just the first image.
int ImageCanvas::InsertImages(const std::vector<wxImage>& images, int* mode) {
  if (images.empty()) return 0;
  AddImageChoice choice = g_insertChoice;
  if (!ShowAddImageDialog(wxGetTopLevelParent(this), choice)) return 2;
  if (mode) *mode = choice.mode;
  // As a new frame: the caller appends them.
  const int result = choice.mode == 2 ? 1 : ApplyInsert(images[0], choice.mode, choice.placement);
  // Only answers that led to a result become the dialog's next defaults.
  if (result == 1) g_insertChoice = choice;
  return result;
}

void ImageCanvas::SetPickingTransparency(bool on) {
  if (on == m_picking) return;
  m_picking = on;
  SetCursor(wxCursor(on ? wxCURSOR_PENCIL : wxCURSOR_ARROW));
}

void ImageCanvas::OnChar(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  // "+" is Shift and "=" on most keyboards, which the menu's key for it
  // does not match: the character comes here.
  if (code == '+' || code == '-') {
    // Sent as the menu command, so the keys zoom through the same handler as the menu.
    wxCommandEvent zoom(wxEVT_MENU, code == '+' ? wxID_ZOOM_IN : wxID_ZOOM_OUT);
    GetEventHandler()->ProcessEvent(zoom);
    return;
  }
  if (code >= '0' && code <= '9' && !event.HasModifiers()) {
    SetZoomMode(IMAGE_ZOOM_FIXED);
    // 1 to 9 stand for 100 to 900 percent, so "3" gives 300; 0 gives 100 like 1.
    SetZoom(code == '0' ? 100 : (code - '0') * 100);
    return;
  }
  event.Skip();
}

// Shift zooms in and Control out, with Shift winning when both are held. In picking mode a click
// outside the picture is swallowed too, and the mode ends only after a successful fill.
void ImageCanvas::OnLeftDown(wxMouseEvent& event) {
  SetFocus();
  if (event.ShiftDown() || event.ControlDown()) {
    wxCommandEvent zoom(wxEVT_MENU, event.ShiftDown() ? wxID_ZOOM_IN : wxID_ZOOM_OUT);
    GetEventHandler()->ProcessEvent(zoom);
    event.Skip();
    return;
  }
  ImageDocument* document = Document();
  if (m_picking && document && !document->IsReadOnly()) {
    const wxPoint at = ClientToImage(event.GetPosition());
    if (at.x >= 0 && at.y >= 0 && at.x < m_shown.GetWidth() && at.y < m_shown.GetHeight()) {
      wxBusyCursor busy;
      wxImage filled = m_shown.Copy();
      if (FillImageTransparent(filled, at)) {
        SetImage(filled);
        document->Modify(true);
        SetPickingTransparency(false);
      }
    }
    // The click chose a colour; it starts no selection.
    return;
  }
  event.Skip();
}

// Outside the picture the text stays empty, which makes ShowStatus fall back to the picture's
// size.
void ImageCanvas::OnMotion(wxMouseEvent& event) {
  if (m_picking) SetCursor(wxCursor(wxCURSOR_PENCIL));
  // A first screen's pixels are not the picture's.
  if (m_shown.IsOk() && GetZoom() > 0 && GetSourceReduction() == 1) {
    const wxPoint at = ClientToImage(event.GetPosition());
    wxString text;
    if (at.x >= 0 && at.y >= 0 && at.x < m_shown.GetWidth() && at.y < m_shown.GetHeight())
      text = wxString::Format(
          "%d, %d %s", at.x, at.y,
          FormatColourText(wxColour(m_shown.GetRed(at.x, at.y), m_shown.GetGreen(at.x, at.y),
                                    m_shown.GetBlue(at.x, at.y))));
    ShowStatus(text);
  }
  event.Skip();
}

void ImageCanvas::ShowStatus(const wxString& text) {
  if (!m_shown.IsOk()) return;
  wxString line = text.empty() ? FormatImageSizeOf(m_shown.GetSize(), false) : text;
  wxRect selection;
  if (GetSelection(selection)) line += " " + FormatImageSizeOf(selection.GetSize(), true);
  SetFrameStatusText(line, this);
}

// ChangeValue sends no text event, so updating the box does not set off another zoom change.
void ImageCanvas::OnZoomChanged(wxZoomEvent& event) {
  // The selection is kept in window pixels: a new zoom would move it off
  // the part of the picture it framed.
  if (event.GetId() == GetId()) ClearSelection();
  // The box shows the zoom, unless the box itself asked for it.
  if (m_zoomBox && event.GetId() != m_zoomBox->GetId())
    m_zoomBox->ChangeValue(wxString::Format("%d", GetZoom()));
  event.Skip();
}
