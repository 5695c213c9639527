// The about box: a header with the program's name, version and copyright over
// a gradient, and a book of HTML pages (acknowledgements, licence,
// information, component versions, and in debug mode the open documents)
// whose tab strip the dialog draws itself, yellow text over the gradient.
// The book also holds a hidden page (hiddenpage.cpp). The page that was
// selected when the box closed is selected when it opens again.
#pragma once

#include <vector>

#include <wx/aboutdlg.h>
#include <wx/aui/auibook.h>
#include <wx/image.h>

#include "helpers/dialogbase.h"

class wxHtmlWindow;

// A component and its version, shown one a line on the versions page.
struct AboutVersion {
  wxString name;
  wxString description;
  int major = 0, minor = 0, micro = 0;

  // "name major.minor", with ".micro" only when micro is not 0.
  wxString FormatVersion() const;
  // The description when there is one, else FormatVersion().
  wxString ToString() const;
};

// What the box shows besides its pages' fixed texts.
struct AboutData {
  wxAboutDialogInfo info;
  wxString acknowledgements;  // the HTML of "ack.html"; empty without it
  // language|translator|revision date of the program's catalogue, when known
  wxString translation;
};

// Reads the record, the pages of the resource archive and the catalogue's
// translator.
void GetAboutInfo(AboutData& data, const wxLocale* locale);
// The component versions, in the page's order: the toolkit, the libraries the
// program is built on, then the module's tool list (companion tools, editor).
std::vector<AboutVersion> GetComponentVersions();
// The acknowledgements page's HTML: the translation placeholder replaced by
// a link naming the language and the translator (their texts escaped, as the
// catalogue's header is outside text), or by nothing.
wxString FillAcknowledgements(const wxString& html, const wxString& website,
                              const wxString& translation);
// The title element's text of an HTML page; empty without one.
wxString GetHtmlTitle(const wxString& html);
// The program's information lines (label, tab, value).
wxArrayString GatherAboutInformation(const AboutData& data);
// A table page of tab-separated lines whose cells are text (escaped here).
wxString MakeTextTablePage(const wxArrayString& lines, const wxString& title);

// The book of the about box: an AUI notebook with the dialog's own tab art,
// which also listens for the hidden page's keys.
class wxNotebook_About : public wxAuiNotebook {
 public:
  explicit wxNotebook_About(wxWindow* parent);

  // The hidden page's keys (Ctrl+Shift+C, then the key word); true when the
  // key was one of them and is used up.
  bool HandleKey(int keyCode, bool control, bool shift);
  // Adds and selects the hidden page; the page or null.
  wxWindow* ShowEasterEggPage();
  bool IsArmed() const { return m_armed; }
  const wxString& GetKeyWord() const { return m_keyWord; }
  // For tests and for an archive-less build: the hidden page's settings.
  void SetEasterEgg(const wxString& keyWord, const wxString& title, const wxImage& picture);
  // The INI text of "config.ini": key word, picture file name, title.
  void ReadEasterEggConfig(const wxString& iniText);
  const wxString& GetPictureFile() const { return m_pictureFile; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  size_t m_keyPosition = 0;
  bool m_armed = false;
  wxString m_keyWord;
  wxString m_pageTitle;
  wxImage m_picture;
  wxString m_pictureFile;
};

class CAboutDialog : public CDialog {
 public:
  CAboutDialog();
  ~CAboutDialog() override;

  bool Create(wxWindow* parent, const AboutData& data);
  wxNotebook_About* GetNotebook() const { return m_notebook; }
  // The header's two lines as the dialog draws them.
  const wxString& GetHeadline() const { return m_headline; }
  const wxString& GetCopyright() const { return m_copyright; }
  // Paints the dialog's gradient into a DC of a child window at the offset
  // (the child's position in the dialog), so that the child looks
  // see-through.
  void PaintBackground(wxDC& dc, const wxPoint& offset) const;
  void InitDialog() override;

 private:
  void CreatePages(const AboutData& data);
  void ShowHtmlPage(int index, const wxString& html);
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnCharHook(wxKeyEvent& event);

  wxFont m_font;
  wxNotebook_About* m_notebook = nullptr;
  wxWindow* m_header = nullptr;
  wxString m_headline;
  wxString m_copyright;
  friend class CAboutHeader;
};

// The page last selected in an about box of this run.
int GetLastAboutPage();
void ShowAboutBox(wxWindow* parent);

// The hidden page: the picture, over which one of twelve captions can be
// drawn (advanced by its timer, which nothing starts).
wxWindow* CreateEasterEggWindow(wxWindow* parent, const wxImage& picture);
