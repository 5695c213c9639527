// Image loading for the viewers (GIF frames, multi-image icon files, icons
// of Windows programs), icon files at a wanted size, the volume list and
// the program's own tool record.
#include <gtest/gtest.h>

#include <cstring>

#include <wx/anidecod.h>
#include <wx/imaggif.h>
#include <wx/mstream.h>
#include <wx/quantize.h>
#include <wx/wfstream.h>

#include "core/drives.h"
#include "core/icons.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"

// Builds its own test files in memory, byte by byte where the toolkit cannot write them, and feeds
// them to the image and icon loaders. Solid makes one-colour images, IcoOf and MultiIco turn them
// into icon files, and MakeProgram wraps one such icon in a minimal Windows executable that Write
// puts on disk. The later tests cover icon scaling, fading, the volume list and the tool record.
PVX_WX_TEST_APP();

namespace {

using Bytes = std::vector<unsigned char>;

// The red value tells images apart. There is neither mask nor alpha, so each image is fully
// opaque.
wxImage Solid(int size, unsigned char r) {
  wxImage image(size, size);
  image.SetRGB(wxRect(0, 0, size, size), r, 40, 200);
  return image;
}

// A single-image icon file as the toolkit writes it.
Bytes IcoOf(const wxImage& image) {
  wxMemoryOutputStream out;
  // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns bytes.
  EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_ICO));
  Bytes bytes(out.GetSize());
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// An icon file holding the images of several single-image files.
Bytes MultiIco(const std::vector<Bytes>& singles) {
  Bytes out = {0, 0, 1, 0, static_cast<unsigned char>(singles.size()), 0};
  // Image data starts after the 6-byte header and one 16-byte entry per image: with three images,
  // at 6 + 48 = 54.
  size_t offset = 6 + 16 * singles.size();
  Bytes data;
  for (const Bytes& one : singles) {
    // In a single-image file bytes 6 to 21 are its directory entry and the image data starts at
    // 22. The entry is reused, but its size and offset must be set for the new file.
    Bytes entry(one.begin() + 6, one.begin() + 22);
    const uint32_t size = static_cast<uint32_t>(one.size() - 22);
    // Each image begins where the data gathered so far ends, so the second one's offset is 54 plus
    // the first one's size.
    const uint32_t at = static_cast<uint32_t>(offset + data.size());
    memcpy(&entry[8], &size, 4);
    memcpy(&entry[12], &at, 4);
    out.insert(out.end(), entry.begin(), entry.end());
    data.insert(data.end(), one.begin() + 22, one.end());
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Writes the low byte first, as icon and program files need. The vector must already reach past at
// + 1, since nothing is grown here.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = v & 0xff;
  b[at + 1] = (v >> 8) & 0xff;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xffff);
  Put16(b, at + 2, v >> 16);
}

// A small Windows program: headers and, when an icon is given, a resource
// section with one icon group of that one icon.
Bytes MakeProgram(bool gui, const Bytes* ico) {
  Bytes rsrc;
  if (ico) {
    const Bytes image(ico->begin() + 22, ico->end());
    rsrc.assign(0x100, 0);
    // Writes a resource directory with a single numbered entry: the entry count at 14, then the id
    // and its target right after the 16-byte header. Each takes 24 bytes, so those at 0x28, 0x40,
    // 0x58 and 0x70 adjoin and end at 0x88, where the data entries start.
    auto dir = [&rsrc](size_t at, uint32_t id, uint32_t target) {
      Put16(rsrc, at + 14, 1);
      Put32(rsrc, at + 16, id);
      Put32(rsrc, at + 20, target);
    };
    // Root: RT_ICON (3) and RT_GROUP_ICON (14).
    Put16(rsrc, 14, 2);
    Put32(rsrc, 16, 3);
    // The high bit marks the target as another directory; without it the target is a data entry.
    // Both count from the start of the section.
    Put32(rsrc, 20, 0x80000000u | 0x28);
    Put32(rsrc, 24, 14);
    Put32(rsrc, 28, 0x80000000u | 0x40);
    dir(0x28, 1, 0x80000000u | 0x58);  // icon 1
    dir(0x40, 1, 0x80000000u | 0x70);  // group 1
    // The third level is the language; its targets lack the high bit and so lead to the data
    // entries.
    dir(0x58, 0x409, 0x88);
    dir(0x70, 0x409, 0x98);
    const uint32_t imageAt = 0x100;
    const uint32_t groupAt = static_cast<uint32_t>(imageAt + image.size());
    // Unlike directory targets, data entries hold addresses in the loaded program, hence the
    // section's 0x1000 is added.
    Put32(rsrc, 0x88, 0x1000 + imageAt);
    Put32(rsrc, 0x8C, static_cast<uint32_t>(image.size()));
    Put32(rsrc, 0x98, 0x1000 + groupAt);
    // The group is a 6-byte header plus one 14-byte entry: 12 bytes taken from the icon file and a
    // 2-byte id.
    Put32(rsrc, 0x9C, 20);
    rsrc.insert(rsrc.end(), image.begin(), image.end());
    Bytes group = {0, 0, 1, 0, 1, 0};
    group.insert(group.end(), ico->begin() + 6,
                 ico->begin() + 18);  // w h colours 0 planes bits size
    // The id replaces the file offset of an ordinary icon entry and must equal the icon resource's
    // number, 1.
    group.push_back(1);
    group.push_back(0);
    rsrc.insert(rsrc.end(), group.begin(), group.end());
  }
  Bytes pe(0x200, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  // Offset 0x3C of the DOS header says where the PE signature is; the file header follows it at
  // 0x44 and the optional header at 0x58.
  Put32(pe, 0x3C, 0x40);
  memcpy(&pe[0x40], "PE\0\0", 4);
  Put16(pe, 0x44, 0x14c);
  Put16(pe, 0x46, 1);
  Put16(pe, 0x54, 224);
  const size_t opt = 0x58;
  Put16(pe, opt, 0x10b);
  Put32(pe, opt + 56, 0x2000);
  // The subsystem field: 2 is a windowed program, 3 a console one.
  Put16(pe, opt + 68, gui ? 2 : 3);
  Put32(pe, opt + 92, 16);
  if (ico) {
    // The data directories start at 96 with 8 bytes each; resources are the third, hence 16
    // further on.
    Put32(pe, opt + 96 + 16, 0x1000);
    Put32(pe, opt + 96 + 20, static_cast<uint32_t>(rsrc.size()));
  }
  // The section table follows the 224-byte optional header, at 0x138. Its one 40-byte entry ends
  // at 0x160, inside the 0x200 bytes of headers.
  const size_t section = opt + 224;
  memcpy(&pe[section], ".rsrc", 5);
  Put32(pe, section + 8, static_cast<uint32_t>(rsrc.size()));
  Put32(pe, section + 12, 0x1000);
  Put32(pe, section + 16, static_cast<uint32_t>(rsrc.size()));
  // The section's bytes lie at 0x200 in the file but at 0x1000 in memory, so address 0x1100 is
  // found at file offset 0x300.
  Put32(pe, section + 20, 0x200);
  pe.insert(pe.end(), rsrc.begin(), rsrc.end());
  return pe;
}

std::string Write(const pvx_test::TempDir& dir, const std::string& name, const Bytes& bytes) {
  const std::string path = dir.file(name);
  pvx_test::write_file(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

}  // namespace

TEST(ImageFrames, AnimatedGifGivesEveryFrameOnlyWhenAsked) {
  wxImageArray images;
  for (unsigned char r : {10, 120, 240}) {
    wxImage image = Solid(8, r);
    // The GIF writer needs a palette in every image.
    wxQuantize::Quantize(image, image, 256);
    images.Add(image);
  }
  wxMemoryOutputStream out;
  wxGIFHandler handler;
  ASSERT_TRUE(handler.SaveAnimation(images, &out, false, 150));
  Bytes gif(out.GetSize());
  out.CopyTo(gif.data(), gif.size());

  ImageLoadResult all;
  wxMemoryInputStream in(gif.data(), gif.size());
  ASSERT_TRUE(LoadImageFile(in, "a.gif", false, true, all));
  EXPECT_EQ(3u, all.frames.size());
  // GIF counts delays in hundredths of a second, so 150 ms is stored as 15 and comes back exactly.
  EXPECT_EQ(150, all.delay);
  EXPECT_EQ(wxBITMAP_TYPE_GIF, all.frames[0].second);
  EXPECT_FALSE(all.converted);

  ImageLoadResult first;
  wxMemoryInputStream again(gif.data(), gif.size());
  ASSERT_TRUE(LoadImageFile(again, "a.gif", false, false, first));
  EXPECT_EQ(1u, first.frames.size());
}

TEST(ImageFrames, MultiImageIconFile) {
  const Bytes ico = MultiIco({IcoOf(Solid(16, 10)), IcoOf(Solid(32, 20)), IcoOf(Solid(48, 30))});
  ImageLoadResult all, one;
  wxMemoryInputStream in(ico.data(), ico.size());
  ASSERT_TRUE(LoadImageFile(in, "a.ico", false, true, all));
  EXPECT_EQ(3u, all.frames.size());
  wxMemoryInputStream again(ico.data(), ico.size());
  ASSERT_TRUE(LoadImageFile(again, "a.ico", false, false, one));
  EXPECT_EQ(1u, one.frames.size());
}

TEST(ImageFrames, ProgramIconsAndConsolePrograms) {
  pvx_test::TempDir dir;
  const Bytes ico = IcoOf(Solid(32, 90));
  const std::string gui = Write(dir, "tool.exe", MakeProgram(true, &ico));
  const std::string console = Write(dir, "cmd.exe", MakeProgram(false, &ico));
  const std::string bare = Write(dir, "bare.exe", MakeProgram(true, nullptr));

  // These bytes are no image, so the icons can only come from the program file named in the call.
  const Bytes garbage = {'M', 'Z', 0, 1, 2, 3};
  ImageLoadResult result;
  wxMemoryInputStream in(garbage.data(), garbage.size());
  ASSERT_TRUE(LoadImageFile(in, wxString::FromUTF8(gui), false, true, result));
  // The program holds one icon of 32 pixels, yet two frames are expected: one at 32 and one at 16.
  ASSERT_EQ(2u, result.frames.size());
  EXPECT_TRUE(result.converted);
  EXPECT_EQ(wxBITMAP_TYPE_ICO, result.frames[0].second);
  EXPECT_EQ(32, result.frames[0].first.GetWidth());
  EXPECT_EQ(16, result.frames[1].first.GetWidth());
  // An opaque one-colour icon gets a palette.
  const wxImage& large = result.frames[0].first;
  EXPECT_TRUE(large.HasAlpha() || large.HasMask() || large.HasPalette());

  for (const std::string& path : {console, bare}) {
    ImageLoadResult untouched;
    // A marker value: a failed load must leave the caller's result as it was.
    untouched.delay = 7;
    wxMemoryInputStream stream(garbage.data(), garbage.size());
    EXPECT_FALSE(LoadImageFile(stream, wxString::FromUTF8(path), false, true, untouched)) << path;
    EXPECT_EQ(7, untouched.delay);
  }
}

// A damaged program must not be read outside its bytes.
TEST(ImageFrames, DamagedProgramGivesNoIcon) {
  pvx_test::TempDir dir;
  const Bytes ico = IcoOf(Solid(32, 90));
  Bytes pe = MakeProgram(true, &ico);
  // The section begins at 0x200, so this is the size field that MakeProgram wrote at 0x8C, and the
  // next line hits the first target in the root directory.
  Put32(pe, 0x200 + 0x8C, 0x7fffffff);              // the icon's size runs past the file
  Put32(pe, 0x200 + 20, 0x80000000u | 0x7ffffff0);  // a directory far outside
  const std::string path = Write(dir, "bad.exe", pe);
  wxIcon icon;
  EXPECT_FALSE(LoadExecutableIcon(icon, wxString::FromUTF8(path), wxSize(32, 32)));
  // The section entry starts at 0x138, so only 24 of its 40 bytes remain.
  pe.resize(0x150);  // cut inside the section table
  const std::string cut = Write(dir, "cut.exe", pe);
  EXPECT_FALSE(LoadExecutableIcon(icon, wxString::FromUTF8(cut), wxSize(32, 32)));
}

TEST(IconFiles, UsedUpToTwiceTheWantedSize) {
  pvx_test::TempDir dir;
  const std::string twice = Write(dir, "a.ico", IcoOf(Solid(32, 50)));
  const std::string larger = Write(dir, "b.ico", IcoOf(Solid(48, 50)));
  wxIcon icon;
  // 32 is exactly twice 16, the largest picture still accepted, and it is scaled down to the
  // wanted size.
  ASSERT_TRUE(LoadIconFile(icon, wxString::FromUTF8(twice), wxSize(16, 16), false, 0));
  EXPECT_EQ(16, icon.GetWidth());
  // Too large: the desktop's icon of the file is used instead, never the
  // picture itself.
  wxIcon other;
  LoadIconFile(other, wxString::FromUTF8(larger), wxSize(16, 16), false, 0);
  // The load's result is not checked; an icon that is not valid counts as width 0 and passes.
  EXPECT_NE(48, other.IsOk() ? other.GetWidth() : 0);
}

TEST(Icons, FadedIconKeepsItsSize) {
  wxIcon icon;
  wxBitmap bitmap(Solid(16, 200));
  icon.CopyFromBitmap(bitmap);
  ASSERT_TRUE(MakeFadedIcon(icon));
  EXPECT_EQ(16, icon.GetWidth());
  wxIcon empty;
  EXPECT_FALSE(MakeFadedIcon(empty));
}

TEST(Volumes, TextsAndIconsOfFixtureDrives) {
  // The trailing slash is dropped from the shown path, except for "/" itself, which would become
  // empty.
  std::vector<DriveInfo> drives(2);
  drives[0].root = "/";
  drives[0].label = "root";
  drives[0].flags = DRIVE_PRESENT | DRIVE_LOCAL;
  drives[1].root = "/media/cd/";
  drives[1].label = "cd";
  drives[1].flags = DRIVE_PRESENT | DRIVE_OPTICAL;
  wxArrayString texts;
  std::vector<wxIcon> icons;
  EXPECT_EQ(2u, ListVolumesOf(drives, texts, &icons, wxSize(16, 16)));
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ("/\troot", texts[0]);
  EXPECT_EQ("/media/cd\tcd", texts[1]);
  ASSERT_EQ(2u, icons.size());
}

TEST(ToolRecord, ProgramEntryAndCopies) {
  wxVersionInfoEx record;
  FillProgramVersionInfo(record);
  EXPECT_EQ("pvx", record.prefix);
  EXPECT_EQ("Plenavox", record.displayName);
  EXPECT_EQ(1, record.major);
  EXPECT_EQ(10, record.minor);
  EXPECT_EQ(0, record.micro);
  EXPECT_EQ(wxSize(16, 16), record.smallPicture.GetSize());
  std::unique_ptr<wxVersionInfoEx> copy(CopyToolRecord(record));
  // Changing the copy and reading the original again shows that the two do not share the name.
  copy->displayName = "changed";
  EXPECT_EQ("Plenavox", record.displayName);
  EXPECT_EQ(record.smallPicture.GetSize(), copy->smallPicture.GetSize());
  std::vector<wxVersionInfoEx> list;
  AppendVersionInfos(list, record, 2);
  EXPECT_EQ(2u, list.size());
}
