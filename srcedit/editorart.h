// The editor component's pictures: the art ids beginning with
// "wxART_SREDIT_" (its menus, tool bar and preference pages) and the editor's
// application icon "wxART_SREDIT_APP". A few pictures are built in; the
// others are the toolkit's stock pictures of similar meaning. Other ids get
// no bitmap, so the next provider answers.
#pragma once

#include <wx/artprov.h>
#include <wx/iconbndl.h>

class wxSourceEditorArtProvider : public wxArtProvider {
 public:
  wxSourceEditorArtProvider();

  // Installs one provider on top of the toolkit's, once per program.
  static void Install();

 protected:
  wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size) override;
  wxIconBundle CreateIconBundle(const wxArtID& id, const wxArtClient& client) override;
};

// A built-in picture as it is made, before it is fitted to a requested size;
// an invalid bitmap for an id without one.
wxBitmap GetSourceEditorBuiltInBitmap(const wxString& id);
// The picture fitted to the size: centred, cropped or with a transparent border.
wxBitmap FitSourceEditorBitmap(const wxBitmap& bitmap, const wxSize& size);
// The art providers' picture for a menu item or a tool, with an alpha channel
// where it came with a mask colour (the toolkit's menus and tool bars lose
// the copy they make of a masked picture).
wxBitmap GetSourceEditorArtBitmap(const wxString& id, const wxString& client);
// The editor's icon at the system's small and normal icon sizes.
wxIconBundle GetEditorIconBundle();
