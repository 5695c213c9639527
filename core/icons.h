// Icons of files, drives and programs; the loader that turns an image file
// (an animated GIF, a multi-image icon file or a Windows program's icons)
// into a list of frames for the viewers; the list of mounted volumes with
// texts and icons; and the record that describes a tool of the tool list,
// entry 0 being the program itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/string.h>

class wxImageList;
class wxInputStream;
struct DriveInfo;

// One entry of the tool list: the program, the editor, or a companion tool.
struct wxVersionInfoEx {
  wxString name;
  int major = 0;
  int minor = 0;
  int micro = 0;
  wxString description;
  wxString copyright;
  wxString prefix;       // short name ("pvx")
  wxString displayName;  // shown in menus
  wxString webAddress;
  wxBitmap smallPicture;               // 16 x 16
  wxBitmap bitmap;                     // menu and tool bitmap
  wxString identifier;                 // looked up by name ("editor")
  wxString versionText;                // the version as shown
  std::vector<std::string> imageData;  // XPM lines the bitmap was made from
};

// Entry 0 of the tool list.
void FillProgramVersionInfo(wxVersionInfoEx& record);
// A copy of a tool record (its own texts and pictures).
wxVersionInfoEx* CopyToolRecord(const wxVersionInfoEx& record);
// Appends count copies of the record.
void AppendVersionInfos(std::vector<wxVersionInfoEx>& list, const wxVersionInfoEx& record,
                        size_t count);

// The desktop's small and large icon sizes.
wxSize GetSmallIconSize();
wxSize GetLargeIconSize();

// The desktop's icon of the path (small or large by the size); when that
// fails and fallbackIndex is not -1, the icon of that volume kind
// (VOLUME_KIND_...). True when the icon is usable.
bool LoadFileIcon(const wxString& path, wxIcon& icon, const wxSize& size, int fallbackIndex);
// Only for Windows programs: the largest or smallest of the program's own
// icons, by the size; false for anything else.
bool LoadExecutableIcon(wxIcon& icon, const wxString& fileName, const wxSize& size);
// XPM and ICO files (by extension) load as images when at most twice the
// wanted size (scaled down to it); otherwise the icon of the file's type
// (byType) or the desktop's icon of the file. True when usable.
bool LoadIconFile(wxIcon& icon, const wxString& fileName, const wxSize& size, bool byType,
                  int shellFlags);
// The icon at half transparency; true (and the icon replaced) when usable.
bool MakeFadedIcon(wxIcon& icon);

// Frames loaded from an image file.
struct ImageLoadResult {
  std::vector<std::pair<wxImage, wxBitmapType>> frames;
  bool converted = false;  // icons taken from a program
  int delay = 0;           // between frames, in ms
};
bool LoadGifFrames(wxInputStream& stream, std::vector<std::pair<wxImage, wxBitmapType>>& frames,
                   bool allFrames, int* delay);
bool LoadImageFile(wxInputStream& stream, const wxString& fileName, bool showErrors, bool allFrames,
                   ImageLoadResult& result);
bool LoadExecutableIcons(std::vector<std::pair<wxImage, wxBitmapType>>& frames,
                         const wxString& fileName);

// One text per mounted volume: its root, a tab, the display name (and, when
// known, a tab and the type name); with an icon list, the volume's icon.
size_t ListMountedVolumes(wxArrayString& texts, std::vector<wxIcon>* icons, const wxSize& size);
// The same from a given drive list (tests pass fixture drives).
size_t ListVolumesOf(const std::vector<DriveInfo>& drives, wxArrayString& texts,
                     std::vector<wxIcon>* icons, const wxSize& size);
// Small-size list; a volume stays when no wanted drives are given or its
// first character is the first character of a wanted entry. Returns the
// count of all volumes.
size_t ListMountedVolumesFiltered(wxArrayString& texts, wxImageList* images,
                                  const wxArrayString* wanted);
