/// \brief oneTBB's hand-overs between threads, made visible to ThreadSanitizer.
///
/// A parallel loop orders memory in two ways: whatever the calling thread
/// wrote before the loop is seen by every task (the fork), and whatever the
/// tasks wrote is seen by the calling thread after it (the join). A serial
/// pipeline filter likewise sees what its previous call wrote, whichever
/// thread made it. oneTBB gives all of these through atomics inside libtbb. A
/// distribution's libtbb is not built with ThreadSanitizer, so those atomics
/// are invisible to it, and every read of data handed over that way would be
/// reported as racing with the write that made it. In a ThreadSanitizer build
/// the hand-overs are declared here, at the boundaries of the code they
/// order, and nothing else is: two tasks writing one place still race, and
/// are still reported. In every other build this is plain oneTBB.
#pragma once

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#if defined(__SANITIZE_THREAD__)
#define FSA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FSA_THREAD_SANITIZER 1
#endif
#endif

#if defined(FSA_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace fsa {

/// One hand-over made inside libtbb: what precedes a `release` is seen by
/// what follows an `acquire` that comes after it. Does nothing outside a
/// ThreadSanitizer build.
class TbbHandOver {
 public:
#if defined(FSA_THREAD_SANITIZER)
  void release() noexcept {
    __tsan_release(&token_);
  }
  void acquire() noexcept {
    __tsan_acquire(&token_);
  }

 private:
  char token_ = 0;
#else
  void release() noexcept {}
  void acquire() noexcept {}
#endif
};

/// tbb::parallel_for on the current arena, its fork and join declared.
template <typename Range, typename Body>
void forkJoinFor(const Range& range, const Body& body) {
#if defined(FSA_THREAD_SANITIZER)
  TbbHandOver fork;
  TbbHandOver join;
  fork.release();
  tbb::parallel_for(range, [&](const Range& part) {
    fork.acquire();
    body(part);
    join.release();
  });
  join.acquire();
#else
  tbb::parallel_for(range, body);
#endif
}

/// arena.execute(work), the hand-over to and from the arena declared: the
/// arena may run the work on one of its own threads.
template <typename Work>
void executeInArena(tbb::task_arena& arena, const Work& work) {
  TbbHandOver into;
  TbbHandOver back;
  into.release();
  arena.execute([&] {
    into.acquire();
    work();
    back.release();
  });
  back.acquire();
}

}  // namespace fsa
