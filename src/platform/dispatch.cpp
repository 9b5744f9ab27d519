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
        Application->ShowException(failure);
    } catch (const std::bad_alloc&) {
        Application->ShowException(PictureTooLargeError("Out of system resources"));
    } catch (const std::exception& failure) {
        Application->ShowException(Exception(failure.what()));
    }
    Application->Refresh();
    RepaintScheduler::Flush();
}

} // namespace zentriscal
