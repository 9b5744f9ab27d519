/*
 * Linking this in adds the environment during static initialization; googletest owns and deletes
 * it.
 */
#include "common/picture_formats_environment.h"

namespace {

const auto* const kPictureFormats
    = ::testing::AddGlobalTestEnvironment(new zentriscal::test::PictureFormatsEnvironment);

} // namespace
