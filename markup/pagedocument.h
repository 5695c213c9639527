// What the XRC and HTML documents share: a save whose refusal shows the
// model's own reason (the XRC model names what keeps the resource from going
// back into its file, the HTML model the line and column of a character the
// page's encoding cannot hold).
#pragma once

#include <wx/string.h>

#include "markup/controllerdoc.h"

// A model that says why its last save wrote nothing.
class SaveRefusal {
 public:
  virtual ~SaveRefusal() = default;
  virtual const wxString& GetLastSaveError() const = 0;
};

class PageDocument : public ControllerDocument {
 protected:
  // The typed source through the model, written beside the file and put in
  // place when complete; a refusal or a failed write is shown, and false.
  bool DoSaveDocument(const wxString& path) override;
  wxDECLARE_ABSTRACT_CLASS(PageDocument);
};
