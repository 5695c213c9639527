// The program's art: its own provider answers art ids from pictures built
// into the program and PNG pictures of the XRC bundle, before the toolkit's
// providers (and the desktop's icon theme) are asked.
#pragma once

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

class wxArtProvider_Orvisk : public wxArtProvider {
 protected:
  wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size) override;
};

// The image viewer's own provider: made for a single request, never pushed.
class wxArtProvider_ImgView : public wxArtProvider {
 public:
  wxBitmap Create(const wxArtID& id, const wxArtClient& client, const wxSize& size) {
    return CreateBitmap(id, client, size);
  }

 protected:
  wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size) override;
};

// Whether the desktop's own icons may answer (option "EnableHostIcons").
void SetArtHostIcons(bool allow);
bool GetArtHostIcons();
// The XRC bundle file whose PNG pictures the provider reads ("" when none is
// open). The start-up step that writes the bundle sets it.
void SetArtBundleFile(const wxString& fileName);
wxString GetArtBundleFile();

// Own art only (exact ids, case matters); true when the bitmap was filled.
bool LoadOwnArtBitmap(wxBitmap& bitmap, const wxString& id, bool allowHostIcons);
// "<name>.png" of the XRC bundle; false (bitmap untouched) on any failure.
bool LoadBundleImage(wxBitmap& bitmap, const wxString& name);
// Own art, else the toolkit's provider chain with the host-icons switch
// set to the caller's value for the call.
wxBitmap MakeArtBitmap(const wxString& id, const wxString& client, const wxSize& size,
                       bool allowHostIcons);
// The program's provider alone; an empty icon when it has no such art.
wxIcon MakeArtIcon(const wxString& id);
wxIcon MakeArtIconEx(const wxString& id, const wxString& client, const wxSize& size,
                     bool allowHostIcons);
// Pushes the program's provider (once); the start-up art step calls it.
void PushOrviskArtProvider();
