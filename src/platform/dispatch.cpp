/*
 * Runs one handler and displays what it throws; the refresh and the flush follow either way.
 */
#include "dispatch.h"

#include "application.h"
#include "graphics/exceptions.h"
#include "repaint_scheduler.h"

#include <exception>

namespace zentriscal {

void Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& failure) {
        App().ShowException(failure);
    } catch (const std::bad_alloc&) {
        App().ShowException(PictureTooLargeError("Out of system resources"));
    } catch (const std::exception& failure) {
        App().ShowException(Exception(failure.what()));
    }
    // Refresh comes before Flush, so pictures that OnRefresh changes are part of the same flush.
    App().Refresh();
    App().Repaints().Flush();
}

} // namespace zentriscal
