// The model of the HTML viewer: the page's text and the file it came from.
// The page is read in the encoding its byte-order mark, its declaration or
// its bytes show (see formats/htmlpage.h) and written back in it with the
// same mark, so that a page saved unchanged keeps every byte; a text the
// encoding cannot hold is refused with the reason (GetLastSaveError).
#pragma once

#include <string>

#include <wx/filename.h>
#include <wx/object.h>

#include "formats/htmlpage.h"
#include "markup/mvc.h"
#include "markup/pagedocument.h"

// The file is a member, not a base: the toolkit's file name has a GetName and
// SetName of its own, which would stand beside the model's title.
class HtmlModel : public wxObject, public TextModel, public SaveRefusal {
 public:
  HtmlModel();

  // Reads the whole stream, then SetFromText.
  bool Load(const wxString& fileName, wxInputStream& stream) override;
  // Decodes the bytes (the router's probe), then SetFromText.
  bool SetFromBytes(const wxString& fileName, const std::string& bytes);
  // The name must end in "htm" or "html" and the text pass SetText; the
  // model then keeps the name.
  bool SetFromText(const wxString& fileName, const wxString& text);
  // Accepted when the first character after blanks, CR and LF is "<".
  bool SetText(const wxString& text) override;

  // The encoding the page was read in ("UTF-8" for a page from a text).
  wxString GetEncoding() const override { return m_encoding.name; }
  int GetBOMKind() const override;
  const HtmlPageEncoding& GetPageEncoding() const { return m_encoding; }
  // The text in the page's encoding and mark; false, nothing written and
  // the reason in GetLastSaveError, when it cannot hold the text.
  bool SaveText(const wxString& text, wxOutputStream& stream) override;
  const wxString& GetLastSaveError() const override { return m_saveError; }

  // The page's folder (with its volume) as a directory, empty for a page
  // from a text: relative links and images resolve against it.
  wxString GetPageFolder() const;
  const wxFileName& GetPageFile() const { return m_file; }

 private:
  wxFileName m_file;
  HtmlPageEncoding m_encoding;
  wxString m_saveError;
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(HtmlModel);
};
