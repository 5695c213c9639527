// The table viewer on a CSV file of a million rows (about 100 MB): the time
// from opening the file to the first painted rows against `wc -l` on it
// (the rows are indexed, not parsed, before the first paint), sorting by a
// numeric column against `sort -t, -k3 -n`, and the memory the table costs
// per row.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "bench/bench_util.h"
#include "bench/bench_wx.h"
#include "formats/csvtable.h"
#include "helpers/streamadaptor.h"
#include "tables/tablemodels.h"
#include "tables/tableviewer.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kRows = 1000000;

// Rows of about 100 bytes: an id, a name, an amount with two decimals and a
// note; one left by an earlier run is used again.
bool make_csv(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) == 0 && s.st_size > 90 * 1000 * 1000) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "id,name,amount,note\n";
  uint32_t x = 12345;
  char line[256];
  for (int i = 0; i < kRows; ++i) {
    x = x * 1103515245 + 12345;
    snprintf(line, sizeof line, "%d,customer %u,%u.%02u,%s\n", i, (x >> 8) % 100000,
             (x >> 4) % 100000, x % 100,
             "a note of some length that makes the row about a hundred bytes long....");
    out << line;
  }
  return bool(out);
}

struct Shown {
  DatabaseViewer* viewer = nullptr;
  double ms = -1;
  // Where the time went: the model (the index), the window made and given
  // the model, and the rows drawn.
  double modelMs = 0, windowMs = 0, paintMs = 0;
};

// Opening and the first paint: the stream, the model's index, the window
// and its first rows drawn.
Shown open_and_paint(wxFrame* frame, const std::string& path) {
  Shown shown;
  const double t0 = now_ms();
  std::unique_ptr<wxInputStream> stream(new wxFileInputStream(path));
  const wxString name = wxString::FromUTF8(path);
  std::unique_ptr<wxDataModel> model =
      CreateDataModel(TABLE_CSV, *stream, name, wxFileName(name), nullptr, nullptr);
  const double t1 = now_ms();
  auto* viewer = new DatabaseViewer(CLASSINFO(DatabaseDocument));
  if (!model || !viewer->Create(frame, -1)) return Shown();
  frame->GetSizer()->Add(viewer, 1, wxEXPAND);
  viewer->Load(name, stream, std::move(model), nullptr);
  viewer->CreateKeyBar();
  frame->Layout();
  const double t2 = now_ms();
  // The rows are drawn here and now.
  viewer->GetList()->Refresh();
  viewer->GetList()->Update();
  const double t3 = now_ms();
  shown.viewer = viewer;
  shown.ms = t3 - t0;
  shown.modelMs = t1 - t0;
  shown.windowMs = t2 - t1;
  shown.paintMs = t3 - t2;
  return shown;
}

double spread(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end()) -
         *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!pvx_bench::ensure_display(argv)) return 1;
  const std::string path = std::string(argv[1]) + "/table-1m.csv";
  if (!make_csv(path)) {
    perror("creating the file");
    return 1;
  }
  if (!pvx_bench::start_toolkit(argv[0])) return 1;
  wxOrviskModule* module = pvx_bench::start_module();
  // The lists' copy menu.
  wxXmlResource::Get()->InitAllHandlers();
  wxXmlResource::Get()->Load(PVX_SOURCE_DIR "/resources/xrc/listmenus.xrc");
  csv_set_list_separator(',');
  auto* manager = new wxDocManager;
  RegisterTableDocTemplates(manager);
  wxFrame* frame = pvx_bench::new_frame(wxSize(1000, 800));
  frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  frame->Show();

  const char* wc_argv[] = {"wc", "-l", path.c_str(), nullptr};
  run_quiet(wc_argv);
  // The index alone, for the account of the first paint.
  double indexMs = 1e18;
  for (int round = 0; round < 3; ++round) {
    wxFileInputStream in(path);
    vfs_io_callbacks io{};
    FillInputStreamIoCallbacks(&io);
    const double t0 = now_ms();
    CsvTable* table =
        csv_open(static_cast<wxInputStream*>(&in), &io, ',', InputStreamHostDescriptor(in));
    indexMs = std::min(indexMs, now_ms() - t0);
    csv_close(table);
  }
  printf("bench_table_viewer: indexing the rows alone: %.1f ms\n", indexMs);
  // Five rounds, each ours then wc on the same (cached) file; the medians
  // compared, the spread of each side printed beside them.
  const int kRounds = 5;
  std::vector<double> ours, theirs, model, window, paint;
  const long before = pvx_bench::anon_kib();
  long held = 0;
  Shown shown;
  for (int round = 0; round < kRounds; ++round) {
    if (shown.viewer) {
      shown.viewer->Destroy();
      wxTheApp->ProcessPendingEvents();
    }
    shown = open_and_paint(frame, path);
    if (!shown.viewer) return 1;
    ours.push_back(shown.ms);
    model.push_back(shown.modelMs);
    window.push_back(shown.windowMs);
    paint.push_back(shown.paintMs);
    held = pvx_bench::anon_kib() - before;
    const double t0 = now_ms();
    if (!run_quiet(wc_argv)) return 1;
    theirs.push_back(now_ms() - t0);
  }
  pvx_bench::note_own_start("bench_table_viewer");
  pvx_bench::print_comparison(
      "bench_table_viewer", "a 1,000,000-row CSV file to its first painted rows (median of 5)",
      pvx_bench::median(ours), "wc -l", pvx_bench::median(theirs), pvx_bench::peer_start_ms("wc"),
      "wc counts the line ends; ours also checks every byte, counts the separators of each "
      "row, keeps the row offsets and builds and paints the window",
      1.5);
  printf(
      "bench_table_viewer:   spread: ours %.1f ms, wc %.1f ms; of ours: the model %.1f ms, "
      "the window %.1f ms, the first paint %.1f ms (medians)\n",
      spread(ours), spread(theirs), pvx_bench::median(model), pvx_bench::median(window),
      pvx_bench::median(paint));
  printf(
      "bench_table_viewer: memory per row after opening: %.1f bytes (its own memory grew by %ld "
      "KiB for %d rows)\n",
      held * 1024.0 / kRows, held, kRows);

  // The last viewer stays for the sort.
  const char* sort_argv[] = {"sort", "-t,", "-k3", "-n", "-o", "/dev/null", path.c_str(), nullptr};
  std::vector<double> sortOurs, sortTheirs;
  for (int round = 0; round < kRounds; ++round) {
    double t0 = now_ms();
    // Ascending each time: a new sorted model over the table.
    shown.viewer->GiveModelToLists();
    shown.viewer->GetList()->SortByColumn(2);
    shown.viewer->GetList()->Update();
    sortOurs.push_back(now_ms() - t0);
    t0 = now_ms();
    if (!run_quiet(sort_argv)) return 1;
    sortTheirs.push_back(now_ms() - t0);
  }
  pvx_bench::print_comparison(
      "bench_table_viewer", "sorting the 1,000,000 rows by the numeric third column (median of 5)",
      pvx_bench::median(sortOurs), "sort -t, -k3 -n", pvx_bench::median(sortTheirs),
      pvx_bench::peer_start_ms("sort"),
      "sort reads the file and writes the sorted lines; ours reads the column in one pass, "
      "orders the row numbers with ties broken by the first column, and paints the rows",
      1.5);
  printf("bench_table_viewer:   spread: ours %.1f ms, sort %.1f ms\n", spread(sortOurs),
         spread(sortTheirs));
  printf("bench_table_viewer: memory per row with the sorted rows: %.1f bytes\n",
         (pvx_bench::anon_kib() - before) * 1024.0 / kRows);
  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
  delete manager;
  delete module;
  wxEntryCleanup();
  return 0;
}
