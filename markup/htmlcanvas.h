// The page pane of the HTML viewer: the toolkit's HTML window showing the
// model's page, with relative links and images resolved against the page's
// own folder after every reload. It opens nothing remote: every address
// with a protocol other than "file" (http, ftp, memory, an archive anchor,
// ...) is refused before it is fetched, whatever file-system handlers the
// program has, so that viewing a page contacts no host.
#pragma once

#include <wx/html/htmlwin.h>

#include "markup/mvc.h"

class HtmlModel;
class TextEditor;
class wxHtmlPrintout;

// Whether the canvas opens the address: a relative one, or a "file:" one.
bool IsLocalHtmlAddress(const wxString& url);

class HtmlCanvas : public wxHtmlWindow, public ViewBase {
 public:
  explicit HtmlCanvas(ControllerBase* controller);

  // Scroll bars when needed, the name "htmlWindow", the system window
  // colour.
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

  wxWindow* GetWindow() override { return this; }
  // ok: the model's page is shown with the page's folder as the place
  // relative addresses start from, and the model's name becomes the page's
  // title; not ok: an empty page. The controller's status says "Reloaded"
  // when the page was shown, "Syntax error" otherwise.
  void UpdateFromModel(bool ok, ViewBase* sender) override;

  // The page shown, titled with its title, relative to the page's folder.
  wxHtmlPrintout* CreatePrintout();

  wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType type, const wxString& url,
                                   wxString* redirect) const override;

 private:
  HtmlModel* GetHtmlModel() const;
  void OnFocus(wxFocusEvent& event);
  void OnSelectAll(wxCommandEvent& event);
  void OnCopy(wxCommandEvent& event);
  void OnUpdateCopy(wxUpdateUIEvent& event);
  void OnUpdateDisabled(wxUpdateUIEvent& event);
  void OnUpdateEnabled(wxUpdateUIEvent& event);
};

// The HTML viewer's panes, made for a controller on its host window; null
// when the window cannot be made.
HtmlCanvas* NewHtmlCanvas(ControllerBase* controller, wxWindow* host);
TextEditor* NewHtmlEditor(ControllerBase* controller, wxWindow* host);
