#pragma once

class QDialog;
class QFormLayout;
class QLabel;
class QWidget;

// The look shared by the small settings windows that hold input fields only: tool
// windows whose labels sit in framed panels, with OK and Cancel under the fields.
namespace qv {

// Makes `window` such a tool window and returns its field layout.
QFormLayout* SettingsWindowLayout(QDialog& window, const char* objectName, const char* caption);
// A field row: the framed label and the field.
void AddSettingsRow(QFormLayout& layout, const char* label, QWidget* field);
// OK and Cancel under the fields.
void AddSettingsButtons(QDialog& window, QFormLayout& layout);
// Moves `window` to the centre of `owner` (nothing without one).
void CentreOnOwner(QWidget& window, const QWidget* owner);

}  // namespace qv
