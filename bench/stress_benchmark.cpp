// Timings of the stress computation, the heaviest step of a run: the
// influence formulas one by one, and the whole loop at full capacity
// (150 load entries, 150 points, 775 sublayers) on 1 and 2 threads.
#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>

#include <memory>
#include <vector>

#include "engine/run_steps.hpp"
#include "engine/settlement_engine.hpp"
#include "input/sublayers.hpp"
#include "model/memory_run.hpp"
#include "model/unit_system.hpp"
#include "soil/soil_state.hpp"
#include "stress/circular_area_influence.hpp"
#include "stress/elliptic_integrals.hpp"
#include "stress/rectangle_corner_influence.hpp"

namespace {

void BM_RectangleCornerInfluence(benchmark::State& state) {
  float m = 0.37f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fsa::rectangleCornerInfluence(m, 1.9f));
    m += 1.0e-7f;
  }
}
BENCHMARK(BM_RectangleCornerInfluence);

void BM_RectangleCornerInfluencePair(benchmark::State& state) {
  float m = 0.37f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fsa::rectangleCornerInfluences(m, 1.9f, 2.3f, 0.7f));
    m += 1.0e-7f;
  }
}
BENCHMARK(BM_RectangleCornerInfluencePair);

void BM_CircularAreaInfluence(benchmark::State& state) {
  float r = 0.7f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fsa::circularAreaInfluence(2.0f, r, 1.5f));
    r += 1.0e-7f;
  }
}
BENCHMARK(BM_CircularAreaInfluence);

// The two quadratures of one off-axis circle evaluation: the complete rule
// (node sines tabulated) and the incomplete one (twelve sines), together.
void BM_CompleteAndIncompleteIntegrals(benchmark::State& state) {
  double m = 0.3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fsa::completeAndIncompleteIntegrals(m, 0.9, 1.0 - m));
    m += 1.0e-9;
  }
}
BENCHMARK(BM_CompleteAndIncompleteIntegrals);

void BM_CompleteEllipticIntegrals(benchmark::State& state) {
  double m = 0.3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fsa::completeEllipticIntegrals(m));
    m += 1.0e-9;
  }
}
BENCHMARK(BM_CompleteEllipticIntegrals);

/// A full-capacity problem: one layer 387.5 deep, 150 points on a grid, and
/// 150 entries mixing rectangles (some turned), circles and piles.
std::unique_ptr<fsa::ProblemData> fullCapacityProblem(int circlesEvery) {
  auto data = std::make_unique<fsa::ProblemData>();
  data->control.unitSystem = 1;
  data->units = fsa::unitSystemFor(1);
  data->control.layerCount = 1;
  data->control.curveCount = 1;
  data->layers[1] = {1, 387.5f, 120.0f, 1, 1.0f};
  data->layerBoundaryDepth[1] = 387.5f;
  data->curves[1].pointCount = 0;
  data->curves[1].slope = 0.02f;
  data->control.pointCount = fsa::kMaxPoints;
  for (int p = 1; p <= fsa::kMaxPoints; ++p) {
    data->points[p] = {p, static_cast<float>(p % 15) * 3.0f, static_cast<float>(p / 15) * 3.0f, 1,
                       1};
  }
  data->control.areaCount = 130;
  for (int m = 1; m <= 130; ++m) {
    fsa::LoadedArea& area = data->areas[m];
    area.shape = (circlesEvery > 0 && m % circlesEvery == 0) ? 2 : 1;
    area.centerX = static_cast<float>(m % 13) * 3.5f;
    area.centerY = static_cast<float>(m / 13) * 3.5f;
    area.xlen = 3.0f;
    area.ylen = 2.0f;
    area.slope = (m % 3 == 0) ? 0.5f : 0.0f;
    area.loading = 2.0f;
  }
  data->pileFoundation = {20, 2};
  for (int k = 1; k <= 20; ++k) {
    fsa::LoadedArea& pile = data->areas[130 + k];
    pile.shape = 3;
    pile.pileKind = 2;
    pile.centerX = static_cast<float>(k) * 2.0f;
    pile.centerY = 10.0f;
    pile.xlen = 2.0f;
    pile.ylen = 2.0f;
    pile.elevation = 2.0f;
    pile.noFrictionDepth = 4.0f;
    pile.pileLength = 20.0f;
    pile.loading = 100.0f;
  }
  fsa::buildSublayers(*data);
  fsa::computeSoilState(*data);
  return data;
}

/// The run's stress step in an arena of state.range(0) threads.
void runStressLoop(benchmark::State& state, int circlesEvery) {
  tbb::task_arena arena(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    fsa::MemoryRun memory;
    memory.data = fullCapacityProblem(circlesEvery);
    fsa::RunContext run = memory.context();
    state.ResumeTiming();
    arena.execute([&] { fsa::computeStressIncrease(run); });
    benchmark::DoNotOptimize(memory.data->averageStress[1][1]);
  }
}

void BM_StressIncreaseRectanglesAndPiles(benchmark::State& state) {
  runStressLoop(state, 0);
}
BENCHMARK(BM_StressIncreaseRectanglesAndPiles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime();

void BM_StressIncreaseWithCircles(benchmark::State& state) {
  runStressLoop(state, 4);
}
BENCHMARK(BM_StressIncreaseWithCircles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime();

/// A plan grid of 100 virtual points below the circles and rectangles,
/// streamed: only the totals are kept (a grid of any size takes the same
/// memory; the time grows with the number of points).
void BM_VirtualPointGrid(benchmark::State& state) {
  const std::unique_ptr<fsa::ProblemData> data = fullCapacityProblem(4);
  std::vector<fsa::VirtualPoint> grid;
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      grid.push_back({static_cast<float>(column) * 4.5f, static_cast<float>(row) * 4.5f, 1});
    }
  }
  tbb::task_arena arena(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<float> totals;
    arena.execute([&] { totals = fsa::virtualPointSettlements(*data, grid); });
    benchmark::DoNotOptimize(totals.data());
  }
}
BENCHMARK(BM_VirtualPointGrid)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
