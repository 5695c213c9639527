// The vector window that owns the drawing it shows (the quick view's).
#pragma once

#include <memory>

#include "formats/vectordrawing.h"
#include "widgets/vectorwindow.h"

class wxVectorWindowEx : public wxVectorWindow {
 public:
  // Takes the drawing over.
  explicit wxVectorWindowEx(wxVectorDrawing* drawing);
  ~wxVectorWindowEx() override;
  wxVectorDrawing* GetDrawing() const override { return m_drawing.get(); }

 private:
  std::unique_ptr<wxVectorDrawing> m_drawing;
};
