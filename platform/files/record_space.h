#pragma once

// Record buffers belong to a thread of the program. Each run-time thread works on a record of its
// own for every data file, together with what the driver keeps about that record (the current
// record, its watch, the place sequential reading has reached, the file's last error), so that
// two windows on one file never see or save each other's record. A procedure called directly runs
// on its caller's thread and so shares its caller's records.
//
// A RecordSpace holds all of that for one thread. The run-time puts the space of the thread that
// runs in force on every switch: one pointer, whatever the number of files or windows; nothing is
// copied. Outside any thread the program's own space is in force. What a space holds for an owner
// (a data file, or a PerThread value) is made on first use, zeroed: a new thread starts with
// blank records. The program's own space works on the records the files were made with, so that
// code outside the run-time's threads reads and writes them as it always did.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace qv::files {

// What a space keeps for one owner.
class SlotState {
 public:
  virtual ~SlotState() = default;
};

// Something that keeps state per thread. Owners may come and go (tests make files of their own);
// the slot of one that has gone is given to the next, and its serial, never reused, tells a space
// that what it holds there belonged to the old owner.
class SlotOwner {
 public:
  SlotOwner();
  virtual ~SlotOwner();
  SlotOwner(const SlotOwner&) = delete;
  SlotOwner& operator=(const SlotOwner&) = delete;

  size_t slot() const { return slot_; }
  uint64_t serial() const { return serial_; }
  // A fresh state for a space that has none for this owner yet.
  virtual std::unique_ptr<SlotState> makeState(const class RecordSpace& space) const = 0;

 private:
  size_t slot_;
  uint64_t serial_;
};

class RecordSpace {
 public:
  RecordSpace() = default;
  ~RecordSpace();
  RecordSpace(const RecordSpace&) = delete;
  RecordSpace& operator=(const RecordSpace&) = delete;

  // The space in force.
  static RecordSpace& active() { return active_ ? *active_ : program(); }
  // Puts a space in force; nullptr puts the program's own back.
  static void enter(RecordSpace* space);
  // The program's own space, in force outside every thread.
  static RecordSpace& program();

  // This space's state for the owner, made on first use.
  SlotState& state(const SlotOwner& owner) {
    if (owner.slot() < entries_.size()) {
      Entry& e = entries_[owner.slot()];
      if (e.serial == owner.serial()) return *e.state;
    }
    return make(owner);
  }

 private:
  struct Entry {
    uint64_t serial = 0;
    std::unique_ptr<SlotState> state;
  };
  SlotState& make(const SlotOwner& owner);

  std::vector<Entry> entries_;
  static constinit RecordSpace* active_;
};

// A value of its own for every thread, zero when the thread starts, for state that goes with the
// records a thread has read (the key values a form found, say).
template <class T>
class PerThread final : public SlotOwner {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "a per-thread value starts as zero bytes");

 public:
  T& get() const { return static_cast<Holder&>(RecordSpace::active().state(*this)).value; }
  T* operator->() const { return &get(); }

  std::unique_ptr<SlotState> makeState(const RecordSpace&) const override {
    return std::make_unique<Holder>();
  }

 private:
  struct Holder final : SlotState {
    T value{};
  };
};

}  // namespace qv::files
