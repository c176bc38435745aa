/*
 * Turns a RunEnd thrown by C++ code into a Python exception that carries its message and place.
 * bindRunEnds makes the two classes from Python source, keeps them at file scope and registers a
 * translator, which builds an instance for each RunEnd it is given; the classes must exist before
 * that happens.
 */
#include "python/run_end_error.hpp"

#include <pybind11/eval.h>

#include <exception>

namespace py = pybind11;

namespace fsa {

namespace {

// The module's exception classes, made when the module is imported.
py::object deckErrorClass;
// Held at file scope because the translator is a plain function and can capture nothing.
py::object dataConditionErrorClass;

// DeckError is a ValueError, so "except ValueError" catches it but lets a DataConditionError
// through.
const char* kExceptions = R"(
class DeckError(ValueError):
    """The deck, a file or an edit cannot be read or run: the command line
    would refuse it with exit status 2. str() is the command line's `fsa:`
    line; `file`, `line`, `column` (None where there is none) and `item`
    ("layer 1: unit weight", None where the message names none) say where."""

    def __init__(self, message, file=None, line=None, column=None, item=None):
        super().__init__(message)
        self.file = file
        self.line = line
        self.column = column
        self.item = item


class DataConditionError(Exception):
    """The data stops the run, as the command line ends with exit status 1
    (a loaded area off the layer boundaries, a curve pressure not above
    zero, a curve of more than 48 points). str() is the command line's
    `fsa:` line; the attributes are those of DeckError."""

    def __init__(self, message, file=None, line=None, column=None, item=None):
        super().__init__(message)
        self.file = file
        self.line = line
        self.column = column
        self.item = item
)";

py::object noneIfEmpty(const std::string& text) {
  return text.empty() ? py::object(py::none()) : py::object(py::str(text));
}

py::object noneIfZero(int32_t value) {
  return value > 0 ? py::object(py::int_(value)) : py::object(py::none());
}

/// Sets the interpreter's error to the exception of the end.
void setRunEndError(const RunEnd& end) {
  const py::object& kind =
      end.status == kExitDataCondition ? dataConditionErrorClass : deckErrorClass;
  const SourcePosition where = end.where.value_or(SourcePosition{});
  // A place in a deck that was never named has no file to point into.
  const bool placed = !end.file.empty();
  py::object error =
      kind("fsa: " + end.message, noneIfEmpty(end.file),
           placed ? noneIfZero(where.line) : py::object(py::none()),
           placed ? noneIfZero(where.column) : py::object(py::none()), noneIfEmpty(end.item));
  // Python takes its own reference, so the local one can be dropped on return.
  PyErr_SetObject(kind.ptr(), error.ptr());
}

}  // namespace

void bindRunEnds(py::module_& module) {
  py::dict scope;
  py::exec(kExceptions, scope);
  deckErrorClass = scope["DeckError"];
  dataConditionErrorClass = scope["DataConditionError"];
  // The classes were made in a bare dict, outside the module; this makes tracebacks show
  // fsa.DeckError.
  deckErrorClass.attr("__module__") = "fsa";
  dataConditionErrorClass.attr("__module__") = "fsa";
  module.attr("DeckError") = deckErrorClass;
  module.attr("DataConditionError") = dataConditionErrorClass;
  py::register_exception_translator([](std::exception_ptr thrown) {
    if (!thrown) return;
    try {
      // Rethrowing reveals the type; anything but a RunEnd leaves the lambda and goes on to
      // pybind11's other translators.
      std::rethrow_exception(thrown);
    } catch (const RunEnd& end) {
      setRunEndError(end);
    }
  });
}

}  // namespace fsa
