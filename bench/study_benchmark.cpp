// Timings of design studies as whole processes (run it under
// /usr/bin/time -v for the peak memory): the base run and the samples of one
// study, samples per second, on the threads of the default arena.
//
// Usage: fsa_study_bench SCENARIO [SAMPLES]
//   soil       circles.dat, Latin hypercube of every curve's strain factor
//              and every layer's unit weight (10,000 samples)
//   loadings   circles.dat, every one of the 150 loadings on its own
//              (1,000 samples)
//   move       circles.dat, the centres of 5 tanks moved (200 samples);
//              also times one whole run for comparison
//   warehouse  examples/warehouse-us, everything but the layer bottoms
//              (10,000 samples)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "records/run_end.hpp"
#include "studies/study_run.hpp"

namespace {

using fsa::StudyField;
using fsa::StudyTable;

// Binary mode hands the deck's bytes on unchanged, line ends included. A file that cannot be
// opened ends the process here with status 2, so callers get no error to handle.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds one normally distributed study variable. The table's enumerator value indexes kTables, so
// the names must stay in the order of StudyTable; layer 3 gives the item "layer.3". Entries count
// from 1, as in the deck's arrays.
fsa::StudyVariable normal(StudyTable table, int32_t entry, StudyField field, float mean, float sd) {
  fsa::StudyVariable variable;
  static const char* const kTables[] = {"area", "pile", "layer", "curve"};
  variable.item = std::string(kTables[static_cast<int>(table)]) + "." + std::to_string(entry);
  variable.table = table;
  variable.entry = entry;
  variable.field = field;
  variable.distribution = fsa::Distribution::normal;
  variable.mean = mean;
  variable.sd = sd;
  return variable;
}

// Elapsed wall time, not processor time summed over threads; a steady clock is not upset by
// changes to the system time.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fsa_study_bench soil|loadings|move|warehouse [SAMPLES]\n");
    return 2;
  }
  const std::string scenario = argv[1];
  const bool warehouse = scenario == "warehouse";
  // Every scenario name other than warehouse selects circles.dat, so an unknown name is refused
  // only after that deck has been prepared.
  const std::string deckPath = warehouse ? std::string(FSA_EXAMPLES) + "/warehouse-us/deck.dat"
                                         : std::string(FSA_BENCH_DECKS) + "/circles.dat";
  try {
    auto start = std::chrono::steady_clock::now();
    const fsa::StudyDeck deck = fsa::prepareStudyDeck(fileText(deckPath), deckPath);
    // Covers reading the file as well as preparing the deck, because fileText runs after the clock
    // starts.
    const double wholeRun = secondsSince(start);
    // A reference into the deck, which must therefore outlive every use of data below.
    const fsa::ProblemData& data = *deck.data;

    fsa::StudyInput study;
    study.method = fsa::SamplingMethod::monteCarlo;
    // The seed is fixed so that repeated timings ask for the same draws.
    study.seed = 12345;
    auto& variables = study.variables;
    if (scenario == "soil") {
      study.method = fsa::SamplingMethod::latinHypercube;
      study.sampleCount = 10000;
      for (int32_t c = 1; c <= data.control.curveCount; ++c) {
        variables.push_back(normal(StudyTable::curve, c, StudyField::strainFactor, 1.0f, 0.1f));
      }
      for (int32_t i = 1; i <= data.control.layerCount; ++i) {
        // The spread is 5 % of the entered weight: 120 gives a standard deviation of 6.
        const float weight = data.entered.layerUnitWeight[i];
        variables.push_back(
            normal(StudyTable::layer, i, StudyField::unitWeight, weight, 0.05f * weight));
      }
    } else if (scenario == "loadings") {
      study.sampleCount = 1000;
      for (int32_t m = 1; m <= data.control.areaCount; ++m) {
        const float load = data.areas[m].loading;
        variables.push_back(normal(StudyTable::area, m, StudyField::loading, load, 0.1f * load));
      }
    } else if (scenario == "move") {
      study.sampleCount = 200;
      // The bound is fixed, not taken from areaCount, so the deck must hold at least five areas.
      for (int32_t m = 1; m <= 5; ++m) {
        variables.push_back(
            normal(StudyTable::area, m, StudyField::x, data.areas[m].centerX, 2.0f));
        variables.push_back(
            normal(StudyTable::area, m, StudyField::y, data.areas[m].centerY, 2.0f));
      }
    } else if (warehouse) {
      study.sampleCount = 10000;
      for (int32_t m = 1; m <= data.control.areaCount; ++m) {
        const fsa::LoadedArea& area = data.areas[m];
        variables.push_back(
            normal(StudyTable::area, m, StudyField::loading, area.loading, 0.1f * area.loading));
        variables.push_back(normal(StudyTable::area, m, StudyField::x, area.centerX, 1.0f));
        variables.push_back(normal(StudyTable::area, m, StudyField::y, area.centerY, 1.0f));
        variables.push_back(
            normal(StudyTable::area, m, StudyField::xlen, area.xlen, 0.05f * area.xlen));
        // Shape 2 is a circle, described by xlen alone. It adds four variables, any other shape
        // six: two rectangles and a circle make 16.
        if (area.shape != 2) {
          variables.push_back(
              normal(StudyTable::area, m, StudyField::ylen, area.ylen, 0.05f * area.ylen));
          // The spread is absolute because a slope may be 0, where a relative one would vanish.
          variables.push_back(normal(StudyTable::area, m, StudyField::slope, area.slope, 0.05f));
        }
      }
      for (int32_t i = 1; i <= data.control.layerCount; ++i) {
        const float weight = data.entered.layerUnitWeight[i];
        variables.push_back(
            normal(StudyTable::layer, i, StudyField::unitWeight, weight, 0.05f * weight));
      }
      for (int32_t c = 1; c <= data.control.curveCount; ++c) {
        variables.push_back(normal(StudyTable::curve, c, StudyField::strainFactor, 1.0f, 0.1f));
      }
    } else {
      std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
      return 2;
    }
    // The override has to come before the plan is built from the study.
    if (argc > 2) study.sampleCount = std::strtoull(argv[2], nullptr, 10);

    // Built before the clock restarts, so its cost stays out of the study time.
    const fsa::SamplingPlan plan(study);
    start = std::chrono::steady_clock::now();
    const fsa::StudyResults results = fsa::runStudy(deck, study, plan);
    const double studyTime = secondsSince(start);
    std::uint64_t normalEnds = 0;
    for (fsa::SampleEnd end : results.ends) normalEnds += end == fsa::SampleEnd::normal ? 1 : 0;
    // Wall time shared out over the samples, so with several threads it can be less than one
    // sample takes by itself. For example, 10,000 samples in 5 s give 0.5 ms a sample and 2,000
    // samples/s; against a base run of 0.05 s that is 1 %.
    const double perSample = studyTime / static_cast<double>(study.sampleCount);
    std::printf("%s: %zu variables, %llu samples (%llu ended normally)\n", scenario.c_str(),
                variables.size(), static_cast<unsigned long long>(study.sampleCount),
                static_cast<unsigned long long>(normalEnds));
    std::printf(
        "  base run %.3f s, study %.3f s, %.1f samples/s, %.3f ms a sample (%.1f %% of "
        "the base run)\n",
        wholeRun, studyTime, 1.0 / perSample, 1000.0 * perSample, 100.0 * perSample / wholeRun);
  } catch (const fsa::RunEnd& end) {
    std::fprintf(stderr, "fsa: %s\n", end.message.c_str());
    // A RunEnd thrown while preparing or running the study passes its own status on as the exit
    // code.
    return end.status;
  }
  return 0;
}
