/*
 * Drives the dialog without showing it: settings are loaded into the widgets, edited there and
 * stored by a click on the apply button. The checks read the same settings object that was given
 * to Load, so the dialog writes through to the caller's object, which must outlive the clicks.
 * Messages go to a scripted handler for the length of the test.
 */
#include "survey/ui/create_survey_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "platform/messages.h"

namespace qv {
namespace {

TEST(CreateSurveyDialog, ShowsTheKeptValuesAndStoresThemOnApply) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  TDefarray dialog;
  EXPECT_EQ(dialog.windowTitle(), "Create survey");
  ASSERT_EQ(dialog.ArrayList->count(), 9);
  EXPECT_EQ(dialog.ArrayList->itemText(8), "VES");
  EXPECT_EQ(dialog.PointNumber->maximum(), 100);
  EXPECT_EQ(dialog.LevelsNumber->maximum(), 50);

  CreateSurveySettings values;
  values.ElectrodeArray = 3;
  values.MinimalSeparation = 2.5;
  dialog.Load(values);
  EXPECT_EQ(dialog.ArrayList->currentText(), "Dipole-Dipole forward");
  EXPECT_EQ(dialog.MinimalSeparation->text(), "2.5");
  EXPECT_EQ(dialog.LevelsNumber->value(), 3);

  // A separation out of its range, or no number: a message, and nothing changes.
  for (const char* text : {"500", "0.05", "abc", ""}) {
    SCOPED_TRACE(text);
    messages.Reset();
    dialog.setResult(0);
    dialog.MinimalSeparation->setText(text);
    // The refused rounds leave 24 in the box while the settings keep 10, so the separation is
    // checked before the other fields are stored. The accepted rounds below do not set the box
    // again and expect this 24.
    dialog.PointNumber->setValue(24);
    dialog.ApplyButton->click();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].find("from 0.1 to 300"), std::string::npos);
    EXPECT_EQ(values.PointNumber, 10);
    EXPECT_EQ(values.MinimalSeparation, 2.5);
  }

  // Both ends of the range are taken.
  for (const double edge : {0.1, 300.0}) {
    messages.Reset();
    dialog.MinimalSeparation->setText(edge == 0.1 ? "0.1" : "300");
    dialog.ArrayList->setCurrentIndex(6);
    dialog.PointSeparation->setValue(2);
    dialog.LevelsNumber->setValue(7);
    dialog.ApplyButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Messages().empty());
    // Exact comparison works because the text "0.1" parses to the same double as the literal.
    EXPECT_EQ(values.MinimalSeparation, edge);
    EXPECT_EQ(values.ElectrodeArray, 6);
    EXPECT_EQ(values.PointNumber, 24);
    EXPECT_EQ(values.PointSeparation, 2);
    EXPECT_EQ(values.LevelsNumber, 7);
  }
}

}  // namespace
}  // namespace qv
