// Which commands of the main menu can act in the state the window is in: each item
// below is enabled only while it can do its job, and its hint says what it needs while
// it is greyed. Items shared with a tool button (whose greyed look would outlast the
// menu) say what they need when they are pressed instead.

#include <QAction>
#include <QMenuBar>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/raw_import_menus.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/interpolation.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// Pairs menu commands with a test of whether they can act and a hint for when they cannot.
// BindCommandStates finds each item by its object name and hands the test and the hint to
// EnableWhen. The tests are closures over the form that read its flags and lists when called, so a
// later load or removal needs no new binding. The menus have to be built before the binding,
// because the lookup finds only items that exist. A few items at the end get a hint alone, as
// their greying is decided elsewhere.
constexpr const char* kNeedsSurvey = "Needs a survey: open a data file or create a survey first.";
constexpr const char* kNeedsData = "Needs observed data: open a data file first.";
constexpr const char* kNeedsModel =
    "Needs a model: open a data file or create a survey first (the model comes with it).";
constexpr const char* kNeedsDataAndModel = "Needs observed data and a model: open a data file first.";
constexpr const char* kNeedsLine = "Needs a survey line: open a data file or create a survey first.";
constexpr const char* kNeedsBackground =
    "No background picture is shown (Background image > Load image, or Create shaded map).";
// Speaks only of loading, unlike kNeedsBackground: the relief filter tests
// kept.BackgroundPictureShown, not the Active flag of the picture tool.
constexpr const char* kNeedsPicture =
    "Filters the background picture: load one first (Background image > Load image).";
constexpr const char* kNeedsSP =
    "Needs self-potential data: Options > Self potential > Load SP data.";
constexpr const char* kNeedsMT = "Needs MT data: Options > MT data > Load MT data.";
constexpr const char* kNeedsSRT = "Needs seismic first arrivals: Options > Seismic data > Load SRT data.";
constexpr const char* kNeedsTDEM = "Needs TDEM soundings: Options > TDEM data > Load TDEM data.";
constexpr const char* kNeedsGM =
    "Needs gravity or magnetic data: Options > GraviMagnetic > Load new data.";
constexpr const char* kNeedsBoreholes = "No boreholes are loaded: Borehole > Load borehole data.";
constexpr const char* kNeedsImports =
    "Removes imported models and data: none is loaded (Import model/data).";
constexpr const char* kContourOnly =
    "Shown in the contour view: choose Model pane > \"Contour-section\" first.";

}  // namespace

void TMainForm::BindCommandStates() {
  // findChild searches the whole tree under the menu bar and gives null for a name no item has. A
  // renamed menu item must therefore be renamed here too.
  const auto when = [this](const char* name, std::function<bool()> canAct, const char* needs) {
    EnableWhen(menuBar()->findChild<QAction*>(name), std::move(canAct), needs);
  };
  // The shared tests are locals of this method, so the closures below that build on them capture
  // copies, as in [this, survey]. A capture by reference would dangle once the method returns.
  const auto survey = [this] { return flags.HasData || flags.HasModel; };
  const auto hasData = [this] { return flags.HasData; };
  // The flag alone is not enough: the section must also have a column, and a last column of 0
  // already means one.
  const auto model = [this] { return flags.HasModel && TModelSection2d1->LastColumn >= 0; };
  const auto dataAndModel = [this] {
    return flags.HasData && flags.HasModel && TModelSection2d1->LastColumn >= 0;
  };
  const auto line = [this] { return !data.Electrodes.IsEmpty(); };
  const auto ready = [this] { return flags.SurveyReady; };
  const auto background = [this] { return TModelSection2d1->PictureTool->Active; };

  // File
  when("Savefile1", survey, kNeedsSurvey);
  when("Editfile1",
       [this] {
         // With an error code the file test does not throw; a missing file or an empty name simply
         // gives false. The item is thus greyed if the data file was deleted or moved after
         // loading.
         std::error_code ec;
         return flags.HasData && std::filesystem::is_regular_file(raw.DataFileName, ec);
       },
       "Opens the data file in a text editor: open a data file first.");
  when("Projectinformation1", ready, kNeedsSurvey);
  when("SaveMOD1Dfile1", model, kNeedsModel);
  when("N1DmodelTollimar1", survey, kNeedsSurvey);
  when("Printpreview1", model, kNeedsModel);
  when("Removeimport1", [this] { return flags.HasModel && RawImportMenus1->HasImports(); },
       kNeedsImports);
  // View
  when("Contoursection1", ready, kNeedsSurvey);
  // A run keeps the data editor closed (SetCalcCommandsEnabled).
  when("Electrodeeditor1", [this, survey] { return survey() && !CalcRunning && !ForwardRunning; },
       kNeedsSurvey);
  // Tests the list of sources besides the model flag, so a model without sources leaves these
  // three greyed.
  for (const char* name : {"Potentialdistribution1", "Sensitivity2", "Sensitivitycontour1"})
    when(name, [this] { return flags.HasModel && !data.Sources.IsEmpty(); }, kNeedsSurvey);
  when("GResplot1", hasData, kNeedsData);
  // Extra
  when("EMcouplingremoval1", [this] { return flags.HasData && view.ParamMode == 0; },
       "Needs observed data, in resistivity mode.");
  when("Calculatetrueappres1", model, kNeedsModel);
  when("Removedatawithbigmisfit1", dataAndModel, kNeedsDataAndModel);
  when("Hipsogram1", dataAndModel, kNeedsDataAndModel);
  when("Monitoringsummary1", model, kNeedsModel);
  when("Qualitycontrol1", hasData, kNeedsData);
  // The commands copies reading by reading, so a model is not enough: the sources must hold at
  // least one datum.
  when("Getsyntheticforbigmisfit1",
       [this] { return flags.HasModel && DatumCount(data.Sources) > 0; },
       "Copies the calculated readings to the measured ones: needs a survey with a model.");
  // Topography: every command works on the electrodes of a line.
  for (const char* name : {"Importtopography1", "Edittopography1", "Grapheditor1", "Setbymouse1",
                           "Reverseline1", "Shiftline1", "Xfactor1"})
    when(name, line, kNeedsLine);
  // Removing and smoothing need a relief; restoring needs one that the line had before.
  const auto surfaceAt = [this](double x) { return InterpolatePairs(raw.TopoPoints, x); };
  // The relief is judged at the electrodes, not at the topography points, so a height that no
  // electrode sees does not count. With all electrodes at elevation 5 this item is enabled, since
  // 5 is not 0, while "Smoothtopo2" below is greyed, since no electrode differs from the first.
  when(
      "Removetopography1",
      [this, line, surfaceAt] {
        if (!line()) return false;
        for (const elecrec& e : data.Electrodes)
          if (surfaceAt(e.x) != 0.0) return true;
        return false;
      },
      "The line lies at elevation 0 everywhere: there is no topography to remove.");
  when(
      "Smoothtopo2",
      [this, line, surfaceAt] {
        // This test has to come first: the next line reads electrode 0, which an empty list does
        // not have.
        if (!line()) return false;
        const double first = surfaceAt(data.Electrodes[0].x);
        for (const elecrec& e : data.Electrodes)
          if (surfaceAt(e.x) != first) return true;
        return false;
      },
      "The line is flat: there is no topography to smooth.");
  when(
      "Restoretopography1",
      [this, line, surfaceAt] {
        if (!line()) return false;
        // Compares the present surface with the elevation kept in each electrode. The tolerance
        // absorbs rounding in the interpolation: 12.5 against 12.5 plus 1e-12 counts as unchanged,
        // 12.5 against 12.6 as changed.
        for (const elecrec& e : data.Electrodes)
          if (std::abs(surfaceAt(e.x) - e.topoAtX) > 1e-9) return true;
        return false;
      },
      "The line has the topography it was loaded with: there is nothing to restore.");
  // Model
  when("Newmodel2",
       [this] { return flags.HasModel && !PolygonChartVisible && !TModelSection2d1->LayeredMode; },
       "Needs a model in mesh mode (the layered model is set in Layered > Model constructor).");
  // Two Z nodes bound one layer, so with fewer there is no layer to set.
  when("Set1Dmodel1", [this, model] { return model() && TModelSection2d1->ZNodes.Length() >= 2; },
       kNeedsModel);
  when("Cellssummarzation1", model, kNeedsModel);
  when("Smoothsection1", ready, kNeedsSurvey);
  // Not the same as the shared survey test: a model alone does not enable this item, it takes data
  // or a ready survey.
  when("N3Dsections1", [this] { return flags.HasData || flags.SurveyReady; }, kNeedsSurvey);
  when("Longlineinversion1", model, kNeedsModel);
  when("Setboundaries1", hasData, kNeedsData);
  // Options > Import/Export
  for (const char* name : {"Saveselection1", "Loadselection1", "Extract1d1", "Load1dlog1",
                           "ExportmodeltoCAD1", "Model2"})
    when(name, model, kNeedsModel);
  // Surfer contours the mesh model: the polygon and the layered models are not one.
  when(
      "DrawinSurfer1",
      [this, model] { return model() && !PolygonChartVisible && !TModelSection2d1->LayeredMode; },
      "Contours the mesh model in Surfer: needs a model in mesh mode (leave polygon modelling "
      "with Modeling > \"Exit from modeling mode\", the layered mode with \"Mesh mode\").");
  when("Remove1", background, kNeedsBackground);
  // The polygon chart has no relief of its own.
  when("Createshadedmap1",
       [this, survey] { return survey() && !(PolygonChart1 && PolygonChart1->isVisible()); },
       "Needs a model, shown in the model section (not the polygon chart).");
  when("Exportdatato3D1", hasData, kNeedsData);
  // Needs exactly two corner points besides an active picture. The pointer is tested before the
  // count, as the corner series may not exist.
  when("Changesizes1",
       [this, background] { return background() && BackgroundCorners && BackgroundCorners->Count() == 2; },
       kNeedsBackground);
  when("Applyrelieffilter1", [this] { return kept.BackgroundPictureShown; }, kNeedsPicture);
  when("ExporttoGrenwick1", [this] { return !methods.SPPoints.IsEmpty(); }, kNeedsSP);
  when("Copypseudocolorstomodel1",
       [this] { return flags.HasData && flags.HasModel && display.DataType == 0; },
       "Needs observed apparent resistivities on screen (View > Data > Apparent resistivity) "
       "and a model.");
  // Asks only for the model flag, without the column check of the shared model test.
  when("Userdefined1", [this] { return flags.HasModel; },
       "The cutting line is drawn over the model: needs a model.");
  // The other methods
  // The other methods' readings are placed along the line of the data.
  for (const char* name : {"LoadMTdata1", "LoadTDEMdata1"})
    when(name, hasData, "Needs observed data: the soundings are placed along their line.");
  for (const char* name : {"Mmode1", "Emode1", "ipper1", "ShowMTplot1"})
    when(name, [this] { return !methods.mt.Stations.IsEmpty(); }, kNeedsMT);
  when("ShowSRTplot1", [this] { return flags.HasSRT; }, kNeedsSRT);
  when("ShowTDEMdata1", [this] { return flags.HasTDEM; }, kNeedsTDEM);
  for (const char* name : {"Fieldsettings1", "Sub1", "Subtractmedianmag1", "DiplayGMwindow1"})
    when(name, [this] { return !methods.gravityMagnetic.GMPoints.IsEmpty(); }, kNeedsGM);
  // Buffer: a slot takes the model or gives its own back.
  const char* slotItems[ModelSlotCount] = {"Model11", "Model21", "Model31", "Model41", "Model51"};
  // Either direction is enough: a shown model can be stored, a filled slot can be restored. With
  // no model and only the third slot filled, "Model31" is enabled and the other four are greyed.
  // If ModelSlotCount grows, the list above needs more names, since the missing ones would be null
  // pointers.
  for (int k = 0; k < ModelSlotCount; ++k)
    when(slotItems[k], [this, k, model] { return model() || !ModelSlots[k].IsEmpty(); },
         "Takes the model shown or gives a stored one back: neither is there yet.");
  // Follows the model shown, not the slots: Drawbuff returns without drawing when the section has
  // no X nodes, even if models are stored.
  when("Openbuffer1", model, kNeedsModel);
  // Boreholes
  when("Createboreholedata1", line, kNeedsLine);
  // The same condition that Carotage1Click checks on entry; keep the two alike, or an enabled item
  // would do nothing when chosen.
  when("Carotage1", survey, kNeedsSurvey);
  when("Removeboreholes1", [this] { return !kept.Boreholes.IsEmpty(); }, kNeedsBoreholes);
  // Boreholeswidth1Click returns at once on an empty list and otherwise reads the first borehole,
  // so the item needs at least one.
  when("Boreholeswidth1", [this] { return !kept.Boreholes.IsEmpty(); }, kNeedsBoreholes);
  // Script > Preset: the presets invert the data.
  for (const char* name : {"stable11", "PCsuppress1"})
    when(name, dataAndModel, kNeedsDataAndModel);
  // Help
  when("Checkforupdates1", [this] { return !services.ServerAddress.empty(); },
       "Needs the address of the program's web server (key \"server\" of section \"common\" "
       "in the settings file); none is built in.");
  // Kept for the projects and the engine's task, but nothing in this program reads it.
  when("Precondition1", [] { return false; },
       "The console engine chooses its preconditioner itself: this item has no effect.");

  // Greyed by the view rule (UpdateDataMenuChecks): the hint says why.
  for (QAction* item : {Resistivity1, Sensitivity1, Quality1, DOIindex1, Smoothcontours1})
    SetDisabledItemHint(item, kContourOnly);
}

}  // namespace qv
