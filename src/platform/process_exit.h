#pragma once

#include <functional>

namespace zentriscal {

// Ends the process at once with the given exit code: output streams are
// flushed, no destructor of a live window runs. Tests replace the ender
// to observe the call instead of dying.
[[noreturn]] void EndProcessNow(int exitCode);

// The function EndProcessNow calls; when it returns, EndProcessNow ends the
// process anyway, unless the replacement throws.
std::function<void(int)>& ProcessEnder();

} // namespace zentriscal
