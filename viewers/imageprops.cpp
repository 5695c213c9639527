/*
 * Feeds the image page of the properties dialog and turns its answers into an edit. The page works
 * on a private copy of the shown picture: its flags fill the dialog, and the chosen ones are
 * compared with them again on applying. Only a real difference sends a new picture to the canvas,
 * while the frame delay goes straight to the document.
 */
#include "viewers/imageprops.h"

#include <algorithm>

#include <wx/utils.h>

#include "core/imagedialogs.h"
#include "core/messages.h"
#include "formats/imageops.h"
#include "viewers/imageviewer.h"

namespace {

// A palette of at most 2^depth colours, none of them kept free for
// transparency.
bool ReduceToDepth(wxImage& image, int depth) {
  if (depth >= 24) return AddImagePalette(image);
  if (depth <= 1) return MakeImageTwoColour(image);
  // The depth here is 2 to 23, so the shift cannot overflow. At depth 4 a picture of 10 colours
  // asks for min(16, 10) = 10, one of 1000 colours for 16.
  const unsigned long count = CountImageColours(image);
  return ReduceImageColours(image, int(std::min<unsigned long>(1UL << depth, count)), nullptr,
                            count);
}

}  // namespace

CImageProperties::CImageProperties(ImageViewer* viewer, const wxImage& image)
    : m_viewer(viewer), m_image(image.Copy()) {
  CopyImageExtras(m_image, image);
}

CImagePropertiesOwner::Facts CImageProperties::GetImageFacts() {
  Facts facts;
  ImageDocument* document = m_viewer->GetImageDocument();
  facts.editable = document && !document->IsReadOnly();
  facts.animated = document && document->GetEntryCount() > 1;
  // Without a document the page shows a delay of 100 and is not editable.
  facts.delayMs = document ? document->GetFrameDelay() : 100;
  facts.palette = m_image.HasPalette();
  facts.alpha = m_image.HasAlpha();
  facts.mask = m_image.HasMask();
  return facts;
}

// False keeps the dialog open; true also covers the cases where there is nothing that can be
// edited.
bool CImageProperties::ApplyImageFacts(wxWindow* dialog, const Facts& facts) {
  ImageDocument* document = m_viewer->GetImageDocument();
  ImageCanvas* canvas = m_viewer->GetCanvas();
  if (!document || !canvas || !m_image.IsOk() || document->IsReadOnly()) return true;
  wxImage image;
  // All edits go to this scratch copy, so a false return further down drops them, a mask already
  // switched included.
  AssignImageWithExtras(image, m_image.Copy());
  bool changed = false;
  if (facts.mask != image.HasMask()) {
    image.SetMask(facts.mask);
    changed = true;
  }
  if (facts.palette && !image.HasPalette()) {
    int depth = GetImageColourDepth(image);
    // A cancelled choice keeps the dialog open, nothing changed.
    if (!ChooseColourDepth(dialog, image, depth, true)) return false;
    wxBusyCursor busy;
    if (!ReduceToDepth(image, depth)) {
      m_viewer->ShowError(GetMessageText(333));
      return false;
    }
    changed = true;
  } else if (!facts.palette && image.HasPalette()) {
    image.SetPalette(wxNullPalette);
    changed = true;
  }
  // Checking the alpha channel never makes one.
  if (!facts.alpha && image.HasAlpha()) {
    image.ClearAlpha();
    changed = true;
  }
  // A new delay alone marks the document modified but gives the canvas no picture.
  bool modified = changed;
  if (facts.animated && facts.delayMs != document->GetFrameDelay()) {
    document->SetFrameDelay(facts.delayMs);
    modified = true;
  }
  if (changed) canvas->SetImage(image);
  if (modified) document->Modify(true);
  return true;
}

void ShowImageProperties(ImageViewer* viewer, const wxArrayString& extra) {
  if (viewer->IsSlideShowRunning()) viewer->ToggleSlideShow();
  const wxImage& shown = viewer->GetCanvas()->GetImageSource();
  if (!shown.IsOk()) {
    Service<CFileOpServices>().ShowViewerProperties(viewer, viewer, extra);
    return;
  }
  // The owner lives on this stack frame and the dialog holds its address, so the call must not
  // return before the dialog is done with it.
  CImageProperties owner(viewer, shown);
  Service<CFileOpServices>().ShowImageProperties(viewer, viewer, extra, &owner);
}
