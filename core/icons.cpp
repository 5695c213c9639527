/*
 * Finds or builds icons for files, drives and Windows programs, and turns image streams into lists
 * of frames. Desktop icons come through the art provider, while a program's own are dug out of its
 * PE resources by PeFile and rebuilt by LoadPeIcon as a one-image ICO in memory. LoadImageFile
 * tries GIF, then other image types, then program icons, rewinding the stream between tries. The
 * volume lists build on one another: the filtered one picks from ListMountedVolumes, which hands
 * the current drives to ListVolumesOf.
 */
#include "core/icons.h"

#include <algorithm>
#include <cstring>

#include <wx/artprov.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/gifdecod.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/settings.h>
#include <wx/stream.h>

#include "core/coreutils.h"
#include "core/artprovider.h"
#include "core/drives.h"
#include "filesystem/sh_run.h"
#include "filesystem/vfs_bytes.h"
#include "formats/imagehandlers.h"
#include "helpers/drawutil.h"
#include "helpers/iconutil.h"
#include "helpers/imageutil.h"

namespace {

// The program's small picture in three colours.
const char* const kProgramPicture[] = {
    "16 16 3 1",        "  c None",         ". c #3060C0",      "o c #FFFFFF",
    "................", ".oooooooooooooo.", ".o.....oo.....o.", ".oooooooooooooo.",
    ".o.....oo.....o.", ".oooooooooooooo.", ".o.....oo.....o.", ".oooooooooooooo.",
    ".o.....oo.....o.", ".oooooooooooooo.", ".o.....oo.....o.", ".oooooooooooooo.",
    ".o.....oo.....o.", ".oooooooooooooo.", ".oooooooooooooo.", "................",
};

// wxWidgets reports -1 for a metric the platform does not know, so anything not positive gives way
// to the fallback.
int Metric(wxSystemMetric metric, int fallback) {
  const int value = wxSystemSettings::GetMetric(metric);
  return value > 0 ? value : fallback;
}

// The art of a volume kind (VOLUME_KIND_...), or of a plain file for 0.
wxString VolumeKindArt(int kind) {
  switch (kind) {
    case 0: return wxART_NORMAL_FILE;
    case VOLUME_KIND_DISK: return wxART_HARDDISK;
    case VOLUME_KIND_CDROM: return wxART_CDROM;
    case VOLUME_KIND_FLOPPY: return wxART_FLOPPY;
    case VOLUME_KIND_REMOVABLE: return wxART_REMOVABLE;
    default: return wxString();
  }
}

// The order of the tests decides when a drive carries several flags: an optical drive on USB
// counts as CD-ROM, not as removable. One with none of these flags is taken for a disk.
int VolumeKindOf(const DriveInfo& drive) {
  if (drive.flags & (DRIVE_OPTICAL | DRIVE_OPTICAL2)) return VOLUME_KIND_CDROM;
  if (drive.flags & DRIVE_FLOPPY_KIND) return VOLUME_KIND_FLOPPY;
  if (drive.flags & (DRIVE_REMOVABLE_MEDIUM | DRIVE_USB)) return VOLUME_KIND_REMOVABLE;
  return VOLUME_KIND_DISK;
}

bool IconFromArt(wxIcon& icon, const wxString& art, const wxSize& size) {
  if (art.empty()) return false;
  const wxIcon made = MakeArtIconEx(art, wxART_OTHER, size, GetArtHostIcons());
  if (!made.IsOk()) return false;
  icon = made;
  return true;
}

// ---- Icons of Windows programs --------------------------------------------
// Executables come from anywhere: every offset and size read from the file
// is checked against the file before it is used.

class PeFile {
 public:
  explicit PeFile(const wxString& fileName) : file_(fileName) {
    length_ = file_.IsOpened() ? static_cast<uint64_t>(file_.Length()) : 0;
  }

  // The other methods reach the file's bytes through this one. The rest of the file is found by
  // subtraction, once offset is known to fit, because offset + count could wrap around. In a file
  // of 100 bytes, 4 bytes at offset 98 are refused since 4 > 2. A short read fails too.
  bool Read(uint64_t offset, void* buffer, size_t count) {
    if (!file_.IsOpened() || offset > length_ || count > length_ - offset) return false;
    if (file_.Seek(static_cast<wxFileOffset>(offset)) == wxInvalidOffset) return false;
    return file_.Read(buffer, count) == static_cast<ssize_t>(count);
  }
  bool U16(uint64_t offset, uint32_t& value) {
    unsigned char b[2];
    uint16_t v = 0;
    if (!Read(offset, b, sizeof b) || vfs_get_u16le(b, sizeof b, 0, &v) != 0) return false;
    value = v;
    return true;
  }
  bool U32(uint64_t offset, uint32_t& value) {
    unsigned char b[4];
    return Read(offset, b, sizeof b) && vfs_get_u32le(b, sizeof b, 0, &value) == 0;
  }

  // Locates the resource directory; false for anything but a PE file with
  // resources.
  bool Open() {
    // The DOS header's field at 0x3C points to the PE signature. After those 4 bytes comes the
    // file header of 20, so the optional header starts at 4 + 20 = 24 from the signature.
    uint32_t mz = 0, peOffset = 0, signature = 0, sections = 0, optionalSize = 0, magic = 0;
    if (!U16(0, mz) || mz != 0x5A4D || !U32(0x3C, peOffset)) return false;
    if (!U32(peOffset, signature) || signature != 0x00004550) return false;
    if (!U16(peOffset + 6, sections) || !U16(peOffset + 20, optionalSize)) return false;
    const uint64_t optional = uint64_t(peOffset) + 24;
    if (!U16(optional, magic)) return false;
    uint64_t directories = 0;
    uint32_t directoryCount = 0;
    // The magic tells 32-bit (0x10b) from 64-bit (0x20b) images. The latter have wider fields, so
    // their data directories start at 112 instead of 96, with the count in the four bytes before.
    if (magic == 0x10b) {
      directories = optional + 96;
      if (!U32(optional + 92, directoryCount)) return false;
    } else if (magic == 0x20b) {
      directories = optional + 112;
      if (!U32(optional + 108, directoryCount)) return false;
    } else {
      return false;
    }
    uint32_t resourceRva = 0, resourceSize = 0;
    // Directory entries take 8 bytes and resources are the third, at 16 to 23, so the optional
    // header must reach 24 bytes past their start.
    if (directoryCount < 3 || directories + 24 > optional + optionalSize ||
        !U32(directories + 16, resourceRva) || !U32(directories + 20, resourceSize) ||
        resourceRva == 0 || resourceSize == 0)
      return false;
    // ToOffset reads both fields, so they must be set before it is asked for the resource base.
    // The cap of 96 bounds its loop whatever count the file declares.
    sectionTable_ = optional + optionalSize;
    sectionCount_ = std::min<uint32_t>(sections, 96);
    return ToOffset(resourceRva, resourceBase_);
  }

  // Finds the section that covers an image address and so its place in the file. With a section at
  // 0x3000 whose data starts at file offset 0x1400, address 0x3120 becomes 0x1400 + 0x120 =
  // 0x1520.
  bool ToOffset(uint32_t rva, uint64_t& offset) {
    for (uint32_t i = 0; i < sectionCount_; ++i) {
      const uint64_t header = sectionTable_ + uint64_t(i) * 40;
      uint32_t address = 0, rawSize = 0, rawPointer = 0;
      if (!U32(header + 12, address) || !U32(header + 16, rawSize) || !U32(header + 20, rawPointer))
        return false;
      // Only the bytes the section holds in the file belong to it.
      if (rva >= address && rva - address < rawSize) {
        offset = uint64_t(rawPointer) + (rva - address);
        return offset < length_;
      }
    }
    return false;
  }

  // The entry of a directory (relative offset) with the id, or its first
  // entry for id -1. Sets whether the entry is a subdirectory.
  bool FindEntry(uint32_t directory, int id, uint32_t& target, bool& subdirectory) {
    // A directory has a head of 16 bytes, with the counts of named and numbered entries at 12 and
    // 14, then 8 bytes per entry. The top bit of the first word marks a name instead of an id,
    // that of the second a subdirectory.
    uint32_t named = 0, ids = 0;
    const uint64_t base = resourceBase_ + directory;
    if (!U16(base + 12, named) || !U16(base + 14, ids)) return false;
    const uint32_t count = std::min<uint32_t>(named + ids, 4096);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t name = 0, data = 0;
      if (!U32(base + 16 + uint64_t(i) * 8, name) || !U32(base + 20 + uint64_t(i) * 8, data))
        return false;
      const bool byId = (name & 0x80000000u) == 0;
      if (id == -1 || (byId && static_cast<int>(name) == id)) {
        subdirectory = (data & 0x80000000u) != 0;
        target = data & 0x7FFFFFFFu;
        return true;
      }
    }
    return false;
  }

  // The data of resource type / id (first language); id -1: the first.
  bool LoadResource(int type, int id, std::vector<unsigned char>& bytes) {
    // Resources form a tree of type, id and language. The first two steps must land on a
    // subdirectory and the third on a leaf, so a table that points back to itself cannot cause an
    // endless descent.
    uint32_t level = 0;
    bool sub = false;
    if (!FindEntry(0, type, level, sub) || !sub) return false;
    if (!FindEntry(level, id, level, sub) || !sub) return false;
    if (!FindEntry(level, -1, level, sub) || sub) return false;
    uint32_t rva = 0, size = 0;
    uint64_t offset = 0;
    if (!U32(resourceBase_ + level, rva) || !U32(resourceBase_ + level + 4, size)) return false;
    // The size comes straight from the file, so 0 and more than 16 MiB are refused before memory
    // is reserved. The data's position is an image address, unlike the offsets within the tables,
    // and needs ToOffset.
    if (size == 0 || size > (16u << 20) || !ToOffset(rva, offset)) return false;
    bytes.resize(size);
    return Read(offset, bytes.data(), size);
  }

 private:
  wxFile file_;
  uint64_t length_ = 0;
  // Open fills this and the two fields below; FindEntry and LoadResource need it to have returned
  // true.
  uint64_t sectionTable_ = 0;
  uint32_t sectionCount_ = 0;
  uint64_t resourceBase_ = 0;
};

enum { RT_ICON_TYPE = 3, RT_GROUP_ICON_TYPE = 14 };

// The icon of the group nearest to the wanted width (deepest colours first)
// as an image.
bool LoadPeIcon(const wxString& fileName, int wantedWidth, wxImage& image) {
  PeFile pe(fileName);
  std::vector<unsigned char> group;
  if (!pe.Open() || !pe.LoadResource(RT_GROUP_ICON_TYPE, -1, group) || group.size() < 6)
    return false;
  // The group: a count after two words, then an entry of 14 bytes for each
  // picture (width, height, colours, reserved, planes, bits, size, id).
  enum { kGroupHead = 6, kGroupEntry = 14, kIconEntry = 16, kIconHead = kGroupHead + kIconEntry };
  vfs_bytes c = vfs_bytes_over(group.data(), group.size());
  uint16_t count = 0;
  vfs_bytes_skip(&c, 4);
  vfs_bytes_u16le(&c, &count);
  const unsigned char* best = nullptr;
  int bestDistance = 0, bestBits = 0;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* entry = nullptr;
    uint16_t bits = 0;
    // A count larger than the data holds ends the loop here, and the best entry so far is still
    // used.
    if (vfs_bytes_view(&c, kGroupEntry, &entry) != 0) break;
    vfs_get_u16le(entry, kGroupEntry, 6, &bits);
    // The width is one byte, so 256 is stored as 0. With 32 wanted, entries of 16, 32 and 48 have
    // distances 16, 0 and 16, and the 32 wins. On a full tie the earlier entry stays.
    const int distance = std::abs((entry[0] ? entry[0] : 256) - wantedWidth);
    if (!best || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
      best = entry;
      bestDistance = distance;
      bestBits = bits;
    }
  }
  if (!best) return false;
  uint16_t iconId = 0;
  vfs_get_u16le(best, kGroupEntry, 12, &iconId);
  std::vector<unsigned char> data;
  if (!pe.LoadResource(RT_ICON_TYPE, iconId, data)) return false;
  // An icon file of that one image: the group's entry with the image's size
  // and offset in place of its id.
  std::vector<unsigned char> ico(kIconHead + data.size());
  const unsigned char head[kGroupHead] = {0, 0, 1, 0, 1, 0};
  memcpy(&ico[0], head, kGroupHead);
  // The first 8 bytes are alike in both formats. The size follows at 6 + 8 = 14 and the offset at
  // 6 + 12 = 18; its value is 22, the length of head and entry together.
  memcpy(&ico[kGroupHead], best, 8);
  vfs_put_u32le(&ico[kGroupHead + 8], static_cast<uint32_t>(data.size()));
  vfs_put_u32le(&ico[kGroupHead + 12], kIconHead);
  memcpy(&ico[kIconHead], data.data(), data.size());
  wxMemoryInputStream stream(ico.data(), ico.size());
  wxLogNull noLog;
  return image.LoadFile(stream, wxBITMAP_TYPE_ICO) && image.IsOk();
}

// An opaque picture of at most 256 colours gets a palette of its colours,
// as icons of that depth have one.
void GivePaletteIfFew(wxImage& image) {
  if (image.HasAlpha() || image.HasMask()) return;
  std::vector<unsigned long> colours;
  const unsigned char* data = image.GetData();
  const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
  for (long i = 0; i < pixels; ++i) {
    const unsigned long rgb = (data[3 * i] << 16) | (data[3 * i + 1] << 8) | data[3 * i + 2];
    if (std::find(colours.begin(), colours.end(), rgb) != colours.end()) continue;
    // The 257th distinct colour ends the scan and leaves the image as it was. The limit also keeps
    // the linear search above short.
    if (colours.size() == 256) return;
    colours.push_back(rgb);
  }
  std::vector<unsigned char> r, g, b;
  for (unsigned long rgb : colours) {
    r.push_back(static_cast<unsigned char>(rgb >> 16));
    g.push_back(static_cast<unsigned char>(rgb >> 8));
    b.push_back(static_cast<unsigned char>(rgb));
  }
  image.SetPalette(wxPalette(static_cast<int>(colours.size()), r.data(), g.data(), b.data()));
}

// Only a first sieve by sh_get_exe_type: PeFile::Open still refuses a file without the PE
// signature.
bool IsWindowsProgram(const wxString& fileName) {
  const int kind = sh_get_exe_type(fileName.wc_str());
  return kind == SH_EXE_WINDOWS || kind == SH_EXE_WIN16;
}

}  // namespace

// ---------------------------------------------------------------------------

void FillProgramVersionInfo(wxVersionInfoEx& record) {
  record.name = GetVersionString(VERSION_PRODUCT);
  record.major = 1;
  record.minor = 10;
  record.micro = 0;
  record.description = GetVersionString(VERSION_DESCRIPTION);
  record.copyright = GetVersionString(VERSION_COPYRIGHT);
  record.prefix = "pvx";
  record.displayName = "Plenavox";
  record.webAddress = GetVersionString(VERSION_WEBSITE);
  record.smallPicture = wxBitmap(kProgramPicture);
  record.bitmap = MakeArtBitmap("ART_OV_APP", "wxART_OV_C", GetSmallIconSize(), false);
  record.identifier = record.prefix;
  record.versionText = GetVersionString(VERSION_FILE_VERSION);
  record.imageData.assign(std::begin(kProgramPicture), std::end(kProgramPicture));
}

namespace {
// Copies of a wxBitmap share their data by reference counting; cutting out the full rectangle
// gives one with pixels of its own. GetSubBitmap needs a valid bitmap, hence the check.
wxBitmap CopyBitmap(const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return wxBitmap();
  return bitmap.GetSubBitmap(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
}
}  // namespace

// The copy constructor would leave both pictures shared, so they are replaced by separate ones.
// The caller owns the returned record and must delete it.
wxVersionInfoEx* CopyToolRecord(const wxVersionInfoEx& record) {
  auto* copy = new wxVersionInfoEx(record);
  copy->smallPicture = CopyBitmap(record.smallPicture);
  copy->bitmap = CopyBitmap(record.bitmap);
  return copy;
}

void AppendVersionInfos(std::vector<wxVersionInfoEx>& list, const wxVersionInfoEx& record,
                        size_t count) {
  for (size_t i = 0; i < count; ++i) list.push_back(record);
}

wxSize GetSmallIconSize() {
  return wxSize(Metric(wxSYS_SMALLICON_X, 16), Metric(wxSYS_SMALLICON_Y, 16));
}

wxSize GetLargeIconSize() { return wxSize(Metric(wxSYS_ICON_X, 32), Metric(wxSYS_ICON_Y, 32)); }

bool LoadFileIcon(const wxString& path, wxIcon& icon, const wxSize& size, int fallbackIndex) {
  wxLogNull noLog;
  // The request is snapped to one of the desktop's two sizes by its width: with a large size of
  // 32, a width of 24 gives the small icon, 32 or 48 the large one.
  const wxSize want = size.x < GetLargeIconSize().x ? GetSmallIconSize() : GetLargeIconSize();
  wxIcon made;
  // A path that is neither folder nor file leaves made invalid, which leads to the volume kind's
  // icon at the end.
  if (wxDirExists(path)) {
    made = wxArtProvider::GetIcon(wxART_FOLDER, wxART_OTHER, want);
  } else if (wxFileExists(path)) {
    if (!LoadFileTypeIcon(made, want, path, wxString()) || !made.IsOk())
      made = wxArtProvider::GetIcon(wxART_NORMAL_FILE, wxART_OTHER, want);
  }
  if (made.IsOk()) {
    icon = made;
    return true;
  }
  return fallbackIndex != -1 && IconFromArt(icon, VolumeKindArt(fallbackIndex), want);
}

bool LoadExecutableIcon(wxIcon& icon, const wxString& fileName, const wxSize& size) {
  if (!IsWindowsProgram(fileName)) return false;
  const wxSize want = size.x < GetLargeIconSize().x ? GetSmallIconSize() : GetLargeIconSize();
  wxImage image;
  if (!LoadPeIcon(fileName, want.x, image)) return false;
  if (image.GetWidth() != want.x || image.GetHeight() != want.y)
    image.Rescale(want.x, want.y, wxIMAGE_QUALITY_HIGH);
  return CopyIconFromImage(icon, image);
}

bool LoadIconFile(wxIcon& icon, const wxString& fileName, const wxSize& size, bool byType,
                  int shellFlags) {
  (void)shellFlags;  // the desktop's icon needs no flags
  wxLogNull noLog;
  const wxString ext = wxFileName(fileName).GetExt().Lower();
  if (ext == "xpm" || ext == "ico") {
    const wxBitmapType types[] = {wxBITMAP_TYPE_XPM, wxBITMAP_TYPE_ICO, wxBITMAP_TYPE_PNG,
                                  wxBITMAP_TYPE_GIF};
    // The extension only decides that the file is tried as an image; the content is then tried in
    // four formats, so a PNG named .ico can load. The first format that loads settles it: its
    // picture is used, or the search moves on to the desktop's icons.
    for (wxBitmapType type : types) {
      wxImage image;
      if (!wxImage::FindHandler(type) || !image.LoadFile(fileName, type) || !image.IsOk()) continue;
      // A picture more than twice the size would look poor shrunk.
      if (image.GetWidth() > 2 * size.x || image.GetHeight() > 2 * size.y) break;
      // Sides are limited one by one and not enlarged. For a wanted 16 x 16, a 32 x 32 picture is
      // shrunk to 16 x 16 and a 12 x 12 one stays as it is.
      const int width = std::min(size.x, image.GetWidth());
      const int height = std::min(size.y, image.GetHeight());
      if (width != image.GetWidth() || height != image.GetHeight())
        image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
      wxIcon made;
      if (CopyIconFromImage(made, image) && made.IsOk()) {
        icon = made;
        return true;
      }
      break;
    }
  }
  if (byType) {
    wxIcon made;
    if (LoadFileTypeIcon(made, size, fileName, wxString()) && made.IsOk()) {
      icon = made;
      return true;
    }
    return false;
  }
  return LoadFileIcon(fileName, icon, size, -1);
}

bool MakeFadedIcon(wxIcon& icon) {
  if (!icon.IsOk()) return false;
  wxBitmap bitmap;
  bitmap.CopyFromIcon(icon);
  const wxBitmap faded = MakeDisabledBitmap(bitmap, 128);
  wxIcon made;
  // The icon is replaced after every step has succeeded, so a failure leaves the unfaded one in
  // place.
  if (!faded.IsOk() || !CopyIconFromBitmap(made, faded) || !made.IsOk()) return false;
  icon = made;
  return true;
}

bool LoadGifFrames(wxInputStream& stream, std::vector<std::pair<wxImage, wxBitmapType>>& frames,
                   bool allFrames, int* delay) {
  wxGIFDecoder decoder;
  if (!decoder.CanRead(stream) || decoder.LoadGIF(stream) != wxGIF_OK) return false;
  const unsigned count = decoder.GetFrameCount();
  if (count == 0) return false;
  for (unsigned i = 0; i < (allFrames ? count : 1u); ++i) {
    wxImage image;
    if (!decoder.ConvertToImage(i, &image)) break;
    frames.emplace_back(image, wxBITMAP_TYPE_GIF);
  }
  if (delay) {
    // The first frame's delay serves for the whole animation; zero or less becomes 80 ms.
    const long first = decoder.GetDelay(0);
    *delay = first > 0 ? static_cast<int>(first) : 80;
  }
  return true;
}

bool LoadExecutableIcons(std::vector<std::pair<wxImage, wxBitmapType>>& frames,
                         const wxString& fileName) {
  bool any = false;
  for (const wxSize& size : {GetLargeIconSize(), GetSmallIconSize()}) {
    wxIcon icon;
    if (!LoadExecutableIcon(icon, fileName, size)) continue;
    wxImage image;
    if (!LoadImageFromIcon(image, icon)) continue;
    GivePaletteIfFew(image);
    frames.emplace_back(image, wxBITMAP_TYPE_ICO);
    any = true;
  }
  return any;
}

bool LoadImageFile(wxInputStream& stream, const wxString& fileName, bool showErrors, bool allFrames,
                   ImageLoadResult& result) {
  std::vector<std::pair<wxImage, wxBitmapType>> frames;
  bool converted = false;
  int delay = 0;
  // A header that declares more pixels than any picture may have is
  // refused before a decoder allocates them.
  if (!CheckImageStreamSize(stream)) return false;
  bool done = LoadGifFrames(stream, frames, allFrames, &delay);
  if (!done) {
    frames.clear();
    delay = 0;
    // The GIF attempt may have moved the stream, so it is rewound, as before each later try. The
    // stream must be seekable, with the picture at position 0.
    stream.SeekI(0);
    wxImage image;
    wxBitmapType type = wxBITMAP_TYPE_ANY;
    if (LoadImageAutoType(&image, stream, showErrors, &type, 0)) {
      frames.emplace_back(image, type);
      if (allFrames && type == wxBITMAP_TYPE_ICO) {
        // The loop counts up until a load fails: an icon file with three images gives 0, 1 and 2
        // and stops at 3. That failure is expected, so errors are not shown.
        for (int index = 1;; ++index) {
          stream.SeekI(0);
          wxImage more;
          wxBitmapType moreType = wxBITMAP_TYPE_ICO;
          if (!LoadImageAutoType(&more, stream, false, &moreType, index)) break;
          frames.emplace_back(more, wxBITMAP_TYPE_ICO);
        }
      }
      done = true;
    } else {
      stream.SeekI(0);
      type = wxBITMAP_TYPE_ANY;
      if (LoadImageAutoType(&image, stream, showErrors, &type, -1)) {
        frames.emplace_back(image, type);
        done = true;
      }
    }
  }
  // Programs are read by name, not from the stream, so an empty name skips this step.
  if (!done && !fileName.empty() && LoadExecutableIcons(frames, fileName)) {
    converted = true;
    done = true;
  }
  if (!done) return false;
  // The result is filled last, so after a failure it still holds what the caller had in it.
  result.frames = std::move(frames);
  result.converted = converted;
  result.delay = delay;
  return true;
}

size_t ListVolumesOf(const std::vector<DriveInfo>& drives, wxArrayString& texts,
                     std::vector<wxIcon>* icons, const wxSize& size) {
  for (const DriveInfo& drive : drives) {
    wxString root = drive.root;
    // "/media/usb/" becomes "/media/usb", while "/" has length 1 and stays, as it would otherwise
    // end up empty.
    if (root.length() > 1 && root.EndsWith("/")) root.RemoveLast();
    texts.Add(root + "\t" + drive.label);
    if (icons) {
      // A volume shows the picture of its kind of drive, as the desktop's
      // file managers do.
      wxIcon icon;
      if (!IconFromArt(icon, VolumeKindArt(VolumeKindOf(drive)), size))
        LoadFileIcon(drive.root, icon, size, VOLUME_KIND_DISK);
      // An icon is stored even when none could be loaded, so that icons and texts stay in step;
      // ListMountedVolumesFiltered uses one index for both.
      icons->push_back(icon);
    }
  }
  return drives.size();
}

size_t ListMountedVolumes(wxArrayString& texts, std::vector<wxIcon>* icons, const wxSize& size) {
  return ListVolumesOf(GetDrives(), texts, icons, size);
}

size_t ListMountedVolumesFiltered(wxArrayString& texts, wxImageList* images,
                                  const wxArrayString* wanted) {
  wxArrayString all;
  std::vector<wxIcon> icons;
  const size_t count = ListMountedVolumes(all, &icons, GetSmallIconSize());
  for (size_t i = 0; i < all.size(); ++i) {
    // Volumes are told apart by their roots (a drive letter elsewhere).
    const wxString root = all[i].BeforeFirst('\t');
    // The whole root is compared, in the form ListVolumesOf writes it, so wanted entries carry no
    // trailing slash except for "/" itself. A null list keeps every volume.
    if (wanted && wanted->Index(root) == wxNOT_FOUND) continue;
    texts.Add(all[i]);
    if (images && icons[i].IsOk()) images->Add(icons[i]);
  }
  return count;
}
