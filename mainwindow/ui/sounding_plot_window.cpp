#include "mainwindow/ui/sounding_plot_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"

namespace qv {

Tvesfrm::Tvesfrm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("vesfrm");
  setWindowTitle("VES plot");
  resize(520, 420);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Window"));
  Edit1 = new QLineEdit("20", this);
  Edit1->setObjectName("Edit1");
  row->addWidget(Edit1);
  row->addStretch(1);
  layout->addLayout(row);
  Chart1 = new platform::Chart(this);
  Chart1->setObjectName("Chart1");
  layout->addWidget(Chart1, 1);
  const platform::ChartColor colors[] = {platform::kBlack, platform::RgbColor(255, 0, 0),
                                         platform::RgbColor(0, 0, 255),
                                         platform::RgbColor(0, 128, 0)};
  for (int i = 0; i < 4; ++i) {
    Series[i] = new platform::LineSeries(Chart1);
    Series[i]->Color = colors[i];
    Series[i]->XOrder = platform::ValueOrder::Ascending;
  }
  Series[0]->LineVisible = false;
  Series[0]->Pointer.visible = true;
  Chart1->BottomAxis().Logarithmic = true;
  Chart1->BottomAxis().Title.text = "Spacing";
  Chart1->Legend.visible = false;
}

}  // namespace qv
