#pragma once

// The message of the program's failure that an action ends with, for tests
// that compare it with the text the user is shown.

#include "graphics/exceptions.h"
#include "graphics/picture.h"

#include <string>

namespace zentriscal::test {

// The failure's message, or "" when the action ends without one.
template <typename Action> std::string FailureOf(Action action)
{
    try {
        action();
    } catch (const Exception& failure) {
        return failure.Message;
    }
    return "";
}

inline std::string LoadFailure(HeldPicture& picture, const std::string& name)
{
    return FailureOf([&] { picture.LoadFromFile(name); });
}

inline std::string SaveFailure(
    const HeldPicture& picture, const std::string& name, const EncodeOptions& options = {})
{
    return FailureOf([&] { picture.SaveToFile(name, options); });
}

} // namespace zentriscal::test
