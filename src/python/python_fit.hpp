/// \brief Fitting to settlement-plate readings in the Python module: a fit
/// file given by path or as a dict of its tables, and results equal to the
/// files `fsa fit` writes.
#pragma once

#include <pybind11/pybind11.h>

namespace fsa {

/// Binds the classes of a fit's results and the function `fit`; a refused
/// fit raises `deckError`, a data condition `dataConditionError`.
void bindFit(pybind11::module_& module, const pybind11::object& deckError,
             const pybind11::object& dataConditionError);

}  // namespace fsa
