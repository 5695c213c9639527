// The XML viewer on a 20 MB XML file: the time from the open file to the
// first painted tree (the probe's read and parse, the model's decoding, the
// window with its tree's opened levels and its source) against
// `xmllint --noout` on it, and the memory the viewer holds once the window
// has settled (the source's whole text selected).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/treectrl.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "bench/bench_util.h"
#include "bench/bench_wx.h"
#include "markup/markupprobe.h"
#include "markup/xmlviewer.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr long kBytes = 20L * 1000 * 1000;

// Records of about 200 bytes (four elements, two attributes, text); one left
// by an earlier run is used again.
bool make_xml(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) == 0 && s.st_size > kBytes) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<records>\n";
  uint32_t x = 12345;
  char line[512];
  long written = 0;
  for (int i = 0; written < kBytes; ++i) {
    x = x * 1103515245 + 12345;
    const int n = snprintf(line, sizeof line,
                           "  <record id=\"%d\" kind=\"k%u\">\n    <name>customer %u</name>\n"
                           "    <amount>%u.%02u</amount>\n"
                           "    <note>a note of some length &amp; a few words more</note>\n"
                           "  </record>\n",
                           i, x % 7, (x >> 8) % 100000, (x >> 4) % 100000, x % 100);
    out << line;
    written += n;
  }
  out << "</records>\n";
  return bool(out);
}

struct Shown {
  XmlViewer* viewer = nullptr;
  double ms = -1;
  size_t items = 0;
};

// As the router does it: the probe reads and parses the file once, the
// model takes the parse, the viewer shows it, and the tree is painted.
Shown open_and_paint(wxFrame* frame, const std::string& path) {
  const double t0 = now_ms();
  std::unique_ptr<wxInputStream> stream(new wxFileInputStream(path));
  const wxString name = wxString::FromUTF8(path);
  MarkupProbe* probe = GetMarkupProbe(name, *stream);
  std::unique_ptr<wxXmlDocument> document = probe ? probe->TakeXmlDocument() : nullptr;
  auto model = std::make_unique<XmlModel>();
  if (!document || !model->SetFromDocument(document, probe->xmlResult, probe->bytes.GetData(),
                                           probe->bytes.GetDataLen()))
    return Shown();
  ForgetMarkupProbe();
  auto* viewer = new XmlViewer(std::move(model));
  if (!viewer->Create(frame, -1)) return Shown();
  frame->GetSizer()->Add(viewer, 1, wxEXPAND);
  LoadMarkupViewerDocument(viewer, name, stream, nullptr);
  if (viewer->CreateKeyBar() != 1) return Shown();
  frame->Layout();
  // The tree is drawn here and now.
  wxTreeCtrl* tree = dynamic_cast<wxTreeCtrl*>(viewer->GetCanvas());
  tree->Refresh();
  tree->Update();
  return {viewer, now_ms() - t0, tree->GetCount()};
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!pvx_bench::ensure_display(argv)) return 1;
  const std::string path = std::string(argv[1]) + "/markup-20mb.xml";
  if (!make_xml(path)) {
    perror("creating the file");
    return 1;
  }
  if (!pvx_bench::start_toolkit(argv[0])) return 1;
  wxOrviskModule* module = pvx_bench::start_module();
  // The tree's context menu and the viewer's menus.
  wxXmlResource::Get()->InitAllHandlers();
  wxXmlResource::Get()->Load(PVX_SOURCE_DIR "/resources/xrc/listmenus.xrc");
  wxXmlResource::Get()->Load(PVX_SOURCE_DIR "/resources/xrc/markup.xrc");
  auto* manager = new wxDocManager;
  RegisterXmlDocTemplate(manager);
  wxFrame* frame = pvx_bench::new_frame(wxSize(1000, 800));
  frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  frame->Show();

  const char* lint_argv[] = {"xmllint", "--noout", path.c_str(), nullptr};
  if (!run_quiet(lint_argv)) {
    fprintf(stderr, "bench_markup_xml: xmllint is missing or refuses the file\n");
    return 1;
  }
  // The parse alone, for the account of the first paint.
  double parseMs = 1e18;
  for (int round = 0; round < 3; ++round) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    wxXmlDocument document;
    const double t0 = now_ms();
    ParseXmlBytes(bytes.data(), bytes.size(), document);
    parseMs = std::min(parseMs, now_ms() - t0);
  }
  printf("bench_markup_xml: parsing the 20 MB into the document alone: %.1f ms\n", parseMs);
  double ours = 1e18, theirs = 1e18;
  const long before = pvx_bench::rss_kib();
  long held = 0;
  size_t items = 0;
  for (int round = 0; round < 3; ++round) {
    Shown shown = open_and_paint(frame, path);
    if (!shown.viewer) return 1;
    ours = std::min(ours, shown.ms);
    items = shown.items;
    // What the window does right after its first paint belongs to what it
    // holds.
    wxTheApp->ProcessPendingEvents();
    held = std::max(held, pvx_bench::rss_kib() - before);
    shown.viewer->GetControllerDocument()->Modify(false);
    shown.viewer->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  for (int round = 0; round < 3; ++round) {
    const double t0 = now_ms();
    if (!run_quiet(lint_argv)) return 1;
    theirs = std::min(theirs, now_ms() - t0);
  }
  pvx_bench::note_own_start("bench_markup_xml");
  pvx_bench::print_comparison(
      "bench_markup_xml", "F3 on a 20 MB XML file to its first painted tree", ours,
      "xmllint --noout", theirs, pvx_bench::peer_start_ms("xmllint"),
      "xmllint only checks the file; ours also keeps the document and the place of every "
      "element, decodes the source, puts it in the editor and builds and paints the tree's "
      "opened levels",
      3.0);
  printf("bench_markup_xml: %zu tree items; the viewer held %ld KiB (%.1f bytes per file byte)\n",
         items, held, held * 1024.0 / kBytes);
  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
  delete manager;
  delete module;
  wxEntryCleanup();
  return 0;
}
