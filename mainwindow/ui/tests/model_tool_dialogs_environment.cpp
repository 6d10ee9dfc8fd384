#include <gtest/gtest.h>

#include "mainwindow/ui/main_form.h"

// The window tests open data without anyone at the mesh constructor: it lays its mesh
// as it stands. Tests of the model tools put their own user in its place.
namespace {

class ModelToolDialogsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { qv::TMainForm::RunModelToolDialog = &qv::TMainForm::ApplyAtOnce; }
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ModelToolDialogsEnvironment);

}  // namespace
