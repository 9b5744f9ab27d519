/*
 * Replaces and hands out the single Document held by the application object.
 */
#include "document.h"

namespace zentriscal {

Document& NewDocument()
{
    App().SetDocument(std::make_unique<Document>());
    return Doc();
}

Document& Doc()
{
    return static_cast<Document&>(*App().Document());
}

} // namespace zentriscal
