#include "interrupts.h"

#include <atomic>
#include <csignal>

namespace zentriscal::tools {

namespace {

// Lock-free, so that the handler may store to it and every thread read it.
std::atomic<int> caught { 0 };
static_assert(std::atomic<int>::is_always_lock_free);

void Remember(int signal)
{
    caught.store(signal, std::memory_order_relaxed);
}

} // namespace

void CatchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = Remember;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction(signal, &action, nullptr);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int CaughtInterrupt()
{
    return caught.load(std::memory_order_relaxed);
}

} // namespace zentriscal::tools
