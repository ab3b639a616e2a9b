#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/events.h"
#include "platform/runtime/window_desc.h"

// The cooperative run-time: threads are stackful fibers scheduled on the one GUI thread. A
// thread gives up control only while it waits (for its window's next event, a message box, a
// popup menu); the front-end then draws the model and turns user input into events, and calls
// runUntilIdle() to let the waiting threads go on. There is no nested event loop anywhere: a
// blocking call is a fiber switch that the front-end answers later.

namespace qv::rt {

// Enough for 64-bit code with deep call chains (form -> lookup browse -> form); one place.
constexpr std::size_t kThreadStackBytes = 256 * 1024;

class Window;
class MessageBox;
class Popup;
struct Thread;

// Thrown inside every thread when the program halts; never caught by procedures.
struct HaltUnwind {};

// What a layer above keeps for each thread of its own (the record buffers): make() gives a new
// thread its state, enter() puts a thread's state in force whenever the thread runs, and
// enter(nullptr) the program's own whenever no thread runs. Entering is all a switch costs.
class ThreadStates {
 public:
  virtual ~ThreadStates() = default;
  virtual std::shared_ptr<void> make() = 0;
  virtual void enter(void* state) = 0;
};

// What the run-time tells the front-end that draws it.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual void windowOpened(Window&) {}
  virtual void windowClosed(Window&) {}
  virtual void windowChanged(Window&) {}
  virtual void activeChanged(Window*) {}
  virtual void messageBoxOpened(MessageBox&) {}
  virtual void popupOpened(Popup&) {}
  virtual void cursorChanged(bool /*wait*/) {}
  virtual void halted(const std::string& /*text*/) {}
  virtual void standardAction(StdAction, Window&) {}
  virtual void statusNoted(const std::string& /*text*/) {}
};

// A message box: shown by the front-end, answered by the user. One that a thread waits for
// blocks that thread; an input notice (a value a picture refused) belongs to a window only and
// blocks input to it until answered.
class MessageBox {
 public:
  std::string text, caption;
  Icon icon = Icon::None;
  int buttons = BUTTON_OK;
  int defaultButton = BUTTON_OK;
  Window* window = nullptr;  // the window it stands over, if any
  Thread* thread = nullptr;  // the thread that waits for it, if any

  int answer() const { return answer_; }
  bool answered() const { return answer_ != 0; }
  // The user presses a button; false when the box has no such button.
  bool press(int button);
  // The close box or Esc: Cancel when the box has it, else No, else the only button.
  void dismiss();

 private:
  friend class Runtime;
  int answer_ = 0;
};

// A popup menu built from a text such as "&Insert|~&Change|-|&Select": "|" separates items,
// "~" in front shows an item disabled, "-" is a separator that takes no number.
class Popup {
 public:
  struct Item {
    std::string text;
    bool enabled = true;
    bool separator = false;
    int number = 0;  // 1-based, separators excluded
  };
  std::vector<Item> items;
  Thread* thread = nullptr;
  Window* window = nullptr;

  static std::vector<Item> parse(std::string_view text);
  // The user picks item n (0: clicked away). A disabled or unknown item counts as no choice.
  void choose(int n);
  bool chosen() const { return done_; }
  int choice() const { return choice_; }

 private:
  bool done_ = false;
  int choice_ = 0;
};

struct Thread {
  int id = 0;
  std::string name;
  int keyCode = 0;               // the last key or mouse code delivered to this thread
  std::string keyChar;           // its character, for keys that type one
  std::vector<Window*> windows;  // open windows, the top one takes input
  MessageBox* messageBox = nullptr;
  Popup* popup = nullptr;
  bool done = false;
  // While the frame closes: the thread's windows were asked to close, and its window in front
  // stayed open once its user had answered (so the windows under it are not asked any more).
  bool askedToClose = false;
  bool refusedClose = false;
  std::shared_ptr<void> state;  // its own (ThreadStates), or none: the program's
  Window* top() const { return windows.empty() ? nullptr : windows.back(); }

  struct Impl;
  std::unique_ptr<Impl> impl;
  Thread();
  ~Thread();
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The run-time of this process (the last one constructed and not yet destroyed).
  static Runtime& current();
  static bool exists();
  // The per-thread states of every run-time from now on (nullptr: none). Threads started before
  // keep what they had.
  static void setThreadStates(ThreadStates* states);

  // Starts proc on a new thread and returns its id at once; it first runs when the caller waits. A
  // thread started by a thread has a state of its own (ThreadStates); one started outside every
  // thread shares the state of the program's own code.
  int start(std::function<void()> proc, std::string name = {});
  // Lets every thread that can go on run until all of them wait; true if any ran.
  bool runUntilIdle();
  bool allEnded() const;
  Thread* currentThread() const { return current_; }
  // The threads not yet dropped, oldest first. A thread that has ended (its procedure returned,
  // its windows closed) is dropped and its stack freed once the scheduling pass that ran it is
  // over, so a pass costs what the live threads cost however many have come and gone. A Thread&
  // is therefore good only until the next runUntilIdle(); keep the id and look it up instead.
  const std::vector<std::unique_ptr<Thread>>& threads() const { return threads_; }
  // The thread with this id, or nullptr once it has ended and been dropped.
  Thread* thread(int id) const;
  // Every thread ever started, the dropped ones too; ids run from 1 to this.
  int threadsStarted() const { return nextThreadId_ - 1; }

  // Ends every thread at once with a text. Called on a thread it does not return.
  [[noreturn]] void halt(std::string text);
  bool halted() const { return halted_; }
  const std::string& haltText() const { return haltText_; }

  // Blocking services for threads.
  int message(std::string text, std::string caption, Icon icon, int buttons, int defaultButton);
  int popup(std::string_view menuText);
  void setWaitCursor(bool on);
  bool waitCursor() const { return waitCursor_ > 0; }
  // Waits until ready() holds; the thread is resumed by runUntilIdle() once it does.
  void waitUntil(std::function<bool()> ready);

  // The model, for front-ends.
  void setFrontEnd(FrontEnd* fe) { frontEnd_ = fe ? fe : &defaultFrontEnd_; }
  FrontEnd& frontEnd() { return *frontEnd_; }
  const std::vector<Window*>& windows() const { return windows_; }
  std::vector<MessageBox*> messageBoxes() const;
  Popup* pendingPopup() const;
  Window* activeWindow() const { return active_; }
  // The user brings a window to the front (it goes to the top window of its thread).
  void activate(Window& w);
  // A line of the program's own for the frame's status line, where no box would be asked for
  // (a report that found nothing to print); the front-end shows it until the user acts again.
  void noteStatus(std::string text);
  const std::string& statusNote() const { return statusNote_; }
  // Shows an input notice over a window (no thread waits for it).
  MessageBox& notice(Window& w, std::string text, std::string caption);
  // Closing the application: close down goes to every window of every other thread; the
  // frame's own thread gets close window once the others have ended, and none if one refused.
  void closeDown(Window& frame);
  // Timers: queues a timer event for every window whose interval has passed since its last
  // one (now in hundredths of a second of any steady clock), once its thread waits.
  void tick(long long nowHundredths);

  // Window bookkeeping (used by Window).
  void windowOpened(Window& w);
  void windowClosed(Window& w);

 private:
  void resume(Thread& t);
  void finishHalt();
  bool runnable(const Thread& t) const;
  void dropEnded();
  void checkFrameClose();

  std::vector<std::unique_ptr<Thread>> threads_;
  std::vector<Window*> windows_;
  std::vector<std::unique_ptr<MessageBox>> notices_;
  Thread* current_ = nullptr;
  Window* active_ = nullptr;
  FrontEnd defaultFrontEnd_;
  FrontEnd* frontEnd_ = &defaultFrontEnd_;
  int nextThreadId_ = 1;
  int waitCursor_ = 0;
  bool halted_ = false;
  bool haltReported_ = false;
  std::string haltText_;
  std::string statusNote_;
  Window* closingFrame_ = nullptr;
  Runtime* previous_ = nullptr;
};

}  // namespace qv::rt
