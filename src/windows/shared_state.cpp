#include "shared_state.h"

namespace zentriscal {

SharedState shared;

} // namespace zentriscal
