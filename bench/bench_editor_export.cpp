// Exporting a 5 MB C file from the source editor to HTML and to PDF (the control lexes the whole
// text again, then the writer writes the file beside its target and puts it in place), against
// `pygmentize -f html` lexing and writing the same file, at most 3 times its time; both output
// sizes are printed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>

#include "bench/bench_util.h"
#include "bench/bench_wx.h"
#include "srcedit/exportwriter.h"
#include "srcedit/sourceeditor.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kRounds = 3;
constexpr const char* kBench = "bench_editor_export";

// About 5 MB of C: functions with comments, strings, numbers and keywords. One left by an earlier
// run is used again.
bool make_source(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) == 0 && s.st_size >= 5000000) return true;
  std::string text = "#include <stdio.h>\n#include <string.h>\n\n";
  for (int f = 0; text.size() < 5000000; ++f) {
    text += "/* Function " + std::to_string(f) + ": sums the buffer's values. */\n";
    text += "static int sum_" + std::to_string(f) + "(const char *buffer, int count) {\n";
    text += "\tint total = 0;  // running total\n";
    text += "\tfor (int i = 0; i < count; ++i) {\n";
    text += "\t\tif (buffer[i] == '\\n') total += 0x" + std::to_string(f % 97) + ";\n";
    text += "\t\telse total += buffer[i] * " + std::to_string(f % 13) + ";\n\t}\n";
    text += "\tprintf(\"sum %d: %d\\n\", " + std::to_string(f) + ", total);\n";
    text += "\treturn total;\n}\n\n";
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long file_size(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

// The C lexer with a colour for comments, keywords, strings and numbers, as a user sees it.
void colour_for_c(wxSourceEditor* editor) {
  editor->SetLexer(wxSTC_LEX_CPP);
  editor->SetKeyWords(0, "int char const static for if else return while void");
  editor->StyleSetForeground(wxSTC_C_COMMENT, wxColour(0, 128, 0));
  editor->StyleSetForeground(wxSTC_C_COMMENTLINE, wxColour(0, 128, 0));
  editor->StyleSetForeground(wxSTC_C_WORD, wxColour(0, 0, 192));
  editor->StyleSetBold(wxSTC_C_WORD, true);
  editor->StyleSetForeground(wxSTC_C_STRING, wxColour(160, 0, 0));
  editor->StyleSetForeground(wxSTC_C_CHARACTER, wxColour(160, 0, 0));
  editor->StyleSetForeground(wxSTC_C_NUMBER, wxColour(128, 0, 128));
  editor->StyleSetForeground(wxSTC_C_PREPROCESSOR, wxColour(128, 64, 0));
  editor->StyleSetForeground(wxSTC_C_OPERATOR, wxColour(64, 64, 64));
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!pvx_bench::ensure_display(argv)) return 1;
  const std::string dir = argv[1];
  const std::string source = dir + "/editor-export-5mb.c";
  const std::string html = dir + "/editor-export.html";
  const std::string pdf = dir + "/editor-export.pdf";
  const std::string pygments = dir + "/editor-export-pygments.html";
  if (!make_source(source)) {
    perror("creating the file");
    return 1;
  }
  const std::string text = read_all(source);
  pvx_bench::note_own_start(kBench);

  if (!pvx_bench::start_toolkit(argv[0])) return 1;
  wxFrame* frame = pvx_bench::new_frame(wxSize(1000, 800));
  auto* editor = new wxSourceEditor(frame, wxID_ANY);
  pvx_bench::show_filled(frame, editor);
  colour_for_c(editor);
  editor->SetTextRaw(text.c_str());
  editor->SetFileName(wxFileName(source), false);

  // Debian's pygmentize, which the project installs, before any other on the path.
  const char* peer =
      access("/usr/bin/pygmentize", X_OK) == 0 ? "/usr/bin/pygmentize" : "pygmentize";
  const char* peer_argv[] = {
      peer, "-l", "c", "-f", "html", "-O", "full", "-o", pygments.c_str(), source.c_str(), nullptr};
  const double peer_start = pvx_bench::peer_start_ms(peer, "-V");
  double ours_html = 1e18, ours_pdf = 1e18, theirs = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    wxSourceEditorExportWriter writer(editor);
    // Each export lexes the whole text again, as pygmentize does.
    editor->ClearDocumentStyle();
    double t0 = now_ms();
    if (!writer.ExportToFile(STE_EXPORT_HTMLCSS, html, false, false)) return 1;
    ours_html = std::min(ours_html, now_ms() - t0);
    editor->ClearDocumentStyle();
    t0 = now_ms();
    if (!writer.ExportToFile(STE_EXPORT_PDF, pdf, false, false)) return 1;
    ours_pdf = std::min(ours_pdf, now_ms() - t0);
    t0 = now_ms();
    if (!run_quiet(peer_argv)) return 1;
    theirs = std::min(theirs, now_ms() - t0);
  }
  pvx_bench::print_comparison(kBench, "export of 5 MB of C to XHTML", ours_html,
                              "pygmentize -f html", theirs, peer_start,
                              "ours writes one class a style and the text as UTF-8; pygmentize "
                              "writes a full page of its own classes",
                              3.0);
  pvx_bench::print_comparison(kBench, "export of 5 MB of C to PDF", ours_pdf, "pygmentize -f html",
                              theirs, peer_start,
                              "ours lays out pages of Courier text; pygmentize writes HTML", 3.0);
  printf("%s: sizes: source %ld bytes, our XHTML %ld, our PDF %ld, pygmentize's HTML %ld\n", kBench,
         file_size(source), file_size(html), file_size(pdf), file_size(pygments));

  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
  wxEntryCleanup();
  return 0;
}
