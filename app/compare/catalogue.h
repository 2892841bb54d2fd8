// The catalogue table of a comparison: one row per motor, with its name,
// file, whether it failed and why, the six parameters, the envelope and
// each --at point, as CSV (RFC 4180, CR LF) and as a JSON array of flat
// objects with the same keys. A failed motor's numbers, and a point
// outside a motor's envelope, are empty cells (null in JSON).
#pragma once

#include <string>
#include <vector>

#include "app/compare/comparison.h"
#include "app/options.h"

namespace pmdc {

std::string catalogue_csv(const std::vector<ComparedMotor>& motors,
                          const std::vector<LoadRequest>& loads);
std::string catalogue_json(const std::vector<ComparedMotor>& motors,
                           const std::vector<LoadRequest>& loads);

}  // namespace pmdc
