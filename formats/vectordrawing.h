// A vector drawing: an enhanced Windows metafile, drawn by our own record
// player on a graphics context, or an old-style one, drawn through libwmf.
// A loaded drawing holds exactly one of them.
#pragma once

#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/object.h>

#include "formats/emfpicture.h"
#include "formats/wmfpicture.h"

class wxDC;
class wxGraphicsContext;
class wxInputStream;

class wxVectorDrawing : public wxObject {
 public:
  // An enhanced metafile, else an old-style one (plain or placeable); false
  // (and nothing held) when the file is neither.
  bool LoadMetafile(const wxString& path);
  bool Load(wxInputStream& stream);
  bool Load(const uint8_t* data, size_t size);
  virtual void Clear();

  bool IsOk() const { return m_emf || m_wmf; }
  bool IsEnhanced() const { return m_emf != nullptr; }
  // An enhanced metafile at its own size in pixels; an old one at its stored
  // size (which a window fits into its client area); (0, 0) when empty.
  wxSize GetSize() const;
  // Plays the drawing into the rectangle (its own size at the origin when
  // none is given).
  void Play(wxGraphicsContext& gc, const wxRect* rect = nullptr) const;
  void Play(wxDC& dc, const wxRect* rect = nullptr) const;
  // The drawing on white at the size given (its own when none).
  bool RenderToBitmap(wxBitmap& bitmap, const wxSize* size = nullptr) const;
  // The file's bytes as they were read, under the kind the drawing holds;
  // metafiles are never converted between the two kinds. The file is
  // written beside its place and put there only when complete.
  bool SaveAs(const wxString& path, bool enhanced) const;
  // The bytes the drawing was read from; null when empty.
  const std::vector<uint8_t>* GetBytes() const;

 private:
  std::unique_ptr<CEmfPicture> m_emf;
  std::unique_ptr<CWmfPicture> m_wmf;
  std::vector<uint8_t> m_emfBytes;
  // The enhanced metafile's images as bitmaps, made when first drawn.
  mutable std::vector<wxBitmap> m_emfBitmaps;
  // The same as cairo's pixels where the graphics context is cairo's.
  mutable std::vector<std::shared_ptr<void>> m_emfSurfaces;
  // The last picture libwmf drew, kept while the size asked stays the same.
  mutable wxBitmap m_wmfCache;
  // The size libwmf last drew at, drawn or not: a drawing that failed or ran
  // out of time is not tried again at every paint.
  mutable wxSize m_wmfCacheSize;
};
