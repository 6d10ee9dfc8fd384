#pragma once

#include <QDialog>
#include <string>

class QTextBrowser;

namespace qv {

// "Manual" inside the program, for a desktop that has nothing to open HTML with: the user
// guide in a text browser, its pictures and links found beside it.
class TManualWindow : public QDialog {
  Q_OBJECT

 public:
  explicit TManualWindow(QWidget* parent = nullptr);

  QTextBrowser* Browser = nullptr;

  // Shows the guide of `absolutePath`; false when it cannot be read.
  bool ShowGuide(const std::string& absolutePath);
};

}  // namespace qv
