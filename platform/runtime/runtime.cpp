#include "platform/runtime/runtime.h"

#include <algorithm>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <exception>
#include <stdexcept>

#include "platform/runtime/window.h"

#if defined(QV_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace ctx = boost::context;

namespace qv::rt {

namespace {
Runtime* g_current = nullptr;
ThreadStates* g_states = nullptr;

// Puts in force the state of the thread that runs from now on (nullptr: none runs).
void enterState(Thread* t) {
  if (g_states) g_states->enter(t ? t->state.get() : nullptr);
}

// The sanitizer must be told about every switch between the scheduler's stack and a fiber's,
// or it takes the other stack's frames for overflows.
struct SwitchNote {
  void* fake = nullptr;
  const void* bottom = nullptr;
  size_t size = 0;
};
inline void startSwitch([[maybe_unused]] void** fake, [[maybe_unused]] const void* bottom,
                        [[maybe_unused]] size_t size) {
#if defined(QV_ASAN)
  __sanitizer_start_switch_fiber(fake, bottom, size);
#endif
}
inline void finishSwitch([[maybe_unused]] void* fake, [[maybe_unused]] const void** bottom,
                         [[maybe_unused]] size_t* size) {
#if defined(QV_ASAN)
  __sanitizer_finish_switch_fiber(fake, bottom, size);
#endif
}

// Remembers where the fiber's stack lies, for the sanitizer notes. A freed stack is handed back
// clean: frames that never return (the fiber's own entry, frames a halt unwound past) leave the
// sanitizer's red-zone marks behind, and the next mapping at those addresses (a font cache, a
// heap arena) would read as a stack overflow wherever it touched them.
struct RecordingStack {
  ctx::protected_fixedsize_stack inner{kThreadStackBytes};
  ctx::stack_context* out;
  ctx::stack_context allocate() {
    ctx::stack_context sc = inner.allocate();
    *out = sc;
    return sc;
  }
  void deallocate(ctx::stack_context& sc) noexcept {
#if defined(QV_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(sc.sp) - sc.size, sc.size);
#endif
    inner.deallocate(sc);
  }
};
}  // namespace

struct Thread::Impl {
  std::function<void()> body;
  ctx::fiber fiber;  // the thread itself while it is suspended
  ctx::fiber back;   // the scheduler while the thread runs
  std::function<bool()> ready;
  bool started = false;
  ctx::stack_context stack{};
  SwitchNote schedulerStack;  // the stack the thread was resumed from
  void* fake = nullptr;
};

Thread::Thread() : impl(std::make_unique<Impl>()) {}
Thread::~Thread() = default;

bool MessageBox::press(int button) {
  if ((buttons & button) == 0 || answered()) return false;
  answer_ = button;
  return true;
}

void MessageBox::dismiss() {
  if (buttons & BUTTON_CANCEL) {
    press(BUTTON_CANCEL);
  } else if (buttons & BUTTON_NO) {
    press(BUTTON_NO);
  } else {
    for (int b = 1; b <= BUTTON_CANCEL; b <<= 1) {
      if (buttons & b) {
        press(b);
        return;
      }
    }
  }
}

std::vector<Popup::Item> Popup::parse(std::string_view text) {
  std::vector<Item> items;
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('|', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    Item item;
    if (piece.empty()) {
      start = end + 1;
      continue;
    }
    if (piece == "-") {
      item.separator = true;
      item.enabled = false;
    } else {
      if (!piece.empty() && piece.front() == '~') {
        item.enabled = false;
        piece.remove_prefix(1);
      }
      item.text = std::string(piece);
      item.number = ++number;
    }
    items.push_back(item);
    start = end + 1;
  }
  return items;
}

void Popup::choose(int n) {
  if (done_) return;
  done_ = true;
  choice_ = 0;
  for (const Item& i : items) {
    if (!i.separator && i.number == n && i.enabled) choice_ = n;
  }
}

Runtime::Runtime() : previous_(g_current) { g_current = this; }

Runtime::~Runtime() {
  // Threads still waiting are unwound as at a halt, so that their stacks release what they hold.
  if (!allEnded()) {
    halted_ = true;
    if (haltText_.empty()) haltText_ = "run-time ended";
    haltReported_ = true;
    finishHalt();
  }
  g_current = previous_;
}

Runtime& Runtime::current() {
  if (!g_current) throw std::logic_error("no run-time");
  return *g_current;
}
bool Runtime::exists() { return g_current != nullptr; }

void Runtime::setThreadStates(ThreadStates* states) { g_states = states; }

int Runtime::start(std::function<void()> proc, std::string name) {
  auto t = std::make_unique<Thread>();
  t->id = nextThreadId_++;
  t->name = std::move(name);
  t->impl->body = std::move(proc);
  // Started by a thread, as the frame starts its procedures: a state of its own. Started by the
  // program's own code outside every thread (MAIN at start-up, a test acting as the caller of a
  // procedure): that code's state, as if the procedure had been called directly.
  if (g_states && current_) t->state = g_states->make();
  if (halted_) t->done = true;
  threads_.push_back(std::move(t));
  return threads_.back()->id;
}

Thread* Runtime::thread(int id) const {
  // Ids grow with every start and dropping keeps the order, so the live threads stay sorted.
  auto it = std::lower_bound(threads_.begin(), threads_.end(), id,
                             [](const auto& t, int want) { return t->id < want; });
  return it != threads_.end() && (*it)->id == id ? it->get() : nullptr;
}

// Called between scheduling passes only: no thread's frame is on the stack then, and the fiber
// of an ended thread has already returned and had its stack freed.
void Runtime::dropEnded() {
  std::erase_if(threads_, [](const auto& t) { return t->done; });
}

bool Runtime::runnable(const Thread& t) const {
  if (t.done) return false;
  if (!t.impl->started) return true;
  if (halted_) return true;
  return t.impl->ready && t.impl->ready();
}

void Runtime::resume(Thread& t) {
  Thread* outer = current_;
  current_ = &t;
  Thread::Impl& im = *t.impl;
  if (!im.started) {
    im.started = true;
    im.fiber =
        ctx::fiber(std::allocator_arg, RecordingStack{{kThreadStackBytes}, &im.stack},
                   [this, &t](ctx::fiber&& sink) {
                     Thread::Impl& in = *t.impl;
                     finishSwitch(nullptr, &in.schedulerStack.bottom, &in.schedulerStack.size);
                     in.back = std::move(sink);
                     try {
                       if (!halted_) in.body();
                     } catch (const HaltUnwind&) {
                     } catch (const ctx::detail::forced_unwind&) {
                       throw;
                     } catch (const std::exception& e) {
                       if (!halted_) {
                         halted_ = true;
                         haltText_ = std::string("Unexpected error: ") + e.what();
                       }
                     }
                     // Windows the thread left open go with it.
                     while (!t.windows.empty()) t.windows.back()->close();
                     t.done = true;
                     in.body = nullptr;
                     startSwitch(nullptr, in.schedulerStack.bottom, in.schedulerStack.size);
                     return std::move(in.back);
                   });
  }
  void* fake = nullptr;
  const void* bottom = static_cast<const char*>(im.stack.sp) - im.stack.size;
  enterState(&t);
  startSwitch(&fake, bottom, im.stack.size);
  im.fiber = std::move(im.fiber).resume();
  finishSwitch(fake, nullptr, nullptr);
  current_ = outer;
  enterState(outer);
}

void Runtime::waitUntil(std::function<bool()> ready) {
  Thread* t = current_;
  if (!t) throw std::logic_error("a run-time wait outside a thread");
  if (halted_) throw HaltUnwind{};
  if (ready()) return;
  Thread::Impl& im = *t->impl;
  im.ready = std::move(ready);
  Thread* self = t;
  startSwitch(&im.fake, im.schedulerStack.bottom, im.schedulerStack.size);
  im.back = std::move(im.back).resume();
  finishSwitch(im.fake, &im.schedulerStack.bottom, &im.schedulerStack.size);
  current_ = self;
  im.ready = nullptr;
  if (halted_) throw HaltUnwind{};
}

bool Runtime::runUntilIdle() {
  if (current_) throw std::logic_error("runUntilIdle called from a thread");
  bool any = false;
  for (;;) {
    bool progressed = false;
    for (size_t i = 0; i < threads_.size(); ++i) {
      Thread& t = *threads_[i];
      if (runnable(t)) {
        resume(t);
        progressed = any = true;
      }
    }
    dropEnded();
    if (!progressed) {
      if (halted_) {
        finishHalt();
        dropEnded();
        return any;
      }
      checkFrameClose();
      bool again = false;
      for (auto& t : threads_) again = again || runnable(*t);
      if (!again) break;
    }
  }
  return any;
}

void Runtime::finishHalt() {
  // Every thread unwinds from the point where it waits; one never started just ends.
  for (bool more = true; more;) {
    more = false;
    for (size_t i = 0; i < threads_.size(); ++i) {
      Thread& t = *threads_[i];
      if (t.done) continue;
      if (!t.impl->started) {
        t.done = true;
        continue;
      }
      resume(t);
      more = true;
    }
  }
  if (!haltReported_) {
    haltReported_ = true;
    frontEnd_->halted(haltText_);
  }
}

bool Runtime::allEnded() const {
  return std::all_of(threads_.begin(), threads_.end(), [](const auto& t) { return t->done; });
}

void Runtime::halt(std::string text) {
  if (!halted_) {
    halted_ = true;
    haltText_ = std::move(text);
  }
  if (current_) throw HaltUnwind{};
  finishHalt();
  throw HaltUnwind{};
}

int Runtime::message(std::string text, std::string caption, Icon icon, int buttons,
                     int defaultButton) {
  Thread* t = current_;
  if (!t) throw std::logic_error("a message box outside a thread");
  MessageBox box;
  box.text = std::move(text);
  box.caption = std::move(caption);
  box.icon = icon;
  box.buttons = buttons ? buttons : BUTTON_OK;
  box.defaultButton = (box.buttons & defaultButton) ? defaultButton : 0;
  if (!box.defaultButton) {
    for (int b = 1; b <= BUTTON_CANCEL; b <<= 1) {
      if (box.buttons & b) {
        box.defaultButton = b;
        break;
      }
    }
  }
  box.window = t->top();
  box.thread = t;
  t->messageBox = &box;
  frontEnd_->messageBoxOpened(box);
  struct Clear {
    Thread* t;
    ~Clear() { t->messageBox = nullptr; }
  } clear{t};
  waitUntil([&box] { return box.answered(); });
  return box.answer();
}

int Runtime::popup(std::string_view menuText) {
  Thread* t = current_;
  if (!t) throw std::logic_error("a popup menu outside a thread");
  Popup p;
  p.items = Popup::parse(menuText);
  p.thread = t;
  p.window = t->top();
  t->popup = &p;
  frontEnd_->popupOpened(p);
  struct Clear {
    Thread* t;
    ~Clear() { t->popup = nullptr; }
  } clear{t};
  waitUntil([&p] { return p.chosen(); });
  return p.choice();
}

void Runtime::setWaitCursor(bool on) {
  bool before = waitCursor();
  waitCursor_ = on ? 1 : 0;
  if (before != waitCursor()) frontEnd_->cursorChanged(waitCursor());
}

std::vector<MessageBox*> Runtime::messageBoxes() const {
  std::vector<MessageBox*> out;
  for (const auto& t : threads_) {
    if (t->messageBox && !t->messageBox->answered()) out.push_back(t->messageBox);
  }
  for (const auto& n : notices_) {
    if (!n->answered()) out.push_back(n.get());
  }
  return out;
}

Popup* Runtime::pendingPopup() const {
  for (const auto& t : threads_) {
    if (t->popup && !t->popup->chosen()) return t->popup;
  }
  return nullptr;
}

void Runtime::noteStatus(std::string text) {
  statusNote_ = std::move(text);
  frontEnd_->statusNoted(statusNote_);
}

MessageBox& Runtime::notice(Window& w, std::string text, std::string caption) {
  std::erase_if(notices_, [](const auto& n) { return n->answered(); });
  auto box = std::make_unique<MessageBox>();
  box->text = std::move(text);
  box->caption = std::move(caption);
  box->icon = Icon::Exclamation;
  box->window = &w;
  notices_.push_back(std::move(box));
  frontEnd_->messageBoxOpened(*notices_.back());
  return *notices_.back();
}

void Runtime::windowOpened(Window& w) {
  windows_.push_back(&w);
  Window* before = active_;
  active_ = &w;
  frontEnd_->windowOpened(w);
  if (before != active_) frontEnd_->activeChanged(active_);
}

void Runtime::windowClosed(Window& w) {
  std::erase(windows_, &w);
  std::erase_if(notices_, [&w](const auto& n) { return n->window == &w; });
  if (closingFrame_ == &w) closingFrame_ = nullptr;
  if (closingFrame_ && !halted_) {
    if (Thread* t = w.thread(); t && t->top() && t->askedToClose && !t->refusedClose)
      t->top()->post(EVENT_CLOSEDOWN);
  }
  frontEnd_->windowClosed(w);
  if (active_ == &w) {
    active_ = nullptr;
    // The window below on the same thread comes back first; otherwise the newest window.
    Window* next = nullptr;
    if (Thread* t = w.thread(); t && t->top()) next = t->top();
    if (!next && !windows_.empty()) next = windows_.back();
    if (next) {
      if (next->thread() && next->thread()->top()) next = next->thread()->top();
      active_ = next;
      if (!halted_) next->post(EVENT_GAINFOCUS);
    }
    frontEnd_->activeChanged(active_);
  } else if (Thread* t = w.thread(); t && t->top() && !halted_) {
    // A child of a thread that is not in front closed: its parent is active again for that thread.
    t->top()->post(EVENT_GAINFOCUS);
  }
}

void Runtime::activate(Window& w) {
  Window* target = &w;
  if (Thread* t = w.thread(); t && t->top()) target = t->top();
  if (target == active_) return;
  active_ = target;
  target->post(EVENT_GAINFOCUS);
  frontEnd_->activeChanged(active_);
}

// Close down goes to the window in front on each thread; the windows under it are asked as each
// one above closes. A window that refuses (a form whose user chose to stay) so keeps the
// windows under it out of the close down too, and they stay as they were.
void Runtime::closeDown(Window& frame) {
  closingFrame_ = &frame;
  for (const auto& t : threads_) {
    t->askedToClose = t.get() != frame.thread() && t->top();
    t->refusedClose = false;
    if (t->askedToClose) t->top()->post(EVENT_CLOSEDOWN);
  }
}

void Runtime::checkFrameClose() {
  if (!closingFrame_) return;
  Window* frame = closingFrame_;
  bool othersOpen = false;
  for (Window* w : windows_) {
    if (w->thread() != frame->thread()) othersOpen = true;
  }
  if (!othersOpen) {
    closingFrame_ = nullptr;
    frame->post(EVENT_CLOSEWINDOW);
    return;
  }
  // Everyone has had the chance to close; a window still open refused, so the frame stays. A
  // thread still asking its user (save the changes?) has not answered yet. One that has
  // answered and still shows its window refused: whatever closes on it later (the form saved
  // afterwards) is no longer part of this close down.
  bool pending = false;
  for (const auto& t : threads_) {
    bool asking =
        (t->messageBox && !t->messageBox->answered()) || (t->popup && !t->popup->chosen());
    bool busy = false;
    for (Window* w : t->windows) busy = busy || w->hasPendingEvents();
    if (t->askedToClose && t->top() && !asking && !busy) t->refusedClose = true;
    pending = pending || asking || busy;
  }
  for (Window* w : windows_) pending = pending || w->hasPendingEvents();
  if (!pending) closingFrame_ = nullptr;
}

void Runtime::tick(long long now) {
  for (Window* w : windows_) w->timerTick(now);
}

}  // namespace qv::rt
