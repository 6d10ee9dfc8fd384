#pragma once

#include <QAbstractItemModel>
#include <QComboBox>
#include <QStyledItemDelegate>

// A table delegate whose editors may be drop-down lists: a list shows the cell's text
// and writes its choice back; other editors behave as usual. Subclasses make the
// editors (createEditor).
namespace qv::platform {

class ComboCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor))
      box->setCurrentText(index.data().toString());
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor))
      model->setData(index, box->currentText());
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }
};

}  // namespace qv::platform
