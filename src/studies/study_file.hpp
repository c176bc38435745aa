/// \brief Reading a study file (TOML) into a StudyInput, and the checks of
/// what it names against a deck.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/problem_data.hpp"
#include "studies/study_input.hpp"

namespace fsa {

/// Reads the study file held in `text` (named `fileName` in diagnostics and
/// the folder `deck` is resolved against). Every error ends with
/// RunEnd{kExitRefused, "FILE:LINE:COL: message (key)"} (no deck position),
/// the first in file order: syntax errors, unknown keys and bad values come
/// before missing keys, which are reported at their table's header. Checks
/// what the file alone decides; whether the deck has the areas, piles,
/// layers, curves and points it names is for studyItemRefusal and
/// studyPointRefusal to say once the deck is read, and whether the time file
/// has what a time item names for timeItemRefusal.
StudyInput parseStudyFile(std::string_view text, const std::string& fileName);

/// Opens and reads the file, then parses it; a file that cannot be read ends
/// with RunEnd{kExitRefused, "cannot open FILE: REASON"}.
StudyInput readStudyFile(const std::string& fileName);

/// Why the deck in `data` cannot take `variable` ("area 7 is not in the deck
/// (it has 5 loaded areas)", "ylen does not apply to circle 3"), or an empty
/// text when it can (always for a time item). The caller places it at
/// variable.where.
std::string studyItemRefusal(const ProblemData& data, const StudyVariable& variable);

/// Why `point` names no settlement point of the deck, or an empty text.
std::string studyPointRefusal(const ProblemData& data, const StudyPoint& point);

/// The item a text names, read exactly as a study file's [[variable]] item
/// is (`curve.2.strain_factor`, `layer.*.unit_weight`), with `where` as its
/// place; or the reason it names none ("item \"curve.x.slope\" is not one a
/// study varies: ..."), without a place, in `refusal`.
std::optional<StudyVariable> studyItemNamed(std::string_view item, SourcePosition where,
                                            std::string& refusal);

/// "sweep", "monte-carlo" or "latin-hypercube", as the study file names it.
const char* studyMethodName(SamplingMethod method);

/// "normal", "lognormal", "uniform" or "triangular".
const char* studyDistributionName(Distribution distribution);

}  // namespace fsa
