#include "widgets/media.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "helpers/textutil.h"

const char* const kDefaultMediaTypes = "mp3,gif,mpeg,avi,wma,wmv,wav,mid,mp4";

std::unique_ptr<wxMedia> ProbeMediaFile(wxInputStream* stream, const wxString& path,
                                        const wxString& types) {
  wxLogNull quiet;
  if (path.empty() || !wxFileName::FileExists(path)) return nullptr;
  wxString matched;
  if (!MatchExtensionList(path, types.empty() ? wxString(kDefaultMediaTypes) : types, &matched))
    return nullptr;
  if (matched.IsSameAs("gif", false)) {
    // A still picture is the image view's; only one that moves is played.
    std::unique_ptr<wxFileInputStream> own;
    if (!stream) {
      own = std::make_unique<wxFileInputStream>(path);
      if (!own->IsOk()) return nullptr;
      stream = own.get();
    }
    if (stream->IsSeekable()) stream->SeekI(0);
    // (The toolkit's own animation on GTK does not count its frames.)
    const bool moves = wxImage::GetImageCount(*stream, wxBITMAP_TYPE_ANY) > 1;
    if (stream->IsSeekable()) stream->SeekI(0);
    if (!moves) return nullptr;
  }
  return std::make_unique<wxMedia>(path);
}

std::unique_ptr<wxMedia> CreateMediaForFile(const wxString& path, const wxString& types) {
  return ProbeMediaFile(nullptr, path, types);
}
