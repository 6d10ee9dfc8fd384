/*
 * Tests the data switches in a fixed order; a ticked IPdata1 with nonzero ipMode falls through to
 * the others.
 */
#include "engine/joint/partner_choice.h"

namespace qv {

PartnerKind ChosenPartner(const CalcSettings& s, int ipMode) {
  if (s.IPdata1 && ipMode == 0) return PartnerKind::IP;
  if (s.Magneticdata1) return PartnerKind::Magnetic;
  if (s.Gravitydata1) return PartnerKind::Gravity;
  if (s.Seismic2) return PartnerKind::Seismic;
  return PartnerKind::None;
}

}  // namespace qv
