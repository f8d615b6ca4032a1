// The separators of the user's regional settings, as the platform reports them.
#pragma once

#include "engine/run_state.h"

namespace quellon {

Regional SystemRegional();

}  // namespace quellon
