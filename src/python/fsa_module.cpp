/// \brief The Python module `fsa`: the deck as objects a script edits, and
/// the run, the settlement with time and the design studies in process,
/// with the command line's results to the last bit.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl_bind.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check/deck_check.hpp"
#include "engine/settlement_engine.hpp"
#include "exports/off_curve_sublayers.hpp"
#include "exports/results_json.hpp"
#include "input/deck_file.hpp"
#include "input/deck_reader.hpp"
#include "plots/plots.hpp"
#include "python/deck_model.hpp"
#include "python/memory_deck_run.hpp"
#include "python/python_fit.hpp"
#include "python/python_time_study.hpp"
#include "python/run_end_error.hpp"
#include "records/read_diagnostics.hpp"
#include "records/run_end.hpp"
#include "settlement/angular_distortion.hpp"

namespace py = pybind11;

// Carries a deck from text to editable items, back to text for a run, and the run's outputs to
// numpy arrays and Python strings. problemFromText fills a Problem; runText turns it back into
// deck text; runProblemText runs that text and wraps the output in a shared Results, whose arrays,
// pairs and pictures are worked out when asked for. The vector types are opaque, declared ahead of
// the bindings that use them, so that a list in Python is the C++ vector itself and an append
// reaches the problem instead of a converted copy. Parsing, running, checking and drawing release
// the interpreter lock.
PYBIND11_MAKE_OPAQUE(std::vector<float>)
PYBIND11_MAKE_OPAQUE(std::vector<fsa::DeckLayer>)
PYBIND11_MAKE_OPAQUE(std::vector<fsa::DeckCurve>)
PYBIND11_MAKE_OPAQUE(std::vector<fsa::DeckPoint>)
PYBIND11_MAKE_OPAQUE(std::vector<fsa::DeckArea>)
PYBIND11_MAKE_OPAQUE(std::vector<fsa::DeckPile>)

namespace fsa {

namespace {

/// Text of the deck or of an output as Python sees it: bytes that are not
/// UTF-8 (a title typed in another code page) survive as surrogates.
py::str textToPython(const std::string& text) {
  // A byte that is not part of valid UTF-8 becomes a lone surrogate: 0xE9 followed by a blank
  // reads as U+DCE9 and the blank. textFromPython turns it back into 0xE9, so a title passes
  // through Python unchanged.
  PyObject* object =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  // The C API reports a failure as null with the Python error set; error_already_set picks that
  // error up and carries it through the C++ frames.
  if (!object) throw py::error_already_set();
  // The decoder returned a new reference, which is stolen here; borrowing it would add a second
  // count and leak the string.
  return py::reinterpret_steal<py::str>(object);
}

// The inverse of textToPython: surrogates that stand for single bytes become those bytes again.
// Any other lone surrogate cannot be encoded and raises Python's own error.
std::string textFromPython(const py::str& text) {
  PyObject* bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
  if (!bytes) throw py::error_already_set();
  // Owns the new reference, so the bytes object is released once its contents are copied into the
  // returned string.
  py::bytes held = py::reinterpret_steal<py::bytes>(bytes);
  return std::string(held);
}

/// A text for a deck item, checked against the columns its record holds,
/// without its trailing blanks (which reading the record restores).
std::string checkedText(const py::str& value, std::size_t columns, const std::string& name) {
  // From here on the text is UTF-8 bytes, and the length below counts those: an accented letter
  // typed in Python takes two, while a byte that came in as a surrogate counts as one again.
  std::string text = textFromPython(value);
  // The deck holds one record a line, so a line end inside a text would split its record and shift
  // the records after it.
  if (text.find_first_of("\r\n") != std::string::npos)
    throw py::value_error(name + " holds a line end");
  // Measured before the trailing blanks are dropped: four letters and a blank count as 5 and are
  // refused where the record holds 4.
  if (text.size() > columns) {
    throw py::value_error(name + " is " + std::to_string(text.size()) +
                          " characters long; its record holds " + std::to_string(columns));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Without trailing blanks, a text set from a script compares equal to the same text read from a
  // deck, which the comparison in runText relies on.
  return text;
}

/// A text property of a deck item.
template <typename Class, typename Bound>
void textProperty(Bound& bound, const char* name, std::string Class::*member, std::size_t columns,
                  const char* doc) {
  // The lambdas keep the name pointer and the member pointer for the life of the module, so the
  // name has to be a string literal or live as long. The setter assigns only after checkedText
  // returns; a refused text leaves the item as it was.
  bound.def_property(
      name, [member](const Class& self) { return textToPython(self.*member); },
      [member, columns, name](Class& self, const py::str& value) {
        self.*member = checkedText(value, columns, name);
      },
      doc);
}

// ---------------------------------------------------------------- Problem

/// A deck as a script holds it: its items, and the text it was read from,
/// which a run takes as long as the items are those read from it.
struct Problem {
  // Used in messages, in the JSON and in the run; readDeck sets it to the path, parse_deck to its
  // name argument.
  std::string name = "deck";
  // The items a script edits. Python holds references into these vectors, so they are changed in
  // place.
  DeckModel deck;
  // The text exactly as it was parsed. It is kept beside the items because writing them out again
  // gives the same values but not necessarily the same characters.
  std::string sourceText;
  // The items as they stood right after reading, never edited afterwards. Comparing by value needs
  // no changed flag: an edit that is undone makes the problem equal to its source again.
  DeckModel asRead;

  // Has to be called again on each copy of a Problem, because copying a vector does not carry its
  // spare capacity over; moving one does.
  void reserveTables() {
    // The lists hand out references to their items: reserving the tables'
    // capacities keeps an item held in Python valid while items are added.
    deck.layers.reserve(kMaxLayers);
    deck.curves.reserve(kMaxCurves);
    deck.points.reserve(kMaxPoints);
    // Areas and piles share one limit, and either kind alone may use all of it, so both reserve
    // the full table.
    deck.areas.reserve(kMaxLoadEntries);
    deck.piles.reserve(kMaxLoadEntries);
  }

  /// The deck a run of the problem reads.
  std::string runText() const {
    // An untouched problem runs from its original text, so the run sees the very characters that
    // were read. As soon as one item differs, the deck is written anew from all the items.
    if (deck == asRead && !sourceText.empty()) return sourceText;
    // deckText expects items that can be written, so the refusal comes first and names the problem
    // it belongs to.
    if (std::string why = deckModelRefusal(deck); !why.empty())
      endRun(kExitRefused, name + ": " + why);
    return deckText(deck);
  }
};

// Parses the text once and keeps it three ways: as items, as a snapshot of those items and as the
// text itself. The name is only a label here; no file is opened.
Problem problemFromText(const std::string& text, const std::string& name) {
  std::unique_ptr<ProblemData> data;
  {
    // Parsing touches no Python object, so other Python threads may run meanwhile. If it throws,
    // leaving this scope takes the lock back before the exception is turned into a Python one.
    py::gil_scoped_release release;
    data = readDeckInMemory(name, text);
  }
  Problem problem;
  problem.name = name;
  problem.deck = deckModelOf(*data);
  // The snapshot is taken before any script can reach the items, so runText starts out with the
  // two equal.
  problem.asRead = problem.deck;
  problem.sourceText = text;
  // Comes after deck is assigned, because that assignment replaces the vectors and their capacity
  // with them.
  problem.reserveTables();
  return problem;
}

Problem readDeck(const std::string& path) {
  DeckFile file = readDeckFile(path);
  // A file that could not be read has no bytes, only the reason, which becomes the message of the
  // run's end.
  if (!file.bytes) endRun(kExitRefused, file.refusal);
  return problemFromText(*file.bytes, path);
}

// ---------------------------------------------------------------- Results

/// The outputs of a run that ended normally.
struct Results {
  std::string name;
  // Constant and shared: the getters only read it, and timeOf is handed the same pointer.
  std::shared_ptr<const ProblemData> data;
  // The three texts are kept as the run produced them; the bindings convert the report and the
  // results file to Python text only when asked.
  std::string report;
  std::string resultsFile;
  std::string progress;
};

// The one way from deck text to Results, used by run and by the shortcuts of Problem that need a
// run first. The Results own what the run returned, so later edits of the problem do not change
// them.
std::shared_ptr<Results> runProblemText(const std::string& name, const std::string& text,
                                        std::optional<int> jobs) {
  // None is passed on below as 0, so 0 is kept for "not given": an explicit 0 or a negative number
  // is refused.
  if (jobs && *jobs < 1) throw py::value_error("jobs must be at least 1");
  MemoryRunOutput output;
  {
    // The run works on C++ strings and its own output only. The Results are built after this
    // scope, with the lock held again.
    py::gil_scoped_release release;
    output = runDeckInMemory(name, text, jobs.value_or(0));
  }
  auto results = std::make_shared<Results>();
  results->name = name;
  // The problem data changes owner here and becomes constant; output must not be read for it
  // afterwards.
  results->data = std::shared_ptr<const ProblemData>(std::move(output.data));
  results->report = std::move(output.report);
  results->resultsFile = std::move(output.results);
  results->progress = std::move(output.progress);
  return results;
}

// Copies a table that counts points from 1 into an array that counts from 0: position 1 lands at
// index 0. Being a copy, the array can be changed in Python without touching the results.
py::array_t<float> pointVector(const ProblemData& data, const IndexedTable<float, kMaxPoints>& t) {
  const int32_t points = data.control.pointCount;
  py::array_t<float> out(points);
  // The unchecked view tests no index, so the loop bound and the array's length have to come from
  // the same count.
  auto view = out.mutable_unchecked<1>();
  for (int32_t p = 1; p <= points; ++p) view(p - 1) = t[p];
  return out;
}

// Rows are points and columns sublayers, both moved down by one: point 2, sublayer 3 of the table
// is element [1, 2] of the array. Only the part in use is copied, not the table's full capacity.
py::array_t<float> pointSublayerArray(const ProblemData& data, const PointSublayerTable& table) {
  const int32_t points = data.control.pointCount;
  const int32_t sublayers = data.sublayerCount;
  py::array_t<float> out({points, sublayers});
  auto view = out.mutable_unchecked<2>();
  for (int32_t p = 1; p <= points; ++p)
    for (int32_t j = 1; j <= sublayers; ++j) view(p - 1, j - 1) = table[p][j];
  return out;
}

// field picks one float out of a Sublayer, so one loop serves overburden, strain and depth alike.
template <typename Field>
py::array_t<float> sublayerVector(const ProblemData& data, Field field) {
  py::array_t<float> out(data.sublayerCount);
  auto view = out.mutable_unchecked<1>();
  for (int32_t j = 1; j <= data.sublayerCount; ++j) view(j - 1) = field(data.sublayers[j]);
  return out;
}

// A plain copy of an off-curve sublayer with its side as a word, so that it stays valid without
// the Results it came from.
struct CurveWarningItem {
  std::string side;
  int32_t point;
  int32_t sublayer;
  int32_t curve;
};

struct PairItem {
  int32_t first;
  int32_t second;
  double distance;
  double differential;
  // An empty optional arrives in Python as None, so a script can tell a β that does not exist from
  // a β of zero.
  std::optional<double> beta;
  std::string category;
  bool neighbours;
};

// Joins the two pair lists by key: the neighbours go into a set, then each pair looks itself up.
// The order of angularDistortionPairs is kept.
std::vector<PairItem> pairsOf(const ProblemData& data) {
  std::set<std::pair<int32_t, int32_t>> near;
  // The key is ordered, so (1,2) and (2,1) would be different entries; the lookup relies on both
  // lists naming a pair the same way round.
  for (const PointPair& pair : nearestNeighbourPairs(data)) near.insert({pair.first, pair.second});
  std::vector<PairItem> pairs;
  for (const PointPair& pair : angularDistortionPairs(data)) {
    pairs.push_back(PairItem{pair.first, pair.second, pair.distance, pair.differential, pair.beta,
                             categoryName(pair.category),
                             near.count({pair.first, pair.second}) > 0});
  }
  return pairs;
}

/// Settlement at plan positions below the problem's loads, as a deck point
/// placed there with the given first layer; x and y broadcast together.
py::array_t<float> settlementAt(const ProblemData& data, const py::array_t<double>& x,
                                const py::array_t<double>& y, int32_t firstLayer) {
  // numpy does the broadcasting: x of shape (3,1) with y of shape (4,) gives two arrays of shape
  // (3,4), that is 12 positions. Shapes that do not fit together raise numpy's own error.
  py::module_ numpy = py::module_::import("numpy");
  py::tuple both = numpy.attr("broadcast_arrays")(x, y);
  // A broadcast array may repeat one element through zero strides. Asking for C order makes it
  // contiguous where needed, so that data()[k] below walks the positions row by row.
  py::array_t<double, py::array::c_style | py::array::forcecast> xs(both[0]);
  py::array_t<double, py::array::c_style | py::array::forcecast> ys(both[1]);
  // All the positions start at the same layer, so its first sublayer is looked up once.
  const int32_t start = startSublayerFor(data, firstLayer);
  std::vector<VirtualPoint> points(static_cast<std::size_t>(xs.size()));
  for (std::size_t k = 0; k < points.size(); ++k) {
    // Rounded to float, as the coordinates of a deck point are; keeping doubles here could give a
    // position other results than the same point in the deck.
    points[k] =
        VirtualPoint{static_cast<float>(xs.data()[k]), static_cast<float>(ys.data()[k]), start};
  }
  std::vector<float> totals;
  {
    // The coordinates have been copied into points, so nothing below reads a numpy array while the
    // lock is released.
    py::gil_scoped_release release;
    totals = virtualPointSettlements(data, points);
  }
  // The result takes the broadcast shape. Two scalars give an empty shape, which is an array
  // without dimensions that holds one value.
  std::vector<py::ssize_t> shape(xs.shape(), xs.shape() + xs.ndim());
  py::array_t<float> out(shape);
  // Relies on one total for each point in the order given; the new array is in C order too, so
  // totals[k] belongs to the position at data()[k].
  std::copy(totals.begin(), totals.end(), out.mutable_data());
  return out;
}

// Shows the deck's own point numbers, not the positions 1..NP the loop runs over, next to the
// values of the total settlement table.
std::string summaryHtml(const Results& results) {
  const ProblemData& data = *results.data;
  // The name, title and unit are free text and would otherwise be read as markup. Each character
  // is looked at once, so the ampersand of a replacement is not escaped again: "a<b" becomes
  // "a&lt;b". The texts go between elements, not into attributes, so quotes may stay.
  auto escape = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else if (c == '&')
        out += "&amp;";
      else
        out += c;
    }
    return out;
  };
  const std::string unit(data.units.settlementUnit.trimmed());
  std::string html = "<table><caption>" + escape(results.name) + ": " +
                     escape(data.control.title[0].trimmed()) + "</caption>";
  html += "<tr><th>point</th><th>x</th><th>y</th><th>settlement (" + escape(unit) + ")</th></tr>";
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const SettlementPoint& point = data.points[p];
    html += "<tr><td>" + std::to_string(point.pointNo) + "</td><td>" + shortestText(point.x) +
            "</td><td>" + shortestText(point.y) + "</td><td>" +
            shortestText(data.totalSettlement[p]) + "</td></tr>";
  }
  return html + "</table>";
}

// Draws the plan again at each call and keeps the picture in memory, since the target is given a
// list to collect into.
std::string planSvg(const Results& results) {
  std::vector<DrawnPicture> drawn;
  PictureTarget target;
  // The target only points at the list, which is why the list is declared before it and outlives
  // the drawing.
  target.drawn = &drawn;
  PlotOptions options;
  {
    py::gil_scoped_release release;
    drawPlots(*results.data, target, "plan", options);
  }
  // With no picture drawn, front() would read an element that does not exist; the caller gets an
  // empty text instead.
  return drawn.empty() ? std::string() : drawn.front().svg;
}

template <typename Item>
void bindList(py::module_& module, const char* name, const char* doc) {
  // Gives the vector the methods of a Python list, working on the C++ storage itself. This needs
  // the type declared opaque above; otherwise it would be converted to a list copy at each access.
  py::bind_vector<std::vector<Item>>(module, name, doc);
  // Lets a script assign an ordinary list or a generator where the bound type is expected: the
  // bound type is built from the iterable first. The items themselves must already be of the right
  // class.
  py::implicitly_convertible<py::iterable, std::vector<Item>>();
}

std::string floatRepr(float value) {
  return shortestText(value);
}

}  // namespace

}  // namespace fsa

// The body runs once, when the module is imported, and its order matters: a type has to be
// registered before a default argument of that type is converted.
PYBIND11_MODULE(fsa, module) {
  using namespace fsa;
  module.doc() =
      "fsa: foundation settlement analysis in process. Read a deck (read_deck, parse_deck), "
      "edit its items, run it (Problem.run) and get the command line's results as numpy "
      "arrays, its report and its JSON document byte for byte.";
  module.attr("__version__") = FSA_VERSION;

  bindRunEnds(module);

  // Bound ahead of Curve, whose strain and pressure defaults are empty lists of this type and are
  // turned into Python objects as soon as its constructor is defined.
  py::bind_vector<std::vector<float>>(module, "FloatList",
                                      "A list of single-precision reals (values round to float).");
  py::implicitly_convertible<py::iterable, std::vector<float>>();

  // DeckLayer is an aggregate, so the constructor's arguments fill its fields in order of
  // declaration; the two orders have to change together. The defaults repeat those of the struct
  // and must be kept in step as well.
  py::class_<DeckLayer> layer(module, "Layer",
                              "A soil layer record: items as the deck gives them.");
  layer
      .def(py::init<int32_t, float, float, int32_t, float>(), py::arg("layer_number") = 0,
           py::arg("bottom_depth") = 0.0f, py::arg("unit_weight") = 0.0f,
           py::arg("curve_index") = 1, py::arg("thickness_factor") = 1.0f)
      .def_readwrite("layer_number", &DeckLayer::layerNumber, "Echoed only.")
      .def_readwrite("bottom_depth", &DeckLayer::bottomDepth,
                     "Depth of the layer's bottom (ft or m).")
      .def_readwrite("unit_weight", &DeckLayer::unitWeight,
                     "As entered: lb/ft**3, or kN/m**3 in S.I.")
      .def_readwrite("curve_index", &DeckLayer::curveIndex, "Position 1..NC of the layer's curve.")
      .def_readwrite("thickness_factor", &DeckLayer::thicknessFactor,
                     "Multiplies the thickness of the layer's sublayers in the settlement.")
      .def(py::self == py::self)
      .def("__repr__", [](const DeckLayer& l) {
        return "Layer(layer_number=" + std::to_string(l.layerNumber) +
               ", bottom_depth=" + floatRepr(l.bottomDepth) +
               ", unit_weight=" + floatRepr(l.unitWeight) +
               ", curve_index=" + std::to_string(l.curveIndex) +
               ", thickness_factor=" + floatRepr(l.thicknessFactor) + ")";
      });

  // number_of_points is a value of its own and does not follow the lists: a script that appends to
  // strain and pressure has to set it too. deckModelRefusal reports a disagreement when the deck
  // is written or run.
  py::class_<DeckCurve> curve(module, "Curve",
                              "A compressibility curve: a single slope (number_of_points below 2) "
                              "or strain-pressure points (2 to 48), strains and slope in percent.");
  // Reading strain or pressure hands out a reference to the vector in the curve, so
  // c.strain.append(2.5) changes the curve itself. Assigning a list copies its values in.
  curve
      .def(py::init([](int32_t number, int32_t points, const py::str& title, float slope,
                       std::vector<float> strain, std::vector<float> pressure) {
             // Built in a lambda because the title has to pass checkedText, which plain field
             // initialisation would skip. The values stand in the order the struct declares them.
             DeckCurve c{number,
                         points,
                         checkedText(title, kCurveTitleLength, "title"),
                         slope,
                         std::move(strain),
                         std::move(pressure)};
             return c;
           }),
           py::arg("curve_number") = 0, py::arg("number_of_points") = 0,
           py::arg("title") = py::str(""), py::arg("slope") = 0.0f,
           py::arg("strain") = std::vector<float>{}, py::arg("pressure") = std::vector<float>{})
      .def_readwrite("curve_number", &DeckCurve::curveNumber, "Printed in Table 3 only.")
      .def_readwrite("number_of_points", &DeckCurve::numberOfPoints,
                     "Below 2: a single slope; 2..48: the lengths of strain and pressure.")
      .def_readwrite("slope", &DeckCurve::slope,
                     "Percent per log cycle (or per unit of pressure when negative).")
      .def_readwrite("strain", &DeckCurve::strain, "Strain of each point, percent.")
      .def_readwrite("pressure", &DeckCurve::pressure, "Pressure of each point (ksf or kPa).")
      .def(py::self == py::self)
      .def("__repr__", [](const DeckCurve& c) {
        // Python's repr adds the quotes and escapes any surrogate, which could not be encoded as
        // UTF-8 when the result is turned back into a string.
        return "Curve(curve_number=" + std::to_string(c.curveNumber) +
               ", number_of_points=" + std::to_string(c.numberOfPoints) +
               ", title=" + std::string(py::repr(textToPython(c.title))) + ")";
      });
  // Bound apart from the other fields, since def_readwrite would let a script store a title that
  // is too long or holds a line end. The column count is the one the constructor uses.
  textProperty<DeckCurve>(curve, "title", &DeckCurve::title, kCurveTitleLength,
                          "The curve's title, columns 1-60.");

  py::class_<DeckPoint> point(module, "Point", "A settlement point record.");
  // As with Layer, the arguments fill the struct in order of declaration. A point starts at layer
  // 1 by default, so the whole profile counts towards its settlement.
  point
      .def(py::init<int32_t, float, float, int32_t>(), py::arg("point_number") = 0,
           py::arg("x") = 0.0f, py::arg("y") = 0.0f, py::arg("first_layer") = 1)
      .def_readwrite("point_number", &DeckPoint::pointNumber, "Label in Tables 4, 6 and 7.")
      .def_readwrite("x", &DeckPoint::x, "Plan coordinate (ft or m).")
      .def_readwrite("y", &DeckPoint::y, "Plan coordinate (ft or m).")
      .def_readwrite("first_layer", &DeckPoint::firstLayer,
                     "The layer at which the settlement computation begins.")
      .def(py::self == py::self)
      .def("__repr__", [](const DeckPoint& p) {
        return "Point(point_number=" + std::to_string(p.pointNumber) + ", x=" + floatRepr(p.x) +
               ", y=" + floatRepr(p.y) + ", first_layer=" + std::to_string(p.firstLayer) + ")";
      });

  py::class_<DeckArea> area(module, "Area",
                            "A loaded area: shape 1 a rectangle, 2 a circle (xlen its diameter).");
  area.def(py::init([](const py::str& identifier, int32_t shape, float cx, float cy, float xlen,
                       float ylen, float slope, float loading, float elevation) {
             // The identifier is checked as it is on assignment. Seven of the values after it are
             // floats in a row, so one out of place would still compile: they have to follow the
             // order of the struct.
             return DeckArea{checkedText(identifier, 4, "identifier"),
                             shape,
                             cx,
                             cy,
                             xlen,
                             ylen,
                             slope,
                             loading,
                             elevation};
           }),
           py::arg("identifier") = py::str(""), py::arg("shape") = 1, py::arg("centre_x") = 0.0f,
           py::arg("centre_y") = 0.0f, py::arg("xlen") = 0.0f, py::arg("ylen") = 0.0f,
           py::arg("slope") = 0.0f, py::arg("loading") = 0.0f, py::arg("elevation") = 0.0f)
      .def_readwrite("shape", &DeckArea::shape, "1 rectangle, 2 circle.")
      .def_readwrite("centre_x", &DeckArea::centreX, "x of the centre (ft or m).")
      .def_readwrite("centre_y", &DeckArea::centreY, "y of the centre (ft or m).")
      .def_readwrite("xlen", &DeckArea::xlen, "Side turned by the slope; a circle's diameter.")
      .def_readwrite("ylen", &DeckArea::ylen, "The other side.")
      .def_readwrite("slope", &DeckArea::slope, "Tangent of the xlen side's plan angle.")
      .def_readwrite("loading", &DeckArea::loading, "Uniform pressure (ksf or kPa).")
      .def_readwrite("elevation", &DeckArea::elevation,
                     "Depth at which the load acts: 0 or a layer's bottom depth.")
      .def(py::self == py::self)
      .def("__repr__", [](const DeckArea& a) {
        return "Area(identifier=" + std::string(py::repr(textToPython(a.identifier))) +
               ", shape=" + std::to_string(a.shape) + ", centre_x=" + floatRepr(a.centreX) +
               ", centre_y=" + floatRepr(a.centreY) + ", xlen=" + floatRepr(a.xlen) +
               ", ylen=" + floatRepr(a.ylen) + ", slope=" + floatRepr(a.slope) +
               ", loading=" + floatRepr(a.loading) + ", elevation=" + floatRepr(a.elevation) + ")";
      });
  textProperty<DeckArea>(area, "identifier", &DeckArea::identifier, 4,
                         "Columns 1-4 of the identifier line.");

  py::class_<DeckPile> pile(module, "Pile", "A pile cap record.");
  // Eight floats follow the number and fill the struct in order of declaration; swapping two names
  // here would give no compile error, only piles with, say, cap depth and tip depth exchanged.
  pile.def(py::init<int32_t, float, float, float, float, float, float, float, float>(),
           py::arg("pile_number") = 0, py::arg("centre_x") = 0.0f, py::arg("centre_y") = 0.0f,
           py::arg("xlen") = 0.0f, py::arg("ylen") = 0.0f, py::arg("cap_depth") = 0.0f,
           py::arg("no_friction_depth") = 0.0f, py::arg("pile_length") = 0.0f,
           py::arg("vertical_load") = 0.0f)
      .def_readwrite("pile_number", &DeckPile::pileNumber, "Read and not used.")
      .def_readwrite("centre_x", &DeckPile::centreX, "x of the cap centre (ft or m).")
      .def_readwrite("centre_y", &DeckPile::centreY, "y of the cap centre (ft or m).")
      .def_readwrite("xlen", &DeckPile::xlen, "Cap length along x (ft or m).")
      .def_readwrite("ylen", &DeckPile::ylen, "Cap width along y (ft or m).")
      .def_readwrite("cap_depth", &DeckPile::capDepth, "Depth of the pile cap (ft or m).")
      .def_readwrite("no_friction_depth", &DeckPile::noFrictionDepth,
                     "Depth of the top of the friction zone (ft or m).")
      .def_readwrite("pile_length", &DeckPile::pileLength, "Depth of the pile tip (ft or m).")
      .def_readwrite("vertical_load", &DeckPile::verticalLoad, "kip or kN.")
      .def(py::self == py::self)
      .def("__repr__", [](const DeckPile& p) {
        return "Pile(pile_number=" + std::to_string(p.pileNumber) +
               ", centre_x=" + floatRepr(p.centreX) + ", centre_y=" + floatRepr(p.centreY) +
               ", xlen=" + floatRepr(p.xlen) + ", ylen=" + floatRepr(p.ylen) +
               ", cap_depth=" + floatRepr(p.capDepth) +
               ", no_friction_depth=" + floatRepr(p.noFrictionDepth) +
               ", pile_length=" + floatRepr(p.pileLength) +
               ", vertical_load=" + floatRepr(p.verticalLoad) + ")";
      });

  // The lists do not enforce the limits their texts mention. A count past its table is refused by
  // deckModelRefusal, when the deck is written or when an edited problem is run or checked.
  bindList<DeckLayer>(module, "LayerList",
                      "The soil layers of a problem, from the surface down (at most 25).");
  bindList<DeckCurve>(module, "CurveList", "The compressibility curves of a problem (at most 50).");
  bindList<DeckPoint>(module, "PointList", "The settlement points of a problem (at most 150).");
  bindList<DeckArea>(module, "AreaList",
                     "The loaded areas of a problem (at most 150 with the piles).");
  bindList<DeckPile>(module, "PileList",
                     "The pile caps of a problem (at most 150 with the loaded areas).");

  // Line and column sit in a nested position, so they are read through small getters that spare a
  // script the inner type.
  py::class_<DeckWarning>(module, "CheckWarning", "One finding of `fsa check`.")
      .def_property_readonly(
          "line", [](const DeckWarning& w) { return w.where.line; }, "Line of the deck.")
      .def_property_readonly(
          "column", [](const DeckWarning& w) { return w.where.column; },
          "Column of the value; 0 for the whole line.")
      .def_property_readonly(
          "text", [](const DeckWarning& w) { return textToPython(w.text); },
          "What the check found, as `fsa check` words it.")
      .def("__repr__", [](const DeckWarning& w) {
        return "CheckWarning(line=" + std::to_string(w.where.line) +
               ", column=" + std::to_string(w.where.column) +
               ", text=" + std::string(py::repr(textToPython(w.text))) + ")";
      });

  // Point and curve are positions counted from 1, not the numbers the deck gives them, so a script
  // takes one off to index a list.
  py::class_<CurveWarningItem>(module, "CurveWarning",
                               "A sublayer whose final pressure lies off its curve.")
      .def_readonly("side", &CurveWarningItem::side, "'below' or 'above' the curve.")
      .def_readonly("point", &CurveWarningItem::point, "Position 1..NP.")
      .def_readonly("sublayer", &CurveWarningItem::sublayer, "Sublayer 1..N.")
      .def_readonly("curve", &CurveWarningItem::curve, "Position 1..NC.")
      .def("__repr__", [](const CurveWarningItem& w) {
        return "CurveWarning(side='" + w.side + "', point=" + std::to_string(w.point) +
               ", sublayer=" + std::to_string(w.sublayer) + ", curve=" + std::to_string(w.curve) +
               ")";
      });

  // Both ends are positions: for first = 3 the deck's own number is point_numbers[2].
  py::class_<PairItem>(module, "Pair", "The angular distortion of two points, as in the JSON.")
      .def_readonly("first", &PairItem::first, "Position 1..NP, below second.")
      .def_readonly("second", &PairItem::second, "Position 1..NP, above first.")
      .def_readonly("distance", &PairItem::distance, "Plan distance (length unit).")
      .def_readonly("differential", &PairItem::differential,
                    "Settlement of second minus that of first (settlement unit).")
      .def_readonly("beta", &PairItem::beta,
                    "|differential| / (distance x factor); None at distance 0.")
      .def_readonly("category", &PairItem::category, "Bjerrum's category, or 'undefined'.")
      .def_readonly("neighbours", &PairItem::neighbours,
                    "A pair of the plan's lines and the summary.")
      .def("__repr__", [](const PairItem& p) {
        return "Pair(first=" + std::to_string(p.first) + ", second=" + std::to_string(p.second) +
               ", category='" + p.category + "')";
      });

  // The holder is a shared pointer because runProblemText returns one; Python and C++ then share a
  // single count of owners.
  py::class_<Results, std::shared_ptr<Results>> results(
      module, "Results", "The outputs of a run that ended normally.");
  // The array properties are built afresh at each access, so a script that reads them in a loop
  // does better to keep the array in a variable.
  results.def_readonly("name", &Results::name, "The deck's name, as the JSON gives it.")
      .def_property_readonly(
          "total", [](const Results& r) { return pointVector(*r.data, r.data->totalSettlement); },
          "Total settlement of each point (inches or mm), float32, Table 7's values.")
      .def_property_readonly(
          "sublayer_settlement",
          [](const Results& r) { return pointSublayerArray(*r.data, r.data->sublayerSettlement); },
          "Settlement of each sublayer below each point, points x sublayers.")
      .def_property_readonly(
          "average_stress",
          [](const Results& r) { return pointSublayerArray(*r.data, r.data->averageStress); },
          "Average stress increase of each sublayer below each point, points x sublayers.")
      .def_property_readonly(
          "overburden",
          [](const Results& r) {
            return sublayerVector(*r.data, [](const Sublayer& s) { return s.overburdenPressure; });
          },
          "Overburden pressure at each sublayer's centre.")
      .def_property_readonly(
          "initial_strain",
          [](const Results& r) {
            return sublayerVector(*r.data, [](const Sublayer& s) { return s.initialStrain; });
          },
          "Initial strain F0 of each sublayer, a fraction.")
      .def_property_readonly(
          "sublayer_depth",
          [](const Results& r) {
            return sublayerVector(*r.data, [](const Sublayer& s) { return s.centerDepth; });
          },
          "Depth of each sublayer's centre.")
      .def_property_readonly(
          "point_numbers",
          [](const Results& r) {
            std::vector<int32_t> numbers;
            for (int32_t p = 1; p <= r.data->control.pointCount; ++p)
              numbers.push_back(r.data->points[p].pointNo);
            // Given no owner for the memory, the array copies the numbers, so the local vector may
            // go at the end of the getter.
            return py::array_t<int32_t>(static_cast<py::ssize_t>(numbers.size()), numbers.data());
          },
          "The deck's point numbers, in deck order.")
      .def_property_readonly(
          "warnings",
          [](const Results& r) {
            // The vector of items is not opaque, so it reaches Python as an ordinary list, empty
            // when no sublayer is off its curve.
            std::vector<CurveWarningItem> items;
            for (const OffCurveSublayer& w : offCurveSublayers(*r.data))
              items.push_back({curveSideName(w.side), w.point, w.sublayer, w.curve});
            return items;
          },
          "The report's warnings: every sublayer off its curve.")
      .def_property_readonly(
          "pairs", [](const Results& r) { return pairsOf(*r.data); },
          "Every pair of points with its angular distortion, (1,2), (1,3) ..")
      .def(
          "to_json", [](const Results& r) { return textToPython(resultsJson(*r.data, r.name)); },
          "The JSON document `fsa DECK --json DIR` writes, as text.")
      .def(
          "report_text", [](const Results& r) { return textToPython(r.report); },
          "The report file, as text (its line ends included).")
      .def(
          "results_text", [](const Results& r) { return textToPython(r.resultsFile); },
          "The results data file, as text.")
      .def(
          "settlement_at",
          [](const Results& r, const py::array_t<double>& x, const py::array_t<double>& y,
             int32_t firstLayer) { return settlementAt(*r.data, x, y, firstLayer); },
          py::arg("x"), py::arg("y"), py::arg("first_layer") = 1,
          "Total settlement at plan positions x, y (broadcast together), each as a deck point "
          "there would settle; float32 of their shape.")
      .def(
          "time",
          [](const Results& r, const py::object& spec) { return timeOf(r.name, r.data, spec); },
          py::arg("time_file_or_dict"),
          "The settlement with time for a time file (a path) or its tables (a dict).")
      .def("_repr_html_", &summaryHtml, "The points and their total settlements as an HTML table.")
      .def("_repr_svg_", &planSvg, "The plan picture with its settlement contours, as SVG.")
      .def("__repr__", [](const Results& r) {
        return "<fsa.Results of " + r.name + ": " + std::to_string(r.data->control.pointCount) +
               " points>";
      });

  // No constructor is bound: a Problem comes from read_deck, parse_deck or a copy, and each of
  // these reserves the tables before a script can take a reference to an item.
  py::class_<Problem> problem(module, "Problem",
                              "A deck's problem, its items editable; assignments round to float.");
  problem.def_readwrite("name", &Problem::name, "The deck's name in messages and the JSON.")
      .def_property(
          "title",
          [](const Problem& p) {
            // A tuple, because the two strings are copies: assigning to one element of a list
            // would be lost without notice, while a tuple refuses it. The title is changed as a
            // whole.
            return py::make_tuple(textToPython(p.deck.titleLine1), textToPython(p.deck.titleLine2));
          },
          [](Problem& p, const py::sequence& lines) {
            if (lines.size() != 2) throw py::value_error("title takes two lines");
            // Both lines are checked before either is stored, so a refused second line leaves the
            // old title complete.
            std::string first =
                checkedText(lines[0].cast<py::str>(), kTitleLineLength, "title line 1");
            std::string second =
                checkedText(lines[1].cast<py::str>(), kTitleLineLength, "title line 2");
            p.deck.titleLine1 = std::move(first);
            p.deck.titleLine2 = std::move(second);
          },
          "The two title lines (columns 1-68 each).")
      .def_property(
          "units", [](const Problem& p) { return p.deck.unitSystemCode == 2 ? "SI" : "US"; },
          [](Problem& p, const std::string& units) {
            // Only the code changes; no value is converted, so a depth of 10 ft becomes 10 m. A
            // code such as 7 shows as 'US' and stays 7 until units is assigned.
            if (units == "US")
              p.deck.unitSystemCode = 1;
            else if (units == "SI")
              p.deck.unitSystemCode = 2;
            else
              throw py::value_error("units are 'US' or 'SI', not '" + units + "'");
          },
          "'US' (code 1) or 'SI' (code 2); every code but 2 computes in U.S. units.")
      .def_property(
          "unit_system_code", [](const Problem& p) { return p.deck.unitSystemCode; },
          [](Problem& p, int32_t code) { p.deck.unitSystemCode = code; },
          "The unit system code as the deck gives it.")
      .def_property(
          "layers", [](Problem& p) -> std::vector<DeckLayer>& { return p.deck.layers; },
          [](Problem& p, const std::vector<DeckLayer>& v) { p.deck.layers = v; },
          py::return_value_policy::reference_internal, "The soil layers, from the surface down.")
      .def_property(
          "curves", [](Problem& p) -> std::vector<DeckCurve>& { return p.deck.curves; },
          [](Problem& p, const std::vector<DeckCurve>& v) { p.deck.curves = v; },
          py::return_value_policy::reference_internal, "The compressibility curves.")
      .def_property(
          "points", [](Problem& p) -> std::vector<DeckPoint>& { return p.deck.points; },
          [](Problem& p, const std::vector<DeckPoint>& v) { p.deck.points = v; },
          py::return_value_policy::reference_internal, "The settlement points.")
      .def_property(
          "areas", [](Problem& p) -> std::vector<DeckArea>& { return p.deck.areas; },
          [](Problem& p, const std::vector<DeckArea>& v) { p.deck.areas = v; },
          py::return_value_policy::reference_internal, "The loaded areas.")
      .def_property(
          "piles", [](Problem& p) -> std::vector<DeckPile>& { return p.deck.piles; },
          [](Problem& p, const std::vector<DeckPile>& v) { p.deck.piles = v; },
          py::return_value_policy::reference_internal, "The pile caps.")
      .def_property(
          "pile_kind", [](const Problem& p) { return p.deck.pileKind; },
          [](Problem& p, int32_t kind) { p.deck.pileKind = kind; },
          "1 or 2 friction piles, 3 end-bearing (any other code is taken as 3).")
      .def(
          "copy",
          [](const Problem& p) {
            // The items, the snapshot and the source text are all held by value, so nothing is
            // shared with the original, and an unedited copy still runs from the original text.
            Problem copy = p;
            copy.reserveTables();
            // Returned by move, which hands over the reserved storage; another copy at this point
            // would lose the spare capacity.
            return copy;
          },
          "An independent copy.")
      .def(
          "__copy__",
          [](const Problem& p) {
            // Called by Python's copy.copy, which would otherwise have no way to copy the object.
            Problem copy = p;
            copy.reserveTables();
            return copy;
          },
          "An independent copy, as copy().")
      .def(
          "deck_text", [](const Problem& p) { return textToPython(deckText(p.deck)); },
          "The deck write_deck writes, as text.")
      .def(
          "write_deck",
          [](const Problem& p, const std::string& path) {
            // Checked before the file is opened, since opening empties it: a refused problem
            // leaves an existing deck untouched.
            if (std::string why = deckModelRefusal(p.deck); !why.empty())
              endRun(kExitRefused, p.name + ": " + why);
            // Binary, so that the line ends are written as deckText gives them on every platform.
            std::ofstream out(path, std::ios::binary);
            // Writes the items even when nothing was edited; unlike runText it does not fall back
            // on the source text.
            out << deckText(p.deck);
            // Closing flushes the last buffer, so a full disk may show only now; the test has to
            // come after it. It also catches a file that could not be opened, because the stream
            // stays failed.
            out.close();
            if (!out) endRun(kExitRefused, "cannot write " + path);
          },
          py::arg("path"), "Writes the items as a deck that reads back to the same values.")
      .def(
          "check",
          [](const Problem& p) {
            // Made while the lock is still held, since it reads the items that another Python
            // thread could otherwise be editing.
            const std::string text = p.runText();
            DeckCheck check;
            {
              py::gil_scoped_release release;
              check = inspectDeck(p.name, text);
            }
            // A deck that would end the run raises that end as an exception, placed in the deck by
            // name; the warnings are returned only if there is none.
            if (check.end) throw placedInDeck(*check.end, p.name);
            return check.warnings;
          },
          "What `fsa check` finds in the deck, as CheckWarning objects.")
      .def(
          "run",
          [](const Problem& p, std::optional<int> jobs) {
            // The deck text is made first, so a refusal of the items is raised before anything is
            // run.
            return runProblemText(p.name, p.runText(), jobs);
          },
          py::arg("jobs") = py::none(),
          "Runs the problem (the interpreter free meanwhile) on `jobs` threads (None: all).")
      .def(
          "settlement_at",
          [](const Problem& p, const py::array_t<double>& x, const py::array_t<double>& y,
             int32_t firstLayer) {
            // Each call runs the whole problem. For several sets of positions, one run and the
            // settlement_at of its Results give the same values with a single run.
            std::shared_ptr<Results> r = runProblemText(p.name, p.runText(), std::nullopt);
            return settlementAt(*r->data, x, y, firstLayer);
          },
          py::arg("x"), py::arg("y"), py::arg("first_layer") = 1,
          "Runs the problem and returns the total settlement at plan positions x, y.")
      .def(
          "time",
          [](const Problem& p, const py::object& spec) {
            // The run uses the default number of threads, and its data is passed on as a shared
            // pointer, so it does not depend on this local Results staying alive.
            std::shared_ptr<Results> r = runProblemText(p.name, p.runText(), std::nullopt);
            return timeOf(r->name, r->data, spec);
          },
          py::arg("time_file_or_dict"),
          "Runs the problem and computes the settlement with time for a time file (a path) or "
          "its tables (a dict), as `fsa DECK --time FILE`.")
      .def("__repr__", [](const Problem& p) {
        return "<fsa.Problem " + p.name + ": " + std::to_string(p.deck.layers.size()) +
               " layers, " + std::to_string(p.deck.points.size()) + " points, " +
               std::to_string(p.deck.areas.size()) + " areas, " +
               std::to_string(p.deck.piles.size()) + " piles>";
      });

  module.def("read_deck", &readDeck, py::arg("path"),
             "Reads a deck file into a Problem; DeckError or DataConditionError as the command "
             "line ends on it.");
  module.def(
      "parse_deck",
      [](const py::str& text, const std::string& name) {
        // The text is taken as a Python string and converted by textFromPython, so a deck_text
        // holding surrogates can be parsed again; a plain string parameter would refuse it.
        return problemFromText(textFromPython(text), name);
      },
      py::arg("text"), py::arg("name") = "deck", "Reads a deck held in a string.");

  bindTimeAndStudy(module);
  bindFit(module);
}
