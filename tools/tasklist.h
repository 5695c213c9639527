// The task list: the machine's processes, each with its top window's title
// (its file name when it has none) and its program, sorted by title; the
// selected one can be closed (SIGTERM) or killed (SIGKILL) after a question,
// its program file's properties shown, the list read again, and the
// desktop's system monitor started.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/infolist.h"
#include "tools/processes.h"

class wxWindow;

struct TaskRecord {
  wxString path;
  wxString title;
  ProcessIdentity identity;
};
typedef std::vector<TaskRecord> TaskArray;

// Fills the (emptied) array from the processes and their windows' titles,
// sorted by title regardless of case; the number of processes read.
size_t FillTaskArray(TaskArray& tasks);
// The same from given processes and titles.
size_t FillTaskArray(TaskArray& tasks, const std::vector<ProcessEntry>& processes,
                     const std::map<pid_t, std::string>& titles);

class CTasksDialog : public CInfoDialog {
 public:
  CTasksDialog();

  bool Create(wxWindow* parent);
  void RefreshList();
  // The selected row, -1 without one; its path when asked for.
  int GetSelectedIndex(wxString* path) const;
  // Asks, then sends the signal to the selected row's process; verb names
  // the act in the question and in a failure's message.
  void SignalSelected(int signal, const wxString& verb);
  void ShowSelectedProperties();
  wxString GetItemText(long item, long column) const override;
  const TaskArray& GetTasks() const { return m_tasks; }

 private:
  void OnMore(wxCommandEvent& event);
  void OnProperties(wxCommandEvent& event);
  void OnRefresh(wxCommandEvent& event);
  void OnClose(wxCommandEvent& event);
  void OnKill(wxCommandEvent& event);
  void OnUpdateSelection(wxUpdateUIEvent& event);
  void OnActivated(wxListEvent& event);

  TaskArray m_tasks;
};

void ShowTaskList(wxWindow* parent);
