#include "viewers/viewerproperties.h"

#include "core/services.h"

void ShowViewerProperties(wxViewerWindow* viewer, wxWindow* parent, const wxArrayString& extra) {
  if (viewer) Service<CFileOpServices>().ShowViewerProperties(viewer, parent, extra);
}
