// Controllers for the XRC and HTML panes without a viewer window around
// them: the canvas and the editor on a host panel, the status kept.
#pragma once

#include <wx/string.h>

#include "markup/htmlcanvas.h"
#include "markup/htmlmodel.h"
#include "markup/mvc.h"
#include "markup/xrccanvas.h"
#include "markup/xrcmodel.h"

template <class Canvas, Canvas* (*MakeCanvas)(ControllerBase*, wxWindow*),
          TextEditor* (*MakeEditor)(ControllerBase*, wxWindow*)>
class PageController : public TextController {
 public:
  wxWindow* CreateCanvas() override { return MakeCanvas(this, GetParentWindow()); }
  TextEditor* CreateEditor() override {
    m_editor = MakeEditor(this, GetParentWindow());
    return m_editor;
  }
  void SetStatusText(const wxString& text) override { status = text; }
  Canvas* GetPageCanvas() const { return dynamic_cast<Canvas*>(m_canvas); }
  wxString status;
};

using XrcController = PageController<XrcCanvas, NewXrcCanvas, NewXrcEditor>;
using HtmlController = PageController<HtmlCanvas, NewHtmlCanvas, NewHtmlEditor>;
