/*
 * Gives each owner a slot number and a serial, and each space a table of states indexed by slot.
 * The header's lookup falls into make() when a space has no entry for the slot or one with another
 * serial.
 */
#include "platform/files/record_space.h"

namespace qv::files {
namespace {

struct Slots {
  std::vector<size_t> free;
  size_t next = 0;
  uint64_t serial = 0;
};

Slots& slots() {
  static Slots s;
  return s;
}

}  // namespace

SlotOwner::SlotOwner() {
  Slots& s = slots();
  if (s.free.empty()) {
    slot_ = s.next++;
  } else {
    slot_ = s.free.back();
    s.free.pop_back();
  }
  // Counting starts at 1, so the serial 0 of an entry that resize() has just added matches no
  // owner.
  serial_ = ++s.serial;
}

SlotOwner::~SlotOwner() { slots().free.push_back(slot_); }

constinit RecordSpace* RecordSpace::active_ = nullptr;

RecordSpace::~RecordSpace() {
  if (active_ == this) active_ = nullptr;
}

RecordSpace& RecordSpace::program() {
  // Never destroyed: files that outlive everything else may still reach it as the program ends.
  static RecordSpace* space = new RecordSpace;
  return *space;
}

void RecordSpace::enter(RecordSpace* space) { active_ = space; }

// Replacing the entry's state destroys the one a former owner of the slot left here.
SlotState& RecordSpace::make(const SlotOwner& owner) {
  if (owner.slot() >= entries_.size()) entries_.resize(owner.slot() + 1);
  Entry& e = entries_[owner.slot()];
  e.state = owner.makeState(*this);
  e.serial = owner.serial();
  return *e.state;
}

}  // namespace qv::files
