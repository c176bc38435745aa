/// \brief A fixed-capacity table indexed the way the formulas count.
///
/// Layers, curves, points, sublayers and depth points are numbered from 1 in
/// the problem and in the report, so their tables are indexed from 1 too;
/// slot 0 is there but unused. The layer boundaries and the sublayer bottoms
/// start at the ground surface, index 0. A table takes the 32-bit index the
/// counts are held in, so the code reads like the formulas it holds.
///
/// In debug builds and the sanitizer builds every access is checked against
/// the table's first and last index; the optimised build indexes the array
/// directly, so the computation loops pay nothing for it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(FSA_CHECK_TABLE_BOUNDS)
#define FSA_TABLE_BOUNDS_CHECKED 1
#else
#define FSA_TABLE_BOUNDS_CHECKED 0
#endif

namespace fsa {

[[noreturn]] inline void tableIndexOutOfRange(int32_t index, int32_t first, int32_t last) {
  std::fprintf(stderr, "fsa: internal error: table index %d outside %d..%d\n", index, first, last);
  std::abort();
}

/// Entries First..Last of T.
template <typename T, int32_t Last, int32_t First = 1>
class IndexedTable {
  static_assert(First == 0 || First == 1);
  static_assert(Last >= First);

 public:
  static constexpr int32_t first = First;
  static constexpr int32_t last = Last;

  T& operator[](int32_t index) {
    check(index);
    return slots_[index];
  }
  const T& operator[](int32_t index) const {
    check(index);
    return slots_[index];
  }

 private:
  static void check([[maybe_unused]] int32_t index) {
#if FSA_TABLE_BOUNDS_CHECKED
    if (index < First || index > Last) tableIndexOutOfRange(index, First, Last);
#endif
  }

  std::array<T, static_cast<std::size_t>(Last) + 1> slots_{};
};

}  // namespace fsa
