#include "fileops/oprun.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

namespace {
// The run whose nested loop is running (runs do not nest); set and cleared
// on the main thread, read by workers too.
std::atomic<CFileOpRun*> g_activeRun{nullptr};
// What waits for the end of the runs (main thread only).
std::function<void()> g_afterRuns;
}  // namespace

CFileOpRun::~CFileOpRun() {
  if (m_thread.joinable()) {
    Resume(true);
    m_thread.join();
  }
}

void CFileOpRun::StartFile(const std::wstring& source, const std::wstring& target, uint64_t size) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_progress.source = source;
  m_progress.target = target;
  m_progress.fileSize = size;
  m_progress.fileDone = 0;
  m_progress.serial++;
}

bool CFileOpRun::Advance(uint64_t chunk, uint64_t fileDone) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress.done += chunk;
    m_progress.fileDone = fileDone;
  }
  return KeepGoing();
}

bool CFileOpRun::AddDone(uint64_t amount) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress.done += amount;
  }
  return KeepGoing();
}

bool CFileOpRun::KeepGoing() {
  if (!m_running) return false;
  std::unique_lock<std::mutex> hold(m_lock);
  if (m_paused) m_changed.wait(hold, [this] { return !m_paused; });
  return m_running;
}

int CFileOpRun::Ask(const std::function<int()>& onMain, int whenCancelled) {
  if (!KeepGoing()) return whenCancelled;
  std::unique_lock<std::mutex> hold(m_lock);
  m_question = &onMain;
  m_answered = false;
  hold.unlock();
  Wake();
  hold.lock();
  m_changed.wait(hold, [this] { return m_answered; });
  m_question = nullptr;
  return m_answer;
}

void CFileOpRun::Wake() {
  // One wake-up in flight is enough: the poll looks at everything.
  if (m_wakePosted.exchange(true)) return;
  // The queued call names no run: one that has ended meanwhile is not
  // reached.
  if (wxTheApp)
    wxTheApp->CallAfter([] {
      if (CFileOpRun* run = g_activeRun.load()) run->OnWake();
    });
}

CFileOpRun* CFileOpRun::Active() { return g_activeRun.load(); }

void CFileOpRun::OnWake() {
  m_wakePosted = false;
  if (m_poll) m_poll();
}

bool CFileOpRun::AnswerPending() {
  std::unique_lock<std::mutex> hold(m_lock);
  if (!m_question || m_answered) return false;
  const std::function<int()>* question = m_question;
  // A run cancelled meanwhile asks nothing more: the answer is Cancel.
  int answer = 0;
  if (m_running) {
    m_asking = true;
    hold.unlock();
    answer = (*question)();
    hold.lock();
    m_asking = false;
  }
  m_answer = m_running ? answer : 0;
  m_answered = true;
  m_changed.notify_all();
  return true;
}

void CFileOpRun::Pause() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_paused = true;
}

void CFileOpRun::Resume(bool cancelled) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (cancelled) m_running = false;
  m_paused = false;
  // A question still waiting is answered as by Cancel.
  if (cancelled && m_question && !m_answered && !m_asking) {
    m_answer = 0;
    m_answered = true;
  }
  m_changed.notify_all();
}

void CFileOpRun::Cancel() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_running = false;
  m_paused = false;
  if (m_question && !m_answered && !m_asking) {
    m_answer = 0;
    m_answered = true;
  }
  m_changed.notify_all();
}

bool CFileOpRun::ShowsQuestion() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_asking || m_paused;
}

void CFileOpRun::WhenNoneRuns(std::function<void()> then) {
  if (!g_activeRun.load()) {
    then();
    return;
  }
  g_afterRuns = std::move(then);
}

FileOpProgress CFileOpRun::Snapshot() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_progress;
}

void CFileOpRun::Run(const std::function<void()>& body, const std::function<void()>& poll,
                     const std::function<void()>& meanwhile) {
  m_poll = [this, poll] {
    poll();
    // Only from the run's own loop: inside a question's modal loop the
    // next tick comes back once it has closed.
    if (m_finished && m_loop && wxEventLoopBase::GetActive() == m_loop) m_loop->Exit();
  };
  wxGUIEventLoop loop;
  m_loop = &loop;
  CFileOpRun* outer = g_activeRun.exchange(this);
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_poll(); });
  m_thread = std::thread([this, body] {
    body();
    m_finished = true;
    m_wakePosted = false;
    Wake();
  });
  // Nothing here runs the event queue: what the worker hands over waits for
  // the loop.
  if (meanwhile) meanwhile();
  timer.Start(100);
  // The worker may have ended before the loop runs: its wake-up is queued
  // and exits the loop from inside.
  loop.Run();
  timer.Stop();
  m_thread.join();
  m_loop = nullptr;
  g_activeRun = outer;
  m_poll = nullptr;
  // The run's stack unwinds before what waited for it goes on: the
  // dialog and the folders it used are still in use up to there.
  if (!outer && g_afterRuns && wxTheApp) {
    std::function<void()> then = std::move(g_afterRuns);
    g_afterRuns = nullptr;
    wxTheApp->CallAfter(then);
  }
}
