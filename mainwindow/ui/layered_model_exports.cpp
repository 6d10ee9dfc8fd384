// The layered model written out from the main window: the grid and outline files of
// the save command's "Grid file [*.dat]", the drawing of "Export model to CAD (DXF)" and
// the workbook of "Export to Excel" > "Model". The files are made in layered/ and
// dataio/; here the model shown, the axis offset and the unit go to them.

#include <algorithm>

#include "dataio/sheet_export.h"
#include "dataio/text_filters.h"
#include "layered/ui/layered_settings_window.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "numeric/array_helpers.h"
#include "sections/model_section_types.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// The depth axis' label shift as the exports take it: only with "Absolute coordinates".
double ExportShift(const MainState& state) {
  return state.view.AbsoluteCoordinates ? state.frame.VerticalLabelShift : 0.0;
}

// The constructor with the layered model the section shows and what the exports read
// of the window.
Tkmpvset& ExportingConstructor(TLayeredMenus& menus, TMainForm& form) {
  Tkmpvset& constructor = menus.Constructor();
  LayeredModelForm& model = constructor.Model;
  model.Layers = CopyLayers(form.TModelSection2d1->Layers);
  model.Context.AxisOffset = ExportShift(form);
  model.Context.IPDisplayFactor = form.display.IPUnitFactor;
  return constructor;
}

}  // namespace

bool TLayeredMenus::SaveLayeredGridFiles(const std::string& fileName) {
  Tkmpvset& constructor = ExportingConstructor(*this, form_);
  // The outlines close at the bottom of the section shown.
  TTModelSection2d& section = *form_.TModelSection2d1;
  LayeredContext& context = constructor.Model.Context;
  const double kept = context.AxisMaximum;
  context.AxisMaximum = std::max(section.LeftAxis().Minimum(), section.LeftAxis().Maximum());
  const bool written = constructor.ExportLayeredModelGrid(fileName) &&
                       constructor.ExportLayerBoundaries(ChangeExtension(fileName, ".bln"));
  context.AxisMaximum = kept;
  return written;
}

bool TLayeredMenus::ExportLayeredDXF(const std::string& fileName) {
  Tkmpvset& constructor = ExportingConstructor(*this, form_);
  return constructor.ExportLayersDXF(fileName, *form_.TModelSection2d1,
                                     form_.kept.display.ticks.Drawlabels1);
}

bool TLayeredMenus::ExportLayeredSheet(const std::string& fileName) {
  const TTModelSection2d& section = *form_.TModelSection2d1;
  SheetLayeredModel model;
  for (const layer& l : section.Layers) {
    SheetLayer row;
    row.Boundary = CopyComplexes(l.Boundary);
    for (int k = 0; k < LayeredParameterCount && k < LayerParameterKinds; ++k)
      row.Values[static_cast<std::size_t>(k)] = CopyDoubles(l.Values[static_cast<std::size_t>(k)]);
    model.Layers.Append(row);
  }
  model.XNodes = CopyDoubles(section.XNodes);
  model.SurfaceDepth = CopyDoubles(section.SurfaceDepth);
  model.AxisOffset = ExportShift(form_);
  model.IPUnitFactor = form_.display.IPUnitFactor;
  Texptoexel sheet;
  return sheet.ExportLayeredModel(fileName, model);
}

}  // namespace qv
