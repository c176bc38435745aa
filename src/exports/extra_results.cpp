/*
 * Fills only what was asked for, structures before history; the result keeps the caller's time
 * pointer, so that input must outlive it.
 */
#include "exports/extra_results.hpp"

namespace fsa {

ExtraResults computeExtraResults(const ProblemData& data, const std::string& deckName,
                                 const TimeInput* time, const ProjectInput* project,
                                 bool listsPairs) {
  ExtraResults results;
  if (project || listsPairs) results.project = projectView(data, project);
  if (time) {
    results.timeInput = time;
    results.history = deckTimeSettlement(data, *time, deckName);
  }
  return results;
}

}  // namespace fsa
