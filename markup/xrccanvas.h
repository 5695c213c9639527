// The preview pane of the XRC viewer: a scrolled window that shows the
// chosen dialog (as a borderless panel of its client size) or panel at its
// top left, rebuilt from the model after every change that parses, empty
// after one that does not; the viewer may give it a hatched background.
#pragma once

#include <wx/scrolwin.h>

#include "markup/mvc.h"

class TextEditor;
class XrcModel;

class XrcCanvas : public wxScrolledWindow, public ViewBase {
 public:
  explicit XrcCanvas(ControllerBase* controller);

  // Scroll bars both ways, the name "panel", the system window colour.
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

  wxWindow* GetWindow() override { return this; }
  // ok: the preview is rebuilt (the scroll range follows its size), else
  // the canvas is emptied; the controller's status says "Reloaded" when a
  // preview stands, "Syntax error" otherwise.
  void UpdateFromModel(bool ok, ViewBase* sender) override;

  // Paints the canvas with a cross-diagonal hatch in the system grey-text
  // colour beneath the preview, over the larger of its virtual and client
  // sizes.
  void UseHatchedBackground();
  // The preview window, or null.
  wxWindow* GetPreview() const { return m_preview; }

 private:
  XrcModel* GetXrcModel() const;
  void OnPaintHatched(wxPaintEvent& event);
  void OnFocus(wxFocusEvent& event);

  wxWindow* m_preview = nullptr;  // a child; goes with the canvas's children
};

// The XRC viewer's panes, made for a controller on its host window; null
// when the window cannot be made.
XrcCanvas* NewXrcCanvas(ControllerBase* controller, wxWindow* host);
TextEditor* NewXrcEditor(ControllerBase* controller, wxWindow* host);
