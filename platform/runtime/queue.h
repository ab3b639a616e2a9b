#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace qv::rt {

// An in-memory list of fixed-size entries addressed by 1-based position, as the procedures'
// page queues and page-image queues use it. Reads of a position that does not exist fail
// (return false) and leave the buffer as it was.
template <class Entry>
class Queue {
 public:
  int records() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }

  void add(const Entry& e) { items_.push_back(e); }
  // Inserts before position pos (1-based); a position past the end appends.
  void add(const Entry& e, int pos) {
    if (pos < 1) pos = 1;
    if (pos > records()) {
      items_.push_back(e);
    } else {
      items_.insert(items_.begin() + (pos - 1), e);
    }
  }
  bool get(int pos, Entry& out) const {
    if (pos < 1 || pos > records()) return false;
    out = items_[static_cast<std::size_t>(pos - 1)];
    return true;
  }
  const Entry* at(int pos) const {
    if (pos < 1 || pos > records()) return nullptr;
    return &items_[static_cast<std::size_t>(pos - 1)];
  }
  bool put(int pos, const Entry& e) {
    if (pos < 1 || pos > records()) return false;
    items_[static_cast<std::size_t>(pos - 1)] = e;
    return true;
  }
  bool remove(int pos) {
    if (pos < 1 || pos > records()) return false;
    items_.erase(items_.begin() + (pos - 1));
    return true;
  }
  // The same as add, taking over e's storage.
  void add(Entry&& e) { items_.push_back(std::move(e)); }
  void add(Entry&& e, int pos) {
    if (pos < 1) pos = 1;
    if (pos > records()) {
      items_.push_back(std::move(e));
    } else {
      items_.insert(items_.begin() + (pos - 1), std::move(e));
    }
  }
  // Removes the entry at pos into out, storage and all, so that a caller that builds entries
  // again and again can reuse it instead of allocating afresh.
  bool take(int pos, Entry& out) {
    if (pos < 1 || pos > records()) return false;
    out = std::move(items_[static_cast<std::size_t>(pos - 1)]);
    items_.erase(items_.begin() + (pos - 1));
    return true;
  }
  // Empties the queue, its entries moved to the end of spare; the queue keeps its own storage.
  void takeAll(std::vector<Entry>& spare) {
    for (Entry& e : items_) spare.push_back(std::move(e));
    items_.clear();
  }
  void free() {
    items_.clear();
    items_.shrink_to_fit();
  }

 private:
  std::vector<Entry> items_;
};

}  // namespace qv::rt
