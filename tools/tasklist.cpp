/*
 * Lists the running processes by title and signals the selected one after a question. RefreshList
 * rebuilds m_tasks from the process table and the window titles, and GetItemText answers the
 * list's cells from it, so a row number is an index into m_tasks and holds only until the next
 * refresh. Signals go by the identity stored in the record, not by the row or the bare process
 * number. Properties opens the program file's folder and shows the file's dialog without applying
 * any edits.
 */
#include "tools/tasklist.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/listctrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/artprovider.h"
#include "core/coreutils.h"
#include "core/externalprogs.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/services.h"
#include "helpers/contextmenu.h"
#include "helpers/listctrlhelpers.h"
#include "helpers/listhelpers.h"
#include "helpers/listtreecmds.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"
#include "tools/topwindows.h"

// Joins processes and titles by process number, replacing what tasks held. Titles of processes
// that are not in the list are ignored.
size_t FillTaskArray(TaskArray& tasks, const std::vector<ProcessEntry>& processes,
                     const std::map<pid_t, std::string>& titles) {
  tasks.clear();
  tasks.reserve(processes.size());
  for (const ProcessEntry& process : processes) {
    TaskRecord task;
    task.path = wxString::FromUTF8(process.path);
    task.identity = process.identity;
    const auto found = titles.find(process.identity.pid);
    if (found != titles.end()) task.title = wxString::FromUTF8(found->second);
    // Without a window (or a title) the program's file name stands for it.
    if (task.title.empty()) task.title = wxFileName(task.path).GetFullName();
    tasks.push_back(std::move(task));
  }
  // Sorting is stable and ignores case, so equal titles keep the order they came in: two shells
  // named "bash" stay in the order of their process numbers.
  std::stable_sort(tasks.begin(), tasks.end(), [](const TaskRecord& a, const TaskRecord& b) {
    return a.title.CmpNoCase(b.title) < 0;
  });
  return processes.size();
}

size_t FillTaskArray(TaskArray& tasks) {
  return FillTaskArray(tasks, ListProcesses(), ReadTopWindowTitles());
}

CTasksDialog::CTasksDialog() {
  // Set before Create runs: the base class is given no lines there, as the rows come from
  // GetItemText.
  m_virtual = true;
  // Button and context menu use the same ids, so each command has one handler for both.
  Bind(wxEVT_BUTTON, &CTasksDialog::OnMore, this, wxID_MORE);
  Bind(wxEVT_MENU, &CTasksDialog::OnMore, this, wxID_MORE);
  Bind(wxEVT_BUTTON, &CTasksDialog::OnProperties, this, wxID_PROPERTIES);
  Bind(wxEVT_MENU, &CTasksDialog::OnProperties, this, wxID_PROPERTIES);
  Bind(wxEVT_MENU, &CTasksDialog::OnRefresh, this, wxID_REFRESH);
  Bind(wxEVT_MENU, &CTasksDialog::OnClose, this, wxID_CLOSE);
  Bind(wxEVT_MENU, &CTasksDialog::OnKill, this, XRCID("kill"));
  // These commands need a row; refresh and "More" work without one and are left out.
  for (int id : {static_cast<int>(XRCID("kill")), static_cast<int>(wxID_CLOSE),
                 static_cast<int>(wxID_PROPERTIES)})
    Bind(wxEVT_UPDATE_UI, &CTasksDialog::OnUpdateSelection, this, id);
}

bool CTasksDialog::Create(wxWindow* parent) {
  if (!CInfoDialog::Create(parent, wxArrayString(), -1, 2)) return false;
  wxListView* list = m_panel->GetList();
  if (!list) return false;
  list->SetInitialSize(wxSize(400, 300));
  list->SetMinSize(wxSize(400, 300));
  // The task menu can be loaded only if the list is of the copying kind and has a handler; any
  // other list goes on without it.
  if (auto* copying = dynamic_cast<wxCopyListCtrl*>(list))
    if (wxCopyListCtrlHandler* handler = copying->GetCopyHandler())
      handler->GetContextMenu()->LoadMenu("popup_taskmenu");
  list->SetSingleStyle(wxLC_NO_HEADER, false);
  list->SetSingleStyle(wxLC_NO_SORT_HEADER, false);
  // One message holds both column titles, taken apart by token number.
  const wxString titles = GetMessageText(119);
  SetListColumnTitle(list, 0, GetStringToken(titles, 0));
  SetListColumnTitle(list, 1, GetStringToken(titles, 1));
  SetIcon(MakeArtIconEx("wxART_APP", "wxART_OTHER_C", wxDefaultSize, false));
  SetTitle(GetMessageText(258));
  // "More" starts the desktop's system monitor; without one it is not offered
  // (the system's stand-in for a task manager is "top", a terminal program
  // that would start without a terminal).
  if (wxWindow* more = FindWindow(wxID_MORE)) {
    // The same program number as in OnMore, so the button is judged by the program it would start.
    const wxString monitor = GetWellKnownProgramPath(5);
    more->Show(!monitor.empty() && wxFileName(monitor).GetFullName() != "top");
  }
  Layout();
  Fit();
  // Filled before the selection, since row 0 does not exist until the item count is set.
  RefreshList();
  SelectListItem(list, 0, true);
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CTasksDialog::OnActivated, this);
  return true;
}

void CTasksDialog::RefreshList() {
  FillTaskArray(m_tasks);
  if (wxListView* list = m_panel ? m_panel->GetList() : nullptr) {
    // The array is already new when the count changes, so cells asked for from here on match it.
    // The repaint is needed even when the count is the same, as the rows may hold other processes.
    list->SetItemCount(static_cast<long>(m_tasks.size()));
    list->Refresh(true);
  }
  wxDialog::Refresh(true);
}

// Negative when nothing is selected. The row is returned even if it lies beyond m_tasks, with path
// left untouched, so a caller that indexes the array must check the range itself.
int CTasksDialog::GetSelectedIndex(wxString* path) const {
  const int row = GetSelectedRow(nullptr);
  if (row >= 0 && path && static_cast<size_t>(row) < m_tasks.size()) *path = m_tasks[row].path;
  return row;
}

void CTasksDialog::SignalSelected(int signal, const wxString& verb) {
  const int row = GetSelectedIndex(nullptr);
  if (row < 0 || static_cast<size_t>(row) >= m_tasks.size()) return;
  // The row is copied: the list may be read again while the question is up.
  const TaskRecord task = m_tasks[row];
  if (MessageBoxPrintf(this, wxOK | wxCANCEL | wxICON_QUESTION, GetMessageText(231), verb,
                       task.path) != wxOK)
    return;
  // The identity holds number and start time. If process 4711 was listed with start time 1000 and
  // the number now belongs to one started at 9000, the answer is SIGNAL_GONE and the newcomer gets
  // nothing.
  switch (SignalListedProcess(task.identity, signal)) {
    // Sent does not mean ended: a process that is slow to act on SIGTERM, or ignores it, is still
    // there after the refresh.
    case SIGNAL_SENT: RefreshList(); break;
    case SIGNAL_GONE:
      MessageBoxPrintf(this, wxOK | wxICON_HAND,
                       _("%s (process %d) is no longer running: nothing was sent."), task.path,
                       static_cast<int>(task.identity.pid));
      RefreshList();
      break;
    // The process was not found to be gone, so the list is kept as it is.
    case SIGNAL_FAILED:
      MessageBoxPrintf(this, wxOK | wxICON_HAND, GetMessageText(315), verb, task.path);
      break;
  }
}

void CTasksDialog::ShowSelectedProperties() {
  wxString path;
  // A process whose exe link could not be read may have a bare name such as "bash" for its path;
  // there is no file to look up, and the command ends quietly.
  if (GetSelectedIndex(&path) < 0 || !wxIsAbsolutePath(path)) return;
  // The program file in the program's own properties dialog, opened on its
  // folder as a pane would.
  const wxFileName file(path);
  COVFileSystem folder;
  vfs_entry entry{};
  wxString remaining;
  {
    // The inner block ends the busy cursor before the properties dialog opens.
    wxBusyCursor busy;
    // The folder counts as opened only when no part of its path remains; then the file's entry is
    // read from it.
    if (!folder.OpenFromRoot(file.GetPath(), &remaining) || !remaining.empty() ||
        !folder.StatItem(file.GetFullName(), &entry)) {
      MessageBoxPrintf(this, wxOK | wxICON_HAND, GetMessageText(320), path);
      return;
    }
  }
  vfs_entry edited{};
  const bool stat = folder.UsesStatLayout() != 0;
  // The dialog writes its result into edited, which is only compared with entry. The folder's
  // layout decides which fields count: changing mode 0644 to 0755 in the stat layout brings the
  // message, while confirming without a change stays silent.
  if (Service<CFileOpServices>().ShowItemProperties(this, -1, entry, &folder, nullptr,
                                                    wxIconBundle(), &edited) &&
      (wcscmp(edited.name, entry.name) != 0 ||
       (stat ? edited.st.mode != entry.st.mode || edited.st.gid != entry.st.gid ||
                   edited.st.mtime != entry.st.mtime
             : edited.dos.attrib != entry.dos.attrib ||
                   edited.dos.time_write != entry.dos.time_write)))
    // The list shows processes: changing their files is a pane's work.
    MessageBoxPrintf(this, wxOK | wxICON_INFORMATION,
                     _("Nothing was changed: change %s from a pane of its folder."), path);
}

wxString CTasksDialog::GetItemText(long item, long column) const {
  // A row outside the present array gives an empty text instead of reading past its end.
  if (item < 0 || static_cast<size_t>(item) >= m_tasks.size()) return wxString();
  if (column == 0) return m_tasks[item].title;
  if (column == 1) return m_tasks[item].path;
  return wxString();
}

void CTasksDialog::OnMore(wxCommandEvent&) { RunWellKnownProgram(5, 0); }

void CTasksDialog::OnProperties(wxCommandEvent&) { ShowSelectedProperties(); }

void CTasksDialog::OnActivated(wxListEvent&) { ShowSelectedProperties(); }

void CTasksDialog::OnRefresh(wxCommandEvent&) { RefreshList(); }

// SIGTERM can be caught, so the program may save its work or refuse; SIGKILL below cannot be
// caught or ignored.
void CTasksDialog::OnClose(wxCommandEvent&) { SignalSelected(SIGTERM, GetMessageText(283)); }

void CTasksDialog::OnKill(wxCommandEvent&) { SignalSelected(SIGKILL, GetMessageText(284)); }

void CTasksDialog::OnUpdateSelection(wxUpdateUIEvent& event) {
  event.Enable(GetSelectedIndex(nullptr) != -1);
}

void ShowTaskList(wxWindow* parent) {
  CTasksDialog dialog;
  if (dialog.Create(parent)) dialog.ShowModal();
}
