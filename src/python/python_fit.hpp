/// \brief Fitting to settlement-plate readings in the Python module: a fit
/// file given by path or as a dict of its tables, and results equal to the
/// files `fsa fit` writes.
#pragma once

#include <pybind11/pybind11.h>

namespace fsa {

/// Binds the classes of a fit's results and the function `fit`; a refused
/// fit raises DeckError, a data condition DataConditionError
/// (bindRunEnds).
void bindFit(pybind11::module_& module);

}  // namespace fsa
