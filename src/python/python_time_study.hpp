/// \brief The settlement with time and the design studies in the Python
/// module: a time file or a study file given by path or as a dict of its
/// tables, and results equal to the command line's files.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "model/problem_data.hpp"

namespace fsa {

/// The settlement with time of a settled problem (the deck `deckName`) for
/// a time file's path or its tables as a dict; a fault raises `deckError`
/// with the command line's line.
pybind11::object timeOf(const std::string& deckName, std::shared_ptr<const ProblemData> data,
                        const pybind11::object& spec);

/// Binds the classes of the time results and the function `study`.
void bindTimeAndStudy(pybind11::module_& module);

/// A TOML document with the tables of a dict, for the readers of the time
/// and study files: nested dicts are tables, lists arrays.
std::string tomlTextOf(const pybind11::dict& tables);

}  // namespace fsa
