// One run of a file operation: the engines of the file-system library work on
// a thread of their own, and everything the user sees or answers happens on
// the main thread. The worker publishes its progress in counters that the
// dialog reads at most ten times a second; a question (overwrite, an error,
// a delete confirmation) is handed to the main thread, and the worker waits
// for the answer. Cancel pauses the worker at its next step until the user
// has answered "Do you really want to cancel ?".
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class wxEventLoopBase;

// What the dialog shows of the run, read under the lock.
struct FileOpProgress {
  std::wstring source;
  std::wstring target;
  uint64_t fileSize = 0;
  uint64_t fileDone = 0;
  uint64_t done = 0;    // bytes, or entries of a delete
  unsigned serial = 0;  // changes with every new file
};

// The side of a run that both threads touch.
class CFileOpRun {
 public:
  CFileOpRun() = default;
  ~CFileOpRun();
  CFileOpRun(const CFileOpRun&) = delete;
  CFileOpRun& operator=(const CFileOpRun&) = delete;

  // ---- the worker's side ----
  // A new file: its display names and size (the file gauge starts again).
  void StartFile(const std::wstring& source, const std::wstring& target, uint64_t size);
  // Bytes of the current file copied (the engine's running count) and the
  // chunk added to the run's total; false once the run was cancelled.
  bool Advance(uint64_t chunk, uint64_t fileDone);
  // Adds to the total without a file (a skipped file, a deleted entry).
  bool AddDone(uint64_t amount);
  // Whether the run goes on; waits while the cancel question is open.
  bool KeepGoing();
  // Runs the function on the main thread and waits for its answer. A run
  // that has been cancelled answers `whenCancelled` without asking.
  int Ask(const std::function<int()>& onMain, int whenCancelled);
  void Stop() { m_running = false; }

  // ---- the main thread's side ----
  // Starts the body on the worker thread and runs a nested event loop until
  // it has ended; poll is called at least every 100 ms and whenever the
  // worker has something for the main thread. `meanwhile` runs on the main
  // thread once the worker has started, before the loop (the dialog's
  // switch to its progress view): the work need not wait for the window's
  // layout and painting.
  void Run(const std::function<void()>& body, const std::function<void()>& poll,
           const std::function<void()>& meanwhile = nullptr);
  // Runs the question the worker is waiting for, if any; true when there
  // was one.
  bool AnswerPending();
  // Holds the worker at its next step (the cancel question is open), then
  // lets it go on, cancelled or not.
  void Pause();
  void Resume(bool cancelled);
  // The program is ending: the run stops at the worker's next step. A
  // question not yet shown is answered as by Cancel at once; one on the
  // screen gets that answer when its window closes, so that the worker never
  // goes on while the question still reads what it handed over.
  void Cancel();
  // Whether a window over the run waits for the user: a question of the
  // worker, or whether to cancel.
  bool ShowsQuestion();
  // Calls the function once no run is going on any more: at once when none
  // is, otherwise from the event queue after the last run's loop has ended
  // and its worker has been joined (main thread).
  static void WhenNoneRuns(std::function<void()> then);
  bool IsRunning() const { return m_running; }
  bool IsFinished() const { return m_finished; }
  FileOpProgress Snapshot();
  // The worker's wake-up, taken on the main thread.
  void OnWake();
  // The run whose worker is going on, or null (any thread).
  static CFileOpRun* Active();

 private:
  void Wake();

  std::mutex m_lock;
  std::condition_variable m_changed;
  FileOpProgress m_progress;
  std::atomic<bool> m_running{true};
  std::atomic<bool> m_finished{false};
  bool m_paused = false;
  // The question waiting for the main thread.
  const std::function<int()>* m_question = nullptr;
  int m_answer = 0;
  bool m_answered = false;
  bool m_asking = false;  // the main thread is showing the question
  std::thread m_thread;
  wxEventLoopBase* m_loop = nullptr;
  std::atomic<bool> m_wakePosted{false};
  std::function<void()> m_poll;
};
