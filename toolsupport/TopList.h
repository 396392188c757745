// The few worst findings of a scan, kept in order while the scan runs.
#pragma once

#include <cstddef>
#include <vector>

namespace tools {

// Inserts `item` into `list`, kept ordered by `before` (a strict order) and at most `count` long:
// an item that `before` does not put ahead of an equal one goes below it, so equal items keep the
// order they were inserted in.
template <class T, class Before>
void InsertTop(std::vector<T>& list, const T& item, std::size_t count, Before before) {
  if (list.size() >= count && (list.empty() || !before(item, list.back()))) return;
  std::size_t at = list.size();
  while (at > 0 && before(item, list[at - 1])) --at;
  list.insert(list.begin() + static_cast<long>(at), item);
  if (list.size() > count) list.pop_back();
}

}  // namespace tools
