// A file the media player can show: sound, video, or a GIF picture that
// moves. The probe reads nothing but an animated GIF's frames; every other
// listed extension is taken on its word.
#pragma once

#include <memory>

#include <wx/filename.h>
#include <wx/object.h>

class wxInputStream;

// The extensions played when the option names none.
extern const char* const kDefaultMediaTypes;

class wxMedia : public wxObject, public wxFileName {
 public:
  explicit wxMedia(const wxString& path) : wxFileName(path) {}
};

// The file is media when it exists on disk and its extension is in the list
// (the default list when it is empty); a GIF only when it has more than one
// frame. The stream is the open file (it is read from its start for a GIF).
std::unique_ptr<wxMedia> ProbeMediaFile(wxInputStream* stream, const wxString& path,
                                        const wxString& types);
// The same, opening the file itself when it has to be read.
std::unique_ptr<wxMedia> CreateMediaForFile(const wxString& path, const wxString& types);
