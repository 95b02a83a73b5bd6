/*
 * Registers the function and path classes, one call for each class and key. The calls without an
 * argument use the key the class itself declares.
 */
#include "widgets/functions/function_registry.h"

#include "engine/foundation/registry.h"
#include "widgets/functions/basic_functions.h"
#include "widgets/functions/eval_function.h"
#include "widgets/functions/path_functions.h"

namespace glint {

void RegisterFunctionClasses()
{
    RegisterTypeKey<TSumFunction>();
    RegisterTypeKey<TMultiplyFunction>();
    RegisterTypeKey<TSubstrFunction>();
    RegisterTypeKey<TDivisionFunction>();
    RegisterTypeKey<TPolinom2Function>();
    RegisterTypeKey<TSinFunction>();
    RegisterTypeKey<TRandomFunction>();
    RegisterTypeKey<TIntRandomFunction>();
    RegisterTypeKey<TSwitchFunction>();
    RegisterTypeKey<TLinearSegmentFunction>();
    RegisterTypeKey<TArithmeticFunction>();
    RegisterTypeKey<TIntervalFunction>();
    RegisterTypeKey<TPiecewiseLinearInterpolationFunction>();
    RegisterTypeKey<TMonteCarloFunction>();
    RegisterTypeKey<TEvalFunction>();
    RegisterTypeKey<TComplexFunction>();
    // One class under two keys: it saves itself under the first.
    RegisterTypeKey<TFuncSelectorFunction>();
    // Data may name this kind either way and gets the same class. An element loaded as
    // "function_selector_func" is therefore written back as "function_selector".
    RegisterTypeKey<TFuncSelectorFunction>("function_selector_func");
    RegisterTypeKey<TConstSelectorFunction>();

    // The path kinds go through the same registration as the functions, so their keys must differ
    // from those above.
    RegisterTypeKey<TSegmentPathFunction>();
    RegisterTypeKey<TAccelerateSegmentPathFunction>();
    RegisterTypeKey<TArcPathFunction>();
    RegisterTypeKey<TBezierPathFunction>();
    RegisterTypeKey<TCompositePathFunction>();
    RegisterTypeKey<TArbitraryPathFunction>();
}

} // namespace glint
