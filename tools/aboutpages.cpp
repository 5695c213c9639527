// The about box's content: the record and the pages' texts, made from the
// program, the resource archive, the catalogue and the libraries themselves.
#include <bzlib.h>
#include <curl/curl.h>
#include <elf.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <wx/fileconf.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/imagtiff.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/resources.h"
#include "helpers/configfile.h"
#include "helpers/docmanager.h"
#include "helpers/drawtext.h"
#include "helpers/stocktext.h"
#include "helpers/tableexport.h"
#include "helpers/updateinfo.h"
#include "srcedit/editorabout.h"
#include "tools/aboutbox.h"
#include "tools/buildtime.h"

// Gathers the facts the about box shows and turns them into HTML pages. GetAboutInfo fills an
// AboutData from the version strings, the resource archive and the catalogue;
// CAboutDialog::CreatePages then takes that record, adds the notebook's pages and gives them their
// texts through ShowHtmlPage. Plain text is escaped on its way into a page, while the licence and
// the acknowledgements already are HTML and keep their markup. Module and archive may be null,
// which leaves texts empty or lists shorter. CreatePages works on m_notebook, so the book must
// exist before it runs.
wxString AboutVersion::FormatVersion() const {
  wxString text = wxString::Format("%s %d.%d", name, major, minor);
  if (micro) text += wxString::Format(".%d", micro);
  return text;
}

// A description replaces the name and numbers completely, so an entry that has one may leave its
// name empty and its version at 0.
wxString AboutVersion::ToString() const {
  return description.empty() ? FormatVersion() : description;
}

namespace {

// An entry of the resource archive as text: UTF-8, else Latin-1.
bool ReadArchiveText(const ResourceArchive* archive, const wxString& name, wxString& text) {
  // On false the text is left as it was, so a caller that reuses one string for several entries
  // must check the result. An empty entry still returns true, with empty text.
  if (!archive) return false;
  std::unique_ptr<wxInputStream> stream(archive->OpenFile(name));
  if (!stream) return false;
  // Latin-1 maps each byte to the character of the same value, so the entry's raw bytes come back
  // unchanged below and can be decoded properly.
  wxStringOutputStream bytes(nullptr, wxConvISO8859_1);
  stream->Read(bytes);
  const std::string raw(bytes.GetString().To8BitData().data(), bytes.GetString().length());
  text = wxString::FromUTF8(raw.data(), raw.size());
  // FromUTF8 gives an empty string for bytes that are not valid UTF-8. Empty text from a non-empty
  // entry therefore means the decoding failed, and Latin-1, which accepts any byte, takes over.
  if (text.empty() && !raw.empty()) text = wxString::From8BitData(raw.data(), raw.size());
  return true;
}

// The memory the program's loadable segments take: the size its header
// gives for its image; 0 for a file that is no ELF program.
uint64_t ReadElfImageSize(const wxString& path) {
  const int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uint64_t total = 0;
  Elf64_Ehdr header{};
  // The entry size must equal Elf64_Phdr because the loop steps through the table by that size,
  // and the limit on e_phnum bounds the number of reads for a damaged header.
  if (read(fd, &header, sizeof header) == static_cast<ssize_t>(sizeof header) &&
      memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
      header.e_phentsize == sizeof(Elf64_Phdr) && header.e_phnum < 256) {
    for (unsigned i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr segment{};
      // Entries lie back to back from e_phoff: with a table at 64 and entries of 56 bytes, entry 2
      // starts at 64 + 2 * 56 = 176.
      const off_t at = static_cast<off_t>(header.e_phoff + i * sizeof segment);
      if (pread(fd, &segment, sizeof segment, at) != static_cast<ssize_t>(sizeof segment)) break;
      // p_memsz also counts zero-filled data that takes no room in the file, so the sum can exceed
      // what the segments occupy on disk.
      if (segment.p_type == PT_LOAD) total += segment.p_memsz;
    }
  }
  close(fd);
  return total;
}

// Without a day field in the format, the hours are the span's total: 26 hours give "26:00:00", not
// "02:00:00". An invalid end gives empty text.
wxString FormatSpan(const wxDateTime& from, const wxDateTime& to) {
  if (!from.IsValid() || !to.IsValid()) return wxString();
  return (to - from).Format("%H:%M:%S");
}

wxString FormatTime(time_t time) {
  // -1 is the usual mark for an unknown time_t and gives empty text; 0 is a real time and is
  // formatted.
  if (time == -1) return wxString();
  wxOrviskModule* module = GetModule();
  return module ? module->FormatDateTime(time, true, false, false)
                : wxDateTime(time).FormatISOCombined(' ');
}

// Every cell of tab-separated lines escaped as HTML text.
wxArrayString EscapeCells(const wxArrayString& lines) {
  wxArrayString escaped;
  for (const wxString& line : lines) {
    wxString out;
    // The 0 turns off wxSplit's escape character, so a backslash in a cell stays as it is and does
    // not join two cells. Splitting before escaping keeps the tabs as separators.
    const wxArrayString cells = wxSplit(line, '\t', 0);
    for (size_t i = 0; i < cells.size(); ++i) out << (i ? "\t" : "") << EscapeHtmlText(cells[i]);
    escaped.Add(out);
  }
  return escaped;
}

}  // namespace

void GetAboutInfo(AboutData& data, const wxLocale* locale) {
  // Keeps wxWidgets' log messages away from the user until the function returns, as an absent
  // entry only leaves its field empty.
  wxLogNull quiet;
  data.info.SetName(GetAppTitle(APP_TITLE_NAME));
  data.info.SetVersion(GetVersionString(VERSION_FILE_VERSION));
  data.info.SetCopyright(GetVersionString(VERSION_COPYRIGHT));
  data.info.SetDescription(GetVersionString(VERSION_DESCRIPTION));
  const wxString website = GetVersionString(VERSION_WEBSITE);
  if (!website.empty()) data.info.SetWebSite(website, website);
  wxOrviskModule* module = GetModule();
  const ResourceArchive* archive = module ? module->GetResourceArchive() : nullptr;
  wxString text;
  if (ReadArchiveText(archive, "license.html", text)) data.info.SetLicence(text);
  ReadArchiveText(archive, "ack.html", data.acknowledgements);
  if (ReadArchiveText(archive, "config.ini", text)) {
    wxStringInputStream stream(text);
    wxFileConfig config(stream);
    wxString title;
    // The title from the archive's settings is entered as a developer, and only when the key
    // exists.
    if (config.Read("/config0/title", &title)) data.info.AddDeveloper(title);
  }
  wxString translator, revision, language;
  // A language alone is not enough: without a translator or a revision the field stays empty,
  // which drops the credit line and the translation lines later on.
  if (GetCatalogInfo(locale, "pvx", true, &translator, &revision, &language) &&
      (!translator.empty() || !revision.empty()))
    data.translation = language + "|" + translator + "|" + revision;
}

wxString GetHtmlTitle(const wxString& html) {
  // The search runs on a lower-case copy so that tags match in any letter case, while the result
  // is cut from the original to keep the title's own case.
  const wxString lower = html.Lower();
  const int open = lower.Find("<title>");
  if (open == wxNOT_FOUND) return wxString();
  const int close = lower.Mid(open).Find("</title>");
  if (close == wxNOT_FOUND) return wxString();
  // close counts from the start of the opening tag, whose 7 characters are skipped and subtracted.
  // With open 6 and close 11, the title is the 4 characters from position 13, then trimmed at both
  // ends.
  return html.Mid(open + 7, close - 7).Trim().Trim(false);
}

wxString FillAcknowledgements(const wxString& html, const wxString& website,
                              const wxString& translation) {
  wxString line;
  if (!translation.empty()) {
    // The catalogue's header is written by whoever made the translation:
    // its texts go into the page as text.
    const wxString language = EscapeHtmlText(GetStringToken(translation, 0));
    const wxString translator = EscapeHtmlText(GetStringToken(translation, 1));
    line = wxString::Format("<a href=\"%s/%s\">%s translation</a> by %s<br>",
                            EscapeHtmlText(website), "language", language, translator);
  }
  wxString filled = html;
  // The placeholder has to appear in the page exactly like this to be found. With no translation
  // the line is empty and the placeholder simply vanishes.
  filled.Replace("<a href=\"translation\"></a>", line);
  return filled;
}

std::vector<AboutVersion> GetComponentVersions() {
  std::vector<AboutVersion> versions;
  auto add = [&versions](const wxVersionInfo& info) {
    AboutVersion version;
    version.name = info.GetName();
    version.major = info.GetMajor();
    version.minor = info.GetMinor();
    version.micro = info.GetMicro();
    version.description = info.GetDescription();
    versions.push_back(version);
  };
  add(wxGetLibraryVersionInfo());
  AboutVersion gtk;
  gtk.name = "GTK";
  // These functions ask the GTK library that is loaded at run time, unlike the GTK_MAJOR_VERSION
  // macros, which hold the version of the headers.
  gtk.major = static_cast<int>(gtk_get_major_version());
  gtk.minor = static_cast<int>(gtk_get_minor_version());
  gtk.micro = static_cast<int>(gtk_get_micro_version());
  versions.push_back(gtk);
  add(wxPNGHandler::GetLibraryVersionInfo());
  add(wxJPEGHandler::GetLibraryVersionInfo());
  add(wxTIFFHandler::GetLibraryVersionInfo());
  // For libraries that report their version as finished text: only the description is set, and
  // ToString shows it as it is.
  auto described = [&versions](const wxString& description) {
    AboutVersion version;
    version.description = description;
    versions.push_back(version);
  };
  described(wxString("zlib ") + zlibVersion());
  described(wxString("bzip2 ") + BZ2_bzlibVersion());
  described(wxString("libcurl ") + curl_version_info(CURLVERSION_NOW)->version);
  // The program's own readers and writers of disk images.
  const wxString own = GetVersionString(VERSION_FILE_VERSION);
  described(_("ISO 9660 images with El Torito boot records, read and written") + " " + own);
  described(_("CPC disk images with their CP/M file system, read and written") + " " + own);
  if (wxOrviskModule* module = GetModule()) {
    // The description stays empty here, so ToString builds the line from name and numbers: 2, 5, 0
    // shows as "2.5" and 2, 5, 1 as "2.5.1".
    for (const wxVersionInfoEx& tool : module->GetVersionList()) {
      AboutVersion version;
      version.name = tool.name;
      version.major = tool.major;
      version.minor = tool.minor;
      version.micro = tool.micro;
      versions.push_back(version);
    }
  }
  return versions;
}

wxArrayString GatherAboutInformation(const AboutData& data) {
  wxArrayString lines;
  const wxString exe = wxStandardPaths::Get().GetExecutablePath();
  struct stat facts {};
  // When stat fails, the time is shown empty and the file size as 0, but the lines are still
  // added.
  const bool known = stat(exe.fn_str(), &facts) == 0;
  lines.Add(FormatLabelValue(GetMessageText(291), exe));
  lines.Add(FormatLabelValue(GetMessageText(292), known ? FormatTime(facts.st_mtime) : wxString()));
  lines.Add(FormatLabelValue(GetMessageText(289), FormatTime(GetProgramBuildTime())));
  lines.Add(wxString::Format("%s:\t%s %s", GetMessageText(293),
                             FormatSize(known ? static_cast<uint64_t>(facts.st_size) : 0),
                             QuoteString(FormatSize(ReadElfImageSize(exe)), '(')));
  wxOrviskModule* module = GetModule();
  // Taken once, so that both spans end at the same moment and, without a module, start there too
  // and come out as zero.
  const wxDateTime now = wxDateTime::Now();
  lines.Add(wxString::Format(
      "%s:\t%s %s", GetMessageText(295), FormatSpan(module ? module->GetSessionStart() : now, now),
      QuoteString(FormatSpan(module ? module->GetFirstSessionToday() : now, now), '(')));
#ifdef NDEBUG
  lines.Add(wxString::Format("%s:\tUnicode,Release", GetMessageText(288)));
#else
  lines.Add(wxString::Format("%s:\tUnicode,Debug", GetMessageText(288)));
#endif
  lines.Add(wxString::Format("%s:\t%s", GetMessageText(296),
                             module ? module->GetLocale().GetName() : wxString()));
  if (!data.translation.empty()) {
    // The tokens follow the order GetAboutInfo joined them in: 0 is the language, 1 the
    // translator, 2 the revision.
    lines.Add(wxString::Format("%s:\t%s %s", GetMessageText(286),
                               GetStringToken(data.translation, 0),
                               QuoteString(GetStringToken(data.translation, 2), '(')));
    lines.Add(FormatLabelValue(GetMessageText(287), GetStringToken(data.translation, 1)));
  }
  lines.Add(wxString());
  lines.Add(wxString());
  lines.Add(GetMessageText(294) + ":");
  lines.Add(wxString::Format("V1.10:\t%stabs, Alt+F7, real drag-and-drop, ", wxString()));
  lines.Add("V3.0:\twxWidgets 3");
  return lines;
}

wxString MakeTextTablePage(const wxArrayString& lines, const wxString& title) {
  // Takes plain text for both arguments. A caller must not escape the lines or the title first, or
  // the entities themselves would show on the page.
  return MakeHtmlTable(EscapeCells(lines), EscapeHtmlText(title), 0, false);
}

void CAboutDialog::CreatePages(const AboutData& data) {
  wxOrviskModule* module = GetModule();
  // True only with a module, which is why the debug page below can use module without another
  // check.
  const bool debug = module && module->GetCommandLine().Given(CMDLINE_DEBUG);
  const int count = debug ? 5 : 4;
  for (int i = 0; i < count; ++i) {
    wxPanel* page = wxXmlResource::Get()->LoadPanel(m_notebook, "panel_about");
    if (!page) return;
    // The caption starts empty; ShowHtmlPage sets it from the title of the HTML it loads, so the
    // title put into each page also names its tab.
    m_notebook->AddPage(page, wxString(), false);
  }
  const wxString titles = GetMessageText(285);
  // A link to "editor" on the first page opens the editor component's own
  // about box.
  if (auto* link = dynamic_cast<wxHtmlWindowLink*>(m_notebook->GetPage(0)->FindWindow("html")))
    link->m_handlers["editor"] = [](wxWindow* parent) { ShowEditorAboutBox(parent); };
  if (!data.acknowledgements.empty())
    ShowHtmlPage(0, FillAcknowledgements(data.acknowledgements, data.info.GetWebSiteURL(),
                                         data.translation));
  ShowHtmlPage(1, data.info.GetLicence());
  // The page's index is also its token in the titles, here 2. The title goes in unescaped because
  // MakeTextTablePage escapes it.
  ShowHtmlPage(2, MakeTextTablePage(GatherAboutInformation(data), GetStringToken(titles, 2)));
  wxArrayString versions;
  for (const AboutVersion& version : GetComponentVersions())
    versions.Add(EscapeHtmlText(version.ToString()));
  ShowHtmlPage(3, WrapHtmlPage(versions, EscapeHtmlText(GetStringToken(titles, 3))));
  if (debug) {
    // The list is a snapshot made while the dialog is being created: one line for each open
    // document, its name and file name in two cells.
    wxArrayString documents;
    if (wxDocManager* manager = module->GetDocManager())
      for (wxDocument* document : manager->GetDocumentsVector())
        documents.Add(document->GetUserReadableName() + "\t" + document->GetFilename());
    ShowHtmlPage(4, MakeTextTablePage(documents, _("Document info")));
  }
}
