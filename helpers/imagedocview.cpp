/*
 * Holds one image for a document and remembers the format it was last read or written in. Loading
 * detects the format and stores it with the image; SaveToStream passes the stored format to
 * SaveImage, so a plain save keeps it, while calling SaveImage with another type changes it for
 * later saves.
 */
#include "helpers/imagedocview.h"

#include <wx/utils.h>

#include "helpers/imageutil.h"

namespace {
const char kFileNameOption[] = "FileName";
}

wxIMPLEMENT_DYNAMIC_CLASS(wxImageDocument, wxDocumentEx);

wxImageDocument::wxImageDocument() : m_image(new wxImageEx) {}

wxImageDocument::~wxImageDocument() { delete m_image; }

bool wxImageDocument::DeleteContents() {
  bool result = wxDocumentEx::DeleteContents();
  if (m_image->IsOk()) m_image->Destroy();
  return result;
}

bool wxImageDocument::DoOpenDocument(const wxString& path) {
  if (!wxDocumentEx::DoOpenDocument(path)) return false;
  // An option already present wins, so a later save under another path does not replace the first
  // recorded name.
  if (m_image->IsOk() && !m_image->HasOption(kFileNameOption))
    m_image->SetOption(kFileNameOption, path);
  return true;
}

bool wxImageDocument::DoSaveDocument(const wxString& path) {
  if (m_image->IsOk() && !m_image->HasOption(kFileNameOption))
    m_image->SetOption(kFileNameOption, path);
  return wxDocumentEx::DoSaveDocument(path);
}

bool wxImageDocument::LoadFromStream(const wxFileName&, wxInputStream& stream) {
  // A failed load keeps the image the document had.
  wxImage loaded;
  wxBitmapType type = wxBITMAP_TYPE_ANY;
  if (!LoadImageAutoType(&loaded, stream, true, &type, 0)) return false;
  // Only the wxImage part is assigned, which leaves the old bitmap type in place; the next line
  // must update it.
  static_cast<wxImage&>(*m_image) = loaded;
  m_image->SetBitmapType(type);
  return true;
}

bool wxImageDocument::SaveImage(wxOutputStream& stream, wxBitmapType type) {
  wxBusyCursor busy;
  if (!m_image->IsOk()) return false;
  if (!m_image->SaveFile(stream, type)) return false;
  // Reached only after a successful write, so a failed save does not change the remembered format.
  m_image->SetBitmapType(type);
  return true;
}

bool wxImageDocument::SaveToStream(wxOutputStream& stream) {
  return m_image->IsOk() && SaveImage(stream, static_cast<wxBitmapType>(m_image->GetBitmapType()));
}
