// The data linked into the executable: the resource archive (encrypted
// entries read with the archive password, which is a setting), the XRC
// bundle (extracted into the private temporary folder and loaded), and the
// command-line table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/cmdline.h>
#include <wx/filefn.h>
#include <wx/fileconf.h>
#include <wx/stream.h>
#include <wx/dir.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "core/module.h"
#include "core/resources.h"
#include "filesystem/fs_test_util.h"
#include "helpers/stdpaths.h"
#include "helpers/xrcutil.h"
#include "helpers/wx_test_app.h"
#include "resources/embedded.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

std::string ReadAll(wxInputStream* stream) {
  std::string out;
  char buffer[4096];
  while (stream && !stream->Eof()) {
    stream->Read(buffer, sizeof buffer);
    out.append(buffer, stream->LastRead());
    if (stream->LastRead() == 0) break;
  }
  return out;
}

std::unique_ptr<ResourceArchive> Embedded() {
  RegisterProgramResources();
  return std::unique_ptr<ResourceArchive>(OpenResourceArchive());
}

// A zip made by Info-ZIP from the files, encrypted with the password.
std::string MakeZip(const pvx_test::TempDir& dir, const std::string& options,
                    const std::string& password) {
  pvx_test::write_file(dir.file("plain.txt"), "plain text, stored\n");
  std::string big;
  for (int i = 0; i < 200; ++i) big += "a line that deflates well\n";
  pvx_test::write_file(dir.file("big.txt"), big);
  const std::string zip = dir.file("test.zip");
  const std::string command = "cd '" + dir.path() + "' && zip -q -X " + options + " -P '" +
                              password + "' test.zip plain.txt big.txt";
  EXPECT_EQ(pvx_test::system_bounded(command.c_str()), 0);
  return pvx_test::read_file(zip);
}

TEST(ResourceArchiveTest, EmbeddedArchiveOpensWithTheDefaultPassword) {
  std::unique_ptr<ResourceArchive> archive = Embedded();
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->GetPassword(), GetResourcePasswordDefault());
  for (const char* name : {"about.html", "credits.html", "license.html", "pvx.ini", "cpcfont.xbm"})
    EXPECT_TRUE(archive->HasEntry(name)) << name;
  wxString text;
  ASSERT_TRUE(archive->LoadText("pvx.ini", text));
  EXPECT_TRUE(text.Contains("[About]"));
  std::unique_ptr<wxInputStream> page(archive->OpenFile("about.html"));
  ASSERT_TRUE(page);
  EXPECT_NE(ReadAll(page.get()).find("Plenavox"), std::string::npos);

  wxBitmap font;
  ASSERT_TRUE(archive->LoadBitmapFont(font));
  EXPECT_EQ(font.GetWidth(), 128);
  EXPECT_EQ(font.GetHeight(), 128);
  EXPECT_TRUE(font.GetMask() != nullptr);

  // The entries really are enciphered: another password reads nothing.
  archive->SetPassword("not the password");
  EXPECT_FALSE(std::unique_ptr<wxInputStream>(archive->OpenFile("about.html")));
  EXPECT_FALSE(archive->LoadText("pvx.ini", text));
}

TEST(ResourceArchiveTest, PasswordComesFromTheSettingWithoutWritingIt) {
  pvx_test::TempDir dir;
  wxFileConfig config(wxEmptyString, wxEmptyString, wxString(dir.file("s.ini")), wxEmptyString,
                      wxCONFIG_USE_LOCAL_FILE);
  config.SetRecordDefaults(true);
  EXPECT_EQ(GetResourceArchivePassword(&config), GetResourcePasswordDefault());
  EXPECT_FALSE(config.HasEntry("/Resources/Password"));
  EXPECT_EQ(GetResourceArchivePassword(nullptr), GetResourcePasswordDefault());
  config.Write("/Resources/Password", "other");
  EXPECT_EQ(GetResourceArchivePassword(&config), "other");
}

TEST(ResourceArchiveTest, ReadsStoredAndDeflatedEntriesAndKeepsPasswordsApart) {
  pvx_test::TempDir dir;
  for (const char* options : {"-0", "-9"}) {
    const std::string bytes = MakeZip(dir, options, "s3cret");
    std::remove(dir.file("test.zip").c_str());
    ResourceArchive first(bytes.data(), bytes.size());
    ResourceArchive second(bytes.data(), bytes.size());
    ASSERT_TRUE(first.IsValid());
    first.SetPassword("s3cret");
    second.SetPassword("wrong");
    std::unique_ptr<wxInputStream> plain(first.OpenFile("plain.txt"));
    ASSERT_TRUE(plain) << options;
    EXPECT_EQ(ReadAll(plain.get()), "plain text, stored\n");
    std::unique_ptr<wxInputStream> big(first.OpenFile("big.txt"));
    ASSERT_TRUE(big);
    EXPECT_EQ(ReadAll(big.get()).size(), 200u * 26u);
    // One archive's password is no other's.
    EXPECT_FALSE(std::unique_ptr<wxInputStream>(second.OpenFile("plain.txt")));
    EXPECT_EQ(first.GetPassword(), "s3cret");
    EXPECT_FALSE(std::unique_ptr<wxInputStream>(first.OpenFile("missing.txt")));
    EXPECT_EQ(first.GetPassword(), "s3cret");
  }
}

// Written by Info-ZIP to a pipe: every member's sizes follow its data, so
// the password is checked against the time instead of the CRC.
TEST(ResourceArchiveTest, StreamedArchiveKeepsNamesAsStoredAndReadsEveryMemberWhole) {
  pvx_test::TempDir dir;
  pvx_test::write_file(dir.file("empty.txt"), "");
  pvx_test::write_file(dir.file("Mixed.TXT"), "upper and lower\n");
  mkdir(dir.file("sub").c_str(), 0700);
  pvx_test::write_file(dir.file("sub/in.txt"), "inside\n");
  // Over a megabyte unpacked, in lines that do not repeat.
  std::string large;
  for (int i = 0; large.size() < 3u << 20; ++i) large += "line " + std::to_string(i * 7919) + "\n";
  pvx_test::write_file(dir.file("large.txt"), large);
  const std::string command = "cd '" + dir.path() +
                              "' && zip -q -X -r -P pw - empty.txt Mixed.TXT sub large.txt"
                              " > test.zip";
  ASSERT_EQ(pvx_test::system_bounded(command.c_str()), 0);
  const std::string bytes = pvx_test::read_file(dir.file("test.zip"));

  ResourceArchive archive(bytes.data(), bytes.size());
  ASSERT_TRUE(archive.IsValid());
  archive.SetPassword("pw");
  const wxArrayString names = archive.ListEntries();
  for (const char* name : {"empty.txt", "Mixed.TXT", "sub/", "sub/in.txt", "large.txt"})
    EXPECT_NE(names.Index(name), wxNOT_FOUND) << name;
  EXPECT_FALSE(archive.HasEntry("mixed.txt"));
  EXPECT_FALSE(std::unique_ptr<wxInputStream>(archive.OpenFile("MIXED.TXT")));

  std::unique_ptr<wxInputStream> empty(archive.OpenFile("empty.txt"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(ReadAll(empty.get()), "");
  wxString text = "not yet read";
  ASSERT_TRUE(archive.LoadText("empty.txt", text));
  EXPECT_TRUE(text.empty());
  ASSERT_TRUE(archive.LoadText("Mixed.TXT", text));
  EXPECT_EQ(text, "upper and lower\n");
  std::unique_ptr<wxInputStream> inside(archive.OpenFile("sub/in.txt"));
  ASSERT_TRUE(inside);
  EXPECT_EQ(ReadAll(inside.get()), "inside\n");
  // Two streams of one archive stay apart.
  std::unique_ptr<wxInputStream> first(archive.OpenFile("large.txt"));
  std::unique_ptr<wxInputStream> second(archive.OpenFile("large.txt"));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(ReadAll(first.get()) == large);
  EXPECT_TRUE(ReadAll(second.get()) == large);

  // A byte changed inside the large member's data: it is refused whole,
  // while the others still read.
  std::string damaged = bytes;
  const size_t at = damaged.find("large.txt");
  ASSERT_NE(at, std::string::npos);
  damaged[at + 4000] ^= 0x55;
  ResourceArchive broken(damaged.data(), damaged.size());
  ASSERT_TRUE(broken.IsValid());
  broken.SetPassword("pw");
  EXPECT_FALSE(std::unique_ptr<wxInputStream>(broken.OpenFile("large.txt")));
  EXPECT_FALSE(broken.LoadText("large.txt", text));
  ASSERT_TRUE(broken.LoadText("Mixed.TXT", text));
  EXPECT_EQ(text, "upper and lower\n");
}

TEST(ResourceArchiveTest, DamagedArchivesGiveNothing) {
  pvx_test::TempDir dir;
  const std::string bytes = MakeZip(dir, "-0", "pw");
  // A flipped byte inside the stored data: the checksum refuses it.
  std::string flipped = bytes;
  const size_t at = flipped.find("big.txt");  // local header name; data follows soon after
  ASSERT_NE(at, std::string::npos);
  flipped[at + 60] ^= 0x55;
  ResourceArchive damaged(flipped.data(), flipped.size());
  damaged.SetPassword("pw");
  if (damaged.IsValid()) {
    EXPECT_FALSE(std::unique_ptr<wxInputStream>(damaged.OpenFile("big.txt")));
  }
  // Cut archives and no archive at all.
  for (size_t keep : {size_t(0), size_t(10), bytes.size() / 2, bytes.size() - 5}) {
    ResourceArchive cut(bytes.data(), keep);
    cut.SetPassword("pw");
    if (cut.IsValid()) {
      EXPECT_FALSE(std::unique_ptr<wxInputStream>(cut.OpenFile("big.txt"))) << keep;
    }
  }
  ResourceArchive none(nullptr, 0);
  EXPECT_FALSE(none.IsValid());
}

TEST(XrcBundleTest, BundleIsWrittenIntoThePrivateTempFolderAndLoaded) {
  RegisterProgramResources();
  // Start-up registers the zip file system before the bundle is loaded.
  RegisterFileSystemHandlers(true, true);
  wxString fileName;
  {
    Resource resource;
    ASSERT_TRUE(LoadXrcBundle(resource));
    fileName = resource.GetFileName();
    const wxString temp = GetProgramTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(fileName.StartsWith(temp + "/pvx/")) << fileName;
    EXPECT_TRUE(fileName.EndsWith("pvx.xrs"));
    struct stat info;
    ASSERT_EQ(stat(temp.utf8_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    size_t size = 0;
    GetEmbeddedXrcBundle(&size);
    EXPECT_EQ(pvx_test::read_file(std::string(fileName.utf8_str())).size(), size);
    // Every XRC file of the program is in it.
    for (const char* name : {"messagebox", "switchwindow", "ov_frame"})
      EXPECT_TRUE(wxXmlResource::Get()->GetResourceNode(name)) << name;
  }
  // Releasing the record removes the extracted file.
  EXPECT_FALSE(wxFileExists(fileName));
  RemoveProgramTempFolder();
}

// An open menu's access key must lead to one item: with two items sharing
// it, the key only moves between them and runs neither. The main window's
// File and View menus hold more items than their labels have letters to go
// round: the few left over have no access key rather than a shared one, and
// no pair is left sharing. The editor window's menus are built in code and
// checked the same way in tests/srcedit/test_menus.cpp.
TEST(MenuResourceTest, EachMenusItemsHaveTheirOwnAccessKeys) {
  const std::set<wxString> shared = {};
  std::set<wxString> found;
  int menus = 0;
  std::function<void(const wxXmlNode*, const wxString&)> walk = [&](const wxXmlNode* menu,
                                                                    const wxString& path) {
    ++menus;
    std::map<wxChar, wxString> keys;
    for (const wxXmlNode* item = menu->GetChildren(); item; item = item->GetNext()) {
      const wxString kind = item->GetAttribute("class");
      if (kind != "wxMenuItem" && kind != "wxMenu") continue;
      wxString label;
      for (const wxXmlNode* field = item->GetChildren(); field; field = field->GetNext())
        if (field->GetName() == "label") label = field->GetNodeContent();
      if (kind == "wxMenu") walk(item, path + "/" + wxStripMenuCodes(label));
      const int at = label.Find('&');
      if (at == wxNOT_FOUND || size_t(at) + 1 >= label.length()) continue;
      const wxChar key = wxTolower(label[at + 1]);
      if (keys.count(key)) {
        const wxString clash = path + ": " + wxString(key);
        found.insert(clash);
        EXPECT_TRUE(shared.count(clash))
            << path << ": \"" << keys[key] << "\" and \"" << label << "\" share " << wxString(key);
      }
      keys[key] = label;
    }
  };
  // Every resource file that holds a menu: the viewers' and tools' menu bars
  // are laid out in files of their own.
  wxArrayString files;
  wxDir::GetAllFiles(wxString::FromUTF8(pvx_test::source_path("resources/xrc")), &files, "*.xrc",
                     wxDIR_FILES);
  ASSERT_GT(files.size(), 3u);
  for (const wxString& file : files) {
    SCOPED_TRACE(file.ToStdString());
    wxXmlDocument document;
    ASSERT_TRUE(document.Load(file));
    for (const wxXmlNode* node = document.GetRoot()->GetChildren(); node; node = node->GetNext()) {
      const wxString kind = node->GetAttribute("class");
      if (kind == "wxMenuBar") {
        for (const wxXmlNode* menu = node->GetChildren(); menu; menu = menu->GetNext()) {
          if (menu->GetAttribute("class") != "wxMenu") continue;
          wxString label;
          for (const wxXmlNode* field = menu->GetChildren(); field; field = field->GetNext())
            if (field->GetName() == "label") label = field->GetNodeContent();
          walk(menu, node->GetAttribute("name") + "/" + wxStripMenuCodes(label));
        }
      } else if (kind == "wxMenu") {
        walk(node, node->GetAttribute("name"));
      }
    }
  }
  EXPECT_GT(menus, 20);
  // A pair named above that no longer shares is taken off the list.
  for (const wxString& pair : shared) EXPECT_TRUE(found.count(pair)) << pair;
}

TEST(CommandLineTest, TableParsesEverySwitchOptionAndFile) {
  const struct {
    std::vector<const char*> args;
    const char* given;  // flag rows given, as digits
    const char* run;
    const char* translate;
    int files;
  } cases[] = {
      {{}, "0", "", "", 0},
      {{"--mdi"}, "0", "", "", 0},
      {{"-s"}, "01", "", "", 0},
      {{"--tray"}, "03", "", "", 0},
      {{"--sdi", "--tray", "--debug"}, "0135", "", "", 0},
      {{"-a"}, "02", "", "", 0},
      {{"--run", "editor"}, "04", "editor", "", 0},
      {{"-x", "Copy"}, "08", "", "Copy", 0},
      {{"--langdialog"}, "07", "", "", 0},
      {{"-l", "de"}, "06", "", "", 0},
      {{"--lang=de"}, "06", "", "", 0},
      {{"b.txt", "a dir/c.txt", "a.txt"}, "0", "", "", 3},
      {{"--show=7"}, "09", "", "", 0},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"pvx"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    wxCmdLineParser parser(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
    parser.SetDesc(GetCommandLineTable());
    ASSERT_EQ(parser.Parse(false), 0) << (c.args.empty() ? "" : c.args[0]);
    CommandLineRecord record;
    ReadCommandLine(parser, record);
    std::string given;
    for (int row = 0; row < CMDLINE_ROW_COUNT; ++row)
      if (record.Given(row)) given += static_cast<char>('0' + row);
    EXPECT_EQ(given, c.given) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(record.run, c.run);
    EXPECT_EQ(record.translate, c.translate);
    ASSERT_EQ(static_cast<int>(record.files.size()), c.files);
    EXPECT_EQ(record.show, c.given == std::string("09") ? 7 : -1);
  }
  // Files keep their order, taken from the folder the program started in
  // (the working folder follows the panes later); an empty language leaves
  // the code at 0.
  const char* files[] = {"pvx", "b.txt", "a dir/c.txt", "a.txt", "-l", ""};
  wxCmdLineParser parser(6, const_cast<char**>(files));
  parser.SetDesc(GetCommandLineTable());
  ASSERT_EQ(parser.Parse(false), 0);
  CommandLineRecord record;
  ReadCommandLine(parser, record);
  ASSERT_EQ(record.files.size(), 3u);
  const wxString start = wxGetCwd() + "/";
  EXPECT_EQ(record.files[0].GetFullPath(), start + "b.txt");
  EXPECT_EQ(record.files[1].GetFullPath(), start + "a dir/c.txt");
  EXPECT_EQ(record.files[2].GetFullPath(), start + "a.txt");
  EXPECT_TRUE(record.Given(CMDLINE_LANG));
  EXPECT_EQ(record.language, 0);
  // "--lang=de" names a known catalogue language.
  const char* lang[] = {"pvx", "--lang=de"};
  wxCmdLineParser german(2, const_cast<char**>(lang));
  german.SetDesc(GetCommandLineTable());
  ASSERT_EQ(german.Parse(false), 0);
  CommandLineRecord withLanguage;
  ReadCommandLine(german, withLanguage);
  EXPECT_NE(withLanguage.language, 0);
}

TEST(CommandLineTest, UsageListsEveryEntry) {
  wxCmdLineParser parser;
  parser.SetDesc(GetCommandLineTable());
  const wxString usage = parser.GetUsageString();
  for (const char* word : {"mdi", "sdi", "aui", "tray", "run", "debug", "lang", "langdialog",
                           "xlate", "show", "Input filename(s)"})
    EXPECT_TRUE(usage.Contains(word)) << word;
}

}  // namespace
