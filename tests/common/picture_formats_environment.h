#pragma once

// Registers the picture formats of Qt's image plug-ins once, before the
// first test of a test program, as the program and the batch tool do at
// start-up. A test program adds it with
//   const auto* const kPictureFormats
//       = ::testing::AddGlobalTestEnvironment(new test::PictureFormatsEnvironment);

#include "imageio/picture_io.h"

#include <gtest/gtest.h>

namespace zentriscal::test {

class PictureFormatsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterQtPictureFormats(); }
};

} // namespace zentriscal::test
