// A document holding one image, which it saves in the format it was read in.
#pragma once

#include <wx/image.h>

#include "helpers/docview.h"

// An image that remembers the bitmap type of its last load or save (0 until
// then).
class wxImageEx : public wxImage {
 public:
  wxImageEx() {}
  explicit wxImageEx(const wxImage& image) : wxImage(image) {}
  int GetBitmapType() const { return m_type; }
  void SetBitmapType(int type) { m_type = type; }

 private:
  int m_type = 0;
};

class wxImageDocument : public wxDocumentEx {
 public:
  wxImageDocument();
  ~wxImageDocument() override;

  bool DeleteContents() override;
  bool LoadFromStream(const wxFileName& fileName, wxInputStream& stream) override;
  bool SaveToStream(wxOutputStream& stream) override;
  // Saves in the given type (busy cursor meanwhile) and remembers it; false
  // for an empty image.
  bool SaveImage(wxOutputStream& stream, wxBitmapType type);

  wxImageEx& GetImage() { return *m_image; }
  const wxImageEx& GetImage() const { return *m_image; }

 protected:
  // Both record the path in the image's "FileName" option unless it has one.
  bool DoOpenDocument(const wxString& path) override;
  bool DoSaveDocument(const wxString& path) override;

 private:
  wxImageEx* m_image;

  wxDECLARE_DYNAMIC_CLASS(wxImageDocument);
  wxDECLARE_NO_COPY_CLASS(wxImageDocument);
};
