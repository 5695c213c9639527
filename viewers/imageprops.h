// The image page of the image viewer's properties: whether the picture
// shown has a palette, an alpha channel and a mask, and the frame delay of
// the slide show; what the user changes there becomes an edit of the
// picture (a palette made at a chosen colour depth, or removed; the mask
// switched; the alpha channel removed) and the document's delay.
#pragma once

#include <wx/arrstr.h>
#include <wx/image.h>

#include "core/services.h"

class ImageViewer;

class CImageProperties : public CImagePropertiesOwner {
 public:
  // The viewer and a copy of the picture it shows.
  CImageProperties(ImageViewer* viewer, const wxImage& image);
  Facts GetImageFacts() override;
  bool ApplyImageFacts(wxWindow* dialog, const Facts& facts) override;

 private:
  ImageViewer* m_viewer;
  wxImage m_image;
};

// The viewer's properties dialog with the image page, shown modally (the
// slide show stops first); `extra` are the viewer's own fact lines.
void ShowImageProperties(ImageViewer* viewer, const wxArrayString& extra);
