#include "mainwindow/value_drag.h"

#include "state/testing/state_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::RecordWithReceivers;

TEST(DragReceiverValue, PairFollowsTheDraggedValue) {
  struct Case {
    int paramMode, dataType;
    double k;      // geometric factor
    double v0;     // uncorrected resistance (polarizability mode)
    double value;  // dragged to
    bool moved;
    double working;   // resObs afterwards
    double apparent;  // appObs afterwards
  };
  const Case cases[] = {
      {0, 0, 2.0, NoValue, 10.0, true, 5.0, 10.0},  // rho_a set, R = rho_a / K
      {0, 1, 2.0, NoValue, 3.0, true, 3.0, 6.0},    // R set, rho_a = K R
      {0, 0, 0.0, NoValue, 10.0, false, 1.0, 1.0},  // K = 0: no R for it
      {0, 1, 0.0, NoValue, 3.0, true, 3.0, 0.0},
      {1, 0, 2.0, 8.0, 20.0, true, 10.0, 20.0},     // eta set, R_eta = V0 / (1 - eta/100)
      {1, 1, 2.0, 8.0, 10.0, true, 10.0, 20.0},     // R_eta set, eta = (1 - V0/R_eta) 100
      {1, 0, 2.0, 8.0, 100.0, false, 1.0, 1.0},     // eta = 100: no R_eta
      {1, 1, 2.0, 8.0, 0.0, false, 1.0, 1.0},       // R_eta = 0
      {1, 0, 2.0, NoValue, 20.0, false, 1.0, 1.0},  // no uncorrected resistance
  };
  for (const Case& c : cases) {
    source s = RecordWithReceivers(1, c.k);
    s.resObs[0] = 1.0;
    s.appObs[0] = 1.0;
    s.resObsAlt[0] = c.v0;
    EXPECT_EQ(DragReceiverValue(s, 0, c.dataType, c.paramMode, c.value), c.moved)
        << c.paramMode << c.dataType << " " << c.value;
    EXPECT_DOUBLE_EQ(s.resObs[0], c.working) << c.paramMode << c.dataType << " " << c.value;
    EXPECT_DOUBLE_EQ(s.appObs[0], c.apparent) << c.paramMode << c.dataType << " " << c.value;
  }
  source s = RecordWithReceivers(1, 2.0);
  EXPECT_FALSE(DragReceiverValue(s, 1, 0, 0, 5.0));  // no such reading
  EXPECT_FALSE(DragReceiverValue(s, -1, 0, 0, 5.0));
}

}  // namespace
}  // namespace qv
