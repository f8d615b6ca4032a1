// The separators of the user's regional settings, as the platform reports them.
#pragma once

#include "quellon/text_to_number.h"

namespace quellon {

// In the C locale a period and a comma; otherwise the toolkit's view of the locale, asked
// through the small regional module (the C locale's when the module is missing).
Regional SystemRegional(const char* programPath);

// The toolkit's own view (Qt's system locale), for the windows and the regional module.
Regional QtSystemRegional();

}  // namespace quellon
