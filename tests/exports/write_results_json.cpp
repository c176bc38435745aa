// Writes the results document of each deck given, run in memory, into a
// folder: NAME.json, NAME the deck's folder for decks named deck.dat. A
// further document, non-finite.json, holds the first deck's results with
// values that are not numbers and infinite values. The schema test validates
// them all. Each time file (.toml) after a deck adds NAME-STEM.json, STEM the
// time file's, the deck's results with the settlement with time; a project
// file (a .toml named project*.toml) adds NAME-STEM.json, the deck's results
// with the project's title block, structures and limits.
//
// Usage: write_results_json OUTDIR DECK [TIME.toml | PROJECT.toml] ...
#include <cstdio>
#include <filesystem>

#include "exports/results_json.hpp"
#include "exports/settled_run.hpp"
#include "project/project_file.hpp"
#include "time/time_file.hpp"
#include "time/time_settlement.hpp"

int main(int argc, char** argv) {
  using namespace fsa;
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_results_json OUTDIR DECK...\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  try {
    for (int i = 2; i < argc; ++i) {
      const std::filesystem::path deck = argv[i];
      if (deck.extension() == ".toml") continue;
      const auto run = testing_support::settledRun(deck);
      if (!run) {
        std::fprintf(stderr, "write_results_json: %s does not end normally\n", argv[i]);
        return 1;
      }
      const std::string name = testing_support::deckLabel(deck);
      writeResultsJson(*run->data, deck.filename().string(), folder / (name + ".json"));
      for (int k = i + 1; k < argc && std::filesystem::path(argv[k]).extension() == ".toml"; ++k) {
        const std::string stem = std::filesystem::path(argv[k]).stem().string();
        if (stem.starts_with("project")) {
          const ProjectInput project = readProjectFile(argv[k]);
          writeResultsJson(*run->data, deck.filename().string(),
                           folder / (name + "-" + stem + ".json"), nullptr, &project);
          continue;
        }
        const TimeInput input = readTimeFile(argv[k]);
        const TimeSettlement history = timeSettlement(*run->data, input);
        const TimeResults time{input, history};
        writeResultsJson(*run->data, deck.filename().string(),
                         folder / (name + "-" + stem + ".json"), &time);
      }
      if (i == 2) {
        const ProblemData& data = *run->data;
        if (data.control.pointCount < 2 || data.sublayerCount < 1) {
          std::fprintf(stderr, "write_results_json: %s has too few points\n", argv[i]);
          return 1;
        }
        writeResultsJson(*testing_support::withNonFiniteValues(data), deck.filename().string(),
                         folder / "non-finite.json");
      }
    }
  } catch (const RunEnd& end) {
    std::fprintf(stderr, "write_results_json: %s\n", end.message.c_str());
    return 1;
  }
  return 0;
}
