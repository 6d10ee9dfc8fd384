#pragma once

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "sections/multigraph_params.h"

// The curve plotter: one line series per data group on one chart, all in one style and
// coloured by the plotter's colour rule. Its parameter line and style text are kept in
// the settings file (section name + "_multigraph") and in projects, and are edited in
// "Graphics setup" (setup_mg.h), opened by the owner or by a double click on a curve.
//
// The curves belong to the chart they are shown on: the plotter frees the ones it no
// longer needs but leaves the others on the chart when it goes.

namespace qv {

class TsetMG;

// The names of the value lists of a curve: the upper and lower error bound of each
// point ("StdError" twice) and the flat record number of each point.
inline constexpr const char* kStdErrorList = "StdError";
inline constexpr const char* kRecordList = "TMPINT";

class multigraph : public MultigraphParams, public platform::SeriesOwner {
 public:
  multigraph() = default;
  ~multigraph() override;
  multigraph(const multigraph&) = delete;
  multigraph& operator=(const multigraph&) = delete;

  platform::Chart* Chart = nullptr;
  // The curves; an entry is empty when something else deleted its series.
  std::vector<QPointer<platform::LineSeries>> Series;
  // Whether the chart shows its legend while it shows the curves.
  bool LegendVisible = false;
  // Called when "Graphics setup" of this plotter has closed.
  std::function<void()> OnSetupClosed;

  // The default colours and switches, the style of the template curve as
  // `DefaultSeriesStyle` and `SeriesStyle`, and `DefaultParams`.
  void SetDefaults();
  // Section name + "_multigraph" of the program's settings file.
  void SaveSettings(const std::string& name) const;
  // A style text that does not apply to a curve keeps the current style.
  void LoadSettings(const std::string& name);
  // Empties every curve.
  void ClearSeries();
  // Makes `Series` match `CurveCount` (surplus curves freed, the last first; missing
  // ones made) and gives every curve the style, its title and its colours.
  void SetCurveCount();
  // The same without emptying the curves: the setup form restyles the curves on screen
  // with their points, which their owner would otherwise have to draw again.
  void RestyleSeries();
  // "Graphics setup" for this plotter, modal.
  void ShowSetup();
  // The chart's hook: "Graphics setup" of the plotter that owns the series, if any.
  static void ShowSeriesSetup(platform::ChartSeries& series);

  int IndexOf(const platform::ChartSeries* series) const;
  void SetActive(bool active);
  // The record number of point `index` of a curve; -1 when it has none.
  static int RecordNumber(const platform::LineSeries& curve, int index);

  // Whether a style text can be applied to a curve.
  static bool StyleApplies(const std::string& style);

  // Runs the setup form modally; tests replace it to drive the form.
  static void (*RunSetupForm)(TsetMG& form);

 private:
  void Rebuild(bool clear);
};

}  // namespace qv
