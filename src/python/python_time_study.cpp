/*
 * Runs the settlement with time and the design studies for Python and shows their results as
 * arrays, lists and text. A spec given as a dict is written out as TOML text, while a path stays a
 * path. That step touches Python objects, so it comes first with the interpreter lock held; the
 * computation then runs with the lock released. The outcome is kept whole in a shared holder that
 * Python co-owns, and the properties and writers derive their answers from it on request without
 * changing it.
 */
#include "python/python_time_study.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <tbb/task_arena.h>
#include <toml++/toml.h>

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/fork_join.hpp"
#include "exports/results_csv.hpp"
#include "exports/results_json.hpp"
#include "records/input_file.hpp"
#include "records/run_end.hpp"
#include "studies/study_deck.hpp"
#include "studies/study_job.hpp"
#include "studies/study_outputs.hpp"
#include "studies/study_run.hpp"
#include "studies/study_statistics.hpp"
#include "time/time_file.hpp"
#include "time/time_settlement.hpp"

namespace py = pybind11;

namespace fsa {

namespace {

// Declared ahead because the conversion is recursive: putValue hands a nested dict or list to
// tomlTableOf or tomlArrayOf, and both come back to putValue for their entries.
toml::array tomlArrayOf(const py::handle& list);

/// A value of a dict as TOML: a bool before an int (a bool is one in Python).
void insertValue(toml::table& table, const std::string& key, const py::handle& value);

toml::table tomlTableOf(const py::dict& dict) {
  toml::table table;
  // Keys go through py::str, so the key 1 becomes "1"; if the dict also holds "1", the later entry
  // replaces the earlier one.
  for (auto [key, value] : dict) insertValue(table, py::str(key), value);
  return table;
}

// Picks the TOML type of one Python value and hands the finished node to the sink, which puts it
// in a table or at the end of an array. The order of the tests matters: a str is a sequence too,
// so it must be taken before the list branch, which would go on splitting it into one-letter
// strings.
template <typename Sink>
void putValue(const py::handle& value, const Sink& sink) {
  if (py::isinstance<py::bool_>(value)) {
    sink(toml::value<bool>(value.cast<bool>()));
  } else if (py::isinstance<py::int_>(value)) {
    // TOML integers are signed 64-bit numbers; a Python int outside that range, such as 2**63,
    // makes the cast throw before anything reaches the sink.
    sink(toml::value<int64_t>(value.cast<int64_t>()));
  } else if (py::isinstance<py::float_>(value)) {
    sink(toml::value<double>(value.cast<double>()));
  } else if (py::isinstance<py::str>(value)) {
    sink(toml::value<std::string>(value.cast<std::string>()));
  } else if (py::isinstance<py::dict>(value)) {
    sink(tomlTableOf(value.cast<py::dict>()));
  } else if (py::isinstance<py::sequence>(value) || py::hasattr(value, "tolist")) {
    // tolist turns a NumPy array into nested lists of plain Python numbers, so a 2 x 3 array
    // becomes two inner arrays of three. A list or tuple has no tolist and is walked as it is.
    sink(tomlArrayOf(py::hasattr(value, "tolist") ? value.attr("tolist")() : value));
  } else {
    // A value such as None is refused with its type's name (NoneType) rather than dropped, so an
    // entry cannot go missing unnoticed.
    throw py::type_error("a value of type " +
                         std::string(py::str(value.get_type().attr("__name__"))) +
                         " has no TOML form");
  }
}

void insertValue(toml::table& table, const std::string& key, const py::handle& value) {
  putValue(value, [&](auto&& node) { table.insert_or_assign(key, std::move(node)); });
}

toml::array tomlArrayOf(const py::handle& list) {
  toml::array array;
  for (const py::handle item : list) {
    // Each item gets a node of its own type, so [1, 2.5] stays an integer and a float.
    putValue(item, [&](auto&& node) { array.push_back(std::move(node)); });
  }
  return array;
}

/// The text and the name of a time or study file given by path or as a dict.
std::pair<std::string, std::string> fileOf(const py::object& spec, const char* dictName) {
  // The callers tell the two cases apart by the text alone: empty means that the second member is
  // a path to read, otherwise it is only the name that goes with the text.
  if (py::isinstance<py::dict>(spec)) return {tomlTextOf(spec.cast<py::dict>()), dictName};
  // os.fspath takes a str or an object with __fspath__, such as a pathlib.Path, and raises
  // TypeError for others, so a number is not taken for a file name.
  const std::string path = py::str(py::module_::import("os").attr("fspath")(spec));
  return {std::string(), path};
}

// What a TimeResults object keeps: the input beside the history, because the JSON writer takes
// both, and a share of the problem data, so that the writers can still read it after the caller
// has let go of its own.
struct TimeOutcome {
  std::string deckName;
  std::shared_ptr<const ProblemData> data;
  TimeInput input;
  TimeSettlement history;
};

// Copies one series of every point into a new array, a row per point and a column per time: 2
// points at 3 times give shape (2, 3), and view(1, 2) is the second point at the third time. The
// member pointer chooses the series. Indexing is unchecked, so the chosen series must have an
// entry for every time of the history.
py::array_t<float> perPointTimes(const TimeOutcome& t, std::vector<float> PointHistory::*series) {
  const auto points = static_cast<py::ssize_t>(t.history.points.size());
  const auto times = static_cast<py::ssize_t>(t.history.times.size());
  py::array_t<float> out({points, times});
  auto view = out.mutable_unchecked<2>();
  for (py::ssize_t p = 0; p < points; ++p)
    for (py::ssize_t k = 0; k < times; ++k)
      view(p, k) =
          (t.history.points[static_cast<std::size_t>(p)].*series)[static_cast<std::size_t>(k)];
  return out;
}

// A float array has no place for None, so a point without the value gets NaN and keeps its
// position; index p is then the same point here as in the rows of perPointTimes.
py::array_t<float> perPoint(const TimeOutcome& t, std::optional<float> PointHistory::*member) {
  py::array_t<float> out(static_cast<py::ssize_t>(t.history.points.size()));
  auto view = out.mutable_unchecked<1>();
  for (std::size_t p = 0; p < t.history.points.size(); ++p) {
    const std::optional<float>& value = t.history.points[p].*member;
    view(static_cast<py::ssize_t>(p)) = value ? *value : std::numeric_limits<float>::quiet_NaN();
  }
  return out;
}

// For members that are plain floats, where a point has no way to lack the value and no NaN is
// filled in.
py::array_t<float> perPointValue(const TimeOutcome& t, float PointHistory::*member) {
  py::array_t<float> out(static_cast<py::ssize_t>(t.history.points.size()));
  auto view = out.mutable_unchecked<1>();
  for (std::size_t p = 0; p < t.history.points.size(); ++p)
    view(static_cast<py::ssize_t>(p)) = t.history.points[p].*member;
  return out;
}

// The deck is kept after the run because its problem data is read again whenever Python asks for a
// CSV or the JSON. The statistics are computed once, at the end of the run, and must go with these
// results.
struct StudyOutcome {
  StudyInput study;
  StudyDeck deck;
  StudyResults results;
  StudyStatistics statistics;
};

/// The study as `fsa study` runs it, without its files: the same refusals,
/// the same samples on `jobs` threads (0: the threading library's default).
std::shared_ptr<StudyOutcome> runStudyOf(const py::object& spec, int jobs) {
  // Must come before the lock is released, since it reads Python objects; after it the run uses
  // only C++ strings.
  auto [text, name] = fileOf(spec, "<study dict>");
  auto outcome = std::make_shared<StudyOutcome>();
  try {
    // Scoped to the try block, so that on a throw the lock is taken back before the handler below
    // or the exception translator runs.
    py::gil_scoped_release release;
    auto work = [&] {
      // The job must live through runStudy, which still reads the plan from it after the study and
      // the deck have been moved out. The steps build on each other: the run reads the stored deck
      // and study, the statistics the stored results.
      StudyJob job = prepareStudy(
          StudySource{name, text.empty() ? std::nullopt : std::optional<std::string>(text), {}});
      outcome->study = std::move(job.study);
      outcome->deck = std::move(job.deck);
      outcome->results = runStudy(outcome->deck, outcome->study, *job.plan);
      outcome->statistics = studyStatistics(*outcome->deck.data, outcome->study, outcome->results);
    };
    if (jobs > 0) {
      // The arena limits the threads that work inside it can use, so jobs = 4 holds this study to
      // four and leaves other arenas as they are.
      tbb::task_arena arena(jobs);
      // A RunEnd is copied out of the arena and thrown again by the calling code, so it reaches
      // Python just as it does from the branch without an arena.
      std::optional<RunEnd> end;
      executeInArena(arena, [&] {
        try {
          work();
        } catch (const RunEnd& caught) {
          end = caught;
        }
      });
      if (end) throw *end;
    } else {
      work();
    }
  } catch (const SampleFailure& failure) {
    // The failure ends the whole study as a refusal, with the sample's text as the message; no
    // partial outcome is returned.
    endRun(kExitRefused, failure.what());
  }
  return outcome;
}

}  // namespace

std::string tomlTextOf(const py::dict& tables) {
  std::ostringstream text;
  // The newline keeps the text of an empty dict from being empty, which timeOf and runStudyOf
  // would take for a path.
  text << tomlTableOf(tables) << '\n';
  return text.str();
}

py::object timeOf(const std::string& deckName, std::shared_ptr<const ProblemData> data,
                  const py::object& spec) {
  auto [text, name] = fileOf(spec, "<time dict>");
  auto outcome = std::make_shared<TimeOutcome>();
  outcome->deckName = deckName;
  outcome->data = std::move(data);
  {
    // The inner block ends the release before py::cast, which creates a Python object and needs
    // the lock.
    py::gil_scoped_release release;
    outcome->input = text.empty() ? readTimeFile(name) : parseTimeFile(text, name);
    outcome->history = deckTimeSettlement(*outcome->data, outcome->input, deckName);
  }
  // The shared_ptr is the holder TimeResults is bound with, so Python shares this very outcome
  // without a copy. The class must already be registered by bindTimeAndStudy, or the cast throws.
  return py::cast(outcome);
}

void bindTimeAndStudy(py::module_& module) {
  py::class_<TimeOutcome, std::shared_ptr<TimeOutcome>>(
      module, "TimeResults",
      "The settlement with time of every point: the `--time` CSV and JSON's time section.")
      .def_property_readonly(
          "times",
          [](const TimeOutcome& t) {
            // With no base object given, the array constructor copies the times, so a caller can
            // change the array without touching the history.
            return py::array_t<float>(static_cast<py::ssize_t>(t.history.times.size()),
                                      t.history.times.data());
          },
          "The times (days with a U.S. deck, years with an S.I. deck).")
      .def_property_readonly(
          "settlement",
          [](const TimeOutcome& t) { return perPointTimes(t, &PointHistory::settlement); },
          "Primary plus secondary settlement, points x times (inches or mm).")
      .def_property_readonly(
          "primary", [](const TimeOutcome& t) { return perPointTimes(t, &PointHistory::primary); },
          "Primary settlement, points x times.")
      .def_property_readonly(
          "secondary",
          [](const TimeOutcome& t) { return perPointTimes(t, &PointHistory::secondary); },
          "Secondary compression, points x times.")
      .def_property_readonly(
          "final_primary",
          [](const TimeOutcome& t) { return perPointValue(t, &PointHistory::finalPrimary); },
          "Each point's final primary settlement.")
      .def_property_readonly(
          "t50", [](const TimeOutcome& t) { return perPoint(t, &PointHistory::t50); },
          "Time to 50 % of each point's final primary settlement (NaN: none).")
      .def_property_readonly(
          "t90", [](const TimeOutcome& t) { return perPoint(t, &PointHistory::t90); },
          "Time to 90 % (NaN: none).")
      .def_property_readonly(
          "removal_ready",
          [](const TimeOutcome& t) { return perPoint(t, &PointHistory::removalReady); },
          "With a surcharge, the earliest time it may come off at each point (NaN: never).")
      .def_property_readonly(
          "removal", [](const TimeOutcome& t) { return t.history.removal; },
          "When the surcharge comes off; None without one.")
      .def(
          "to_csv", [](const TimeOutcome& t) { return timeCsv(*t.data, t.history); },
          "The STEM-time.csv the command line writes.")
      .def(
          "points_csv", [](const TimeOutcome& t) { return timePointsCsv(*t.data, t.history); },
          "The STEM-time-points.csv the command line writes.")
      .def(
          "to_json",
          [](const TimeOutcome& t) {
            // Passing these results is what brings the time member into the document; the pointer
            // is to a local and holds only during the call.
            const TimeResults timed{t.input, t.history};
            return resultsJson(*t.data, t.deckName, &timed);
          },
          "The JSON document of `fsa DECK --time FILE --json DIR`, its time member included.")
      .def("__repr__", [](const TimeOutcome& t) {
        return "<fsa.TimeResults of " + t.deckName + ": " +
               std::to_string(t.history.points.size()) + " points, " +
               std::to_string(t.history.times.size()) + " times>";
      });

  // No constructor is bound, so Python obtains a StudyResults only from the function study.
  py::class_<StudyOutcome, std::shared_ptr<StudyOutcome>>(
      module, "StudyResults",
      "The samples of a design study and their statistics, as `fsa study` writes them.")
      .def_property_readonly(
          "values",
          [](const StudyOutcome& s) {
            const auto samples = static_cast<py::ssize_t>(s.results.sampleCount);
            const auto variables = static_cast<py::ssize_t>(s.results.variableCount);
            py::array_t<float> out({samples, variables});
            // Samples lie one after another, like the rows of the new array: with 3 variables,
            // variable 2 of sample 1 is element 1 * 3 + 2 = 5, counting from 0. The copy is as
            // long as the vector, which must therefore hold exactly samples x variables values.
            std::copy(s.results.values.begin(), s.results.values.end(), out.mutable_data());
            return out;
          },
          "The value each sample gave each variable, samples x variables (float32).")
      .def_property_readonly(
          "settlement",
          [](const StudyOutcome& s) {
            const auto samples = static_cast<py::ssize_t>(s.results.sampleCount);
            const auto points = static_cast<py::ssize_t>(s.results.pointCount);
            py::array_t<float> out({samples, points});
            std::copy(s.results.settlement.begin(), s.results.settlement.end(), out.mutable_data());
            return out;
          },
          "Each sample's total settlement of each point, samples x points (0 for a sample "
          "that did not end normally).")
      .def_property_readonly(
          "time_quantities",
          [](const StudyOutcome& s) {
            py::list quantities;
            // The position in this list is the index along the last axis of time_values, so the
            // order must stay that of timeQuantities. Kinds without a time of their own get None,
            // which keeps every entry a pair that unpacks alike.
            for (const TimeQuantity& quantity : s.results.timeQuantities) {
              switch (quantity.kind) {
                case TimeQuantityKind::t50:
                  quantities.append(py::make_tuple("t50", py::none()));
                  break;
                case TimeQuantityKind::t90:
                  quantities.append(py::make_tuple("t90", py::none()));
                  break;
                case TimeQuantityKind::settlementAt:
                  quantities.append(py::make_tuple("settlement_at", quantity.at));
                  break;
                case TimeQuantityKind::removalTime:
                  quantities.append(py::make_tuple("removal_time", py::none()));
                  break;
              }
            }
            return quantities;
          },
          "With a time file, what each sample reports of every point, in the samples CSV's "
          "order: ('t50', None), ('t90', None), ('settlement_at', time) for each at_times, "
          "('removal_time', None) with a surcharge; empty without a time file.")
      .def_property_readonly(
          "time_values",
          [](const StudyOutcome& s) {
            const auto samples = static_cast<py::ssize_t>(s.results.sampleCount);
            const auto points = static_cast<py::ssize_t>(s.results.pointCount);
            const auto quantities = static_cast<py::ssize_t>(s.results.timeQuantities.size());
            py::array_t<float> out({samples, points, quantities});
            // The quantities of a point lie together, then the points of a sample: with 4 points
            // and 2 quantities, quantity 1 of point 2 in sample 1 is element (1 * 4 + 2) * 2 + 1 =
            // 13, counting from 0.
            std::copy(s.results.timeValues.begin(), s.results.timeValues.end(), out.mutable_data());
            return out;
          },
          "With a time file, samples x points x time_quantities (float32: times in the deck's "
          "time unit, settlements in inches or mm; NaN where a point has none and in a sample "
          "that did not end normally).")
      .def_property_readonly(
          "ends",
          [](const StudyOutcome& s) {
            std::vector<std::string> ends;
            // An empty text stands for a normal end. No sample is skipped, so an entry's position
            // is the sample's row in the arrays.
            for (const std::string& text : s.results.endTexts)
              ends.push_back(text.empty() ? "normal" : text);
            return ends;
          },
          "How each sample ended: 'normal' or why it did not, as the samples CSV says.")
      .def_property_readonly(
          "variables",
          [](const StudyOutcome& s) {
            std::vector<std::string> items;
            for (const StudyVariable& variable : s.study.variables) items.push_back(variable.item);
            return items;
          },
          "The items the study varies, in its file's order.")
      .def_property_readonly(
          "statistics",
          [](const StudyOutcome& s) {
            // Lists and dicts are built anew at each access, so changes a caller makes to them do
            // not reach the outcome; keep the result in a variable when reading many points.
            py::list points;
            for (const PointStatistics& p : s.statistics.points) {
              py::dict row;
              row["point_number"] = p.pointNo;
              row["mean"] = p.mean;
              row["sd"] = p.sd;
              row["p5"] = p.p5;
              row["p50"] = p.p50;
              row["p95"] = p.p95;
              row["min"] = p.min;
              row["max"] = p.max;
              row["exceedance"] = p.exceedance;
              row["spearman"] = p.spearman;
              points.append(row);
            }
            py::dict statistics;
            statistics["normal_samples"] = s.statistics.normalSamples;
            statistics["data_condition_samples"] = s.statistics.dataConditionSamples;
            statistics["refused_samples"] = s.statistics.refusedSamples;
            statistics["non_finite_samples"] = s.statistics.nonFiniteSamples;
            statistics["points"] = points;
            return statistics;
          },
          "The statistics of every point over the samples that ended normally, as the "
          "study's JSON gives them.")
      .def(
          "samples_csv",
          [](const StudyOutcome& s) { return studySamplesCsv(*s.deck.data, s.study, s.results); },
          "STEM-samples.csv, as `fsa study` writes it.")
      .def(
          "to_json",
          [](const StudyOutcome& s) { return studyJson(*s.deck.data, s.study, s.statistics); },
          "STEM-study.json.")
      .def(
          "summary_csv",
          [](const StudyOutcome& s) {
            return studySummaryCsv(*s.deck.data, s.study, s.statistics);
          },
          "STEM-study-summary.csv.")
      .def("__repr__", [](const StudyOutcome& s) {
        return "<fsa.StudyResults of " + s.study.fileName + ": " +
               std::to_string(s.results.sampleCount) + " samples of " + s.study.deckName + ">";
      });

  module.def(
      "study",
      [](const py::object& spec, std::optional<int> jobs) {
        // Inside, 0 stands for no limit given, so a caller's own 0 is refused here. None becomes 0
        // and runs without a separate arena.
        if (jobs && *jobs < 1) throw py::value_error("jobs must be at least 1");
        return runStudyOf(spec, jobs.value_or(0));
      },
      py::arg("study_file_or_dict"), py::arg("jobs") = py::none(),
      "Runs a design study given by its file (a path) or its tables (a dict, its deck named "
      "relative to the current folder), the interpreter free meanwhile; DeckError as `fsa "
      "study` refuses it.");
}

}  // namespace fsa
