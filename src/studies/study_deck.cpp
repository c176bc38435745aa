/*
 * Turns a drawn value into the float its deck field holds, and hands a sample's floats to the deck
 * items' functions that check them, write them into problem data or rewrite the deck text.
 * prepareStudyDeck comes first: the data of its run are what refusals, sample texts and places are
 * worked out against. A sample travels as one span of floats in the order of study.variables, and
 * sampleItemValues pairs the two by index.
 */
#include "studies/study_deck.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "engine/deck_run.hpp"
#include "input/deck_reader.hpp"
#include "model/memory_run.hpp"
#include "records/run_end.hpp"

namespace fsa {

double studyRoundingStep(const StudyVariable& variable) {
  return variable.field == StudyField::bottom ? kSublayerGridStep : 0.0;
}

float deckFieldValue(const StudyVariable& variable, double drawn) {
  const double step = studyRoundingStep(variable);
  // With a step of 0.5, a bottom drawn at 3.3 gives 6.6 steps, rounded to 7, hence 3.5. A value
  // that is not finite skips the grid.
  if (step > 0.0 && std::isfinite(drawn)) drawn = std::round(drawn / step) * step;
  return static_cast<float>(drawn);
}

StudyDeck prepareStudyDeck(const std::string& deckText, const std::string& deckName) {
  MemoryRun memory(deckText, deckName);
  RunContext run = memory.context();
  // The steps of a normal run, tables and all: the report's checks (a curve
  // pressure not above zero) end a deck here as they end its run.
  try {
    runDeck(run);
  } catch (const RunEnd& end) {
    throw placedInDeck(end, deckName);
  }
  StudyDeck deck;
  deck.deckText = deckText;
  deck.deckName = deckName;
  deck.data = std::move(memory.data);
  return deck;
}

std::vector<ItemValue> sampleItemValues(const StudyInput& study, std::span<const float> values) {
  std::vector<ItemValue> items;
  items.reserve(study.variables.size());
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    // The item holds the variable's address, so `study` must outlive the list, and `values` needs
    // an entry for each variable.
    items.push_back({&study.variables[v], values[v]});
  }
  return items;
}

std::string sampleValueRefusal(const ProblemData& data, const StudyInput& study,
                               std::span<const float> values) {
  return deckValuesRefusal(data, sampleItemValues(study, values));
}

void applySampleValues(ProblemData& data, const EnteredValues& entered, const StudyInput& study,
                       std::span<const float> values) {
  writeDeckValues(data, entered, sampleItemValues(study, values));
}

std::string sampleDeckText(const StudyDeck& deck, const StudyInput& study, const SamplingPlan& plan,
                           std::uint64_t sample) {
  std::vector<float> values(study.variables.size());
  for (std::size_t v = 0; v < values.size(); ++v) values[v] = sampleValue(study, plan, v, sample);
  // Checked before any text is made, so that the message can name the sample.
  const std::string refusal = sampleValueRefusal(*deck.data, study, values);
  if (!refusal.empty()) {
    endRun(kExitRefused, "sample " + std::to_string(sample) + " cannot be written: " + refusal);
  }
  return deckValuesText(deck.deckText, deck.deckName, *deck.data, sampleItemValues(study, values));
}

SourcePosition samplePlace(const StudyDeck& deck, const StudyInput& study,
                           std::span<const float> values, SourcePosition where) {
  return deckValuesPlace(deck.deckText, *deck.data, sampleItemValues(study, values), where);
}

}  // namespace fsa
