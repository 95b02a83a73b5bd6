#include "widgets/functions/function_registry.h"

#include "engine/foundation/registry.h"
#include "widgets/functions/basic_functions.h"
#include "widgets/functions/eval_function.h"
#include "widgets/functions/path_functions.h"

namespace glint {

void RegisterFunctionClasses()
{
    using namespace func;
    RegisterTypeKey<TSumFunction>("function_sum");
    RegisterTypeKey<TMultiplyFunction>("function_multiply");
    RegisterTypeKey<TSubstrFunction>("function_substr");
    RegisterTypeKey<TDivisionFunction>("function_division");
    RegisterTypeKey<TPolinom2Function>("function_polinom2");
    RegisterTypeKey<TSinFunction>("function_sin");
    RegisterTypeKey<TRandomFunction>("function_random");
    RegisterTypeKey<TIntRandomFunction>("function_int_random");
    RegisterTypeKey<TSwitchFunction>("function_switch");
    RegisterTypeKey<TLinearSegmentFunction>("function_linear_segment");
    RegisterTypeKey<TArithmeticFunction>("function_arithmetic");
    RegisterTypeKey<TIntervalFunction>("function_interval");
    RegisterTypeKey<TPiecewiseLinearInterpolationFunction>("function_piecewise");
    RegisterTypeKey<TMonteCarloFunction>("function_montecarlo");
    RegisterTypeKey<TEvalFunction>("function_eval");
    RegisterTypeKey<TComplexFunction>("function_complex");
    // One class under two keys: it saves itself under the first.
    RegisterTypeKey<TFuncSelectorFunction>("function_selector");
    RegisterTypeKey<TFuncSelectorFunction>("function_selector_func");
    RegisterTypeKey<TConstSelectorFunction>("function_selector_const");

    RegisterTypeKey<TSegmentPathFunction>("path_segment");
    RegisterTypeKey<TAccelerateSegmentPathFunction>("path_segment_accelerate");
    RegisterTypeKey<TArcPathFunction>("path_arc");
    RegisterTypeKey<TBezierPathFunction>("path_bezier");
    RegisterTypeKey<TCompositePathFunction>("path_composite");
    RegisterTypeKey<TArbitraryPathFunction>("path_arbitrary");
}

} // namespace glint
