// The one place that names the product's createUI(): kept apart so that tests and tools which
// make their editors with their own factories link without a product.
#include "EditorSession.hpp"
#include "UIInstance.hpp"

namespace DISTRHO {

UIInstance::UIInstance(const UISetup& setup)
{
    create(setup, &createUI);
}

std::unique_ptr<EditorSession> EditorSession::open(const EditorSessionSetup& setup)
{
    return open(setup, &createUI);
}

} // namespace DISTRHO
