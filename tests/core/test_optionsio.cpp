// Every option round-trips through both settings stores (the INI file, read
// back as text, and the file standing in for the registry), switching stores
// moves every setting, and the load's upgrade and list rules hold.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <wx/config.h>
#include <wx/fileconf.h>

#include "core/configkeys.h"
#include "core/configstore.h"
#include "core/optionsio.h"
#include "core/optionstable.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"

namespace {

using pvx_test::TempDir;

// GLib keeps the user's folders for the process's life: they point at one
// temporary folder from before the toolkit starts, and each test empties it.
class HomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    dir = new TempDir;
    setenv("HOME", dir->file("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir->file("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir->file("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", dir->file("cache").c_str(), 1);
  }
  void TearDown() override { delete dir; }
  static TempDir* dir;
};
TempDir* HomeEnvironment::dir = nullptr;
PVX_TEST_ENVIRONMENT(HomeEnvironment);

}  // namespace

PVX_WX_TEST_APP();

namespace {

class OptionsIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxFileName::Rmdir(dir_.file("config"), wxPATH_RMDIR_RECURSIVE);
    wxFileName::Rmdir(dir_.file("data"), wxPATH_RMDIR_RECURSIVE);
    state_.passwords.lookup = [this](const wxString& name, wxString& value) {
      auto found = secrets_.find(name);
      if (found == secrets_.end()) return false;
      value = found->second;
      return true;
    };
    state_.passwords.store = [this](const wxString& name, const wxString& value) {
      secrets_[name] = value;
      return true;
    };
    state_.passwords.remove = [this](const wxString& name) {
      secrets_.erase(name);
      return true;
    };
  }
  OptionsModuleState MakeState() {
    OptionsModuleState state;
    state.passwords = state_.passwords;
    return state;
  }
  std::string IniText() {
    return pvx_test::read_file(BuildConfigFileName(0, true).GetFullPath().ToStdString());
  }

  TempDir& dir_ = *HomeEnvironment::dir;
  std::map<wxString, wxString> secrets_;
  OptionsModuleState state_;
};

// Every field of the record set away from its default.
void FillNonDefault(COptions& o, OptionsModuleState& s) {
  o.schemeIndex = 4;
  o.schemes[4].normal = {wxColour(1, 2, 3), wxColour(4, 5, 6), wxColour(7, 8, 9)};
  o.schemes[4].focus = {wxColour(10, 11, 12), wxColour(13, 14, 15), wxColour(16, 17, 18)};
  o.schemes[4].selected = {wxColour(19, 20, 21), wxColour(22, 23, 24), wxColour(25, 26, 27)};
  o.fullScreenStyle = 8;
  o.copyBuffer = 2048;
  o.searchMode = 3;
  o.fonts[0] = wxFont(wxFontInfo(13).FaceName("Monospace").Bold());
  for (int i = 1; i < FONT_COUNT; ++i) o.fonts[i] = wxFont(wxFontInfo(7 + i).FaceName("Sans"));
  o.autoMount = 0;
  for (int i = 0; i < OPT_WORD_COUNT; ++i) o.words[i] = !o.words[i];
  o.words[OPT_DOS_UI] = 1;  // read but never saved: keep the default
  o.separator = '\\';
  o.pluginFolder = "/opt/plug $HOME %1 a|b";
  o.languageFolder = L"/opt/lang/\u00e9t\u00e9";
  o.downloadsFolder = L"/srv/\u20ac downloads";
  o.mediaTypes = "mp3";
  o.htmlTypes = "htm,xhtml";
  o.mouseLeft = 2;
  o.mouseRight = 0;
  o.mouseRightCtrl = 3;
  o.editorColours = {wxColour(30, 31, 32), wxColour(33, 34, 35)};
  o.editorDefaultColours = 2;
  o.editorInternal = 0;
  o.editorWordWrap = 0;
  o.editorTabWidth = 8;
  o.hexColours = {wxColour(36, 37, 38), wxColour(39, 40, 41)};
  o.hexDefaultColours = 1;
  o.databaseColours = {wxColour(42, 43, 44), wxColour(45, 46, 47)};
  o.databaseDefaultColours = 2;
  o.archiveColours = {wxColour(48, 49, 50), wxColour(51, 52, 53)};
  o.archiveDefaultColours = 1;
  for (int i = 0; i < 4; ++i) o.keybarColours.colour[i] = wxColour(60 + i, 70 + i, 80 + i);
  o.keybarDefaultColours = 2;
  for (int i = 0; i < VIEWER_COUNT; ++i) o.viewerEnable[i] = i % 2;
  o.viewerColours = {wxColour(90, 91, 92), wxColour(93, 94, 95), wxColour(96, 97, 98)};
  o.viewerDefaultColours = 1;
  o.slideShowSpeed = 9;
  o.imageUndoMegabytes = 64;
  for (int t = 0; t < TOOL_COUNT; ++t) {
    o.tools[t].enable = 1;
    o.tools[t].path = wxString::Format("/usr/bin/tool%d $PATH", t);
    o.tools[t].parameters = wxString::Format(L"--x=%%%d \"%%1\" | \u00fc", t);
  }
  o.backupCommand = "rsync -a $SRC /backup|x";
  o.logPath = L"/var/tmp/pvx \u00e4.log";
  o.passwordDebug = "debug $ecret";
  o.passwordZip = "zip%pass";
  s.timeServer = "pool.ntp.org";
  s.hotKey.modifiers = 3;
  s.hotKey.keyCode = 65;
  s.packer7zStream = 1;
  // '|' is an ordinary name character: it separates the two fields of a
  // stored item, and every name must still come back whole.
  s.favorites = {{"/home/u/a|b", ""},   {"/srv", "srv"},      {"/home/u/x", "x $y"},
                 {"/srv/p", "alias|c"}, {"/a\\b|c", "|d\\|"}, {"/tmp/e\\", ""}};
  s.workDirs["/"] = "/home/u";
  s.workDirs["/media/usb"] = L"/media/usb/photos \u00e9";
  s.workDirs["/media/a|b"] = "/media/a|b/c|d";
  s.workDirs["/mnt/x"] = "/mnt/x/back\\slash";
}

void ExpectSame(const COptions& a, const COptions& b) {
  EXPECT_EQ(a.schemeIndex, b.schemeIndex);
  const ColorTriple* ta[] = {&a.schemes[4].normal, &a.schemes[4].focus, &a.schemes[4].selected};
  const ColorTriple* tb[] = {&b.schemes[4].normal, &b.schemes[4].focus, &b.schemes[4].selected};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ta[i]->text, tb[i]->text) << i;
    EXPECT_EQ(ta[i]->back0, tb[i]->back0) << i;
    EXPECT_EQ(ta[i]->back1, tb[i]->back1) << i;
  }
  EXPECT_EQ(a.fullScreenStyle, b.fullScreenStyle);
  EXPECT_EQ(a.copyBuffer, b.copyBuffer);
  EXPECT_EQ(a.searchMode, b.searchMode);
  for (int i = 0; i < FONT_COUNT; ++i)
    EXPECT_EQ(a.fonts[i].GetNativeFontInfoDesc(), b.fonts[i].GetNativeFontInfoDesc()) << i;
  EXPECT_EQ(a.autoMount, b.autoMount);
  for (int i = 0; i < OPT_WORD_COUNT; ++i) EXPECT_EQ(a.words[i] != 0, b.words[i] != 0) << i;
  EXPECT_EQ(a.separator, b.separator);
  EXPECT_EQ(a.pluginFolder, b.pluginFolder);
  EXPECT_EQ(a.languageFolder, b.languageFolder);
  EXPECT_EQ(a.downloadsFolder, b.downloadsFolder);
  EXPECT_EQ(a.mediaTypes, b.mediaTypes);
  EXPECT_EQ(a.htmlTypes, b.htmlTypes);
  EXPECT_EQ(a.mouseLeft, b.mouseLeft);
  EXPECT_EQ(a.mouseRight, b.mouseRight);
  EXPECT_EQ(a.mouseRightCtrl, b.mouseRightCtrl);
  const ColorPair* pa[] = {&a.editorColours, &a.hexColours, &a.databaseColours, &a.archiveColours};
  const ColorPair* pb[] = {&b.editorColours, &b.hexColours, &b.databaseColours, &b.archiveColours};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pa[i]->text, pb[i]->text) << i;
    EXPECT_EQ(pa[i]->back, pb[i]->back) << i;
  }
  EXPECT_EQ(a.editorDefaultColours, b.editorDefaultColours);
  EXPECT_EQ(a.editorInternal, b.editorInternal);
  EXPECT_EQ(a.editorWordWrap, b.editorWordWrap);
  EXPECT_EQ(a.editorTabWidth, b.editorTabWidth);
  EXPECT_EQ(a.hexDefaultColours, b.hexDefaultColours);
  EXPECT_EQ(a.databaseDefaultColours, b.databaseDefaultColours);
  EXPECT_EQ(a.archiveDefaultColours, b.archiveDefaultColours);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.keybarColours.colour[i], b.keybarColours.colour[i]) << i;
  EXPECT_EQ(a.keybarDefaultColours, b.keybarDefaultColours);
  for (int i = 0; i < VIEWER_COUNT; ++i) EXPECT_EQ(a.viewerEnable[i], b.viewerEnable[i]) << i;
  EXPECT_EQ(a.viewerColours.text, b.viewerColours.text);
  EXPECT_EQ(a.viewerColours.back0, b.viewerColours.back0);
  EXPECT_EQ(a.viewerColours.back1, b.viewerColours.back1);
  EXPECT_EQ(a.viewerDefaultColours, b.viewerDefaultColours);
  EXPECT_EQ(a.slideShowSpeed, b.slideShowSpeed);
  EXPECT_EQ(a.imageUndoMegabytes, b.imageUndoMegabytes);
  for (int t = 0; t < TOOL_COUNT; ++t) {
    EXPECT_EQ(a.tools[t].enable, b.tools[t].enable) << t;
    EXPECT_EQ(a.tools[t].path, b.tools[t].path) << t;
    EXPECT_EQ(a.tools[t].parameters, b.tools[t].parameters) << t;
  }
  EXPECT_EQ(a.backupCommand, b.backupCommand);
  EXPECT_EQ(a.logPath, b.logPath);
  EXPECT_EQ(a.passwordDebug, b.passwordDebug);
  EXPECT_EQ(a.passwordZip, b.passwordZip);
}

void ExpectSameState(const OptionsModuleState& a, const OptionsModuleState& b) {
  EXPECT_EQ(a.timeServer, b.timeServer);
  EXPECT_EQ(a.hotKey.modifiers, b.hotKey.modifiers);
  EXPECT_EQ(a.hotKey.keyCode, b.hotKey.keyCode);
  EXPECT_EQ(a.packer7zStream, b.packer7zStream);
  ASSERT_EQ(a.favorites.size(), b.favorites.size());
  for (size_t i = 0; i < a.favorites.size(); ++i) {
    EXPECT_EQ(a.favorites[i].folder, b.favorites[i].folder);
    EXPECT_EQ(a.favorites[i].alias, b.favorites[i].alias);
  }
  EXPECT_EQ(a.workDirs.entries(), b.workDirs.entries());
}

TEST_F(OptionsIoTest, EveryOptionRoundTripsThroughBothStoresAndMovesOnSwitch) {
  COptions saved;
  OptionsModuleState state = MakeState();
  FillNonDefault(saved, state);
  {
    ConfigStore store;
    store.Create(CONFIG_STORE_INI);
    SaveOptions(store.config(), &saved, state);
    store.config()->Flush();
  }
  // The INI file as text: texts are written literally.
  const std::string ini = IniText();
  EXPECT_NE(ini.find("[Settings]"), std::string::npos);
  EXPECT_NE(ini.find("BackupUSB_Path=rsync -a $SRC /backup|x"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Folder=/opt/plug $HOME %1 a|b"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Folder_Downloads=/srv/\xE2\x82\xAC downloads"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Hotkey=3,65"), std::string::npos);
  EXPECT_NE(ini.find("[Favorites]"), std::string::npos);
  EXPECT_NE(ini.find("[VisualState/font_pane]"), std::string::npos);
  EXPECT_NE(ini.find("Normal_Text=197121"), std::string::npos);  // 1 + 2*256 + 3*65536
  EXPECT_EQ(ini.find("Password"), std::string::npos) << "no password in the settings file";
  EXPECT_EQ(ini.find("ecret"), std::string::npos);
  EXPECT_EQ(secrets_["settings/Password_debug"], "debug $ecret");
  EXPECT_EQ(secrets_["settings/Password_zip"], "zip%pass");

  // The next run chooses that file and reads everything back.
  {
    ConfigStore store;
    ASSERT_TRUE(store.Choose());
    EXPECT_EQ(store.mode(), CONFIG_STORE_INI);
    COptions loaded;
    OptionsModuleState read = MakeState();
    LoadOptions(store.config(), loaded, read);
    ExpectSame(saved, loaded);
    ExpectSameState(state, read);

    // Moving into the registry stand-in takes every setting along.
    store.Switch(CONFIG_STORE_REGISTRY,
                 [&](wxConfigBase* config) { SaveOptions(config, &loaded, read); });
  }
  EXPECT_FALSE(BuildConfigFileName(0, true).FileExists());
  EXPECT_TRUE(BuildConfigFileName(0, false).FileExists());
  EXPECT_TRUE(GetRegistryStandInFileName().FileExists());
  {
    ConfigStore store;
    store.Choose();
    EXPECT_EQ(store.mode(), CONFIG_STORE_REGISTRY);
    COptions loaded;
    OptionsModuleState read = MakeState();
    LoadOptions(store.config(), loaded, read);
    ExpectSame(saved, loaded);
    ExpectSameState(state, read);
    // And back into the INI file, found first at the next start.
    store.Switch(CONFIG_STORE_INI,
                 [&](wxConfigBase* config) { SaveOptions(config, &loaded, read); });
  }
  {
    ConfigStore store;
    store.Choose();
    EXPECT_EQ(store.mode(), CONFIG_STORE_INI);
    COptions loaded;
    OptionsModuleState read = MakeState();
    LoadOptions(store.config(), loaded, read);
    ExpectSame(saved, loaded);
  }
}

TEST_F(OptionsIoTest, FreshStoreKeepsDefaultsAndRecordsThem) {
  ConfigStore store;
  store.Choose();
  EXPECT_EQ(store.mode(), CONFIG_STORE_REGISTRY);
  COptions loaded;
  OptionsModuleState read = MakeState();
  LoadOptions(store.config(), loaded, read);
  COptions defaults;
  EXPECT_EQ(loaded.mediaTypes, "mp3,gif,mpeg,avi,wma,wmv,wav,mid,mp4,mpg");
  EXPECT_EQ(loaded.htmlTypes, "htm,html,pdf");
  for (int i = 0; i < OPT_WORD_COUNT; ++i) EXPECT_EQ(loaded.words[i], defaults.words[i]) << i;
  EXPECT_EQ(loaded.copyBuffer, 512);
  EXPECT_TRUE(read.firstRun);
  EXPECT_EQ(read.hotKey.modifiers, 6);
  EXPECT_EQ(read.hotKey.keyCode, 13);
  EXPECT_TRUE(loaded.logPath.EndsWith("/pvx.log")) << loaded.logPath;
  // The second run of the same store is no first run.
  OptionsModuleState again = MakeState();
  COptions second;
  LoadOptions(store.config(), second, again);
  EXPECT_FALSE(again.firstRun);
}

// Entries written by hand, as an older run or the user left them.
TEST_F(OptionsIoTest, LoadRulesForHandWrittenEntries) {
  const wxFileName file = BuildConfigFileName(0, true);
  wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
  pvx_test::write_file(file.GetFullPath().ToStdString(),
                       "[Settings]\n"
                       "MediaTypes=MP3,gif,mpeg,avi,wma,wmv,wav\n"
                       "Hotkey=7\n"
                       "Slash=\\\\x\n"
                       "[Debug]\n"
                       "Password_zip=old secret\n"
                       "[Favorites]\n"
                       "MRUList=abcd\n"
                       "a=/home/u\n"
                       "b=/srv|srv\n"
                       "d=/home/u/a|b|alias\n"
                       "[WorkDir]\n"
                       "MRUList=ab\n"
                       "a=/|/home/u|extra\n"
                       "b=/|/tmp\n"
                       "[Drivers]\n"
                       "zip=0\n"
                       "winss=1\n");
  ConfigStore store;
  store.Choose();
  COptions loaded;
  OptionsModuleState read = MakeState();
  read.hotKey.modifiers = 1;
  read.hotKey.keyCode = 2;
  LoadOptions(store.config(), loaded, read);
  EXPECT_EQ(loaded.mediaTypes, "mp3,gif,mpeg,avi,wma,wmv,wav,mid,mp4,mpg");
  EXPECT_EQ(read.hotKey.modifiers, 1) << "one number is ignored";
  EXPECT_EQ(read.hotKey.keyCode, 2);
  EXPECT_EQ(loaded.separator, '\\');
  ASSERT_EQ(read.favorites.size(), 3u);  // "c" has no entry: an empty item, no favourite
  EXPECT_EQ(read.favorites[0].folder, "/home/u");
  EXPECT_EQ(read.favorites[0].alias, "");
  EXPECT_EQ(read.favorites[1].alias, "srv");
  // An older run wrote a folder holding '|' unescaped: the last '|' starts
  // the alias.
  EXPECT_EQ(read.favorites[2].folder, "/home/u/a|b");
  EXPECT_EQ(read.favorites[2].alias, "alias");
  ASSERT_EQ(read.workDirs.entries().size(), 1u);
  EXPECT_EQ(read.workDirs.entries().at("/"), "/tmp");
  EXPECT_EQ(read.driverSwitches[VFS_ROW_ZIP], 0);
  EXPECT_EQ(read.driverSwitches[VFS_ROW_WINSS], 1);
  // The clear-text password moved to the keeper and left the file.
  EXPECT_EQ(loaded.passwordZip, "old secret");
  EXPECT_EQ(secrets_["settings/Password_zip"], "old secret");
  store.config()->Flush();
  EXPECT_EQ(pvx_test::read_file(file.GetFullPath().ToStdString()).find("old secret"),
            std::string::npos);

  // Driver switches of drivers not in this build are saved back unchanged.
  SaveOptions(store.config(), &loaded, read);
  store.config()->Flush();
  const std::string text = pvx_test::read_file(file.GetFullPath().ToStdString());
  EXPECT_NE(text.find("zip=0"), std::string::npos);
  EXPECT_NE(text.find("winss=1"), std::string::npos);
  EXPECT_NE(text.find("iso=1"), std::string::npos);
  // "MediaTypes" stays as the user had it when it is not an old default.
  store.config()->Write("/Settings/MediaTypes", "mp3");
  COptions again;
  OptionsModuleState state2 = MakeState();
  LoadOptions(store.config(), again, state2);
  EXPECT_EQ(again.mediaTypes, "mp3");
}

TEST_F(OptionsIoTest, ClearedPasswordLeavesTheKeeperAndStaysCleared) {
  ConfigStore store;
  store.Create(CONFIG_STORE_INI);
  COptions options;
  options.passwordDebug = "debug";
  options.passwordZip = "zip";
  SaveOptions(store.config(), &options, MakeState());
  ASSERT_EQ(secrets_.size(), 2u);

  options.passwordZip.clear();
  SaveOptions(store.config(), &options, MakeState());
  EXPECT_EQ(secrets_.count("settings/Password_zip"), 0u);
  COptions loaded;
  OptionsModuleState read = MakeState();
  LoadOptions(store.config(), loaded, read);
  EXPECT_EQ(loaded.passwordDebug, "debug");
  EXPECT_EQ(loaded.passwordZip, "") << "a cleared password came back";

  // An empty clear-text entry an older run left is a cleared password too.
  store.config()->Write("/Debug/Password_debug", wxString());
  COptions again;
  OptionsModuleState state = MakeState();
  LoadOptions(store.config(), again, state);
  EXPECT_EQ(again.passwordDebug, "");
  EXPECT_TRUE(secrets_.empty());
}

TEST_F(OptionsIoTest, SessionTodayKeepsTheDaysFirstStart) {
  ConfigStore store;
  store.Create(CONFIG_STORE_INI);
  const wxDateTime morning(10, wxDateTime::Mar, 2024, 8, 0, 0);
  const wxDateTime noon(10, wxDateTime::Mar, 2024, 12, 0, 0);
  const wxDateTime nextDay(11, wxDateTime::Mar, 2024, 9, 0, 0);
  struct Case {
    wxDateTime start;
    wxDateTime expected;
  } cases[] = {{morning, morning}, {noon, morning}, {nextDay, nextDay}};
  for (const Case& c : cases) {
    COptions options;
    OptionsModuleState state = MakeState();
    state.sessionStart = state.firstSessionToday = c.start;
    LoadOptions(store.config(), options, state);
    EXPECT_EQ(state.firstSessionToday, c.expected) << c.start.FormatISOCombined();
  }
}

TEST_F(OptionsIoTest, StoreChoicePrefersTheUsersFile) {
  // Both INI candidates exist: the user's file wins.
  for (int kind = 0; kind < 2; ++kind) {
    const wxFileName file = BuildConfigFileName(kind, true);
    if (!file.IsOk()) continue;
    wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    pvx_test::write_file(file.GetFullPath().ToStdString(),
                         wxString::Format("[Settings]\nSNTP=server%d\n", kind).ToStdString());
  }
  wxFileName found;
  ASSERT_TRUE(FindConfigFile(&found, true));
  EXPECT_EQ(found, BuildConfigFileName(0, true));
  EXPECT_EQ(GetConfigLocationText(0), BuildConfigFileName(0, true).GetFullPath());
  EXPECT_EQ(GetConfigLocationText(1).ToStdString(),
            dir_.file("config/plenavox/registry/Orvisk/Plenavox/K37.58.26.ini"));
  EXPECT_EQ(GetConfigLocationText(2), "");
  BackupConfigFiles();
  EXPECT_FALSE(FindConfigFile(nullptr, true));
  EXPECT_TRUE(BuildConfigFileName(0, false).FileExists());
}

// ---------------------------------------------------------------------------
// The table of stored options

// A settings file as the version before the table wrote it: the record of
// FillNonDefault saved into an empty store, then loaded and saved back by a
// start on 10 March 2024.
const char kEarlierFile[] = R"ini(
[Settings]
EnableSearchMod=3
EnableFadeout=1
EnableFolder_UpCase=1
EnableFolder_Brackets=1
EnableFolder_Bold=0
EnableHiddenSystem=1
EnableFolder_Select=0
EnableDevChgCD=0
EnableDevChgUSB=0
EnableDevChgNetworkMap=0
BackupUSB_Enable=1
EnableScrSaver=0
EnableToolTips=0
EnableShowKnownExt=0
EnableTime_FolderCreate=0
EnableTime_UTC=1
EnableTime_TodayYesterday=0
FullScreenStyle=8
CopyBuffer=2048
BackupUSB_Path=rsync -a $SRC /backup|x
EnableTrayOnMinimize=1
EnableTrayOnExit=1
SNTP=pool.ntp.org
MouseLeft=2
MouseRight=0
MouseRightCtrl=3
Hotkey=3,65
Folder_Language=/opt/lang/été
Folder_Downloads=/srv/€ downloads
MediaTypes=mp3
HtmlTypes=htm,xhtml
Slash=\\
SessionToday=1710057600000
[MainWnd]
EnableAlwaysOnTop=1
EnableEscCloses=1
EnableFocusLostMinimize=1
[Test]
UpToDrive=1
Timing=1
BetterSort=0
Tree_Tab=1
Tree_Follow=0
RenameMarkup=0
IntDiff=0
QuickDir=0
IconThread=0
ListDividers=1
LogExit=1
7zStream=1
[Debug]
LogPath=/var/tmp/pvx ä.log
[Favorites]
MRUList=abcdef
a=|/home/u/a\\|b|
b=/srv|srv
c=/home/u/x|x $y
d=|/srv/p|alias\\|c
e=|/a\\\\b\\|c|\\|d\\\\\\|
f=/tmp/e\\|
[WorkDir]
MRUList=abcd
a=/|/home/u
b=|/media/a\\|b|/media/a\\|b/c\\|d
c=/media/usb|/media/usb/photos é
d=/mnt/x|/mnt/x/back\\slash
[Plugin]
Folder=/opt/plug $HOME %1 a|b
EnableWDX=0
[VisualState]
color_scheme=4
EnableShowIcons=0
EnableShowFocus=1
CenterCaption=0
EnableHostIcons=0
EnableDosUI=1
[VisualState/font_pane]
Value=Monospace Bold 13
Normal_Text=197121
Normal_Back0=394500
Normal_Back1=591879
Focus_Text=789258
Focus_Back0=986637
Focus_Back1=1184016
Selected_Text=1381395
Selected_Back0=1578774
Selected_Back1=1776153
[VisualState/font_editor]
Value=Sans 8
[VisualState/font_quick]
Value=Sans 9
[VisualState/font_hex]
Value=Sans 10
[VisualState/font_keybar]
Value=Sans 11
Key_Text=5260860
Key_Back0=5326653
Text_Text=5392446
Text_Back0=5458239
[VisualState/font_database]
Value=Sans 12
[Keybar]
DefaultColor=2
[Viewers]
DefaultColor=1
EnableToolBar=1
Text=6052698
Back0=6250077
Back1=6447456
[Viewers/Editor]
Enable=1
Internal=0
DefaultColor=2
EnableWordWrap=0
TabWidth=8
Text=2105118
Back0=2302497
[Viewers/Hex]
Enable=0
DefaultColor=1
Text=2499876
Back0=2697255
[Viewers/Archive]
Enable=1
DefaultColor=1
Text=3289392
Back0=3486771
[Viewers/Database]
Enabledbf=0
Enablecsv=1
Enablemdb=0
DefaultColor=2
Text=2894634
Back0=3092013
[Viewers/Image]
Enable=0
SlideshowSpeed=9
UndoMegabytes=64
[Viewers/Vector]
Enable=1
[Viewers/Media]
Enable=0
[Viewers/XRC]
Enable=0
[Viewers/XML]
Enable=0
[Viewers/HTML]
Enable=1
[Viewers/WLX]
Enable=1
[Tools]
[Tools/Search]
Enable=1
Path=/usr/bin/tool0 $PATH
Parm=--x=%0 "%1" | ü
[Tools/Text\ editor]
Enable=1
Path=/usr/bin/tool1 $PATH
Parm=--x=%1 "%1" | ü
[Tools/Hex\ editor]
Enable=1
Path=/usr/bin/tool2 $PATH
Parm=--x=%2 "%1" | ü
[Tools/File\ compare]
Enable=1
Path=/usr/bin/tool3 $PATH
Parm=--x=%3 "%1" | ü
[Tools/Image\ viewer]
Enable=1
Path=/usr/bin/tool4 $PATH
Parm=--x=%4 "%1" | ü
[Mount]
EnableAutoMount=0
[Confirm]
EnableExit=0
EnableArchive=0
EnableTray=0
EnablePaste=0
EnableDelete=0
[Drivers]
iso=1
tar=1
dsk=1
zip=1
ftp=1
arj=1
gz=1
bz2=1
cab=1
msi=1
winss=0
wcx=1
rar=1
[RunOnce]
0=0
)ini";

// The groups and entries a first start wrote, in their order, values left
// out (they name this machine's folders).
const char* const kEarlierFreshEntries[] = {
    "[Settings]",
    "SessionToday",
    "EnableSearchMod",
    "EnableFadeout",
    "EnableFolder_UpCase",
    "EnableFolder_Brackets",
    "EnableFolder_Bold",
    "EnableHiddenSystem",
    "EnableFolder_Select",
    "EnableDevChgCD",
    "EnableDevChgUSB",
    "EnableDevChgNetworkMap",
    "BackupUSB_Enable",
    "EnableScrSaver",
    "EnableToolTips",
    "EnableShowKnownExt",
    "EnableTime_FolderCreate",
    "EnableTime_UTC",
    "EnableTime_TodayYesterday",
    "FullScreenStyle",
    "CopyBuffer",
    "EnableTrayOnMinimize",
    "EnableTrayOnExit",
    "SNTP",
    "MouseLeft",
    "MouseRight",
    "MouseRightCtrl",
    "MediaTypes",
    "HtmlTypes",
    "Folder_Language",
    "Folder_Downloads",
    "BackupUSB_Path",
    "Slash",
    "Hotkey",
    "[MainWnd]",
    "EnableAlwaysOnTop",
    "EnableEscCloses",
    "EnableFocusLostMinimize",
    "[Test]",
    "UpToDrive",
    "Timing",
    "BetterSort",
    "Tree_Tab",
    "Tree_Follow",
    "RenameMarkup",
    "IntDiff",
    "QuickDir",
    "IconThread",
    "ListDividers",
    "LogExit",
    "7zStream",
    "[Plugin]",
    "EnableWDX",
    "Folder",
    "[RunOnce]",
    "0",
    "[Debug]",
    "LogPath",
    "[VisualState]",
    "color_scheme",
    "EnableDosUI",
    "EnableShowIcons",
    "EnableShowFocus",
    "CenterCaption",
    "EnableHostIcons",
    "[VisualState/font_pane]",
    "Normal_Text",
    "Normal_Back0",
    "Normal_Back1",
    "Focus_Text",
    "Focus_Back0",
    "Focus_Back1",
    "Selected_Text",
    "Selected_Back0",
    "Selected_Back1",
    "[VisualState/font_keybar]",
    "Key_Text",
    "Key_Back0",
    "Text_Text",
    "Text_Back0",
    "[Keybar]",
    "DefaultColor",
    "[Viewers]",
    "DefaultColor",
    "EnableToolBar",
    "Text",
    "Back0",
    "Back1",
    "[Viewers/Editor]",
    "Enable",
    "EnableWordWrap",
    "TabWidth",
    "DefaultColor",
    "Internal",
    "Text",
    "Back0",
    "[Viewers/Hex]",
    "Enable",
    "DefaultColor",
    "Text",
    "Back0",
    "[Viewers/Archive]",
    "Enable",
    "DefaultColor",
    "Text",
    "Back0",
    "[Viewers/Database]",
    "Enabledbf",
    "Enablecsv",
    "Enablemdb",
    "DefaultColor",
    "Text",
    "Back0",
    "[Viewers/Image]",
    "Enable",
    "SlideshowSpeed",
    "UndoMegabytes",
    "[Viewers/Vector]",
    "Enable",
    "[Viewers/Media]",
    "Enable",
    "[Viewers/XRC]",
    "Enable",
    "[Viewers/XML]",
    "Enable",
    "[Viewers/HTML]",
    "Enable",
    "[Viewers/WLX]",
    "Enable",
    "[Tools]",
    "[Tools/Search]",
    "Enable",
    "Parm",
    "Path",
    "[Tools/Text\\ editor]",
    "Enable",
    "Parm",
    "Path",
    "[Tools/Hex\\ editor]",
    "Enable",
    "Parm",
    "Path",
    "[Tools/File\\ compare]",
    "Enable",
    "Parm",
    "Path",
    "[Tools/Image\\ viewer]",
    "Enable",
    "Parm",
    "Path",
    "[Confirm]",
    "EnableExit",
    "EnableArchive",
    "EnableTray",
    "EnablePaste",
    "EnableDelete",
    "[Mount]",
    "EnableAutoMount",
    "[Drivers]",
    "iso",
    "tar",
    "dsk",
    "zip",
    "ftp",
    "arj",
    "gz",
    "bz2",
    "cab",
    "msi",
    "winss",
    "wcx",
    "rar",
    "[Favorites]",
    "MRUList",
    "[WorkDir]",
    "MRUList",
};

std::vector<std::string> EntryNames(const std::string& ini) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < ini.size()) {
    size_t end = ini.find('\n', start);
    if (end == std::string::npos) end = ini.size();
    const std::string line = ini.substr(start, end - start);
    if (!line.empty()) names.push_back(line[0] == '[' ? line : line.substr(0, line.find('=')));
    start = end + 1;
  }
  return names;
}

TEST_F(OptionsIoTest, AnEarlierFileLoadsToItsValuesAndSavesBackUnchanged) {
  ResetEnabledDrivers();
  EnableDriver(g_vfsDrivers[VFS_ROW_HOST].type);
  const wxFileName file = BuildConfigFileName(0, true);
  wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
  const std::string earlier = std::string(kEarlierFile).substr(1);  // the raw string's first '\n'
  pvx_test::write_file(file.GetFullPath().ToStdString(), earlier);
  COptions expected;
  OptionsModuleState expectedState = MakeState();
  FillNonDefault(expected, expectedState);
  // The file holds no passwords; the keeper does.
  secrets_["settings/Password_debug"] = expected.passwordDebug;
  secrets_["settings/Password_zip"] = expected.passwordZip;
  {
    ConfigStore store;
    ASSERT_TRUE(store.Choose());
    COptions loaded;
    OptionsModuleState state = MakeState();
    state.sessionStart = state.firstSessionToday = wxDateTime(wxLongLong(1710057600000LL));
    LoadOptions(store.config(), loaded, state);
    ExpectSame(expected, loaded);
    ExpectSameState(expectedState, state);
    EXPECT_FALSE(state.firstRun);
    SaveOptions(store.config(), &loaded, state);
  }
  EXPECT_EQ(IniText(), earlier);
}

TEST_F(OptionsIoTest, AFirstStartWritesTheEarlierEntriesInTheirOrder) {
  {
    ConfigStore store;
    store.Create(CONFIG_STORE_INI);
    COptions options;
    OptionsModuleState state = MakeState();
    LoadOptions(store.config(), options, state);
    SaveOptions(store.config(), &options, state);
  }
  const std::vector<std::string> expected(std::begin(kEarlierFreshEntries),
                                          std::end(kEarlierFreshEntries));
  EXPECT_EQ(EntryNames(IniText()), expected);
}

// A value away from the row's default, different for each row where the
// kind allows.
void SetAwayFromDefault(const OptionRow& row, size_t index, COptions& options) {
  switch (row.kind) {
    case OPTION_SWITCH: *row.number(options) = row.numberDefault ? 0 : 1; break;
    case OPTION_INT:
      // The scheme index is kept in range by the load.
      *row.number(options) = row.numberDefault + (row.key == CFG_KEY_COLOR_SCHEME ? 3 : 3 + index);
      break;
    case OPTION_TEXT:
      // Texts of every row are absolute folders, the form the folder rows
      // keep as they are.
      *row.text(options) = wxString::Format(L"/srv/row %zu/$HOME|%%1 \u00e9", index);
      break;
    case OPTION_SPECIAL: break;
  }
}

TEST_F(OptionsIoTest, EveryRowRoundTripsItsOwnValue) {
  size_t count = 0;
  const OptionRow* rows = OptionRows(&count);
  ASSERT_GT(count, 100u);
  COptions saved;
  for (size_t i = 0; i < count; ++i) SetAwayFromDefault(rows[i], i, saved);
  {
    ConfigStore store;
    store.Create(CONFIG_STORE_INI);
    SaveOptions(store.config(), &saved, MakeState());
  }
  ConfigStore store;
  ASSERT_TRUE(store.Choose());
  COptions loaded;
  OptionsModuleState state = MakeState();
  LoadOptions(store.config(), loaded, state);
  for (size_t i = 0; i < count; ++i) {
    const OptionRow& row = rows[i];
    const wxString where = row.group.Path() + "/" + row.Name();
    // The named exceptions that are never written keep their defaults.
    if (row.key == CFG_KEY_ENABLEDOSUI || row.key == CFG_KEY_VIEWERS_ENABLETOOLBAR) {
      EXPECT_EQ(row.Number(loaded), row.numberDefault) << where;
      continue;
    }
    if (row.number) EXPECT_EQ(row.Number(loaded), row.Number(saved)) << where;
    if (row.text) EXPECT_EQ(row.Text(loaded), row.Text(saved)) << where;
    if (row.kind != OPTION_SPECIAL) {
      EXPECT_TRUE(row.number || row.text) << where;
      EXPECT_EQ(FindOptionRow(row.key, row.group.child), &row) << where << ": one row per entry";
    }
  }
  EXPECT_EQ(state.hostIcons, loaded.Word(OPT_HOST_ICONS) != 0);
}

TEST_F(OptionsIoTest, TheRowsHoldEveryOptionWordAndTheEarlierDefaults) {
  const int earlierWordDefaults[OPT_WORD_COUNT] = {
      1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1,
      0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0,
  };
  size_t count = 0;
  const OptionRow* rows = OptionRows(&count);
  COptions probe;
  int rowsOfWord[OPT_WORD_COUNT] = {};
  int rowsOfViewer[VIEWER_COUNT] = {};
  for (size_t i = 0; i < count; ++i) {
    if (!rows[i].number) continue;
    int* member = rows[i].number(probe);
    if (member >= probe.words && member < probe.words + OPT_WORD_COUNT)
      ++rowsOfWord[member - probe.words];
    if (member >= probe.viewerEnable && member < probe.viewerEnable + VIEWER_COUNT)
      ++rowsOfViewer[member - probe.viewerEnable];
  }
  const COptions defaults;
  for (int i = 0; i < OPT_WORD_COUNT; ++i) {
    EXPECT_EQ(rowsOfWord[i], 1) << "word " << i;
    EXPECT_EQ(defaults.words[i], earlierWordDefaults[i]) << "word " << i;
  }
  for (int i = 0; i < VIEWER_COUNT; ++i) {
    EXPECT_EQ(rowsOfViewer[i], 1) << "viewer " << i;
    EXPECT_EQ(defaults.viewerEnable[i], 1) << "viewer " << i;
  }
  const struct {
    int value;
    int expected;
  } numbers[] = {{defaults.schemeIndex, 0},
                 {defaults.fullScreenStyle, 0},
                 {defaults.copyBuffer, 512},
                 {defaults.searchMode, 1},
                 {defaults.autoMount, 1},
                 {defaults.mouseLeft, 0},
                 {defaults.mouseRight, 1},
                 {defaults.mouseRightCtrl, 0},
                 {defaults.editorInternal, 1},
                 {defaults.editorWordWrap, 1},
                 {defaults.editorTabWidth, 4},
                 {defaults.viewerToolBar, 1},
                 {defaults.slideShowSpeed, 4},
                 {defaults.imageUndoMegabytes, 256},
                 {defaults.editorDefaultColours, 0},
                 {defaults.keybarDefaultColours, 0},
                 {defaults.dateStyle, 3}};
  for (const auto& n : numbers) EXPECT_EQ(n.value, n.expected);
  for (int t = 0; t < TOOL_COUNT; ++t) {
    EXPECT_EQ(defaults.tools[t].enable, 0);
    EXPECT_EQ(defaults.tools[t].path, "");
    EXPECT_EQ(defaults.tools[t].parameters,
              wxString(defaults.tools[t].defaultParameters).BeforeFirst('\n'));
  }
  EXPECT_EQ(defaults.tools[TOOL_FILE_COMPARE].parameters, "%1 %2");
}

}  // namespace
