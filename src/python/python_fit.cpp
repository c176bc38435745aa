/*
 * Runs a settlement fit for Python and presents its outcome through read-only properties. The fit
 * function turns a path or a dict into plain strings, does the numerical work with the interpreter
 * lock released, and returns one shared outcome. Plate and prediction views hold that outcome and
 * an index into it, so they stay usable after the script drops the result itself. Numeric series
 * are copied into new NumPy arrays at each access, and the JSON, CSV and table texts are built on
 * request from the same stored parts.
 */
#include "python/python_fit.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/fork_join.hpp"
#include "fit/fit_file.hpp"
#include "fit/fit_job.hpp"
#include "fit/fit_outputs.hpp"
#include "fit/least_squares.hpp"
#include "fit/predictions.hpp"
#include "html/svg_embedding.hpp"
#include "python/python_time_study.hpp"
#include "records/read_diagnostics.hpp"
#include "records/run_end.hpp"
#include "studies/study_deck.hpp"

namespace py = pybind11;

namespace fsa {

namespace {

/// A fit as `fsa fit` makes it, and everything its files are written from.
struct FitOutcome {
  // Moved out of the job once the fit is done; the JSON text and the file names shown in the
  // summaries come from it.
  FitInput fit;
  // Kept for its data, which to_json, csv_text and table dereference, so the deck must live as
  // long as the outcome does.
  StudyDeck deck;
  // Index i here is the same reading as index i in result.fitted and result.counted. The residual
  // and counted getters rely on that, so none of the three may be sorted or filtered alone.
  std::vector<Reading> readings;
  FitResult result;
  // PlateView keeps an index into this vector, so its length and order must not change once views
  // have been handed out.
  std::vector<PlateSummary> plates;
  // Holds a plate list of its own, indexed by PredictionView, and one list of times for all the
  // plates.
  Predictions predictions;
};

/// The fit of `fsa fit`, without its files and pictures: the same job,
/// the same fitted values and predictions.
void fitOutcomeOf(FitOutcome& outcome, const std::string& text, const std::string& name) {
  // Text is passed only when there is some. For a fit given by path, runFitOf leaves it empty and
  // the source carries the name alone.
  FitJob job =
      prepareFit(FitSource{name, text.empty() ? std::nullopt : std::optional<std::string>(text)});
  FitRun run = runFit(job);
  // The summaries and the predictions are made from both the job and the run, so they come before
  // the moves below, which take the contents out of both.
  outcome.plates = fitPlates(job, run);
  outcome.predictions = fitPredictions(job, run, job.fit.predict);
  // Predictions that could not be made end the fit as they end `fsa fit`,
  // as a data condition. The command line has written its files by then; a
  // script has none, and must not go on to predictions that are not there.
  endIfNotPredicted(job, outcome.predictions);
  // The moves wait until endIfNotPredicted has read the job. If it throws, the outcome is left
  // part filled, with plates and predictions only, and runFitOf throws instead of returning it.
  outcome.fit = std::move(job.fit);
  outcome.deck = std::move(job.deck);
  outcome.readings = std::move(job.readings);
  outcome.result = std::move(run.result);
}

// Everything taken from Python is turned into C++ strings first, while the interpreter lock is
// held, because the fit runs without the lock and must touch no Python object. The strings are
// copies, so another Python thread that changes the dict meanwhile does not change this fit. A
// failure is stored during the work and thrown only when the lock is held again.
std::shared_ptr<FitOutcome> runFitOf(const py::object& spec, int jobs) {
  std::string text;
  std::string name;
  if (py::isinstance<py::dict>(spec)) {
    // The tables are written out as TOML text, so a dict reaches prepareFit in the same form as a
    // file's contents would. The name only labels the fit, there being no file to name.
    text = tomlTextOf(spec.cast<py::dict>());
    name = "<fit dict>";
  } else {
    // os.fspath returns a str as it is and asks a path object for its path. For another type, such
    // as a number, it raises TypeError, and the call ends before any fitting starts.
    name = py::str(py::module_::import("os").attr("fspath")(spec));
  }
  // Shared from the start, since the result object and each view taken from it become owners of
  // the same outcome.
  auto outcome = std::make_shared<FitOutcome>();
  std::optional<RunEnd> end;
  {
    // The braces around this block set how long the lock is released. The destructor takes it back
    // at the closing brace, before the throw below, which pybind11 turns into a Python exception
    // and which therefore needs the lock.
    py::gil_scoped_release release;
    auto work = [&] {
      // Failures are caught inside the work, so none has to cross the arena or the block that
      // released the lock. A RunEnd is kept whole, with its own exit status; another standard
      // exception offers only its message, and becomes a refusal carrying that message.
      try {
        fitOutcomeOf(*outcome, text, name);
      } catch (const RunEnd& caught) {
        end = caught;
      } catch (const std::exception& error) {
        end = RunEnd{kExitRefused, error.what(), std::nullopt};
      }
    };
    // A jobs of 0 means the script gave no number: the work is called directly, with no arena made
    // for it. With 4, the parallel work started inside the arena shares at most 4 threads.
    if (jobs > 0) {
      tbb::task_arena arena(jobs);
      executeInArena(arena, work);
    } else {
      work();
    }
  }
  if (end) throw *end;
  return outcome;
}

/// A term of Asaoka's line, where the series has one.
std::optional<double> lineTerm(const AsaokaResult& a, double AsaokaResult::*term) {
  // Each point of the line pairs a value with the one before it. A series of 1 has no pair, so
  // whatever the stored term holds is no result and None is given. A series of 2 has one pair, and
  // its term is passed on as stored.
  if (a.series.size() < 2) return std::nullopt;
  return a.*term;
}

// Given no base object, array_t copies the values. The array therefore outlives the outcome, and
// writing to it in Python leaves the fit as it was. T sets the dtype: float gives float32 and
// double gives float64.
template <typename T>
py::array_t<T> arrayOf(std::span<const T> values) {
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

// For quantities with a single set of percentiles per plate; those that vary over the prediction
// times go through percentileSeries instead.
py::dict percentilesOf(const Percentiles& p) {
  py::dict out;
  out["p5"] = p.p5;
  out["p50"] = p.p50;
  out["p95"] = p.p95;
  return out;
}

/// One plate's summary, or its predictions, as Python holds it: the fit it
/// belongs to is kept alive while the view lives.
struct PlateView {
  std::shared_ptr<const FitOutcome> outcome;
  // A position in outcome->plates, not the deck's point number. It is used unchecked, so it must
  // come from a loop over that same vector.
  std::size_t index = 0;
  const PlateSummary& plate() const { return outcome->plates[index]; }
};

// The counterpart of PlateView for predictions. Its index counts in predictions.plates, a
// different vector from the summaries, so an index must not be carried from one kind of view to
// the other.
struct PredictionView {
  std::shared_ptr<const FitOutcome> outcome;
  std::size_t index = 0;
  const PlatePrediction& plate() const { return outcome->predictions.plates[index]; }
};

// Gathers one percentile from the record of each time into one array. With three times and
// &Percentiles::p50, the result is atTimes[0].p50, atTimes[1].p50, atTimes[2].p50. No times gives
// an empty array.
template <typename Member>
py::array_t<double> percentileSeries(const PredictionView& v, Member member) {
  const PlatePrediction& plate = v.plate();
  py::array_t<double> out(static_cast<py::ssize_t>(plate.atTimes.size()));
  // This accessor checks the number of dimensions once and then no index. The loop stays in range
  // because its limit and the array's length are both atTimes.size().
  auto view = out.mutable_unchecked<1>();
  for (std::size_t t = 0; t < plate.atTimes.size(); ++t)
    view(static_cast<py::ssize_t>(t)) = plate.atTimes[t].*member;
  return out;
}

// The file name and the item names are escaped before they join the markup. A name holding an
// angle bracket, as the label runFitOf gives a dict does, would otherwise be read as a tag and
// vanish from the caption.
std::string parametersHtml(const FitOutcome& f) {
  // NaN and infinity become a dash, so a standard error that does not exist leaves a readable
  // cell. Other values get four significant digits: 0.0123456 gives 0.01235 and 1234567 gives
  // 1.235e+06. The longest such text, like -1.235e-308, has 11 characters, well inside the buffer.
  auto number = [](double value) {
    if (!std::isfinite(value)) return std::string("&ndash;");
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return std::string(text);
  };
  std::string html = "<table><caption>fit " + escapedHtml(f.fit.fileName) + " (" +
                     std::to_string(f.result.readingsFitted) + " readings, RMS " +
                     number(f.result.rms) + ", R&sup2; " + number(f.result.rSquared) +
                     ")</caption><tr><th>item</th><th>start</th><th>fitted</th>"
                     "<th>standard error</th><th>95 % interval</th></tr>";
  for (const FittedValue& v : f.result.values) {
    // The identifiable flag, not the limits themselves, decides between an interval and the words.
    // An identifiable value with a limit that is not finite still gets an interval, with a dash at
    // that end.
    html += "<tr><td>" + escapedHtml(v.item) + "</td><td>" + number(v.start) + "</td><td>" +
            number(v.value) + "</td><td>" + number(v.standardError) + "</td><td>" +
            (v.identifiable ? number(v.lower95) + " &ndash; " + number(v.upper95)
                            : std::string("not identifiable")) +
            "</td></tr>";
  }
  return html + "</table>";
}

}  // namespace

// None of the classes gets a Python constructor, so a script can obtain views only from a
// FitResult. That is what keeps their outcome pointer set and their index in range. A new way to
// create a view must keep both.
void bindFit(py::module_& module) {
  py::class_<FittedValue>(module, "FittedValue",
                          "One item the fit varied: its start, its fitted value and how well "
                          "the readings decide it.")
      .def_readonly("item", &FittedValue::item, "The study item, e.g. 'curve.2.strain_factor'.")
      .def_readonly("start", &FittedValue::start, "Its value in the deck or time file.")
      .def_readonly("value", &FittedValue::value,
                    "The fitted value, rounded to the float a deck or time file holds.")
      .def_readonly("standard_error", &FittedValue::standardError,
                    "The fitted value's standard error (NaN when not identifiable).")
      .def_readonly("lower95", &FittedValue::lower95,
                    "The lower end of its 95 % interval (NaN when not identifiable).")
      .def_readonly("upper95", &FittedValue::upper95, "The upper end of its 95 % interval.")
      .def_readonly("identifiable", &FittedValue::identifiable,
                    "False where the readings cannot tell its value: it keeps its start.")
      .def_readonly("log_space", &FittedValue::logSpace,
                    "Fitted as its logarithm (a value above 0 by its nature): its interval is "
                    "a ratio.")
      .def_readonly("at_bound", &FittedValue::atBound,
                    "The fit stopped on one of its bounds: the interval is that of an "
                    "unbounded fit.")
      .def("__repr__", [](const FittedValue& v) {
        return "<fsa.FittedValue " + v.item + " = " + shortestText(v.value) +
               (v.identifiable ? "" : " (not identifiable)") + ">";
      });

  // The getters read through plate() at the time of the call and return values, not references
  // into the outcome. Optional fields arrive in Python as None when empty, through the conversions
  // in pybind11/stl.h.
  py::class_<PlateView>(module, "FitPlate",
                        "One settlement plate: its readings' summary and Asaoka's construction "
                        "on them, as STEM-fit.json's plates give them.")
      .def_property_readonly(
          "point", [](const PlateView& v) { return v.plate().point; },
          "The plate's point number in the deck.")
      .def_property_readonly(
          "readings", [](const PlateView& v) { return v.plate().readings; },
          "How many readings it has.")
      .def_property_readonly(
          "last_time", [](const PlateView& v) { return v.plate().lastTime; },
          "The time of its last reading.")
      .def_property_readonly(
          "last_reading", [](const PlateView& v) { return v.plate().lastReading; },
          "Its last reading.")
      .def_property_readonly(
          "fitted_now", [](const PlateView& v) { return v.plate().fittedNow; },
          "The fitted settlement at the last reading's time.")
      .def_property_readonly(
          "final_primary", [](const PlateView& v) { return v.plate().finalPrimary; },
          "The fitted model's final primary settlement under the permanent "
          "loads.")
      .def_property_readonly(
          "final_now", [](const PlateView& v) { return v.plate().finalNow; },
          "The final the plate heads for now: of every load while a "
          "surcharge is still on, else final_primary.")
      .def_property_readonly(
          "degree_now", [](const PlateView& v) { return v.plate().degreeNow; },
          "The primary settlement now over final_now (NaN when that is 0).")
      .def_property_readonly(
          "rate", [](const PlateView& v) { return v.plate().rate; },
          "Settlement per unit of time between its last two readings (NaN "
          "for one reading).")
      .def_property_readonly(
          "to_come", [](const PlateView& v) { return v.plate().toCome; },
          "final_now less the primary settlement now.")
      .def_property_readonly(
          "asaoka_interval", [](const PlateView& v) { return v.plate().asaoka.interval; },
          "The constant interval of Asaoka's construction.")
      .def_property_readonly(
          "asaoka_series",
          [](const PlateView& v) {
            // The span is spelled out because the compiler cannot deduce arrayOf's element type
            // from a vector: template deduction does not look through the conversion to a span.
            // The same holds for the other calls of arrayOf here.
            return arrayOf(std::span<const double>(v.plate().asaoka.series));
          },
          "The readings interpolated at that interval from the first counted one, S0, S1, ...")
      .def_property_readonly(
          "asaoka_beta0",
          [](const PlateView& v) { return lineTerm(v.plate().asaoka, &AsaokaResult::beta0); },
          "β0 of the line S_i = β0 + β1 S_i-1; None with fewer than two points in the series.")
      .def_property_readonly(
          "asaoka_beta1",
          [](const PlateView& v) { return lineTerm(v.plate().asaoka, &AsaokaResult::beta1); },
          "β1 of that line; None with fewer than two points in the series.")
      .def_property_readonly(
          "asaoka_no_limit", [](const PlateView& v) { return v.plate().asaoka.noLimit; },
          "β1 >= 1: the readings head for no limit.")
      .def_property_readonly(
          "asaoka_final", [](const PlateView& v) { return v.plate().asaoka.ultimate; },
          "The final settlement the readings head for, β0 / (1 - β1); None where they head "
          "for no limit or give no line.")
      .def_property_readonly(
          "asaoka_degree_now", [](const PlateView& v) { return v.plate().asaoka.degreeNow; },
          "The last reading over asaoka_final; None without one.")
      .def_property_readonly(
          "asaoka_cv", [](const PlateView& v) { return v.plate().asaoka.impliedCv; },
          "The cv β1 implies for the fit file's asaoka_drainage_path; None without one.")
      .def_property_readonly(
          "asaoka_few_intervals", [](const PlateView& v) { return v.plate().asaoka.fewIntervals; },
          "Fewer than 4 intervals: the line rests on too little to trust.")
      .def("__repr__", [](const PlateView& v) {
        return "<fsa.FitPlate point " + std::to_string(v.plate().point) + ": " +
               std::to_string(v.plate().readings) + " readings>";
      });

  py::class_<PredictionView>(module, "PlatePrediction",
                             "One plate's predicted settlement at the fit file's predict times, "
                             "with the percentiles over samples of the fitted values.")
      .def_property_readonly(
          "point", [](const PredictionView& v) { return v.plate().point; },
          "The plate's point number in the deck.")
      .def_property_readonly(
          "times",
          [](const PredictionView& v) {
            // The times are stored once for all plates, so this getter goes to the outcome and not
            // to plate(). The plate's own series are matched to them by position.
            return arrayOf(std::span<const float>(v.outcome->predictions.times));
          },
          "The prediction times (float32).")
      .def_property_readonly(
          "fitted",
          [](const PredictionView& v) { return arrayOf(std::span<const float>(v.plate().fitted)); },
          "The settlement at each time with the fitted values (float32).")
      .def_property_readonly(
          "unfitted",
          [](const PredictionView& v) {
            return arrayOf(std::span<const float>(v.plate().unfitted));
          },
          "The settlement at each time with the start values (float32).")
      .def_property_readonly(
          "p5", [](const PredictionView& v) { return percentileSeries(v, &Percentiles::p5); },
          "The 5th percentile at each time.")
      .def_property_readonly(
          "p50", [](const PredictionView& v) { return percentileSeries(v, &Percentiles::p50); },
          "The median at each time.")
      .def_property_readonly(
          "p95", [](const PredictionView& v) { return percentileSeries(v, &Percentiles::p95); },
          "The 95th percentile at each time.")
      .def_property_readonly(
          "final_primary",
          [](const PredictionView& v) { return percentilesOf(v.plate().finalPrimary); },
          "Percentiles (dict p5, p50, p95) of the final primary settlement.")
      .def_property_readonly(
          "degree_now", [](const PredictionView& v) { return percentilesOf(v.plate().degreeNow); },
          "Percentiles of the degree of consolidation now.")
      .def_property_readonly(
          "to_come", [](const PredictionView& v) { return percentilesOf(v.plate().toCome); },
          "Percentiles of the primary settlement still to come.")
      .def_property_readonly(
          "removal_ready",
          [](const PredictionView& v) { return percentilesOf(v.plate().removalReady); },
          "Percentiles of when a surcharge may come off (NaN where never).")
      .def("__repr__", [](const PredictionView& v) {
        // The count comes from atTimes, so it is the length of p5, p50 and p95.
        return "<fsa.PlatePrediction point " + std::to_string(v.plate().point) + ": " +
               std::to_string(v.plate().atTimes.size()) + " times>";
      });

  // The shared_ptr holder is required: runFitOf returns the outcome as one, and the plates and
  // predictions getters take one as their argument so as to share ownership with the views they
  // make.
  py::class_<FitOutcome, std::shared_ptr<FitOutcome>>(
      module, "FitResult",
      "A deck and its time file fitted to settlement-plate readings, as `fsa fit` fits them.")
      .def_property_readonly(
          "parameters", [](const FitOutcome& f) { return f.result.values; },
          "The fitted values (FittedValue), in the order of the fit file's `vary`.")
      .def_property_readonly(
          "correlation",
          [](const FitOutcome& f) {
            // The matrix has a row and a column for each varied item, those not identifiable
            // included.
            const auto n = static_cast<py::ssize_t>(f.result.values.size());
            py::array_t<double> out({n, n});
            // The copy's length comes from the correlation and not from n, so that vector must
            // hold exactly n * n numbers, or the copy would run past the array or leave part of it
            // unset. For 3 items that is 9 numbers, with row 1, column 2 at offset 1 * 3 + 2 = 5.
            std::copy(f.result.correlation.begin(), f.result.correlation.end(), out.mutable_data());
            return out;
          },
          "The fitted values' correlation (of their logarithms where fitted so), items x "
          "items; NaN in the rows and columns of values not identifiable.")
      .def_property_readonly(
          "rms", [](const FitOutcome& f) { return f.result.rms; },
          "RMS of the counted readings' residuals.")
      .def_property_readonly(
          "r2", [](const FitOutcome& f) { return f.result.rSquared; },
          "R² = 1 - SSR / SST over the counted readings.")
      .def_property_readonly(
          "residual_sd", [](const FitOutcome& f) { return f.result.residualSd; },
          "sqrt(SSR / (n - p)).")
      .def_property_readonly(
          "iterations", [](const FitOutcome& f) { return f.result.iterations; },
          "The solver's iterations.")
      .def_property_readonly(
          "converged", [](const FitOutcome& f) { return f.result.converged; },
          "Whether the solver converged.")
      .def_property_readonly(
          "readings_fitted", [](const FitOutcome& f) { return f.result.readingsFitted; },
          "How many readings counted (those at or after the fit file's `from`).")
      .def_property_readonly(
          "point",
          [](const FitOutcome& f) {
            // The readings are records, so each field has to be gathered in a loop; arrayOf can
            // copy only values that lie side by side. Unlike the accessor in percentileSeries,
            // mutable_at checks the index on each write.
            py::array_t<int32_t> out(static_cast<py::ssize_t>(f.readings.size()));
            for (std::size_t i = 0; i < f.readings.size(); ++i)
              out.mutable_at(static_cast<py::ssize_t>(i)) = f.readings[i].point;
            return out;
          },
          "Each reading's point number, in the readings file's order (int32).")
      .def_property_readonly(
          "time",
          [](const FitOutcome& f) {
            // Same length and order as point, so point[i], time[i] and reading[i] belong to one
            // reading. A filter applied to one array must be applied to the others.
            py::array_t<float> out(static_cast<py::ssize_t>(f.readings.size()));
            for (std::size_t i = 0; i < f.readings.size(); ++i)
              out.mutable_at(static_cast<py::ssize_t>(i)) = f.readings[i].time;
            return out;
          },
          "Each reading's time (float32).")
      .def_property_readonly(
          "reading",
          [](const FitOutcome& f) {
            py::array_t<float> out(static_cast<py::ssize_t>(f.readings.size()));
            for (std::size_t i = 0; i < f.readings.size(); ++i)
              out.mutable_at(static_cast<py::ssize_t>(i)) = f.readings[i].settlement;
            return out;
          },
          "Each reading's settlement (float32).")
      .def_property_readonly(
          "fitted",
          [](const FitOutcome& f) { return arrayOf(std::span<const float>(f.result.fitted)); },
          "The fitted settlement at each reading, exact through the time code (float32).")
      .def_property_readonly(
          "residual",
          [](const FitOutcome& f) {
            // Both floats are widened before the subtraction, so the small difference of two close
            // numbers is not rounded to float again. A fitted 0.52 against a reading of 0.50 gives
            // about +0.02: positive means the model settles more than was measured. Readings that
            // did not count have a residual here too.
            py::array_t<double> out(static_cast<py::ssize_t>(f.readings.size()));
            for (std::size_t i = 0; i < f.readings.size(); ++i)
              out.mutable_at(static_cast<py::ssize_t>(i)) =
                  static_cast<double>(f.result.fitted[i]) -
                  static_cast<double>(f.readings[i].settlement);
            return out;
          },
          "Fitted less reading at each reading (float64).")
      .def_property_readonly(
          "counted",
          [](const FitOutcome& f) {
            // A mask as long as the readings, so residual[counted] in NumPy picks out the
            // residuals of the readings that counted.
            py::array_t<bool> out(static_cast<py::ssize_t>(f.readings.size()));
            for (std::size_t i = 0; i < f.readings.size(); ++i)
              out.mutable_at(static_cast<py::ssize_t>(i)) = f.result.counted[i];
            return out;
          },
          "Whether each reading counted in the fit (bool).")
      .def_property_readonly(
          "plates",
          [](const std::shared_ptr<FitOutcome>& f) {
            // Each view copies the shared pointer, which is why the getter takes the holder and
            // not a plain reference. A single FitPlate kept by a script thus keeps the whole
            // outcome in memory. The list is built anew at each access, so two accesses give equal
            // but distinct view objects.
            std::vector<PlateView> plates;
            for (std::size_t i = 0; i < f->plates.size(); ++i) plates.push_back({f, i});
            return plates;
          },
          "Each plate (FitPlate) with its summary and Asaoka's construction, in deck order.")
      .def_property_readonly(
          "predictions",
          [](const std::shared_ptr<FitOutcome>& f) {
            // The loop runs over the predictions' own plates, the vector that PredictionView
            // indexes, and not over the summaries.
            std::vector<PredictionView> plates;
            for (std::size_t i = 0; i < f->predictions.plates.size(); ++i) plates.push_back({f, i});
            return plates;
          },
          "Each plate's predictions (PlatePrediction), in deck order.")
      .def_property_readonly(
          "samples_ran", [](const FitOutcome& f) { return f.predictions.ran; },
          "How many of the prediction samples the time code ran.")
      .def(
          "to_json",
          [](const FitOutcome& f) {
            // Built from the stored parts without running the fit again. Unlike the fit itself,
            // this runs with the interpreter lock held.
            return fitJson(*f.deck.data, f.fit, f.readings, f.result, f.plates, f.predictions);
          },
          "STEM-fit.json, as `fsa fit` writes it.")
      .def(
          "csv_text",
          [](const FitOutcome& f) {
            // Takes neither the fit input nor the plate summaries, both of which the JSON needs.
            return fitCsv(*f.deck.data, f.readings, f.result, f.predictions);
          },
          "STEM-fit.csv, as `fsa fit` writes it.")
      .def(
          "table", [](const FitOutcome& f) { return fitTable(*f.deck.data, f.result, f.plates); },
          "The table `fsa fit` prints: the fitted values, then one line per plate.")
      .def("_repr_html_", &parametersHtml, "The fitted values as an HTML table, for notebooks.")
      .def("__repr__", [](const FitOutcome& f) {
        // The items include those not identifiable, while the readings are only those that
        // counted, so that number can be smaller than the length of the point array.
        return "<fsa.FitResult of " + f.fit.fileName + ": " +
               std::to_string(f.result.values.size()) + " items to " +
               std::to_string(f.result.readingsFitted) + " readings of " + f.fit.deck.name + ">";
      });

  // The function has no call guard releasing the interpreter lock, because runFitOf must first
  // read the dict or path with the lock held; it releases the lock itself afterwards.
  module.def(
      "fit",
      [](const py::object& spec, std::optional<int> jobs) {
        // Zero is how runFitOf is told that no number was given, so a 0 from the script has to be
        // stopped here or it would quietly mean the default. Thus None becomes 0, 1 gives an arena
        // of one thread, and 0 or -2 raises ValueError before any work.
        if (jobs && *jobs < 1) throw py::value_error("jobs must be at least 1");
        return runFitOf(spec, jobs.value_or(0));
      },
      py::arg("fit_file_or_dict"), py::arg("jobs") = py::none(),
      "Fits a deck and its time file to settlement-plate readings as `fsa fit` does, the fit "
      "given by its file (a path; its files named relative to its folder) or its tables (a "
      "dict; its files named relative to the current folder), the interpreter free meanwhile. "
      "DeckError (with file, line, column and item) as `fsa fit` refuses the fit file, the "
      "readings, the deck or the time file; DataConditionError where `fsa fit` ends with "
      "status 1, no sample of the fitted values having run to predict from.");
}

}  // namespace fsa
