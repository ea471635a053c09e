// The product's createUI() is named only here and in EditorSessionProduct.cpp (the window
// library's half): kept apart so that tests and tools which make their editors with their own
// factories link without a product.
#include "UIInstance.hpp"

namespace DISTRHO {

UIInstance::UIInstance(const UISetup& setup)
{
    create(setup, &createUI);
}

} // namespace DISTRHO
