#pragma once

namespace vexlo {

// A layout value a screen may change from code, as the platform's layout constraints
// are: the item's size or offset is `multiplier` × the reference plus `constant`.
struct LayoutConstraint
{
    double multiplier = 1.0;
    double constant = 0.0;
};

} // namespace vexlo
