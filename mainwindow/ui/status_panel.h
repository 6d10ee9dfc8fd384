#pragma once

#include <QLabel>
#include <QString>

// One panel of the main window's status bar. A text wider than the panel is shown cut
// with an ellipsis and in full as the panel's tooltip, never cut off in mid-word without
// a sign.
namespace qv {

class StatusPanel : public QLabel {
  Q_OBJECT

 public:
  explicit StatusPanel(QWidget* parent = nullptr);

  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }
  // Whether the whole text is shown.
  bool ShowsAll() const { return text() == full_; }

 signals:
  // Every text the panel is given, also one that a later text replaces at once.
  void FullTextShown(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();

  QString full_;
};

}  // namespace qv
