#include "viewers/viewerproperties.h"

#include "core/services.h"
#include "viewers/imageprops.h"
#include "viewers/imageviewer.h"

void ShowViewerProperties(wxViewerWindow* viewer, wxWindow* parent, const wxArrayString& extra) {
  if (!viewer) return;
  // The image viewer's picture has a page of its own under the facts.
  if (auto* images = dynamic_cast<ImageViewer*>(viewer)) {
    ShowImageProperties(images, extra);
    return;
  }
  Service<CFileOpServices>().ShowViewerProperties(viewer, parent, extra);
}
