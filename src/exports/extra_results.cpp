#include "exports/extra_results.hpp"

namespace fsa {

ExtraResults computeExtraResults(const ProblemData& data, const std::string& deckName,
                                 const TimeInput* time, const ProjectInput* project,
                                 bool listsPairs) {
  ExtraResults results;
  if (project || listsPairs) results.project = projectView(data, project);
  if (time) {
    checkTimeLayerCount(data, *time, deckName);
    results.timeInput = time;
    results.history = timeSettlement(data, *time);
  }
  return results;
}

}  // namespace fsa
