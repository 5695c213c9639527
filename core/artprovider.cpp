/*
 * Turns art ids into bitmaps from two sources: XPM pictures compiled into the program and PNG
 * pictures in a bundle file read as an archive. Most requests pass through LoadOwnArtBitmap, which
 * tries the compiled table, then the bundle table, then, if allowed, the desktop's icons through
 * the toolkit's provider chain. The provider classes and the MakeArt functions are thin layers
 * over these lookups. They share the host-icon switch, the bundle file name and the g_askingHost
 * flag, none of which is locked. The bundle name has to be set before bundle pictures can be
 * found, and the program's provider pushed before the toolkit's chain can reach it.
 */
#include "core/artprovider.h"

#include <wx/ffile.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/resources.h"
#include "helpers/imageutil.h"

// The pictures drawn for this program (resources/art/make_art.py).
#include "resources/art/xpm/ART_OV_APP.xpm"
#include "resources/art/xpm/cancel.xpm"
#include "resources/art/xpm/eldown.xpm"
#include "resources/art/xpm/elup.xpm"
#include "resources/art/xpm/fe.xpm"
#include "resources/art/xpm/folder.xpm"
#include "resources/art/xpm/left_tree.xpm"
#include "resources/art/xpm/light.xpm"
#include "resources/art/xpm/pause.xpm"
#include "resources/art/xpm/play.xpm"
#include "resources/art/xpm/right_tree.xpm"
#include "resources/art/xpm/tree.xpm"
#include "resources/art/xpm/wx.xpm"
#include "resources/art/xpm/wxART_ADD.xpm"
#include "resources/art/xpm/wxART_EMPTY_IMAGE.xpm"
#include "resources/art/xpm/wxART_FLOPPY.xpm"
#include "resources/art/xpm/wxART_GO_BACK.xpm"
#include "resources/art/xpm/wxART_GO_DOWN.xpm"
#include "resources/art/xpm/wxART_GO_FORWARD.xpm"
#include "resources/art/xpm/wxART_GO_TO_PARENT.xpm"
#include "resources/art/xpm/wxART_GO_UP.xpm"
#include "resources/art/xpm/wxART_HELP.xpm"
#include "resources/art/xpm/wxART_PREVIEW.xpm"
#include "resources/art/xpm/wxART_ZOOM_100.xpm"
#include "resources/art/xpm/wxART_ZOOM_IN.xpm"
#include "resources/art/xpm/wxART_ZOOM_OUT.xpm"

namespace {

// Pairs an art id with static XPM data; nothing it points to is ever freed.
struct CompiledArt {
  const char* id;
  const char* const* xpm;
};

// Ids are compared exactly. LoadOwnArtBitmap looks here first, so a row here wins over a row with
// the same id in kBundleArt.
const CompiledArt kCompiledArt[] = {
    {"elup", xpm_elup},
    {"eldown", xpm_eldown},
    {"cancel", xpm_cancel},
    {"wxART_GO_UP", xpm_wxART_GO_UP},
    {"wxART_GO_DOWN", xpm_wxART_GO_DOWN},
    {"wxART_GO_BACK", xpm_wxART_GO_BACK},
    {"wxART_GO_FORWARD", xpm_wxART_GO_FORWARD},
    {"wxART_GO_TO_PARENT", xpm_wxART_GO_TO_PARENT},
    {"wxART_HELP", xpm_wxART_HELP},
    {"wxART_ADD", xpm_wxART_ADD},
    {"wxART_PREVIEW", xpm_wxART_PREVIEW},
    {"folder", xpm_folder},
    {"tree", xpm_tree},
    {"left_tree", xpm_left_tree},
    {"right_tree", xpm_right_tree},
    {"light", xpm_light},
    {"wxART_EMPTY_IMAGE", xpm_wxART_EMPTY_IMAGE},
    {"wxART_FLOPPY", xpm_wxART_FLOPPY},
    {"wxART_ZOOM_IN", xpm_wxART_ZOOM_IN},
    {"wxART_ZOOM_OUT", xpm_wxART_ZOOM_OUT},
    {"wxART_ZOOM_100", xpm_wxART_ZOOM_100},
    {"play", xpm_play},
    {"pause", xpm_pause},
    {"ART_OV_APP", xpm_ART_OV_APP},
    {"fe", xpm_fe},
    {"wx", xpm_wx},
};

// Maps an art id to a bare picture name in the bundle. LoadBundleImage appends ".png", so a row
// must not carry the extension.
struct BundleArt {
  const char* id;
  const char* image;
};

// Ids may share a picture: "wxART_PREFERENCES" and "wxART_SETUP" both lead to "wrench.png".
const BundleArt kBundleArt[] = {
    {"rotate_add90", "shape_rotate_clockwise"},
    {"rotate_sub90", "shape_rotate_anticlockwise"},
    {"email", "email"},
    {"www", "world"},
    {"www_email", "www_email"},
    {"wxART_PREFERENCES", "wrench"},
    {"wxART_SETUP", "wrench"},
    {"zip", "compress"},
    {"prompt", "application_xp_terminal"},
    {"wxART_CDROM", "cd"},
    {"eject", "cd_eject"},
    {"wxART_TREE", "application_side_tree"},
    {"fullscreen", "arrow_out"},
    {"wxART_HARDDISK", "drive"},
    {"wxART_REMOVABLE", "drive_go"},
    {"database", "database"},
    {"font", "font"},
    {"navfirst", "resultset_first"},
    {"navlast", "resultset_last"},
    {"navprev", "resultset_previous"},
    {"navnext", "resultset_next"},
    {"record_add", "add"},
    {"record_delete", "delete"},
    {"record_accept", "accept"},
    {"go_left", "application_go_left"},
    {"go_right", "application_go"},
    {"selection_inv", "asterisk_orange"},
    {"favorite", "star"},
    {"folder_user", "folder_user"},
    {"time", "time"},
    {"sideleft", "application_side_contract"},
    {"sideright", "application_side_contract_right"},
    {"image", "picture"},
    {"wxART_GO_HOME", "application_home"},
    {"info", "information"},
    {"wxART_PROPERTIES", "information"},
    {"wxART_COMPUTER", "computer"},
    {"user_go", "user_go"},
    {"trans", "paintcan"},
    {"password", "lock"},
    {"lua", "lua-16x16"},
};

// This only selects ids; the pictures come from kCompiledArt, so an id added here needs a row
// there too.
const char* const kImgViewCompiled[] = {"wxART_HELP",    "wxART_PREVIEW",  "play",          "pause",
                                        "wxART_ZOOM_IN", "wxART_ZOOM_OUT", "wxART_ZOOM_100"};
// The viewer takes bundle pictures for these ids although compiled ones exist: "wxART_GO_UP" is
// "resultset_first.png" here, while LoadOwnArtBitmap gives the compiled picture.
const BundleArt kImgViewBundle[] = {
    {"wxART_GO_UP", "resultset_first"},
    {"wxART_GO_DOWN", "resultset_last"},
    {"wxART_GO_BACK", "resultset_previous"},
    {"wxART_GO_FORWARD", "resultset_next"},
};

// The program's provider reads this on each request, because CreateBitmap has no parameter for it.
// MakeArtBitmap changes it for the length of one call.
bool g_hostIcons = false;
wxString g_bundleFile;
// Set while the desktop's icons are asked through the provider chain, so
// that the program's provider does not answer its own question again.
bool g_askingHost = false;

// The result points into the static table and stays valid for the whole run; null means there is
// no compiled picture.
const CompiledArt* FindCompiled(const wxString& id) {
  for (const CompiledArt& art : kCompiledArt)
    if (id == art.id) return &art;
  return nullptr;
}

bool LoadCompiled(wxBitmap& bitmap, const wxString& id) {
  const CompiledArt* art = FindCompiled(id);
  if (!art) return false;
  return LoadBitmapFromXpm(bitmap, art->xpm);
}

// Registers the PNG and zip handlers at the first bundle request. Each is looked up first because
// other code may have registered it already; the toolkit takes ownership of those added here.
void EnsureBundleHandlers() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  // The path is only a sample of the archive syntax, used to ask whether some handler would accept
  // it.
  if (!wxFileSystem::HasHandlerForPath("a.zip#zip:/b.png"))
    wxFileSystem::AddHandler(new wxZipFSHandler);
}

// The desktop's small icon of a folder, an open folder or a plain file.
bool LoadHostIcon(wxBitmap& bitmap, const wxString& id) {
  // Any other id is refused before the chain is asked.
  if (id != wxART_FOLDER && id != wxART_FOLDER_OPEN && id != wxART_NORMAL_FILE) return false;
  // Once pushed, the program's provider is part of this chain. With the flag up it returns a null
  // bitmap and the toolkit moves on; without the flag and with host icons on, the request would
  // come back here and recurse.
  g_askingHost = true;
  const wxBitmap made = wxArtProvider::GetBitmap(id, wxART_MENU, wxSize(16, 16));
  // Lowered before the result is tested, so the early return cannot leave the provider answering
  // nothing.
  g_askingHost = false;
  if (!made.IsOk()) return false;
  bitmap = made;
  return true;
}

}  // namespace

void SetArtHostIcons(bool allow) { g_hostIcons = allow; }
bool GetArtHostIcons() { return g_hostIcons; }
void SetArtBundleFile(const wxString& fileName) { g_bundleFile = fileName; }
wxString GetArtBundleFile() { return g_bundleFile; }

namespace {

// The bundle named last, read once: its directory is read one time for all
// its pictures (the toolkit's archive handler reads the whole directory again
// for every picture it opens, and the start opens dozens). Main thread only.
const ResourceArchive* BundleArchive() {
  static wxString readFrom;
  static std::unique_ptr<ResourceArchive> archive;
  // The file is read again only when the name changes. A file rewritten under the same name is
  // therefore not noticed, and a failed read is remembered as well, because an archive object is
  // made even from zero bytes.
  if (readFrom != g_bundleFile || !archive) {
    readFrom = g_bundleFile;
    // Frees the old archive, so a pointer returned earlier must not be used once the bundle name
    // has changed.
    archive.reset();
    wxFFile file;
    std::vector<unsigned char> bytes;
    if (file.Open(g_bundleFile, "rb")) {
      const wxFileOffset length = file.Length();
      if (length > 0) {
        bytes.resize(static_cast<size_t>(length));
        // A short read drops all the bytes, so that a partial archive is not parsed.
        if (file.Read(bytes.data(), bytes.size()) != bytes.size()) bytes.clear();
      }
    }
    archive = std::make_unique<ResourceArchive>(bytes.data(), bytes.size());
  }
  return archive->IsValid() ? archive.get() : nullptr;
}

}  // namespace

bool LoadBundleImage(wxBitmap& bitmap, const wxString& name) {
  if (g_bundleFile.empty()) return false;
  EnsureBundleHandlers();
  // Silences the toolkit's log until the function returns, since a missing or unreadable picture
  // is an ordinary false result here.
  wxLogNull noLog;
  const ResourceArchive* bundle = BundleArchive();
  // A null bundle gives a null stream, so an unusable bundle and a picture that cannot be opened
  // end at the same test.
  std::unique_ptr<wxInputStream> stream(bundle ? bundle->OpenFile(name + ".png") : nullptr);
  if (!stream) return false;
  wxImage image;
  if (!image.LoadFile(*stream, wxBITMAP_TYPE_PNG) || !image.IsOk()) return false;
  // The bitmap is built in a local and reaches the caller only when valid.
  const wxBitmap made = MakeUnmaskedBitmap(image);
  if (!made.IsOk()) return false;
  bitmap = made;
  return true;
}

// The first table that knows the id decides the result. "email" has no compiled picture and maps
// to "email.png"; if that fails to load, the answer is false and the desktop's icons are not
// tried.
bool LoadOwnArtBitmap(wxBitmap& bitmap, const wxString& id, bool allowHostIcons) {
  if (FindCompiled(id)) return LoadCompiled(bitmap, id);
  for (const BundleArt& art : kBundleArt)
    if (id == art.id) return LoadBundleImage(bitmap, art.image);
  // The program's own icon stands in for the icon of its executable.
  if (id == "wxART_APP") return LoadCompiled(bitmap, "ART_OV_APP");
  // The flag is tested here too, so a nested request cannot start a second host query.
  if (!allowHostIcons || g_askingHost) return false;
  return LoadHostIcon(bitmap, id);
}

// Client and size are ignored. A null bitmap makes the toolkit ask the next provider, as happens
// for "wxART_COPY", which is in neither table.
wxBitmap wxArtProvider_Orvisk::CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize&) {
  if (g_askingHost) return wxNullBitmap;
  wxBitmap bitmap;
  if (LoadOwnArtBitmap(bitmap, id, g_hostIcons)) return bitmap;
  return wxNullBitmap;
}

// Unlike LoadOwnArtBitmap, a picture that fails to load falls through to the next step. Without a
// bundle, "wxART_GO_UP" goes on to the provider chain, where the pushed provider can still give
// its compiled picture. Client and size matter only in that last step.
wxBitmap wxArtProvider_ImgView::CreateBitmap(const wxArtID& id, const wxArtClient& client,
                                             const wxSize& size) {
  wxBitmap bitmap;
  for (const char* compiled : kImgViewCompiled)
    if (id == compiled && LoadCompiled(bitmap, id)) return bitmap;
  for (const BundleArt& art : kImgViewBundle)
    if (id == art.id && LoadBundleImage(bitmap, art.image)) return bitmap;
  return wxArtProvider::GetBitmap(id, client, size);
}

wxBitmap MakeArtBitmap(const wxString& id, const wxString& client, const wxSize& size,
                       bool allowHostIcons) {
  wxBitmap bitmap;
  if (LoadOwnArtBitmap(bitmap, id, allowHostIcons)) return bitmap;
  // The chain offers no way to pass the caller's choice, so it is placed in the global switch for
  // the call and the former value is put back afterwards.
  const bool saved = g_hostIcons;
  g_hostIcons = allowHostIcons;
  bitmap = wxArtProvider::GetBitmap(id, client, size);
  g_hostIcons = saved;
  return bitmap;
}

// Follows the global host-icon switch, whereas MakeArtIconEx takes the caller's value and can also
// fall back to the whole chain.
wxIcon MakeArtIcon(const wxString& id) {
  wxBitmap bitmap;
  wxIcon icon;
  if (LoadOwnArtBitmap(bitmap, id, g_hostIcons)) CopyIconFromBitmap(icon, bitmap);
  return icon;
}

wxIcon MakeArtIconEx(const wxString& id, const wxString& client, const wxSize& size,
                     bool allowHostIcons) {
  wxIcon icon;
  const wxBitmap bitmap = MakeArtBitmap(id, client, size, allowHostIcons);
  // An invalid bitmap is not converted, so an unknown id gives an empty icon.
  if (bitmap.IsOk()) CopyIconFromBitmap(icon, bitmap);
  return icon;
}

void PushOrviskArtProvider() {
  static bool pushed = false;
  if (pushed) return;
  pushed = true;
  // Push puts the provider at the front of the chain, where it is asked first, and the toolkit
  // then owns the object.
  wxArtProvider::Push(new wxArtProvider_Orvisk);
}
