// The display block, the last of the file: the background picture, the menu ticks of
// the main window, the 3D viewer, the element toolbox, the settings texts of the axes,
// charts and curve plotters, the water resistivity profile, the cutting lines and the
// array settings. The comments number the items in file order.

#include "mainwindow/project_blocks.h"
#include "modeltools/smooth_polyline.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Kind, name, points and text, with an empty text or list counted as one real.
constexpr std::size_t kToolboxElementReals = 4;
// The mesh constructor's "Max additional number" when the window does not exist.
constexpr std::int32_t kDefaultMaxAdditional = 5;
// The model views' colour scales kept per project: those of the block section and the
// contour view (their default scales are not).
constexpr std::size_t kSavedModelColorBars = 4;

// Writes no count: the number of texts is part of the format. A change in the size of one of the
// arrays passed here would shift the items after it.
void WriteTexts(RealWriter& out, const std::string* first, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out.Bytes(first[i]);
}

// Needs room for count strings at first; the caller's number must be the one used for writing.
void ReadTexts(RealReader& in, std::string* first, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) first[i] = in.Bytes();
}

// Takes the count from the array's type, so the writer and the reader of one field cannot disagree
// on it.
template <std::size_t N>
void WriteTexts(RealWriter& out, const std::array<std::string, N>& texts) {
  WriteTexts(out, texts.data(), N);
}

template <std::size_t N>
void ReadTexts(RealReader& in, std::array<std::string, N>& texts) {
  ReadTexts(in, texts.data(), N);
}

// ---- Items 9 to 40 (from 144)

void WriteTicksAndViewer(RealWriter& out, const MainState& st) {
  // Thirty-two items without versions of their own: they are present or absent together. Fields
  // from several parts of the state are mixed, so the order here is the only guide for
  // ReadTicksAndViewer.
  const DisplayKept& d = st.kept.display;
  const DisplayTicks& t = d.ticks;
  const Viewer3DState& v = d.viewer3d;
  const MeshConstructorState& mesh = st.meshConstructor;
  out.Int(d.terms.CrossGradientDownOffLayers);  // 9
  out.Bool(st.inversionMenus.Wholemodelinv1);
  out.Bool(t.BGimage1);
  out.Bool(t.Alernativecriteria1);
  out.Bool(st.display.Fittinginpercents1);
  out.Bool(st.display.Errorgates1);
  out.Bool(st.prep.AM21);  // 15
  out.Bool(st.prep.MN21);
  out.Bool(st.prep.SmartDataX);
  out.Bool(st.display.Alternativesmooth1);
  out.Int(d.terms.CorrelationCC);
  out.Bool(t.OFFoutofcut1);  // 20
  out.Bool(t.DisplayColorScale1);
  out.Bool(t.ColorsfromColorScale1);
  out.Bool(t.Invertrhoeta1);
  out.Bool(t.Drawlabels1);
  out.Bool(t.ransparent1);  // 25
  out.Bool(t.writepointsoutofcut1);
  out.Bool(t.invertwater1);
  // The item is written even without the window, because leaving it out would shift the following
  // ones.
  out.Int(mesh.Exists ? mesh.MaxAdditionalNumber : kDefaultMaxAdditional);
  out.Bool(t.Usebackgroundresistivity1);
  out.Int(st.kept.models.layered.ParameterChoice);  // 30
  out.Bool(t.Axisbehind1);
  out.Bool(v.HookSwitch);
  for (const double scale : v.AxisScales) out.Real(scale);  // 33 .. 35
  out.Pairs(v.Ranges);
  // Stored negated; the reader negates it again.
  out.Bool(!v.PaletteStepped);
  out.Bool(v.CheckBox5);
  out.Bytes(v.Palette);
  out.Int(st.display.PsZAxis);  // 40
}

// Mirrors WriteTicksAndViewer item by item. Some fields set here are also stored elsewhere in the
// file, and the copy read last is the one that stays.
void ReadTicksAndViewer(RealReader& in, MainState& st) {
  DisplayKept& d = st.kept.display;
  DisplayTicks& t = d.ticks;
  Viewer3DState& v = d.viewer3d;
  MeshConstructorState& mesh = st.meshConstructor;
  d.terms.CrossGradientDownOffLayers = in.Int();
  st.inversionMenus.Wholemodelinv1 = in.Bool();  // the second copy decides
  t.BGimage1 = in.Bool();
  t.Alernativecriteria1 = in.Bool();
  st.display.Fittinginpercents1 = in.Bool();
  st.display.Errorgates1 = in.Bool();
  st.prep.AM21 = in.Bool();
  st.prep.MN21 = in.Bool();
  st.prep.SmartDataX = in.Bool();
  st.display.Alternativesmooth1 = in.Bool();
  d.terms.CorrelationCC = in.Int();
  t.OFFoutofcut1 = in.Bool();
  t.DisplayColorScale1 = in.Bool();
  t.ColorsfromColorScale1 = in.Bool();
  t.Invertrhoeta1 = in.Bool();
  t.Drawlabels1 = in.Bool();
  t.ransparent1 = in.Bool();
  t.writepointsoutofcut1 = in.Bool();
  t.invertwater1 = in.Bool();
  const std::int32_t maxAdditional = in.Int();  // 28: only an existing window takes it
  // The number has been taken from the file in either case, so the position is right. Values from
  // 0 to 20 are accepted; with 25 the window keeps what it had.
  if (mesh.Exists && maxAdditional >= 0 && maxAdditional <= 20)
    mesh.MaxAdditionalNumber = maxAdditional;
  t.Usebackgroundresistivity1 = in.Bool();
  st.kept.models.layered.ParameterChoice = in.Int();
  t.Axisbehind1 = in.Bool();
  v.HookSwitch = in.Bool();
  for (double& scale : v.AxisScales) scale = in.Real();
  v.Ranges = in.Pairs();
  // A file may hold no ranges. Four pairs are put in, each with a first number of 1e10 far above
  // the second of -1e10, so the list is not empty after the read.
  if (v.Ranges.IsEmpty()) v.Ranges = arofcomplexM(4, complex{1e10, -1e10});
  v.PaletteStepped = !in.Bool();
  v.CheckBox5 = in.Bool();
  v.Palette = in.Bytes();
  st.display.PsZAxis = in.Int();
}

// ---- Items 46 to 92 (from 150)

void WriteChartTexts(RealWriter& out, const MainState& st, const SectionScales& a) {
  // The scales come as a parameter and not from st, because WriteDisplayBlock may pass a set given
  // for this save only.
  const DisplayKept& d = st.kept.display;
  const ChartTexts& c = d.charts;
  const Viewer3DState& v = d.viewer3d;
  // The fourteen strings in their declaration order: the graphs' axes, the data
  // pseudosections' colour scales, the model views' colour scales (block section and
  // contour view, by parameter), the pseudosections' axis and its copy.
  for (const auto& row : a.GraphAxis) WriteTexts(out, row);  // 46 .. 59
  for (const auto& row : a.GraphColorBar) WriteTexts(out, row);
  // Goes by pointer and count, not by the array overload, because only the first four bars belong
  // in the file.
  WriteTexts(out, a.ModelColorBar.data(), kSavedModelColorBars);
  out.Bytes(a.PseudoAxis);
  out.Bytes(a.PseudoAxisDefault);
  WriteTexts(out, c.PseudoSectionSeries);  // 60 .. 76
  out.Bytes(c.ModelSectionSeries);
  out.Bytes(c.ModelSectionColorScale);
  out.Bytes(c.ModelSectionLeftAxis);
  out.Bytes(c.ModelSectionBottomAxis);
  WriteTexts(out, c.PseudoSectionColorScales);
  WriteTexts(out, c.PseudoSection3Axes);
  WriteTexts(out, c.PseudoSection1Axes);
  out.Bytes(c.PolygonChartSettings);
  WriteTexts(out, c.PolygonChartAxes);
  const InversionMenus& menus = st.inversionMenus;
  out.Bool(menus.Robust);  // 77
  out.Bool(menus.LayeredTerm);
  out.Real(menus.LayeredTermWeight);
  out.Int(menus.LayeredTopOffRows);
  out.Int(menus.LayeredWindow);
  // The same field as item 39, so both copies agree in a file written here.
  out.Bytes(v.Palette);  // 82
  out.Bool(v.MSuseext);
  out.Bool(v.CheckBox5);
  out.Int(v.ChartZoom);
  for (const double view : v.ChartView) out.Real(view);
  WriteTexts(out, v.ChartAxes);  // 88 .. 90
  out.Int(v.PictureButtonImage);
  out.Bytes(v.Edit1);
}

// The scales go into st.scales, even if the save took them from another set. The order must be
// that of WriteChartTexts; the texts carry no names that would show a shift.
void ReadChartTexts(RealReader& in, MainState& st) {
  DisplayKept& d = st.kept.display;
  SectionScales& a = st.scales;
  ChartTexts& c = d.charts;
  Viewer3DState& v = d.viewer3d;
  for (auto& row : a.GraphAxis) ReadTexts(in, row);
  for (auto& row : a.GraphColorBar) ReadTexts(in, row);
  // Fills the first four bars; the ones after them keep what the state held.
  ReadTexts(in, a.ModelColorBar.data(), kSavedModelColorBars);
  a.PseudoAxis = in.Bytes();
  a.PseudoAxisDefault = in.Bytes();
  ReadTexts(in, c.PseudoSectionSeries);
  c.ModelSectionSeries = in.Bytes();
  c.ModelSectionColorScale = in.Bytes();
  c.ModelSectionLeftAxis = in.Bytes();
  c.ModelSectionBottomAxis = in.Bytes();
  ReadTexts(in, c.PseudoSectionColorScales);
  ReadTexts(in, c.PseudoSection3Axes);
  ReadTexts(in, c.PseudoSection1Axes);
  c.PolygonChartSettings = in.Bytes();
  ReadTexts(in, c.PolygonChartAxes);
  InversionMenus& menus = st.inversionMenus;
  menus.Robust = in.Bool();
  menus.LayeredTerm = in.Bool();
  menus.LayeredTermWeight = in.Real();
  menus.LayeredTopOffRows = in.Int();
  menus.LayeredWindow = in.Int();
  v.Palette = in.Bytes();  // the second copy decides
  v.MSuseext = in.Bool();
  // Also item 38. This copy is read later, so it decides in files that have both.
  v.CheckBox5 = in.Bool();
  v.ChartZoom = in.Int();
  for (double& view : v.ChartView) view = in.Real();
  ReadTexts(in, v.ChartAxes);
  v.PictureButtonImage = in.Int();
  v.Edit1 = in.Bytes();
}

// Two plotters share this layout. Items 93 to 98 are six texts, three for each: the parameters and
// two styles.
void WriteCurvePlotter(RealWriter& out, const CurvePlotterTexts& p) {
  out.Bytes(p.Params);
  WriteTexts(out, p.Styles);
}

void ReadCurvePlotter(RealReader& in, CurvePlotterTexts& p) {
  p.Params = in.Bytes();
  ReadTexts(in, p.Styles);
}

}  // namespace

// Writes each item without a condition, whether or not it is in use, because the reader decides by
// version alone what is there. The version limits in ReadDisplayBlock rise with the item order, so
// a new item belongs at the end, under a new version.
void WriteDisplayBlock(RealWriter& out, const MainState& st, const ProjectWriteContext& context) {
  const DisplayKept& d = st.kept.display;
  const BackgroundPicture& picture = d.picture;
  // Used twice: as item 2 and to decide whether the corners go out as they are or as zeros.
  const bool shown = st.kept.BackgroundPictureShown;
  out.Bool(st.prep.Perpendiculararray1);  // 1
  out.Bool(shown);
  out.Wide(picture.FileName);
  out.Bool(picture.InsertTopography);
  // The picture's place only while it is shown.
  for (const double corner : picture.Placement) out.Real(shown ? corner : 0.0);  // 5 .. 8
  WriteTicksAndViewer(out, st);                                                  // 9 .. 40
  out.Int(d.Toolbox.Length());                                                   // 41, 42
  for (const ToolboxElement& e : d.Toolbox) {
    out.Int(e.kind);
    out.Bytes(e.name);
    out.Pairs(e.points);
    out.Bytes(e.text);
  }
  out.Bool(st.inversion.NaturalSmoothness);  // 43
  out.Bool(st.inversion.Groupcells1);
  // Stands beside two inversion switches but has its own version limit on reading, 149 instead of
  // 146.
  out.Bool(st.methods.mt.EffBerdImpedance);
  // A set of scales in the context takes the place of the state's own.
  WriteChartTexts(out, st, context.scales ? *context.scales : st.scales);  // 46 .. 92
  WriteCurvePlotter(out, d.ObsGraphs);                                     // 93 .. 98
  WriteCurvePlotter(out, d.CalcGraphs);
  out.Bool(st.water.ResistivityProfileLoaded);  // 99
  out.Pairs(st.water.WaterResistivityProfile);
  out.Pairs(st.cut.UserCuttingPolygon);
  // Only whether the mode is UserDefined is stored here; the other modes are all written as false.
  out.Bool(st.cut.Mode == CutMode::UserDefined);
  out.Pairs(st.cut.RayCuttingPolygon);
  out.Int(st.prep.ArrayReassign);
  out.Int(st.prep.RecordFilterIndex);  // 105
}

// Each Has test guards items that came with that version. A block missing from an old file
// consumes nothing, and its fields either keep their values or, near the end, get defaults. The
// tests must stay in file order.
void ReadDisplayBlock(RealReader& in, MainState& st, const ProjectReadContext& context) {
  const int version = context.version;
  DisplayKept& d = st.kept.display;
  BackgroundPicture& picture = d.picture;
  if (context.Has(130)) st.prep.Perpendiculararray1 = in.Bool();
  if (context.Has(142)) {
    // Must be set before the corners are read, since it decides whether they are taken.
    st.kept.BackgroundPictureShown = in.Bool();
    picture.FileName = in.Wide(version);
    picture.InsertTopography = in.Bool();
    // A picture that is not shown keeps its place in the file but gives no corners.
    for (double& corner : picture.Placement) {
      // Read first and judged afterwards: the real has to be consumed even when the corner is not
      // wanted.
      const double read = in.Real();
      if (st.kept.BackgroundPictureShown) corner = read;
    }
  }
  if (context.Has(144)) ReadTicksAndViewer(in, st);
  if (context.Has(145)) {
    // Built apart and handed over when complete. Files before 145 leave the toolbox as it was.
    DynArray<ToolboxElement> toolbox(
        in.Count(kToolboxElementReals, kMaxListLength, "toolbox elements"));
    for (ToolboxElement& e : toolbox) {
      e.kind = in.Int();
      e.name = in.Bytes();
      e.points = in.Pairs();
      e.text = in.Bytes();
    }
    d.Toolbox = toolbox;
  }
  if (context.Has(146)) {
    st.inversion.NaturalSmoothness = in.Bool();
    st.inversion.Groupcells1 = in.Bool();
  }
  if (context.Has(149)) st.methods.mt.EffBerdImpedance = in.Bool();
  if (context.Has(150)) ReadChartTexts(in, st);
  // The viewer installs its drawing hook by the switch, whatever the file's age.
  d.viewer3d.HookInstalled = d.viewer3d.HookSwitch;
  if (context.Has(151)) {
    ReadCurvePlotter(in, d.ObsGraphs);
    ReadCurvePlotter(in, d.CalcGraphs);
  }
  if (context.Has(152)) {
    st.water.ResistivityProfileLoaded = in.Bool();
    st.water.WaterResistivityProfile = in.Pairs();
  }
  CuttingSettings& cut = st.cut;
  if (context.Has(153)) {
    cut.UserCuttingPolygon = in.Pairs();
    // The smoothed polygon is not in the file. It is derived from the stored points here, so the
    // two fit together after a read.
    cut.AppliedUserCuttingPolygon = SmoothPolyline(cut.UserCuttingPolygon);
    // True selects the user's polygon. False only takes back a UserDefined mode and leaves another
    // mode alone, because the item says nothing about the others.
    if (in.Bool())
      cut.Mode = CutMode::UserDefined;
    else if (cut.Mode == CutMode::UserDefined)
      cut.Mode = CutMode::NoCutting;
  } else {
    // An older file has no user polygon. Both lists are emptied and the mode is taken back, so
    // that no polygon from before is left to cut the section.
    cut.UserCuttingPolygon = arofcomplexM();
    cut.AppliedUserCuttingPolygon = arofcomplexM();
    if (cut.Mode == CutMode::UserDefined) cut.Mode = CutMode::NoCutting;
  }
  // Unlike the earlier items, this one and the next two are set in either case, so their old
  // values do not outlast the read.
  cut.RayCuttingPolygon = context.Has(154) ? in.Pairs() : arofcomplexM();
  st.prep.ArrayReassign = context.Has(155) ? in.Int() : arrayreassign::Automatic;
  // Files before 157 have no filter index and get -1.
  st.prep.RecordFilterIndex = context.Has(157) ? in.Int() : -1;
}

}  // namespace qv
