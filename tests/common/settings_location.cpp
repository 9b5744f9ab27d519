#include "common/settings_location.h"

namespace {

const std::string kSettingsFile = zentriscal::testing::UseOwnSettingsLocation();

} // namespace
