/*
 * Linking this in runs the folder's constructor before main(), its destructor at exit.
 */
#include "common/settings_location.h"

namespace {

const zentriscal::test::OwnSettingsFolder kSettingsFolder;

} // namespace
