/// \brief Reading the input deck into the problem data, with its console echo.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// Reads the whole deck in one pass: title, unit system, counts, soil layers,
/// compressibility curves, settlement points, loaded areas (checked as they
/// are read) and the pile foundation, echoing most values to the console.
///
/// Returns early, right after the loaded areas, when one of them fails its
/// checks (the data-error lists are then not empty). Ends the run itself on a
/// curve with more than 48 points (status 1), on counts beyond the table
/// capacities or negative, and on a curve index outside 1..NC (status 2).
void readInputDeck(RunContext& run);

/// Ends the run (status 1) on the loaded areas that failed their checks:
/// names each, ten at most, with its identifier, its line and what is wrong
/// with it, and points at the first one's shape or elevation.
[[noreturn]] void endWithDataErrors(const ProblemData& data);

/// A strain or slope as entered, in percent, as the fraction the problem
/// data holds.
float percentToFraction(float percent);

/// A unit weight as entered (lb/ft**3, or kN/m**3 in S.I.) as the layer
/// holds it (lb/ft**3, or kg/m**3 in S.I.).
float enteredUnitWeight(const ProblemData& data, float entered);

/// Start sublayer of a point whose settlement begins at layer L: the number
/// of the half-unit sublayer whose bottom lies at the layer's top b(L-1); 1
/// for the first layer, 0 for a layer outside 1..NL.
int32_t startSublayerFor(const ProblemData& data, int32_t firstLayer);

}  // namespace fsa
