/*
 * Ends the process through a replaceable function, and exits by itself if that function returns.
 */
#include "process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace zentriscal {

std::function<void(int)>& ProcessEnder()
{
    static std::function<void(int)> ender = [](int exitCode) {
        // _Exit need not write out buffered streams, so they are flushed first.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    };
    return ender;
}

void EndProcessNow(int exitCode)
{
    ProcessEnder()(exitCode);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace zentriscal
